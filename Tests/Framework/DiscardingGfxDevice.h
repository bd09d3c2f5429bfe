// A benchmark device: makes the state objects and combiners that passes ask for and drops every
// call the render loops make, so a benchmark times the loop and not the recording.
#pragma once

#include "Tests/Framework/RecordingGfxDevice.h"

// Answers requests for state objects with the addresses of its own members and leaves the
// overridden setters, Clear included, empty; what it does not override stays with the base device.
// UploadCountingDevice adds a tally of texture uploads. DeviceForTheRun makes such a device the
// current one for a scope and then puts the former one back, so the device must outlive that
// scope.
class DiscardingDevice : public RecordingGfxDevice
{
public:
    DiscardingDevice() { m_IsThreadable = true; }
    // The same object comes back whatever the description, so different states share one pointer.
    // It belongs to the device and must not be deleted by a caller.
    DeviceBlendState* CreateBlendState(const GfxBlendState&) override { return &m_Blend; }
    DeviceDepthState* CreateDepthState(const GfxDepthState&) override { return &m_Depth; }
    DeviceRasterState* CreateRasterState(const GfxRasterState&) override { return &m_Raster; }
    DeviceStencilState* CreateStencilState(const GfxStencilState&) override { return &m_Stencil; }
    // The address of an int serves as the handle, which makes it non-null; the int itself is never
    // read here.
    TextureCombinersHandle CreateTextureCombiners(int, const Tintcraft::TextureBinding*, const Tintcraft::PropertySheet*, bool, bool) override { return TextureCombinersHandle(&m_Combiners); }
    void SetBlendState(const DeviceBlendState*, float) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int) override {}
    void SetWorldMatrix(const float[16]) override {}
    void SetViewMatrix(const float[16]) override {}
    void SetColor(const float*) override {}
    void SetTextureCombiners(TextureCombinersHandle, const Tintcraft::PropertySheet*) override {}
    void SetTextureCombinersThreadable(TextureCombinersHandle, const TexEnvData*, const Vector4f*) override {}
    void DisableLights(int) override {}
    void SetAmbient(const float*) override {}
    void SetFFLighting(bool, bool, ColorMaterialMode) override {}
    void SetMaterial(const float*, const float*, const float*, const float*, const float) override {}
    void SetNormalizationBackface(NormalizationMode, bool) override {}
    void DisableFog() override {}
    void SetScissorRect(int, int, int, int) override {}
    void DisableScissor() override {}
    void Clear(unsigned int, const float*, float, int) override {}

private:
    DeviceBlendState m_Blend = {};
    DeviceDepthState m_Depth = {};
    DeviceRasterState m_Raster = {};
    DeviceStencilState m_Stencil = {};
    int m_Combiners = 0;
};

// A discarding device that counts the 2D textures uploaded to it.
class UploadCountingDevice : public DiscardingDevice
{
public:
    void UploadTexture2D(TextureID, TextureDimension, uint8_t*, int, int, int, unsigned int, int, unsigned int, int, TextureUsageMode, TextureColorSpace) override { ++uploads; }
    int64_t uploads = 0;
};

// A benchmark's device while it runs; the one before it afterwards.
class DeviceForTheRun
{
public:
    // When there is no current device, null is remembered and the destructor sets null again.
    // Nested scopes must end innermost first, or the wrong device is left current.
    explicit DeviceForTheRun(GfxDevice& device) : m_Previous(IsGfxDevice() ? &GetGfxDevice() : nullptr) { SetGfxDevice(&device); }
    ~DeviceForTheRun() { SetGfxDevice(m_Previous); }
    DeviceForTheRun(const DeviceForTheRun&) = delete;
    DeviceForTheRun& operator=(const DeviceForTheRun&) = delete;

private:
    GfxDevice* m_Previous;
};
