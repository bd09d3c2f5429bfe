// The deferred path's built-in shader texts, read from the source tree, parsed and their GLSL
// programs compiled and linked on the OpenGL device without an error.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParseEntry.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/TestBuildFolder.h"

namespace
{
// Sets up what the shader parser needs before it may run: a live OpenGL device, then the shader
// library. The test then takes the texts one by one, parses each for the OpenGL renderer, reports
// the errors collected on the way and deletes the result.
class PrePassShadersGL : public GfxDeviceGLTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        // A skipped or failed device setup leaves the library uninitialised.
        if (m_Skipped || HasFatalFailure())
            return;
        Tintcraft::InitTintcraft();
    }
};
}

TEST_F(PrePassShadersGL, TheDeferredBuiltinShaderTextsBuildOnTheDevice)
{
    const char* const files[] = { "Runtime/Misc/BuiltinShaders/Internal-PrePassLighting.shader", "Runtime/Misc/BuiltinShaders/Internal-PrePassCollectShadows.shader",
        "Runtime/Misc/BuiltinShaders/Internal-CombineDepthNormals.shader", "Runtime/Misc/BuiltinExtraShaders/Normal-Diffuse.shader" };
    for (const char* file : files)
    {
        // Puts the file name into any failure message of this round.
        SCOPED_TRACE(file);
        const std::string text = ReadSourceTreeFile(file);
        // An unreadable file would otherwise look like a parser failure.
        ASSERT_FALSE(text.empty());
        ShaderErrors errors;
        ShaderDependencyList dependencies;
        Tintcraft::IntShader* built = Tintcraft::ParseShader(text.data(), text.size(), dependencies, false, nullptr, errors, kGfxRendererOpenGL);
        ASSERT_NE(built, nullptr);
        // A shader can be returned with errors recorded, so a non-null result alone proves
        // nothing.
        for (const ShaderErrors::ShaderError& error : errors.GetErrors())
            ADD_FAILURE() << error.line << ": " << error.message.c_str();
        EXPECT_GT(built->GetSubShaderCount(), 0);
        // The caller owns the parsed shader.
        KORVA_DELETE(built, kMemShader);
    }
}
