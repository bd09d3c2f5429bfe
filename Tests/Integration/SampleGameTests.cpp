// The sample game run end to end: the built player in batch mode and in a window on the built
// data folder runs both levels' scripts, logs no error, reports what each part of the first
// level's playground did and quits by itself with status 0 after the quit message; in a window
// its screenshot of the playground matches the reference picture and shows each element. The
// builder writes the data folder without a log line, and the folder's built-in resources files
// answer the fixed table's lookups.
#include <gtest/gtest.h>

#include <sys/stat.h>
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
    ExpectPlaygroundReported(log, false);
    // Nobody asked for a screenshot.
    EXPECT_EQ(log.find("SampleReporter asks for a screenshot"), std::string::npos) << log;
}

// The data folder is written as the build writes it, and nothing is logged: an agent once tried
// to join a navigation mesh's crowd while its scene was being written and warned that there was
// none.
TEST(SampleGame, TheBuilderWritesTheDataFolderWithoutALogLine)
{
    char pattern[] = "/tmp/korva-sample-build-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    ASSERT_EQ(mkdir((folder + "/Data").c_str(), 0755), 0);
    const std::string output = folder + "/output.txt";
    const std::string command = "'" + TestBuildFolder() + "/bin/KorvaSampleBuilder' '" + folder + "/Data' '" + TestSourceFolder()
        + "' /usr/share/doc/libpng-dev/examples/pngtest.png </dev/null >'" + output + "' 2>&1";
    const int status = system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadPlayerLog(output), "");
    EXPECT_TRUE(IsFileCreated(folder + "/Data/mainData"));
    const std::string remove = "rm -rf '" + folder + "'";
    EXPECT_EQ(system(remove.c_str()), 0);
}

namespace
{
// What the camera clears to (the builder's clear colour in 8 bits).
const uint8_t kClearColor[3] = { 41, 61, 102 };

struct PixelRect
{
    int x, y, width, height; // from the picture's top left
};

using PixelTest = bool (*)(const uint8_t* rgb);

bool IsClearColor(const uint8_t* rgb)
{
    return std::abs(rgb[0] - kClearColor[0]) + std::abs(rgb[1] - kClearColor[1]) + std::abs(rgb[2] - kClearColor[2]) <= 6;
}
// The label's text: white in the built-in skin.
bool IsText(const uint8_t* rgb)
{
    return rgb[0] > 180 && rgb[1] > 180 && rgb[2] > 180;
}
// The ball's material: red, lit.
bool IsBallRed(const uint8_t* rgb)
{
    return rgb[0] > 150 && rgb[1] < 60 && rgb[2] < 60;
}
// The fountain's drops: light blue, added over the frame.
bool IsSpray(const uint8_t* rgb)
{
    return rgb[2] > 200 && rgb[1] > 170 && rgb[0] < 230;
}
// The meadow material's green on the terrain.
bool IsMeadowGreen(const uint8_t* rgb)
{
    return rgb[1] > rgb[0] + 40 && rgb[1] > rgb[2] + 40;
}

// How many pixels of the rectangle pass the test, and the box around them.
struct PixelCount
{
    int count = 0;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

PixelCount CountPixels(const PngPixels& picture, const PixelRect& rect, PixelTest test)
{
    PixelCount found;
    for (int y = rect.y; y < rect.y + rect.height; ++y)
    {
        for (int x = rect.x; x < rect.x + rect.width; ++x)
        {
            if (!test(&picture.rgb[((size_t)y * picture.width + x) * 3]))
                continue;
            ++found.count;
            found.left = std::min(found.left, x);
            found.right = std::max(found.right, x);
            found.top = std::min(found.top, y);
            found.bottom = std::max(found.bottom, y);
        }
    }
    return found;
}

const uint8_t* Pixel(const PngPixels& picture, int x, int y)
{
    return &picture.rgb[((size_t)y * picture.width + x) * 3];
}

// The mean and the standard deviation of the luminance over a rectangle of the picture.
void Luminance(const PngPixels& picture, const PixelRect& rect, float& mean, float& deviation)
{
    double sum = 0.0, squares = 0.0;
    int count = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y)
    {
        for (int x = rect.x; x < rect.x + rect.width; ++x)
        {
            const uint8_t* pixel = Pixel(picture, x, y);
            const double value = 0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2];
            sum += value;
            squares += value * value;
            ++count;
        }
    }
    mean = (float)(sum / count);
    deviation = (float)std::sqrt(std::max(0.0, squares / count - (sum / count) * (sum / count)));
}

const PixelRect kWholePicture = { 0, 0, 320, 240 };
}

TEST(SampleGameWindowGL, PlaysInAWindowAndItsScreenshotShowsEveryPartOfThePlayground)
{
    if (getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";
    std::string log;
    PngPixels shot;
    ASSERT_EQ(RunSampleGame(true, log, &shot), 0) << log;
    EXPECT_NE(log.find("OpenGL:\n    Version:  OpenGL 4.5 ["), std::string::npos) << log;
    ExpectBothLevelsPlayedCleanly(log);
    ExpectPlaygroundReported(log, true);
    EXPECT_NE(log.find("SampleReporter asks for a screenshot in "), std::string::npos) << log;
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 240);

    // Against the reference picture, made once with this renderer on Mesa's software rasteriser
    // at the report's frame and checked by eye: a missing texture or light changes whole faces.
    EXPECT_TRUE(MatchesReferenceImage(shot, "SampleGameScreenshot.png", ReferenceTolerance { 24, 0.01, 2.0 }));

    // Checks of their own on the same picture, one per element. The sky is the clear colour.
    EXPECT_TRUE(IsClearColor(Pixel(shot, 0, 0)) && IsClearColor(Pixel(shot, 319, 0)) && IsClearColor(Pixel(shot, 200, 10)));

    // The label "Frame 45" at the top left: white text pixels where it is written, the sky
    // right after it.
    const PixelCount text = CountPixels(shot, { 8, 4, 120, 24 }, IsText);
    EXPECT_GT(text.count, 60) << "no label text";
    EXPECT_GE(text.left, 8);
    EXPECT_LT(text.right, 100) << "the text is as wide as eight letters";
    EXPECT_EQ(CountPixels(shot, { 100, 4, 100, 22 }, IsText).count, 0);
    // The button below it: its panel covers what would be sky.
    EXPECT_LT(CountPixels(shot, { 10, 32, 90, 22 }, IsClearColor).count, 50) << "no button panel";

    // The ball: a red disc resting on the plane, the plane's pixels under it.
    const PixelCount ball = CountPixels(shot, kWholePicture, IsBallRed);
    EXPECT_GT(ball.count, 150) << "no ball";
    EXPECT_LT(ball.right - ball.left, 30) << "one ball, about 20 pixels wide";
    ASSERT_GT(ball.bottom, 0);
    ASSERT_LT(ball.bottom + 5, 240);
    const int ballMiddle = (ball.left + ball.right) / 2;
    EXPECT_GT(ball.bottom, 130) << "the ball lies on the plane, low in the picture";
    EXPECT_FALSE(IsClearColor(Pixel(shot, ballMiddle, ball.bottom + 4))) << "under the ball lies the plane, not the sky";

    // The fountain's drops above its base on the plane, left of the cube, none below the plane.
    const PixelCount spray = CountPixels(shot, { 40, 60, 150, 70 }, IsSpray);
    EXPECT_GT(spray.count, 150) << "no spray";
    EXPECT_LT(spray.top, 100) << "the spray rises";
    EXPECT_EQ(CountPixels(shot, { 0, 190, 320, 50 }, IsSpray).count, 0) << "drops below the plane";

    // The terrain patch: green hills left of the plane.
    const PixelCount meadow = CountPixels(shot, kWholePicture, IsMeadowGreen);
    EXPECT_GT(meadow.count, 2000) << "no terrain";
    EXPECT_LT(meadow.right, 120) << "the terrain lies left of the plane";

    // The texture's pattern (its wood letters on black) on the cube's face towards the camera,
    // where a plain colour would be even.
    float mean, deviation;
    Luminance(shot, { 104, 112, 30, 22 }, mean, deviation);
    EXPECT_GT(deviation, 20.0f) << "the cube's face shows no pattern";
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
