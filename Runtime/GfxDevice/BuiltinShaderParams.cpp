// The built-in shader parameter names with their synonyms, the lookups built from them, the
// start values of the device's record and the instance slots of a program.
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/ShaderLibraryHooks.h"

namespace
{
// Answers whether a shader parameter name is a built-in and at which index, and keeps the device's
// current values for those indices. InitializeBuiltinShaderParamNames has to run first: it turns
// the name arrays into one lookup per group in gParamNameLookups, which the Is...Param functions
// search through FindParam. The Get...Name functions read the arrays directly and need no such
// setup. A name's position in its array is its index, so the arrays, the header's enums and the
// value arrays must keep one order. The Check methods use the same lookups to file a program's
// per-draw parameters.
struct ParamNameIndex
{
    const char* name;
    int index;
};

// The position here is the index, so a name inserted in the middle shifts all that follow and the
// enum with them. From 85 on, the texel sizes follow kTexEnvParamNames for its first twelve
// textures: "lightmap" is texture 8 and its texel size is vector 93. Two names without an entry in
// that array come next, so "_DitherMaskLOD" is texture 12 but its texel size is vector 99, not 97.
const char* const kVectorParamNames[] = {
    "korva_LightColor0", "korva_LightColor1", "korva_LightColor2",
    "korva_LightColor3", "korva_LightColor4", "korva_LightColor5",
    "korva_LightColor6", "korva_LightColor7", "korva_LightPosition0",
    "korva_LightPosition1", "korva_LightPosition2", "korva_LightPosition3",
    "korva_LightPosition4", "korva_LightPosition5", "korva_LightPosition6",
    "korva_LightPosition7", "korva_SpotDirection0", "korva_SpotDirection1",
    "korva_SpotDirection2", "korva_SpotDirection3", "korva_SpotDirection4",
    "korva_SpotDirection5", "korva_SpotDirection6", "korva_SpotDirection7",
    "korva_LightAtten0", "korva_LightAtten1", "korva_LightAtten2",
    "korva_LightAtten3", "korva_LightAtten4", "korva_LightAtten5",
    "korva_LightAtten6", "korva_LightAtten7", "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos",
    "_ProjectionParams", "_ScreenParams", "_ZBufferParams",
    "_LightPositionRange", "korva_Ambient", "korva_LightmapFade",
    "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2",
    "_ShadowOffsets3", "_LightShadowData", "korva_LightShadowBias",
    "_LightSplitsNear", "_LightSplitsFar", "korva_ShadowSplitSpheres0",
    "korva_ShadowSplitSpheres1", "korva_ShadowSplitSpheres2", "korva_ShadowSplitSpheres3",
    "korva_ShadowSplitSqRadii", "korva_ShadowFadeCenterAndType", "korva_SHAr",
    "korva_SHAg", "korva_SHAb", "korva_SHBr",
    "korva_SHBg", "korva_SHBb", "korva_SHC",
    "_Time", "_SinTime", "_CosTime",
    "_PiTime", "korva_DeltaTime", "korva_4LightPosX0",
    "korva_4LightPosY0", "korva_4LightPosZ0", "korva_4LightAtten0",
    "korva_LightmapST", "korva_FogStart", "korva_FogEnd",
    "korva_FogDensity", "korva_FogColor", "korva_ColorSpaceGrey",
    "korva_NPOTScale", "korva_CameraWorldClipPlanes0", "korva_CameraWorldClipPlanes1",
    "korva_CameraWorldClipPlanes2", "korva_CameraWorldClipPlanes3", "korva_CameraWorldClipPlanes4",
    "korva_CameraWorldClipPlanes5", "white_TexelSize", "black_TexelSize",
    "red_TexelSize", "gray_TexelSize", "grey_TexelSize",
    "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize",
    "lightmap_TexelSize", "korva_Lightmap_TexelSize", "korva_LightmapInd_TexelSize",
    "korva_LightmapThird_TexelSize", "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize",
    "_DitherMaskLOD_TexelSize", "korva_RandomRotation16_TexelSize",
};

const char* const kMatrixParamNames[] = {
    "korva_MatrixV", "glstate_matrix_projection", "korva_MatrixVP",
    "_WorldToCamera", "_CameraToWorld", "_World2Shadow",
    "_World2Shadow1", "_World2Shadow2", "_World2Shadow3",
    "korva_LightmapMatrix", "_Projector", "_ProjectorDistance",
    "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0",
};

const char* const kTexEnvParamNames[] = {
    "white", "black", "red",
    "gray", "grey", "grayscaleRamp",
    "greyscaleRamp", "bump", "lightmap",
    "korva_Lightmap", "korva_LightmapInd", "korva_LightmapThird",
    "_DitherMaskLOD", "korva_RandomRotation16",
};

// These form a group of their own, so IsMatrixBuiltinParam does not find them.
// BuiltinShaderParamValues has no storage for them either; a program only notes in
// BuiltinShaderParamIndices where it wants them.
const char* const kInstanceMatrixParamNames[] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0",
    "_Object2World", "_World2Object",
    "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0", "glstate_matrix_texture1",
    "glstate_matrix_texture2", "glstate_matrix_texture3",
    "glstate_matrix_texture4", "glstate_matrix_texture5",
    "glstate_matrix_texture6", "glstate_matrix_texture7",
};

const char* const kInstanceVectorParamNames[] = { "korva_Scale" };

// The indices are written out by hand and must follow any reordering of kVectorParamNames, which
// the asserts below would not notice. "glstate_light2_position" gives 10, the first light position
// at 8 plus light 2, just like "korva_LightPosition2". Only lights 0 to 3 have these second names.
const ParamNameIndex kVectorSynonyms[] = {
    { "glstate_light0_diffuse", 0 },
    { "glstate_light1_diffuse", 1 },
    { "glstate_light2_diffuse", 2 },
    { "glstate_light3_diffuse", 3 },
    { "glstate_light0_position", 8 },
    { "glstate_light1_position", 9 },
    { "glstate_light2_position", 10 },
    { "glstate_light3_position", 11 },
    { "glstate_light0_attenuation", 24 },
    { "glstate_light1_attenuation", 25 },
    { "glstate_light2_attenuation", 26 },
    { "glstate_light3_attenuation", 27 },
    { "glstate_light0_spotDirection", 16 },
    { "glstate_light1_spotDirection", 17 },
    { "glstate_light2_spotDirection", 18 },
    { "glstate_light3_spotDirection", 19 },
};

// Two synonyms share index 5 because the first shadow matrix has no number in its table name,
// "_World2Shadow"; the numbered ones then run from 6 to 8.
const ParamNameIndex kMatrixSynonyms[] = {
    { "korva_World2Shadow", 5 },
    { "korva_World2Shadow0", 5 },
    { "korva_World2Shadow1", 6 },
    { "korva_World2Shadow2", 7 },
    { "korva_World2Shadow3", 8 },
};

// The asserts compare counts only: a forgotten or extra name stops the build, while two swapped
// names compile and resolve to each other's index.
static_assert(sizeof(kVectorParamNames) / sizeof(kVectorParamNames[0]) == kShaderVecBuiltinCount, "one name per built-in vector");
static_assert(sizeof(kMatrixParamNames) / sizeof(kMatrixParamNames[0]) == kShaderMatBuiltinCount, "one name per built-in matrix");
static_assert(sizeof(kTexEnvParamNames) / sizeof(kTexEnvParamNames[0]) == kShaderTexEnvBuiltinCount, "one name per built-in texture");
static_assert(sizeof(kInstanceMatrixParamNames) / sizeof(kInstanceMatrixParamNames[0]) == kShaderInstanceMatCount, "one name per instance matrix");

// A group's (name, index) pairs, its synonyms included.
typedef dynamic_array<ParamNameIndex> ParamNameLookup;

enum LookupGroup
{
    kLookupInstanceMatrix,
    kLookupInstanceVector,
    kLookupVector,
    kLookupMatrix,
    kLookupTexEnv,
    kLookupCount
};

// A null entry means that the group has not been built; FindParam then reports every name as
// unknown.
ParamNameLookup* gParamNameLookups[kLookupCount] = {};

// Puts the table names in with their position as index, then the synonyms with the index they
// carry. The entries hold the literals' pointers, not copies of the text. A group without synonyms
// passes null and 0, and the second loop does not run.
void BuildLookup(LookupGroup group, const char* const* names, int count, const ParamNameIndex* synonyms, int synonymCount)
{
    ParamNameLookup* lookup = KORVA_NEW(ParamNameLookup, kMemShader)(kMemShader);
    // One allocation is enough for all pushes: the vector group needs 101 + 16 = 117 entries, the
    // matrix group 15 + 5 = 20.
    lookup->reserve(count + synonymCount);
    for (int i = 0; i < count; ++i)
        lookup->push_back({ names[i], i });
    for (int i = 0; i < synonymCount; ++i)
        lookup->push_back(synonyms[i]);
    std::sort(lookup->begin(), lookup->end(), [](const ParamNameIndex& a, const ParamNameIndex& b) { return strcmp(a.name, b.name) < 0; });
    gParamNameLookups[group] = lookup;
}

// Compares whole strings, case included, and stops at the first match. No name occurs twice within
// a group, so the result does not depend on the order of the entries.
bool FindParam(LookupGroup group, const char* name, int* outIndex)
{
    const ParamNameLookup* lookup = gParamNameLookups[group];
    // The null check on the name must come before strcmp, which may not be given a null pointer.
    if (lookup == nullptr || name == nullptr)
        return false;
    for (const ParamNameIndex& entry : *lookup)
    {
        if (strcmp(entry.name, name) == 0)
        {
            if (outIndex != nullptr)
                *outIndex = entry.index;
            return true;
        }
    }
    return false;
}
}

void InitializeBuiltinShaderParamNames()
{
    // The vector lookup stands for all five, since they are built together below. A repeated call
    // therefore does nothing instead of allocating the lookups again.
    if (gParamNameLookups[kLookupVector] != nullptr)
        return;
    BuildLookup(kLookupInstanceMatrix, kInstanceMatrixParamNames, kShaderInstanceMatCount, nullptr, 0);
    BuildLookup(kLookupInstanceVector, kInstanceVectorParamNames, kShaderInstanceVecCount, nullptr, 0);
    BuildLookup(kLookupVector, kVectorParamNames, kShaderVecBuiltinCount, kVectorSynonyms, (int)(sizeof(kVectorSynonyms) / sizeof(kVectorSynonyms[0])));
    BuildLookup(kLookupMatrix, kMatrixParamNames, kShaderMatBuiltinCount, kMatrixSynonyms, (int)(sizeof(kMatrixSynonyms) / sizeof(kMatrixSynonyms[0])));
    BuildLookup(kLookupTexEnv, kTexEnvParamNames, kShaderTexEnvBuiltinCount, nullptr, 0);
}

void CleanupBuiltinShaderParamNames()
{
    // The loop variable is a reference, so KORVA_DELETE gets the array's own slot. The memory
    // label has to be the one BuildLookup allocated with.
    for (ParamNameLookup*& lookup : gParamNameLookups)
    {
        if (lookup != nullptr)
            KORVA_DELETE(lookup, kMemShader);
    }
}

// Each of these five ties FindParam to one group. A caller that does not know the kind of a
// parameter has to ask the groups in turn: "white" is found only as a texture, "white_TexelSize"
// only as a vector.
bool IsVectorBuiltinParam(const char* name, int* outIndex) { return FindParam(kLookupVector, name, outIndex); }
bool IsMatrixBuiltinParam(const char* name, int* outIndex) { return FindParam(kLookupMatrix, name, outIndex); }
bool IsTexEnvBuiltinParam(const char* name, int* outIndex) { return FindParam(kLookupTexEnv, name, outIndex); }
bool IsShaderInstanceVectorParam(const char* name, int* outIndex) { return FindParam(kLookupInstanceVector, name, outIndex); }
bool IsShaderInstanceMatrixParam(const char* name, int* outIndex) { return FindParam(kLookupInstanceMatrix, name, outIndex); }

// An index outside the table gives an empty string rather than null, so the result can be compared
// or printed without a check. For vectors the last valid index is 100.
const char* GetBuiltinVectorParamName(int index)
{
    return index >= 0 && index < kShaderVecBuiltinCount ? kVectorParamNames[index] : "";
}

const char* GetBuiltinMatrixParamName(int index)
{
    return index >= 0 && index < kShaderMatBuiltinCount ? kMatrixParamNames[index] : "";
}

const char* GetBuiltinTexEnvParamName(int index)
{
    return index >= 0 && index < kShaderTexEnvBuiltinCount ? kTexEnvParamNames[index] : "";
}

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    memset(m_VectorParams, 0, sizeof(m_VectorParams));
    memset(m_MatrixParams, 0, sizeof(m_MatrixParams));
    const ShaderLibraryHooks* library = GetShaderLibraryHooks();
    // Without a library table the slots stay null. The texture getters dereference their slot, so
    // they may be used only on a record built while the table was installed.
    for (Tintcraft::TexEnv*& texEnv : m_TexEnvParams)
        texEnv = library != nullptr ? library->createBuiltinTexEnv() : nullptr;
    memset(m_InstanceVectorParams, 0, sizeof(m_InstanceVectorParams));
    // Has to follow the memset, which would wipe the ones again. With eight lights it touches
    // vectors 8 to 15.
    for (int light = 0; light < kMaxSupportedVertexLights; ++light)
        m_VectorParams[kShaderVecLight0Position + light].x = 1.0f;
}

// Slots left null by the constructor are skipped, so a record built without a library does not ask
// for the table here.
BuiltinShaderParamValues::~BuiltinShaderParamValues()
{
    // Made by the library, so its table is installed.
    for (Tintcraft::TexEnv* texEnv : m_TexEnvParams)
        if (texEnv != nullptr)
            GetShaderLibraryHooks()->destroyBuiltinTexEnv(texEnv);
}

bool BuiltinShaderParamIndices::CheckMatrixParam(const char* name, int index, int rowCount, int colCount)
{
    int slot = -1;
    if (!IsShaderInstanceMatrixParam(name, &slot))
        return false;
    mat[slot].gpuIndex = index;
    // The shape is stored in 16 bits, so a count above 65535 would lose its upper part.
    mat[slot].rows = (uint16_t)rowCount;
    mat[slot].cols = (uint16_t)colCount;
    return true;
}

// Works like CheckMatrixParam on the instance vectors, where the one name "korva_Scale" leads to
// vec[0].
bool BuiltinShaderParamIndices::CheckVectorParam(const char* name, int index, int dim)
{
    int slot = -1;
    if (!IsShaderInstanceVectorParam(name, &slot))
        return false;
    vec[slot].gpuIndex = index;
    vec[slot].dim = (uint16_t)dim;
    return true;
}
