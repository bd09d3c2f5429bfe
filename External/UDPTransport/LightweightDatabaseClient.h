// The database client plug-in: the requests a peer sends to a table server (query a table,
// update or add a row, remove a row). The replies (78, 79, 80) reach the application as
// ordinary packets; a query reply's table reads with TableSerializer.
#pragma once

#include "External/UDPTransport/SystemAddress.h"
#include "External/UDPTransport/TransportPlugin.h"

#include <cstdint>

namespace UDPTransport
{
struct DatabaseCellUpdate;

enum DatabaseMessageID : uint8_t
{
    kIDDatabaseQueryRequest = 75,
    kIDDatabaseUpdateRow = 76,
    kIDDatabaseRemoveRow = 77,
    kIDDatabaseQueryReply = 78,
    kIDDatabaseUnknownTable = 79,
    kIDDatabaseIncorrectPassword = 80,
};

// How an update treats the row: the only mode the engine sends updates the row or adds it.
const uint8_t kDatabaseUpdateOrAddRow = 1;

class LightweightDatabaseClient : public TransportPlugin
{
public:
    void OnAttach(TransportPeer* peer) override { m_Peer = peer; }
    void OnDetach(TransportPeer*) override { m_Peer = nullptr; }
    TransportPeer* GetPeer() const { return m_Peer; }

    // Every request goes at high priority, reliable ordered, on channel 0; false when the
    // client is not attached or the peer refused the send. `version` is the three bytes put
    // right after the id of queries and updates; a null password sends none.
    bool QueryTable(const char* tableName, const char* password, const uint8_t version[3], const SystemAddress& target);
    bool UpdateRow(const char* tableName, const char* password, const uint8_t version[3], bool hasRowID, uint32_t rowID, const DatabaseCellUpdate* cells, uint8_t cellCount, const SystemAddress& target);
    bool RemoveRow(const char* tableName, const char* password, uint32_t rowID, const SystemAddress& target);

private:
    TransportPeer* m_Peer = nullptr;
};
} // namespace UDPTransport
