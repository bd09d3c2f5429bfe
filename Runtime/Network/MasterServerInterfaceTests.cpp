// The master server interface against a master server of the test's own on 127.0.0.1: a raw
// transport peer that reads the database requests by their documented layout and answers with
// identifiers, host lists, redirects and texts. The network manager of slot 13 is a real server
// on loopback; time runs on the fixture's injected clock.
#include "Runtime/Network/MasterServerInterface.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/DatabaseTable.h"
#include "External/UDPTransport/LightweightDatabaseClient.h"
#include "External/UDPTransport/StringCompressor.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/NetworkManagerTestSupport.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Utilities/Word.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <limits>

namespace MasterServerInterfaceTests
{
using namespace UDPTransport;

// One cell of a request, as the test reads it off the wire.
struct WireCell
{
    std::string column;
    // The wire carries the type in one byte, so -1 can't come from a request: it marks a cell that
    // was never read.
    int type = -1;
    bool empty = true;
    // Filled only for a non-empty cell of type 0; types 1 and 2 put their content in bytes
    // instead. Check empty first, since an empty cell keeps 0.0 and "" here.
    double numeric = 0.0;
    std::string bytes;
};

// A request to the master server, read by its documented layout.
struct Request
{
    int id = 0;
    // Where an answer has to go. Registrations and queries come from different peers of the
    // interface, so a test replies to the sender of the request it took.
    SystemAddress sender;
    // Stays all zero for a removal, which carries no version.
    uint8_t version[3] = { 0, 0, 0 };
    std::string table;
    bool hasPassword = false;
    int updateMode = -1;
    bool hasRowID = false;
    // Read from an update only when hasRowID is set, but from a removal in every case, where
    // hasRowID itself stays false.
    uint32_t rowID = 0;
    std::vector<WireCell> cells;

    // Gives the first cell of that name, or null. The pointer goes into this request's own vector,
    // so it lasts only as long as the request and must not be kept across a change to cells.
    const WireCell* Cell(const std::string& column) const
    {
        for (const WireCell& cell : cells)
            if (cell.column == column)
                return &cell;
        return nullptr;
    }
};

// Reads a 16-bit length and then that many raw bytes, without a terminator. The text may hold zero
// bytes, and a length of 0 is a valid empty text.
bool ReadText(BitStream& stream, std::string& text)
{
    uint16_t length = 0;
    if (!stream.ReadUInt16(length))
        return false;
    text.resize(length);
    // The length test comes first so that no bytes are asked for, and &text[0] is not used, when
    // the text is empty.
    return length == 0 || stream.ReadBytes(&text[0], length);
}

// Reads one request field by field, in wire order. The first field that can't be read ends it with
// false, leaving the request half filled, so a caller may use the request only after true.
bool ParseRequest(const Packet& packet, Request& request)
{
    BitStream stream(packet.data, packet.length);
    uint8_t id = 0;
    if (!stream.ReadUInt8(id))
        return false;
    request.id = id;
    request.sender = packet.systemAddress;
    if (id == kIDDatabaseQueryRequest || id == kIDDatabaseUpdateRow)
        stream.ReadBytes(request.version, 3);
    // Table name and password flag are common to all three kinds of request. Only the flag is
    // read: the fields that follow are taken to start at the very next bit.
    if (!ReadText(stream, request.table) || !stream.ReadBit(request.hasPassword))
        return false;
    if (id == kIDDatabaseQueryRequest)
    {
        // A query counts as readable only when all three counts are zero, which is the plain
        // "every row of this table" form the interface is expected to send. Any other count makes
        // the request unreadable.
        uint8_t subset = 1, filters = 1, rows = 1;
        return stream.ReadUInt8(subset) && stream.ReadUInt8(filters) && stream.ReadUInt8(rows) && subset == 0 && filters == 0 && rows == 0;
    }
    if (id == kIDDatabaseRemoveRow)
        return stream.ReadUInt32(request.rowID);
    if (id != kIDDatabaseUpdateRow)
        return false;
    uint8_t mode = 0, count = 0;
    // The order of the operands is the wire order. The row identifier is present only when the bit
    // before it is set, and short-circuiting skips the read otherwise; reading it regardless would
    // take the cell count from the wrong place.
    if (!stream.ReadUInt8(mode) || !stream.ReadBit(request.hasRowID) || (request.hasRowID && !stream.ReadUInt32(request.rowID)) || !stream.ReadUInt8(count))
        return false;
    request.updateMode = mode;
    for (uint8_t i = 0; i < count; ++i)
    {
        WireCell cell;
        uint8_t type = 0;
        if (!ReadText(stream, cell.column) || !stream.ReadUInt8(type) || !stream.ReadBit(cell.empty))
            return false;
        cell.type = type;
        // After the name, type and empty bit, an empty cell has no payload at all, so each branch
        // below asks for !empty before it reads anything.
        if (!cell.empty && type == 0)
        {
            uint64_t bits = 0;
            if (!stream.ReadUInt64(bits))
                return false;
            // The number travels as the 64 bits of a double. Copying the bytes restores the value
            // exactly, where a cast from the integer would convert it.
            memcpy(&cell.numeric, &bits, sizeof(bits));
        }
        else if (!cell.empty && type == 1 && !ReadText(stream, cell.bytes))
            return false;
        else if (!cell.empty && type == 2)
        {
            uint32_t length = 0;
            if (!stream.ReadUInt32(length))
                return false;
            // Binary content starts on a whole byte, while the single bits before it leave the
            // offset anywhere. Rounding up moves offset 83 to (83 + 7) / 8 * 8 = 88 and leaves 88
            // at 88. Without this step the bytes would be read shifted.
            stream.SetReadOffset((stream.GetReadOffset() + 7) / 8 * 8);
            cell.bytes.resize(length);
            if (length > 0 && !stream.ReadBytes(&cell.bytes[0], length))
                return false;
        }
        request.cells.push_back(cell);
    }
    return true;
}

// The master server: answers nothing by itself; the tests send what they need.
class TestMasterServer
{
public:
    // Port 0 lets the system pick a free port, so several of these servers can run side by side,
    // as the redirect tests need. A constructor can't use ASSERT, so the result of the startup is
    // kept for the test to check through IsStarted.
    TestMasterServer()
    {
        SocketDescriptor descriptor(0, "127.0.0.1");
        m_Started = m_Peer.Startup(8, 1, &descriptor, 1);
        m_Peer.SetMaximumIncomingConnections(8);
    }
    bool IsStarted() const { return m_Started; }
    // Joins the loopback address with the port that was actually bound, so it is meaningful only
    // after a successful startup.
    SystemAddress Address() const
    {
        SystemAddress address;
        address.SetBinaryAddress("127.0.0.1", m_Peer.GetInternalID().port);
        return address;
    }

    // Takes every packet that has arrived and queues the readable database requests for Take.
    // Nothing is received unless this runs, so each loop that waits for a request must call it.
    void Pump()
    {
        while (Packet* packet = m_Peer.Receive())
        {
            Request request;
            // The range test relies on the query, update and removal identifiers lying next to
            // each other in that span. Other packets, such as connection notices, are dropped
            // here, and the length is checked before the first byte is read.
            if (packet->length > 0 && packet->data[0] >= kIDDatabaseQueryRequest && packet->data[0] <= kIDDatabaseRemoveRow)
            {
                if (ParseRequest(*packet, request))
                    m_Requests.push_back(request);
                else
                    ++m_Unreadable;
            }
            // Every received packet is given back, whether it was used or not. The request holds
            // its own strings and sender by then, so it doesn't depend on the packet.
            m_Peer.DeallocatePacket(packet);
        }
    }

    // The oldest request of that id not taken yet; false when none came.
    bool Take(int id, Request& request)
    {
        for (std::deque<Request>::iterator i = m_Requests.begin(); i != m_Requests.end(); ++i)
        {
            if (i->id != id)
                continue;
            request = *i;
            // The request is copied out before it is erased, and the loop is left at once because
            // erasing invalidates the iterator. Requests with other identifiers keep their place
            // and can still be taken later.
            m_Requests.erase(i);
            return true;
        }
        return false;
    }
    // Counts without taking anything, for tests that prove a request was not sent. Requests
    // already taken are no longer counted.
    size_t Pending(int id) const
    {
        size_t count = 0;
        for (const Request& request : m_Requests)
            count += request.id == id ? 1 : 0;
        return count;
    }

    void Send(const BitStream& stream, const SystemAddress& target)
    {
        // Reliable and ordered on one channel, so several answers to the same target arrive in the
        // order they were sent.
        m_Peer.Send(&stream, kPriorityHigh, kReliableOrdered, 0, target, false);
    }

    // A host-list reply from the rows it was sent: four columns of its own, the eight of a
    // host, and the identifier.
    void ReplyWithRows(const SystemAddress& target, const std::vector<Request>& updates)
    {
        BitStream stream;
        stream.WriteUInt8(kIDDatabaseQueryReply);
        TableSerializer::SerializeTable(MakeTable(updates), stream);
        Send(stream, target);
    }

    // Builds a reply table of 13 columns: 0 to 3 are the server's own, 4 to 11 the host cells and
    // 12 the identifier. Each request becomes one row, and a cell that a request lacks stays
    // empty, so tests can leave out whatever they want the interface to miss.
    static DatabaseTable MakeTable(const std::vector<Request>& updates)
    {
        DatabaseTable table;
        const char* own[] = { "Row ID", "System address", "Last ping", "Created" };
        for (const char* name : own)
            table.columns.push_back(DatabaseColumn{ name, kCellNumeric });
        // Types and names are parallel arrays: index i must mean the same column in both. It also
        // gives the table position 4 + i used when the rows are filled.
        const DatabaseCellType hostTypes[] = { kCellNumeric, kCellString, kCellNumeric, kCellNumeric, kCellNumeric, kCellBinary, kCellNumeric, kCellString };
        const char* hostNames[] = { "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment" };
        for (int i = 0; i < 8; ++i)
            table.columns.push_back(DatabaseColumn{ hostNames[i], hostTypes[i] });
        table.columns.push_back(DatabaseColumn{ "Identifier", kCellString });
        // Row numbers start at 1 and follow the order of the requests, so the second request
        // passed in is listed with the identifier "2".
        uint32_t rowID = 1;
        for (const Request& update : updates)
        {
            DatabaseRow row;
            row.rowID = rowID;
            // One cell per column, whatever the request holds. Only the row number, the host cells
            // found and the identifier are set afterwards; "System address", "Last ping" and
            // "Created" remain unset.
            row.cells.resize(table.columns.size());
            row.cells[0].SetNumeric(rowID);
            for (int i = 0; i < 8; ++i)
            {
                const WireCell* cell = update.Cell(hostNames[i]);
                if (cell == nullptr || cell->empty)
                    continue;
                // Text and binary cells share the second branch, since both keep their content as
                // raw bytes. Passing the size along preserves the zero bytes that pad the address
                // slots.
                if (hostTypes[i] == kCellNumeric)
                    row.cells[4 + i].SetNumeric(cell->numeric);
                else
                    row.cells[4 + i].SetBinary(cell->bytes.data(), cell->bytes.size());
            }
            row.cells[12].SetString(Format("%u", rowID));
            table.rows.push_back(row);
            ++rowID;
        }
        return table;
    }

    TransportPeer& Peer() { return m_Peer; }

private:
    TransportPeer m_Peer;
    bool m_Started = false;
    std::deque<Request> m_Requests;
    int m_Unreadable = 0;
};

// Stands for a machine without any local address: the buffer is left untouched and the count of 0
// tells the caller to read none of it.
int NoAddresses(char[kMaxIPCount][kIPTextSize])
{
    return 0;
}

// Fixed addresses make the content of the IP cell predictable on whatever machine runs the tests.
// The lengths differ on purpose of the check: 12 and 8 characters, both shorter than a slot.
int TwoAddresses(char ips[kMaxIPCount][kIPTextSize])
{
    strcpy(ips[0], "192.168.1.10");
    strcpy(ips[1], "10.0.0.7");
    return 2;
}

class MasterServerFixture : public NetworkManagerFixture
{
protected:
    // Looks the message up among the three it knows and stores its name with the integer it
    // carried. This list must match the one in RegisterHandlers: a message registered there but
    // absent here would arrive and never be recorded.
    static void RecordMasterServer(void*, int messageID, MessageData& data)
    {
        const MessageIdentifier* identifiers[] = { &kMasterServerEvent, &kMasterServerConnectionAttemptFailed, &kDisconnectedFromMasterServer };
        for (const MessageIdentifier* identifier : identifiers)
            if (identifier->messageID == messageID)
                Notifications().push_back(NetworkNotification{ identifier->messageName, (int)data.data });
    }

    void RegisterHandlers() override
    {
        // The base handlers are registered first and kept, so network and master server
        // notifications end up in the same list and CountNotifications serves both.
        NetworkManagerFixture::RegisterHandlers();
        const MessageIdentifier* identifiers[] = { &kMasterServerEvent, &kMasterServerConnectionAttemptFailed, &kDisconnectedFromMasterServer };
        for (const MessageIdentifier* identifier : identifiers)
            Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, *identifier, &RecordMasterServer, kMessageParamInt);
    }

    void SetUp() override
    {
        NetworkManagerFixture::SetUp();
        ASSERT_TRUE(m_Master.IsStarted());
        m_Interface = CreateObjectFromCode<MasterServerInterface>();
        // Points the interface at the test's own server before anything is sent, so it has no
        // reason to look up the default host.
        m_Interface->SetMasterServerAddress(m_Master.Address());
        m_Interface->SetAddressSource(&TwoAddresses);
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, m_Interface);
    }

    void TearDown() override
    {
        // The slot is cleared before the object is destroyed, so a lookup through the context
        // can't return a dangling pointer. The network manager's slot is cleared likewise before
        // the base fixture tears down.
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, nullptr);
        DestroySingleObject(m_Interface);
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        NetworkManagerFixture::TearDown();
    }

    // The manager of slot 13, the one the interface advertises.
    NetworkManager* MakeSlotServer(int connections = 8)
    {
        // The manager goes into its slot first, because the interface advertises whichever manager
        // it finds there. Port 0 leaves the choice to the system; tests that need the number ask
        // PortOf.
        NetworkManager* server = MakeManager(2);
        SetManagerPtrInContext(ManagerContext::kNetworkManager, server);
        EXPECT_EQ(server->InitializeServer(connections, 0, false), 0);
        return server;
    }

    // One step of the whole setup: the game frame, then the interface, then the master server. The
    // server pumps last, so a request that has already arrived can be taken in the same step.
    void MasterFrame()
    {
        Frame();
        m_Interface->NetworkUpdate();
        m_Master.Pump();
    }

    // Repeats MasterFrame until done holds and passes on the result of PollUntil, so callers must
    // check it. A condition that needs a second master server has to poll for itself, as only
    // m_Master is pumped here.
    bool RunUntilMaster(const std::function<bool()>& done)
    {
        return PollUntil([&] { MasterFrame(); }, done);
    }

    bool AwaitRequest(int id, Request& request)
    {
        // The condition does the work: Take removes the request once it is there and fills the
        // argument. On failure the argument keeps its former content.
        return RunUntilMaster([&] { return m_Master.Take(id, request); });
    }

    // Frames that give a wrongly sent request time to arrive.
    void IdleFrames(int count = 40)
    {
        // These frames don't move the injected clock on, so waiting here can't by itself make a
        // periodic update due. The short sleep gives the real sockets time to deliver.
        for (int i = 0; i < count; ++i)
        {
            MasterFrame();
            UDPTransport::TransportSleep(1);
        }
    }

    // A registration that reached the master server, with the request read there.
    Request Register(const std::string& name = "Lobby", const std::string& comment = "tuesday")
    {
        Request update;
        m_Interface->RegisterHost("korva-test", name, comment);
        // EXPECT and not ASSERT, because a function that returns a value can't use ASSERT. After a
        // failure the caller gets an empty request, whose Cell returns null for every name.
        EXPECT_TRUE(AwaitRequest(kIDDatabaseUpdateRow, update));
        return update;
    }

    int CountMasterNotifications(const std::string& message, int value) const { return CountNotifications(message, value); }

    TestMasterServer m_Master;
    MasterServerInterface* m_Interface = nullptr;
};

// Wraps a stream as a received packet, to hand it to ProcessPacket without a connection. The
// packet only points into the stream's buffer: the stream must outlive it and must not be written
// to meanwhile, and the packet must not be given to a peer for deallocation.
Packet MakePacket(BitStream& stream, const SystemAddress& from)
{
    Packet packet;
    packet.systemAddress = from;
    packet.data = const_cast<uint8_t*>(stream.GetData());
    packet.length = static_cast<uint32_t>(stream.GetNumberOfBytesUsed());
    packet.bitSize = static_cast<uint32_t>(stream.GetNumberOfBitsUsed());
    return packet;
}

TEST_F(MasterServerFixture, RegistrationSendsTheEightCellsOfTheHostRow)
{
    NetworkManager* server = MakeSlotServer(8);
    const Request update = Register("Lobby", "tuesday");
    EXPECT_EQ(update.version[0], 2);
    EXPECT_EQ(update.version[1], 0);
    EXPECT_EQ(update.version[2], 0);
    EXPECT_EQ(update.table, "korva-test");
    EXPECT_FALSE(update.hasPassword);
    EXPECT_EQ(update.updateMode, 1);
    // No row identifier has been assigned yet, so the request can't name a row.
    EXPECT_FALSE(update.hasRowID);
    ASSERT_EQ(update.cells.size(), 8u);
    const char* names[] = { "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment" };
    // The types as they appear on the wire: 0 is a number, 1 a text and 2 binary. Only the IP
    // address travels as binary.
    const int types[] = { 0, 1, 0, 0, 0, 2, 0, 1 };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(update.cells[i].column, names[i]) << i;
        EXPECT_EQ(update.cells[i].type, types[i]) << names[i];
        EXPECT_FALSE(update.cells[i].empty) << names[i];
    }
    EXPECT_EQ(update.cells[1].bytes, "Lobby");
    EXPECT_EQ(update.cells[6].numeric, PortOf(server));
    EXPECT_EQ(update.cells[7].bytes, "tuesday");
    // Two addresses take two slots of 16 bytes each, 32 in all. The 12 characters of the first
    // start at 0, the 8 of the second at 16, and the rest of each slot is zero.
    std::string ipData(32, '\0');
    memcpy(&ipData[0], "192.168.1.10", 12);
    memcpy(&ipData[16], "10.0.0.7", 8);
    EXPECT_EQ(update.cells[5].bytes, ipData);
    // The test server has answered nothing so far: the interface counts as registered once the row
    // is sent, not when an identifier comes back.
    EXPECT_TRUE(m_Interface->IsRegistered());
}

TEST_F(MasterServerFixture, ASecondRegistrationWithinTwoSecondsIsIgnored)
{
    MakeSlotServer();
    Register("First");
    NetworkTestLog log;
    // 1.9 seconds after the first registration the repeat is dropped without a row and without a
    // log line. The 0.2 added further down makes it 2.1, past the two seconds, and the next one
    // goes through.
    RealTime() += 1.9;
    m_Interface->RegisterHost("korva-test", "Ignored", "");
    IdleFrames();
    EXPECT_EQ(m_Master.Pending(kIDDatabaseUpdateRow), 0u);
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
    RealTime() += 0.2;
    // Reliable and ordered: had the ignored call sent its row, it would arrive first.
    EXPECT_EQ(Register("Third").Cell("Game name")->bytes, "Third");
}

TEST_F(MasterServerFixture, RegistrationRefusalsReportTheirEvent)
{
    struct Case
    {
        const char* name;
        const char* gameType;
        const char* gameName;
        bool serverRunning;
        int event;
        const char* error;
    };
    // The first row leaves both texts empty and still expects event 0, which fixes the order of
    // the checks: game type before game name. The rows also run in sequence on one manager, with
    // the server stopped only for the last.
    const Case cases[] = {
        { "empty game type and name", "", "", true, 0, "Empty game type given during host registration, aborting" },
        { "empty game name", "korva-test", "", true, 1, "Empty game name given during host registration, aborting" },
        { "no server running", "korva-test", "Lobby", false, 2, "It's not possible to register a host until it is running." },
    };
    NetworkManager* manager = MakeManager(0);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
    for (const Case& row : cases)
    {
        if (row.serverRunning)
            ASSERT_EQ(manager->InitializeServer(4, 0, false), 0);
        else
            manager->Disconnect(0);
        // Cleared after the server was started or stopped, so only what RegisterHost itself
        // reports is counted.
        Notifications().clear();
        NetworkTestLog log;
        m_Interface->RegisterHost(row.gameType, row.gameName, "");
        EXPECT_EQ(CountMasterNotifications("OnMasterServerEvent", row.event), 1) << row.name;
        EXPECT_TRUE(log.Contains(row.error)) << row.name << ": " << log.Text();
        EXPECT_FALSE(m_Interface->IsRegistered()) << row.name;
    }
}

TEST_F(MasterServerFixture, DedicatedServersDoNotCountThemselves)
{
    struct Case
    {
        bool dedicated;
        double players;
        double limit;
    };
    // With three clients joined and 8 connections allowed, a dedicated server advertises 3 of 8.
    // One that plays along adds itself to both numbers: 3 + 1 = 4 and 8 + 1 = 9.
    const Case cases[] = { { true, 3, 8 }, { false, 4, 9 } };
    NetworkManager* server = MakeSlotServer(8);
    for (int i = 0; i < 3; ++i)
        Join(server);
    // All three clients must be connected before the first registration, or its row would show a
    // smaller count.
    ASSERT_TRUE(RunUntilMaster([&] { return server->GetConnectionCount() == 3; }));
    for (const Case& row : cases)
    {
        m_Interface->UnregisterHost();
        m_Interface->SetDedicatedServer(row.dedicated);
        // Three seconds clear the two-second hold on repeated registrations, so the second row of
        // the table isn't ignored.
        RealTime() += 3.0;
        const Request update = Register();
        EXPECT_EQ(update.Cell("Connected players")->numeric, row.players) << row.dedicated;
        EXPECT_EQ(update.Cell("Player limit")->numeric, row.limit) << row.dedicated;
    }
}

TEST_F(MasterServerFixture, UnchangedHostsSendNoUpdate)
{
    NetworkManager* server = MakeSlotServer(8);
    Register();
    // Eleven seconds exceed the default update rate of 10, so an update would be due. None is sent
    // because no cell has changed.
    RealTime() += 11.0;
    IdleFrames();
    EXPECT_EQ(m_Master.Pending(kIDDatabaseUpdateRow), 0u);
    // The update is already overdue, so the change goes out without moving the clock again. This
    // server isn't dedicated, hence 9 + 1 = 10 as the limit.
    server->SetMaxConnections(9);
    Request update;
    ASSERT_TRUE(AwaitRequest(kIDDatabaseUpdateRow, update));
    EXPECT_EQ(update.Cell("Player limit")->numeric, 10.0);
}

TEST_F(MasterServerFixture, AJoinIsAdvertisedAtTheFirstFrameAfterTheUpdateRate)
{
    NetworkManager* server = MakeSlotServer(8);
    const Request registration = Register();
    // 4000000000 doesn't fit a signed int and is held there as 4000000000 - 4294967296 =
    // -294967296. Casting back gives the same number. Only -1 means "no row", so a test for
    // negative values would lose such identifiers.
    BitStream identifier;
    WriteMasterServerIdentifier(identifier, 4000000000u);
    // The identifier must go to the sender of the registration, which is the peer of the network
    // manager and not the one used for queries.
    m_Master.Send(identifier, registration.sender);
    ASSERT_TRUE(RunUntilMaster([&] { return CountMasterNotifications("OnMasterServerEvent", 3) == 1; }));
    EXPECT_EQ(static_cast<uint32_t>(m_Interface->GetRowID()), 4000000000u);

    // The join comes halfway through the interval. The clock then stands at 5 + 5 = 10 seconds
    // after the registration, where nothing may be sent yet, and at 10.01 the update is due.
    RealTime() += 5.0;
    Join(server);
    RealTime() += 5.0; // exactly the update rate: not yet
    IdleFrames();
    EXPECT_EQ(m_Master.Pending(kIDDatabaseUpdateRow), 0u);
    RealTime() += 0.01;
    Request update;
    ASSERT_TRUE(AwaitRequest(kIDDatabaseUpdateRow, update));
    EXPECT_EQ(update.Cell("Connected players")->numeric, 2.0);
    // From now on the update names its row, so the master server can tell which one to change.
    EXPECT_TRUE(update.hasRowID);
    EXPECT_EQ(update.rowID, 4000000000u);
}

TEST_F(MasterServerFixture, AHostWithoutAddressesIsSkippedInTheList)
{
    MakeSlotServer();
    m_Interface->SetAddressSource(&NoAddresses);
    NetworkTestLog log;
    // The registration is sent in spite of the logged error, only with an empty address cell. It
    // is the reader of the list that leaves such a host out.
    const Request update = Register();
    EXPECT_TRUE(log.Contains("Could not retrieve internal IP address. Host registration failed."));
    ASSERT_NE(update.Cell("IP address"), nullptr);
    EXPECT_TRUE(update.Cell("IP address")->empty);

    m_Interface->QueryHostList("korva-test");
    Request query;
    ASSERT_TRUE(AwaitRequest(kIDDatabaseQueryRequest, query));
    EXPECT_EQ(query.table, "korva-test");
    EXPECT_EQ(query.version[0], 2);
    // A copy of the same request with the address filled in, so the two rows of the reply differ
    // in that cell alone. The string is built with an explicit length of 16: 9 characters and 7
    // zeros, which a plain literal would cut at the first zero.
    Request complete = update;
    for (WireCell& cell : complete.cells)
        if (cell.column == "IP address")
        {
            cell.empty = false;
            cell.bytes = std::string("127.0.0.1\0\0\0\0\0\0\0", 16);
        }
    m_Master.ReplyWithRows(query.sender, { update, complete });
    ASSERT_TRUE(RunUntilMaster([&] { return CountMasterNotifications("OnMasterServerEvent", 4) == 1; }));
    EXPECT_EQ(log.Count("Received malformed data in the host list from the master server"), 1);
    const MasterServerInterface::HostList hosts = m_Interface->PollHostList();
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts[0].gameType, "korva-test");
    EXPECT_EQ(hosts[0].gameName, "Lobby");
    EXPECT_EQ(hosts[0].comment, "tuesday");
    // The first row was skipped, so the host that remains is the second, with identifier "2".
    EXPECT_EQ(hosts[0].guid, "2");
    // Nobody has joined: the one player is the server itself, and the limit is 8 + 1.
    EXPECT_EQ(hosts[0].connectedPlayers, 1);
    EXPECT_EQ(hosts[0].playerLimit, 9);
    ASSERT_EQ(hosts[0].IP.size(), 1u);
    EXPECT_EQ(hosts[0].IP[0], "127.0.0.1");
}

TEST_F(MasterServerFixture, IPCellsGiveOneAddressPerFilledSlot)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> slots; // null: an empty slot
        size_t length;
        std::vector<std::string> addresses;
        bool malformed;
    };
    // An empty slot ends the list, so the third address of the second row is not reported. A slot
    // filled to all 16 characters has no terminator and must be read by its length. At 40 bytes,
    // two and a half slots, no address is taken at all.
    const Case cases[] = {
        { "three slots", { "10.0.0.1", "192.168.7.20", "203.0.113.5" }, 48, { "10.0.0.1", "192.168.7.20", "203.0.113.5" }, false },
        { "second slot empty", { "10.0.0.1", nullptr, "203.0.113.5" }, 48, { "10.0.0.1" }, false },
        { "sixteen full characters", { "255.255.255.2551" }, 16, { "255.255.255.2551" }, false },
        { "not a multiple of 16", { "10.0.0.1", "10.0.0.2" }, 40, {}, true },
    };
    for (const Case& row : cases)
    {
        std::string ipData(row.length, '\0');
        // Each copy is clipped to its slot and to the end of the cell. In the 40-byte row the
        // second slot starts at 16 with 24 bytes left, so its 8 characters still fit.
        for (size_t i = 0; i < row.slots.size(); ++i)
            if (row.slots[i] != nullptr && i * 16 < row.length)
                memcpy(&ipData[i * 16], row.slots[i], std::min<size_t>(strlen(row.slots[i]), std::min<size_t>(16, row.length - i * 16)));
        Request update;
        WireCell name{ "Game name", 1, false, 0.0, "Lobby" };
        WireCell ip{ "IP address", 2, false, 0.0, ipData };
        WireCell port{ "Port", 0, false, 25000.0, "" };
        update.cells = { name, ip, port };
        BitStream reply;
        reply.WriteUInt8(kIDDatabaseQueryReply);
        TableSerializer::SerializeTable(TestMasterServer::MakeTable({ update }), reply);
        Packet packet = MakePacket(reply, m_Master.Address());
        NetworkTestLog log;
        m_Interface->ProcessPacket(&packet);
        const MasterServerInterface::HostList hosts = m_Interface->PollHostList();
        // Always one host, though the loop sends four replies: each reply replaces the list of the
        // one before. The malformed row is listed too, with its port but without addresses.
        ASSERT_EQ(hosts.size(), 1u) << row.name;
        EXPECT_EQ(std::vector<std::string>(hosts[0].IP.begin(), hosts[0].IP.end()), row.addresses) << row.name;
        EXPECT_EQ(log.Contains("Malformed data inside IP information packet. Size was 40.000000"), row.malformed) << row.name << ": " << log.Text();
        EXPECT_EQ(hosts[0].port, 25000) << row.name;
    }
}

// A reply that cannot be read is a failed query, not an empty list: the game hears the failure,
// never that a list of no hosts was received.
TEST_F(MasterServerFixture, UnreadableHostListsReportAFailedQuery)
{
    BitStream reply;
    reply.WriteUInt8(kIDDatabaseQueryReply);
    reply.WriteUInt32(0x7FFFFFFF); // columns far past the bytes
    Packet packet = MakePacket(reply, m_Master.Address());
    NetworkTestLog log;
    m_Interface->ProcessPacket(&packet);
    EXPECT_TRUE(m_Interface->PollHostList().empty());
    EXPECT_EQ(CountMasterNotifications("OnMasterServerEvent", 4), 0);
    EXPECT_EQ(CountMasterNotifications("OnFailedToConnectToMasterServer", -5), 1);
}

// A hostile master server answers a query with replies that would take gigabytes once read:
// a table of empty cells (one bit each on the wire), and a reply past the byte bound. Both are
// refused before the rows are made, the failure is reported, and memory stays put.
TEST_F(MasterServerFixture, HostListRepliesPastTheCellOrByteBoundAreRefusedBeforeTheyAreRead)
{
    struct Case
    {
        const char* name;
        uint32_t columns;
        uint32_t rows;
        const char* reason;
    };
    // 13 columns by 16,000 rows are 208,000 cells, above 131,072, yet only about 90 KB on the
    // wire. 900,000 rows of 32 + 13 bits make about 5.06 million bytes. They exceed the cell bound
    // as well, but the length is the expected reason, so the byte bound has to be checked first.
    const Case cases[] = {
        { "two hundred thousand empty cells", 13, 16000, "it has more than the 131,072 cells a table may hold" },
        { "five megabytes", 13, 900000, "it is longer than the 4 MB a table may take" },
    };
    // Taken before the first reply is built, so the limit at the end of each round covers both
    // cases together, including the test's own streams.
    const size_t before = GetMemoryManager().GetTotalAllocatedMemory();
    for (const Case& c : cases)
    {
        NetworkTestLog log;
        Notifications().clear();
        // A real query opens the connection the reply travels over and supplies its target
        // address.
        m_Interface->QueryHostList("korva-test");
        Request query;
        ASSERT_TRUE(AwaitRequest(kIDDatabaseQueryRequest, query)) << c.name;
        BitStream reply;
        reply.WriteUInt8(kIDDatabaseQueryReply);
        reply.WriteUInt32(c.columns);
        for (uint32_t i = 0; i < c.columns; ++i)
        {
            StringCompressor::Instance().EncodeString("N", kMaxColumnNameLength, reply);
            reply.WriteUInt8(kCellNumeric);
        }
        reply.WriteUInt32(c.rows);
        for (uint32_t r = 0; r < c.rows; ++r)
        {
            reply.WriteUInt32(r);
            for (uint32_t i = 0; i < c.columns; ++i)
                reply.Write1();
        }
        m_Master.Send(reply, query.sender);
        // Waits for the failure instead of a fixed number of frames, since the large reply needs
        // several to arrive.
        ASSERT_TRUE(RunUntilMaster([&] { return CountMasterNotifications("OnFailedToConnectToMasterServer", -5) == 1; })) << c.name;
        EXPECT_EQ(CountMasterNotifications("OnMasterServerEvent", 4), 0) << c.name;
        EXPECT_TRUE(log.Contains(Format("The host list reply of %u bytes from the master server at %s was refused: %s.", static_cast<unsigned>(reply.GetNumberOfBytesUsed()), m_Master.Address().ToString().c_str(), c.reason))) << c.name << "\n" << log.Text();
        EXPECT_TRUE(m_Interface->PollHostList().empty()) << c.name;
        EXPECT_LT(GetMemoryManager().GetTotalAllocatedMemory(), before + (100u << 20)) << c.name;
    }
}

TEST_F(MasterServerFixture, AQueryWhileOneIsPendingOnlyMovesTheQueryTime)
{
    // The connection isn't up yet, so this query waits. The second one finds it pending: its game
    // type is dropped, and just the query time moves forward by the 5 seconds.
    m_Interface->QueryHostList("first-game");
    RealTime() += 5.0;
    m_Interface->QueryHostList("second-game");
    EXPECT_EQ(m_Interface->GetLastQueryTime(), RealTime());
    Request query;
    ASSERT_TRUE(AwaitRequest(kIDDatabaseQueryRequest, query));
    EXPECT_EQ(query.table, "first-game");
    // Shows that the second query was not merely delayed behind the first.
    IdleFrames();
    EXPECT_EQ(m_Master.Pending(kIDDatabaseQueryRequest), 0u);
    // Asked again once connected, it goes at once.
    m_Interface->QueryHostList("second-game");
    ASSERT_TRUE(AwaitRequest(kIDDatabaseQueryRequest, query));
    EXPECT_EQ(query.table, "second-game");
}

TEST_F(MasterServerFixture, TheQueryPeerIsDroppedAfterTwentyIdleSeconds)
{
    m_Interface->QueryHostList("korva-test");
    Request query;
    ASSERT_TRUE(AwaitRequest(kIDDatabaseQueryRequest, query));
    // Exactly 20 seconds after the query the peer is still active; it takes more than 20 to drop
    // it, as the extra half second shows. Each check needs a frame, because the peer is shut down
    // in the update.
    RealTime() += 20.0;
    MasterFrame();
    EXPECT_TRUE(m_Interface->GetPeer()->IsActive());
    RealTime() += 0.5;
    MasterFrame();
    EXPECT_FALSE(m_Interface->GetPeer()->IsActive());
}

TEST_F(MasterServerFixture, ARedirectSendsTheNextQueriesToTheNewMasterServer)
{
    TestMasterServer second;
    ASSERT_TRUE(second.IsStarted());
    m_Interface->QueryHostList("korva-test");
    Request query;
    ASSERT_TRUE(AwaitRequest(kIDDatabaseQueryRequest, query));
    SystemAddress facilitator;
    facilitator.SetBinaryAddress("127.0.0.1", 50005);
    BitStream redirect;
    WriteMasterServerRedirect(redirect, second.Address(), facilitator);
    m_Master.Send(redirect, query.sender);
    // Both servers are pumped, as the interface has to leave the first and connect to the second.
    // The test doesn't ask again: the interface repeats the query by itself, with the game type it
    // had.
    ASSERT_TRUE(PollUntil([&] { MasterFrame(); second.Pump(); }, [&] { return second.Take(kIDDatabaseQueryRequest, query); }));
    EXPECT_EQ(query.table, "korva-test");
    EXPECT_TRUE(m_Interface->GetMasterServerAddress() == second.Address());
}

TEST_F(MasterServerFixture, MessagesOfTheMasterServerAreLoggedByKind)
{
    struct Case
    {
        const char* name;
        std::function<void(BitStream&)> write;
        const char* expected; // null: nothing at all is logged
    };
    const Case cases[] = {
        { "text message", [](BitStream& s) { WriteMasterServerMessage(s, "maintenance at noon"); }, "Message from master server: maintenance at noon" },
        { "empty text message", [](BitStream& s) { s.WriteUInt8(202); s.WriteUInt32(0); }, nullptr },
        { "text longer than the packet", [](BitStream& s) { s.WriteUInt8(202); s.WriteUInt32(1000); s.WriteUInt8('x'); }, nullptr },
        { "unknown table", [](BitStream& s) { s.WriteUInt8(79); }, "Unkown game type" },
        { "wrong password", [](BitStream& s) { s.WriteUInt8(80); }, "Incorrect master server password" },
        { "banned", [](BitStream& s) { s.WriteUInt8(22); }, "Temporarily banned from the master server" },
        { "unknown id", [](BitStream& s) { s.WriteUInt8(150); }, "Unknown message from master server (127.0.0.1:" },
    };
    for (const Case& row : cases)
    {
        BitStream stream;
        row.write(stream);
        Packet packet = MakePacket(stream, m_Master.Address());
        NetworkTestLog log;
        m_Interface->ProcessPacket(&packet);
        // For these rows only the prefix of a master server text is ruled out; other log lines
        // would not fail the test.
        if (row.expected == nullptr)
            EXPECT_FALSE(log.Contains("Message from master server")) << row.name << ": " << log.Text();
        else
            EXPECT_TRUE(log.Contains(row.expected)) << row.name << ": " << log.Text();
    }
    // Checked after the loop, where the notifications of all rows have piled up: the ban is
    // reported once, and no other row reports that value.
    EXPECT_EQ(CountMasterNotifications("OnFailedToConnectToMasterServer", 22), 1);
}

TEST_F(MasterServerFixture, DisconnectingTheServerRemovesItsRow)
{
    NetworkManager* server = MakeSlotServer();
    const Request registration = Register();
    BitStream identifier;
    WriteMasterServerIdentifier(identifier, 77u);
    m_Master.Send(identifier, registration.sender);
    // The interface must know its row before the server stops, otherwise it would have no
    // identifier to remove.
    ASSERT_TRUE(RunUntilMaster([&] { return m_Interface->GetRowID() == 77; }));
    server->Disconnect(200);
    Request removal;
    // Only the master server is pumped here, without a frame of the interface, so the removal must
    // already have been sent from within Disconnect.
    ASSERT_TRUE(PollUntil([&] { m_Master.Pump(); }, [&] { return m_Master.Take(kIDDatabaseRemoveRow, removal); }));
    EXPECT_EQ(removal.table, "korva-test");
    EXPECT_EQ(removal.rowID, 77u);
    EXPECT_FALSE(m_Interface->IsRegistered());
    EXPECT_EQ(m_Interface->GetRowID(), -1);
}

TEST_F(MasterServerFixture, AnUnreachableMasterServerFailsTheRegistration)
{
    uint16_t silentPort = 0;
    // An open socket that never answers. Keeping it bound stops another program from taking the
    // port, and the system doesn't reject the packets as it may for a closed port. It is therefore
    // closed only after the wait.
    const int silent = UdpOnLoopback(silentPort);
    ASSERT_GE(silent, 0);
    SystemAddress nowhere;
    nowhere.SetBinaryAddress("127.0.0.1", silentPort);
    m_Interface->SetMasterServerAddress(nowhere);
    MakeSlotServer();
    m_Interface->RegisterHost("korva-test", "Lobby", "");
    // There is no connection, so no row has been sent and the registration is merely pending.
    EXPECT_FALSE(m_Interface->IsRegistered());
    // Twelve attempts 500 ms apart: the failure comes after about six seconds.
    EXPECT_TRUE(RunUntilMaster([&] { return CountMasterNotifications("OnFailedToConnectToMasterServer", 15) == 1; }));
    close(silent);
}

TEST_F(MasterServerFixture, WithoutAnAddressNothingIsSent)
{
    SystemAddress unset;
    // A binary address of 0 means "not set", whatever the port says. The query is refused before
    // the peer is started.
    unset.binaryAddress = 0;
    unset.port = 23466;
    m_Interface->SetMasterServerAddress(unset);
    NetworkTestLog log;
    m_Interface->QueryHostList("korva-test");
    EXPECT_TRUE(log.Contains("Cannot resolve master server address"));
    EXPECT_FALSE(m_Interface->GetPeer()->IsActive());
}

TEST_F(MasterServerFixture, QuitPutsTheSettingsBack)
{
    m_Interface->SetUpdateRate(3);
    m_Interface->SetDedicatedServer(true);
    m_Interface->NetworkOnApplicationQuit();
    // The three settings differ from their defaults before the call, the address through SetUp, so
    // each check proves an actual reset: 10 seconds, not dedicated, and no address with the
    // default port.
    EXPECT_EQ(m_Interface->GetUpdateRate(), 10);
    EXPECT_FALSE(m_Interface->GetDedicatedServer());
    EXPECT_EQ(m_Interface->GetMasterServerAddress().binaryAddress, 0u);
    EXPECT_EQ(m_Interface->GetMasterServerAddress().port, 23466);
}

TEST_F(MasterServerFixture, NumbersOutsideIntReadAsZero)
{
    struct Case
    {
        const char* name;
        double port;
        double players;
        bool listed;
    };
    // Numbers arrive as doubles. 1e12 and NaN don't fit an int and become 0, and a host with port
    // 0 isn't listed. The same rule turns -1e300 players into 0, which doesn't affect the listing.
    // Values in range lose their fraction: 25000.9 gives 25000 and 3.99 gives 3.
    const Case cases[] = {
        { "port past int", 1e12, 2, false },
        { "port not a number", std::numeric_limits<double>::quiet_NaN(), 2, false },
        { "players past int", 25000, -1e300, true },
        { "fractions truncate", 25000.9, 3.99, true },
    };
    for (const Case& row : cases)
    {
        Request update;
        WireCell name{ "Game name", 1, false, 0.0, "Lobby" };
        WireCell ip{ "IP address", 2, false, 0.0, std::string("10.0.0.1\0\0\0\0\0\0\0\0", 16) };
        WireCell port{ "Port", 0, false, row.port, "" };
        WireCell players{ "Connected players", 0, false, row.players, "" };
        update.cells = { name, ip, port, players };
        BitStream reply;
        reply.WriteUInt8(kIDDatabaseQueryReply);
        TableSerializer::SerializeTable(TestMasterServer::MakeTable({ update }), reply);
        Packet packet = MakePacket(reply, m_Master.Address());
        NetworkTestLog log;
        m_Interface->ProcessPacket(&packet);
        const MasterServerInterface::HostList hosts = m_Interface->PollHostList();
        ASSERT_EQ(hosts.size(), row.listed ? 1u : 0u) << row.name;
        if (!row.listed)
            continue;
        EXPECT_EQ(hosts[0].port, 25000) << row.name;
        EXPECT_EQ(hosts[0].connectedPlayers, row.players > 0 ? 3 : 0) << row.name;
    }
}

TEST_F(MasterServerFixture, ARedirectRightAfterTheRegistrationRegistersWithTheNewMasterServer)
{
    TestMasterServer second;
    ASSERT_TRUE(second.IsStarted());
    NetworkManager* server = MakeSlotServer();
    const Request registration = Register("Lobby");
    // Half a second lies within the two-second hold on repeated registrations. The registration
    // that follows a redirect must get past it, or the host would never reach the new server.
    RealTime() += 0.5;
    SystemAddress facilitator;
    facilitator.SetBinaryAddress("127.0.0.1", 50005);
    BitStream redirect;
    WriteMasterServerRedirect(redirect, second.Address(), facilitator);
    m_Master.Send(redirect, registration.sender);
    Request update;
    // The row arrives with the name given earlier: the interface keeps its registration data and
    // sends it again without a second call to RegisterHost.
    ASSERT_TRUE(PollUntil([&] { MasterFrame(); second.Pump(); }, [&] { return second.Take(kIDDatabaseUpdateRow, update); }));
    EXPECT_EQ(update.Cell("Game name")->bytes, "Lobby");
    EXPECT_TRUE(m_Interface->GetMasterServerAddress() == second.Address());
    EXPECT_TRUE(m_Interface->IsRegistered());
    // The facilitator moves with the master server.
    EXPECT_EQ(server->GetFacilitatorAddress(false).ToString(), "127.0.0.1:50005");
}
} // namespace MasterServerInterfaceTests
