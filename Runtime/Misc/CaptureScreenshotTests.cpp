// Screenshots: the pending request (one at a time, an absolute path, a clamped factor) and taking
// it on a device whose back-buffer reads tell the passes apart: the PNG written, the interleaving
// of super-size passes, the camera offsets, the state put back, and failed reads and allocations.
#include "Runtime/Misc/CaptureScreenshot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraRenderingTestFixture.h"
#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Utilities/AddressSanitizer.h"
#include "Tests/Framework/PngPixels.h"
#include "Tests/Framework/TestLogCapture.h"

// Runs the request and capture functions end to end and judges them by the getters, the log and
// the PNG read back from disk. The capture tests swap in a device that stamps the number of the
// read into its pixels, so a pixel in the file tells which pass it came from and which work pixel
// it was. The last fixture draws a real picture with OpenGL to check which way up the file is. The
// pending request is global and outlives a test, so a test that takes a shot queues its own first.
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
        // Nothing clears the request between rows, so each row also shows that a new request
        // replaces both the path and the factor of the one before. Factor 1 is kept as 1, although
        // the capture treats it like 0.
        QueueScreenshot(row.path, row.superSize);
        EXPECT_TRUE(IsScreenshotQueued()) << row.path;
        EXPECT_EQ(row.queuedPath, GetQueuedScreenshotPath()) << row.path;
        EXPECT_EQ(row.queuedSuperSize, GetQueuedScreenshotSuperSize()) << row.path;
    }
    // The checks above are EXPECTs, which do not leave the function, so the directory is put back
    // even after a mismatch.
    File::SetCurrentDirectory(savedDirectory);
}

namespace
{
// Each read of the back buffer fills pixel (column c, row r) with (read number, c, r, 200); the
// read numbered failAtRead fails, and onRead sees the engine's state at every read.
class ScreenshotDevice : public RecordingGfxDevice
{
public:
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override
    {
        Record(Format("CaptureScreenshot %d %d %d %d", left, bottom, width, height));
        // Counted before the failure test, so a failed read is included: with failAtRead 8 the
        // count ends at 9.
        const int read = reads++;
        // Runs while the shot is still in progress, after the cameras of this pass were rendered
        // and before the saved state is put back.
        if (onRead)
            onRead(read);
        if (read == failAtRead)
            return false;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
            {
                // Rows follow each other without padding, 4 bytes a pixel, which is the layout the
                // capture code allocates and copies from.
                uint8_t* pixel = rgba32 + ((size_t)r * width + c) * 4;
                // One byte is just enough: the largest factor, 16, makes 256 reads, numbered 0 to
                // 255.
                pixel[0] = (uint8_t)read;
                pixel[1] = (uint8_t)c;
                pixel[2] = (uint8_t)r;
                pixel[3] = 200;
            }
        return true;
    }

    // A capture does not reset this, so tests that take several shots set it to 0 before each one.
    // The read number in the pixels starts again with it.
    int reads = 0;
    // Reads are numbered from 0, so -1 matches none and every read succeeds.
    int failAtRead = -1;
    std::function<void(int)> onRead;
};

class ScreenshotCaptureTest : public CameraRenderFixture
{
protected:
    void SetUp() override
    {
        CameraRenderFixture::SetUp();
        SetGfxDevice(&shotDevice);
        // The origin is not zero and all four numbers differ, so a swapped or dropped argument
        // shows up in the recorded call. Width 4 and height 2 also tell columns from rows.
        GetRenderManager().SetWindowRect(Rectf(3.0f, 5.0f, 4.0f, 2.0f));
        char folderTemplate[] = "/tmp/korva-screenshot-XXXXXX";
        // mkdtemp writes the final name over the X's, so the template has to be a writable array
        // and not a string literal.
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        folder = folderTemplate;
        m_SavedDirectory = File::GetCurrentDirectory();
        TextureSettings::GetAnisoLimits(m_SavedMinAniso, m_SavedMaxAniso);
    }

    void TearDown() override
    {
        TextureSettings::SetAnisoLimits(m_SavedMinAniso, m_SavedMaxAniso);
        // Comes before the folder is removed, because a test may have made that folder the current
        // directory.
        File::SetCurrentDirectory(m_SavedDirectory);
        // rmdir removes only an empty folder, so each file name a test may have written is
        // unlinked first. For a name that was not written unlink just fails, and the result is
        // ignored.
        for (const char* name : { "first.png", "second.png", "shot.png" })
            unlink(PathOf(name).c_str());
        rmdir(folder.c_str());
        CameraRenderFixture::TearDown();
    }

    std::string PathOf(const char* name) const { return folder + "/" + name; }

    static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

    ScreenshotDevice shotDevice;
    std::string folder;
    std::string m_SavedDirectory;
    int m_SavedMinAniso = 1;
    int m_SavedMaxAniso = 16;
};
}

TEST_F(ScreenshotCaptureTest, OnlyTheSecondOfTwoRequestsInAFrameIsWrittenAndTheRequestIsTakenOnce)
{
    QueueScreenshot(PathOf("first.png"), 0);
    QueueScreenshot(PathOf("second.png"), 0);
    UpdateCaptureScreenshot();
    EXPECT_FALSE(Exists(PathOf("first.png")));
    ASSERT_TRUE(Exists(PathOf("second.png")));
    EXPECT_FALSE(IsScreenshotQueued());

    // The window's origin and size, truncated, are what is read; alpha does not reach the file.
    EXPECT_EQ(shotDevice.reads, 1);
    // The trace is searched, not compared as a whole, since the device may have recorded other
    // calls too.
    EXPECT_NE(std::find(shotDevice.trace.begin(), shotDevice.trace.end(), "CaptureScreenshot 3 5 4 2"), shotDevice.trace.end());
    PngPixels png;
    ASSERT_TRUE(ReadPng(PathOf("second.png"), png));
    EXPECT_FALSE(png.hasAlpha);
    ASSERT_EQ(png.width, 4);
    ASSERT_EQ(png.height, 2);
    // The device put the column in green and the row in blue, so pixel (3, 1) must hold 3 and 1.
    // This catches a slip in the in-place move from 4 bytes to 3, which would shift later pixels
    // the most.
    EXPECT_EQ(png.At(3, 1)[1], 3);
    EXPECT_EQ(png.At(3, 1)[2], 1);

    // With the path cleared by the first call, this one returns before it reaches the device, so
    // the count stays at 1.
    UpdateCaptureScreenshot();
    EXPECT_EQ(shotDevice.reads, 1);
}

TEST_F(ScreenshotCaptureTest, ARelativeNameLandsInTheCurrentDirectory)
{
    // The name is made absolute when it is queued, not when the shot is taken, so the directory
    // must be set before QueueScreenshot.
    File::SetCurrentDirectory(folder);
    QueueScreenshot("shot.png", 0);
    UpdateCaptureScreenshot();
    EXPECT_TRUE(Exists(PathOf("shot.png")));
}

TEST_F(ScreenshotCaptureTest, AFileThatCannotBeWrittenIsReportedAndTheRequestIsDropped)
{
    TestLogCapture log;
    // The folder "missing" is not created, so all four passes of factor 2 succeed and only the PNG
    // write fails. That is why the "store" message is expected and the "capture" one is not.
    QueueScreenshot(PathOf("missing/shot.png"), 2);
    UpdateCaptureScreenshot();
    EXPECT_EQ(log.Count("Failed to store screen shot"), 1);
    EXPECT_EQ(log.Count("Failed to capture screen shot"), 0);
    EXPECT_FALSE(IsScreenshotQueued());
}

TEST_F(ScreenshotCaptureTest, TheFactorSetsTheSizeAndTheNumberOfPasses)
{
    const struct
    {
        int superSize;
        // The n the capture really uses: 0 and 1 both give one plain read, and 17 is clamped to
        // 16, which gives a 64 x 32 image from 256 reads.
        int factor;
    } cases[] = { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 17, 16 } };
    for (const auto& row : cases)
    {
        shotDevice.reads = 0;
        QueueScreenshot(PathOf("shot.png"), row.superSize);
        UpdateCaptureScreenshot();
        PngPixels png;
        ASSERT_TRUE(ReadPng(PathOf("shot.png"), png)) << "super size " << row.superSize;
        EXPECT_EQ(png.width, 4 * row.factor) << "super size " << row.superSize;
        EXPECT_EQ(png.height, 2 * row.factor) << "super size " << row.superSize;
        EXPECT_EQ(shotDevice.reads, row.factor * row.factor) << "super size " << row.superSize;
        // Without this, a later row whose shot wrote nothing could pass on the file left by the
        // row before.
        unlink(PathOf("shot.png").c_str());
    }
}

TEST_F(ScreenshotCaptureTest, SuperSizePassesInterleaveColumnOffsetsInsideRowOffsets)
{
    for (const int n : { 2, 3 })
    {
        // The pixels carry the read number, which equals the pass number only if each shot starts
        // at 0.
        shotDevice.reads = 0;
        QueueScreenshot(PathOf("shot.png"), n);
        UpdateCaptureScreenshot();
        PngPixels png;
        ASSERT_TRUE(ReadPng(PathOf("shot.png"), png));
        ASSERT_EQ(png.width, 4 * n);
        ASSERT_EQ(png.height, 2 * n);
        // Output pixel (c * n + i, r * n + j) is work pixel (c, r) of pass j * n + i.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c)
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i)
                    {
                        // For n = 3, output pixel (7, 4) is c = 2, i = 1, r = 1, j = 1: pass 1 * 3
                        // + 1 = 4, so it must hold (4, 2, 1).
                        const uint8_t* pixel = png.At(c * n + i, r * n + j);
                        ASSERT_EQ(pixel[0], j * n + i) << "n " << n << " at (" << c * n + i << ", " << r * n + j << ")";
                        ASSERT_EQ(pixel[1], c);
                        ASSERT_EQ(pixel[2], r);
                    }
        if (n == 2)
        {
            EXPECT_EQ(png.At(1, 0)[0], 1) << "(1, 0) comes from column offset 1, row offset 0";
        }
    }
}

TEST_F(ScreenshotCaptureTest, SuperSizePassesOffsetTheCamerasAndSharpenTexturesThenPutEverythingBack)
{
    Camera* perspective = MakeCamera("perspective");
    perspective->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    Camera* orthographic = MakeCamera("orthographic", 1.0f);
    orthographic->SetOrthographic(true);
    orthographic->SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    // A script's own projection is the base of the offsets and is kept.
    Camera* scripted = MakeCamera("scripted", 2.0f);
    Matrix4x4f scriptedProjection;
    // The matrix is orthographic while the camera itself stays a perspective one. The offset code
    // goes by the camera's setting, not by the matrix, so the change is expected in elements 8 and
    // 9, not 12 and 13.
    scriptedProjection.SetOrtho(-2.0f, 2.0f, -1.0f, 1.0f, 0.5f, 50.0f);
    scripted->SetProjectionMatrix(scriptedProjection);
    GetRenderManager().AddRemoveCamerasDelayed();
    // The capture saves and offsets only the cameras in this list, so one that is absent would
    // fail the checks below for the wrong reason.
    ASSERT_EQ(GetRenderManager().GetOnscreenCameras().size(), 3u);

    Texture2D* mipmapped = Make<Texture2D>(kTexture2DClassID);
    mipmapped->Reset();
    ASSERT_TRUE(mipmapped->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask, 1));
    mipmapped->GetSettings().m_MipBias = 0.25f;
    Texture2D* flat = Make<Texture2D>(kTexture2DClassID);
    flat->Reset();
    ASSERT_TRUE(flat->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
    flat->GetSettings().m_MipBias = 0.5f;
    // Differs from the 16, 16 set during the capture, and the two values differ from each other,
    // so a restore that is skipped or swapped is seen.
    TextureSettings::SetAnisoLimits(2, 9);

    const Matrix4x4f perspectiveBase = perspective->GetProjectionMatrix();
    const Matrix4x4f orthographicBase = orthographic->GetProjectionMatrix();
    const Rectf perspectiveViewport = perspective->GetNormalizedViewportRect();
    const Rectf orthographicViewport = orthographic->GetNormalizedViewportRect();

    // Each camera covers 2 x 2 pixels of the 4 x 2 window, so one pixel is 1.0 in clip units.
    const int n = 4;
    shotDevice.onRead = [&](int read) {
        // Inverts read = j * n + i. Read 6 with n = 4 is i = 2, j = 1, so dx = 0 and dy = -0.25;
        // the offsets run from -0.5 to 0.25.
        const float dx = (float)(read % n) / n - 0.5f;
        const float dy = (float)(read / n) / n - 0.5f;
        const float* p = perspective->GetProjectionMatrix().GetPtr();
        EXPECT_NEAR(p[8], perspectiveBase.GetPtr()[8] + dx, 1e-5f) << "read " << read;
        EXPECT_NEAR(p[9], perspectiveBase.GetPtr()[9] + dy, 1e-5f) << "read " << read;
        const float* o = orthographic->GetProjectionMatrix().GetPtr();
        EXPECT_NEAR(o[12], orthographicBase.GetPtr()[12] - dx, 1e-5f) << "read " << read;
        EXPECT_NEAR(o[13], orthographicBase.GetPtr()[13] - dy, 1e-5f) << "read " << read;
        // The scripted camera is a perspective one covering the whole 4 x 2 window.
        const float* s = scripted->GetProjectionMatrix().GetPtr();
        // This camera is 4 pixels wide, so half its width is 2 and a pixel is 0.5 in clip units:
        // read 0, with dx = -0.5, changes element 8 by -0.25. Half its height is 1, so dy is not
        // scaled.
        EXPECT_NEAR(s[8], scriptedProjection.GetPtr()[8] + dx / 2.0f, 1e-5f) << "read " << read;
        EXPECT_NEAR(s[9], scriptedProjection.GetPtr()[9] + dy, 1e-5f) << "read " << read;
        // The bias drops by 1 plus log2(4) = 2, giving -2.75. It is the same at every read, so the
        // change is made once per shot and does not add up over the passes.
        EXPECT_FLOAT_EQ(mipmapped->GetSettings().m_MipBias, 0.25f - 1.0f - 2.0f);
        // A texture without mips keeps its bias.
        EXPECT_FLOAT_EQ(flat->GetSettings().m_MipBias, 0.5f);
        int minAniso = 0, maxAniso = 0;
        TextureSettings::GetAnisoLimits(minAniso, maxAniso);
        EXPECT_EQ(minAniso, 16);
        EXPECT_EQ(maxAniso, 16);
    };
    QueueScreenshot(PathOf("shot.png"), n);
    UpdateCaptureScreenshot();
    EXPECT_EQ(shotDevice.reads, n * n);
    EXPECT_TRUE(Exists(PathOf("shot.png")));

    // Equal matrices would not be enough: a camera left with an explicit projection would no
    // longer work it out from its own settings. The two that started implicit must be so again,
    // and the scripted one must not.
    EXPECT_TRUE(perspective->IsImplicitProjectionMatrix());
    EXPECT_TRUE(orthographic->IsImplicitProjectionMatrix());
    EXPECT_FALSE(scripted->IsImplicitProjectionMatrix());
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_FLOAT_EQ(perspective->GetProjectionMatrix().GetPtr()[k], perspectiveBase.GetPtr()[k]) << k;
        EXPECT_FLOAT_EQ(orthographic->GetProjectionMatrix().GetPtr()[k], orthographicBase.GetPtr()[k]) << k;
        EXPECT_FLOAT_EQ(scripted->GetProjectionMatrix().GetPtr()[k], scriptedProjection.GetPtr()[k]) << k;
    }
    EXPECT_EQ(perspective->GetNormalizedViewportRect(), perspectiveViewport);
    EXPECT_EQ(orthographic->GetNormalizedViewportRect(), orthographicViewport);
    EXPECT_FLOAT_EQ(mipmapped->GetSettings().m_MipBias, 0.25f);
    EXPECT_FLOAT_EQ(flat->GetSettings().m_MipBias, 0.5f);
    int minAniso = 0, maxAniso = 0;
    TextureSettings::GetAnisoLimits(minAniso, maxAniso);
    EXPECT_EQ(minAniso, 2);
    EXPECT_EQ(maxAniso, 9);
}

TEST_F(ScreenshotCaptureTest, AFailedReadWritesNothingAndPutsTheStateBack)
{
    Camera* camera = MakeCamera("camera");
    GetRenderManager().AddRemoveCamerasDelayed();
    const Matrix4x4f base = camera->GetProjectionMatrix();
    TextureSettings::SetAnisoLimits(2, 9);
    const struct
    {
        const char* name;
        int superSize;
        // Counted from 0, so 8 is the last of the nine passes of factor 3. A failure at 0 must
        // stop both loops, leaving one read and not nine.
        int failAtRead;
        int reads;
    } cases[] = {
        { "normal size", 0, 0, 1 },
        { "first super-size pass", 3, 0, 1 },
        { "last super-size pass", 3, 8, 9 },
    };
    for (const auto& row : cases)
    {
        shotDevice.reads = 0;
        shotDevice.failAtRead = row.failAtRead;
        // Made anew for each row, so the count of 1 below is for this shot alone.
        TestLogCapture log;
        QueueScreenshot(PathOf("shot.png"), row.superSize);
        UpdateCaptureScreenshot();
        EXPECT_EQ(log.Count("Failed to capture screen shot"), 1) << row.name;
        EXPECT_EQ(shotDevice.reads, row.reads) << row.name;
        EXPECT_FALSE(Exists(PathOf("shot.png"))) << row.name;
        EXPECT_FALSE(IsScreenshotQueued()) << row.name;
        EXPECT_TRUE(camera->IsImplicitProjectionMatrix()) << row.name;
        EXPECT_FLOAT_EQ(camera->GetProjectionMatrix().GetPtr()[8], base.GetPtr()[8]) << row.name;
        int minAniso = 0, maxAniso = 0;
        TextureSettings::GetAnisoLimits(minAniso, maxAniso);
        EXPECT_EQ(minAniso, 2) << row.name;
        EXPECT_EQ(maxAniso, 9) << row.name;
    }
}

TEST_F(ScreenshotCaptureTest, AnImageTooLargeToHaveFailsTheShotBeforeAnythingIsRendered)
{
    // 4 * w * h * n^2 bytes: the first row is 2^48 bytes, 0 in 32 bits; all are beyond the
    // address space or do not fit an image row.
    const struct
    {
        const char* name;
        Rectf window;
        int superSize;
        // Whether the size passes the row and height checks and so reaches the allocator. In the
        // second row 300000000 * 2 * 4 is 2.4 billion bytes, above INT_MAX, and the request is
        // turned down before that.
        bool allocates;
    } cases[] = {
        { "2^48 bytes, zero in 32 bits", Rectf(0.0f, 0.0f, 524288.0f, 524288.0f), 16, true },
        { "rows of more than 2 GiB", Rectf(0.0f, 0.0f, 300000000.0f, 4.0f), 2, false },
        { "beyond the address space", Rectf(0.0f, 0.0f, 30000000.0f, 1000000000.0f), 2, true },
    };
    MakeCamera("camera");
    GetRenderManager().AddRemoveCamerasDelayed();
    for (const auto& row : cases)
    {
#if KORVA_ADDRESS_SANITIZER
        // The sanitizer's heap stops the process on a request this large instead of failing it.
        if (row.allocates)
            continue;
#endif
        GetRenderManager().SetWindowRect(row.window);
        shotDevice.reads = 0;
        TestLogCapture log;
        QueueScreenshot(PathOf("shot.png"), row.superSize);
        UpdateCaptureScreenshot();
        EXPECT_EQ(log.Count("Failed to capture screen shot"), 1) << row.name;
        // The large output buffer is asked for before the first pass, so a failure there leaves
        // the device unread.
        EXPECT_EQ(shotDevice.reads, 0) << row.name;
        EXPECT_FALSE(Exists(PathOf("shot.png"))) << row.name;
        EXPECT_FALSE(IsScreenshotQueued()) << row.name;
    }
}

namespace
{
// The OpenGL device's back buffer: a red quad over the upper left quarter of a blue clear.
class CaptureScreenshotGL : public GfxDeviceGLTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        // A return inside the base SetUp does not leave this one, so a skipped or failed device
        // has to be checked for before anything is drawn.
        if (m_Skipped || HasFatalFailure())
            return;
        m_SavedWindow = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, (float)kSize, (float)kSize));
        char folderTemplate[] = "/tmp/korva-screenshot-gl-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        path = std::string(folderTemplate) + "/shot.png";
        ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
        const float red[4] = { 1.0f, 0.0f, 0.0f, 1.0f };
        DrawQuad(-1.0f, 0.0f, 0.0f, 1.0f, 0.0f, red);
    }

    void TearDown() override
    {
        // Mirrors the early return in SetUp: when skipped, no window was saved and no folder was
        // made.
        if (!m_Skipped)
        {
            GetRenderManager().SetWindowRect(m_SavedWindow);
            unlink(path.c_str());
            rmdir(path.substr(0, path.rfind('/')).c_str());
        }
        GfxDeviceGLTest::TearDown();
    }

    std::string path;
    Rectf m_SavedWindow;
};
}

TEST_F(CaptureScreenshotGL, TheBackBufferIsWrittenUprightAtEachFactor)
{
    // Factor 1 takes the plain path and 2 the interleaving one, so both are checked for the same
    // orientation.
    for (const int n : { 1, 2 })
    {
        QueueScreenshot(path, n);
        UpdateCaptureScreenshot();
        PngPixels png;
        ASSERT_TRUE(ReadPng(path, png)) << "factor " << n;
        ASSERT_EQ(png.width, kSize * n);
        ASSERT_EQ(png.height, kSize * n);
        // The file's first row is the picture's top: the red quarter is at its start.
        const uint8_t* topLeft = &png.rgb[0];
        // Three bytes from the end is the last RGB triple, the bottom right pixel of the picture.
        const uint8_t* bottomRight = &png.rgb[png.rgb.size() - 3];
        EXPECT_EQ(topLeft[0], 255) << "factor " << n;
        EXPECT_EQ(topLeft[2], 0) << "factor " << n;
        EXPECT_EQ(bottomRight[0], 0) << "factor " << n;
        EXPECT_EQ(bottomRight[2], 255) << "factor " << n;
        // Each factor keeps the edge of the quad at the middle of the picture.
        EXPECT_EQ(png.At(kSize * n / 2 - 1, kSize * n - 1)[0], 255) << "factor " << n;
        // At counts rows from the bottom, unlike the rgb array, so row kSize * n - 1 is the top
        // one. The columns on either side of the middle must differ, which would fail if the
        // passes were shifted by even one output pixel.
        EXPECT_EQ(png.At(kSize * n / 2, kSize * n - 1)[0], 0) << "factor " << n;
        EXPECT_EQ(png.At(0, kSize * n / 2)[0], 255) << "factor " << n;
        EXPECT_EQ(png.At(0, kSize * n / 2 - 1)[0], 0) << "factor " << n;
    }
}
