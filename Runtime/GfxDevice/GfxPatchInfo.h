// GfxPatchInfo: where in a recorded value buffer each value came from, so that a replay of a
// display list can refresh values that may have changed since it was recorded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace Tintcraft
{
class PropertySheet;
class TexEnv;
}

struct GfxPatch
{
    Tintcraft::FastPropertyName nameIndex;
    // Null for a value found nowhere (the default, which a later global value may replace).
    const void* source;
    size_t patchOffset;
};

struct GfxTexEnvPatch
{
    enum
    {
        kPatchTexture = 1,
        kPatchMatrix = 2
    };

    Tintcraft::FastPropertyName nameIndex;
    Tintcraft::FastPropertyName matrixName;
    const Tintcraft::TexEnv* texEnv;
    TextureDimension dimension;
    size_t patchOffset;
    int patchFlags;
};

class GfxPatchInfo
{
public:
    GfxPatchInfo();
    void Reset();

    // Fills out from the texture environment; false, without a patch, when the environment is the
    // default one (the texture was found nowhere).
    bool AddPatchableTexEnv(Tintcraft::FastPropertyName name, Tintcraft::FastPropertyName matrixName, TextureDimension dimension, TexEnvData* out, const uint8_t* bufferStart, const Tintcraft::PropertySheet* props);

    dynamic_array<GfxPatch> floatPatches;
    dynamic_array<GfxPatch> vectorPatches;
    dynamic_array<GfxPatch> valuePatches;
    dynamic_array<GfxPatch> bufferPatches;
    dynamic_array<GfxTexEnvPatch> texEnvPatches;
};
