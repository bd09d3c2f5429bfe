// GfxPatchInfo: where in a recorded value buffer each value came from, so that a replay of a
// display list can refresh values that may have changed since it was recorded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderLibraryHooks.h"

namespace Tintcraft
{
class FloatVal;
class PropertySheet;
class TexEnv;
class VectorVal;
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
    bool IsEmpty() const;

    // Values from the global sheet, the built-ins, or nowhere (the default) may change after a
    // recording; the material's own values and constants may not.
    static bool IsPatchableLocation(Tintcraft::shaderprops::PropertyLocation location);
    // Appends a patch at `at` when the location is patchable; a default has no source.
    static void AddPatch(dynamic_array<GfxPatch>& patches, Tintcraft::FastPropertyName name, Tintcraft::shaderprops::PropertyLocation location, const void* source, const uint8_t* at, const uint8_t* bufferStart);

    // Evaluate the value into out and record a patch when it may change. A vector of four
    // float values gets one float patch per component. A null sheet is the global sheet.
    void AddPatchableFloat(const Tintcraft::FloatVal& value, float* out, const uint8_t* bufferStart, const Tintcraft::PropertySheet* props);
    void AddPatchableVector(const Tintcraft::VectorVal& value, float* out, const uint8_t* bufferStart, const Tintcraft::PropertySheet* props);

    // Fills out from the texture environment; false, without a patch, when the environment is the
    // default one (the texture was found nowhere).
    bool AddPatchableTexEnv(Tintcraft::FastPropertyName name, Tintcraft::FastPropertyName matrixName, TextureDimension dimension, TexEnvData* out, const uint8_t* bufferStart, const Tintcraft::PropertySheet* props);

    dynamic_array<GfxPatch> floatPatches;
    dynamic_array<GfxPatch> vectorPatches;
    dynamic_array<GfxPatch> valuePatches;
    dynamic_array<GfxPatch> bufferPatches;
    dynamic_array<GfxTexEnvPatch> texEnvPatches;
};
