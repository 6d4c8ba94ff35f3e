#include "platform/db/RowStore.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tavro::db {

namespace {

constexpr size_t kFirstChunk = 64 * 1024;
constexpr size_t kMaxChunk = 64 * 1024 * 1024;
constexpr size_t kHugePage = 2 * 1024 * 1024;
// Chunks from this size on are mapped on huge pages.
constexpr size_t kMappedFrom = 4 * 1024 * 1024;

} // namespace

RowStore::~RowStore()
{
    release();
}

void RowStore::reset(int columns)
{
    release();
    m_columns = columns;
}

void RowStore::clear()
{
    m_rows = 0;
    while (m_chunks.size() > 1) {
        freeChunk(m_chunks.back());
        m_chunks.pop_back();
    }
    m_allocated = m_chunks.empty() ? 0 : m_chunks.front().size;
    // The first block sits at the start of the first chunk: keep both.
    if (m_blocks.empty()) {
        m_used = 0;
    } else {
        m_blocks.erase(m_blocks.begin() + 1, m_blocks.end());
        m_used = blockBytes();
    }
}

void RowStore::release()
{
    m_rows = 0;
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    for (const Chunk& c : m_chunks)
        freeChunk(c);
    m_chunks.clear();
    m_used = 0;
    m_allocated = 0;
}

void RowStore::freeChunk(const Chunk& chunk)
{
    if (chunk.mapped)
        munmap(chunk.data, chunk.size);
    else
        std::free(chunk.data);
}

void RowStore::addChunk(size_t atLeast)
{
    // Each chunk is as big as everything before it: few chunks, little waste.
    size_t size = std::clamp(m_allocated, kFirstChunk, kMaxChunk);
    // The first chunk also leaves room for the text of its rows.
    size = std::max(size, m_chunks.empty() ? atLeast + kFirstChunk : atLeast);
    Chunk chunk{nullptr, size, false};
    if (size >= kMappedFrom) {
        size = (size + kHugePage - 1) / kHugePage * kHugePage;
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
#ifdef MADV_HUGEPAGE
            madvise(p, size, MADV_HUGEPAGE);
#endif
            chunk = {static_cast<char*>(p), size, true};
        }
    }
    if (!chunk.data) {
        chunk.data = static_cast<char*>(std::malloc(size));
        if (!chunk.data)
            throw std::bad_alloc();
        chunk.size = size;
    }
    m_chunks.push_back(chunk);
    m_allocated += chunk.size;
    m_used = 0;
}

void* RowStore::allocate(size_t bytes, size_t align)
{
    size_t offset = (m_used + align - 1) & ~(align - 1);
    if (m_chunks.empty() || offset + bytes > m_chunks.back().size) {
        addChunk(bytes + align);
        offset = 0;
    }
    m_used = offset + bytes;
    return m_chunks.back().data + offset;
}

RowStore::Cell* RowStore::appendRow()
{
    const size_t block = static_cast<size_t>(m_rows) / kRowsPerBlock;
    if (block == m_blocks.size()) {
        m_blocks.push_back(static_cast<Cell*>(allocate(blockBytes(), alignof(Cell))));
    }
    Cell* cells = m_blocks[block] + static_cast<size_t>(m_rows % kRowsPerBlock) * m_columns;
    ++m_rows;
    return cells;
}

void BackendCursor::readRow(RowStoreCell* cells, RowStore& store) const
{
    const int columns = store.columnCount();
    for (int i = 0; i < columns; ++i) {
        RowStoreCell& c = cells[i];
        c.type = cellType(i);
        c.length = 0;
        switch (c.type) {
        case CellType::Null:
            c.integer = 0;
            break;
        case CellType::Integer:
            c.integer = cellInteger(i);
            break;
        case CellType::Real:
            c.real = cellReal(i);
            break;
        case CellType::Text: {
            const std::string_view t = cellText(i);
            c.text = store.storeText(t);
            c.length = static_cast<quint32>(t.size());
            break;
        }
        }
    }
}

const char* RowStore::storeText(std::string_view text)
{
    if (text.empty())
        return "";
    char* out = static_cast<char*>(allocate(text.size(), 1));
    std::memcpy(out, text.data(), text.size());
    return out;
}

void RowStore::swap(RowStore& other) noexcept
{
    std::swap(m_columns, other.m_columns);
    std::swap(m_rows, other.m_rows);
    m_blocks.swap(other.m_blocks);
    m_chunks.swap(other.m_chunks);
    std::swap(m_used, other.m_used);
    std::swap(m_allocated, other.m_allocated);
}

} // namespace tavro::db
