// Interface addresses through getifaddrs, the host name through gethostname, pings over an
// ICMP socket, names through getaddrinfo.
#include "Runtime/Network/NetworkUtility.h"

#include "External/UDPTransport/SystemAddress.h"
#include "External/UDPTransport/TransportTime.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace
{
// Null in either hook selects the system's own way: OpenICMPSocket for pings,
// SystemInterfaceAddresses for the address list.
std::atomic<PingSocketOpener> gPingSocketOpener { nullptr };
std::atomic<InterfaceAddressSource> gInterfaceAddressSource { nullptr };

// Guards the string in ProbeAddress. Both are function statics, built at first use, so they work
// even when called during static initialisation.
std::mutex& ProbeMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Only the route to it is looked up; it is never sent to.
std::string& ProbeAddress()
{
    static std::string address = "192.0.2.1";
    return address;
}

// Reads errno, so it has to run before close or any other call that may overwrite the error being
// reported.
void SystemError(const char* message)
{
    ErrorString(Format("%s: %s", message, strerror(errno)));
}

// Appends to the list without clearing it. Loopback is included here and left out later by GetIPs;
// true with nothing added means that no interface that is up has an IPv4 address.
bool SystemInterfaceAddresses(std::vector<std::string>& addresses)
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
    {
        SystemError("Error getting interface addresses");
        return false;
    }
    for (ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next)
    {
        // getifaddrs may list an interface with no address at all, so the null test must come
        // before the family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        char text[INET_ADDRSTRLEN];
        const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) == nullptr)
        {
            printf_console("%s: inet_ntop failed!\n", entry->ifa_name);
            continue;
        }
        addresses.push_back(text);
    }
    freeifaddrs(interfaces);
    return true;
}

// The ICMP socket a measurement uses: the unprivileged datagram kind, or a raw one where the
// system refuses those (its default group range admits nobody) and the process may open it.
int OpenICMPSocket(bool& raw)
{
    raw = false;
    int descriptor = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (descriptor >= 0)
        return descriptor;
    // The raw attempt overwrites errno. When both fail, the caller's message gives the reason the
    // datagram socket was refused.
    const int datagramError = errno;
    descriptor = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (descriptor >= 0)
    {
        raw = true;
        return descriptor;
    }
    errno = datagramError;
    return -1;
}

// A raw socket also sees our own request on loopback and every other ICMP message: only an
// echo reply counts.
bool IsEchoReply(const uint8_t* bytes, size_t length, bool raw)
{
    if (!raw)
        return length > 0;
    if (length < 1)
        return false;
    // The low four bits of the first byte give the IP header's length in 32-bit words: 0x45 means
    // 5 * 4 = 20, so the ICMP type is byte 20. Type 0 is an echo reply, 8 a request. The largest
    // header, 15 * 4 = 60 bytes, is the extra room in PingImpl's reply buffer.
    const size_t headerLength = static_cast<size_t>(bytes[0] & 0x0F) * 4;
    return length > headerLength && bytes[headerLength] == 0;
}

// The order matters: the time is set before the done flag, so a thread that sees the Ping done
// reads its final time. Release comes last because it may delete the Ping, which the caller must
// not touch afterwards.
void FinishPing(Ping& ping, int milliseconds)
{
    ping.SetTime(milliseconds);
    ping.SetIsDone(true);
    ping.Release();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Ping

Ping::Ping(const std::string& ip) : m_IP(ip)
{
}

void Ping::Retain()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_RefCount;
}

void Ping::Release()
{
    // The decision is made under the lock, but the deletion waits until the lock is released: the
    // mutex is a member and must not be destroyed while held. Only the call that brings the count
    // to zero sees `last` true.
    bool last;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        last = --m_RefCount == 0;
    }
    if (last)
    {
        Ping* self = this;
        KORVA_DELETE(self, kMemNetwork);
    }
}

std::string Ping::GetIP() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_IP;
}

int Ping::GetTime() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Time;
}

void Ping::SetTime(int milliseconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Time = milliseconds;
}

bool Ping::GetIsDone() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_IsDone;
}

void Ping::SetIsDone(bool done)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_IsDone = done;
}

// Allocated under kMemNetwork, the same label Release deletes with. The object is freed through
// Release, not by a direct delete.
Ping* CreatePing(const std::string& ip)
{
    return KORVA_NEW(Ping, kMemNetwork)(ip);
}

// Ones' complement of the sum of big-endian 16-bit words. For FF FF 00 02 the sum is 0x10001,
// folded to 0x0002, and the result is 0xFFFD. Empty input gives 0xFFFF.
uint16_t InternetChecksum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero: 0x58 adds 0x5800.
    if (length % 2 != 0)
        sum += static_cast<uint32_t>(bytes[length - 1] << 8);
    // One fold can carry again, hence the loop: 0x1FFFF becomes 0x10000, then 0x0001.
    while (sum >> 16 != 0)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum & 0xFFFF);
}

void BuildEchoRequest(uint8_t request[kEchoRequestSize])
{
    memset(request, 0, kEchoRequestSize);
    request[0] = 8;
    // Fills from byte 8 up to the last but one; the final byte keeps its zero from the memset
    // above.
    memset(request + 8, 'X', kEchoRequestSize - 9);
    // Must be computed while bytes 2 and 3 are still zero, since they are part of the sum. The
    // result is then stored high byte first, the order in which InternetChecksum reads words.
    const uint16_t checksum = InternetChecksum(request, kEchoRequestSize);
    request[2] = static_cast<uint8_t>(checksum >> 8);
    request[3] = static_cast<uint8_t>(checksum & 0xFF);
}

void SetPingSocketOpener(PingSocketOpener opener)
{
    gPingSocketOpener.store(opener, std::memory_order_release);
}

// Every way out ends the Ping done: a failed measurement reports -1 rather than leaving its
// script waiting for ever.
void* PingImpl(void* argument)
{
    // The caller hands over one reference with the pointer: each return path goes through
    // FinishPing, which releases it. The Ping must therefore be retained for this call before it
    // starts.
    Ping& ping = *static_cast<Ping*>(argument);
    ping.SetTime(-1);
    ping.SetIsDone(false);
    const std::string ip = ping.GetIP();
    if (ip.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        FinishPing(ping, -1);
        return nullptr;
    }

    // The port stays 0 for ICMP, which has none; an opener may set one. `raw` stays false with an
    // opener, so its replies are taken as they come, without an IP header to skip.
    uint16_t connectPort = 0;
    bool raw = false;
    const PingSocketOpener opener = gPingSocketOpener.load(std::memory_order_acquire);
    const int descriptor = opener != nullptr ? opener(connectPort) : OpenICMPSocket(raw);
    if (descriptor < 0)
    {
        SystemError("Ping: Error creating socket");
        FinishPing(ping, -1);
        return nullptr;
    }
    // Bounds each recv to one second, not the whole wait. On a raw socket an unrelated message at
    // 900 ms starts another recv, which may last until 1900 ms.
    timeval timeout = { 1, 0 };
    if (setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
    {
        SystemError("Ping: Error setting socket options");
        close(descriptor);
        FinishPing(ping, -1);
        return nullptr;
    }
    sockaddr_in target;
    memset(&target, 0, sizeof(target));
    target.sin_family = AF_INET;
    target.sin_port = htons(connectPort);
    // Only dotted IPv4 text passes inet_pton, so a host name ends here with -1. Connecting lets
    // the send below go without an address.
    if (inet_pton(AF_INET, ip.c_str(), &target.sin_addr) != 1 || connect(descriptor, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0)
    {
        SystemError("Ping: Error during connect");
        close(descriptor);
        FinishPing(ping, -1);
        return nullptr;
    }

    uint8_t request[kEchoRequestSize];
    BuildEchoRequest(request);
    const uint64_t start = UDPTransport::GetTime();
    if (send(descriptor, request, sizeof(request), 0) != kEchoRequestSize)
    {
        SystemError("Ping: Error sending ICMP packet");
        close(descriptor);
        FinishPing(ping, -1);
        return nullptr;
    }

    // Room for the IP header a raw socket hands over in front of the reply.
    uint8_t reply[kEchoRequestSize + 60];
    int milliseconds = -1;
    for (;;)
    {
        const ssize_t received = recv(descriptor, reply, raw ? sizeof(reply) : static_cast<size_t>(kEchoRequestSize), 0);
        // Taken right after recv, so checking and logging don't add to the measured time.
        const uint64_t now = UDPTransport::GetTime();
        if (received < 0)
        {
            SystemError("Ping: Error receiving ICMP packet response. Possibly a timeout.");
            break;
        }
        if (received == 0)
        {
            printf_console("Ping: Nothing to receive\n");
            break;
        }
        if (IsEchoReply(reply, static_cast<size_t>(received), raw))
        {
            milliseconds = static_cast<int>(now - start);
            break;
        }
        // Without this limit, steady unrelated ICMP traffic on a raw socket would keep recv from
        // timing out and the loop from ending.
        if (now - start >= 1000)
        {
            LogString("Ping: Error receiving ICMP packet response. Possibly a timeout.");
            break;
        }
    }
    if (close(descriptor) != 0)
        SystemError("Ping: Error closing socket");
    FinishPing(ping, milliseconds);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Addresses

void SetInterfaceAddressSource(InterfaceAddressSource source)
{
    gInterfaceAddressSource.store(source, std::memory_order_release);
}

// Fills the table in the source's order and returns the number of entries used. Unused entries are
// empty strings, addresses past kMaxIPCount are dropped, and a failing source gives 0.
int GetIPs(char ips[kMaxIPCount][kIPTextSize])
{
    memset(ips, 0, sizeof(char) * kMaxIPCount * kIPTextSize);
    std::vector<std::string> addresses;
    const InterfaceAddressSource source = gInterfaceAddressSource.load(std::memory_order_acquire);
    if (!(source != nullptr ? source(addresses) : SystemInterfaceAddresses(addresses)))
        return 0;
    int count = 0;
    for (const std::string& text : addresses)
    {
        if (count == kMaxIPCount)
            break;
        if (text == "127.0.0.1")
            continue;
        const size_t length = strnlen(text.c_str(), kIPTextSize - 1);
        memcpy(ips[count], text.c_str(), length);
        ips[count][length] = '\0';
        ++count;
    }
    return count;
}

bool CompareToPrivateRange(uint32_t address)
{
    struct Range
    {
        uint32_t first, last;
    };
    static const Range kPrivateRanges[] = {
        { 0x0A000001u, 0x0AFFFFFEu }, // 10.0.0.1 to 10.255.255.254
        { 0xA9FE0001u, 0xA9FEFFFEu }, // 169.254.0.1 to 169.254.255.254
        { 0xAC100001u, 0xAC1FFFFEu }, // 172.16.0.1 to 172.31.255.254
        { 0xC0A80001u, 0xC0A8FFFEu }, // 192.168.0.1 to 192.168.255.254
        { 0x7F000001u, 0x7F000001u }, // 127.0.0.1
    };
    for (const Range& range : kPrivateRanges)
        if (address >= range.first && address <= range.last)
            return false;
    return true;
}

// Any public address makes the machine reachable, whichever interface the system lists last.
bool CheckForPublicAddress()
{
    char ips[kMaxIPCount][kIPTextSize];
    const int count = GetIPs(ips);
    for (int i = 0; i < count; ++i)
    {
        in_addr address;
        if (inet_pton(AF_INET, ips[i], &address) == 1 && CompareToPrivateRange(ntohl(address.s_addr)))
            return true;
    }
    return false;
}

void SetLocalIPProbeAddress(const std::string& address)
{
    std::lock_guard<std::mutex> lock(ProbeMutex());
    ProbeAddress() = address;
}

std::string GetLocalIPProbeAddress()
{
    // The string is copied while the lock is held, so a later SetLocalIPProbeAddress can't change
    // what the caller got.
    std::lock_guard<std::mutex> lock(ProbeMutex());
    return ProbeAddress();
}

std::string GetLocalIP()
{
    const int descriptor = socket(AF_INET, SOCK_DGRAM, 0);
    if (descriptor < 0)
    {
        SystemError("GetLocalIP: Error setting socket");
        return "0.0.0.0";
    }
    sockaddr_in probe;
    memset(&probe, 0, sizeof(probe));
    probe.sin_family = AF_INET;
    probe.sin_port = htons(80);
    const std::string probeText = GetLocalIPProbeAddress();
    bool found = false;
    sockaddr_in own;
    socklen_t length = sizeof(own);
    if (inet_pton(AF_INET, probeText.c_str(), &probe.sin_addr) != 1 || connect(descriptor, reinterpret_cast<sockaddr*>(&probe), sizeof(probe)) != 0)
        SystemError("GetLocalIP: Error during connect");
    else if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&own), &length) != 0)
        SystemError("GetLocalIP: Error using getsockname");
    else
        found = true;
    close(descriptor);
    if (found)
        return InAddrToIP(reinterpret_cast<const sockaddr*>(&own));
    char ips[kMaxIPCount][kIPTextSize];
    return GetIPs(ips) > 0 ? std::string(ips[0]) : std::string("0.0.0.0");
}

// The editor connection announces this name; without one it has always announced the first
// interface address.
std::string GetHostName()
{
    char name[129];
    if (gethostname(name, sizeof(name) - 1) == 0)
    {
        // gethostname may leave a name that was cut short without a terminator; the last byte is
        // kept out of its reach for this one.
        name[sizeof(name) - 1] = '\0';
        return name;
    }
    printf_console("Failed to get host name - returning IP\n");
    char ips[kMaxIPCount][kIPTextSize];
    return GetIPs(ips) > 0 ? std::string(ips[0]) : std::string("0.0.0.0");
}

std::string InAddrToIP(const sockaddr* address)
{
    // Preset so that a null address or a failed conversion still yields valid text. The cast below
    // takes the address to be IPv4.
    char text[INET_ADDRSTRLEN] = "0.0.0.0";
    if (address != nullptr)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof(text));
    return text;
}

// An empty result means failure. IPv4 text comes back unchanged without asking the resolver; for a
// name, the first address found is used.
std::string DNSLookup(const char* host)
{
    if (host == nullptr || *host == '\0')
        return std::string();
    in_addr literal;
    if (inet_pton(AF_INET, host, &literal) == 1)
        return host;
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    // Restricting the answer to IPv4 keeps the cast in InAddrToIP valid, and naming one socket
    // type avoids the same address being listed once per type.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
        return std::string();
    const std::string text = InAddrToIP(found->ai_addr);
    freeaddrinfo(found);
    return text;
}

bool ResolveAddress(UDPTransport::SystemAddress& setting, const char* defaultHost, const char* secondHost, const char* errorText)
{
    (void)secondHost;
    // An address already set wins, and the default host isn't looked up. Otherwise only the
    // address is filled in: the setting's own port is passed back to it.
    if (setting.binaryAddress != 0)
        return true;
    const std::string ip = DNSLookup(defaultHost);
    if (ip.empty() || !setting.SetBinaryAddress(ip.c_str(), setting.port))
    {
        ErrorString(errorText);
        return false;
    }
    return true;
}

int GetInternetReachability()
{
    return 2;
}

void NetworkInitialize()
{
}

void NetworkCleanup()
{
}
