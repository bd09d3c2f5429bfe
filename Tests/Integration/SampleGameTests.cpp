// The sample game run end to end: the built player in batch mode and in a window on the built
// data folder runs both levels' scripts, logs no error and quits by itself with status 0 after
// the quit message; in a window its screenshot of the lit first level matches the reference
// picture. The folder's built-in resources files answer the fixed table's lookups.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Framework/PlayerRun.h"
#include "Tests/Framework/PngPixels.h"
#include "Tests/Framework/ReferenceImage.h"
#include "Tests/Framework/TestBuildFolder.h"
#include "Tests/Integration/SampleGameLogChecks.h"

#ifndef KORVA_SAMPLE_GAME_PLAYER
#error "The sample game test is built with KORVA_SAMPLE_GAME_PLAYER"
#endif

namespace
{
// Runs the sample player with its log in a fresh folder (also its home, for the preferences);
// a bound stops a player that never quits. Batch mode needs no display: the test takes it away.
// In a window (on an X server of its own) the game writes its screenshot into the folder, read
// back into *screenshot.
int RunSampleGame(bool windowed, std::string& log, PngPixels* screenshot = nullptr)
{
    char pattern[] = "/tmp/korva-sample-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return -1;
    const std::string folder = pattern;
    const std::string logFile = folder + "/player.log";
    const std::string screenshotFile = folder + "/screenshot.png";
    const std::string environment = windowed ? "env HOME='" + folder + "' " + OwnDisplayCommand()
                                             : "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR HOME='" + folder + "'";
    const std::string options = windowed ? "-screenshot '" + screenshotFile + "'" : "-batchmode";
    const std::string command = environment + " timeout 60 '" KORVA_SAMPLE_GAME_PLAYER "' " + options + " -logfile '" + logFile + "' </dev/null >/dev/null 2>&1";
    const int status = RunPlayerCommand(command, logFile, log);
    if (screenshot != nullptr)
    {
        EXPECT_TRUE(ReadPng(screenshotFile, *screenshot)) << "no screenshot in " << screenshotFile;
    }
    const std::string remove = "rm -rf '" + folder + "'";
    EXPECT_EQ(system(remove.c_str()), 0);
    return status;
}
}

TEST(SampleGame, RunsBothLevelsWithoutAnErrorAndQuitsWithStatusZeroAfterTheQuitMessage)
{
    std::string log;
    ASSERT_EQ(RunSampleGame(false, log), 0) << log;
    // Without a display the device is made on a headless context, and says so; nothing looks for a
    // display server, which would complain of the missing XDG_RUNTIME_DIR.
    EXPECT_NE(log.find("OpenGL:\n    Version:  OpenGL 4.5 ["), std::string::npos) << log;
    ExpectBothLevelsPlayedCleanly(log);
    // Nobody asked for a screenshot.
    EXPECT_EQ(log.find("SampleTurner asks for a screenshot"), std::string::npos) << log;
}

namespace
{
// The reference picture of the first level at the screenshot's frame, made once with this
// renderer on Mesa's software rasteriser and checked by eye.
// What the camera clears to (the builder's clear colour in 8 bits).
const uint8_t kClearColor[3] = { 41, 61, 102 };

struct PixelRect
{
    int x, y, width, height; // from the picture's top left
};
// Inside the cube's face towards the sun (on its left) and its face away from it (on its right)
// at the screenshot's frame.
const PixelRect kLitFace = { 100, 112, 12, 28 };
const PixelRect kShadedFace = { 124, 114, 22, 26 };

// The mean and the standard deviation of the luminance over a rectangle of the picture.
void Luminance(const PngPixels& picture, const PixelRect& rect, float& mean, float& deviation)
{
    double sum = 0.0, squares = 0.0;
    int count = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y)
    {
        for (int x = rect.x; x < rect.x + rect.width; ++x)
        {
            const uint8_t* pixel = &picture.rgb[((size_t)y * picture.width + x) * 3];
            const double value = 0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2];
            sum += value;
            squares += value * value;
            ++count;
        }
    }
    mean = (float)(sum / count);
    deviation = (float)std::sqrt(std::max(0.0, squares / count - (sum / count) * (sum / count)));
}
}

TEST(SampleGameWindowGL, PlaysInAWindowAndItsScreenshotShowsTheLitTexturedScene)
{
    if (getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";
    std::string log;
    PngPixels shot;
    ASSERT_EQ(RunSampleGame(true, log, &shot), 0) << log;
    EXPECT_NE(log.find("OpenGL:\n    Version:  OpenGL 4.5 ["), std::string::npos) << log;
    ExpectBothLevelsPlayedCleanly(log);
    EXPECT_NE(log.find("SampleTurner asks for a screenshot in "), std::string::npos) << log;
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 240);

    // Against the reference: a missing texture or light changes whole faces.
    EXPECT_TRUE(MatchesReferenceImage(shot, "SampleGameScreenshot.png", ReferenceTolerance { 24, 0.01, 2.0 }));

    // Checks of their own on the same picture: the clear colour in a corner, the cube's face
    // towards the sun brighter than the one away from it, and the texture's pattern (its wood
    // letters on black) on the lit face, where a plain colour would be even.
    const uint8_t* corner = &shot.rgb[0];
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(corner[c], kClearColor[c], 2) << "channel " << c;
    float litMean, litDeviation, shadedMean, shadedDeviation;
    Luminance(shot, kLitFace, litMean, litDeviation);
    Luminance(shot, kShadedFace, shadedMean, shadedDeviation);
    EXPECT_GT(litMean, shadedMean * 2.0f) << "lit " << litMean << ", shaded " << shadedMean;
    EXPECT_GT(litDeviation, 20.0f) << "the lit face shows no pattern";
}

namespace
{
class SampleGameResources : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        // The built-in font opens its embedded face when it loads.
        Font::InitializeClass();
        BuiltinResourceManager::StaticInitialize();
        // The folder of the sample's player is the contents folder the start-up maps the file in.
        AddPathRemapsForBuiltinResources(KORVA_SAMPLE_GAME_DIR);
        BuiltinResourceManager::InitializeAllResources();
    }

    void TearDown() override
    {
        BuiltinResourceManager::StaticDestroy();
        for (int instanceID : m_Loaded)
        {
            if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
                DestroySingleObject(object);
        }
        Font::CleanupClass();
        ObjectRegistryFixture::TearDown();
    }

    std::vector<int> m_Loaded;
};
}

TEST_F(SampleGameResources, EveryTableRowOfAnEngineAssetClassLoadsUnderItsName)
{
    int found = 0;
    int withText = 0;
    for (const BuiltinResourceManager::Resource& row : GetBuiltinResourceManager().GetResources())
    {
        // Script components and script assets need the script runtime; the player tests cover them.
        if (row.classID == -1 || row.classID == kMonoBehaviourClassID || row.classID == kMonoScriptClassID)
            continue;
        Object* object = GetBuiltinResourceManager().GetResource(row.classID, row.name);
        ASSERT_NE(object, nullptr) << row.name << " " << Object::ClassIDToString(row.classID);
        m_Loaded.push_back(object->GetInstanceID());
        EXPECT_EQ(object->GetClassID(), row.classID) << row.name;
        if (row.classID == kShaderClassID)
        {
            // A shader goes by the name its text declares; without a device its text waits to
            // be parsed, and the row's name is the stored one.
            EXPECT_TRUE(static_cast<Shader*>(object)->NeedsParsing()) << row.name;
            EXPECT_STREQ(static_cast<NamedObject*>(object)->NamedObject::GetName(), row.name);
            // A row with a text in the source tree carries it.
            std::string text;
            if (ReadStringFromFile(&text, TestSourceFolder() + "/Runtime/Misc/BuiltinShaders/" + row.name))
            {
                EXPECT_EQ(std::string(static_cast<Shader*>(object)->GetScript().c_str()), text) << row.name;
                ++withText;
            }
        }
        else
        {
            EXPECT_STREQ(object->GetName(), row.name);
        }
        ++found;
    }
    EXPECT_GT(found, 0);
    EXPECT_GT(withText, 0);
}

// Spot lights without a cookie take this one: lit in the middle, dark all along its clamped
// border so that nothing outside the cone is lit.
TEST_F(SampleGameResources, TheDefaultSpotCookieIsARoundSpotWithADarkBorder)
{
    Texture2D* cookie = dynamic_cast<Texture2D*>(GetBuiltinResourceManager().GetResource(kTexture2DClassID, "Soft.psd"));
    ASSERT_NE(cookie, nullptr);
    m_Loaded.push_back(cookie->GetInstanceID());
    const int size = cookie->GetDataWidth();
    ASSERT_GT(size, 8);
    ASSERT_EQ(cookie->GetDataHeight(), size) << "spot cookies are square";
    ASSERT_EQ(cookie->GetTextureFormat(), kTexFormatAlpha8);
    ASSERT_NE(cookie->GetRawImageData(), nullptr);
    EXPECT_EQ(cookie->GetSettings().m_WrapMode, 1) << "clamped";
    const uint8_t* alpha = cookie->GetRawImageData();
    EXPECT_EQ(alpha[(size / 2) * size + size / 2], 255);
    int litBorderTexels = 0;
    for (int i = 0; i < size; ++i)
        for (int texel : { i, (size - 1) * size + i, i * size, i * size + size - 1 })
            litBorderTexels += alpha[texel] != 0 ? 1 : 0;
    EXPECT_EQ(litBorderTexels, 0);
}

TEST_F(SampleGameResources, TheExtraFileHoldsTheDiffuseShaderWithItsText)
{
    // Stored references reach the file under its lower-case name, in the data folder (which the
    // start-up makes the current one; here it is named in full).
    GetPersistentManager().SetPathRemap("resources/korva_builtin_extra", "");
    GetPersistentManager().SetPathRemap("resources/korva_builtin_extra", KORVA_SAMPLE_GAME_DIR "/Data/Resources/korva_builtin_extra");
    const int instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID("resources/korva_builtin_extra", 1);
    Shader* diffuse = PPtr<Shader>(instanceID);
    ASSERT_NE(diffuse, nullptr);
    m_Loaded.push_back(instanceID);
    std::string text;
    ASSERT_TRUE(ReadStringFromFile(&text, TestSourceFolder() + "/Runtime/Misc/BuiltinExtraShaders/Normal-Diffuse.shader"));
    EXPECT_EQ(std::string(diffuse->GetScript().c_str()), text);
    EXPECT_STREQ(diffuse->GetName(), "Diffuse");
}
