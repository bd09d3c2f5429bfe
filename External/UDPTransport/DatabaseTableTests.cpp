// The database cells and the table serializer: the cell layout of row updates, tables read back
// as written, and replies that are cut short or claim more than they hold.
#include "External/UDPTransport/DatabaseTable.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/StringCompressor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace DatabaseTableTests
{
using namespace UDPTransport;

DatabaseTable MakeTable()
{
    DatabaseTable table;
    table.columns.push_back(DatabaseColumn{ "Players", kCellNumeric });
    table.columns.push_back(DatabaseColumn{ "Name", kCellString });
    table.columns.push_back(DatabaseColumn{ "Addresses", kCellBinary });
    for (uint32_t r = 0; r < 3; ++r)
    {
        DatabaseRow row;
        row.rowID = 100 + r;
        row.cells.resize(3);
        row.cells[0].SetNumeric(2.75 + r);
        if (r != 1)
            row.cells[1].SetString(r == 0 ? "Lobby" : "");
        const uint8_t bytes[] = { 0, 1, 2, 0xFF };
        row.cells[2].SetBinary(bytes, r == 2 ? 0 : sizeof(bytes));
        table.rows.push_back(row);
    }
    return table;
}

TEST(DatabaseTable, CellsFollowTheRowUpdateLayout)
{
    struct Case
    {
        const char* name;
        DatabaseCellType type;
        DatabaseCell cell;
        std::vector<uint8_t> bytes;
    };
    DatabaseCell numeric, text, binary, empty;
    numeric.SetNumeric(1.0);
    text.SetString("ab");
    const uint8_t data[] = { 0xAA, 0xBB };
    binary.SetBinary(data, 2);
    const Case cases[] = {
        // Bit 0 (not empty), then the double 1.0 big-endian, shifted by that bit.
        { "numeric", kCellNumeric, numeric, { 0x1F, 0xF8, 0, 0, 0, 0, 0, 0, 0 } },
        { "string", kCellString, text, { 0x00, 0x01, 0x30, 0xB1, 0x00 } },
        // The length follows the bit; the bytes start at the next byte boundary.
        { "binary", kCellBinary, binary, { 0x00, 0x00, 0x00, 0x01, 0x00, 0xAA, 0xBB } },
        { "empty", kCellBinary, empty, { 0x80 } },
    };
    for (const Case& row : cases)
    {
        BitStream stream;
        WriteDatabaseCell(stream, row.type, row.cell);
        ASSERT_EQ(stream.GetNumberOfBytesUsed(), row.bytes.size()) << row.name;
        EXPECT_EQ(memcmp(stream.GetData(), row.bytes.data(), row.bytes.size()), 0) << row.name;
        DatabaseCell back;
        ASSERT_TRUE(ReadDatabaseCell(stream, row.type, back)) << row.name;
        EXPECT_EQ(back.isEmpty, row.cell.isEmpty) << row.name;
        EXPECT_EQ(back.numeric, row.cell.numeric) << row.name;
        EXPECT_EQ(back.bytes, row.cell.bytes) << row.name;
    }
}

TEST(DatabaseTable, TablesReadBackAsWritten)
{
    const DatabaseTable table = MakeTable();
    BitStream stream;
    TableSerializer::SerializeTable(table, stream);
    DatabaseTable back;
    ASSERT_TRUE(TableSerializer::DeserializeTable(stream, back));
    ASSERT_EQ(back.columns.size(), 3u);
    ASSERT_EQ(back.rows.size(), 3u);
    for (size_t c = 0; c < 3; ++c)
    {
        EXPECT_EQ(back.columns[c].name, table.columns[c].name);
        EXPECT_EQ(back.columns[c].type, table.columns[c].type);
    }
    for (size_t r = 0; r < 3; ++r)
    {
        EXPECT_EQ(back.rows[r].rowID, table.rows[r].rowID);
        for (size_t c = 0; c < 3; ++c)
        {
            EXPECT_EQ(back.rows[r].cells[c].isEmpty, table.rows[r].cells[c].isEmpty) << r << "," << c;
            EXPECT_EQ(back.rows[r].cells[c].numeric, table.rows[r].cells[c].numeric) << r << "," << c;
            EXPECT_EQ(back.rows[r].cells[c].bytes, table.rows[r].cells[c].bytes) << r << "," << c;
        }
    }
}

TEST(DatabaseTable, EveryShortenedTableIsRefused)
{
    BitStream full;
    TableSerializer::SerializeTable(MakeTable(), full);
    for (size_t length = 0; length < full.GetNumberOfBytesUsed(); ++length)
    {
        BitStream cut(full.GetData(), length);
        DatabaseTable table;
        EXPECT_FALSE(TableSerializer::DeserializeTable(cut, table)) << length;
        EXPECT_TRUE(table.columns.empty() && table.rows.empty()) << length;
    }
}

TEST(DatabaseTable, CountsAndLengthsPastTheBytesAreRefused)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        { "column count", { 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0 } },
        { "row count", { 0, 0, 0, 1, 0, 1, 'N', 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0 } },
        { "cell type", { 0, 0, 0, 1, 0, 1, 'N', 7, 0, 0, 0, 0 } },
        // One binary column, one row whose cell claims 4 GiB.
        { "binary length", { 0, 0, 0, 1, 0, 1, 'B', 2, 0, 0, 0, 1, 0, 0, 0, 9, 0x7F, 0xFF, 0xFF, 0xFF, 0x80, 0 } },
        // One string column, one row whose text claims more than remains.
        { "string length", { 0, 0, 0, 1, 0, 1, 'S', 1, 0, 0, 0, 1, 0, 0, 0, 9, 0x7F, 0xFF, 0x80 } },
    };
    for (const Case& row : cases)
    {
        BitStream stream(row.bytes.data(), row.bytes.size());
        DatabaseTable table;
        EXPECT_FALSE(TableSerializer::DeserializeTable(stream, table)) << row.name;
        EXPECT_TRUE(table.rows.empty()) << row.name;
    }
}
// A table of empty numeric cells written by hand: a u32 column count, each column a
// compressed name and its type byte, a u32 row count, then per row its u32 ID and one 1-bit
// empty cell per column.
BitStream EmptyCellTable(uint32_t columns, uint32_t rows)
{
    BitStream stream;
    stream.WriteUInt32(columns);
    for (uint32_t c = 0; c < columns; ++c)
    {
        StringCompressor::Instance().EncodeString("N", kMaxColumnNameLength, stream);
        stream.WriteUInt8(kCellNumeric);
    }
    stream.WriteUInt32(rows);
    for (uint32_t r = 0; r < rows; ++r)
    {
        stream.WriteUInt32(r);
        for (uint32_t c = 0; c < columns; ++c)
            stream.Write1();
    }
    return stream;
}

// One bit on the wire is some 48 bytes in memory: replies are bounded by cells and by bytes
// before any row is made, and the largest table within both still reads.
TEST(DatabaseTable, TablesPastTheCellOrByteBoundAreRefusedBeforeTheirRowsAreMade)
{
    struct Case
    {
        const char* name;
        uint32_t columns;
        uint32_t rows;
        bool read;
        const char* reason;
    };
    const uint32_t atBound = static_cast<uint32_t>(TableSerializer::kMaxTableCells / 16);
    const Case cases[] = {
        { "exactly the cell bound", 16, atBound, true, nullptr },
        { "one row past the cell bound", 16, atBound + 1, false, "it has more than the 131,072 cells a table may hold" },
        { "a million empty cells", 10, 100000, false, "it has more than the 131,072 cells a table may hold" },
        { "past the byte bound", 1, 1100000, false, "it is longer than the 4 MB a table may take" },
    };
    for (const Case& c : cases)
    {
        BitStream stream = EmptyCellTable(c.columns, c.rows);
        DatabaseTable table;
        const char* reason = "unset";
        EXPECT_EQ(TableSerializer::DeserializeTable(stream, table, &reason), c.read) << c.name;
        EXPECT_EQ(table.rows.size(), c.read ? c.rows : 0u) << c.name;
        if (c.reason == nullptr)
            EXPECT_EQ(reason, nullptr) << c.name;
        else
            EXPECT_STREQ(reason, c.reason) << c.name;
    }
}
} // namespace DatabaseTableTests
