// Text and wire forms of a peer address.
#include "External/UDPTransport/SystemAddress.h"

#include "External/UDPTransport/BitStream.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

namespace UDPTransport
{
bool SystemAddress::SetBinaryAddress(const char* text, uint16_t newPort)
{
    in_addr address;
    if (text == nullptr || inet_pton(AF_INET, text, &address) != 1)
        return false;
    memcpy(&binaryAddress, &address, 4);
    port = newPort;
    return true;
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
