// The simulated network of a peer; see NetworkSimulator.h.
#include "External/UDPTransport/NetworkSimulator.h"

#include <algorithm>

namespace UDPTransport
{
namespace
{
// What a router would queue before it drops: beyond this the simulator drops too.
const size_t kMaxDelayedBytes = 16u << 20;
}

// Datagrams already queued keep the release times they were given; new settings affect later
// submits only.
void NetworkSimulator::Apply(double maxBytesPerSecond, uint32_t minExtraPing, uint32_t extraPingVariance)
{
    m_MaxBytesPerSecond = maxBytesPerSecond > 0 ? maxBytesPerSecond : 0;
    m_MinExtraPing = minExtraPing;
    m_ExtraPingVariance = extraPingVariance;
}

void NetworkSimulator::SetLossAndReordering(float lossFraction, float reorderFraction)
{
    m_LossFraction = std::clamp(lossFraction, 0.0f, 1.0f);
    m_ReorderFraction = std::clamp(reorderFraction, 0.0f, 1.0f);
}

// Looks at the settings alone, so it can be false while earlier datagrams still wait for Release.
bool NetworkSimulator::IsActive() const
{
    return m_MaxBytesPerSecond > 0 || m_MinExtraPing > 0 || m_ExtraPingVariance > 0 || m_LossFraction > 0 || m_ReorderFraction > 0;
}

// The draw lies from 0 up to but not including 1, so a fraction of 1 always hits. A fraction of 0
// uses up no random number.
bool NetworkSimulator::Chance(float fraction)
{
    if (fraction <= 0)
        return false;
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_Random) < fraction;
}

// Loss is decided first, so a lost datagram takes no link time. Reordering applies only when there
// is neither cap nor delay.
void NetworkSimulator::Submit(const SystemAddress& to, const uint8_t* bytes, size_t length, uint64_t now, SendFunction send, void* userData)
{
    if (Chance(m_LossFraction))
        return;
    const bool capped = m_MaxBytesPerSecond > 0;
    const bool delayed = m_MinExtraPing > 0 || m_ExtraPingVariance > 0;
    if (!capped && !delayed)
    {
        if (Chance(m_ReorderFraction))
        {
            // Held until the next Release, so datagrams submitted in between overtake it. The
            // bytes are copied because the caller's buffer need not outlive the call.
            m_HeldBack.push_back(Datagram());
            m_HeldBack.back().to = to;
            m_HeldBack.back().bytes.assign(bytes, bytes + length);
            return;
        }
        send(userData, to, bytes, length);
        return;
    }
    if (m_DelayedBytes + length > kMaxDelayedBytes)
        return;
    double leaves = static_cast<double>(now);
    if (capped)
    {
        // At 1000 bytes per second, two 500-byte datagrams submitted at 0 leave at 500 and 1000.
        // The max keeps an idle link from saving up unused time, and the double keeps fractions of
        // a millisecond.
        m_LinkFreeAt = std::max(m_LinkFreeAt, static_cast<double>(now)) + static_cast<double>(length) * 1000.0 / m_MaxBytesPerSecond;
        leaves = m_LinkFreeAt;
    }
    // The extra delay comes after the link and does not occupy it. The variance is inclusive: 10
    // with a variance of 100 gives 10 to 110 ms.
    uint32_t extra = m_MinExtraPing;
    if (m_ExtraPingVariance > 0)
        extra += std::uniform_int_distribution<uint32_t>(0, m_ExtraPingVariance)(m_Random);
    Datagram datagram;
    datagram.to = to;
    datagram.releaseTime = static_cast<uint64_t>(leaves) + extra;
    datagram.bytes.assign(bytes, bytes + length);
    m_DelayedBytes += length;
    m_Delayed.push_back(std::move(datagram));
}

void NetworkSimulator::Release(uint64_t now, SendFunction send, void* userData)
{
    for (const Datagram& datagram : m_HeldBack)
        send(userData, datagram.to, datagram.bytes.data(), datagram.bytes.size());
    m_HeldBack.clear();
    if (m_Delayed.empty())
        return;
    // Datagrams leave in the order of their release times, which the variance shuffles.
    std::stable_sort(m_Delayed.begin(), m_Delayed.end(), [](const Datagram& a, const Datagram& b) { return a.releaseTime < b.releaseTime; });
    // After the sort the due datagrams form a prefix, equal times in submit order, so one erase
    // removes them all.
    size_t sent = 0;
    while (sent < m_Delayed.size() && m_Delayed[sent].releaseTime <= now)
    {
        send(userData, m_Delayed[sent].to, m_Delayed[sent].bytes.data(), m_Delayed[sent].bytes.size());
        m_DelayedBytes -= m_Delayed[sent].bytes.size();
        ++sent;
    }
    m_Delayed.erase(m_Delayed.begin(), m_Delayed.begin() + static_cast<std::ptrdiff_t>(sent));
}

// Drops what is queued without sending it; the settings and the random state stay.
void NetworkSimulator::Clear()
{
    m_Delayed.clear();
    m_HeldBack.clear();
    m_DelayedBytes = 0;
    m_LinkFreeAt = 0;
}
} // namespace UDPTransport
