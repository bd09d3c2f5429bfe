// Every internal call of the settings, screen, light-probe, utility, scene-component, display,
// cursor, preference and gizmo classes refuses another thread, naming itself, except the screen's
// size, which any thread may read.
#include "bindings/BindingTestEnvironment.h"

#include <string>

#include "bindings/Graphics/GraphicsScriptsTestUtility.h"

TEST(SettingsBindings, EveryCallButTheScreenSizeRefusesAnotherThreadNamingItself)
{
    ASSERT_NE(nullptr, GraphicsScripts::Image());
    LogRecorder log;
    const char* classes = "RenderSettings QualitySettings Screen LightProbes LightmapSettings GeometryUtility StaticBatchingUtility "
                          "OcclusionArea OcclusionPortal LensFlare Projector Skybox Display Cursor PlayerPrefs Gizmos";
    // 22 + 37 + 24 + 6 + 8 + 2 + 2 + 4 + 2 + 8 + 16 + 2 + 4 + 1 + 10 + 12 calls.
    EXPECT_EQ("160 called", GraphicsScripts::CallText("ThreadCases", "OffMainThread", { MonoStringNew(classes), MonoStringNew("Screen.get_width,Screen.get_height") }));
    int refusals = 0;
    for (const LogRecorder::Entry& entry : log.Entries())
        if (entry.message.find(" can only be called from the main thread.") != std::string::npos && (entry.mode & kError) != 0)
            ++refusals;
    EXPECT_EQ(158, refusals);
    EXPECT_EQ(158u, log.Entries().size());
}
