// The connection test's steps: start the tester peer, connect to the tester, send the request
// of the test, read the answer; every failure ends the test with -2, kept for 60 seconds.
#include "Runtime/Network/ConnectionTester.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/NatTypeDetectionClient.h"
#include "External/UDPTransport/TransportPeer.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <atomic>
#include <chrono>

using namespace UDPTransport;

namespace
{
// Serves both as the limit of a running test and as the time an error is held before RunTest tries
// again.
const double kTestTimeoutSeconds = 60.0;
const uint32_t kShutdownMilliseconds = 200;

// Null stands for the system clock. The release store and acquire load pair up, so a thread that
// sees a new clock also sees what was set up before it was installed.
std::atomic<ConnectionTesterClock> gTesterClock { nullptr };

double Now()
{
    // One load into a local makes the null test and the call use the same pointer, even if the
    // clock is replaced in between.
    const ConnectionTesterClock clock = gTesterClock.load(std::memory_order_acquire);
    if (clock != nullptr)
        return clock();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
} // namespace

void SetConnectionTesterClock(ConnectionTesterClock clock)
{
    gTesterClock.store(clock, std::memory_order_release);
}

int NATTypeToConnectionTestResult(int natType)
{
    // The number comes from a received message, so a value outside 0 to 4 must map to something:
    // 7, for one, gives kConnTestError, which HandlePacket treats as a failed test.
    switch (natType)
    {
        case 0: return kConnTestPublicIPIsConnectable;
        case 1: return kConnTestNATPunchthroughFullCone;
        case 2: return kConnTestNATPunchthroughAddressRestrictedCone;
        case 3: return kConnTestLimitedNATPunchthroughPortRestricted;
        case 4: return kConnTestLimitedNATPunchthroughSymmetric;
        default: return kConnTestError;
    }
}

ConnectionTester::ConnectionTester(NetworkManager& manager, SystemAddress& testerAddress)
    : m_Manager(manager)
{
    ResolveAddress(testerAddress, NetworkManager::kDefaultConnectionTesterHost, nullptr,
        "Cannot resolve connection tester address, you must be connected to the internet before performing this or set the address to something accessible to you.");
    // Copied after ResolveAddress has run on testerAddress. An address still empty at this point
    // does not stop construction; ConnectToTester turns it down later.
    m_Address = testerAddress;
    m_Peer = TransportPeerFactory::GetInstance();
    // This object owns the plugin, and the peer works with it from here until the destructor
    // detaches it.
    m_NatTypeDetection = KORVA_NEW(NatTypeDetectionClient, kMemNetwork)();
    m_Peer->AttachPlugin(m_NatTypeDetection);
}

ConnectionTester::~ConnectionTester()
{
    // The order is fixed: the peer must let go of the plugin before it is deleted, and detaching
    // needs a peer that still exists.
    m_Peer->DetachPlugin(m_NatTypeDetection);
    KORVA_DELETE(m_NatTypeDetection, kMemNetwork);
    TransportPeerFactory::DestroyInstance(m_Peer);
    m_Peer = nullptr;
}

void ConnectionTester::SetAddress(const SystemAddress& address)
{
    m_Address = address;
    // A result or a held error belongs to the old address. Clearing it lets the next RunTest start
    // at once, without waiting out the 60 seconds.
    m_Status = kConnTestUndetermined;
    m_TestMode = kIdle;
    m_Peer->Shutdown(kShutdownMilliseconds, 0, kPriorityLow);
}

void ConnectionTester::FinishTest(int status)
{
    // Common end of good and bad tests. The status stays for Update() to return until a new test
    // or address resets it, and going idle stops Update() from reading further packets.
    m_Status = status;
    m_TestMode = kIdle;
    m_Peer->Shutdown(kShutdownMilliseconds, 0, kPriorityLow);
}

// An error counts its 60 seconds from when it happened.
void ConnectionTester::Fail(int status)
{
    FinishTest(status);
    // Set after the test has ended, replacing its start time. A test begun at 100 that fails at
    // 130 is therefore held as an error through 190, not 160.
    m_StartTime = Now();
}

bool ConnectionTester::ConnectToTester()
{
    // An unresolved or unassigned address fails here, before the transport is asked to connect.
    if (m_Address.binaryAddress == 0 || m_Address == kUnassignedSystemAddress)
        return false;
    const std::string host = m_Address.ToString(false);
    // True means that the attempt has begun. Its outcome arrives later as a packet, which
    // HandlePacket turns into StartTest() or Fail().
    return m_Peer->Connect(host.c_str(), m_Address.port, nullptr, 0, 12, 500);
}

// Begins a test and returns without waiting for it; the caller gets the result by polling
// Update(). Calling this again during a test is harmless to that test, as it returns undetermined
// and changes nothing.
int ConnectionTester::RunTest(bool forceNATTest)
{
    if (m_Status == kConnTestError)
    {
        if (Now() - m_StartTime <= kTestTimeoutSeconds)
            return kConnTestError;
        m_StartTime = Now();
        m_Status = kConnTestUndetermined;
    }
    if (m_TestMode != kIdle)
        return kConnTestUndetermined;

    // Each finished test shuts the peer down, so it is started here on demand.
    if (!m_Peer->IsActive())
    {
        SocketDescriptor descriptor(0, nullptr);
        if (!m_Peer->Startup(2, 1, &descriptor, 1))
        {
            ErrorString("Failed to initialize network connection before NAT test.");
            Fail(kConnTestError);
            return kConnTestError;
        }
    }
    // The time limit runs from here, so it covers connecting as well as the wait for the answer.
    m_StartTime = Now();

    // The NAT test is the default for a machine without a public address, and forceNATTest selects
    // it for one that has such an address too.
    if (!CheckForPublicAddress() || forceNATTest)
    {
        if (!m_Peer->IsConnected(m_Address))
        {
            m_Manager.NetworkInfo(nullptr, "Connecting to connection tester at %s", m_Address.ToString().c_str());
            if (!ConnectToTester())
            {
                ErrorString("Failed to connect to connection tester during NAT test.");
                Fail(kConnTestError);
                return kConnTestError;
            }
        }
        // Nothing is sent yet. The mode tells StartTest() which request to make once the tester
        // has accepted the connection.
        m_TestMode = kNATTest;
    }
    else
    {
        m_Manager.NetworkInfo(nullptr, "Starting public address connection test.");
        // With no server running there is no game port to probe. This ends as a result of its own
        // and not as an error, so RunTest may be called again at once.
        if (!m_Manager.IsServer())
        {
            FinishTest(kConnTestPublicIPNoServerStarted);
            return kConnTestPublicIPNoServerStarted;
        }
        if (!ConnectToTester())
        {
            ErrorString("Failed to connect the connection tester.");
            Fail(kConnTestError);
            return kConnTestError;
        }
        m_TestMode = kPublicAddressTest;
    }
    // Clears the result of an earlier test, which Update() would otherwise go on returning while
    // this one runs.
    m_Status = kConnTestUndetermined;
    return kConnTestUndetermined;
}

void ConnectionTester::StartTest()
{
    // Runs when the connection stands, and acts on the mode that RunTest left. In idle mode
    // neither branch applies and nothing is sent.
    if (m_TestMode == kNATTest)
    {
        m_Manager.NetworkInfo(nullptr, "Starting NAT connection test.");
        // The answer comes back through m_Peer as a kIDNatTypeDetectionResult packet.
        m_NatTypeDetection->DetectNATType(m_Address);
    }
    else if (m_TestMode == kPublicAddressTest)
    {
        // The port asked about is that of the game's own peer, not of m_Peer, which exists just
        // for the test. Without an active game peer the request carries port 0.
        TransportPeer* gamePeer = m_Manager.GetPeer();
        const uint32_t port = gamePeer != nullptr && gamePeer->IsActive() ? gamePeer->GetInternalID().port : 0;
        BitStream request;
        WriteConnectionTestRequest(request, port);
        m_Peer->Send(&request, kPriorityHigh, kReliable, 0, m_Address, false);
        m_Manager.NetworkInfo(nullptr, "Connection Tester requesting test on external IP and port %d", static_cast<int>(port));
    }
}

int ConnectionTester::Update()
{
    // This check stands before the one for an active peer, so a test whose peer has stopped still
    // runs into its time limit instead of staying undetermined.
    if (m_TestMode != kIdle && Now() - m_StartTime > kTestTimeoutSeconds)
    {
        LogString("Timeout during connection test");
        // The peer goes quiet too, so that the next test connects afresh.
        m_TestMode = kIdle;
        m_Peer->Shutdown(kShutdownMilliseconds, 0, kPriorityLow);
        return kConnTestError;
    }
    if (!m_Peer->IsActive() || m_TestMode == kIdle)
        return m_Status;
    // A packet may finish the test and shut the peer down, so the mode is looked at again before
    // each further Receive().
    for (Packet* packet = m_Peer->Receive(); packet != nullptr; packet = m_TestMode != kIdle ? m_Peer->Receive() : nullptr)
    {
        HandlePacket(*packet);
        // The packet goes back to the peer even when it ended the test. HandlePacket must
        // therefore not keep pointers into it.
        m_Peer->DeallocatePacket(packet);
    }
    return m_Status;
}

void ConnectionTester::HandlePacket(const Packet& packet)
{
    // The message id is the first byte, so an empty packet has nothing to read.
    if (packet.length == 0)
        return;
    // Only the tester speaks for the test.
    const uint8_t id = packet.data[0];
    if (packet.systemAddress != m_Address)
    {
        m_Manager.PeerInfo(packet.systemAddress, nullptr, "Received invalid message type %d from connection tester at %s", id, packet.systemAddress.ToString().c_str());
        return;
    }
    switch (id)
    {
        case kIDConnectionRequestAccepted:
            StartTest();
            return;
        case kIDConnectionAttemptFailed:
            m_Manager.NetworkInfo(nullptr, "Failed to connect to connection tester at %s", packet.systemAddress.ToString().c_str());
            Fail(kConnTestError);
            return;
        // No acceptance will follow for a connection that already exists, so the request is sent
        // from here.
        case kIDAlreadyConnected:
            m_Manager.NetworkInfo(nullptr, "Already connected to connection tester, attempting to trigger new test.");
            StartTest();
            return;
        case kIDNoFreeIncomingConnections:
            m_Manager.NetworkError(nullptr, "The connection tester is not accepting new connections, test finished.");
            Fail(kConnTestError);
            return;
        // Counts as a failure because the test is still open: after a result the mode is idle, and
        // Update() would not have read this packet.
        case kIDDisconnectionNotification:
            m_Manager.NetworkInfo(nullptr, "Disconnected from connection tester.");
            Fail(kConnTestError);
            return;
        case kIDConnectionLost:
            m_Manager.NetworkError(nullptr, "Lost connection to connection tester.");
            Fail(kConnTestError);
            return;
        case kIDConnectionBanned:
            m_Manager.NetworkInfo(nullptr, "The connection tester has banned this connection.");
            Fail(kConnTestError);
            return;
        case kIDNatTypeDetectionResult:
        {
            BitStream message(packet.data, packet.length);
            uint8_t natType = 0;
            // An unreadable message and an unknown type both become kConnTestError and share one
            // way out. Type 3 gives kConnTestLimitedNATPunchthroughPortRestricted and ends
            // normally, while type 9 fails and is held for 60 seconds.
            const int result = ParseNATTypeResult(message, natType) ? NATTypeToConnectionTestResult(natType) : kConnTestError;
            if (result == kConnTestError)
            {
                m_Manager.NetworkError(nullptr, "Connection Tester returned invalid NAT type.");
                Fail(kConnTestError);
            }
            else
                FinishTest(result);
            return;
        }
        // A blocked port is a valid answer, so it goes through FinishTest and starts no error
        // wait.
        case kConnectionTestPortBlocked:
            FinishTest(kConnTestPublicIPPortBlocked);
            return;
        // An unknown id is reported but leaves the test running; without a later answer the time
        // limit ends it.
        default:
            m_Manager.PeerInfo(packet.systemAddress, nullptr, "Received invalid message type %d from connection tester at %s", id, packet.systemAddress.ToString().c_str());
            return;
    }
}
