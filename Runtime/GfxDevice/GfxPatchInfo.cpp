// The patch points of a recorded value buffer.
#include "Runtime/GfxDevice/GfxPatchInfo.h"

#include <cstring>

#include "Runtime/GfxDevice/ShaderStateValues.h"

namespace shaderprops = Tintcraft::shaderprops;

// Evaluates shader values into a recorded buffer and keeps, for those that may change later, a
// patch with the name, the source and the place to rewrite. Floats, vectors, larger values and
// compute buffers share AddPatch, while texture environments build their own record because
// texture and matrix can change separately. Places are byte offsets from bufferStart, not
// pointers, so they stay right if the buffer's bytes are copied elsewhere.
GfxPatchInfo::GfxPatchInfo()
    : floatPatches(kMemGfxDevice), vectorPatches(kMemGfxDevice), valuePatches(kMemGfxDevice), bufferPatches(kMemGfxDevice), texEnvPatches(kMemGfxDevice)
{
}

void GfxPatchInfo::Reset()
{
    floatPatches.clear();
    vectorPatches.clear();
    valuePatches.clear();
    bufferPatches.clear();
    texEnvPatches.clear();
}

bool GfxPatchInfo::IsEmpty() const
{
    return floatPatches.empty() && vectorPatches.empty() && valuePatches.empty() && bufferPatches.empty() && texEnvPatches.empty();
}

bool GfxPatchInfo::IsPatchableLocation(shaderprops::PropertyLocation location)
{
    return location == shaderprops::kPropertyGlobal || location == shaderprops::kPropertyBuiltin || location == shaderprops::kPropertyDefault;
}

// A caller can pass any location: one that is not patchable is dropped here, so no check is needed
// before the call. With `at` 36 bytes past bufferStart the patch stores offset 36.
void GfxPatchInfo::AddPatch(dynamic_array<GfxPatch>& patches, Tintcraft::FastPropertyName name, shaderprops::PropertyLocation location, const void* source, const uint8_t* at, const uint8_t* bufferStart)
{
    if (!IsPatchableLocation(location))
        return;
    GfxPatch patch;
    patch.nameIndex = name;
    // The lookup may hand over a pointer to the default value itself; it is replaced by null so
    // that a replay can tell "found nowhere" from a real source.
    patch.source = location == shaderprops::kPropertyDefault ? nullptr : source;
    patch.patchOffset = (size_t)(at - bufferStart);
    patches.push_back(patch);
}

namespace
{
// Without a sheet of its own a value is looked up in the global sheet: what is found there is a
// global value, which may change.
shaderprops::PropertyLocation LocationSeenFrom(const Tintcraft::PropertySheet* props, shaderprops::PropertyLocation location)
{
    // A local location seen through a null sheet must become global, or AddPatch would take the
    // value for one of the material's own and record nothing.
    return props == nullptr && location == shaderprops::kPropertyLocal ? shaderprops::kPropertyGlobal : location;
}
}

void GfxPatchInfo::AddPatchableFloat(const Tintcraft::FloatVal& value, float* out, const uint8_t* bufferStart, const Tintcraft::PropertySheet* props)
{
    // A constant has no name to look up again, so it is written without a patch.
    if (value.IsConstant())
    {
        *out = value.val;
        return;
    }
    const ShaderLibraryHooks& library = *GetShaderLibraryHooks();
    const Tintcraft::PropertySheet* sheet = props != nullptr ? props : library.getGlobalSheet();
    // With no sheet at all only a built-in name can still be looked up. Other names get the
    // default, and the patch lets a later global value take its place.
    if (sheet == nullptr && !value.name.IsBuiltin())
    {
        *out = *library.defaultFloat;
        AddPatch(floatPatches, value.name, shaderprops::kPropertyDefault, nullptr, (const uint8_t*)out, bufferStart);
        return;
    }
    shaderprops::PropertyLocation location;
    const float* found = library.getFloat(sheet, value.name, location);
    *out = *found;
    AddPatch(floatPatches, value.name, LocationSeenFrom(props, location), found, (const uint8_t*)out, bufferStart);
}

void GfxPatchInfo::AddPatchableVector(const Tintcraft::VectorVal& value, float* out, const uint8_t* bufferStart, const Tintcraft::PropertySheet* props)
{
    // Without a name of its own the vector is four separate float values. Each one decides alone:
    // with a constant x and a global y, only y gets a patch, 4 bytes after the start of the
    // vector.
    if (!value.name.IsValid())
    {
        AddPatchableFloat(value.x, out + 0, bufferStart, props);
        AddPatchableFloat(value.y, out + 1, bufferStart, props);
        AddPatchableFloat(value.z, out + 2, bufferStart, props);
        AddPatchableFloat(value.w, out + 3, bufferStart, props);
        return;
    }
    const ShaderLibraryHooks& library = *GetShaderLibraryHooks();
    const Tintcraft::PropertySheet* sheet = props != nullptr ? props : library.getGlobalSheet();
    if (sheet == nullptr && !value.name.IsBuiltin())
    {
        memcpy(out, library.defaultColor, sizeof(float) * 4);
        AddPatch(vectorPatches, value.name, shaderprops::kPropertyDefault, nullptr, (const uint8_t*)out, bufferStart);
        return;
    }
    shaderprops::PropertyLocation location;
    const Vector4f* found = library.getVector(sheet, value.name, location);
    memcpy(out, found, sizeof(float) * 4);
    AddPatch(vectorPatches, value.name, LocationSeenFrom(props, location), found, (const uint8_t*)out, bufferStart);
}

// The output is filled before the location is checked, so the caller has usable texture data even
// when the result is false.
bool GfxPatchInfo::AddPatchableTexEnv(Tintcraft::FastPropertyName name, Tintcraft::FastPropertyName matrixName, TextureDimension dimension, TexEnvData* out, const uint8_t* bufferStart, const Tintcraft::PropertySheet* props)
{
    const ShaderLibraryHooks& library = *GetShaderLibraryHooks();
    shaderprops::PropertyLocation location;
    Tintcraft::TexEnv* texEnv = library.getTexEnv(props, name, dimension, location);
    library.prepareTexEnvData(texEnv, name.index, matrixName, props, out);
    if (location == shaderprops::kPropertyDefault)
        return false;

    // Texture and matrix are judged apart. A texture of the material itself with a global matrix
    // gives flags 2 (kPatchMatrix), and both global give 1 | 2 = 3.
    int flags = 0;
    if (location == shaderprops::kPropertyGlobal || location == shaderprops::kPropertyBuiltin)
        flags |= GfxTexEnvPatch::kPatchTexture;
    Tintcraft::FastPropertyName matrix = matrixName;
    // Without a matrix name from the caller the environment's own is taken; if that is not valid
    // either, no matrix patch is made.
    if (!matrix.IsValid())
        matrix.index = library.getTexEnvMatrixName(texEnv);
    if (matrix.IsValid())
    {
        shaderprops::PropertyLocation matrixLocation;
        int count = 0;
        // Only the location matters here, so the returned values are ignored; 16 is the number of
        // floats in a 4x4 matrix.
        library.getValueProp(props, matrix, 16, &count, matrixLocation);
        if (matrixLocation == shaderprops::kPropertyGlobal || matrixLocation == shaderprops::kPropertyBuiltin || matrixLocation == shaderprops::kPropertyDefault)
            flags |= GfxTexEnvPatch::kPatchMatrix;
    }
    // True without a patch means that both texture and matrix came from places that do not change
    // after the recording.
    if (flags != 0)
    {
        GfxTexEnvPatch patch;
        patch.nameIndex = name;
        patch.matrixName = matrix;
        patch.texEnv = texEnv;
        patch.dimension = dimension;
        patch.patchOffset = (size_t)((const uint8_t*)out - bufferStart);
        patch.patchFlags = flags;
        texEnvPatches.push_back(patch);
    }
    return true;
}
