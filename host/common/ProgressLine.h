#pragma once

#include <QElapsedTimer>
#include <QString>

namespace tavro::host {

// Progress on standard error. On a terminal one line, rewritten in place at
// most ten times a second; elsewhere (logs, pipes), when asked for, a plain
// line at most once a second, never a carriage return.
class ProgressLine {
public:
    static bool stderrIsTerminal();

    // By default only on a terminal.
    explicit ProgressLine(bool enabled = stderrIsTerminal());
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool isEnabled() const { return m_enabled; }
    // Shows `text` unless a line was shown a moment ago; `now` shows it anyway.
    void show(const QString& text, bool now = false);
    // Ends the line, leaving its last text.
    void finish();

    // "1.234.567", whatever the locale.
    static QString count(qint64 value);

private:
    bool m_enabled;
    bool m_inPlace;
    bool m_shown = false;
    QElapsedTimer m_since;
};

} // namespace tavro::host
