// Screenshots requested by scripts and by the record-and-replay log: one pending request (the
// latest replaces an earlier one), taken at the end of the frame it was asked in.
#pragma once

#include <string>

// The path is made absolute against the engine's current directory; the super-size factor is
// clamped to 0 .. 16.
void QueueScreenshot(const std::string& path, int superSize);
bool IsScreenshotQueued();
// The pending request's absolute path (empty when none) and super-size factor.
const std::string& GetQueuedScreenshotPath();
int GetQueuedScreenshotSuperSize();

void UpdateCaptureScreenshot();
