// One log line per peer, message id and window.
#include "Runtime/Network/PeerLogLimiter.h"

bool PeerLogLimiter::ShouldLog(const UDPTransport::SystemAddress& peer, int messageID, uint64_t nowMilliseconds, uint32_t& suppressed)
{
    suppressed = 0;
    const Key key((static_cast<uint64_t>(peer.binaryAddress) << 16) | peer.port, messageID);
    auto found = m_Entries.find(key);
    if (found != m_Entries.end())
    {
        Window& window = found->second;
        if (nowMilliseconds - window.start < kWindowMilliseconds)
        {
            ++window.suppressed;
            return false;
        }
        suppressed = window.suppressed;
        window.start = nowMilliseconds;
        window.suppressed = 0;
        return true;
    }
    if (m_Entries.size() >= kMaxEntries)
    {
        // Forget the windows that have ended; if none has, forget them all.
        for (auto it = m_Entries.begin(); it != m_Entries.end();)
            it = nowMilliseconds - it->second.start >= kWindowMilliseconds ? m_Entries.erase(it) : std::next(it);
        if (m_Entries.size() >= kMaxEntries)
            m_Entries.clear();
    }
    m_Entries[key].start = nowMilliseconds;
    return true;
}
