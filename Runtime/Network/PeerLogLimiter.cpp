// One log line per peer, kind and window, from one budget for the process; see PeerLogLimiter.h.
#include "Runtime/Network/PeerLogLimiter.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
const uint64_t kThousandthsPerLine = 1000;

// Whole seconds, at least one, of a span in milliseconds.
unsigned long long SecondsOf(uint64_t milliseconds)
{
    return static_cast<unsigned long long>(std::max<uint64_t>(1, (milliseconds + 999) / 1000));
}
} // namespace

PeerLogBudget gPeerLogBudget;

PeerLogBudget& GetPeerLogBudget()
{
    return gPeerLogBudget;
}

PeerLogBudget::PeerLogBudget(UDPTransport::TransportClockFunction clock)
    : m_Clock(clock), m_Thousandths(kBurstLines * kThousandthsPerLine)
{
}

uint64_t PeerLogBudget::Now() const
{
    return m_Clock != nullptr ? m_Clock() : UDPTransport::GetTime();
}

void PeerLogBudget::Refill(uint64_t now)
{
    // A clock that went back is another clock (a test's, or the wall clock after one): it starts
    // from here, with nothing added for the time between.
    if (!m_Started || now < m_LastRefill)
    {
        m_Started = true;
        m_LastRefill = now;
        return;
    }
    const uint64_t elapsed = now - m_LastRefill;
    m_LastRefill = now;
    const uint64_t full = kBurstLines * kThousandthsPerLine;
    // Per millisecond, kLinesPerSecond thousandths of a line.
    m_Thousandths = elapsed >= full / kLinesPerSecond ? full : std::min(full, m_Thousandths + elapsed * kLinesPerSecond);
}

bool PeerLogBudget::TakeLine()
{
    uint32_t unnamed = 0;
    uint64_t unnamedSpan = 0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const uint64_t now = Now();
        Refill(now);
        if (m_Thousandths < kThousandthsPerLine)
            return false;
        m_Thousandths -= kThousandthsPerLine;
        // The lines that lost their window are named by a line of the budget's own, when there
        // is room for it too.
        if (m_Unnamed > 0 && now - m_UnnamedSince >= kUnnamedReportMilliseconds && m_Thousandths >= kThousandthsPerLine)
        {
            m_Thousandths -= kThousandthsPerLine;
            unnamed = m_Unnamed;
            unnamedSpan = now - m_UnnamedSince;
            m_Unnamed = 0;
        }
    }
    if (unnamed > 0)
        ErrorString(Format("Network: %u more lines that peers or strangers caused were not logged in the last %llu s", unnamed, SecondsOf(unnamedSpan)));
    return true;
}

void PeerLogBudget::AddUnnamed(uint32_t lines)
{
    if (lines == 0)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Unnamed == 0)
        m_UnnamedSince = Now();
    m_Unnamed += std::min(lines, UINT32_MAX - m_Unnamed);
}

void PeerLogBudget::Reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Thousandths = kBurstLines * kThousandthsPerLine;
    m_Started = false;
    m_Unnamed = 0;
}

PeerLogLimiter::PeerLogLimiter(PeerLogBudget* budget) : m_Budget(budget != nullptr ? budget : &GetPeerLogBudget())
{
}

void PeerLogLimiter::Clear()
{
    m_Index.clear();
    m_Windows.clear();
}

bool PeerLogLimiter::Admit(const UDPTransport::SystemAddress& peer, int kind, uint64_t now, uint32_t& suppressed, uint64_t& sinceLast)
{
    suppressed = 0;
    sinceLast = 0;
    const Key key = { static_cast<uint64_t>(peer.binaryAddress) << 16 | peer.port, kind };
    const auto found = m_Index.find(key);
    WindowList::iterator window;
    if (found != m_Index.end())
    {
        window = found->second;
        if (now - window->start < kWindowMilliseconds)
        {
            ++window->suppressed;
            return false;
        }
        // A new window: it is now the newest.
        window->start = now;
        m_Windows.splice(m_Windows.end(), m_Windows, window);
    }
    else
    {
        if (m_Windows.size() >= kMaxEntries)
        {
            const Window& oldest = m_Windows.front();
            m_Budget->AddUnnamed(oldest.suppressed);
            m_Index.erase(oldest.key);
            m_Windows.pop_front();
        }
        m_Windows.push_back(Window{ key, now, now, 0 });
        window = std::prev(m_Windows.end());
        m_Index.emplace(key, window);
    }
    // Past the process's budget the line is held back like one inside its window.
    if (!m_Budget->TakeLine())
    {
        ++window->suppressed;
        return false;
    }
    suppressed = window->suppressed;
    sinceLast = now - std::min(now, window->lastLogged);
    window->suppressed = 0;
    window->lastLogged = now;
    return true;
}

bool PeerLogLimiter::ShouldLog(const UDPTransport::SystemAddress& peer, int kind, uint64_t nowMilliseconds, uint32_t& suppressed)
{
    uint64_t sinceLast = 0;
    return Admit(peer, kind, nowMilliseconds, suppressed, sinceLast);
}

bool PeerLogLimiter::ShouldLog(const UDPTransport::SystemAddress& peer, int kind, uint64_t nowMilliseconds, std::string& heldBack)
{
    uint32_t suppressed = 0;
    uint64_t sinceLast = 0;
    heldBack.clear();
    if (!Admit(peer, kind, nowMilliseconds, suppressed, sinceLast))
        return false;
    if (suppressed > 0)
        heldBack = Format(" (and %u more like this in the last %llu s)", suppressed, SecondsOf(sinceLast));
    return true;
}

bool PeerLogLimiter::FormatLineV(const UDPTransport::SystemAddress& peer, int kind, uint64_t nowMilliseconds, std::string& line, const char* format, va_list args)
{
    std::string heldBack;
    if (!ShouldLog(peer, kind, nowMilliseconds, heldBack))
        return false;
    line = VFormat(format, args);
    line += heldBack;
    return true;
}

bool PeerLogLimiter::FormatLine(const UDPTransport::SystemAddress& peer, int kind, uint64_t nowMilliseconds, std::string& line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool written = FormatLineV(peer, kind, nowMilliseconds, line, format, args);
    va_end(args);
    return written;
}
