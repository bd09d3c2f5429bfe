// PeerLogLimiter: the guard against log floods for every line a network peer or a stranger can
// cause, in the transport and in the network manager. Each source address and kind of line gets
// one line per window; the lines held back are counted and named on the next line that passes.
// The windows live in a bounded table that gives up its oldest window for a new one, and every
// limiter draws on one budget of lines for the whole process, so that many addresses together
// cannot flood the log either.
// Threads: a limiter belongs to its owner's thread or lock; the budget takes a lock of its own.
#pragma once

#include "External/UDPTransport/SystemAddress.h"
#include "External/UDPTransport/TransportTime.h"
#include "Runtime/Containers/stl_allocator.h"

#include <cstdarg>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>

// The lines that all limiters together may write: a burst, then a steady rate (at about 200
// bytes a line, 10 KB a second).
class PeerLogBudget
{
public:
    static constexpr uint32_t kBurstLines = 200;
    static constexpr uint32_t kLinesPerSecond = 50;
    // Held-back lines that no line of their own will name are named together at most this often.
    static constexpr uint64_t kUnnamedReportMilliseconds = 10000;

    // Milliseconds of `clock`; null: the transport clock.
    explicit PeerLogBudget(UDPTransport::TransportClockFunction clock = nullptr);
    // True when one more line may be written now.
    bool TakeLine();
    // Lines held back whose window was given up: no line of theirs will name them.
    void AddUnnamed(uint32_t lines);
    // Full again, nothing unnamed.
    void Reset();

private:
    uint64_t Now() const;
    void Refill(uint64_t now);

    UDPTransport::TransportClockFunction m_Clock;
    std::mutex m_Mutex;
    uint64_t m_Thousandths; // thousandths of a line available
    uint64_t m_LastRefill = 0;
    bool m_Started = false;
    uint32_t m_Unnamed = 0;
    uint64_t m_UnnamedSince = 0;
};

// The budget every limiter draws on unless it is given another.
PeerLogBudget& GetPeerLogBudget();

class PeerLogLimiter
{
public:
    // One line per peer and kind in this many milliseconds.
    static constexpr uint64_t kWindowMilliseconds = 10000;
    // Windows remembered; a new one past it takes the place of the oldest, whose held-back
    // lines the budget names.
    static constexpr size_t kMaxEntries = 1024;

    // Null: the process's budget.
    explicit PeerLogLimiter(PeerLogBudget* budget = nullptr);
    PeerLogLimiter(const PeerLogLimiter&) = delete;
    PeerLogLimiter& operator=(const PeerLogLimiter&) = delete;

    // True when a line about this peer and kind (a message id, or the owner's own kinds) may be
    // written now; suppressed then holds how many lines were held back since the last that passed.
    bool ShouldLog(const UDPTransport::SystemAddress& peer, int kind, uint64_t nowMilliseconds, uint32_t& suppressed);
    // The same, giving the text that ends the line: empty, or " (and N more like this in the
    // last S s)".
    bool ShouldLog(const UDPTransport::SystemAddress& peer, int kind, uint64_t nowMilliseconds, std::string& heldBack);
    // The whole line when it may be written: the format filled in, then the held-back text. A
    // line held back is not even formatted, and false is returned.
    bool FormatLineV(const UDPTransport::SystemAddress& peer, int kind, uint64_t nowMilliseconds, std::string& line, const char* format, va_list args);
    bool FormatLine(const UDPTransport::SystemAddress& peer, int kind, uint64_t nowMilliseconds, std::string& line, const char* format, ...) __attribute__((format(printf, 6, 7)));
    void Clear();
    size_t GetEntryCount() const { return m_Windows.size(); }

private:
    struct Key
    {
        uint64_t address; // address and port
        int kind;
        bool operator<(const Key& other) const { return address != other.address ? address < other.address : kind < other.kind; }
    };
    struct Window
    {
        Key key;
        uint64_t start; // when the window opened
        uint64_t lastLogged; // when a line of the key was last written, or first seen
        uint32_t suppressed;
    };
    typedef std::list<Window, stl_allocator<Window, kMemNetworkId> > WindowList;

    bool Admit(const UDPTransport::SystemAddress& peer, int kind, uint64_t now, uint32_t& suppressed, uint64_t& sinceLast);

    PeerLogBudget* m_Budget;
    WindowList m_Windows; // the oldest window first
    std::map<Key, WindowList::iterator, std::less<Key>, stl_allocator<std::pair<const Key, WindowList::iterator>, kMemNetworkId> > m_Index;
};
