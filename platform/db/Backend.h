#pragma once

#include "platform/types/Variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace tavro::db {

class RowStore;
struct RowStoreCell;

// Field data kinds as the data layer delivers them: numbers always arrive as
// doubles (the driver's BCD and integer modes are off), dates as DateTime.
enum class FieldKind { Unknown, Float, String, DateTime, Integer, Boolean };

struct ColumnInfo {
    QString name;                       // as the server reports it
    FieldKind kind = FieldKind::Unknown; // from the declared type; Unknown for expressions
};

// One named value for a statement; names are matched without regard to case.
struct ParamValue {
    QString name;
    Variant value;
};
using ParamValues = std::vector<ParamValue>;

// Rows of one executed query, read first to last.
class BackendCursor {
public:
    enum class CellType : unsigned char { Null, Integer, Real, Text };

    virtual ~BackendCursor() = default;
    virtual int columnCount() const = 0;
    virtual const ColumnInfo& column(int index) const = 0;
    // Moves to the next row; false once the rows are exhausted.
    virtual bool next() = 0;
    // Cells of the current row.
    virtual CellType cellType(int index) const = 0;
    virtual qint64 cellInteger(int index) const = 0;
    virtual double cellReal(int index) const = 0;
    virtual std::string_view cellText(int index) const = 0; // UTF-8, valid until next()
    // Copies every cell of the current row into `cells`, text into `store`:
    // one call per row on the path that reads large results.
    virtual void readRow(RowStoreCell* cells, RowStore& store) const;
    // On the path that reads large results whole: a cursor whose statement
    // lets the reader order its rows runs it unordered, appends every row to
    // `rows` and gives the order to read them in. `row` is told of each row
    // read and answers false to stop. False, touching nothing, where the
    // rows come one at a time through next().
    virtual bool takeRows(RowStore& rows, std::vector<int>& order, const std::function<bool()>& row);
};

// The server side of one database session.
class BackendConnection {
public:
    virtual ~BackendConnection() = default;
    virtual std::unique_ptr<BackendCursor> openCursor(const QString& sql, const ParamValues& params) = 0;
    // Runs a statement or block for its effect; returns the rows it changed.
    virtual qint64 execute(const QString& sql, const ParamValues& params) = 0;
    virtual QString user() const = 0;
    virtual QString describe() const = 0; // for diagnostics: what this session is connected to

    // Stops the statement running on this session (an open, a fetch or an
    // execute) at its next chance; the call that runs it then throws. Safe to
    // call from any thread, while another thread runs the statement; calls
    // that start afterwards are not affected, and the session stays usable.
    // A statement interrupted this way has written nothing. The default does
    // nothing: the statement then runs to its end.
    virtual void interrupt() {}
};

// One kind of server sessions can be opened on. A program registers the
// kinds it was built with at start-up; a connection takes the first kind
// that accepts the server its parameter list names ("SERVER NAME": a
// database file, a connection string).
struct BackendKind {
    QString name;
    std::function<bool(const QString& server)> accepts;
    // Opens a session from the whole "NAME=VALUE" parameter list; throws
    // DatabaseError with the server's wording when refused.
    std::function<std::unique_ptr<BackendConnection>(const QStringList& params)> connect;
};

// A kind registered again under the same name replaces the earlier one.
void registerBackend(BackendKind kind);
bool isBackendRegistered(const QString& name);
// The first registered kind that accepts `server`; null when none does.
const BackendKind* backendFor(const QString& server);

// Value of a "NAME=VALUE" entry, the name matched without regard to case; a
// null string when absent.
QString paramValue(const QStringList& params, QStringView name);

} // namespace tavro::db
