// The input manager's record in the record-and-replay log: axes, the three key sets, the mouse,
// the typed text and the cursor-lock flag, as text of whole thousandths.
#include "Runtime/Input/InputManager.h"

#include <istream>
#include <ostream>
#include <string>

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/ReproductionLog.h"

namespace
{
const char kInputTag[] = "Input";

// Halves round upward, also for negative values; the value goes on as what a reader gets.
void WriteQuantized(std::ostream& out, float& value)
{
    WriteFloat(out, value);
    out << ' ';
}

void WriteBitSet(std::ostream& out, const dynamic_bitset& bits)
{
    size_t count = 0;
    for (size_t i = 0; i < bits.size(); ++i)
        count += bits.test(i) ? 1 : 0;
    out << count << ' ';
    for (size_t i = 0; i < bits.size(); ++i)
    {
        if (bits.test(i))
            out << i << ' ';
    }
    out << '\n';
}

// The next character after blanks, which stay read; a line end is not a blank. Straight from
// the stream's buffer, as the log's numbers are read.
int PeekPastBlanks(std::istream& in)
{
    std::streambuf& buffer = *in.rdbuf();
    int c = buffer.sgetc();
    while (c == ' ' || c == '\t')
        c = buffer.snextc();
    return c;
}

// Takes the line end that must come next.
bool ReadLineEnd(std::istream& in)
{
    return PeekPastBlanks(in) == '\n' && in.rdbuf()->sbumpc() == '\n';
}

// The set is left cleared when an index is bad; the replay ends anyway.
bool ReadBitSet(std::istream& in, dynamic_bitset& bits)
{
    long long count = -1;
    if (!ReadReproductionInteger(in, count) || count < 0 || count > (long long)bits.size())
        return false;
    bits.reset();
    for (long long i = 0; i < count; ++i)
    {
        long long index = -1;
        if (!ReadReproductionInteger(in, index) || index < 0 || index >= (long long)bits.size())
        {
            bits.reset();
            return false;
        }
        bits.set((size_t)index);
    }
    return true;
}
}

void InputManager::WriteLog(std::ostream& out)
{
    out << kInputTag << '\n';
    for (InputAxis& axis : m_Axes)
    {
        WriteQuantized(out, axis.value);
        WriteQuantized(out, axis.rawValue);
    }
    out << '\n';
    WriteBitSet(out, m_KeysHeld);
    WriteBitSet(out, m_KeysDownThisFrame);
    WriteBitSet(out, m_KeysUpThisFrame);
    WriteQuantized(out, m_MouseDelta.x);
    WriteQuantized(out, m_MouseDelta.y);
    WriteQuantized(out, m_MousePosition.x);
    WriteQuantized(out, m_MousePosition.y);
    out << "0 0\n";
    WriteReproductionString(out, m_InputString);
    const ScreenManager* screen = GetScreenManagerPtr();
    out << (screen != nullptr && screen->GetAllowCursorLock() ? 1 : 0) << ' ';
}

bool InputManager::ReadLog(std::istream& in, int logVersion)
{
    if (!CheckReproduceTagAndExit(kInputTag, in))
        return false;
    // No count is stored, but the axes have their own line: it must hold two numbers for each
    // axis of the list, or the replay runs with another list than the recording.
    bool read = in.rdbuf()->sbumpc() == '\n';
    for (InputAxis& axis : m_Axes)
    {
        read = read && PeekPastBlanks(in) != '\n' && ReadFloat(in, axis.value);
        read = read && PeekPastBlanks(in) != '\n' && ReadFloat(in, axis.rawValue);
    }
    read = read && ReadLineEnd(in);
    read = read && ReadBitSet(in, m_KeysHeld) && ReadBitSet(in, m_KeysDownThisFrame) && ReadBitSet(in, m_KeysUpThisFrame);
    read = read && ReadFloat(in, m_MouseDelta.x) && ReadFloat(in, m_MouseDelta.y);
    read = read && ReadFloat(in, m_MousePosition.x) && ReadFloat(in, m_MousePosition.y);
    long long unused = 0;
    read = read && ReadReproductionInteger(in, unused) && ReadReproductionInteger(in, unused);
    if (read && logVersion <= 2)
    {
        // Old logs hold the typed text as a plain line; the GUI's record ("Events") follows.
        in.get();
        std::string line;
        std::getline(in, line);
        m_InputString.assign(line.data(), line.size());
        if (in.peek() != 'E')
            in.get();
        read = !in.bad();
    }
    else if (read)
    {
        read = ReadReproductionString(in, m_InputString);
    }
    if (read && logVersion >= 5)
    {
        long long allowLock = -1;
        read = ReadReproductionInteger(in, allowLock) && (allowLock == 0 || allowLock == 1);
        ScreenManager* screen = GetScreenManagerPtr();
        if (read && screen != nullptr)
            screen->SetAllowCursorLock(allowLock == 1);
    }
    if (!read)
        ReproductionReadFailed(kInputTag);
    return read;
}
