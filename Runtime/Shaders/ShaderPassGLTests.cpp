// Passes applied on the OpenGL device: a fixed-function pass and a GLSL pass draw what their
// state says; grab passes copy the screen into pool textures bound as global properties.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

using Tintcraft::FastPropertyName;
using Tintcraft::FloatVal;
using Tintcraft::Pass;
using Tintcraft::PropertySheet;

namespace
{
// Draws with real passes on the OpenGL device and checks the pixels or textures that come back.
// The fixture starts the object system, the render texture pool and a camera whose projection maps
// -1 to 1 onto the window. A drawing test makes a pass, sets its state, links it against the
// shared sheet, applies it and then draws a quad. A grab test applies a grab pass, finds the copy
// through the global properties and compares the pool's counts. State has to be complete before
// Link, while property values may change between applies.
const char kGlslTint[] =
    "!!GLSL\n"
    "#ifdef VERTEX\n"
    "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform vec4 _PassGLTint;\n"
    "void main() { gl_FragColor = _PassGLTint; }\n"
    "#endif\n";

// Holds the passes a test makes until TearDown, so tests never release a pass themselves.
class ShaderPassGL : public GfxDeviceGLTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        // Without a usable device nothing below can run; camera then stays null.
        if (m_Skipped || HasFatalFailure())
            return;
        // Tears down whatever object manager is left before starting a new one, so that a test
        // doesn't see objects of an earlier one.
        BaseObjectManager::StaticDestroy();
        BaseObjectManager::StaticInitialize();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        Tintcraft::InitTintcraft();
        RenderBufferManager::InitRenderBufferManager();
        // This form of the allocation macro leaves its root pushed, which is why
        // pop_allocation_root has to follow once the camera is set up.
        camera = KORVA_NEW_AS_ROOT_NO_POP(Camera, MemLabelId(kMemBaseObjectId))(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
        // The render manager refers to the current camera by instance ID, so the camera needs one
        // before SetCurrentCamera.
        Object::AllocateAndAssignInstanceID(camera);
        camera->Reset();
        pop_allocation_root();
        // With this projection, quad corners can be given directly as window fractions: x = -1 is
        // the left edge, 0 the middle and 1 the right edge.
        Matrix4x4f ortho;
        ortho.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 10.0f);
        camera->SetProjectionMatrix(ortho);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, (float)kSize, (float)kSize));
        GetRenderManager().SetCurrentCamera(camera->GetInstanceID());
    }

    void TearDown() override
    {
        // A skipped test returned from SetUp before creating any of this, so there is nothing to
        // undo.
        if (m_Skipped)
            return;
        for (Pass* pass : m_Passes)
            pass->Release();
        // Hands the grabbed textures back to the pool, so it must come before the pool is cleaned
        // up below.
        Tintcraft::ClearGrabPassFrameState();
        // Deselects the camera before it is destroyed, so the manager isn't left with the ID of a
        // dead object.
        GetRenderManager().SetCurrentCamera(0);
        if (camera != nullptr)
            DestroySingleObject(camera);
        device->UnbindObjects();
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        Object::CleanupAllClasses();
        GfxDeviceGLTest::TearDown();
    }

    // The language defaults a built pass starts from: opaque, all channels, depth test off.
    static void SetOpaqueDefaults(Pass& pass)
    {
        Tintcraft::ShaderState& state = pass.GetState();
        // Overwrites the source blend factors, so a test that wants its own blending must set it
        // after this call.
        state.m_BlendDesc.srcBlend = state.m_BlendDesc.srcBlendAlpha = FloatVal(1.0f);
        state.m_BlendDesc.colorMask = FloatVal(15.0f);
        state.m_DepthDesc.zTest = FloatVal(8.0f);
    }

    // What linking does for a pass, against the test's sheet.
    bool Link(Pass& pass)
    {
        // The list is dropped on return. The tests here pass the fixed key 0 to ApplyPass and need
        // no hash over these properties.
        dynamic_array<int32_t> shaderList(kMemShader);
        pass.CollectPassChannels(&sheet);
        // Kept in a variable so that the state's properties are still looked up when the pass
        // turns out to be unsupported.
        const bool supported = pass.IsPassSupported(&sheet);
        pass.GetState().FindPropsAffectingStateBlocks(&sheet, shaderList);
        return supported;
    }

    // The vector stores pointers, so the returned reference stays valid when later passes make it
    // grow.
    Pass& NewPass(Pass::PassType type = Pass::kPassNormal)
    {
        m_Passes.push_back(KORVA_NEW(Pass, kMemShader)(type));
        return *m_Passes.back();
    }

    // Top half red, bottom half green, untextured (a grab binds its texture on unit 0).
    void DrawSplitScreen()
    {
        device->UnbindObjects();
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        const float red[4] = { 1, 0, 0, 1 };
        const float green[4] = { 0, 1, 0, 1 };
        // The corners are left, bottom, right, top: red covers y from 0 to 1 and green covers -1
        // to 0.
        DrawQuad(-1, 0, 1, 1, 0.0f, red);
        DrawQuad(-1, -1, 1, 0, 0.0f, green);
    }

    // Reads the whole of level 0 as RGBA bytes. OpenGL returns the bottom row first, so row 0 of
    // the result is the bottom of the screen.
    std::vector<uint8_t> TexturePixels(RenderTexture& texture)
    {
        glBindTexture(GL_TEXTURE_2D, (GLuint)TextureIdMap::QueryNativeTexture(texture.GetTextureID()));
        std::vector<uint8_t> pixels((size_t)texture.GetWidth() * texture.GetHeight() * 4);
        // Rows must follow each other without padding, because the vector has exactly four bytes
        // per texel and a larger alignment could write past its end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // The texture was bound by a raw OpenGL call that went past the device, so it is unbound
        // before anything else draws.
        device->UnbindObjects();
        return pixels;
    }

    // The red and green channels of a texel of the grabbed texture.
    std::pair<int, int> Texel(RenderTexture& texture, int x, int y)
    {
        const std::vector<uint8_t> pixels = TexturePixels(texture);
        // Four bytes per texel, rows counted from the bottom. In a texture 64 wide, texel (10, 60)
        // starts at byte (60 * 64 + 10) * 4 = 15400.
        const size_t at = ((size_t)y * texture.GetWidth() + x) * 4;
        return { pixels[at], pixels[at + 1] };
    }

    // Gives null when the global sheet has no entry for the name, and also when the entry holds no
    // texture or one that isn't a render texture.
    RenderTexture* BoundTexture(const char* name)
    {
        Tintcraft::TexEnv* texEnv = Tintcraft::g_GlobalProperties->GetTexEnv(FastPropertyName(name));
        return texEnv != nullptr ? dynamic_cast<RenderTexture*>(texEnv->GetTexture()) : nullptr;
    }

    Camera* camera = nullptr;
    PropertySheet sheet;

private:
    std::vector<Pass*> m_Passes;
};

// The green quad covers the left half and the red one starts a quarter of the way across, so the
// window has three bands: green alone, red over green, and red over the black clear colour.
TEST_F(ShaderPassGL, FixedFunctionPassDrawsItsColourAndBlending)
{
    Pass& opaque = NewPass();
    opaque.GetState().m_Color = Tintcraft::VectorVal::Property(FastPropertyName("_PassGLColor"));
    sheet.SetVector(FastPropertyName("_PassGLColor"), 0.0f, 1.0f, 0.0f, 1.0f);
    Pass& blended = NewPass();
    // With alpha 0.5 the expected colour is half the source plus half of what lies beneath: red
    // over green gives (0.5, 0.5, 0). The alpha channel has its own factors and keeps the source's
    // 0.5.
    blended.GetState().m_Color = Tintcraft::VectorVal(1.0f, 0.0f, 0.0f, 0.5f);
    sheet.SetFloat(FastPropertyName("_PassGLSrc"), 5.0f);
    SetOpaqueDefaults(opaque);
    SetOpaqueDefaults(blended);
    // Has to follow SetOpaqueDefaults, which would put the constant 1 back in place of the
    // property.
    blended.GetState().m_BlendDesc.srcBlend = FloatVal::Property(FastPropertyName("_PassGLSrc"));
    ASSERT_TRUE(Link(opaque));
    blended.GetState().m_BlendDesc.dstBlend = FloatVal(10.0f);
    ASSERT_TRUE(Link(blended));

    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    // A fixed-function pass returns its channels here, in contrast to the grab passes below, which
    // return null.
    ASSERT_NE(opaque.ApplyPass(0, &sheet), nullptr);
    DrawQuad(-1, -1, 0, 1, 0.0f);
    blended.ApplyPass(0, &sheet);
    DrawQuad(-0.5f, -1, 1, 1, 0.0f);
    ExpectPixel(4, 32, 0.0f, 1.0f, 0.0f, 1.0f, "opaque only");
    ExpectPixel(24, 32, 0.5f, 0.5f, 0.0f, 0.5f, "half red over green");
    ExpectPixel(56, 32, 0.5f, 0.0f, 0.0f, 0.5f, "half red over black");
}

TEST_F(ShaderPassGL, GlslPassDrawsWithItsPropertyValues)
{
    ShaderErrors errors;
    Pass& pass = NewPass();
    Tintcraft::Program* program = KORVA_NEW(Tintcraft::Program, kMemShader)(1);
    // The subprogram is given this pass's property name table, so the pass has to exist before the
    // program is built.
    program->AddSubProgram(KORVA_NEW(Tintcraft::SubProgram, kMemShader)(kGlslTint, errors, &pass.m_PropertyNames), ShaderKeywordSet());
    ASSERT_TRUE(program->IsSupported()) << errors.GetErrors().size();
    pass.SetProgram(kShaderVertex, program);
    // SetProgram keeps a reference of its own, so the creator's can go now; the pass still draws
    // with the program below.
    program->Release();
    SetOpaqueDefaults(pass);
    ASSERT_TRUE(Link(pass));
    // Set only after linking, so the pass has to read the value when it is applied.
    sheet.SetVector(FastPropertyName("_PassGLTint"), 0.0f, 0.0f, 1.0f, 1.0f);

    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    pass.ApplyPass(0, &sheet);
    DrawQuad(-1, -1, 0, 1, 0.0f);
    ExpectPixel(8, 32, 0.0f, 0.0f, 1.0f, 1.0f, "tint from the sheet");
    ExpectPixel(56, 32, 0.0f, 0.0f, 0.0f, 1.0f, "outside the quad");
    // Changed without linking again: the next ApplyPass alone must pick up the new tint.
    sheet.SetVector(FastPropertyName("_PassGLTint"), 1.0f, 1.0f, 0.0f, 1.0f);
    pass.ApplyPass(0, &sheet);
    DrawQuad(-1, -1, 0, 1, 0.0f);
    ExpectPixel(8, 32, 1.0f, 1.0f, 0.0f, 1.0f, "changed tint");
}

TEST_F(ShaderPassGL, GrabPassCopiesTheScreenWithABottomUpMatrix)
{
    Pass& grab = NewPass(Pass::kPassGrab);
    EXPECT_TRUE(grab.IsPassSupported(&sheet));
    DrawSplitScreen();
    // A grab pass sets up no drawing, so null is its normal result and doesn't signal a failure.
    // Success shows in the bound texture.
    EXPECT_EQ(grab.ApplyPass(0, &sheet), nullptr);
    RenderTexture* grabbed = BoundTexture("_GrabTexture");
    ASSERT_NE(grabbed, nullptr);
    EXPECT_EQ(grabbed->GetWidth(), (int)kSize);
    EXPECT_EQ(grabbed->GetHeight(), (int)kSize);
    // Texture rows count from the bottom, so row 60 lies in the red upper half and row 4 in the
    // green lower half.
    EXPECT_EQ(Texel(*grabbed, 10, 60), std::make_pair(255, 0)) << "top row is red";
    EXPECT_EQ(Texel(*grabbed, 10, 4), std::make_pair(0, 255)) << "bottom row is green";

    const Tintcraft::TexEnv* texEnv = Tintcraft::g_GlobalProperties->GetTexEnv(FastPropertyName("_GrabTexture"));
    EXPECT_EQ(texEnv->GetTexGen(), kTexGenEyeLinear);
    // Scales by 0.5 and then adds 0.5, which takes -1 to 0 and 1 to 1: from clip space to texture
    // coordinates. It is combined with the projection alone, because eye-linear coordinates start
    // in eye space.
    const Matrix4x4f toTexture(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1.0f);
    Matrix4x4f expected;
    MultiplyMatrices4x4(&toTexture, &camera->GetProjectionMatrix(), &expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(texEnv->GetMatrix()[i], expected[i]) << "element " << i;

    // Drawn back over the screen through the eye-linear coordinates, the copy lands where it came from.
    Tintcraft::TextureBinding stage;
    // Only the name is given, and the test's sheet has no such texture, so the stage has to find
    // it in the global properties.
    stage.m_TextureName = FastPropertyName("_GrabTexture");
    Pass& reader = NewPass();
    reader.SetTextureBindings(1, &stage);
    SetOpaqueDefaults(reader);
    ASSERT_TRUE(Link(reader));
    // Blue occurs nowhere in the grabbed image, so red and green pixels afterwards can only come
    // from the copy.
    ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
    reader.ApplyPass(0, &sheet);
    DrawQuad(-1, -1, 1, 1, 0.0f);
    ExpectPixel(10, 56, 1.0f, 0.0f, 0.0f, 1.0f, "top from the copy");
    ExpectPixel(10, 8, 0.0f, 1.0f, 0.0f, 1.0f, "bottom from the copy");
}

// Counts pool textures to tell a reused grab from a new one: two passes with one name share a
// texture within a frame, while a pass without a name copies on each apply.
TEST_F(ShaderPassGL, NamedGrabsCopyOncePerFrameAndUnnamedOnesEveryTime)
{
    Pass& first = NewPass(Pass::kPassGrab);
    first.m_GrabTextureName = FastPropertyName("_PassGLNamedGrab");
    Pass& second = NewPass(Pass::kPassGrab);
    second.m_GrabTextureName = FastPropertyName("_PassGLNamedGrab");
    DrawSplitScreen();
    first.ApplyPass(0, &sheet);
    RenderTexture* named = BoundTexture("_PassGLNamedGrab");
    ASSERT_NE(named, nullptr);
    // Changes the screen between the two passes. A second copy would turn the texture blue, so the
    // red texel checked below proves that none was made.
    ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
    second.ApplyPass(0, &sheet);
    EXPECT_EQ(BoundTexture("_PassGLNamedGrab"), named);
    EXPECT_EQ(Texel(*named, 10, 60), std::make_pair(255, 0)) << "the second pass reads the first copy";
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 1);

    Pass& unnamed = NewPass(Pass::kPassGrab);
    unnamed.ApplyPass(0, &sheet);
    RenderTexture* firstUnnamed = BoundTexture("_GrabTexture");
    ASSERT_NE(firstUnnamed, nullptr);
    // One texture for the named grab and one for the unnamed grab.
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 2);
    // The first unnamed copy saw a blue screen, so red in the second shows that the screen was
    // read again.
    DrawSplitScreen();
    unnamed.ApplyPass(0, &sheet);
    RenderTexture* secondUnnamed = BoundTexture("_GrabTexture");
    ASSERT_NE(secondUnnamed, nullptr);
    EXPECT_EQ(Texel(*secondUnnamed, 10, 60), std::make_pair(255, 0)) << "copied again";
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 2) << "the earlier unnamed texture went back";

    Tintcraft::ClearGrabPassFrameState();
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0);
    // The named texture and one unnamed texture. A free count of three would mean that the second
    // unnamed grab had not reused the texture given back by the first.
    EXPECT_EQ(GetRenderBufferManager().GetFreeCount(), 2);
}

// A grab that copied nothing must not count as this frame's copy for its name, or the second apply
// would be skipped.
TEST_F(ShaderPassGL, NamedGrabWithoutAnEarlierTextureGrabsAfresh)
{
    Pass& pass = NewPass(Pass::kPassGrab);
    pass.m_GrabTextureName = FastPropertyName("_PassGLRetriedGrab");
    // An empty camera rectangle: nothing to grab, so no texture is taken or listed.
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    pass.ApplyPass(0, &sheet);
    EXPECT_EQ(BoundTexture("_PassGLRetriedGrab"), nullptr);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0) << "no empty texture taken";
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    // ClearGrabPassFrameState isn't called in between, so the second attempt falls in the same
    // frame as the empty one.
    DrawSplitScreen();
    pass.ApplyPass(0, &sheet);
    RenderTexture* grabbed = BoundTexture("_PassGLRetriedGrab");
    ASSERT_NE(grabbed, nullptr);
    EXPECT_EQ(Texel(*grabbed, 10, 4), std::make_pair(0, 255)) << "the texture holds the screen";
}

TEST_F(ShaderPassGL, GrabWithoutACameraDoesNothing)
{
    GetRenderManager().SetCurrentCamera(0);
    Pass& pass = NewPass(Pass::kPassGrab);
    // A name that no other test here uses, so a global entry left by one of them can't be taken
    // for this pass's result.
    pass.m_GrabTextureName = FastPropertyName("_PassGLCameraless");
    // Null is also what a successful grab returns, so the binding and the taken count are what
    // show that nothing happened.
    EXPECT_EQ(pass.ApplyPass(0, &sheet), nullptr);
    EXPECT_EQ(BoundTexture("_PassGLCameraless"), nullptr);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0);
}
}
