// The address of a replicated object on the wire: a scene ID qualified by its level prefix, or
// an allocated ID from a player's batch; its text form, ordering and compact bit encoding.
#pragma once

#include <cstdint>
#include <string>

namespace UDPTransport { class BitStream; }

// The compact form holds IDs up to 2^29 - 1.
const uint32_t kHighestWritableViewID = 536870911u;

struct NetworkViewID
{
    uint32_t m_LevelPrefix = 0;
    uint32_t m_ID = 0;
    uint32_t m_Type = 0; // 1 = scene ID, 0 = allocated ID

    static NetworkViewID GetUnassignedViewID() { return NetworkViewID(); }

    void SetSceneID(uint32_t id) { m_Type = 1; m_LevelPrefix = 0; m_ID = id; }
    void SetAllocatedID(uint32_t id) { m_Type = 0; m_LevelPrefix = 0; m_ID = id; }
    void ReplaceLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }
    bool IsSceneID() const { return m_Type != 0; }

    std::string ToString() const;

    // False, and nothing written, for an ID the encoding cannot hold: the caller must not send
    // the stream, since the reader would lose its place.
    bool Write(UDPTransport::BitStream& stream) const;
    // Fails only for lack of bits; the fields are then all zero.
    bool Read(UDPTransport::BitStream& stream);

    friend bool operator==(const NetworkViewID& a, const NetworkViewID& b)
    {
        return a.m_ID == b.m_ID && a.m_LevelPrefix == b.m_LevelPrefix && a.m_Type == b.m_Type;
    }
    friend bool operator!=(const NetworkViewID& a, const NetworkViewID& b) { return !(a == b); }
    friend bool operator<(const NetworkViewID& a, const NetworkViewID& b)
    {
        if (a.m_ID != b.m_ID)
            return a.m_ID < b.m_ID;
        if (a.m_LevelPrefix != b.m_LevelPrefix)
            return a.m_LevelPrefix < b.m_LevelPrefix;
        return a.m_Type < b.m_Type;
    }
};
