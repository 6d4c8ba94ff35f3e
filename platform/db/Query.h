#pragma once

#include "platform/db/Backend.h"
#include "platform/db/Field.h"
#include "platform/db/Param.h"
#include "platform/db/RowStore.h"
#include "platform/types/SqlLines.h"
#include "platform/types/Variant.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavro::db {

class Database;

// A statement on a named connection: open it to read its rows (first to last,
// cached so that grids can move freely), or execute it for its effect.
// Changing the statement text closes the query; parameter values survive the
// change, matched by name. Edits made to rows stay in memory and vanish with
// the rows when the query closes.
class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    explicit Query(const QString& databaseName, QObject* parent = nullptr);
    ~Query() override;

    void setDatabaseName(const QString& name);
    const QString& databaseName() const { return m_databaseName; }

    SqlLines& sql() { return m_sql; }
    const SqlLines& sql() const { return m_sql; }
    void setSqlText(const QString& text) { m_sql.setText(text); }

    // Parameters of the current text, in order of first occurrence.
    int paramCount();
    Param& param(int index);
    Param& paramByName(const QString& name); // throws when the text has no such parameter
    Param* findParam(const QString& name);

    // Kinds of computed columns, declared by the code the way persistent
    // fields are; they survive reopening.
    void setFieldKind(const QString& fieldName, FieldKind kind);

    // Names the query where its long opens are shown ("Produção"). A query
    // with a subject opens as long work (see LongWork) and reads its whole
    // result at once: off the calling thread once a waiter is installed, on
    // it otherwise (tools without windows read every row anyway).
    void setProgressSubject(const QString& subject) { m_progressSubject = subject; }
    const QString& progressSubject() const { return m_progressSubject; }

    // Only the current row is kept: for reading a large result once, front to back.
    void setUniDirectional(bool on);
    bool isUniDirectional() const { return m_uniDirectional; }

    void open();
    void close();
    bool isActive() const { return m_active; }
    // Runs the statement for its effect; returns the rows it changed.
    qint64 execSQL();

    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Field& field(int index);
    Field& fieldByName(const QString& name); // throws when there is no such field
    Field* findField(const QString& name);
    QStringList fieldNames() const;

    // Navigation, as a data set: bof/eof flags, current row, moves.
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty();
    int recordCount();     // reads every remaining row
    int currentRow() const { return m_current; } // 0-based, -1 when there are no rows
    int recNo() const { return m_current + 1; }
    // Moves to the first row whose field equals `value`; false leaves the row.
    bool locate(const QString& fieldName, const Variant& value);

    // Random access for views (does not move the current row).
    int fetchedRowCount() const;
    bool canFetchMore() const { return m_cursor != nullptr; }
    int fetchMore(int rows); // returns how many rows arrived
    Variant valueAt(int row, int column) const;
    QString displayTextAt(int row, int column) const;
    bool isNullAt(int row, int column) const;

    // In-memory edits of the current row.
    void edit();
    void post();
    void cancel();
    bool isEditing() const { return m_editing; }

    // Used by Field.
    Variant currentValue(int column) const;
    friend class Field;
    void setCurrentValue(int column, const Variant& value);

signals:
    void afterOpen();
    void afterClose();
    void afterScroll();
    void rowsFetched(int first, int last);
    void rowEdited(int row);

private:
    void statementChanged();
    void refreshParams();
    ParamValues boundParams();
    Database& database() const;
    void openInBackground(Database& db, const QString& text, const ParamValues& params);
    void setUpFields(const std::vector<ColumnInfo>& columns);
    void checkSessionAvailable() const;
    bool fetchRow();
    void fetchAll();
    void setCurrent(int row);
    [[noreturn]] static void throwRowOutOfRange(int row);
    [[noreturn]] static void throwColumnOutOfRange(int column);
    RowStore::Cell cellAt(int row, int column) const
    {
        if (column < 0 || column >= m_store.columnCount())
            throwColumnOutOfRange(column);
        return m_store.at(storedIndex(row), column);
    }
    // The stored cell of the current row when no in-memory edit hides it.
    std::optional<RowStore::Cell> plainCurrentCell(int column) const
    {
        if (!m_active || m_current < 0 || m_editing || !m_edited.isEmpty())
            return std::nullopt;
        return cellAt(m_current, column);
    }
    Variant cellValue(int row, int column) const;
    int storedIndex(int row) const
    {
        const int index = row - m_rowBase;
        if (index < 0 || index >= m_store.rowCount())
            throwRowOutOfRange(row);
        return m_order.empty() ? index : m_order[static_cast<size_t>(index)];
    }

    QString m_databaseName;
    SqlLines m_sql;
    std::vector<std::unique_ptr<Param>> m_params;
    bool m_paramsDirty = false;
    QHash<QString, Variant> m_orphans; // values of names the text lost
    QHash<QString, FieldKind> m_declaredKinds; // upper-cased field name

    bool m_active = false;
    bool m_uniDirectional = false;
    QString m_progressSubject;
    std::unique_ptr<BackendCursor> m_cursor;
    Database* m_openedOn = nullptr;
    std::deque<Field> m_fields;
    QHash<QString, int> m_fieldIndex; // upper-cased name -> index (first wins)

    RowStore m_store;            // rows read so far (one at most when unidirectional)
    std::vector<int> m_order;    // the stored row of each row, where the backend handed them over unordered
    int m_rowBase = 0;           // absolute number of the first stored row
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;

    bool m_editing = false;
    QHash<qint64, Variant> m_edited;  // (row << 16 | column) -> value
    QHash<int, Variant> m_pending;    // column -> value while editing
};

} // namespace tavro::db
