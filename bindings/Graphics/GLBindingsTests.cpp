// Tests of the GL internal calls on a recording device: the clear flags (a depth clear always
// takes the stencil), the GPU projection of a device outside the OpenGL convention, texture
// coordinates passed through and plug-in events reaching the test plug-in.
#include "bindings/Camera/CameraScriptsTestUtility.h"

#include <dlfcn.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/RenderPlugins.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

// A namespace of the file's own: the using-declarations stay here where test files share a unit.
namespace GLBindingsTests
{
using CameraScripts::Call;
using Strings = std::vector<std::string>;

namespace
{
class GLBindings : public CameraScripts::SceneScriptsTest
{
};
}

TEST_F(GLBindings, ClearsTakeTheStencilWithTheDepth)
{
    const struct
    {
        bool depth, color;
        const char* recorded;
    } cases[] = {
        { true, false, "Clear 6 0.5 0" },
        { false, true, "Clear 1 0.5 0" },
        { true, true, "Clear 7 0.5 0" },
    };
    for (const auto& row : cases)
    {
        device.trace.clear();
        MonoBoolean depth = row.depth ? 1 : 0, color = row.color ? 1 : 0;
        ColorRGBAf background(0.1f, 0.2f, 0.3f, 1.0f);
        float clearDepth = 0.5f;
        Call("GLCases", "Clear", { &depth, &color, &background, &clearDepth });
        EXPECT_EQ(Strings { row.recorded }, device.trace) << "depth " << row.depth << ", colour " << row.color;
    }
}

// Into a texture the second row is negated; the clip depth goes from -1..1 to 0..1.
TEST_F(GLBindings, TheGPUProjectionOfADeviceOutsideTheOpenGLConventionMapsDepthAndFlips)
{
    ASSERT_FALSE(device.UsesOpenGLTextureCoords());
    const glm::mat4 perspective = glm::perspective(glm::radians(60.0f), 1.5f, 0.3f, 100.0f);
    Matrix4x4f projection(glm::value_ptr(perspective));
    for (bool intoTexture : { false, true })
    {
        MonoBoolean flag = intoTexture ? 1 : 0;
        const Matrix4x4f converted = ServiceScripts::Unbox<Matrix4x4f>(Call("GLCases", "GPUProjection", { &projection, &flag }));
        for (int column = 0; column < 4; ++column)
        {
            const glm::vec4 in = perspective[column];
            EXPECT_FLOAT_EQ(converted.Get(0, column), in.x) << "row 0, column " << column;
            EXPECT_FLOAT_EQ(converted.Get(1, column), intoTexture ? -in.y : in.y) << "row 1, column " << column;
            EXPECT_FLOAT_EQ(converted.Get(2, column), 0.5f * in.z + 0.5f * in.w) << "row 2, column " << column;
            EXPECT_FLOAT_EQ(converted.Get(3, column), in.w) << "row 3, column " << column;
        }
    }
}

TEST_F(GLBindings, PluginEventsReachTheRenderEventOfEveryLoadedPlugin)
{
    void* library = dlopen(KORVA_RENDER_PLUGIN_TEST_LIBRARY, RTLD_NOW);
    ASSERT_NE(nullptr, library) << dlerror();
    auto renderEvent = reinterpret_cast<KorvaRenderEventFunc>(dlsym(library, "KorvaRenderEvent"));
    auto trace = reinterpret_cast<const char* (*)()>(dlsym(library, "KorvaTestPluginTrace"));
    ASSERT_NE(nullptr, renderEvent);
    ASSERT_NE(nullptr, trace);
    ASSERT_TRUE(AddRenderPlugin(library, nullptr, renderEvent));
    const std::string before = trace();
    int eventID = 42;
    Call("GLCases", "IssuePluginEvent", { &eventID });
    EXPECT_EQ(before + "event 42;", std::string(trace()));
    EXPECT_EQ((Strings { "InvalidateState", "InvalidateState" }), device.trace) << "the device forgets its state around the plug-in";
    UnloadAllPlugins();
}
}
