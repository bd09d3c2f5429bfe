// Screenshots requested by scripts and by the record-and-replay log: one pending request (the
// latest replaces an earlier one), taken at the end of the frame it was asked in.
#pragma once

#include <string>

struct ScreenshotWriteRequest;

// The path is made absolute against the engine's current directory; the super-size factor is
// clamped to 0 .. 16.
void QueueScreenshot(const std::string& path, int superSize);
bool IsScreenshotQueued();
// The pending request's absolute path (empty when none) and super-size factor.
const std::string& GetQueuedScreenshotPath();
int GetQueuedScreenshotSuperSize();

// Takes the pending shot, if any, from the back buffer and writes it; the request is cleared
// whether or not that succeeds.
void UpdateCaptureScreenshot();
// Shots are written as they are taken, so nothing is left to finish.
void FinishAllCaptureScreenshot();
// Reads the rectangle at (x, y) of the window at once and writes it to the path.
void CaptureScreenshotImmediate(const std::string& path, int x, int y, int width, int height);
// Writes the request's image as an RGB PNG (on the calling thread) and frees the request.
void WriteImageAsyncThread(ScreenshotWriteRequest* request);
