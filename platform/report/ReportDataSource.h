#pragma once

#include "platform/db/Backend.h"
#include "platform/types/Variant.h"

#include <QString>

#include <vector>

namespace tavro::db {
class Query;
}

namespace tavro::report {

// The rows a report is filled from, read once, first to last.
class ReportDataSource {
public:
    struct Column {
        QString name;
        db::FieldKind kind = db::FieldKind::Unknown;
        QString displayFormat; // for field texts that name none of their own
    };

    virtual ~ReportDataSource() = default;
    // Known before the first row is read.
    virtual std::vector<Column> columns() const = 0;
    // Moves to the next row; false once the rows are exhausted.
    virtual bool next() = 0;
    // A cell of the current row.
    virtual db::Variant value(int column) const = 0;
};

// A query's rows. A closed query is opened (in whatever mode its owner chose;
// a unidirectional query keeps memory flat); an open one is read by position
// without moving its current row, so that a grid showing it is left alone; an
// open unidirectional one is reopened when it has moved past its first row.
class QueryDataSource : public ReportDataSource {
public:
    explicit QueryDataSource(db::Query& query);

    std::vector<Column> columns() const override;
    bool next() override;
    db::Variant value(int column) const override;

private:
    db::Query& m_query;
    bool m_byPosition = false;
    bool m_started = false;
    int m_row = -1;
};

// Rows held in memory: computed lists, and tests that need no database.
class RowsDataSource : public ReportDataSource {
public:
    RowsDataSource(std::vector<Column> columns, std::vector<std::vector<db::Variant>> rows);

    std::vector<Column> columns() const override { return m_columns; }
    bool next() override { return ++m_row < m_rows.size(); }
    db::Variant value(int column) const override;

private:
    std::vector<Column> m_columns;
    std::vector<std::vector<db::Variant>> m_rows;
    size_t m_row = size_t(-1);
};

} // namespace tavro::report
