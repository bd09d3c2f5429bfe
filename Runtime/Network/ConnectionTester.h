// The connection tester: a second transport peer, used only while a script's connection test
// runs, that asks an outside tester service how reachable this player is: whether its public
// address takes connections to the game's port, or which kind of translator it sits behind.
// Results: -2 error, -1 undetermined or running, 2 reachable, 3 public but the port blocked,
// 4 public without a server to test, 5 port-restricted, 6 symmetric, 7 full-cone,
// 8 address-restricted NAT.
#pragma once

#include "External/UDPTransport/SystemAddress.h"

class NetworkManager;
namespace UDPTransport
{
class NatTypeDetectionClient;
class TransportPeer;
struct Packet;
}

enum ConnectionTestResult
{
    kConnTestError = -2,
    kConnTestUndetermined = -1,
    kConnTestPublicIPIsConnectable = 2,
    kConnTestPublicIPPortBlocked = 3,
    kConnTestPublicIPNoServerStarted = 4,
    kConnTestLimitedNATPunchthroughPortRestricted = 5,
    kConnTestLimitedNATPunchthroughSymmetric = 6,
    kConnTestNATPunchthroughFullCone = 7,
    kConnTestNATPunchthroughAddressRestrictedCone = 8,
};

// The tester's NAT type (0 none to 4 symmetric) as a result; -2 for any other value.
int NATTypeToConnectionTestResult(int natType);

// Seconds of the wall clock the tester's 60-second rules count in. Null puts the wall clock
// back. Tests only.
typedef double (*ConnectionTesterClock)();
void SetConnectionTesterClock(ConnectionTesterClock clock);

class ConnectionTester
{
public:
    // An address setting whose IP is 0 is resolved first, and the result written back.
    ConnectionTester(NetworkManager& manager, UDPTransport::SystemAddress& testerAddress);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    int RunTest(bool forceNATTest);
    // The tester accepted the connection: the request of the running test goes out.
    void StartTest();
    // Once a frame while the tester exists; the result becomes the manager's test status.
    int Update();
    void FinishTest(int status);
    void ReportTestSucceeded() { FinishTest(kConnTestPublicIPIsConnectable); }
    void SetAddress(const UDPTransport::SystemAddress& address);

    int GetStatus() const { return m_Status; }
    int GetTestMode() const { return m_TestMode; }
    const UDPTransport::SystemAddress& GetAddress() const { return m_Address; }
    UDPTransport::TransportPeer* GetPeer() const { return m_Peer; }

private:
    enum { kIdle = 0, kNATTest = 1, kPublicAddressTest = 2 };
    void HandlePacket(const UDPTransport::Packet& packet);
    void Fail(int status);
    bool ConnectToTester();

    int m_Status = kConnTestUndetermined;
    int m_TestMode = kIdle;
    UDPTransport::TransportPeer* m_Peer = nullptr;
    UDPTransport::NatTypeDetectionClient* m_NatTypeDetection = nullptr;
    UDPTransport::SystemAddress m_Address;
    double m_StartTime = 0;
    NetworkManager& m_Manager;
};
