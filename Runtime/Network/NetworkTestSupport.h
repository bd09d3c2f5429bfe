// Helpers of the network tests: a log capture that other threads may write to, connected
// loopback TCP pairs, bounded waits on descriptors, a test peer that speaks the connection's
// framing from the other end, draining peers, and multicast kept on loopback.
#pragma once

#include "External/UDPTransport/SystemAddress.h"
#include "External/UDPTransport/TransportTime.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Framework/TestLogCapture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The network tests' log capture (other threads write to it too).
typedef TestLogCapture NetworkTestLog;

// The bound of a wait for something that should come at once. Generous: a loaded machine may
// leave a test unscheduled for seconds, and only a fault runs into the bound.
const int kTestWaitMilliseconds = 30000;

// A listening loopback socket on a free port.
inline int ListenOnLoopback(uint16_t& port)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 8) != 0
        || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

inline int ConnectToLoopback(uint16_t port)
{
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

// Two ends of one loopback TCP connection.
inline bool MakeLoopbackPair(int& ours, int& theirs)
{
    uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    if (listener < 0)
        return false;
    ours = ConnectToLoopback(port);
    theirs = ours >= 0 ? accept(listener, nullptr, nullptr) : -1;
    close(listener);
    return ours >= 0 && theirs >= 0;
}

inline bool WaitReadable(int descriptor, int milliseconds)
{
    pollfd entry = { descriptor, POLLIN, 0 };
    return poll(&entry, 1, milliseconds) == 1;
}

// Reads exactly `length` bytes, waiting at most `milliseconds` for each piece.
inline bool ReadExactly(int descriptor, void* buffer, size_t length, int milliseconds = kTestWaitMilliseconds)
{
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    while (length > 0)
    {
        if (!WaitReadable(descriptor, milliseconds))
            return false;
        const ssize_t received = recv(descriptor, bytes, length, 0);
        if (received <= 0)
            return false;
        bytes += received;
        length -= (size_t)received;
    }
    return true;
}

inline bool WriteAll(int descriptor, const void* data, size_t length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (length > 0)
    {
        const ssize_t sent = send(descriptor, bytes, length, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        length -= (size_t)sent;
    }
    return true;
}

struct TestPeerMessage
{
    uint16_t magic = 0;
    uint16_t id = 0;
    std::vector<uint8_t> payload;
};

inline std::vector<uint8_t> MessageBytes(uint16_t id, const void* payload, uint32_t size, uint16_t magic = 0x4E8F)
{
    std::vector<uint8_t> bytes(8 + size);
    bytes[0] = (uint8_t)(magic & 0xFF);
    bytes[1] = (uint8_t)(magic >> 8);
    bytes[2] = (uint8_t)(id & 0xFF);
    bytes[3] = (uint8_t)(id >> 8);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (uint8_t)(size >> (8 * i));
    if (size > 0)
        memcpy(bytes.data() + 8, payload, size);
    return bytes;
}

inline bool SendTestMessage(int descriptor, uint16_t id, const void* payload, uint32_t size)
{
    const std::vector<uint8_t> bytes = MessageBytes(id, payload, size);
    return WriteAll(descriptor, bytes.data(), bytes.size());
}

inline bool ReceiveTestMessage(int descriptor, TestPeerMessage& message, int milliseconds = kTestWaitMilliseconds)
{
    uint8_t header[8];
    if (!ReadExactly(descriptor, header, sizeof(header), milliseconds))
        return false;
    message.magic = (uint16_t)(header[0] | (header[1] << 8));
    message.id = (uint16_t)(header[2] | (header[3] << 8));
    const uint32_t size = (uint32_t)header[4] | ((uint32_t)header[5] << 8) | ((uint32_t)header[6] << 16) | ((uint32_t)header[7] << 24);
    message.payload.resize(size);
    return size == 0 || ReadExactly(descriptor, message.payload.data(), size, milliseconds);
}

// A UDP socket on a free loopback port, to receive what is sent there.
inline int UdpOnLoopback(uint16_t& port)
{
    const int descriptor = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        close(descriptor);
        return -1;
    }
    port = ntohs(address.sin_port);
    return descriptor;
}

// A UDP socket on loopback that stands for a far peer a message names: the test sees whether
// anything was sent there. Closed with its scope.
struct UdpTarget
{
    uint16_t port = 0;
    int descriptor = UdpOnLoopback(port);

    UdpTarget() = default;
    UdpTarget(const UdpTarget&) = delete;
    UdpTarget& operator=(const UdpTarget&) = delete;
    ~UdpTarget()
    {
        if (descriptor >= 0)
            close(descriptor);
    }
    UDPTransport::SystemAddress Address() const
    {
        UDPTransport::SystemAddress address;
        address.SetBinaryAddress("127.0.0.1", port);
        return address;
    }
    bool Received(int milliseconds = 0) const { return WaitReadable(descriptor, milliseconds); }
};

// Joins the multicast group on the loopback interface, where the datagrams of senders kept on
// this machine arrive (a join on any interface takes the one the group's route names, which
// outside a loopback-only namespace is the machine's network). Already joined there is fine.
inline bool JoinGroupOnLoopback(int descriptor, const char* group)
{
    ip_mreq request;
    request.imr_multiaddr.s_addr = inet_addr(group);
    request.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    return setsockopt(descriptor, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof(request)) == 0 || errno == EADDRINUSE;
}

// The interface list a test gives the network utilities, put back to the system's when the
// test ends.
struct FakeInterfaces
{
    explicit FakeInterfaces(std::vector<std::string> addresses)
    {
        Addresses() = std::move(addresses);
        SetInterfaceAddressSource(&Read);
    }
    ~FakeInterfaces() { SetInterfaceAddressSource(nullptr); }

    static std::vector<std::string>& Addresses()
    {
        static std::vector<std::string> addresses;
        return addresses;
    }
    static bool Read(std::vector<std::string>& addresses)
    {
        addresses = Addresses();
        return true;
    }
};

// Drains a descriptor on a thread of its own until the peer closes, a byte per call when asked
// (a peer that reads, but slowly), counting what arrived.
class Drain
{
public:
    explicit Drain(int descriptor, bool byteByByte = false) : m_Descriptor(descriptor), m_ByteByByte(byteByByte), m_Thread([this] { Run(); }) {}
    ~Drain()
    {
        m_Thread.join();
        close(m_Descriptor);
    }
    const std::vector<uint8_t>& Received() const { return m_Received; }
    size_t ReceivedCount() const { return m_Count.load(std::memory_order_acquire); }

private:
    void Run()
    {
        std::vector<uint8_t> buffer(m_ByteByByte ? 1 : 65536);
        for (;;)
        {
            const ssize_t received = recv(m_Descriptor, buffer.data(), buffer.size(), 0);
            if (received <= 0)
                return;
            if (!m_ByteByByte)
                m_Received.insert(m_Received.end(), buffer.data(), buffer.data() + received);
            m_Count.fetch_add((size_t)received, std::memory_order_acq_rel);
        }
    }

    int m_Descriptor;
    bool m_ByteByByte;
    std::vector<uint8_t> m_Received;
    std::atomic<size_t> m_Count{0};
    std::thread m_Thread;
};

// Polls `step` until `done` answers true or the time is up; true when it did.
template<class Step, class Done>
bool PollUntil(Step step, Done done, int milliseconds = kTestWaitMilliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        step();
    }
    return true;
}

// Runs the managers' network updates, a millisecond apart, until `done` answers true or the
// time is up; true when it did.
template<class Managers, class Done>
bool UpdateManagersUntil(const Managers& managers, Done done)
{
    return PollUntil(
        [&] {
            for (auto* manager : managers)
                manager->NetworkUpdate();
            UDPTransport::TransportSleep(1);
        },
        done);
}
