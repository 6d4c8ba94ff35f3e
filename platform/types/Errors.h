#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace tavro::db {

// Base of every failure the module raises with a message for the user.
class Error : public std::exception {
public:
    explicit Error(QString message);
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A failure reported by the database server. The text is the server's own,
// prefix included ("ORA-20001: ..."), because the error dialog asks the
// database to word it and matches markers inside it.
class DatabaseError : public Error {
public:
    using Error::Error;
};

// A value that cannot be read as the kind asked for.
class ConversionError : public Error {
public:
    using Error::Error;
};

// Ends the current user action without any message; the event dispatcher
// drops it before the application-wide error handler sees it.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace tavro::db
