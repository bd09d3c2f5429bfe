// The record-and-replay hooks; recording and replaying are not built yet, so no run ever
// records or replays and the instructions file is left alone; a screenshot asked for now is
// queued at the log's next screenshot path all the same. The string form and the tag
// check are what the records of other subsystems are read and written with.
#include "Runtime/Misc/ReproductionLog.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <string>

#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
bool gRunningReproduction = false;
bool gReproductionFailed = false;
int gReproduceVersion = 1;
// The folder that holds the log and its "Images"; empty until a recording or replay names one.
std::string gReproductionPath;
int gScreenshotCount = 0;

// The bytes still to read, or -1 when the stream cannot tell.
std::streamoff RemainingBytes(std::istream& in)
{
    const std::streampos here = in.tellg();
    if (here == std::streampos(-1))
        return -1;
    in.seekg(0, std::ios::end);
    const std::streampos end = in.tellg();
    in.seekg(here);
    return end - here;
}
}

void BatchInitializeReproductionLog()
{
    gRunningReproduction = false;
    gReproductionFailed = false;
}

bool RunningReproduction()
{
    return gRunningReproduction;
}

int GetReproduceVersion()
{
    return gReproduceVersion;
}

void WriteWebplayerSize(int, int)
{
}

void RepeatReproductionScreenshot()
{
}

void ReadWriteReproductionTime()
{
}

void ReadWriteReproductionInput()
{
}

void ReadWriteReproductionEnd()
{
}

void CaptureScreenshotReproduction(bool takeNow)
{
    if (takeNow)
        QueueScreenshot(GetScreenshotPath(), 0);
}

std::string GetReproductionDirectory()
{
    return gReproductionPath;
}

std::string GetScreenshotPath()
{
    return AppendPathName(AppendPathName(gReproductionPath, "Images"), Format("%d.png", gScreenshotCount++));
}

void WriteReproductionString(std::ostream& out, const KorvaStr& text)
{
    out << text.size();
    for (char byte : text)
        out << ' ' << (int)(signed char)byte;
    out << '\n';
}

bool ReadReproductionCount(std::istream& in, int minimumBytesPerRecord, long long& count)
{
    long long read = -1;
    if (!(in >> read) || read < 0)
        return false;
    const std::streamoff remaining = RemainingBytes(in);
    if (remaining >= 0 && minimumBytesPerRecord > 0 && read > remaining / minimumBytesPerRecord)
        return false;
    count = read;
    return true;
}

bool ReadReproductionString(std::istream& in, KorvaStr& text)
{
    long long length = -1;
    // Every byte takes at least two characters (a space and a digit).
    if (!ReadReproductionCount(in, 2, length))
        return false;
    // Grown as the bytes are read, so a stream that cannot tell its size allocates no more
    // than it holds.
    KorvaStr read;
    for (long long i = 0; i < length; ++i)
    {
        int value = 0;
        if (!(in >> value))
            return false;
        read.push_back((char)(value & 0xFF));
    }
    text.swap(read);
    return true;
}

std::ostream* GetReproduceOutStream()
{
    return nullptr;
}

std::istream* GetReproduceInStream()
{
    return nullptr;
}

bool CheckReproduceTag(const char* tag, std::istream& in)
{
    const std::streampos start = in.tellg();
    std::string word;
    in >> word;
    if (word == tag)
        return true;
    in.clear();
    if (start != std::streampos(-1))
        in.seekg(start);
    return false;
}

void WriteFloat(std::ostream& out, float& value)
{
    const double thousandths = std::floor((double)value * 1000.0 + 0.5);
    out << (long long)thousandths;
    value = (float)(thousandths / 1000.0);
}

bool ReadFloat(std::istream& in, float& value)
{
    long long thousandths = 0;
    if (!(in >> thousandths))
        return false;
    value = (float)((double)thousandths / 1000.0);
    return true;
}

bool CheckReproduceTagAndExit(const char* tag, std::istream& in)
{
    if (CheckReproduceTag(tag, in))
        return true;
    ReproductionReadFailed(tag);
    return false;
}

void ReproductionReadFailed(const char* tag)
{
    const TimeManager* time = GetTimeManagerPtr();
    const std::string failed = std::string("Failed to read: ") + tag;
    ErrorString(Format("%s\nFrame: %d", failed.c_str(), time != nullptr ? time->GetFrameCount() : 0));
    gReproductionFailed = true;
    gRunningReproduction = false;
}

bool HasReproductionFailed()
{
    return gReproductionFailed;
}
