// The test fixture of OpenGL tests that draw a lit scene through a camera: the device, a lit
// scene started in a folder of the test's own, frames read back, and no line logged (a scene
// set up as a player's has nothing missing or refused).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/LitSceneFixture.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Tests/Framework/TestLogCapture.h"

class LitSceneGLTest : public GfxDeviceGLTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        const std::string contents = testing::TempDir() + test->test_suite_name() + "_" + std::to_string(getpid()) + "_" + test->name();
        log.Clear();
        ASSERT_TRUE(scene.Start(contents, kSize, 8)) << scene.Failure();
    }

    void TearDown() override
    {
        if (m_Skipped)
            return;
        for (const std::string& line : log.GetLines())
            ADD_FAILURE() << "logged: " << line;
        scene.Finish();
        GfxDeviceGLTest::TearDown();
    }

    // One frame of the scene through the rendering path, read back.
    std::vector<uint8_t> RenderFrame(int path)
    {
        scene.RenderFrame(path);
        std::vector<uint8_t> image;
        EXPECT_TRUE(scene.CaptureFrame(image));
        return image;
    }

    TestLogCapture log;
    LitSceneFixture scene;
};
