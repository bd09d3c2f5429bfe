// PeerLogLimiter: the network manager's guard against log floods. A peer that keeps sending
// what we refuse gets one line per kind of message and window, not one per packet; the lines
// held back are counted and named on the next line that passes.
#pragma once

#include "External/UDPTransport/SystemAddress.h"
#include "Runtime/Containers/stl_allocator.h"

#include <cstdint>
#include <map>
#include <utility>

class PeerLogLimiter
{
public:
    // One line per peer and message id in this many milliseconds.
    static constexpr uint64_t kWindowMilliseconds = 10000;
    // Peers and ids remembered; past it the oldest windows are forgotten, so a sender of many
    // addresses costs bounded memory and at worst one line per entry and window.
    static constexpr size_t kMaxEntries = 1024;

    // True when a line about this peer and id may be written now; suppressed then holds how
    // many lines were held back since the last one that passed.
    bool ShouldLog(const UDPTransport::SystemAddress& peer, int messageID, uint64_t nowMilliseconds, uint32_t& suppressed);
    void Clear() { m_Entries.clear(); }
    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    struct Window
    {
        uint64_t start = 0;
        uint32_t suppressed = 0;
    };
    typedef std::pair<uint64_t, int> Key; // address and port, message id
    std::map<Key, Window, std::less<Key>, stl_allocator<std::pair<const Key, Window>, kMemNetworkId> > m_Entries;
};
