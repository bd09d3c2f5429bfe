// The database cells and tables; see DatabaseTable.h for their forms.
#include "External/UDPTransport/DatabaseTable.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/StringCompressor.h"

#include <cstring>

namespace UDPTransport
{
namespace
{
// The smallest column (a 16-bit name length and the type byte) and the smallest row (its ID and
// an empty bit per cell) bound the counts a reply may claim.
const size_t kMinimumColumnBits = 16 + 8;
const size_t kMinimumRowBits = 32;

// The boundary is counted from the start of the stream, not of the cell, so a binary cell's
// padding depends on everything written before it. AlignRead must see the cell at the same bit
// position modulo 8.
void AlignWrite(BitStream& stream)
{
    while (stream.GetNumberOfBitsUsed() % 8 != 0)
        stream.Write0();
}

bool AlignRead(BitStream& stream)
{
    // Rounds up to the next byte: offset 33 becomes 40, and 40 stays. The skipped bits are not
    // looked at.
    const size_t aligned = (stream.GetReadOffset() + 7) / 8 * 8;
    if (aligned > stream.GetNumberOfBitsUsed())
        return false;
    stream.SetReadOffset(aligned);
    return true;
}
} // namespace

void DatabaseCell::Clear()
{
    isEmpty = true;
    numeric = 0.0;
    bytes.clear();
}

void DatabaseCell::SetNumeric(double value)
{
    // Each setter clears first, so a cell that changes kind does not keep its old number or bytes.
    Clear();
    isEmpty = false;
    numeric = value;
}

void DatabaseCell::SetString(const std::string& text)
{
    Clear();
    isEmpty = false;
    bytes = text;
}

void DatabaseCell::SetBinary(const void* data, size_t length)
{
    Clear();
    // Data of length zero still makes a cell that is not empty; the two are different on the wire
    // and after reading.
    isEmpty = false;
    bytes.assign(static_cast<const char*>(data), length);
}

bool IsValidCellType(int type)
{
    // Takes an int so that a raw byte can be tested before it is cast to the enum.
    return type == kCellNumeric || type == kCellString || type == kCellBinary;
}

void WriteDatabaseCell(BitStream& stream, DatabaseCellType type, const DatabaseCell& cell)
{
    stream.WriteBit(cell.isEmpty);
    if (cell.isEmpty)
        return;
    switch (type)
    {
        case kCellNumeric:
        {
            uint64_t bits;
            memcpy(&bits, &cell.numeric, sizeof(bits));
            stream.WriteUInt64(bits);
            break;
        }
        case kCellString:
            StringCompressor::Instance().EncodeString(cell.bytes, kMaxCellStringLength, stream);
            break;
        case kCellBinary:
            stream.WriteUInt32(static_cast<uint32_t>(cell.bytes.size()));
            AlignWrite(stream);
            stream.WriteBytes(cell.bytes.data(), cell.bytes.size());
            break;
    }
}

bool ReadDatabaseCell(BitStream& stream, DatabaseCellType type, DatabaseCell& cell)
{
    // Starting from a cleared cell means that a failed read leaves an empty one, since the setters
    // run only after the value has been read in full.
    cell.Clear();
    bool empty = true;
    if (!stream.ReadBit(empty))
        return false;
    if (empty)
        return true;
    switch (type)
    {
        case kCellNumeric:
        {
            uint64_t bits = 0;
            if (!stream.ReadUInt64(bits))
                return false;
            double value;
            memcpy(&value, &bits, sizeof(value));
            cell.SetNumeric(value);
            return true;
        }
        case kCellString:
        {
            std::string text;
            if (!StringCompressor::Instance().DecodeString(text, kMaxCellStringLength, stream))
                return false;
            cell.SetString(text);
            return true;
        }
        case kCellBinary:
        {
            uint32_t length = 0;
            // The order matters: the length, then the padding, then the bound on what is left.
            // Only after that is the string allocated, so a claimed length of 4 GiB costs no
            // memory.
            if (!stream.ReadUInt32(length) || !AlignRead(stream) || stream.GetNumberOfUnreadBits() / 8 < length)
                return false;
            std::string data(length, '\0');
            if (length > 0 && !stream.ReadBytes(&data[0], length))
                return false;
            cell.SetBinary(data.data(), data.size());
            return true;
        }
    }
    // Reached only for a non-empty cell whose type is none of the three.
    return false;
}

void TableSerializer::SerializeTable(const DatabaseTable& table, BitStream& stream)
{
    stream.WriteUInt32(static_cast<uint32_t>(table.columns.size()));
    for (const DatabaseColumn& column : table.columns)
    {
        StringCompressor::Instance().EncodeString(column.name, kMaxColumnNameLength, stream);
        stream.WriteUInt8(static_cast<uint8_t>(column.type));
    }
    stream.WriteUInt32(static_cast<uint32_t>(table.rows.size()));
    for (const DatabaseRow& row : table.rows)
    {
        stream.WriteUInt32(row.rowID);
        // Runs over the columns, not the row's own cells: a short row is filled up with empty
        // cells and extra cells are dropped, so the reader finds one cell per column.
        for (size_t i = 0; i < table.columns.size(); ++i)
        {
            static const DatabaseCell kEmptyCell;
            WriteDatabaseCell(stream, table.columns[i].type, i < row.cells.size() ? row.cells[i] : kEmptyCell);
        }
    }
}

bool TableSerializer::DeserializeTable(BitStream& stream, DatabaseTable& table, const char** reason)
{
    table.columns.clear();
    table.rows.clear();
    const char* unused = nullptr;
    // Binds to the caller's pointer or to a local one, so the code below can set a cause without
    // testing for null. The general cause set next stands for each failure that does not name its
    // own.
    const char*& cause = reason != nullptr ? *reason : unused;
    cause = "it is cut short or malformed";
    if (stream.GetNumberOfUnreadBits() / 8 > kMaxTableBytes)
    {
        cause = "it is longer than the 4 MB a table may take";
        return false;
    }
    uint32_t columnCount = 0;
    // The count is checked before the resize. If 24 bits follow it, at most one column can be
    // claimed.
    if (!stream.ReadUInt32(columnCount) || columnCount > stream.GetNumberOfUnreadBits() / kMinimumColumnBits)
        return false;
    table.columns.resize(columnCount);
    for (DatabaseColumn& column : table.columns)
    {
        uint8_t type = 0;
        if (!StringCompressor::Instance().DecodeString(column.name, kMaxColumnNameLength, stream) || !stream.ReadUInt8(type) || !IsValidCellType(type))
        {
            table.columns.clear();
            return false;
        }
        column.type = static_cast<DatabaseCellType>(type);
    }
    uint32_t rowCount = 0;
    // A row takes at least its ID and one bit per column. With 3 columns that is 35 bits, so 350
    // unread bits allow at most 10 rows.
    if (!stream.ReadUInt32(rowCount) || rowCount > stream.GetNumberOfUnreadBits() / (kMinimumRowBits + columnCount))
    {
        table.columns.clear();
        return false;
    }
    // The product is taken in 64 bits; 65,536 rows of 65,536 columns would wrap to 0 in 32 bits
    // and pass.
    if (static_cast<uint64_t>(rowCount) * columnCount > kMaxTableCells)
    {
        cause = "it has more than the 131,072 cells a table may hold";
        table.columns.clear();
        return false;
    }
    table.rows.resize(rowCount);
    size_t dataBytes = 0;
    for (DatabaseRow& row : table.rows)
    {
        bool read = stream.ReadUInt32(row.rowID);
        // If the ID could not be read, the row gets no cells and the loop below is skipped,
        // leaving the cleanup to the test after it.
        row.cells.resize(read ? columnCount : 0);
        for (uint32_t i = 0; read && i < columnCount; ++i)
        {
            read = ReadDatabaseCell(stream, table.columns[i].type, row.cells[i]);
            // The total runs across all rows and is tested after each cell, so reading stops at
            // the first cell that takes it past the bound.
            dataBytes += row.cells[i].bytes.size();
            if (read && dataBytes > kMaxTableDataBytes)
            {
                cause = "its cells hold more than the 16 MB of text and data a table may hold";
                read = false;
            }
        }
        if (!read)
        {
            table.columns.clear();
            table.rows.clear();
            return false;
        }
    }
    // Success must clear the general cause set at the start, or the caller would see a reason for
    // a table that was accepted.
    cause = nullptr;
    return true;
}
} // namespace UDPTransport
