// Pixels the OpenGL device draws on llvmpipe, read back and compared with the colours the GL
// formulas predict: clears, immediate draws, fixed-function lighting, fog, alpha test, blending,
// stencil, scissor, culling under mirrored transforms, and texture stages with combiners.
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"

#include "Runtime/Shaders/TextureBinding.h"

namespace
{
const float kWhite[4] = { 1.0f, 1.0f, 1.0f, 1.0f };

// Builds a light whose kind follows from position.w: 0 gives a directional light, anything else a
// positional one. Callers pass a spot angle of 0 or less for no cone. The three colour channels
// differ, so swapped channels would show in the pixels.
GfxVertexLight MakeLight(Vector4f position, float quadAtten, float spotAngle)
{
    GfxVertexLight light;
    // Clears the fields that are not set below, so they hold no stack leftovers.
    memset(&light, 0, sizeof(light));
    light.position = position;
    light.spotDirection = Vector4f(0.0f, 0.0f, -1.0f, 0.0f);
    light.color = Vector4f(1.0f, 0.5f, 0.25f, 1.0f);
    light.range = 10.0f;
    light.quadAtten = quadAtten;
    light.spotAngle = spotAngle;
    light.type = position.w == 0.0f ? GfxVertexLight::kDirectional : 0;
    return light;
}
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class GfxDevicePixelsGL : public GfxDeviceGLTest
{
};

TEST_F(GfxDevicePixelsGL, ClearAndImmediateQuadsGiveTheirColours)
{
    ClearTo(0.25f, 0.5f, 0.75f, 1.0f);
    ExpectPixel(10, 10, 0.25f, 0.5f, 0.75f, 1.0f, "clear");

    const float green[4] = { 0.0f, 1.0f, 0.0f, 1.0f };
    // x from -1 to 0 covers pixel columns 0 to 31 of 64, so column 10 lies inside the quad and
    // column 50 outside it.
    DrawQuad(-1.0f, -1.0f, 0.0f, 1.0f, 0.0f, green);
    ExpectPixel(10, 32, 0.0f, 1.0f, 0.0f, 1.0f, "left half drawn");
    ExpectPixel(50, 32, 0.25f, 0.5f, 0.75f, 1.0f, "right half cleared");
}

// Per-vertex lighting: every case puts the light symmetrically over the quad, so all four
// corners get the same colour and the centre pixel shows it.
TEST_F(GfxDevicePixelsGL, FixedFunctionLightsFollowTheGLLightingEquation)
{
    const float zero[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    const float one[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    // Corners at (+-0.5, +-0.5, 0): 0.7071 from the axis.
    const float cornerRadius = std::sqrt(0.5f);
    // Chosen so that a corner is seen 20 degrees off the light's axis: 0.7071 / tan 20 gives a
    // height of about 1.943.
    const float height = cornerRadius / std::tan(20.0f * 3.14159265f / 180.0f);
    // About 2.067, which makes cosAxis about 0.940. The quad's normal is parallel to the axis, so
    // the same cosine serves as the diffuse term and as the spot term.
    const float distance = std::sqrt(cornerRadius * cornerRadius + height * height);
    const float cosAxis = height / distance;
    // The quadratic term alone: 1 / (1 + 0.1 * 4.274) is about 0.70. The point lights therefore
    // expect about 0.66 and the spot about 0.31, since 0.940 to the 12th power is about 0.47.
    const float atten = 1.0f / (1.0f + 0.1f * distance * distance);
    const struct
    {
        const char* name;
        GfxVertexLight light;
        float intensity;
    } cases[] = {
        // Shines along (0, -0.6, -0.8): the surface faces it by 0.8.
        { "directional", MakeLight(Vector4f(0.0f, -0.6f, -0.8f, 0.0f), 0.0f, -1.0f), 0.8f },
        { "point", MakeLight(Vector4f(0.0f, 0.0f, height, 1.0f), 0.1f, -1.0f), cosAxis * atten },
        { "point with spot angle 0", MakeLight(Vector4f(0.0f, 0.0f, height, 1.0f), 0.1f, 0.0f), cosAxis * atten },
        // 60 degrees: cutoff 30, exponent 12; the corners are 20 degrees off the axis.
        { "spot", MakeLight(Vector4f(0.0f, 0.0f, height, 1.0f), 0.1f, 60.0f), cosAxis * atten * std::pow(cosAxis, 12.0f) },
    };
    for (const auto& row : cases)
    {
        // Drops the shadow so that each row sends its complete state and does not lean on the row
        // before.
        device->InvalidateState();
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        // GL transforms a light's position by the modelview matrix current when the position is
        // set, so the view comes before SetLight.
        device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
        device->SetFFLighting(true, false, kColorMatDisabled);
        device->SetAmbient(zero);
        // Only the diffuse colour is non-zero and the ambient light is black, so the pixel shows
        // the diffuse term by itself.
        device->SetMaterial(zero, one, zero, zero, 0.0f);
        device->SetLight(0, row.light);
        // Turns off every light from index 1 up and leaves light 0 on.
        device->DisableLights(1);
        DrawQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0.0f);
        // Scales the light colour 1, 0.5, 0.25 by the intensity: the directional row expects 0.8,
        // 0.4 and 0.2.
        ExpectPixel(32, 32, 1.0f * row.intensity, 0.5f * row.intensity, 0.25f * row.intensity, 1.0f, row.name);
    }
}

TEST_F(GfxDevicePixelsGL, FogBlendsTowardsTheFogColourByEyeDistance)
{
    // The quad lies 5 units in front of the eye.
    const struct
    {
        const char* name;
        FogMode mode;
        float factor;
    } cases[] = {
        { "linear from 0 to 10", kFogLinear, 0.5f },
        { "exponential with density 0.1", kFogExp, std::exp(-0.5f) },
        { "exponential squared with density 0.1", kFogExp2, std::exp(-0.25f) },
    };
    // The pixel is factor * white + (1 - factor) * blue, so red and green equal the factor while
    // blue stays 1. At distance 5, linear gives (10 - 5) / 10 = 0.5, exponential exp(-0.1 * 5),
    // about 0.607, and squared exp(-0.5 * 0.5), about 0.779.
    for (const auto& row : cases)
    {
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        GfxFogParams fog;
        fog.mode = row.mode;
        fog.color = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
        fog.start = 0.0f;
        fog.end = 10.0f;
        fog.density = 0.1f;
        device->EnableFog(fog);
        // The identity view looks down negative z, so z = -5 is 5 units away and inside the
        // projection's depth range of -10 to 10.
        DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, -5.0f, kWhite);
        ExpectPixel(32, 32, row.factor, row.factor, 1.0f, 1.0f, row.name);
    }
    device->DisableFog();
    // The quad covers the whole viewport and replaces what is there, so no clear is needed.
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, -5.0f, kWhite);
    ExpectPixel(32, 32, 1.0f, 1.0f, 1.0f, 1.0f, "fog off");
}

TEST_F(GfxDevicePixelsGL, AlphaTestDropsFragmentsAtOrBelowTheReference)
{
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    // Compare function 5 (greater) against 0.5.
    device->SetBlendState(Blend(1, 0, 1, 0, 5), 0.5f);
    // The two alphas lie on either side of the 0.5 reference, one per half of the screen.
    const float faint[4] = { 1.0f, 0.0f, 0.0f, 0.4f };
    const float strong[4] = { 0.0f, 1.0f, 0.0f, 0.6f };
    DrawQuad(-1.0f, -1.0f, 0.0f, 1.0f, 0.0f, faint);
    DrawQuad(0.0f, -1.0f, 1.0f, 1.0f, 0.0f, strong);
    ExpectPixel(10, 32, 0.0f, 0.0f, 0.0f, 1.0f, "alpha 0.4 dropped");
    // Blending is one, zero, so the fragment's own alpha of 0.6 is what ends up in the target.
    ExpectPixel(50, 32, 0.0f, 1.0f, 0.0f, 0.6f, "alpha 0.6 kept");
}

TEST_F(GfxDevicePixelsGL, BlendingWeighsColourAndAlphaSeparately)
{
    // Without separate factors the expected alpha below could not come out.
    ASSERT_TRUE(GetGraphicsCaps().hasSeparateAlphaBlend);
    ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
    // Colour: source alpha, one minus source alpha; alpha: one, zero.
    device->SetBlendState(Blend(5, 10, 1, 0), 0.0f);
    const float red[4] = { 1.0f, 0.0f, 0.0f, 0.25f };
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, red);
    // Red is 0.25 * 1 and blue 0.75 * 1, while alpha is 0.25 * 1 + 1 * 0. Had alpha used the
    // colour factors, it would be 0.25 * 0.25 + 0.75 = 0.8125.
    ExpectPixel(32, 32, 0.25f, 0.0f, 0.75f, 0.25f, "separate alpha blend");

    // Additive with reverse subtract in colour: destination minus source.
    ClearTo(0.5f, 0.5f, 0.5f, 1.0f);
    device->SetBlendState(Blend(1, 1, 1, 0, 0, 15, 2, 0), 0.0f);
    const float grey[4] = { 0.25f, 0.125f, 0.0f, 0.5f };
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, grey);
    // The colour is 0.5 - 0.25, 0.5 - 0.125 and 0.5 - 0. Alpha keeps the add operation with one,
    // zero and so takes the source's 0.5.
    ExpectPixel(32, 32, 0.25f, 0.375f, 0.5f, 0.5f, "reverse subtract");
}

TEST_F(GfxDevicePixelsGL, StencilMasksTheSecondDrawToTheFirstDrawsArea)
{
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    // Left half: always pass, replace with 1, colour writes off.
    device->SetBlendState(Blend(1, 0, 1, 0, 0, 0), 0.0f);
    // ClearTo has set the stencil to 0 everywhere, so after this draw only the left half holds 1.
    device->SetStencilState(Stencil(true, 8, 2, 255), 1);
    DrawQuad(-1.0f, -1.0f, 0.0f, 1.0f, 0.0f, kWhite);
    ExpectPixel(10, 32, 0.0f, 0.0f, 0.0f, 1.0f, "colour writes off");
    // Whole screen where the stencil equals 1.
    device->SetBlendState(Blend(1, 0, 1, 0), 0.0f);
    // The write mask of 0 makes this draw test the stencil without changing it.
    device->SetStencilState(Stencil(true, 3, 0, 0), 1);
    const float green[4] = { 0.0f, 1.0f, 0.0f, 1.0f };
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, green);
    ExpectPixel(10, 32, 0.0f, 1.0f, 0.0f, 1.0f, "stencil 1");
    ExpectPixel(50, 32, 0.0f, 0.0f, 0.0f, 1.0f, "stencil 0");
}

TEST_F(GfxDevicePixelsGL, ScissorLimitsDrawingToItsRectangle)
{
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    // Set after the clear, because GL limits clears to the scissor rectangle as well.
    device->SetScissorRect(0, 0, 32, 64);
    EXPECT_TRUE(device->IsScissorEnabled());
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, kWhite);
    ExpectPixel(10, 32, 1.0f, 1.0f, 1.0f, 1.0f, "inside");
    ExpectPixel(50, 32, 0.0f, 0.0f, 0.0f, 1.0f, "outside");
    device->DisableScissor();
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, kWhite);
    ExpectPixel(50, 32, 1.0f, 1.0f, 1.0f, 1.0f, "scissor off");
}

TEST_F(GfxDevicePixelsGL, BackFaceCullingFollowsMirroredTransformsAndTheUserFlag)
{
    // Culls back faces; DrawQuad's quad is a front face until something flips the winding.
    device->SetRasterState(Raster(2));
    const struct
    {
        const char* name;
        bool mirrored;
        bool userBackface;
        bool visible;
    } cases[] = {
        { "plain", false, false, true },
        { "mirrored", true, false, false },
        { "user flag", false, true, false },
        { "mirrored and user flag", true, true, true },
    };
    // Mirroring and the user flag each flip the winding, so one alone hides the quad and both
    // together cancel out. Each row sets both, so nothing carries over from the previous row.
    for (const auto& row : cases)
    {
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        device->SetNormalizationBackface(kNormalizationDisabled, row.mirrored);
        device->SetUserBackfaceMode(row.userBackface);
        DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, kWhite);
        const float value = row.visible ? 1.0f : 0.0f;
        ExpectPixel(32, 32, value, value, value, 1.0f, row.name);
    }
}

// Combiner words: scale in bits 24-31, source A in 16-17 with its operand in 18-23, function in
// 8-15, source B in 0-1 with its operand in 2-7; a three-operand word sets bit 15 and puts source C
// in bits 8-9.
TEST_F(GfxDevicePixelsGL, TextureStagesCombineAsTheCombinerFunctionsSay)
{
    enum { kPrevious = 0, kTexture = 1, kConstant = 2, kPrimary = 3, kColor = 0, kAlpha = 1 };
    // Packs a two-operand combiner word with scale 1. For modulate, function 1 with texture colour
    // and primary colour gives 0x01010103.
    auto word = [](unsigned int function, unsigned int sourceA, unsigned int operandA, unsigned int sourceB, unsigned int operandB) {
        return (1u << 24) | (sourceA << 16) | (operandA << 18) | (function << 8) | sourceB | (operandB << 2);
    };
    // Alpha takes the vertex alpha whatever the texture holds, so the lerp row's texel alpha of 64
    // does not show in the target.
    const unsigned int alphaFromPrimary = word(0, kPrimary, kAlpha, kPrevious, kAlpha);
    // Interpolate texture and constant by the texture's alpha.
    const unsigned int lerp = (1u << 24) | (kTexture << 16) | 0x8000u | (kTexture << 8) | kConstant;
    // Dot3 is 4 * sum((A - 0.5) * (B - 0.5)) in every channel: 4 * 0.5 * 0.25 here.
    const struct
    {
        const char* name;
        uint8_t texel[4];
        float vertexColor[4];
        Vector4f constant;
        unsigned int colorWord;
        float expected[3];
    } cases[] = {
        { "modulate", { 128, 255, 64, 255 }, { 1.0f, 0.5f, 1.0f, 1.0f }, Vector4f(0, 0, 0, 0), word(1, kTexture, kColor, kPrimary, kColor), { 128 / 255.0f, 0.5f, 64 / 255.0f } },
        { "add", { 64, 128, 32, 255 }, { 0.5f, 0.25f, 0.25f, 1.0f }, Vector4f(0, 0, 0, 0), word(2, kTexture, kColor, kPrimary, kColor), { 64 / 255.0f + 0.5f, 128 / 255.0f + 0.25f, 32 / 255.0f + 0.25f } },
        { "lerp by texture alpha", { 255, 0, 0, 64 }, { 1.0f, 1.0f, 1.0f, 1.0f }, Vector4f(0.0f, 0.0f, 1.0f, 1.0f), lerp, { 64 / 255.0f, 0.0f, 1.0f - 64 / 255.0f } },
        { "dot3", { 255, 128, 128, 255 }, { 1.0f, 1.0f, 1.0f, 1.0f }, Vector4f(0.75f, 0.5f, 0.5f, 1.0f), word(6, kTexture, kColor, kConstant, kColor), { 0.5f, 0.5f, 0.5f } },
    };
    for (const auto& row : cases)
    {
        const float* expected = row.expected;
        const TextureID texture = MakeTexture(row.texel[0], row.texel[1], row.texel[2], row.texel[3]);
        Tintcraft::TextureBinding stage;
        stage.m_CombColor = row.colorWord;
        stage.m_CombAlpha = alphaFromPrimary;
        TextureCombinersHandle combiners = device->CreateTextureCombiners(1, &stage, nullptr, true, false);
        ASSERT_TRUE(combiners.IsValid()) << row.name;
        TexEnvData data;
        memset(&data, 0, sizeof(data));
        data.textureID = texture;
        // An infinite bias leaves the unit's level-of-detail bias alone.
        data.mipBias = INFINITY;
        data.flags = (uint16_t)((int)kTexDim2D | (int)TexEnvData::kIdentityMatrixBit);
        CopyMatrix(Matrix4x4f::identity.GetPtr(), data.matrix);
        // One stage reads just the first element of each array, so the addresses of single values
        // are enough.
        device->SetTextureCombinersThreadable(combiners, &data, &row.constant);

        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        // Texture coordinates are passed, but with a 1 x 1 texture every coordinate finds the same
        // texel.
        DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, row.vertexColor, true);
        ExpectPixel(32, 32, expected[0], expected[1], expected[2], row.vertexColor[3], row.name);
        device->DeleteTextureCombiners(combiners);
        // Turns off what the stage enabled before its texture goes, so the next row's clear and
        // setup start from an unbound unit.
        device->UnbindObjects();
        device->DeleteTexture(texture);
    }
}
