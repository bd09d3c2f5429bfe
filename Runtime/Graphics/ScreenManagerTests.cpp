// The screen manager's request model (what one frame's requests switch, and how often), the
// closest resolution and the merging of display modes into one entry per size.
#include "Runtime/Graphics/ScreenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A surface that records every switch it is asked for.
class CountingScreen : public ScreenManager
{
public:
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        switches.push_back(std::to_string(width) + "x" + std::to_string(height) + (fullscreen ? " full" : " window") + " @" + std::to_string(refreshRate));
        return ScreenManager::SetResolutionImmediate(width, height, fullscreen, refreshRate);
    }
    std::vector<std::string> switches;
};

ScreenManager::Resolutions MakeList(std::initializer_list<ScreenManager::Resolution> entries)
{
    ScreenManager::Resolutions list(kMemUtility);
    for (const ScreenManager::Resolution& entry : entries)
        list.push_back(entry);
    return list;
}
}

TEST(ScreenManager, ARequestWaitsForTheEndOfTheFrameAndSizeWithFullScreenMakeOneSwitch)
{
    CountingScreen screen;
    screen.SetResolutionImmediate(640, 480, false, 0);
    screen.switches.clear();

    screen.RequestResolution(1024, 768, false, 60);
    // The script's full-screen property, set in the same frame, travels with the resolution.
    screen.RequestSetFullscreen(true);
    EXPECT_TRUE(screen.switches.empty());
    EXPECT_EQ(screen.GetWidth(), 640);

    screen.SetRequestedResolution();
    EXPECT_EQ(screen.switches, std::vector<std::string>({ "1024x768 full @60" }));
    EXPECT_EQ(screen.GetRequestedWidth(), -1);
    EXPECT_EQ(screen.GetRequestedFullscreen(), -1);

    // Nothing is left for the next frame.
    screen.SetRequestedResolution();
    EXPECT_EQ(screen.switches.size(), 1u);
}

TEST(ScreenManager, InBatchModeARequestEndsWithTheFrameWithoutASwitch)
{
    // A script's resolution, full-screen or quality change (vSyncCount asks for the resolution
    // it has) made a window and its context in batch mode.
    CountingScreen screen;
    ASSERT_TRUE(screen.SwitchToBatchmode());
    screen.RequestResolution(1024, 768, true, 60);
    screen.SetRequestedResolution();
    screen.RequestSetFullscreen(true);
    screen.SetRequestedResolution();
    EXPECT_TRUE(screen.switches.empty());
    EXPECT_EQ(screen.GetRequestedWidth(), -1);
    EXPECT_EQ(screen.GetRequestedFullscreen(), -1);
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetHeight(), 480);
    EXPECT_FALSE(screen.IsFullScreen());
}

TEST(ScreenManager, AFullScreenRequestAloneSwitchesOnlyWhenTheStateDiffers)
{
    CountingScreen screen;
    screen.SetResolutionImmediate(800, 600, false, 0);
    screen.switches.clear();

    screen.RequestSetFullscreen(false);
    screen.SetRequestedResolution();
    EXPECT_TRUE(screen.switches.empty());
    EXPECT_EQ(screen.GetRequestedFullscreen(), -1);

    // The script property records only a change: true then back to false in one frame leaves
    // the true request, since the second assignment equals the current state.
    screen.RequestSetFullscreen(true);
    screen.SetRequestedResolution();
    EXPECT_EQ(screen.switches, std::vector<std::string>({ "800x600 full @0" }));
}

TEST(ScreenManager, ClosestResolutionTakesTheFirstOfEqualDistances)
{
    const ScreenManager screen;
    struct Case
    {
        const char* name;
        int width;
        int height;
        int expected;
    };
    const ScreenManager::Resolutions list = MakeList({ { 800, 600, 60 }, { 1024, 768, 60 }, { 1280, 1024, 75 } });
    const Case cases[] = {
        // 112 + 84 from both 800 x 600 and 1024 x 768: the smaller, listed first, wins.
        { "tie between two", 912, 684, 0 },
        { "exact", 1024, 768, 1 },
        { "larger than all", 4000, 3000, 2 },
        { "smaller than all", 1, 1, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(screen.FindClosestResolution(list, c.width, c.height), c.expected) << c.name;
    EXPECT_EQ(screen.FindClosestResolution(MakeList({}), 800, 600), -1);
}

TEST(ScreenManager, ModesOfOneSizeMergeByThePreferredRefreshRate)
{
    struct Case
    {
        const char* name;
        int firstRate;
        int secondRate;
        int preferred;
        int expected;
    };
    const Case cases[] = {
        { "no preference keeps the higher rate", 60, 75, 0, 75 },
        { "no preference, higher first", 75, 60, 0, 75 },
        { "preferred rate seen second", 75, 60, 60, 60 },
        { "preferred rate seen first", 60, 75, 60, 60 },
        { "preferred rate missing keeps the first", 75, 60, 50, 75 },
    };
    for (const Case& c : cases)
    {
        ScreenManager::Resolutions list(kMemUtility);
        AddResolutionOrReplace({ 1024, 768, c.firstRate }, list, c.preferred);
        AddResolutionOrReplace({ 800, 600, 60 }, list, c.preferred);
        AddResolutionOrReplace({ 1024, 768, c.secondRate }, list, c.preferred);
        ASSERT_EQ(list.size(), 2u) << c.name;
        EXPECT_EQ(list[0].refreshRate, c.expected) << c.name;
    }
}

TEST(ScreenManager, PlayerSettingsOrientationsMapToScreenOrientations)
{
    ScreenManager screen;
    const ScreenOrientation expected[] = { kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft };
    for (int index = 0; index < 4; ++index)
    {
        screen.SetConcreteOrientationFromPlayerSettings(index);
        EXPECT_EQ(screen.GetScreenOrientation(), expected[index]) << index;
    }
    screen.SetConcreteOrientationFromPlayerSettings(7);
    EXPECT_EQ(screen.GetScreenOrientation(), kLandscapeLeft);
}
