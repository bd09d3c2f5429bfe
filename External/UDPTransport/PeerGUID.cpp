// Text and generation of peer GUIDs.
#include "External/UDPTransport/PeerGUID.h"

#include <cerrno>
#include <cstdlib>
#include <sys/random.h>

namespace UDPTransport
{
std::string PeerGUID::ToString() const
{
    return std::to_string(g);
}

bool PeerGUID::FromString(const char* text)
{
    // strtoull would skip leading blanks and accept a sign, turning "-1" into the unassigned
    // value, so the first character must be a digit.
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = strtoull(text, &end, 10);
    // A number past 64 bits, such as 18446744073709551616, shows only in errno.
    if (errno != 0 || *end != '\0')
        return false;
    g = value;
    return true;
}

PeerGUID PeerGUID::Generate()
{
    PeerGUID guid;
    do
    {
        if (getrandom(&guid.g, sizeof(guid.g), 0) != sizeof(guid.g))
            guid.g = 0;
    } while (guid == kUnassignedPeerGUID);
    return guid;
}
} // namespace UDPTransport
