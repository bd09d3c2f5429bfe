// The anti-aliasing budget of the video memory and the fill-rate table.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFillrate.h"
#include "Runtime/GfxDevice/VideoMemoryLimits.h"

// In the first row the budget is half of 262144 KB, 131072. Eight samples need 2025 * (4 + 8 * 8)
// = 137700 KB, which is too much; four need 2025 * 36 = 72900, which fits.
TEST(VideoMemoryLimits, SamplesHalveUntilTheScreenFitsTheBudget)
{
    const struct
    {
        const char* name;
        bool hasMultiSample;
        float videoMemoryMB;
        int width, height, samples;
        int expected;
    } cases[] = {
        { "256 MB, 1080p, 8 samples halve once", true, 256.0f, 1920, 1080, 8, 4 },
        { "16 MB leaves no budget", true, 16.0f, 1920, 1080, 8, 0 },
        { "no multisampling", false, 4096.0f, 640, 480, 8, 0 },
        { "one sample is none", true, 1024.0f, 640, 480, 1, 0 },
        { "zero samples is none", true, 1024.0f, 640, 480, 0, 0 },
        { "enough memory keeps the request", true, 1024.0f, 640, 480, 8, 8 },
        { "three samples stop after one halving", true, 16.0f, 64, 64, 3, 0 },
        // 8K with 16 samples needs more than 2^31 bytes: figured in 64 bits it is refused.
        { "8K with 16 samples", true, 2048.0f, 7680, 4320, 16, 0 },
    };
    // The caps are shared by the whole program, so the test changes them in place and puts the
    // saved copy back at the end. A failed EXPECT does not leave the function, so the restore
    // still runs.
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    for (const auto& row : cases)
    {
        caps.hasMultiSample = row.hasMultiSample;
        caps.videoMemoryMB = row.videoMemoryMB;
        EXPECT_EQ(ChooseSuitableFSAALevel(row.width, row.height, 4, 4, 4, row.samples), row.expected) << row.name;
    }
    caps = saved;
}

// The rate depends on the vendor and device together: device 0x20 gives 180 under 0x10de and -1
// under 0x1234.
TEST(GraphicsFillrate, KnownDevicesAnswerTheirRateOthersMinusOne)
{
    const struct
    {
        int vendor, device, expected;
    } cases[] = {
        { 0x10de, 0x20, 180 },
        { 0x10de, 0x29, 300 },
        { 0x1002, 0x3151, 1600 },
        { 0x8086, 0x46, 1800 },
        { 0x1039, 0x6351, 600 },
        { 0x1106, 0x3371, 502 },
        { 0x15ad, 0x405, 1000 },
        { 0x10de, 0x1, -1 },
        { 0x1234, 0x20, -1 },
        { 0x10de, 0, -1 },
    };
    for (const auto& row : cases)
        EXPECT_EQ(GetGraphicsPixelFillrate(row.vendor, row.device), row.expected) << std::hex << row.vendor << " " << row.device;
}
