#include "platform/db/odbc/OdbcStatementText.h"

#include "platform/types/SqlLexer.h"

#include <algorithm>

namespace tavro::db::odbc {

namespace {

// The entries of a connection string, split at the semicolons that are not
// inside braces.
QStringList connectionEntries(QStringView connection)
{
    QStringList entries;
    QString current;
    bool braced = false;
    for (qsizetype i = 0; i < connection.size(); ++i) {
        const QChar c = connection[i];
        if (braced) {
            current += c;
            if (c == u'}') {
                if (i + 1 < connection.size() && connection[i + 1] == u'}')
                    current += connection[++i];
                else
                    braced = false;
            }
        } else if (c == u'{') {
            braced = true;
            current += c;
        } else if (c == u';') {
            entries << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        entries << current;
    return entries;
}

// Whether an entry sets `key` (keys are read without case).
bool entrySets(const QString& entry, QLatin1String key)
{
    return entry.section(u'=', 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0;
}

bool isPasswordEntry(const QString& entry)
{
    return entrySets(entry, QLatin1String("PWD")) || entrySets(entry, QLatin1String("PASSWORD"));
}

// The string as given, ended by a semicolon where entries are to follow.
QString openForEntries(QStringView connection)
{
    QString out = connection.toString().trimmed();
    if (!out.isEmpty() && !out.endsWith(u';'))
        out += u';';
    return out;
}

// A value as an attribute: braced when a character of it could end the
// entry or the string, as drivers take braces only there.
QString attributeValue(const QString& value)
{
    static const QString special = QStringLiteral(";{}=[]()?*!@, ");
    const bool plain = std::none_of(value.begin(), value.end(), [](QChar c) { return special.contains(c); });
    if (plain)
        return value;
    QString out = value;
    out.replace(QLatin1String("}"), QLatin1String("}}"));
    return u'{' + out + u'}';
}

// The driver a connection string names ("DRIVER={PostgreSQL Unicode}"), or
// empty for a data source.
QString driverName(QStringView connection)
{
    for (const QString& entry : connectionEntries(connection)) {
        if (entrySets(entry, QLatin1String("DRIVER")))
            return entry.section(u'=', 1).trimmed();
    }
    return QString();
}

// The user as an attribute. Drivers keep braces around a user name (the
// PostgreSQL driver takes them as part of it), so it goes bare wherever it
// can: a blank or = [ ] ( ) ? * ! @ , ends nothing. Only a name holding
// ; { } or blanks at its ends needs more: PostgreSQL's driver then gets it
// as a logon option of its client library (pqopt, quoted as that library
// quotes), every other driver braced, as the standard says.
QString userAttribute(QStringView connection, const QString& user)
{
    const bool bare = !user.contains(u';') && !user.contains(u'{') && !user.contains(u'}') && user.trimmed() == user;
    if (bare)
        return QStringLiteral("UID=") + user + u';';
    if (driverName(connection).contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
        QString quoted = user;
        quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
        quoted.replace(QLatin1String("'"), QLatin1String("\\'"));
        QString option = QStringLiteral("user='") + quoted + u'\'';
        option.replace(QLatin1String("}"), QLatin1String("}}"));
        return QStringLiteral("pqopt={") + option + QStringLiteral("};");
    }
    return QStringLiteral("UID=") + attributeValue(user) + u';';
}

} // namespace

SqlDialect dialectOfDbmsName(QStringView dbmsName)
{
    if (dbmsName.startsWith(QLatin1String("Oracle"), Qt::CaseInsensitive))
        return SqlDialect::Oracle;
    if (dbmsName.startsWith(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        return SqlDialect::PostgreSQL;
    return SqlDialect::Other;
}

QString dialectName(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::Oracle:
        return QStringLiteral("Oracle");
    case SqlDialect::PostgreSQL:
        return QStringLiteral("PostgreSQL");
    case SqlDialect::Other:
        break;
    }
    return QStringLiteral("ODBC");
}

PositionalStatement positionalStatement(QStringView sql)
{
    PositionalStatement out;
    const std::vector<Token> tokens = tokenizeSql(sql, true);
    out.text.reserve(sql.size());
    qsizetype copied = 0;
    for (const Token& token : tokens) {
        if (token.kind != TokenKind::Parameter)
            continue;
        out.text += sql.mid(copied, token.start - copied);
        out.text += u'?';
        out.bindNames << token.text(sql).mid(1).toString();
        copied = token.start + token.length;
    }
    out.text += sql.mid(copied);
    return out;
}

QString connectionStringForDisplay(QStringView connection)
{
    QStringList kept;
    for (const QString& entry : connectionEntries(connection)) {
        if (!isPasswordEntry(entry))
            kept << entry.trimmed();
    }
    return kept.join(u';');
}

QString connectionStringWithLogin(QStringView connection, const QString& user, const QString& password)
{
    QString out = openForEntries(connection);
    if (!user.isEmpty())
        out += userAttribute(connection, user);
    if (!password.isEmpty())
        out += QStringLiteral("PWD=") + attributeValue(password) + u';';
    return out;
}

QString connectionStringWithCursorMode(QStringView connection)
{
    const QString driver = driverName(connection);
    if (!driver.isEmpty() && !driver.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)
        && !driver.contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive))
        return connection.toString();
    const QStringList entries = connectionEntries(connection);
    auto sets = [&](QLatin1String name, QLatin1String shortName) {
        return std::any_of(entries.begin(), entries.end(), [&](const QString& entry) {
            return entrySets(entry, name) || entrySets(entry, shortName);
        });
    };
    QString out = openForEntries(connection);
    if (!sets(QLatin1String("UseDeclareFetch"), QLatin1String("B6")))
        out += QStringLiteral("UseDeclareFetch=1;");
    if (!sets(QLatin1String("Fetch"), QLatin1String("A7")))
        out += QStringLiteral("Fetch=%1;").arg(kStreamRows);
    return out;
}

void wipe(QString& text)
{
    std::fill(text.begin(), text.end(), QChar(u'\0'));
    text.clear();
}

} // namespace tavro::db::odbc
