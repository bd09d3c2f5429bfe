// The sampler settings every texture carries (filter, anisotropy, mip bias, wrap), their
// stored form and validation, and the process-wide anisotropy limits applied to them.
#pragma once

#include <cstdint>

// The filter and wrap modes are the device's sampler vocabulary.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct TextureSettings
{
    int m_FilterMode;
    int m_Aniso;
    float m_MipBias;
    int m_WrapMode;

    TextureSettings() { Reset(); }

    void Reset();
    // Clamps the filter and wrap modes into their ranges after loading.
    void CheckConsistency();
    // The anisotropy the device is asked for: 1 when off or point-filtered, else the request
    // raised to the user minimum and cut to the user maximum.
    int GetEffectiveAniso() const;
    // Sets the device's sampler state of one device texture from these settings; the mip bias
    // is not sent (textures hand it to their shader bindings). The dimension and colour space
    // are the device's TextureDimension and TextureColorSpace.
    void Apply(uint32_t textureID, int dimension, bool hasMipMap, int colorSpace) const;

    static void SetAnisoLimits(int minAniso, int maxAniso);
    static void GetAnisoLimits(int& minAniso, int& maxAniso);

    static const char* GetTypeString() { return "GLTextureSettings"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};

static_assert(sizeof(TextureSettings) == 16, "the sampler settings are four 4-byte values");
