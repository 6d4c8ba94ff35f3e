#pragma once

#include "platform/types/Variant.h"

#include <QSet>
#include <QString>

#include <vector>

namespace tavro::db {
class Query;
}

namespace tavro::ui {

// Rows of a query grouped by the value of one field, laid out as the grid
// shows them: a group row, then the group's records when it is expanded.
// Every mapping is an index lookup, so grids of hundreds of thousands of rows
// stay quick to navigate and to paint.
class GridGrouping {
public:
    // Groups the rows the query holds, ordered by value (nulls first); the
    // records of a group keep the query's order. Every group starts collapsed.
    void build(const db::Query& query, int fieldIndex);
    void clear();
    bool isActive() const { return m_active; }

    int groupCount() const { return static_cast<int>(m_groups.size()); }
    const db::Variant& groupValue(int group) const { return m_groups[group].value; }
    int groupSize(int group) const { return static_cast<int>(m_groups[group].records.size()); }
    int groupRecord(int group, int position) const { return m_groups[group].records[position]; }
    // Text that identifies a group's value across rebuilds.
    QString groupKey(int group) const;
    bool isExpanded(int group) const { return m_groups[group].expanded; }

    // Each call lays the rows out again (one pass).
    void setExpanded(int group, bool expanded);
    void setAllExpanded(bool expanded);
    void setExpandedKeys(const QSet<QString>& keys);
    QSet<QString> expandedKeys() const;
    bool allExpanded() const;

    // Rows as shown.
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool isGroupRow(int row) const { return m_rows[row] < 0; }
    int recordAt(int row) const { return m_rows[row] < 0 ? -1 : m_rows[row]; }
    int groupAt(int row) const { return m_rows[row] < 0 ? -m_rows[row] - 1 : m_recordGroup[m_rows[row]]; }
    int rowOfGroup(int group) const { return m_groupRow[group]; }
    int groupOfRecord(int record) const;
    // -1 when the record's group is collapsed or the record is unknown.
    int rowOfRecord(int record) const;

private:
    struct Group {
        db::Variant value;
        std::vector<int> records;
        bool expanded = false;
    };
    void layout();

    bool m_active = false;
    std::vector<Group> m_groups;
    std::vector<int> m_recordGroup;    // record -> group
    std::vector<int> m_recordPosition; // record -> position in its group
    std::vector<int> m_groupRow;       // group -> row
    std::vector<int> m_rows;           // row -> record, or -(group + 1)
};

} // namespace tavro::ui
