// The pending screenshot request. Taking the shot (reading the back buffer and writing the PNG)
// belongs to the frame's end and is not done yet, so a request stays pending until the next one
// replaces it.
#include "Runtime/Misc/CaptureScreenshot.h"

#include "Runtime/File/File.h"

namespace
{
// Empty when nothing is pending.
std::string gCaptureScreenshotPath;
int s_CaptureSuperSize = 0;

// A factor above 16 would need an image of 4 * width * height * 256 bytes or more.
const int kMaxCaptureSuperSize = 16;
}

void QueueScreenshot(const std::string& path, int superSize)
{
    gCaptureScreenshotPath = PathToAbsolutePath(path);
    s_CaptureSuperSize = superSize < 0 ? 0 : superSize > kMaxCaptureSuperSize ? kMaxCaptureSuperSize : superSize;
}

bool IsScreenshotQueued()
{
    return !gCaptureScreenshotPath.empty();
}

const std::string& GetQueuedScreenshotPath()
{
    return gCaptureScreenshotPath;
}

int GetQueuedScreenshotSuperSize()
{
    return s_CaptureSuperSize;
}

void UpdateCaptureScreenshot()
{
}
