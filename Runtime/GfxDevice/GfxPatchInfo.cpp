// The patch points of a recorded value buffer.
#include "Runtime/GfxDevice/GfxPatchInfo.h"

#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/TexEnv.h"

namespace shaderprops = Tintcraft::shaderprops;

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

bool GfxPatchInfo::AddPatchableTexEnv(Tintcraft::FastPropertyName name, Tintcraft::FastPropertyName matrixName, TextureDimension dimension, TexEnvData* out, const uint8_t* bufferStart, const Tintcraft::PropertySheet* props)
{
    shaderprops::PropertyLocation location;
    Tintcraft::TexEnv* texEnv = shaderprops::GetTexEnv(props, name, dimension, location);
    texEnv->PrepareData(name.index, matrixName, props, out);
    if (location == shaderprops::kPropertyDefault)
        return false;

    int flags = 0;
    if (location == shaderprops::kPropertyGlobal || location == shaderprops::kPropertyBuiltin)
        flags |= GfxTexEnvPatch::kPatchTexture;
    Tintcraft::FastPropertyName matrix = matrixName;
    if (!matrix.IsValid())
        matrix.index = texEnv->GetMatrixName();
    if (matrix.IsValid())
    {
        shaderprops::PropertyLocation matrixLocation;
        int count = 0;
        shaderprops::GetValueProp(props, matrix, 16, &count, matrixLocation);
        if (matrixLocation == shaderprops::kPropertyGlobal || matrixLocation == shaderprops::kPropertyBuiltin || matrixLocation == shaderprops::kPropertyDefault)
            flags |= GfxTexEnvPatch::kPatchMatrix;
    }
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
