// The record-and-replay log: the instructions file, opening the log and its remap file, the
// version header, the number and string forms of the records, the per-frame hooks (the
// frame's own records come from the time manager, the input manager and the GUI manager), the
// screenshot rule, the abort path and the downloads a recording keeps and a replay serves.
#include "Runtime/Misc/ReproductionLog.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <istream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/File/File.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "bindings/Random/RandomBindings.h"

namespace
{
// The path is relative to the HOME folder. The file is read once at start and deleted afterwards,
// so its instructions hold for a single run.
const char kInstructionsFile[] = "Library/Logs/Korva/GlobalPlaybackInstructions.log";
const char kLogFile[] = "Reproduction.log";
const char kRemapFile[] = "WWWRemap.log";
const char kPlayerLogFile[] = "PlayerComplete.log";
const char kEndOfFrameTag[] = "EndOfFrame";
// The screenshot keys: F5 held takes a shot, F6 turns the automatic shots off and on.
const int kScreenshotKey = 286;
const int kRepeatScreenshotsKey = 287;
const int kRepeatScreenshotMilliseconds = 500;
// Values that mark a remap value written in the string form rather than as a plain word.
const char kRemapStringMark = '#';

// Decided once per run. It keeps its value when the replay's log has ended and the streams are
// closed, so code that must know whether a log is still open asks RunningReproduction instead.
int gReproMode = kReproduceUndecided;
// SetReproduceMode opens one of these two streams, the output when recording and the input when
// replaying. A null pointer is how the hooks below know that there is nothing to write or read.
std::ofstream* gReproduceOutStream = nullptr;
std::ifstream* gReproduceInStream = nullptr;
// The version of the log in use: the current one when recording, the one found in the header when
// replaying, or 1 for a log that has no header.
int gReproduceVersion = kReproduceLogVersion;
std::string gReproductionPath;
bool gNormalPlaybackSpeed = false;
bool gDisableScreenShots = false;
bool gRepeatScreenshots = true;
int gLastScreenshotTime = 0;
int gScreenshotCount = 0;
// Owned here and freed by ResetReproductionLog. It exists for a recording that keeps its downloads
// and for a replay whose folder holds a remap file; everywhere else it stays null.
RemappedWWWStreamData* gRemappedWWWStreamData = nullptr;
// Set only when an installed exit function returns, because without one the process ends before
// anything could read it.
bool gReproductionFailed = false;
ReproductionExitFunction gReproductionExitFunction = nullptr;
// The version header and "EndOfFrame" end without a line end (the frame's first record starts
// with one); a real-time record written right after them starts a line of its own.
bool gOutLineOpen = false;
double gDownloadTimeoutSeconds = 120.0;

typedef std::set<WWW*, std::less<WWW*>, stl_allocator<WWW*, kMemCurlId> > AwaitedDownloads;
// The set does not own its downloads. Every access takes the mutex below, and a download has to
// leave the set through CleanupWWW before it is freed.
AwaitedDownloads gWaitForCompletionDownloads;
Mutex gWaitForCompletionDownloadsMutex;

bool IsRecordingMode(int mode)
{
    return mode == kReproduceRecord || mode == kReproduceRecordAndRemapWWW;
}

// Ends the recording or the replay but leaves the mode, the remap data and the folder as they are,
// so downloads can still be served after the last frame of the log.
void CloseReproductionStreams()
{
    if (gReproduceOutStream != nullptr)
    {
        gReproduceOutStream->flush();
        KORVA_DELETE(gReproduceOutStream, kMemFile);
    }
    if (gReproduceInStream != nullptr)
        KORVA_DELETE(gReproduceInStream, kMemFile);
}

// The bytes still to read, or -1 when the stream cannot tell.
std::streamoff RemainingBytes(std::istream& in)
{
    // The position is taken first and restored at the end, so the caller's next read is not
    // disturbed. A stream that has already failed or hit its end reports -1 here, and callers then
    // skip their size test.
    const std::streampos here = in.tellg();
    if (here == std::streampos(-1))
        return -1;
    in.seekg(0, std::ios::end);
    const std::streampos end = in.tellg();
    in.seekg(here);
    return end - here;
}

// Rounds to the nearest whole number, halves upward (also for negative values), within the range.
long long RoundHalfUp(double scaled, double lowest, double highest)
{
    // NaN has no whole number to convert to, and it would also slip through the clamping below.
    if (std::isnan(scaled))
        return 0;
    double rounded = scaled + 0.5;
    // The cast below cuts toward zero, so negative values are moved down by just under one first.
    // For -2.6 the sum is -2.1, then -3.09999994, cut to -3; for -2.5 it is -2.0, then
    // -2.99999994, cut to -2, which is the upward half.
    if (rounded < 0.0)
        rounded -= 0.99999994;
    // Clamped before the cast, since converting a double outside the range of long long is
    // undefined.
    rounded = std::min(std::max(rounded, lowest), highest);
    return (long long)rounded;
}

// Thousandths as the log stores them: the scaled value is taken to single precision first.
long long ToThousandths(double value)
{
    // Single precision loses digits of large values: 33554.433 scales to 33554433, whose nearest
    // float is 33554432, and that is what gets stored. The limits keep the result within 32 bits,
    // about 2147483 whole units either way.
    return RoundHalfUp((double)(float)(value * 1000.0), (double)INT32_MIN, (double)INT32_MAX);
}

// A remap value that is one plain word is written as it stands, as older remap files hold it;
// an empty value, one with blanks or one that starts with the mark is written in the log's
// string form after the mark, so that it reads back as it was.
void WriteRemapValue(std::ostream& out, const std::string& value)
{
    // The value "a.bin" is written as it is, "a b" becomes "#3 97 32 98" and an empty value
    // becomes "#0". A value that itself starts with the mark has to take the string form too, or
    // "#12" would be read back as a length.
    bool plain = !value.empty() && value[0] != kRemapStringMark;
    for (char c : value)
        plain = plain && !isspace((unsigned char)c) && c != '\0';
    if (plain)
    {
        out << value << '\n';
        return;
    }
    out << kRemapStringMark;
    WriteReproductionString(out, KorvaStr(value.data(), value.size()));
}

// Tells "#3", a length, from words that merely start with the mark: "#" alone or "#top" fails here
// and is taken as a plain value.
bool IsMarkedStringLength(const std::string& word)
{
    if (word.size() < 2 || word[0] != kRemapStringMark)
        return false;
    for (size_t i = 1; i < word.size(); ++i)
    {
        if (word[i] < '0' || word[i] > '9')
            return false;
    }
    return true;
}

// Reads one value in either form that WriteRemapValue produces. When a byte of the string form
// cannot be read, the value may be left partly filled, so callers must not use it after a false
// result.
bool ReadRemapValue(std::istream& in, std::string& value)
{
    std::string word;
    if (!(in >> word))
        return false;
    if (!IsMarkedStringLength(word))
    {
        value = word;
        return true;
    }
    // The length follows the mark; the bytes follow as the string form's numbers.
    std::istringstream length(word.substr(1));
    long long count = 0;
    // The minimum of 0 switches off the size test, because this small stream holds only the
    // digits. The bytes are still in the main stream, and the count is checked against that one
    // next.
    if (!ReadReproductionCount(length, 0, count))
        return false;
    const std::streamoff remaining = RemainingBytes(in);
    // Each byte needs at least a blank and a digit, so with 10 bytes left a count above 5 cannot
    // be real. An unknown size of -1 skips the test, and the loop then stops at the first missing
    // number.
    if (remaining >= 0 && count > remaining / 2)
        return false;
    value.clear();
    for (long long i = 0; i < count; ++i)
    {
        // Signed and unsigned spellings of a byte are both accepted: -61 and 195 give the same
        // byte after the mask.
        int byte = 0;
        if (!(in >> byte) || byte < -128 || byte > 255)
            return false;
        value.push_back((char)(byte & 0xFF));
    }
    return true;
}

// Lets Parse report and give up in one statement. Control comes back here only when an exit
// function is installed; otherwise the process has already ended.
bool FailRemapParsing(const std::string& message)
{
    FailReproduction(message);
    return false;
}

std::string RemapFilePath()
{
    return AppendPathName(gReproductionPath, kRemapFile);
}

// Under the awaited set's lock: saves a finished download of a recording that keeps them and
// lists it with its URL.
void KeepFinishedDownload(WWW& download)
{
    if (gReproMode != kReproduceRecordAndRemapWWW || gRemappedWWWStreamData == nullptr)
        return;
    RemappedWWWStreamData& remap = *gRemappedWWWStreamData;
    // Numbered by the entries listed so far, so the first file is WWW-0.bin. A failed save adds no
    // entry, and the next download takes the same number.
    const std::string name = Format("WWW-%d.bin", (int)remap.entries.size());
    const uint8_t* data = download.GetData();
    // A download without data is kept as an empty file, so its URL still gets an entry for the
    // replay.
    const size_t size = data != nullptr ? download.GetSize() : 0;
    if (!WriteBytesToFile(data, (int64_t)size, AppendPathName(gReproductionPath, name)))
    {
        ErrorString(Format("Failed to save the download of %s as %s in the reproduction folder", download.GetUrl(), name.c_str()));
        return;
    }
    // The two lists run in parallel and must grow together, as FindRemappedDownload uses one index
    // for both.
    remap.entries.push_back(std::make_pair(std::string(download.GetUrl()), name));
    remap.served.push_back(false);
}

// The download wait is bounded in wall-clock time, whatever clock the game's time follows.
double DownloadWaitSeconds()
{
    // The steady clock does not jump when the system time is changed. Its starting point is
    // arbitrary, so only the difference between two results means anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}

// ---- instructions and opening ----

void ReadReproductionInstructions(std::istream& in, ReproductionInstructions& instructions)
{
    std::string line;
    bool first = true;
    while (std::getline(in, line))
    {
        // The first line is the folder. It still passes through the comparisons below, as every
        // line does; lines that match no option are ignored, and when several name a mode the last
        // one wins.
        if (first)
            instructions.folder = line;
        first = false;
        if (line == "-reproduceInput")
            instructions.mode = kReproduceReplay;
        else if (line == "-recordInput")
            instructions.mode = kReproduceRecord;
        else if (line == "-recordInputAndRemapWWW")
            instructions.mode = kReproduceRecordAndRemapWWW;
        else if (line == "-disableScreenshots")
            instructions.disableScreenshots = true;
        else if (line == "-normalPlaybackSpeed")
            instructions.normalPlaybackSpeed = true;
    }
}

// Runs its work once: the mode leaves the undecided state before anything can fail, so a later
// call returns at once until ResetReproductionLog is called.
void BatchInitializeReproductionLog()
{
    if (gReproMode != kReproduceUndecided)
        return;
    gReproMode = kReproduceOff;
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return;
    const std::string path = AppendPathName(home, kInstructionsFile);
    ReproductionInstructions instructions;
    {
        // The inner block closes the file before it is deleted at the end of the function.
        std::ifstream file(path);
        if (!file.is_open())
            return;
        ReadReproductionInstructions(file, instructions);
    }
    // A folder that is not there would take the player's log with it.
    if (!IsDirectoryCreated(instructions.folder))
    {
        ErrorString(Format("The reproduction folder '%s' named by %s does not exist", instructions.folder.c_str(), path.c_str()));
        // With the mode off, BeginReproduction below only stores the folder and the flags; it
        // opens no log.
        instructions.mode = kReproduceOff;
    }
    else
    {
        LogOutputToSpecificFile(AppendPathName(instructions.folder, kPlayerLogFile).c_str());
        if (instructions.mode == kReproduceOff)
            ErrorString("Failed setting Reproduction mode from reproduction log file");
    }
    BeginReproduction(instructions);
    // Removed so that the next start of the player does not repeat this recording or replay.
    DeleteFile(path);
}

// The order matters: SetReproduceMode chooses its streams by the mode set here, and
// ReproduceVersion needs the stream that it opened.
void BeginReproduction(const ReproductionInstructions& instructions)
{
    gReproMode = instructions.mode;
    gDisableScreenShots = instructions.disableScreenshots;
    gNormalPlaybackSpeed = instructions.normalPlaybackSpeed;
    SetReproduceMode(instructions.folder);
    ReproduceVersion();
}

void SetReproduceMode(const std::string& folder)
{
    // Stored even when no log is opened, because the screenshot path is built from it in every
    // mode.
    gReproductionPath = folder;
    if (gReproMode != kReproduceRecord && gReproMode != kReproduceReplay && gReproMode != kReproduceRecordAndRemapWWW)
        return;
    const std::string logPath = AppendPathName(folder, kLogFile);
    if (IsRecordingMode(gReproMode))
    {
        // An earlier log in the same folder is emptied, so a recording never continues an old one.
        gReproduceOutStream = KORVA_NEW(std::ofstream, kMemFile)(logPath.c_str(), std::ios::out | std::ios::trunc);
        if (!gReproduceOutStream->is_open())
        {
            ErrorString(Format("Failed to open the reproduction log %s for writing", logPath.c_str()));
            CloseReproductionStreams();
            // A log that cannot be opened turns the feature off instead of ending the player; the
            // run continues as a normal one.
            gReproMode = kReproduceOff;
            return;
        }
        *gReproduceOutStream << std::fixed << std::setprecision(15);
        // Starts empty. WriteWebplayerSize and WaitForReproductionDownloads fill it during the
        // run, and PlayerCleanupReproduction writes it out.
        if (gReproMode == kReproduceRecordAndRemapWWW)
            gRemappedWWWStreamData = KORVA_NEW(RemappedWWWStreamData, kMemFile)();
    }
    else
    {
        gReproduceInStream = KORVA_NEW(std::ifstream, kMemFile)(logPath.c_str(), std::ios::in);
        if (!gReproduceInStream->is_open())
        {
            ErrorString(Format("Failed to open the reproduction log %s for reading", logPath.c_str()));
            CloseReproductionStreams();
            gReproMode = kReproduceOff;
            return;
        }
        *gReproduceInStream >> std::fixed >> std::setprecision(15);
        // The remap file is optional. Without it the data stays null and FindRemappedDownload
        // finds nothing.
        std::ifstream remap(RemapFilePath());
        if (remap.is_open())
        {
            gRemappedWWWStreamData = KORVA_NEW(RemappedWWWStreamData, kMemFile)();
            // A false result means that the failure has already been reported and the streams are
            // closed, so the folders and the seed are left alone.
            if (!gRemappedWWWStreamData->Parse(remap))
                return;
        }
    }
    // The screenshots go into "Images" of the folder and the sound output into "Audio".
    for (const char* kept : { "Images", "Audio" })
    {
        const std::string path = AppendPathName(folder, kept);
        if (!IsDirectoryCreated(path))
            CreateDirectory(path);
    }
    // Recording and replay both start from the same seed, so scripts that draw random numbers in
    // the same order get the same ones.
    gScriptingRand.SetSeed(0);
}

// Writes the header of a new log or reads that of an old one. It has to run before any record,
// since the header comes first in the file and the input manager is given the version to read its
// records.
void ReproduceVersion()
{
    if (gReproduceOutStream != nullptr)
    {
        gReproduceVersion = kReproduceLogVersion;
        *gReproduceOutStream << "Version " << kReproduceLogVersion;
        gOutLineOpen = true;
        return;
    }
    if (gReproduceInStream == nullptr)
        return;
    std::istream& in = *gReproduceInStream;
    in >> std::ws;
    // A log that does not start with this letter has no header. The peek takes nothing from the
    // stream, so the first record is still there to be read.
    if (in.peek() != 'V')
    {
        gReproduceVersion = 1;
        return;
    }
    std::string word;
    int version = 0;
    // Versions from 1 up to the current one are accepted; a log with a higher number is refused,
    // not read on trial.
    if (!(in >> word >> version) || word != "Version" || version < 1 || version > kReproduceLogVersion)
    {
        // When this call returns, the stream behind the local reference has been closed, so the
        // function must leave without touching it again.
        ReproductionReadFailed("Version");
        return;
    }
    gReproduceVersion = version;
}

// Brings the state back to that of a fresh start, so that BatchInitializeReproductionLog can
// decide again. The exit function is the exception and stays installed. Awaited downloads are
// forgotten, not freed.
void ResetReproductionLog()
{
    CloseReproductionStreams();
    if (gRemappedWWWStreamData != nullptr)
        KORVA_DELETE(gRemappedWWWStreamData, kMemFile);
    gReproMode = kReproduceUndecided;
    gReproduceVersion = kReproduceLogVersion;
    gReproductionPath.clear();
    gNormalPlaybackSpeed = false;
    gDisableScreenShots = false;
    gRepeatScreenshots = true;
    gLastScreenshotTime = 0;
    gScreenshotCount = 0;
    gReproductionFailed = false;
    gOutLineOpen = false;
    gDownloadTimeoutSeconds = 120.0;
    Mutex::AutoLock lock(gWaitForCompletionDownloadsMutex);
    gWaitForCompletionDownloads.clear();
}

// ---- state ----

bool RunningReproduction()
{
    // Turns false as soon as a replay reaches the end of its log, although GetReproduceMode still
    // reports a replay.
    return gReproduceOutStream != nullptr || gReproduceInStream != nullptr;
}

int GetReproduceMode()
{
    return gReproMode;
}

bool HasNormalPlaybackSpeed()
{
    return gNormalPlaybackSpeed;
}

std::ostream* GetReproduceOutStream()
{
    return gReproduceOutStream;
}

std::istream* GetReproduceInStream()
{
    return gReproduceInStream;
}

std::string GetReproductionDirectory()
{
    return gReproductionPath;
}

int GetReproduceVersion()
{
    return gReproduceVersion;
}

RemappedWWWStreamData* GetRemappedWWWStreamData()
{
    return gRemappedWWWStreamData;
}

bool HasReproductionFailed()
{
    return gReproductionFailed;
}

// ---- the frame's hooks ----

void WriteWebplayerSize(int width, int height)
{
    // Only a recording that keeps its downloads has a file to put the size in. A later call
    // replaces the earlier size.
    if (gReproMode != kReproduceRecordAndRemapWWW || gRemappedWWWStreamData == nullptr)
        return;
    gRemappedWWWStreamData->width = width;
    gRemappedWWWStreamData->height = height;
}

// Presses the screenshot key in the input state instead of taking the shot itself;
// CaptureScreenshotReproduction then sees the key like one held by the player. It works while
// recording only.
void RepeatReproductionScreenshot()
{
    if (gReproduceOutStream == nullptr || !gRepeatScreenshots)
        return;
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const int now = (int)((float)(GetTimeSinceStartup() * 1000.0) + 0.5f);
    // The gap must be longer than the interval: after a shot at 1000 the next comes at 1501 or
    // later, not at 1500. A call in between releases the key, so one press does not last for many
    // frames.
    if (now - gLastScreenshotTime > kRepeatScreenshotMilliseconds)
    {
        gLastScreenshotTime = now;
        input->SetKeyState(kScreenshotKey, true);
    }
    else
    {
        input->SetKeyState(kScreenshotKey, false);
    }
}

void ReadWriteReproductionTime()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    if (gReproduceOutStream != nullptr)
    {
        time->WriteLog(*gReproduceOutStream);
        // The time record starts with a line end of its own. If the flag stayed set,
        // StartReproductionLine would later add a second one.
        gOutLineOpen = false;
    }
    else if (gReproduceInStream != nullptr)
    {
        time->ReadLog(*gReproduceInStream);
    }
}

// Input comes before the GUI both when writing and when reading. The log is a plain sequence of
// records, so changing the order on one side alone would break the replay.
void ReadWriteReproductionInput()
{
    InputManager* input = GetInputManagerPtr();
    GUIManager* gui = GetGUIManagerPtr();
    if (gReproduceOutStream != nullptr)
    {
        if (input != nullptr)
            input->WriteLog(*gReproduceOutStream);
        if (gui != nullptr)
            gui->WriteLog(*gReproduceOutStream);
        return;
    }
    // A failed record ends the replay: the stream is asked for again before each record.
    if (input != nullptr && gReproduceInStream != nullptr)
        input->ReadLog(*gReproduceInStream, gReproduceVersion);
    if (gui != nullptr && gReproduceInStream != nullptr)
        gui->ReadLog(*gReproduceInStream);
}

void ReadWriteReproductionEnd()
{
    if (gReproduceOutStream != nullptr)
    {
        *gReproduceOutStream << kEndOfFrameTag;
        // The tag is left without a line end, so whatever is written next has to supply one.
        gOutLineOpen = true;
        return;
    }
    if (gReproduceInStream == nullptr)
        return;
    std::istream& in = *gReproduceInStream;
    // A mismatch means that the frame's records were not read to their exact end. The check puts
    // the word back, and the loop below skips to the next tag so that the following frame starts
    // at a record again.
    if (!CheckReproduceTag(kEndOfFrameTag, in))
    {
        ErrorString("Error reading reproduce EndOfFrame tag in Reproduction log. Forwarding to next EndOfFrame.");
        std::string word;
        // If no further tag exists, the stream is left failed; the peek below then gives the
        // end-of-file value and the replay closes.
        while (in >> word && word != kEndOfFrameTag)
        {
        }
    }
    in >> std::ws;
    // The log is over: the game runs on without it.
    if (in.peek() == std::char_traits<char>::eof())
        CloseReproductionStreams();
}

void CaptureScreenshotReproduction(bool takeNow)
{
    // An explicit request is honoured even when screenshots are disabled or no log is running.
    if (takeNow)
    {
        QueueScreenshot(GetScreenshotPath(), 0);
        return;
    }
    if (gDisableScreenShots || !RunningReproduction())
        return;
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    // The toggle works only while recording, as a replay presses no keys automatically.
    if (gReproduceOutStream != nullptr && input->GetKeyDown(kRepeatScreenshotsKey))
    {
        gRepeatScreenshots = !gRepeatScreenshots;
        // The automatic shots' key would otherwise stay held and take a shot every frame.
        if (!gRepeatScreenshots)
            input->SetKeyState(kScreenshotKey, false);
    }
    // Asked in both modes, so a key state restored during a replay queues a shot just as it did
    // while recording.
    if (input->GetKey(kScreenshotKey) || input->GetKeyDown(kScreenshotKey))
        QueueScreenshot(GetScreenshotPath(), 0);
}

// Each call uses up a number, giving 0.png, 1.png and so on, so it should be called only for a
// shot that is really taken.
std::string GetScreenshotPath()
{
    return AppendPathName(AppendPathName(gReproductionPath, "Images"), Format("%d.png", gScreenshotCount++));
}

void PlayerCleanupReproduction()
{
    // The remap file is written here in one go, because the list of downloads is complete only at
    // the end of the run.
    if (gReproMode == kReproduceRecordAndRemapWWW && gRemappedWWWStreamData != nullptr)
    {
        std::ofstream remap(RemapFilePath().c_str(), std::ios::out | std::ios::trunc);
        remap << std::fixed << std::setprecision(15);
        gRemappedWWWStreamData->Write(remap);
        if (!remap.good())
            ErrorString(Format("Failed to write the remap file %s", RemapFilePath().c_str()));
    }
    if (gReproduceOutStream != nullptr)
        gReproduceOutStream->flush();
}

// ---- tags and number forms ----

void StartReproductionLine(std::ostream& out)
{
    // The flag belongs to the log alone. Records written to another stream neither get this line
    // end nor change the flag.
    if (&out == gReproduceOutStream && gOutLineOpen)
        out << '\n';
    if (&out == gReproduceOutStream)
        gOutLineOpen = false;
}

// Reads one whole word and compares it with the tag. On a match the word is consumed; otherwise
// the stream is set back to where it was, so the caller can try something else.
bool CheckReproduceTag(const char* tag, std::istream& in)
{
    const std::streampos start = in.tellg();
    // The word is compared as it is read from the stream's buffer, as the log's numbers are.
    const std::istream::sentry skipBlanks(in);
    bool matches = (bool)skipBlanks;
    if (matches)
    {
        typedef std::char_traits<char> Traits;
        std::streambuf& buffer = *in.rdbuf();
        size_t at = 0;
        int c = buffer.sgetc();
        for (; !Traits::eq_int_type(c, Traits::eof()) && !isspace(c); c = buffer.snextc())
        {
            // The index stops at the tag's terminator and never runs past it. For the tag
            // "EndOfFrame", the word "EndOfFrameX" fails at the X, and "EndOf" fails in the test
            // after the loop because the tag has letters left.
            matches = matches && tag[at] == (char)c;
            at += tag[at] != '\0' ? 1 : 0;
        }
        // Reading from the buffer directly bypasses the stream's own state, so the end has to be
        // recorded by hand for later reads to see it.
        if (Traits::eq_int_type(c, Traits::eof()))
            in.setstate(std::ios::eofbit);
        matches = matches && tag[at] == '\0';
    }
    if (matches)
        return true;
    // The error bits must go first, since a failed stream refuses to seek. A stream that could not
    // tell its position stays behind any word it has read.
    in.clear();
    if (start != std::streampos(-1))
        in.seekg(start);
    return false;
}

// For tags that must be there. A false result is seen only with an installed exit function, and
// the replay stream is closed by then, so callers have to stop reading.
bool CheckReproduceTagAndExit(const char* tag, std::istream& in)
{
    if (CheckReproduceTag(tag, in))
        return true;
    ReproductionReadFailed(tag);
    return false;
}

// Reads an optional sign and digits and leaves the first other character in the stream. On failure
// it sets the fail bit, as the stream's own operator would, and does not change the value.
bool ReadReproductionInteger(std::istream& in, long long& value)
{
    // Straight from the stream's buffer: the log's numbers are plain ASCII, and the stream's
    // locale-aware reading took most of a replay's time.
    const std::istream::sentry skipBlanks(in);
    if (!skipBlanks)
        return false;
    std::streambuf& buffer = *in.rdbuf();
    typedef std::char_traits<char> Traits;
    int c = buffer.sgetc();
    const bool negative = c == '-';
    if (c == '-' || c == '+')
        c = buffer.snextc();
    unsigned long long magnitude = 0;
    bool digits = false;
    bool overflow = false;
    for (; c >= '0' && c <= '9'; c = buffer.snextc())
    {
        digits = true;
        const unsigned digit = (unsigned)(c - '0');
        // Tested before the multiplication, which would wrap around silently. With
        // 1844674407370955161 so far, a 5 still fits and gives the largest unsigned value, while a
        // 6 is an overflow.
        overflow = overflow || magnitude > (ULLONG_MAX - digit) / 10;
        magnitude = magnitude * 10 + digit;
    }
    if (Traits::eq_int_type(c, Traits::eof()))
        in.setstate(std::ios::eofbit);
    // The negative side reaches one further, so that -9223372036854775808 can be read.
    const unsigned long long limit = negative ? (unsigned long long)LLONG_MAX + 1 : (unsigned long long)LLONG_MAX;
    if (!digits || overflow || magnitude > limit)
    {
        in.setstate(std::ios::failbit);
        return false;
    }
    // Negated while still unsigned, because the smallest long long has no positive counterpart
    // that could be negated.
    value = negative ? (long long)(0 - magnitude) : (long long)magnitude;
    return true;
}

void WriteFloat(std::ostream& out, float& value)
{
    const long long thousandths = ToThousandths((double)value);
    out << thousandths;
    // The rounded value goes back to the caller, so the recording run continues with exactly the
    // number a replay will read. A value of 1.23456 is logged as 1235 and becomes 1.235.
    value = (float)((double)thousandths / 1000.0);
}

void WriteFloat(std::ostream& out, double& value)
{
    const long long thousandths = ToThousandths(value);
    out << thousandths;
    value = (double)thousandths / 1000.0;
}

bool ReadFloat(std::istream& in, float& value)
{
    long long thousandths = 0;
    // The caller's value stays as it was when no number can be read.
    if (!ReadReproductionInteger(in, thousandths))
        return false;
    value = (float)((double)thousandths / 1000.0);
    return true;
}

bool ReadFloat(std::istream& in, double& value)
{
    long long thousandths = 0;
    if (!ReadReproductionInteger(in, thousandths))
        return false;
    value = (double)thousandths / 1000.0;
    return true;
}

void WriteBigFloat(std::ostream& out, double& value)
{
    // 2^62 microseconds are beyond any run; the bound only keeps the conversion defined.
    const double bound = 4.6e18;
    // Keeps millionths and has no single-precision step, for values that outgrow the thousandths
    // form: 1.2345678 is logged as 1234568 and comes back as 1.234568.
    const long long microseconds = RoundHalfUp(value * 1000000.0, -bound, bound);
    out << microseconds;
    value = (double)microseconds / 1000000.0;
}

bool ReadBigFloat(std::istream& in, double& value)
{
    long long microseconds = 0;
    if (!ReadReproductionInteger(in, microseconds))
        return false;
    value = (double)microseconds / 1000000.0;
    return true;
}

void WriteReproductionString(std::ostream& out, const KorvaStr& text)
{
    // The length comes first, then each byte as a number: the bytes 65 and 195 give "2 65 -61".
    // Numbers keep blanks, line ends and zero bytes from being mistaken for separators, and the
    // signed cast gives the same text where plain char is unsigned.
    out << text.size();
    for (char byte : text)
        out << ' ' << (int)(signed char)byte;
    out << '\n';
}

// Reads the number of records that follow and refuses one the rest of the stream cannot hold, so
// that a damaged log does not make a caller loop or allocate for it.
bool ReadReproductionCount(std::istream& in, int minimumBytesPerRecord, long long& count)
{
    long long read = -1;
    if (!ReadReproductionInteger(in, read) || read < 0)
        return false;
    const std::streamoff remaining = RemainingBytes(in);
    // With 100 bytes left and at least 2 per record, 50 is accepted and 51 refused. Dividing the
    // remainder, not multiplying the count, cannot overflow.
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
        long long value = 0;
        if (!ReadReproductionInteger(in, value))
            return false;
        // The mask undoes the signed form, so -61 becomes the byte 195 again.
        read.push_back((char)(value & 0xFF));
    }
    // Swapped in only after the last byte, so a failed read leaves the caller's text unchanged.
    text.swap(read);
    return true;
}

// ---- the abort path ----

void FailReproduction(const std::string& message)
{
    const TimeManager* time = GetTimeManagerPtr();
    // The message is passed as an argument and not as the format, so a percent sign in a URL or a
    // tag is printed as it is. Without a time manager the frame is given as 0.
    ErrorString(Format("%s\nFrame: %d", message.c_str(), time != nullptr ? time->GetFrameCount() : 0));
    ReproductionExitPlayer(1, true);
}

void ReproductionReadFailed(const char* tag)
{
    FailReproduction(std::string("Failed to read: ") + tag);
}

// The single way out for a failed reproduction. By default it ends the process, but with an
// installed exit function it returns, so its callers must be written for both.
void ReproductionExitPlayer(int status, bool logIt)
{
    if (logIt)
        LogString("Aborting Reproduction playback");
    // This and the flush below have to come before the end of the process: _exit runs no
    // destructors and no exit handlers that could finish the work.
    FinishAllCaptureScreenshot();
    if (gReproduceOutStream != nullptr)
        gReproduceOutStream->flush();
    if (gReproductionExitFunction != nullptr)
    {
        gReproductionExitFunction(status);
        // Set for callers that carry on after the exit function. Closing the streams makes the
        // frame's hooks do nothing from here on.
        gReproductionFailed = true;
        CloseReproductionStreams();
        return;
    }
    // Covers the C library's streams only; the log is a C++ stream and was flushed separately
    // above.
    fflush(nullptr);
    _exit(status);
}

void SetReproductionExitFunction(ReproductionExitFunction function)
{
    gReproductionExitFunction = function;
}

// ---- the remap file ----

bool RemappedWWWStreamData::Parse(std::istream& in)
{
    // The tags are separate words in a fixed order: the two addresses, the size, then any number
    // of WWW and Remap pairs. This has to stay in step with Write.
    std::string word;
    if (!(in >> word) || word != "absoluteUrl=")
        return FailRemapParsing("Failed parsing absolute url" + word);
    if (!ReadRemapValue(in, absoluteUrl))
        return FailRemapParsing("Failed parsing absolute url");
    // Cleared because a read at the end of the stream leaves the old word in place, and the
    // message would then quote the previous tag.
    word.clear();
    if (!(in >> word) || word != "srcValue=")
        return FailRemapParsing("Failed parsing src value" + word);
    if (!ReadRemapValue(in, srcValue))
        return FailRemapParsing("Failed parsing src value");
    if (!(in >> word) || word != "width=" || !(in >> width))
        return FailRemapParsing("Failed parsing  width");
    if (!(in >> word) || word != "height=" || !(in >> height))
        return FailRemapParsing("Failed parsing  height");
    for (;;)
    {
        word.clear();
        if (!(in >> word))
        {
            // Running out of words between two pairs is the normal end of the file; only a real
            // read error counts as a failure here.
            if (in.bad())
                return FailRemapParsing("Failed parsing WWW GOT:");
            return true;
        }
        std::string url;
        std::string name;
        if (word.compare(0, 4, "WWW=") != 0 || !ReadRemapValue(in, url))
            return FailRemapParsing("Failed parsing WWW GOT:" + word);
        word.clear();
        if (!(in >> word) || word.compare(0, 6, "Remap=") != 0 || !ReadRemapValue(in, name))
            return FailRemapParsing("Failed parsing Remap");
        // The replay reads the named file: it must lie inside the reproduction folder.
        if (!IsSafeCacheRelativePath(KorvaStr(name.data(), name.size())))
            return FailRemapParsing("Failed parsing Remap: '" + name + "' is not a file inside the reproduction folder");
        entries.push_back(std::make_pair(url, name));
        served.push_back(false);
    }
}

void RemappedWWWStreamData::Write(std::ostream& out) const
{
    // Each tag ends with a blank, because Parse reads the tag and its value as two words.
    out << "absoluteUrl= ";
    WriteRemapValue(out, absoluteUrl);
    out << "srcValue= ";
    WriteRemapValue(out, srcValue);
    out << "width= " << width << '\n';
    out << "height= " << height << '\n';
    for (const auto& entry : entries)
    {
        out << "WWW= ";
        WriteRemapValue(out, entry.first);
        out << "Remap= ";
        WriteRemapValue(out, entry.second);
    }
}

// ---- downloads ----

bool FindRemappedDownload(const char* url, std::string& path)
{
    if (gReproMode != kReproduceReplay || gRemappedWWWStreamData == nullptr || url == nullptr)
        return false;
    RemappedWWWStreamData& remap = *gRemappedWWWStreamData;
    for (size_t i = 0; i < remap.entries.size(); ++i)
    {
        if (!remap.served[i] && remap.entries[i].first == url)
        {
            // Each entry is given out once, in recorded order. If a URL was kept as WWW-0.bin and
            // later as WWW-3.bin, the first request gets the former, the second the latter, and a
            // third finds nothing.
            remap.served[i] = true;
            path = AppendPathName(gReproductionPath, remap.entries[i].second);
            return true;
        }
    }
    return false;
}

void AwaitDownloadForReproduction(WWW* download)
{
    if (download == nullptr || !RunningReproduction())
        return;
    Mutex::AutoLock lock(gWaitForCompletionDownloadsMutex);
    // Adding the same download twice has no further effect, as the set holds each pointer once.
    gWaitForCompletionDownloads.insert(download);
}

bool IsDownloadAwaitedByReproduction(const WWW* download)
{
    Mutex::AutoLock lock(gWaitForCompletionDownloadsMutex);
    // The cast only matches the set's key type; the pointer is compared and the download is not
    // touched.
    return gWaitForCompletionDownloads.count(const_cast<WWW*>(download)) != 0;
}

// Holds the caller until all awaited downloads have finished or left the set, so that they
// complete in the same frame when recording and replaying. The time limit covers the whole wait,
// not each download.
void WaitForReproductionDownloads()
{
    const double start = DownloadWaitSeconds();
    for (;;)
    {
        std::string pendingUrl;
        {
            // A download leaves the set under this lock before it is freed, so every one in it
            // is alive while the lock is held.
            Mutex::AutoLock lock(gWaitForCompletionDownloadsMutex);
            for (AwaitedDownloads::iterator it = gWaitForCompletionDownloads.begin(); it != gWaitForCompletionDownloads.end();)
            {
                WWW* download = *it;
                if (download->HasFinished())
                {
                    KeepFinishedDownload(*download);
                    // Erasing returns the next position; the old iterator is no longer valid after
                    // it.
                    it = gWaitForCompletionDownloads.erase(it);
                }
                else
                {
                    // Copied under the lock, because the download may be freed once the lock is
                    // released and the message below still needs its URL. With several pending,
                    // the last one visited is named.
                    pendingUrl = download->GetUrl();
                    ++it;
                }
            }
            if (gWaitForCompletionDownloads.empty())
                return;
        }
        // The download layer has no time-outs: a stalled download would hold the frame for ever.
        if (DownloadWaitSeconds() - start > gDownloadTimeoutSeconds)
        {
            // Called with the lock released, so an exit function can use the functions here that
            // take the same lock.
            FailReproduction(Format("The download of %s did not finish within %g seconds; the reproduction ends", pendingUrl.c_str(), gDownloadTimeoutSeconds));
            Mutex::AutoLock lock(gWaitForCompletionDownloadsMutex);
            // Emptied so that a player that carries on does not wait for the same stalled
            // downloads again in its next frame.
            gWaitForCompletionDownloads.clear();
            return;
        }
        // The lock is not held during the sleep, which gives other threads a chance to remove
        // their downloads through CleanupWWW.
        Thread::Sleep(0.001);
    }
}

void SetReproductionDownloadTimeout(double seconds)
{
    // The wait reads this on each pass, and ResetReproductionLog puts back the default of 120
    // seconds.
    gDownloadTimeoutSeconds = seconds;
}

// Must be called before a download is freed. Because of the lock it waits until a running pass
// over the set is over, and a download that was never awaited is simply not found.
void CleanupWWW(WWW* download)
{
    Mutex::AutoLock lock(gWaitForCompletionDownloadsMutex);
    gWaitForCompletionDownloads.erase(download);
}
