#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tavro::db {

// A statement held as a list of lines that code edits line by line (around
// the marker comments, see SqlText). Every change notifies the owner, which
// closes its query. A line may itself hold line breaks.
class SqlLines {
public:
    explicit SqlLines(std::function<void()> onChange = {}) : m_onChange(std::move(onChange)) {}

    qsizetype count() const { return m_lines.size(); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    const QString& at(qsizetype i) const { return m_lines.at(i); }
    const QString& operator[](qsizetype i) const { return m_lines.at(i); }
    const QStringList& lines() const { return m_lines; }

    void add(const QString& line) { m_lines.append(line); changed(); }
    void insert(qsizetype i, const QString& line) { m_lines.insert(i, line); changed(); }
    void set(qsizetype i, const QString& line) { m_lines[i] = line; changed(); }
    void removeAt(qsizetype i) { m_lines.removeAt(i); changed(); }
    void clear() { m_lines.clear(); changed(); }
    void setLines(const QStringList& lines) { m_lines = lines; changed(); }

    // Lines each followed by CR LF, as the statement is sent.
    QString text() const;
    // Splits at line breaks (CR LF, LF or CR).
    void setText(const QString& text);

private:
    void changed() { if (m_onChange) m_onChange(); }

    QStringList m_lines;
    std::function<void()> m_onChange;
};

} // namespace tavro::db
