#pragma once

#include "platform/db/RowStore.h"

#include <vector>

namespace tavro::db {

// One key of an ORDER BY over a result's columns.
struct SortKey {
    int column = 0;
    bool descending = false;
    bool nullsFirst = false;
};

// The order to read `rows` in, sorted by `keys` as SQLite's ORDER BY sorts
// (numbers by value before texts by their bytes, nulls where each key puts
// them); rows with equal keys keep the order they were read in, as the
// engine's own sorter keeps them. Each key's distinct values are ranked once
// and a row is sorted by one number made of its ranks, so a million rows
// cost a fraction of what sorting their whole records through the engine's
// temporary file does.
std::vector<int> orderRows(const RowStore& rows, const std::vector<SortKey>& keys);

} // namespace tavro::db
