// The master server's tables as the database client sees them: typed cells, the cell updates a
// row is sent as, and the table a query reply carries, with the codec of cells and of whole
// tables. Replies are untrusted: every count and length is bounded by the bits that remain.
#pragma once

#include "Runtime/Containers/stl_allocator.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace UDPTransport
{
class BitStream;

// Stored in requests as a byte; any other value is refused on reading.
enum DatabaseCellType : int
{
    kCellNumeric = 0,
    kCellString = 1,
    kCellBinary = 2,
};

struct DatabaseCell
{
    bool isEmpty = true;
    double numeric = 0.0;
    std::string bytes; // the text of a string cell, the data of a binary cell

    void Clear();
    void SetNumeric(double value);
    void SetString(const std::string& text);
    void SetBinary(const void* data, size_t length);
};

struct DatabaseCellUpdate
{
    std::string columnName;
    DatabaseCellType columnType = kCellNumeric;
    DatabaseCell cell;
};

struct DatabaseColumn
{
    std::string name;
    DatabaseCellType type = kCellNumeric;
};

struct DatabaseRow
{
    uint32_t rowID = 0;
    std::vector<DatabaseCell, stl_allocator<DatabaseCell, kMemNetworkId> > cells; // one per column
};

struct DatabaseTable
{
    std::vector<DatabaseColumn, stl_allocator<DatabaseColumn, kMemNetworkId> > columns;
    std::vector<DatabaseRow, stl_allocator<DatabaseRow, kMemNetworkId> > rows;
};

// The longest names and texts a cell or request carries.
const uint32_t kMaxColumnNameLength = 64;
const uint32_t kMaxTableNameLength = 32;
const uint32_t kMaxCellStringLength = 65535;

// A cell: a bit that says it is empty; a numeric value as a 64-bit double, a string as a
// compressed string, binary data as a u32 length and the bytes from the next byte boundary.
void WriteDatabaseCell(BitStream& stream, DatabaseCellType type, const DatabaseCell& cell);
bool ReadDatabaseCell(BitStream& stream, DatabaseCellType type, DatabaseCell& cell);
bool IsValidCellType(int type);

// Whole tables: a u32 column count, each column's name (compressed, 64) and type byte; a u32
// row count, each row its u32 ID and one cell per column.
class TableSerializer
{
public:
    static void SerializeTable(const DatabaseTable& table, BitStream& stream);
    // What a table read from a peer may hold; a table past any of these is refused before
    // its rows are made. A cell takes about 48 bytes in memory however few bits it took on
    // the wire (an empty cell is one bit), so the bytes alone would not bound the memory.
    // 131,072 cells are some 13,000 hosts of a master server's host list.
    static constexpr size_t kMaxTableBytes = 4u << 20;
    static constexpr size_t kMaxTableCells = 131072;
    // Texts and binary data of all cells together, as decoded (compressed text grows).
    static constexpr size_t kMaxTableDataBytes = 16u << 20;

    // False, with the table emptied, for a table cut short, with a count past its bytes or
    // past the bounds above; reason then names the cause.
    static bool DeserializeTable(BitStream& stream, DatabaseTable& table, const char** reason = nullptr);
};
} // namespace UDPTransport
