#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace tavro::host {

// A command line that cannot be run; the text says why.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The programs read their command line before any application object could
// load Qt's translations, so the parser's own English never reaches a user:
// its help and its refusals are written here, in Portuguese.

// "uso: …", the description, then each option beside its text.
inline QString commandLineHelp(const QString& usage, const QString& description,
                               const QList<QCommandLineOption>& options)
{
    QList<QPair<QString, QString>> rows;
    for (const QCommandLineOption& o : options) {
        QStringList names;
        for (const QString& name : o.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString left = names.join(QStringLiteral(", "));
        if (!o.valueName().isEmpty())
            left += QLatin1Char(' ') + o.valueName();
        rows.append({left, o.description()});
    }
    rows.append({QStringLiteral("-h, --help"), QStringLiteral("Mostra esta ajuda.")});
    qsizetype width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.first.size());
    QString text = QStringLiteral("uso: ") + usage + QLatin1Char('\n');
    if (!description.isEmpty())
        text += QLatin1Char('\n') + description + QLatin1Char('\n');
    text += QStringLiteral("\nOpções:\n");
    for (const auto& row : rows)
        text += QStringLiteral("  %1  %2\n").arg(row.first.leftJustified(width), row.second);
    return text;
}

// Why the parser refused the line.
inline QString commandLineError(const QCommandLineParser& parser)
{
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
        const QString& name = unknown.first();
        return QStringLiteral("opção desconhecida: %1%2")
            .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
    }
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'\\.$"));
    const QString error = parser.errorText();
    if (const QRegularExpressionMatch m = missing.match(error); m.hasMatch())
        return QStringLiteral("falta o valor de %1").arg(m.captured(1));
    if (const QRegularExpressionMatch m = unexpected.match(error); m.hasMatch())
        return QStringLiteral("%1 não aceita valor").arg(m.captured(1));
    return QStringLiteral("linha de comando inválida");
}

} // namespace tavro::host
