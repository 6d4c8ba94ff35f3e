#pragma once

#include "platform/db/Backend.h"

#include <string_view>
#include <vector>

namespace tavro::db {

// One stored value: a number, or text bytes kept by the store.
struct RowStoreCell {
    union {
        qint64 integer;
        double real;
        const char* text;
    };
    quint32 length;
    BackendCursor::CellType type;
};

// The rows a query has read, kept compact: cells in fixed-size blocks that
// never move (so growth copies nothing) and text bytes beside them, all carved
// from a few large chunks. Big results get chunks backed by huge pages, since
// touching fresh memory page by page costs more than reading the rows.
class RowStore {
public:
    using Cell = RowStoreCell;

    RowStore() = default;
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    void reset(int columns);
    // Drops every row but keeps the first chunk for reuse.
    void clear();
    // Frees everything.
    void release();
    // Exchanges the rows of two stores (a result read elsewhere moves in).
    void swap(RowStore& other) noexcept;

    int columnCount() const { return m_columns; }
    int rowCount() const { return m_rows; }

    // Cells of a new row, to be filled by the caller.
    Cell* appendRow();
    // Copies text into the store; the pointer stays valid until clear().
    const char* storeText(std::string_view text);

    const Cell& at(int row, int column) const
    {
        return m_blocks[static_cast<size_t>(row) / kRowsPerBlock]
                       [static_cast<size_t>(row % kRowsPerBlock) * m_columns + column];
    }

private:
    static constexpr int kRowsPerBlock = 1024;

    struct Chunk {
        char* data;
        size_t size;
        bool mapped;
    };

    size_t blockBytes() const { return sizeof(Cell) * kRowsPerBlock * (m_columns > 0 ? m_columns : 1); }
    void* allocate(size_t bytes, size_t align);
    void addChunk(size_t atLeast);
    static void freeChunk(const Chunk& chunk);

    int m_columns = 0;
    int m_rows = 0;
    std::vector<Cell*> m_blocks;
    std::vector<Chunk> m_chunks; // the last one is being filled
    size_t m_used = 0;
    size_t m_allocated = 0;
};

} // namespace tavro::db
