// The pending screenshot request: one at a time, its path made absolute against the engine's
// current directory, its super-size factor clamped.
#include "Runtime/Misc/CaptureScreenshot.h"

#include <gtest/gtest.h>

#include "Runtime/File/File.h"

TEST(CaptureScreenshot, TheLatestRequestIsPendingWithAnAbsolutePathAndAClampedFactor)
{
    const std::string savedDirectory = File::GetCurrentDirectory();
    File::SetCurrentDirectory("/games/korva");
    const struct
    {
        const char* path;
        int superSize;
        const char* queuedPath;
        int queuedSuperSize;
    } cases[] = {
        { "shot.png", 0, "/games/korva/shot.png", 0 },
        { "shots/one.png", 1, "/games/korva/shots/one.png", 1 },
        { "/elsewhere/two.png", 4, "/elsewhere/two.png", 4 },
        { "big.png", 17, "/games/korva/big.png", 16 },
        { "small.png", -3, "/games/korva/small.png", 0 },
    };
    for (const auto& row : cases)
    {
        QueueScreenshot(row.path, row.superSize);
        EXPECT_TRUE(IsScreenshotQueued()) << row.path;
        EXPECT_EQ(row.queuedPath, GetQueuedScreenshotPath()) << row.path;
        EXPECT_EQ(row.queuedSuperSize, GetQueuedScreenshotSuperSize()) << row.path;
    }
    File::SetCurrentDirectory(savedDirectory);
}
