// Test support of the shader system: a texture whose kind, size and UV scale a test sets, the
// linear colour space for a scope, and a fixture with a recording device (for the built-in
// values) and the library started.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Tests/Framework/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

class TestTexture : public Texture
{
public:
    TestTexture(TextureDimension dimension, TextureID id, int width, int height)
        : Texture(MemLabelId(kMemBaseObjectId), kCreateOnMainThread)
        , m_Dimension(dimension)
        , m_Width(width)
        , m_Height(height)
    {
        m_TextureID = id;
        m_TexelSize = Vector2f(1.0f / (float)width, 1.0f / (float)height);
    }

    TextureDimension GetDimension() const override { return m_Dimension; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }

    void ChangeUVScale(float u, float v)
    {
        m_UVScale = Vector2f(u, v);
        NotifyUVScaleChanged();
    }
    void ChangeMipBias(float bias)
    {
        m_TextureSettings.m_MipBias = bias;
        NotifyMipBiasChanged();
    }
    Tintcraft::TexEnv* GetUser(size_t index) const { return m_TexEnvUsers[index]; }

private:
    TextureDimension m_Dimension;
    int m_Width;
    int m_Height;
};

// Player settings in the linear colour space on a device that reads and writes sRGB, for as
// long as the scope lasts.
class LinearColorSpaceScope
{
public:
    LinearColorSpaceScope() : m_Settings(kMemBaseObject, kCreateOnMainThread), m_SavedExtensions(GetGraphicsCaps().extensions)
    {
        m_Settings.SetUsePlayerLog(false);
        m_Settings.m_ActiveColorSpace = kLinearColorSpace;
        GetGraphicsCaps().extensions = " GL_EXT_texture_sRGB GL_ARB_framebuffer_sRGB ";
    }
    ~LinearColorSpaceScope() { GetGraphicsCaps().extensions = m_SavedExtensions; }
    LinearColorSpaceScope(const LinearColorSpaceScope&) = delete;
    LinearColorSpaceScope& operator=(const LinearColorSpaceScope&) = delete;

private:
    PlayerSettings m_Settings;
    std::string m_SavedExtensions;
};

// The global sheet is the library's and lives for the whole test program; each test uses
// property names of its own.
class TintcraftFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        Tintcraft::InitTintcraft();
        for (TextureID& id : builtintex::gDefaultTextures)
            id = 0;
    }
    void TearDown() override
    {
        for (TextureID& id : builtintex::gDefaultTextures)
            id = 0;
        SetGfxDevice(nullptr);
    }

    BuiltinShaderParamValues& Builtins() { return m_Device.GetBuiltinParamValues(); }

    RecordingGfxDevice m_Device;
};
