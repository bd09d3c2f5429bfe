// The OpenGL device's shadow of GL state, seen through the GL calls it makes: repeated setters
// make none, invalidation re-applies what it forgets, and the values that reach GL.
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"

#include <functional>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengl/GLCallLog.h"
#include "Runtime/GfxDevice/opengl/TextureCombinersGL.h"
#include "Runtime/GfxDevice/opengl/VertexChannelsGL.h"
#include "Runtime/Shaders/TextureBinding.h"

// Adds call counting to the fixture. A test first brings the device into a known state, then runs
// one action through CallsOf and reads either the returned total or the log's count for a single
// GL function.
class GfxDeviceShadowGL : public GfxDeviceGLTest
{
protected:
    // The GL calls `action` makes.
    int CallsOf(const std::function<void()>& action)
    {
        // Counting covers just the action. The log can still be read after Stop, so tests call
        // GLCallLog::Count afterwards; the next CallsOf begins counting anew.
        GLCallLog::Start();
        action();
        GLCallLog::Stop();
        return GLCallLog::Total();
    }
};

TEST_F(GfxDeviceShadowGL, ASetterRepeatedWithTheSameValuesMakesNoGLCall)
{
    const float zero[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    const float grey[4] = { 0.5f, 0.5f, 0.5f, 1.0f };
    GfxFogParams fog = { kFogExp, Vector4f(0.1f, 0.2f, 0.3f, 1.0f), 1.0f, 20.0f, 0.05f };
    GfxVertexLight light;
    memset(&light, 0, sizeof(light));
    light.position = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    light.color = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    light.spotAngle = -1.0f;
    light.type = GfxVertexLight::kDirectional;
    // Made before the loop, since creating a texture changes unit 0 and makes GL calls of its own.
    const TextureID texture = MakeTexture(255, 255, 255, 255);

    const struct
    {
        const char* name;
        std::function<void()> set;
    } setters[] = {
        { "blend state and alpha reference", [&] { device->SetBlendState(Blend(5, 10, 1, 0, 4), 0.5f); } },
        { "depth state", [&] { device->SetDepthState(Depth(4, 1)); } },
        { "stencil state and reference", [&] { device->SetStencilState(Stencil(true, 3, 2, 255), 7); } },
        { "raster state", [&] { device->SetRasterState(Raster(1)); } },
        { "normalization and winding", [&] { device->SetNormalizationBackface(kNormalizationFull, true); } },
        { "user back-face mode", [&] { device->SetUserBackfaceMode(true); } },
        { "lighting", [&] { device->SetFFLighting(true, true, kColorMatDisabled); } },
        { "material", [&] { device->SetMaterial(grey, grey, zero, zero, 0.5f); } },
        { "ambient", [&] { device->SetAmbient(grey); } },
        { "fog", [&] { device->EnableFog(fog); } },
        { "fog off", [&] { device->DisableFog(); } },
        { "scissor off", [&] { device->DisableScissor(); } },
        { "lights off", [&] { device->DisableLights(0); } },
        { "texture unit cleared", [&] { ClearTextureUnitGL(device->GetState(), 2); } },
    };
    // The first call may send anything; only the second is counted. The state setters also build
    // their state object inside the lambda, so a count of 0 shows that asking again for an equal
    // state makes no GL call either.
    for (const auto& setter : setters)
    {
        setter.set();
        EXPECT_EQ(CallsOf(setter.set), 0) << setter.name;
    }
    // A texture selects its unit every time; binding, enable and bias are cached.
    device->SetTexture(kShaderFragment, 1, 1, texture, kTexDim2D, 0.5f);
    // The single call left is the unit selection, which the next line confirms. The count there
    // reads the log of this CallsOf.
    EXPECT_EQ(CallsOf([&] { device->SetTexture(kShaderFragment, 1, 1, texture, kTexDim2D, 0.5f); }), 1);
    EXPECT_EQ(GLCallLog::Count("glActiveTexture"), 1);
    // The light itself sets its position and colours on every call, its cached parts not.
    device->SetLight(0, light);
    CallsOf([&] { device->SetLight(0, light); });
    // The enable and the scalar parameters are compared with the shadow. The four glLightfv calls
    // are the position and the colours, which are sent each time.
    EXPECT_EQ(GLCallLog::Count("glEnable"), 0);
    EXPECT_EQ(GLCallLog::Count("glLightf"), 0);
    EXPECT_EQ(GLCallLog::Count("glLightfv"), 4);
}

TEST_F(GfxDeviceShadowGL, InvalidationReappliesBlendAndStencilButNotTheCurrentDepthState)
{
    // The state objects are created once and kept, so that after the invalidation the very same
    // pointers are set again.
    const DeviceBlendState* blend = Blend(5, 10, 1, 0);
    const DeviceDepthState* depth = Depth(4, 1);
    const DeviceStencilState* stencil = Stencil(true, 3, 2, 255);
    device->SetBlendState(blend, 0.0f);
    device->SetDepthState(depth);
    device->SetStencilState(stencil, 1);
    // Forgets the blend and stencil shadows, while the current depth state object is kept.
    device->InvalidateState();

    EXPECT_GT(CallsOf([&] { device->SetBlendState(blend, 0.0f); }), 0);
    EXPECT_EQ(GLCallLog::Count("glBlendFuncSeparate"), 1);
    // The one enable is for blending; this state has no alpha test to turn on.
    EXPECT_EQ(GLCallLog::Count("glEnable"), 1);
    CallsOf([&] { device->SetStencilState(stencil, 1); });
    // One call per face, although both faces carry the same function.
    EXPECT_EQ(GLCallLog::Count("glStencilFuncSeparate"), 2);
    EXPECT_EQ(GLCallLog::Count("glStencilMask"), 1);
    // No call at all: the depth state is still taken as current after the invalidation, so the
    // setter returns without touching GL.
    EXPECT_EQ(CallsOf([&] { device->SetDepthState(depth); }), 0);
}

TEST_F(GfxDeviceShadowGL, ClearingDepthLeavesWritesOnAndTheNextDepthStateApplies)
{
    // Tests depth but does not write it, so GL's depth mask is off when the clear starts.
    const DeviceDepthState* readOnly = Depth(4, 0);
    device->SetDepthState(readOnly);
    const float black[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    // GL applies the depth mask to clears too, so the device has to turn writes on for this clear
    // to take effect, and it leaves them on.
    device->Clear(2, black, 1.0f, 0);
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_TRUE(writes);
    // The same state object as before the clear must be sent again. If the device still took it as
    // current, depth writes would stay on for the draws that follow.
    CallsOf([&] { device->SetDepthState(readOnly); });
    EXPECT_EQ(GLCallLog::Count("glDepthMask"), 1);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_FALSE(writes);
}

TEST_F(GfxDeviceShadowGL, MaterialShininessReachesGLScaledTo128AndClamped)
{
    const float grey[4] = { 0.5f, 0.5f, 0.5f, 1.0f };
    const struct
    {
        float shininess;
        float sent;
    } cases[] = { { 2.0f, 128.0f }, { -1.0f, 0.0f }, { 0.25f, 32.0f } };
    // The value is multiplied by 128 and limited to GL's range of 0 to 128: 2 gives 256 and is cut
    // to 128, -1 is raised to 0, and 0.25 gives 32.
    for (const auto& row : cases)
    {
        device->SetMaterial(grey, grey, grey, grey, row.shininess);
        // A value GL cannot return for shininess, so a query that writes nothing fails the
        // comparison.
        GLfloat sent = -5.0f;
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &sent);
        EXPECT_FLOAT_EQ(sent, row.sent) << row.shininess;
    }
    // -1 is no unknown value: after invalidation it still reaches GL.
    device->SetMaterial(grey, grey, grey, grey, 0.5f);
    device->InvalidateState();
    EXPECT_GT(CallsOf([&] { device->SetMaterial(grey, grey, grey, grey, -1.0f); }), 0);
    // The shininess is the only scalar material parameter sent, hence exactly one glMaterialf.
    EXPECT_EQ(GLCallLog::Count("glMaterialf"), 1);
}

TEST_F(GfxDeviceShadowGL, LightsReachGLWithTheirDirectionTurnedAndSpotAnglesConverted)
{
    const struct
    {
        const char* name;
        Vector4f position;
        float spotAngle;
        float expectedPosition[4];
        float cutoff;
        float exponent;
    } cases[] = {
        { "directional", Vector4f(1.0f, 2.0f, 3.0f, 0.0f), -1.0f, { -1.0f, -2.0f, -3.0f, 0.0f }, 180.0f, 0.0f },
        { "spot of 60 degrees", Vector4f(1.0f, 2.0f, 3.0f, 1.0f), 60.0f, { 1.0f, 2.0f, 3.0f, 1.0f }, 30.0f, 12.0f },
        { "spot angle 0 is no spot", Vector4f(1.0f, 2.0f, 3.0f, 1.0f), 0.0f, { 1.0f, 2.0f, 3.0f, 1.0f }, 180.0f, 0.0f },
        { "negative spot angle is no spot", Vector4f(1.0f, 2.0f, 3.0f, 1.0f), -30.0f, { 1.0f, 2.0f, 3.0f, 1.0f }, 180.0f, 0.0f },
    };
    // Each row uses the light of its own index, so all four are on at the end and DisableLights(2)
    // can be checked below. A directional position comes out negated, as GL expects the direction
    // towards the light; a positional one is passed on unchanged.
    for (int index = 0; index < 4; ++index)
    {
        const auto& row = cases[index];
        GfxVertexLight light;
        memset(&light, 0, sizeof(light));
        light.position = row.position;
        light.spotDirection = Vector4f(0.0f, 0.0f, -1.0f, 0.0f);
        light.color = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
        light.spotAngle = row.spotAngle;
        device->SetLight(index, light);
        // GL returns the position in eye space. The fixture's view is the identity, so these are
        // the numbers that were sent.
        GLfloat position[4];
        glGetLightfv(GL_LIGHT0 + index, GL_POSITION, position);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(position[i], row.expectedPosition[i]) << row.name;
        GLfloat cutoff = 0.0f;
        // Starts at -1 because 0 is an expected result and must come from GL.
        GLfloat exponent = -1.0f;
        glGetLightfv(GL_LIGHT0 + index, GL_SPOT_CUTOFF, &cutoff);
        glGetLightfv(GL_LIGHT0 + index, GL_SPOT_EXPONENT, &exponent);
        // GL's cutoff is measured from the axis, so a full angle of 60 degrees becomes 30. The
        // value 180 is GL's setting for a light without a cone.
        EXPECT_FLOAT_EQ(cutoff, row.cutoff) << row.name;
        EXPECT_FLOAT_EQ(exponent, row.exponent) << row.name;
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + index)) << row.name;
    }
    // Turns off lights 2 and up; light 1, just below the limit, has to stay on.
    device->DisableLights(2);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
}

TEST_F(GfxDeviceShadowGL, AnImmediateQuadListOfEightVerticesIsOneDrawOfFourTriangles)
{
    // Starts the frame's counters afresh, so drawing done before does not count.
    device->GetFrameStats().BeginFrameStats();
    GLCallLog::Start();
    device->ImmediateBegin(kPrimitiveQuads);
    // The positions only need to exist, as just the counts are checked. Eight vertices are two
    // quads, and each quad counts as two triangles.
    for (int i = 0; i < 8; ++i)
        device->ImmediateVertex((float)(i % 2), (float)(i / 2 % 2), 0.0f);
    device->ImmediateEnd();
    GLCallLog::Stop();
    const GfxDeviceStats::DrawStats& stats = device->GetFrameStats().GetDrawStats();
    EXPECT_EQ(stats.calls, 1);
    EXPECT_EQ(stats.verts, 8);
    EXPECT_EQ(stats.tris, 4);
    EXPECT_EQ(stats.trisSent, 4);
    // Both quads go into one glBegin, matching the single draw in the statistics.
    EXPECT_EQ(GLCallLog::Count("glBegin"), 1);
    EXPECT_EQ(GLCallLog::Count("glVertex3f"), 8);

    // Line strips and points are not counted; an empty command list draws nothing.
    device->ImmediateBegin(kPrimitiveLineStrip);
    device->ImmediateVertex(0.0f, 0.0f, 0.0f);
    device->ImmediateVertex(1.0f, 0.0f, 0.0f);
    device->ImmediateEnd();
    device->ImmediateBegin(kPrimitiveTriangles);
    // Ending an empty list makes no GL call, so not even glBegin may be sent before a vertex
    // exists.
    EXPECT_EQ(CallsOf([&] { device->ImmediateEnd(); }), 0);
    // Still the one draw of the quads: neither the line strip nor the empty list has added to it.
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 1);
}

TEST_F(GfxDeviceShadowGL, ChannelsDrawnTwiceWithOneAssignmentSwitchNoArrayTheSecondTime)
{
    const float positions[9] = { 0, 0, 0, 1, 0, 0, 0, 1, 0 };
    const uint8_t colors[12] = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255 };
    const float uvs[6] = { 0, 0, 1, 0, 0, 1 };
    // The order matters: the active set is cleared, each channel's pointer is set, and
    // ActivateChannelsGL then switches the arrays before the draw. The strides are 12 bytes for
    // three floats, 4 for a colour and 8 for two floats.
    auto draw = [&] {
        ClearActiveChannelsGL();
        SetChannelDataGL(kShaderChannelVertex, kVertexCompVertex, positions, 12);
        SetChannelDataGL(kShaderChannelColor, kVertexCompColor, colors, 4);
        // Coordinate set 1 feeds the channel of set 0 here, so the client texture unit has to be
        // chosen by the component and not by the channel.
        SetChannelDataGL(kShaderChannelTexCoord0, (VertexComponent)(kVertexCompTexCoord0 + 1), uvs, 8);
        ActivateChannelsGL();
        glDrawArrays(GL_TRIANGLES, 0, 3);
    };
    const GraphicsCaps& caps = GetGraphicsCaps();
    CallsOf(draw);
    // After invalidation every array up to the limits is switched once.
    const int arrays = 3 + caps.maxTexCoords + caps.maxVertexAttribs;
    EXPECT_EQ(GLCallLog::Count("glEnableClientState") + GLCallLog::Count("glDisableClientState") + GLCallLog::Count("glEnableVertexAttribArray") + GLCallLog::Count("glDisableVertexAttribArray"), arrays);
    // Position, colour and one coordinate set are turned on; every other array in the total above
    // is turned off.
    EXPECT_EQ(GLCallLog::Count("glEnableClientState"), 3);
    CallsOf(draw);
    // The second draw has the same assignment, so the array switches are all skipped while the
    // draw itself still happens.
    EXPECT_EQ(GLCallLog::Count("glEnableClientState") + GLCallLog::Count("glDisableClientState") + GLCallLog::Count("glEnableVertexAttribArray") + GLCallLog::Count("glDisableVertexAttribArray"), 0);
    EXPECT_EQ(GLCallLog::Count("glDrawArrays"), 1);

    // With one coordinate set the client unit is never selected.
    GetGraphicsCaps().maxTexCoords = 1;
    // Without this the shadow from the draws above would hide which calls a lone coordinate set
    // needs.
    InvalidateChannelStateGL();
    CallsOf([&] {
        ClearActiveChannelsGL();
        SetChannelDataGL(kShaderChannelTexCoord0, kVertexCompTexCoord0, uvs, 8);
        ActivateChannelsGL();
    });
    EXPECT_EQ(GLCallLog::Count("glClientActiveTexture"), 0);
    // The pointer has still been set, so the absence of a unit selection does not come from
    // skipping the channel.
    EXPECT_EQ(GLCallLog::Count("glTexCoordPointer"), 1);
}

TEST_F(GfxDeviceShadowGL, StreamChannelsTakeTheirFormatAndColoursAreAlwaysFourBytes)
{
    // Each stream gives a channel mask, a byte offset and a stride: positions start at 0 with 12
    // bytes each, colours at 36 with 4 bytes each.
    const StreamInfo streams[2] = { { 0x1, 0, 12 }, { 0x4, 36, 4 } };
    uint8_t vertexData[64] = {};
    // Stream 1, offset 0, colour format and dimension 1. The dimension counts the colour as one
    // packed value, yet GL must be told of four components.
    const ChannelInfo color = { 1, 0, kChannelFormatColor, 1 };
    SetChannelDataGL(color, streams, kVertexCompColor, vertexData);
    GLint size = 0;
    GLint type = 0;
    GLint stride = 0;
    void* pointer = nullptr;
    glGetIntegerv(GL_COLOR_ARRAY_SIZE, &size);
    glGetIntegerv(GL_COLOR_ARRAY_TYPE, &type);
    glGetIntegerv(GL_COLOR_ARRAY_STRIDE, &stride);
    glGetPointerv(GL_COLOR_ARRAY_POINTER, &pointer);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(type, GL_UNSIGNED_BYTE);
    EXPECT_EQ(stride, 4);
    // The stream's offset of 36 plus the channel's offset of 0, counted from the start of the
    // vertex data.
    EXPECT_EQ(pointer, vertexData + 36);

    // An unknown format is logged and read as floats.
    const ChannelInfo broken = { 0, 0, 9, 3 };
    SetChannelDataGL(broken, streams, kVertexCompVertex, vertexData);
    glGetIntegerv(GL_VERTEX_ARRAY_TYPE, &type);
    EXPECT_EQ(type, GL_FLOAT);
}

TEST_F(GfxDeviceShadowGL, ThreeOperandCombinersNeedTheDriversCombinerExtensions)
{
    // Multiply-subtract (operation 3) of texture, previous and texture alpha.
    const unsigned int multiplySubtract = (1u << 24) | (1u << 16) | 0x8000u | (3u << 13) | (1u << 8);
    // Operation 1 in bits 13 and 14, with everything else as in the word above: 0x0101A100 against
    // 0x0101E100 for operation 3.
    const unsigned int multiplyAdd = (1u << 24) | (1u << 16) | 0x8000u | (1u << 13) | (1u << 8);
    Tintcraft::TextureBinding stage;
    stage.m_CombColor = multiplySubtract;
    // A copy, so the extension flags can be changed here without altering the device's own
    // capabilities.
    GraphicsCaps caps = GetGraphicsCaps();
    const struct
    {
        const char* name;
        bool ati;
        bool nv;
        unsigned int word;
        bool accepted;
    } cases[] = {
        { "multiply-subtract with combine4 only", false, true, multiplySubtract, false },
        { "multiply-subtract with combine3", true, false, multiplySubtract, true },
        { "multiply-add with combine4 only", false, true, multiplyAdd, true },
        { "multiply-add without either", false, false, multiplyAdd, false },
    };
    // Multiply-subtract is accepted only with combine3, multiply-add with combine4 as well. Each
    // row sets both flags, so the result does not depend on the driver the tests run on.
    for (const auto& row : cases)
    {
        caps.hasTextureEnvCombine3ATI = row.ati;
        caps.hasTextureEnvCombine4NV = row.nv;
        stage.m_CombColor = row.word;
        EXPECT_EQ(TextureCombinersGL::IsCombineModeSupported(row.word, caps), row.accepted) << row.name;
        // Create has to agree with the check above: it returns null for a word that is not
        // supported. A non-null result belongs to the test, which deletes it itself as no device
        // handle owns it.
        TextureCombinersGL* combiners = TextureCombinersGL::Create(1, &stage, nullptr, caps);
        EXPECT_EQ(combiners != nullptr, row.accepted) << row.name;
        if (combiners != nullptr)
            KORVA_DELETE(combiners, kMemGfxDevice);
    }
    // More stages than fixed-function units are refused.
    caps.maxTexUnits = 1;
    // Two default stages against a limit of one unit, so the count alone is enough for the
    // refusal.
    Tintcraft::TextureBinding two[2];
    EXPECT_EQ(TextureCombinersGL::Create(2, two, nullptr, caps), nullptr);
}

TEST_F(GfxDeviceShadowGL, TheSameCombinerWordsTwiceSetTheEnvironmentOnce)
{
    // Scale 1, source A the texture, function 1 and source B the primary colour: 0x01010103.
    const unsigned int modulate = (1u << 24) | (1u << 16) | (1u << 8) | 3u;
    // Function 0 with the alpha of the primary colour as source A: 0x01070000.
    const unsigned int alpha = (1u << 24) | (3u << 16) | (1u << 18);
    // All bits set matches neither word below, so the first call has to send both. The words are
    // passed by reference and come back holding what was applied.
    unsigned int currentColor = 0xFFFFFFFF;
    unsigned int currentAlpha = 0xFFFFFFFF;
    EXPECT_GT(CallsOf([&] { ApplyCombinerGL(currentColor, currentAlpha, modulate, alpha, GetGraphicsCaps()); }), 0);
    EXPECT_EQ(currentColor, modulate);
    EXPECT_EQ(currentAlpha, alpha);
    // Both words now equal the current ones, so nothing is sent, not even the scale or the
    // operands.
    EXPECT_EQ(CallsOf([&] { ApplyCombinerGL(currentColor, currentAlpha, modulate, alpha, GetGraphicsCaps()); }), 0);
    GLint function = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &function);
    EXPECT_EQ(function, GL_MODULATE);
    // Source B of the word lands in GL's source 1; the value 3 stands for the primary colour.
    glGetTexEnviv(GL_TEXTURE_ENV, GL_SOURCE1_RGB, &function);
    EXPECT_EQ(function, GL_PRIMARY_COLOR);
}

TEST_F(GfxDeviceShadowGL, AStageWithoutATextureSetsTheEnvironmentOfItsOwnUnit)
{
    ASSERT_GE(GetGraphicsCaps().maxTexUnits, 2);
    // Stage 0 modulates its texture by the vertex colour; stage 1 adds its constant colour.
    const unsigned int modulate = (1u << 24) | (1u << 16) | (1u << 8) | 3u;
    // Source A is 0, the previous stage's result, function 2 adds, and source B is 2, the constant
    // colour.
    const unsigned int addConstant = (1u << 24) | (0u << 16) | (2u << 8) | 2u;
    Tintcraft::TextureBinding stages[2];
    stages[0].m_CombColor = modulate;
    stages[1].m_CombColor = addConstant;
    TextureCombinersHandle combiners = device->CreateTextureCombiners(2, stages, nullptr, true, false);
    ASSERT_TRUE(combiners.IsValid());
    TexEnvData data[2];
    // Zeroing also leaves data[1] with texture 0, which makes stage 1 the stage without a texture.
    memset(data, 0, sizeof(data));
    data[0].textureID = MakeTexture(255, 255, 255, 255);
    for (TexEnvData& stage : data)
    {
        stage.mipBias = INFINITY;
        stage.flags = (uint16_t)((int)kTexDim2D | (int)TexEnvData::kIdentityMatrixBit);
        CopyMatrix(Matrix4x4f::identity.GetPtr(), stage.matrix);
    }
    // The blue components, 0 and 0.75, tell the two units apart in the checks below.
    const Vector4f colors[2] = { Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector4f(0.25f, 0.5f, 0.75f, 1.0f) };
    // Leave the texture's unit active, as a draw before this one would.
    glActiveTexture(GL_TEXTURE0);
    device->SetTextureCombinersThreadable(combiners, data, colors);

    GLint function = 0;
    GLfloat color[4] = {};
    // Environment queries read the active unit, so each unit is selected before it is asked.
    glActiveTexture(GL_TEXTURE1);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &function);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
    // Had stage 1 not selected its own unit, its add function and colour would have overwritten
    // those of unit 0, and both halves of these checks would fail.
    EXPECT_EQ(function, GL_ADD);
    EXPECT_FLOAT_EQ(color[2], 0.75f);
    glActiveTexture(GL_TEXTURE0);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &function);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
    EXPECT_EQ(function, GL_MODULATE);
    EXPECT_FLOAT_EQ(color[2], 0.0f);
    device->DeleteTextureCombiners(combiners);
    // Deleting through the device also resets the caller's handle, so it cannot be used again by
    // mistake.
    EXPECT_FALSE(combiners.IsValid());
}

TEST_F(GfxDeviceShadowGL, SamplerParametersFollowFilterWrapAndMipMaps)
{
    const struct
    {
        const char* name;
        TextureFilterMode filter;
        TextureWrapMode wrap;
        bool mipMaps;
        GLint minFilter;
        GLint magFilter;
        GLint wrapGL;
    } cases[] = {
        { "point", kTexFilterNearest, kTexWrapRepeat, false, GL_NEAREST, GL_NEAREST, GL_REPEAT },
        { "point with mip maps", kTexFilterNearest, kTexWrapClamp, true, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE },
        { "bilinear with mip maps", kTexFilterBilinear, kTexWrapRepeat, true, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT },
        { "trilinear with mip maps", kTexFilterTrilinear, kTexWrapRepeat, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT },
        { "trilinear without mip maps is bilinear", kTexFilterTrilinear, kTexWrapClamp, false, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE },
    };
    for (const auto& row : cases)
    {
        const TextureID texture = device->CreateTextureID();
        // Asks for anisotropy 16 in every row, which may be more than the driver allows.
        device->SetTextureParams(texture, kTexDim2D, row.filter, row.wrap, 16, row.mipMaps, kTexColorSpaceLinear);
        // CreateTextureID only hands out an identifier; the GL name exists once SetTextureParams
        // has run.
        const GLuint name = (GLuint)TextureIdMap::QueryNativeTexture(texture);
        ASSERT_NE(name, 0u) << row.name;
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        // The texture must still be bound on the active unit, since the parameter queries below
        // read whichever texture is bound there.
        EXPECT_EQ((GLuint)bound, name) << row.name;
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        EXPECT_EQ(value, row.minFilter) << row.name;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
        EXPECT_EQ(value, row.magFilter) << row.name;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
        EXPECT_EQ(value, row.wrapGL) << row.name;
        if (GetGraphicsCaps().hasAnisoFilter)
        {
            GLfloat aniso = 0.0f;
            glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &aniso);
            // The requested 16 is lowered to the driver's limit, so a limit of 8 would give 8.
            EXPECT_FLOAT_EQ(aniso, (float)std::min(16, GetGraphicsCaps().maxAnisoLevel)) << row.name;
        }
        device->DeleteTexture(texture);
    }
}

TEST_F(GfxDeviceShadowGL, AnInfiniteBiasNeverChangesTheLevelOfDetailBias)
{
    const TextureID texture = MakeTexture(255, 255, 255, 255);
    // Puts a known bias into GL and into the shadow; it has to survive the next two calls.
    device->SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.5f);
    CallsOf([&] { device->SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY); });
    EXPECT_EQ(GLCallLog::Count("glTexEnvf"), 0);
    // NaN compares unequal to every cached value, so only the test for a finite number keeps it
    // from GL.
    CallsOf([&] { device->SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, NAN); });
    EXPECT_EQ(GLCallLog::Count("glTexEnvf"), 0);
    GLfloat bias = 0.0f;
    glGetTexEnvfv(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, &bias);
    EXPECT_FLOAT_EQ(bias, 0.5f);
    // A finite value that differs from the cached 0.5 is sent exactly once, which shows that the
    // calls above were skipped for their value.
    CallsOf([&] { device->SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, -1.0f); });
    EXPECT_EQ(GLCallLog::Count("glTexEnvf"), 1);
}

TEST_F(GfxDeviceShadowGL, ADeletedTexturesNameIsBoundAgainWhenANewTextureGetsIt)
{
    const TextureID first = MakeTexture(255, 0, 0, 255);
    device->SetTexture(kShaderFragment, 0, 0, first, kTexDim2D, INFINITY);
    // The name is kept because the map no longer gives it once the texture is deleted.
    const intptr_t name = TextureIdMap::QueryNativeTexture(first);
    device->DeleteTexture(first);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(first), 0);
    // A new texture under the same GL name (GL may hand it out again, a plug-in may pass it in)
    // must not be taken as already bound.
    const TextureID second = device->CreateTextureID();
    // Gives the new texture the old name directly, so the test does not depend on GL handing the
    // same name out again.
    TextureIdMap::UpdateTexture(second, name);
    CallsOf([&] { device->SetTexture(kShaderFragment, 0, 0, second, kTexDim2D, INFINITY); });
    // If the unit's shadow still held the deleted name, it would match and this bind would be
    // skipped.
    EXPECT_EQ(GLCallLog::Count("glBindTexture"), 1);
    // A texture the map does not know leaves the unit empty.
    device->SetTexture(kShaderFragment, 0, 0, first, kTexDim2D, INFINITY);
    // Starts at -1 so that the expected 0 must come from the query.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

// A draw whose texture has no GL texture (never made, or released like a temporary render
// texture) must not sample what an earlier draw left on the unit; the unit's shadow stays true,
// so the earlier texture is bound again when a draw asks for it.
TEST_F(GfxDeviceShadowGL, ATextureWithoutAGLTextureLeavesNothingBoundOnItsUnit)
{
    // The test works on unit 1 while unit 0 keeps whatever the fixture left there.
    ASSERT_GE(GetGraphicsCaps().maxTexImageUnits, 2);
    const TextureID earlier = MakeTexture(255, 255, 255, 255);
    const GLuint earlierName = (GLuint)TextureIdMap::QueryNativeTexture(earlier);
    const TextureID released = MakeTexture(0, 0, 0, 255);
    // The identifier stays usable as a value, but the map no longer knows a GL name for it.
    device->DeleteTexture(released);
    const struct
    {
        const char* name;
        TextureID texture;
    } cases[] = {
        { "never made", device->CreateTextureID() },
        { "released", released },
        { "no texture at all", 0 },
    };
    // Selects unit 1 itself, because the binding query reads the active unit, and leaves it
    // active.
    auto boundOnUnit1 = [] {
        GLint bound = -1;
        glActiveTexture(GL_TEXTURE1);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        return (GLuint)bound;
    };
    for (const auto& row : cases)
    {
        // Every row starts with a real texture on the unit, so an empty unit afterwards can only
        // come from the call under test.
        device->SetTexture(kShaderFragment, 1, 1, earlier, kTexDim2D, INFINITY);
        ASSERT_EQ(boundOnUnit1(), earlierName) << row.name;
        device->SetTexture(kShaderFragment, 1, 1, row.texture, kTexDim2D, INFINITY);
        EXPECT_EQ(boundOnUnit1(), 0u) << row.name;
        // Asks for the earlier texture again. If clearing the unit had left its name in the
        // shadow, the bind would be skipped and the unit would stay empty.
        device->SetTexture(kShaderFragment, 1, 1, earlier, kTexDim2D, INFINITY);
        EXPECT_EQ(boundOnUnit1(), earlierName) << row.name;
    }
    device->DeleteTexture(earlier);
}

TEST_F(GfxDeviceShadowGL, TextureCoordinateGenerationModesReachTheirUnit)
{
    const struct
    {
        const char* name;
        TexGenMode mode;
        GLint glMode;
        bool generateR;
    } cases[] = {
        { "sphere map", kTexGenSphereMap, GL_SPHERE_MAP, false },
        { "object", kTexGenObject, GL_OBJECT_LINEAR, true },
        { "eye linear", kTexGenEyeLinear, GL_EYE_LINEAR, true },
        { "reflection", kTexGenCubeReflect, GL_REFLECTION_MAP, true },
        { "normal", kTexGenCubeNormal, GL_NORMAL_MAP, true },
    };
    const float identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    // No unit is selected here: SetTextureTransform works on the active unit, which has to be unit
    // 0 for the queries to match. The modes follow one another without a reset, so each must
    // replace the one before.
    for (const auto& row : cases)
    {
        device->SetTextureTransform(0, kTexDim2D, row.mode, true, identity);
        GLint mode = 0;
        glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
        EXPECT_EQ(mode, row.glMode) << row.name;
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S)) << row.name;
        // Sphere mapping yields only S and T, so R has to be off in that row and on in all the
        // others.
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_R) == GL_TRUE, row.generateR) << row.name;
    }
    // The last mode had all three coordinates on, so turning generation off has real work to do.
    device->SetTextureTransform(0, kTexDim2D, kTexGenDisabled, true, identity);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    // Units past the fixed-function ones take no transform.
    EXPECT_EQ(CallsOf([&] { device->SetTextureTransform(GetGraphicsCaps().maxTexUnits, kTexDim2D, kTexGenSphereMap, true, identity); }), 0);
}

TEST_F(GfxDeviceShadowGL, DisablingLightsTurnsThemOffAndZeroesTheirBuiltInColours)
{
    GfxVertexLight light;
    memset(&light, 0, sizeof(light));
    light.position = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    light.color = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    light.spotAngle = -1.0f;
    const int lights = GetGraphicsCaps().maxLights;
    // Turns on every light the driver offers, so that DisableLights(0) must make one glDisable
    // call for each and none is skipped as already off.
    for (int i = 0; i < lights; ++i)
        device->SetLight(i, light);
    CallsOf([&] { device->DisableLights(0); });
    EXPECT_EQ(GLCallLog::Count("glDisable"), lights);
    // The built-in colours exist for every supported vertex light, even if the driver has fewer.
    // GL itself is asked only about lights below its own limit.
    for (int i = 0; i < kMaxSupportedVertexLights; ++i)
    {
        const Vector4f& color = device->GetBuiltinParamValues().GetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Diffuse + i));
        // The light's colour components were all positive, so a colour that was left in place
        // would give a sum above 0.
        EXPECT_EQ(color.x + color.y + color.z + color.w, 0.0f) << i;
        if (i < lights)
        {
            EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + i)) << i;
        }
    }
    // Out of range lights are refused.
    EXPECT_EQ(CallsOf([&] { device->SetLight(lights, light); }), 0);
    // A negative index is refused as well, before it reaches the shadow or GL.
    EXPECT_EQ(CallsOf([&] { device->SetLight(-1, light); }), 0);
}
