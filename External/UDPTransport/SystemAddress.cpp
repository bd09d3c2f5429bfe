// Text and wire forms of a peer address.
#include "External/UDPTransport/SystemAddress.h"

#include "External/UDPTransport/BitStream.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace UDPTransport
{
// Converts an IPv4 address and port to and from text and a six-byte stream form. FromString splits
// off the port and leaves the address to SetBinaryAddress, which assigns both fields only once the
// text has parsed, so refused text changes nothing.
bool SystemAddress::SetBinaryAddress(const char* text, uint16_t newPort)
{
    in_addr address;
    if (text == nullptr || inet_pton(AF_INET, text, &address) != 1)
        return false;
    memcpy(&binaryAddress, &address, 4);
    port = newPort;
    return true;
}

bool SystemAddress::FromString(const char* text)
{
    if (text == nullptr)
        return false;
    const char* colon = strchr(text, ':');
    // Without a colon the present port is kept.
    if (colon == nullptr)
        return SetBinaryAddress(text, port);
    const size_t hostLength = static_cast<size_t>(colon - text);
    char host[INET_ADDRSTRLEN];
    // The longest dotted address, 15 characters, just fits with its terminator.
    if (hostLength == 0 || hostLength >= sizeof(host))
        return false;
    memcpy(host, text, hostLength);
    host[hostLength] = '\0';
    char* end = nullptr;
    const unsigned long parsedPort = strtoul(colon + 1, &end, 10);
    // strtoul would take leading spaces or a sign, so the first character must be a digit; the end
    // check refuses "80x".
    if (colon[1] < '0' || colon[1] > '9' || *end != '\0' || parsedPort > 0xFFFF)
        return false;
    return SetBinaryAddress(host, static_cast<uint16_t>(parsedPort));
}

std::string SystemAddress::ToString(bool withPort) const
{
    char text[INET_ADDRSTRLEN + 8];
    in_addr address;
    memcpy(&address, &binaryAddress, 4);
    inet_ntop(AF_INET, &address, text, INET_ADDRSTRLEN);
    if (withPort)
        snprintf(text + strlen(text), 8, ":%u", static_cast<unsigned>(port));
    return text;
}

void SystemAddress::Write(BitStream& stream) const
{
    uint8_t bytes[4];
    memcpy(bytes, &binaryAddress, 4);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(~byte);
    stream.WriteBytes(bytes, 4);
    stream.WriteUInt16(port);
}

bool SystemAddress::Read(BitStream& stream)
{
    // Four address bytes and two port bytes, checked before either field is touched.
    if (stream.GetNumberOfUnreadBits() < 48)
        return false;
    uint8_t bytes[4];
    stream.ReadBytes(bytes, 4);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(~byte);
    memcpy(&binaryAddress, bytes, 4);
    return stream.ReadUInt16(port);
}
} // namespace UDPTransport
