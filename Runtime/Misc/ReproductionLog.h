// The record-and-replay log's hooks in start-up and in the frame, and the helpers its records are
// written and read with. A run records or replays only when an instructions file asks for it;
// without one every hook does nothing.
#pragma once

#include <iosfwd>
#include <string>

#include "Runtime/Containers/KorvaString.h"

void BatchInitializeReproductionLog();
bool RunningReproduction();
void WriteWebplayerSize(int width, int height);
void RepeatReproductionScreenshot();
void ReadWriteReproductionTime();
void ReadWriteReproductionInput();
void ReadWriteReproductionEnd();
// With takeNow a screenshot is queued at the next screenshot path; the key-driven shots of a
// recording or replay come on top of that.
void CaptureScreenshotReproduction(bool takeNow);
// "%d.png" with a running count from 0 in the folder "Images" of the reproduction folder; each
// call takes the next number.
std::string GetScreenshotPath();
// The folder that holds the log, its "Images" and its "Audio"; empty outside a recording or replay.
std::string GetReproductionDirectory();

// The version of the log being replayed; a log without a version header counts as 1.
enum { kReproduceLogVersion = 6 };
int GetReproduceVersion();

// The length in bytes, then a space and each byte as a signed number, then a line end.
void WriteReproductionString(std::ostream& out, const KorvaStr& text);
// Reads that form; a length beyond the stream's remaining bytes or a missing number reads
// nothing and answers false.
bool ReadReproductionString(std::istream& in, KorvaStr& text);

// The log being written while a run records, and the one being read while it replays; null
// otherwise.
std::ostream* GetReproduceOutStream();
std::istream* GetReproduceInStream();
// Reads the next word; when it is the tag answers true, else puts the read position back and
// answers false.
bool CheckReproduceTag(const char* tag, std::istream& in);
// Floats are kept as whole thousandths: the value times 1000 plus 0.5, floored, written as an
// integer; the value becomes what a reader gets back, so a recording and its replay agree.
void WriteFloat(std::ostream& out, float& value);
// The integer read, divided by 1000; false (value unchanged) when no integer follows.
bool ReadFloat(std::istream& in, float& value);
// A count of records that each take at least that many bytes: false for a missing or negative
// count and for one the stream's remaining bytes cannot hold.
bool ReadReproductionCount(std::istream& in, int minimumBytesPerRecord, long long& count);
// Reads the next word; when it is not the tag the stream goes back, the replay fails with the
// tag and the answer is false.
bool CheckReproduceTagAndExit(const char* tag, std::istream& in);
// The end of a replay that read bad data: logs "Failed to read: " with the tag and the frame
// number and ends the replay; the player then ends.
void ReproductionReadFailed(const char* tag);
bool HasReproductionFailed();
