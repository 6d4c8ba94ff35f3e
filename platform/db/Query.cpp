/*
 * Opens a statement on a named connection, caches the rows it reads and serves them to navigation,
 * views and fields. open() fetches just the first row and leaves a cursor from which next(),
 * fetchMore() and fetchAll() draw the rest through fetchRow(); a query with a progress subject,
 * unless unidirectional, reads everything up front and keeps no cursor. Row numbers are absolute:
 * m_rowBase and m_order map them to the store. Edits go from m_pending to m_edited on post() and
 * are laid over the stored cells by cellValue().
 */
#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/LongWork.h"
#include "platform/db/Session.h"
#include "platform/types/Errors.h"
#include "platform/types/FormatSettings.h"
#include "platform/types/SqlLexer.h"

#include <cstring>

namespace tavro::db {

namespace {

// Packs a cell position into one hash key, the row above the low 16 bits: row 2, column 3 gives
// 131075. Columns must stay below 65536, or they would run into the row bits.
qint64 editKey(int row, int column)
{
    return (static_cast<qint64>(row) << 16) | column;
}

} // namespace

Query::Query(QObject* parent)
    : QObject(parent)
    , m_sql([this] { statementChanged(); })
{
}

Query::Query(const QString& databaseName, QObject* parent)
    : Query(parent)
{
    m_databaseName = databaseName;
}

Query::~Query()
{
    // Closing here would emit signals into half-destroyed owners; only let go.
    if (m_openedOn)
        m_openedOn->unregisterDataset(this);
}

void Query::setDatabaseName(const QString& name)
{
    if (name == m_databaseName)
        return;
    close();
    m_databaseName = name;
}

// Parameters are only marked stale here and reparsed on next use, so a text built line by line is
// not parsed for each line.
void Query::statementChanged()
{
    close();
    m_paramsDirty = true;
}

// Rebuilds the parameter list from the text while moving over the Param objects whose names
// remain, ignoring case. A Param reference held by a caller thus survives a text change when its
// name does, but dangles once a refresh drops the name.
void Query::refreshParams()
{
    if (!m_paramsDirty)
        return;
    m_paramsDirty = false;
    const QStringList names = sqlParameterNames(m_sql.text());
    std::vector<std::unique_ptr<Param>> params;
    params.reserve(names.size());
    for (const QString& name : names) {
        std::unique_ptr<Param> kept;
        for (auto& old : m_params) {
            if (old && old->name().compare(name, Qt::CaseInsensitive) == 0) {
                kept = std::move(old);
                break;
            }
        }
        params.push_back(kept ? std::move(kept) : std::make_unique<Param>(name));
    }
    // Values of parameters the new text lacks are kept aside, so that a text
    // edited in several steps gets them back when the name returns.
    for (auto& old : m_params) {
        if (old && old->isBound())
            m_orphans.insert(old->name().toUpper(), old->value());
    }
    // With :ID bound to 5, a refresh on a text without it files 5 under ID; when a later text
    // names :id, the new Param is bound to 5 and the entry is removed.
    for (auto& p : params) {
        auto it = m_orphans.find(p->name().toUpper());
        if (it != m_orphans.end()) {
            if (!p->isBound())
                p->setValue(*it);
            m_orphans.erase(it);
        }
    }
    m_params = std::move(params);
}

int Query::paramCount()
{
    refreshParams();
    return static_cast<int>(m_params.size());
}

Param& Query::param(int index)
{
    refreshParams();
    return *m_params.at(index);
}

Param* Query::findParam(const QString& name)
{
    refreshParams();
    for (auto& p : m_params) {
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

Param& Query::paramByName(const QString& name)
{
    if (Param* p = findParam(name))
        return *p;
    throw DatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

// A parameter never set is left out, while one cleared to null counts as bound and is passed as
// null.
ParamValues Query::boundParams()
{
    refreshParams();
    ParamValues values;
    values.reserve(m_params.size());
    for (auto& p : m_params) {
        if (p->isBound())
            values.push_back({p->name(), p->value()});
    }
    return values;
}

void Query::setFieldKind(const QString& fieldName, FieldKind kind)
{
    m_declaredKinds.insert(fieldName.toUpper(), kind);
}

void Query::setUniDirectional(bool on)
{
    close();
    m_uniDirectional = on;
}

// Opens the connection on demand, so opening or executing a query may run the connection's
// after-connect hook.
Database& Query::database() const
{
    Database& db = Database::byName(m_databaseName);
    if (!db.isOpen())
        db.open();
    return db;
}

void Query::open()
{
    if (m_active)
        return;
    Database& db = database();
    db.session()->checkAvailable();
    const QString text = m_sql.text();
    const ParamValues params = boundParams();
    if (!m_progressSubject.isEmpty() && !m_uniDirectional) {
        openInBackground(db, text, params);
        return;
    }
    // Nothing of the query has changed yet, so a statement the backend rejects leaves it closed.
    std::unique_ptr<BackendCursor> cursor = db.session()->backend().openCursor(text, params);

    m_cursor = std::move(cursor);
    m_openedOn = &db;
    db.registerDataset(this);
    std::vector<ColumnInfo> columns;
    for (int i = 0; i < m_cursor->columnCount(); ++i)
        columns.push_back(m_cursor->column(i));
    setUpFields(columns);
    m_store.reset(static_cast<int>(columns.size()));
    // Set before the first fetch because close() does nothing on an inactive query, and the
    // handler below relies on it to undo the set-up.
    m_active = true;

    try {
        const bool any = fetchRow();
        m_current = any ? 0 : -1;
        m_bof = true;
        m_eof = !any;
    } catch (...) {
        close();
        throw;
    }
    if (m_store.rowCount() > 0)
        emit rowsFetched(0, 0);
    emit afterOpen();
    emit afterScroll();
}

void Query::openInBackground(Database& db, const QString& text, const ParamValues& params)
{
    // The worker reads into its own store; the query takes the rows only
    // once they are all there, on this thread.
    LongWork work(*db.session(), QStringLiteral("Localizando…"), m_progressSubject, this);
    BackendConnection& backend = db.session()->backend();
    std::vector<ColumnInfo> columns;
    RowStore rows;
    std::vector<int> order;
    // If the work throws or is cancelled, run() throws and the members below stay untouched; the
    // partly filled rows die with this frame.
    work.run([&] {
        std::unique_ptr<BackendCursor> cursor = backend.openCursor(text, params);
        for (int i = 0; i < cursor->columnCount(); ++i)
            columns.push_back(cursor->column(i));
        rows.reset(static_cast<int>(columns.size()));
        // The backend may deliver the whole result in one call, with order giving the sequence;
        // otherwise the loop below reads row by row, and a cancellation ends it between rows.
        const bool whole = cursor->takeRows(rows, order, [&] {
            work.addRows(1);
            return !work.isCancelled();
        });
        while (!whole && !work.isCancelled() && cursor->next()) {
            cursor->readRow(rows.appendRow(), rows);
            work.addRows(1);
        }
    });

    m_openedOn = &db;
    db.registerDataset(this);
    setUpFields(columns);
    m_store.swap(rows);
    m_order = std::move(order);
    // m_cursor stays null: the rows are already in m_store, so later fetches return at once.
    m_active = true;
    const int count = m_store.rowCount();
    m_current = count > 0 ? 0 : -1;
    m_bof = true;
    m_eof = count == 0;
    if (count > 0)
        emit rowsFetched(0, count - 1);
    emit afterOpen();
    emit afterScroll();
}

// Builds the fields, a declared kind taking precedence over the backend's. The index is filled
// from the last column down because insert() replaces: for columns ID, NOME, ID the key ID is set
// to 2, then to 0.
void Query::setUpFields(const std::vector<ColumnInfo>& columns)
{
    m_fields.clear();
    m_fieldIndex.clear();
    const int count = static_cast<int>(columns.size());
    for (int i = 0; i < count; ++i) {
        const ColumnInfo& info = columns[i];
        FieldKind kind = m_declaredKinds.value(info.name.toUpper(), info.kind);
        m_fields.emplace_back(this, i, info.name, kind);
    }
    // The first of duplicate names wins.
    for (int i = count - 1; i >= 0; --i)
        m_fieldIndex.insert(m_fields[i].fieldName().toUpper(), i);
    m_rowBase = 0;
    m_edited.clear();
    m_pending.clear();
    m_editing = false;
}

// Only a live cursor still needs the session; once all rows are read, navigation goes through
// without asking it.
void Query::checkSessionAvailable() const
{
    if (m_cursor && m_openedOn && m_openedOn->session())
        m_openedOn->session()->checkAvailable();
}

void Query::close()
{
    if (!m_active)
        return;
    m_active = false;
    m_cursor.reset();
    if (m_openedOn) {
        m_openedOn->unregisterDataset(this);
        m_openedOn = nullptr;
    }
    m_fields.clear();
    m_fieldIndex.clear();
    m_store.release();
    m_order = {};
    m_rowBase = 0;
    m_current = -1;
    m_bof = m_eof = true;
    m_editing = false;
    m_edited.clear();
    m_pending.clear();
    emit afterClose();
}

qint64 Query::execSQL()
{
    close();
    Database& db = database();
    db.session()->checkAvailable();
    return db.session()->backend().execute(m_sql.text(), boundParams());
}

// Appends the next row to the store; at the end it drops the cursor, which makes canFetchMore()
// false. It emits nothing, leaving callers to report several rows in one rowsFetched.
bool Query::fetchRow()
{
    if (!m_cursor)
        return false;
    if (!m_cursor->next()) {
        m_cursor.reset();
        return false;
    }
    // Reached only after the cursor found a row, so the last row stays readable at the end. With
    // row 4 stored, m_rowBase goes from 4 to 5 and the new row is number 5.
    if (m_uniDirectional && m_store.rowCount() > 0) {
        // Keep only the row just read.
        m_rowBase += m_store.rowCount();
        m_store.clear();
        m_edited.clear();
    }
    m_cursor->readRow(m_store.appendRow(), m_store);
    return true;
}

void Query::fetchAll()
{
    if (!m_cursor)
        return;
    checkSessionAvailable();
    const int before = fetchedRowCount();
    while (fetchRow()) {
    }
    const int after = fetchedRowCount();
    if (after > before)
        emit rowsFetched(before, after - 1);
}

int Query::fetchMore(int rows)
{
    checkSessionAvailable();
    const int before = fetchedRowCount();
    int got = 0;
    while (got < rows && fetchRow())
        ++got;
    if (got > 0 && !m_uniDirectional)
        emit rowsFetched(before, before + got - 1);
    return got;
}

int Query::fetchedRowCount() const
{
    return m_rowBase + m_store.rowCount();
}

void Query::throwRowOutOfRange(int row)
{
    throw Error(QStringLiteral("Registro %1 fora do alcance").arg(row + 1));
}

void Query::throwColumnOutOfRange(int column)
{
    throw Error(QStringLiteral("Campo %1 fora do alcance").arg(column));
}

// An edited value wins over the stored cell. Otherwise the field kind picks the type: an integer 5
// becomes DateTime(5.0), the text 5 or the double 5.0.
Variant Query::cellValue(int row, int column) const
{
    if (!m_edited.isEmpty()) {
        auto it = m_edited.constFind(editKey(row, column));
        if (it != m_edited.constEnd())
            return *it;
    }
    const RowStore::Cell c = cellAt(row, column);
    const FieldKind kind = m_fields[column].kind();
    switch (c.type) {
    case BackendCursor::CellType::Null:
        return Variant::null();
    case BackendCursor::CellType::Integer:
        if (kind == FieldKind::DateTime)
            return Variant::fromDateTime(DateTime(static_cast<double>(c.integer)));
        if (kind == FieldKind::String)
            return Variant::fromString(QString::number(c.integer));
        return Variant::fromDouble(static_cast<double>(c.integer));
    case BackendCursor::CellType::Real:
        if (kind == FieldKind::DateTime)
            return Variant::fromDateTime(DateTime(c.real));
        if (kind == FieldKind::String)
            return Variant::fromString(FormatSettings::global().floatToStr(c.real));
        return Variant::fromDouble(c.real);
    case BackendCursor::CellType::Text:
        return Variant::fromString(QString::fromUtf8(c.text, c.length));
    }
    return Variant::null();
}

Variant Query::valueAt(int row, int column) const
{
    return cellValue(row, column);
}

bool Query::isNullAt(int row, int column) const
{
    if (!m_edited.isEmpty() && m_edited.contains(editKey(row, column)))
        return m_edited.value(editKey(row, column)).isEmptyOrNull();
    return cellAt(row, column).type == BackendCursor::CellType::Null;
}

QString Query::displayTextAt(int row, int column) const
{
    const Field& f = m_fields.at(column);
    return formatFieldValue(cellValue(row, column), f.kind(), f.displayFormat());
}

// Looks in three layers, newest first: m_pending during an edit, then m_edited, then the stored
// cell. An inactive query or one with no current row reads as null instead of throwing.
Variant Query::currentValue(int column) const
{
    if (!m_active || m_current < 0)
        return Variant::null();
    if (m_editing) {
        auto it = m_pending.constFind(column);
        if (it != m_pending.constEnd())
            return *it;
    }
    return cellValue(m_current, column);
}

void Query::setCurrentValue(int column, const Variant& value)
{
    if (!m_editing)
        throw Error(QStringLiteral("O conjunto de dados não está em modo de edição"));
    m_pending.insert(column, value);
}

Field& Query::field(int index)
{
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("Campo %1 fora do alcance").arg(index));
    return m_fields[index];
}

Field* Query::findField(const QString& name)
{
    auto it = m_fieldIndex.constFind(name.toUpper());
    return it == m_fieldIndex.constEnd() ? nullptr : &m_fields[*it];
}

Field& Query::fieldByName(const QString& name)
{
    if (Field* f = findField(name))
        return *f;
    throw Error(QStringLiteral("%1: Campo '%2' não encontrado").arg(objectName(), name));
}

QStringList Query::fieldNames() const
{
    QStringList names;
    for (const Field& f : m_fields)
        names.append(f.fieldName());
    return names;
}

// Posts before m_current changes, because post() files the pending values under m_current. Callers
// set the bof and eof flags first, so afterScroll slots see them up to date.
void Query::setCurrent(int row)
{
    if (m_editing)
        post();
    m_current = row;
    emit afterScroll();
}

void Query::first()
{
    if (!m_active)
        return;
    if (m_uniDirectional && m_rowBase > 0)
        throw Error(QStringLiteral("Operação não permitida em um conjunto unidirecional"));
    m_bof = true;
    m_eof = fetchedRowCount() == 0;
    setCurrent(m_eof ? -1 : 0);
}

void Query::next()
{
    if (!m_active || m_eof)
        return;
    const int target = m_current + 1;
    if (target >= fetchedRowCount()) {
        checkSessionAvailable();
        const int before = fetchedRowCount();
        // Trying to pass the last row sets eof but stays on it: with rows 0 to 2, a call on row 2
        // finds no row 3, so m_current remains 2 and afterScroll is not emitted.
        if (!fetchRow()) {
            m_eof = true;
            return;
        }
        if (!m_uniDirectional)
            emit rowsFetched(before, before);
    }
    m_bof = false;
    setCurrent(target);
}

void Query::prior()
{
    if (!m_active || m_current <= m_rowBase) {
        m_bof = true;
        return;
    }
    m_eof = false;
    setCurrent(m_current - 1);
}

void Query::last()
{
    if (!m_active)
        return;
    fetchAll();
    const int n = fetchedRowCount();
    m_bof = n == 0;
    // Set while standing on the last row, unlike next(), which needs one more step; next() after
    // last() thus does nothing. An empty result gives row -1.
    m_eof = true;
    setCurrent(n - 1);
}

void Query::moveTo(int row)
{
    if (!m_active)
        return;
    // Fetches in blocks: for row 300 with one row read, the count goes from 1 to 257 to 513, if
    // the result is that long. A block without rows ends the loop, and a row beyond the end is
    // refused below.
    while (row >= fetchedRowCount() && fetchMore(256) > 0) {
    }
    if (row < m_rowBase || row >= fetchedRowCount())
        throw Error(QStringLiteral("Registro %1 fora do alcance").arg(row + 1));
    m_bof = row == 0;
    m_eof = false;
    setCurrent(row);
}

bool Query::isEmpty()
{
    return !m_active || fetchedRowCount() == 0;
}

int Query::recordCount()
{
    if (!m_active)
        return 0;
    fetchAll();
    return fetchedRowCount();
}

namespace {

// Null matches only null. The cell's own type decides the comparison, text being case-sensitive,
// and a wanted value that cannot be converted counts as different instead of ending the search
// with an error.
bool sameValue(const Variant& cell, FieldKind kind, const Variant& wanted)
{
    if (cell.isEmptyOrNull() || wanted.isEmptyOrNull())
        return cell.isEmptyOrNull() && wanted.isEmptyOrNull();
    try {
        if (cell.isString())
            return cell.toString() == wanted.toString();
        if (kind == FieldKind::DateTime || cell.isDateTime())
            return cell.toDateTime() == wanted.toDateTime();
        return cell.toDouble() == wanted.toDouble();
    } catch (const ConversionError&) {
        return false;
    }
}

} // namespace

// Searches from the first kept row, not from the current one, and fetches on demand. Posted edits
// take part, since cellValue() overlays them; pending ones are not seen, but setCurrent() posts
// them on a hit.
bool Query::locate(const QString& fieldName, const Variant& value)
{
    if (!m_active)
        return false;
    const Field& f = fieldByName(fieldName);
    const int column = f.index();
    for (int row = m_rowBase;; ++row) {
        if (row >= fetchedRowCount() && fetchMore(256) == 0)
            return false;
        if (sameValue(cellValue(row, column), f.kind(), value)) {
            m_bof = row == 0;
            m_eof = false;
            setCurrent(row);
            return true;
        }
    }
}

// Calling this again during an edit discards the values set so far.
void Query::edit()
{
    if (!m_active || m_current < 0)
        throw Error(QStringLiteral("Não há registro para editar"));
    m_editing = true;
    m_pending.clear();
}

void Query::post()
{
    if (!m_editing)
        return;
    m_editing = false;
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it)
        m_edited.insert(editKey(m_current, it.key()), it.value());
    m_pending.clear();
    emit rowEdited(m_current);
}

void Query::cancel()
{
    m_editing = false;
    m_pending.clear();
}

// Field ---------------------------------------------------------------------

Variant Field::value() const
{
    return m_query->currentValue(m_index);
}

bool Field::isNull() const
{
    // A shortcut past building a Variant. plainCurrentCell() returns nothing during an edit or
    // while m_edited holds a value for any cell, and value() then gives the overlaid result.
    if (const std::optional<RowStore::Cell> c = m_query->plainCurrentCell(m_index))
        return c->type == BackendCursor::CellType::Null;
    return value().isEmptyOrNull();
}

QString Field::asString() const
{
    if (const std::optional<RowStore::Cell> c = m_query->plainCurrentCell(m_index)) {
        if (c->type == BackendCursor::CellType::Null)
            return QString();
        if (c->type == BackendCursor::CellType::Text)
            return QString::fromUtf8(c->text, c->length);
    }
    // Numbers take this longer way because the field kind matters: an integer in a date field must
    // become a date-time before it is turned into text.
    const Variant v = value();
    return v.toString(FormatSettings::global());
}

double Field::asFloat() const
{
    if (const std::optional<RowStore::Cell> c = m_query->plainCurrentCell(m_index)) {
        if (c->type == BackendCursor::CellType::Real)
            return c->real;
        if (c->type == BackendCursor::CellType::Integer)
            return static_cast<double>(c->integer);
        if (c->type == BackendCursor::CellType::Null)
            return 0.0;
    }
    const Variant v = value();
    return v.isEmptyOrNull() ? 0.0 : v.toDouble();
}

int Field::asInteger() const
{
    const Variant v = value();
    return v.isEmptyOrNull() ? 0 : v.toInt();
}

DateTime Field::asDateTime() const
{
    if (const std::optional<RowStore::Cell> c = m_query->plainCurrentCell(m_index)) {
        if (c->type == BackendCursor::CellType::Real)
            return DateTime(c->real);
        if (c->type == BackendCursor::CellType::Integer)
            return DateTime(static_cast<double>(c->integer));
        if (c->type == BackendCursor::CellType::Null)
            return DateTime();
    }
    const Variant v = value();
    return v.isEmptyOrNull() ? DateTime() : v.toDateTime();
}

QString Field::displayText() const
{
    return formatFieldValue(value(), m_kind, m_displayFormat);
}

void Field::setValue(const Variant& value)
{
    m_query->setCurrentValue(m_index, value);
}

QString formatFieldValue(const Variant& value, FieldKind kind, const QString& format)
{
    if (value.isEmptyOrNull())
        return QString();
    const FormatSettings& fs = FormatSettings::global();
    if (!format.isEmpty()) {
        // Tested before the numeric branch, so a plain number set into a date field is still shown
        // with the date pattern.
        if (kind == FieldKind::DateTime || value.isDateTime())
            return fs.formatDateTime(format, value.toDateTime());
        if (value.isNumeric())
            return fs.formatFloat(format, value.toDouble());
    }
    return value.toString(fs);
}

} // namespace tavro::db
