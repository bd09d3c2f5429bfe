// The machine's network facts and small services around them: the ICMP echo measurement run on
// the ping thread, the IPv4 addresses of the interfaces, whether one of them is public, the
// address outgoing traffic leaves from, the host name, and the resolution of endpoint settings
// whose IP is not set. The editor connection uses the address helpers and the start-up hooks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct sockaddr;
namespace UDPTransport { struct SystemAddress; }

enum { kMaxIPCount = 10, kIPTextSize = 16 };

// One echo measurement, shared by reference count between the script object, the network
// manager's queue and the ping thread. Every member is read and written under the mutex.
class Ping
{
public:
    explicit Ping(const std::string& ip);
    ~Ping() = default; // through Release only

    void Retain();
    // Destroys the object when the last reference goes.
    void Release();

    std::string GetIP() const;
    int GetTime() const;
    void SetTime(int milliseconds);
    bool GetIsDone() const;
    void SetIsDone(bool done);

private:
    int m_Time = -1;
    bool m_IsDone = false;
    std::string m_IP;
    int m_RefCount = 1;
    mutable std::mutex m_Mutex;
};

// A new Ping with one reference, for the caller.
Ping* CreatePing(const std::string& ip);

// The ping thread's body: one echo request to the Ping's IP, one answer awaited for at most a
// second. Whatever happens the Ping ends done (time -1 without an answer) and the thread's
// reference is released.
void* PingImpl(void* ping);

enum { kEchoRequestSize = 64 };
// The echo request: type 8, code 0, checksum, identifier 0, sequence 0, 55 'X' and a zero byte.
void BuildEchoRequest(uint8_t request[kEchoRequestSize]);
// The Internet checksum over the bytes, ready to store in network byte order.
uint16_t InternetChecksum(const uint8_t* bytes, size_t length);

// Opens the socket a measurement uses in place of the ICMP socket, and gives the port to
// connect it to; -1 fails the measurement. Null puts the ICMP socket back. Tests only.
typedef int (*PingSocketOpener)(uint16_t& connectPort);
void SetPingSocketOpener(PingSocketOpener opener);

// Up to ten addresses of the active interfaces, "127.0.0.1" left out; the count found.
int GetIPs(char ips[kMaxIPCount][kIPTextSize]);
// The addresses of the interfaces that are up, in the system's order, in place of the
// system's own list. Null puts the system's list back. Tests only.
typedef bool (*InterfaceAddressSource)(std::vector<std::string>& addresses);
void SetInterfaceAddressSource(InterfaceAddressSource source);

// False when the address (host byte order) lies in a private range or is 127.0.0.1.
bool CompareToPrivateRange(uint32_t address);
// True when any address of the machine is public.
bool CheckForPublicAddress();

// The address outgoing traffic leaves from: a UDP socket is connected (nothing is sent) to the
// probe address, whose route decides. The probe is a setting; any routable address serves.
std::string GetLocalIP();
void SetLocalIPProbeAddress(const std::string& address);
std::string GetLocalIPProbeAddress();

// The host name, or the first IPv4 address when the name cannot be read.
std::string GetHostName();
// Dotted-decimal text of an IPv4 socket address.
std::string InAddrToIP(const sockaddr* address);

// The host's IPv4 address as dotted text; empty when it cannot be resolved.
std::string DNSLookup(const char* host);
// Fills in the IP of a setting whose IP is 0 from the default host, keeping its port; an
// explicit IP is left as it is. The error text is logged when the host cannot be resolved.
// The second host is not used.
bool ResolveAddress(UDPTransport::SystemAddress& setting, const char* defaultHost, const char* secondHost, const char* errorText);

// Reachable through a local area network.
int GetInternetReachability();

// Network start-up and shut-down hooks of the platform; nothing is needed here.
void NetworkInitialize();
void NetworkCleanup();
