// The immediate shapes and the matrix stack on a recording device.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/MatrixStack.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Draws the immediate shapes and works the matrix stack while a recording device notes each call
// as a line of text and a log handler collects the messages in this list. The fixture empties the
// list and installs both before each test, and removes both afterwards. The tests then compare
// trace lines or count messages.
std::vector<std::string> gHelperLog;

bool CaptureHelperLog(LogType, const char* format, va_list args)
{
    char line[1024];
    vsnprintf(line, sizeof(line), format, args);
    gHelperLog.push_back(line);
    return true;
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
int HelperLogCount(const std::string& text)
{
    int count = 0;
    for (const std::string& line : gHelperLog)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

class DrawHelpers : public testing::Test
{
protected:
    void SetUp() override
    {
        gHelperLog.clear();
        SetLogEntryHandler(CaptureHelperLog);
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // The device is a member of the fixture and is destroyed after this, so the global pointer
        // must be cleared first.
        SetGfxDevice(nullptr);
        SetLogEntryHandler(nullptr);
    }

    std::vector<std::string> Lines(const std::string& prefix) const { return device.TraceLinesStartingWith(prefix); }

    RecordingGfxDevice device;
};
}

TEST_F(DrawHelpers, CubeCornersLieAtPlusMinusSize)
{
    device.ImmediateShape(0, 0, 0, 1, GfxDevice::kShapeCube);
    const std::vector<std::string> vertices = Lines("ImmediateVertex");
    // Six faces with four corners each.
    ASSERT_EQ(vertices.size(), 24u);
    EXPECT_EQ(vertices[0], "ImmediateVertex 1 -1 -1");
    EXPECT_EQ(vertices[4], "ImmediateVertex -1 -1 1");
    EXPECT_EQ(vertices[23], "ImmediateVertex 1 1 1");
    EXPECT_EQ(Lines("ImmediateBegin"), std::vector<std::string>{ "ImmediateBegin 2" });
    EXPECT_EQ(Lines("ImmediateNormal"), std::vector<std::string>{ "ImmediateNormal 0 0 0" });

    // Every face is a square of side 2 · size around the centre.
    device.trace.clear();
    device.ImmediateShape(5, 0, 0, 0.5f, GfxDevice::kShapeCube);
    EXPECT_EQ(Lines("ImmediateVertex")[0], "ImmediateVertex 5.5 -0.5 -0.5");
}

TEST_F(DrawHelpers, SphereIsADodecahedronOf108Vertices)
{
    device.ImmediateShape(0, 0, 0, 1, GfxDevice::kShapeSphere);
    const std::vector<std::string> vertices = Lines("ImmediateVertex");
    // Twelve pentagons, each a fan of three triangles: 12 · 3 · 3 = 108. The second pentagon
    // therefore starts at vertex 9.
    ASSERT_EQ(vertices.size(), 108u);
    EXPECT_EQ(Lines("ImmediateBegin"), std::vector<std::string>{ "ImmediateBegin 0" });
    // The expected text comes from the same float product, about 0.7639 for x, so that rounding
    // and %g agree with the trace.
    EXPECT_EQ(vertices[0], Format("ImmediateVertex %g 0 %g", 0.607f * 1.258408f, 0.795f * 1.258408f));
    // The first fan of the second pentagon (0, 5, 6).
    EXPECT_EQ(vertices[9], vertices[0]);
    EXPECT_EQ(vertices[10], Format("ImmediateVertex %g 0 %g", 0.982f * 1.258408f, 0.188f * 1.258408f));
}

TEST_F(DrawHelpers, UnknownShapesDrawNothing)
{
    device.ImmediateShape(0, 0, 0, 1, (GfxDevice::ImmediateShapeType)2);
    EXPECT_TRUE(Lines("Immediate").empty());
    EXPECT_EQ(HelperLogCount("Unknown ImmediateShape"), 1);
}

TEST_F(DrawHelpers, MatrixStackStopsAtItsEnds)
{
    MatrixStack stack;
    stack.Pop();
    EXPECT_EQ(HelperLogCount("Matrix stack empty"), 1);
    EXPECT_EQ(stack.GetCurrentDepth(), 1);
    // The stack starts at depth 1, so 15 pushes fill it to 16 without a message. The next push is
    // refused with one, and the depth stays.
    for (int i = 0; i < 15; ++i)
        stack.Push();
    EXPECT_EQ(HelperLogCount("Matrix stack full depth reached"), 0);
    EXPECT_EQ(stack.GetCurrentDepth(), 16);
    stack.Push();
    EXPECT_EQ(HelperLogCount("Matrix stack full depth reached"), 1);
    EXPECT_EQ(stack.GetCurrentDepth(), 16);
    // The overload that takes a matrix has to respect the same limit.
    stack.Push(Matrix4x4f::identity.GetPtr());
    EXPECT_EQ(HelperLogCount("Matrix stack full depth reached"), 2);
}

TEST_F(DrawHelpers, PushedMatricesComeBackOnPop)
{
    MatrixStack stack;
    Matrix4x4f saved = Matrix4x4f::identity;
    saved.Get(0, 3) = 7.0f;
    stack.Push(saved.GetPtr());
    // Changes only the top. The matrix given to Push must still be what Pop brings back, so the
    // identity and the scale are lost with the popped level.
    stack.SetCurrentIdentity();
    Matrix4x4f scale = Matrix4x4f::identity;
    scale.Get(1, 1) = 2.0f;
    stack.MultMatrix(scale.GetPtr());
    EXPECT_EQ(stack.GetMatrix().Get(1, 1), 2.0f);
    stack.Pop();
    // Compares all 16 floats byte for byte, as the values are meant to be kept, not recomputed.
    EXPECT_EQ(memcmp(stack.GetMatrix().GetPtr(), saved.GetPtr(), sizeof(float) * 16), 0);

    // top = top · m: a translation then a scale scales before translating.
    stack.Reset();
    stack.SetMatrix(saved.GetPtr());
    stack.MultMatrix(scale.GetPtr());
    EXPECT_EQ(stack.GetMatrix().Get(0, 3), 7.0f);
    EXPECT_EQ(stack.GetMatrix().Get(1, 1), 2.0f);
}
