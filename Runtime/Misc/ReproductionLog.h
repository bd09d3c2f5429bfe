// The record-and-replay log: an instructions file in the user's log folder makes a run record
// its time, input, GUI events and downloads into "Reproduction.log", or replay them from it. The
// hooks of start-up and of the frame, the helpers the records are written and read with, and
// the abort path of a replay that meets data the log does not hold.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Containers/KorvaString.h"

class WWW;

// The modes: -1 not decided yet, then off, record, replay, or record and keep the downloads.
enum
{
    kReproduceUndecided = -1,
    kReproduceOff = 0,
    kReproduceRecord = 1,
    kReproduceReplay = 2,
    kReproduceRecordAndRemapWWW = 3
};

// What an instructions file asks for: its first line names the folder, the option lines the
// mode (a later one wins) and two flags.
struct ReproductionInstructions
{
    std::string folder;
    int mode = kReproduceOff;
    bool disableScreenshots = false;
    bool normalPlaybackSpeed = false;
};
void ReadReproductionInstructions(std::istream& in, ReproductionInstructions& instructions);

// Reads "Library/Logs/Korva/GlobalPlaybackInstructions.log" under HOME once, moves the player's
// log into the folder, opens the log and deletes the instructions file.
void BatchInitializeReproductionLog();
// Takes the instructions' mode and flags, then opens the log and its version header: what the
// instructions file leads to, without moving the player's log.
void BeginReproduction(const ReproductionInstructions& instructions);
// Opens "Reproduction.log" (and in a replay "WWWRemap.log") in the folder for the current mode.
void SetReproduceMode(const std::string& folder);
// Writes the version header, or reads it (a log without one is version 1).
void ReproduceVersion();
// Closes the log and forgets the mode, back to undecided (tests, and nothing else).
void ResetReproductionLog();

bool RunningReproduction();
int GetReproduceMode();
bool HasNormalPlaybackSpeed();
// The log being written while a run records, and the one being read while it replays; null
// otherwise.
std::ostream* GetReproduceOutStream();
std::istream* GetReproduceInStream();
// The folder that holds the log, its "Images" and its "Audio"; empty outside a recording or replay.
std::string GetReproductionDirectory();

// The version of the log: 6 when recording, else what the replayed log says.
enum { kReproduceLogVersion = 6 };
int GetReproduceVersion();

// The per-frame hooks of the player loop.
void WriteWebplayerSize(int width, int height);
void RepeatReproductionScreenshot();
void ReadWriteReproductionTime();
void ReadWriteReproductionInput();
void ReadWriteReproductionEnd();
// With takeNow a screenshot is queued at the next screenshot path; the frame's own call (false)
// adds the key-driven shots of a recording or replay.
void CaptureScreenshotReproduction(bool takeNow);
// "%d.png" with a running count from 0 in the folder "Images" of the reproduction folder; each
// call takes the next number.
std::string GetScreenshotPath();
// At shutdown: writes the remap file of a recording with downloads and flushes the log.
void PlayerCleanupReproduction();

// Before a record that may come between frames (a real-time record): ends the line that the
// version header or "EndOfFrame" left open.
void StartReproductionLine(std::ostream& out);
// Reads the next word; when it is the tag answers true, else puts the read position back and
// answers false.
bool CheckReproduceTag(const char* tag, std::istream& in);
// The same, but a mismatch aborts the replay with "Failed to read: " and the tag.
bool CheckReproduceTagAndExit(const char* tag, std::istream& in);

// A decimal integer after blanks, read as the stream's own reading would; false (and the
// stream failed) without digits or beyond 64 bits.
bool ReadReproductionInteger(std::istream& in, long long& value);
// Small floats are whole thousandths: v * 1000 taken to single precision, halves rounded up,
// written as a 32-bit integer; the value becomes what a reader gets back, so a recording and
// its replay agree. The readers answer false (value unchanged) when no integer follows.
void WriteFloat(std::ostream& out, float& value);
void WriteFloat(std::ostream& out, double& value);
bool ReadFloat(std::istream& in, float& value);
bool ReadFloat(std::istream& in, double& value);
// Big floats are whole microseconds, computed in double and written as a 64-bit integer, so a
// long run's real time keeps every microsecond.
void WriteBigFloat(std::ostream& out, double& value);
bool ReadBigFloat(std::istream& in, double& value);
// The length in bytes, then a space and each byte as a signed number, then a line end.
void WriteReproductionString(std::ostream& out, const KorvaStr& text);
// Reads that form; a length beyond the stream's remaining bytes or a missing number reads
// nothing and answers false.
bool ReadReproductionString(std::istream& in, KorvaStr& text);
// A count of records that each take at least that many bytes: false for a missing or negative
// count and for one the stream's remaining bytes cannot hold.
bool ReadReproductionCount(std::istream& in, int minimumBytesPerRecord, long long& count);

// The abort path: logs the message with "\nFrame: %d" as an error and ends the player with
// status 1.
void FailReproduction(const std::string& message);
// FailReproduction("Failed to read: " + tag).
void ReproductionReadFailed(const char* tag);
// Logs "Aborting Reproduction playback" (when asked), finishes the queued screenshots, flushes
// the logs and ends the process with the status, without the normal shutdown.
void ReproductionExitPlayer(int status, bool logIt);
// Tests end the run in place of the process: the function gets the status, then the log is
// closed and HasReproductionFailed answers true. Null restores the process exit.
typedef void (*ReproductionExitFunction)(int status);
void SetReproductionExitFunction(ReproductionExitFunction function);
bool HasReproductionFailed();

// The downloads of a recording that keeps them ("WWW-%d.bin" files in the reproduction
// folder), listed with their URLs in "WWWRemap.log", with the window size.
struct RemappedWWWStreamData
{
    std::string absoluteUrl;
    std::string srcValue;
    int width = 0;
    int height = 0;
    std::vector<std::pair<std::string, std::string> > entries;
    // Entries already served to a replayed download.
    std::vector<bool> served;

    // Reads the remap file; a malformed one aborts the replay and answers false.
    bool Parse(std::istream& in);
    void Write(std::ostream& out) const;
};
// Present in a recording that keeps downloads and in a replay that found a remap file.
RemappedWWWStreamData* GetRemappedWWWStreamData();

// The replay's file for the next listed download of the URL, a path inside the reproduction
// folder; false when the URL is not listed (or no more files are left for it).
bool FindRemappedDownload(const char* url, std::string& path);
// While a log runs every download joins the awaited set; the frame waits for the set, so that a
// download completes in the same frame when recorded and when replayed. A download in the set
// does not count as done.
void AwaitDownloadForReproduction(WWW* download);
bool IsDownloadAwaitedByReproduction(const WWW* download);
// Waits for every awaited download, at most the bound each; a recording that keeps downloads
// saves each finished one and lists it. A download that does not finish in time ends the run
// with an error that names its URL.
void WaitForReproductionDownloads();
// The longest a frame waits for one download, in seconds (120 by default).
void SetReproductionDownloadTimeout(double seconds);
// Called whenever a download is destroyed: it leaves the awaited set.
void CleanupWWW(WWW* download);
