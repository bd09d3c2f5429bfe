// Handshake cookies and session tokens; see HandshakeCookie.h. The cookie is SipHash-2-4 of
// the address, port, GUID and a ten-second epoch under a random 128-bit key.
#include "External/UDPTransport/HandshakeCookie.h"

#include <sys/random.h>

namespace UDPTransport
{
namespace
{
const uint64_t kCookieEpoch = 10000;

uint64_t Random64()
{
    uint64_t value = 0;
    // An error or a short count leads to another try, so a value is returned only once all eight
    // bytes are random.
    while (getrandom(&value, sizeof(value), 0) != sizeof(value))
    {
    }
    return value;
}

inline uint64_t RotateLeft(uint64_t value, int bits)
{
    // bits must be from 1 to 63, as a shift by 64 is undefined.
    return value << bits | value >> (64 - bits);
}

struct SipState
{
    uint64_t v0, v1, v2, v3;

    SipState(const uint64_t key[2])
        : v0(key[0] ^ 0x736f6d6570736575ull), v1(key[1] ^ 0x646f72616e646f6dull), v2(key[0] ^ 0x6c7967656e657261ull), v3(key[1] ^ 0x7465646279746573ull)
    {
    }
    void Round()
    {
        v0 += v1; v1 = RotateLeft(v1, 13); v1 ^= v0; v0 = RotateLeft(v0, 32);
        v2 += v3; v3 = RotateLeft(v3, 16); v3 ^= v2;
        v0 += v3; v3 = RotateLeft(v3, 21); v3 ^= v0;
        v2 += v1; v1 = RotateLeft(v1, 17); v1 ^= v2; v2 = RotateLeft(v2, 32);
    }
    void Absorb(uint64_t word)
    {
        v3 ^= word;
        Round();
        Round();
        v0 ^= word;
    }
    uint64_t Finish(uint64_t byteCount)
    {
        // SipHash's last block carries the message length in its top byte. The low bytes stay zero
        // because the input is made of whole 8-byte words.
        Absorb(byteCount << 56);
        v2 ^= 0xFF;
        for (int i = 0; i < 4; ++i)
            Round();
        return v0 ^ v1 ^ v2 ^ v3;
    }
};
} // namespace

HandshakeCookies::HandshakeCookies()
{
    // The key is drawn anew for each object, so a cookie made by one instance does not pass in
    // another.
    m_Key[0] = Random64();
    m_Key[1] = Random64();
}

uint64_t HandshakeCookies::Compute(const SystemAddress& from, uint64_t guid, uint64_t epoch) const
{
    SipState state(m_Key);
    state.Absorb(static_cast<uint64_t>(from.binaryAddress) << 16 | from.port);
    state.Absorb(guid);
    state.Absorb(epoch);
    // 24 is the byte length of the three words absorbed above and must change with their number.
    return state.Finish(24);
}

uint64_t HandshakeCookies::Make(const SystemAddress& from, uint64_t guid, uint64_t now) const
{
    return Compute(from, guid, now / kCookieEpoch);
}

bool HandshakeCookies::Check(const SystemAddress& from, uint64_t guid, uint64_t cookie, uint64_t now) const
{
    const uint64_t epoch = now / kCookieEpoch;
    // A cookie made at 19,999 is in epoch 1 and passes until 29,999, as does one made at 10,000.
    // The test for zero keeps epoch - 1 from wrapping.
    return cookie == Compute(from, guid, epoch) || (epoch > 0 && cookie == Compute(from, guid, epoch - 1));
}

uint64_t HandshakeCookies::NewSessionToken()
{
    uint64_t token = 0;
    // Zero is drawn again, so it can never be a token.
    while (token == 0)
        token = Random64();
    return token;
}
} // namespace UDPTransport
