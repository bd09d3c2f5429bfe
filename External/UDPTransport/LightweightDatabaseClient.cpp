// The database client's requests; see LightweightDatabaseClient.h.
#include "External/UDPTransport/LightweightDatabaseClient.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/DatabaseTable.h"
#include "External/UDPTransport/StringCompressor.h"
#include "External/UDPTransport/TransportPeer.h"

namespace UDPTransport
{
namespace
{
// The fields are not byte-aligned: after the password bit, what follows starts wherever the stream
// stands. The reader must take the fields in this same order.
void WriteTableAndPassword(BitStream& stream, const char* tableName, const char* password)
{
    StringCompressor::Instance().EncodeString(tableName != nullptr ? tableName : "", kMaxTableNameLength, stream);
    // A null password and an empty one are sent alike, as a single 0 bit with no text. A password
    // is encoded with the table name's limit of 32.
    const bool hasPassword = password != nullptr && password[0] != '\0';
    stream.WriteBit(hasPassword);
    if (hasPassword)
        StringCompressor::Instance().EncodeString(password, kMaxTableNameLength, stream);
}

bool SendRequest(TransportPeer* peer, const BitStream& stream, const SystemAddress& target)
{
    // A null peer makes the request fail with false instead of being dereferenced. All three
    // requests go out through here, so they share one priority, one reliability and channel 0, and
    // keep their order among themselves.
    return peer != nullptr && peer->Send(&stream, kPriorityHigh, kReliableOrdered, 0, target, false);
}
} // namespace

bool LightweightDatabaseClient::QueryTable(const char* tableName, const char* password, const uint8_t version[3], const SystemAddress& target)
{
    BitStream stream;
    stream.WriteUInt8(kIDDatabaseQueryRequest);
    // version must point to at least three bytes; the array size in the signature is not enforced
    // by the language.
    stream.WriteBytes(version, 3);
    WriteTableAndPassword(stream, tableName, password);
    stream.WriteUInt8(0); // no column subset
    stream.WriteUInt8(0); // no filters
    stream.WriteUInt8(0); // no row IDs
    return SendRequest(m_Peer, stream, target);
}

bool LightweightDatabaseClient::UpdateRow(const char* tableName, const char* password, const uint8_t version[3], bool hasRowID, uint32_t rowID, const DatabaseCellUpdate* cells, uint8_t cellCount, const SystemAddress& target)
{
    BitStream stream;
    stream.WriteUInt8(kIDDatabaseUpdateRow);
    stream.WriteBytes(version, 3);
    WriteTableAndPassword(stream, tableName, password);
    stream.WriteUInt8(kDatabaseUpdateOrAddRow);
    // The row ID is on the wire only if this bit is set, so rowID is ignored when hasRowID is
    // false.
    stream.WriteBit(hasRowID);
    if (hasRowID)
        stream.WriteUInt32(rowID);
    stream.WriteUInt8(cellCount);
    // cells must hold at least cellCount entries, and may be null when the count is 0. A count of
    // 255 still ends the loop, as i reaches 255 without wrapping.
    for (uint8_t i = 0; i < cellCount; ++i)
    {
        StringCompressor::Instance().EncodeString(cells[i].columnName, kMaxColumnNameLength, stream);
        stream.WriteUInt8(static_cast<uint8_t>(cells[i].columnType));
        WriteDatabaseCell(stream, cells[i].columnType, cells[i].cell);
    }
    return SendRequest(m_Peer, stream, target);
}

bool LightweightDatabaseClient::RemoveRow(const char* tableName, const char* password, uint32_t rowID, const SystemAddress& target)
{
    BitStream stream;
    stream.WriteUInt8(kIDDatabaseRemoveRow);
    // Unlike the other two requests, this one has no version bytes: the table name follows the
    // message ID directly.
    WriteTableAndPassword(stream, tableName, password);
    stream.WriteUInt32(rowID);
    return SendRequest(m_Peer, stream, target);
}
} // namespace UDPTransport
