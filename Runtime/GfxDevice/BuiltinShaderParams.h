// The built-in shader parameters whose values the device holds: the index of every built-in
// vector, matrix and texture, the record of their current values, and the record in which a
// GPU program notes where it wants the per-draw ("instance") built-ins.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

namespace Tintcraft
{
class TexEnv;
}

// Property IDs of built-ins carry their group in the top two bits and their index below.
enum BuiltinShaderParamTag : uint32_t
{
    kShaderPropBuiltinVectorMask = 0x40000000u,
    kShaderPropBuiltinMatrixMask = 0x80000000u,
    kShaderPropBuiltinTexEnvMask = 0xC0000000u,
    kShaderPropBuiltinMask = 0xC0000000u,
    kShaderPropBuiltinIndexMask = 0x3FFFFFFFu
};

enum { kMaxSupportedVertexLights = 8 };

enum BuiltinShaderVectorParam
{
    kShaderVecLight0Diffuse = 0,
    kShaderVecLight0Position = 8,
    kShaderVecLight0SpotDirection = 16,
    kShaderVecLight0Atten = 24,
    kShaderVecLightModelAmbient = 32,
    kShaderVecWorldSpaceLightPos0 = 33,
    kShaderVecLightColor0 = 34,
    kShaderVecWorldSpaceCameraPos = 35,
    kShaderVecProjectionParams = 36,
    kShaderVecScreenParams = 37,
    kShaderVecZBufferParams = 38,
    kShaderVecLightPositionRange = 39,
    kShaderVecKorvaAmbient = 40,
    kShaderVecLightmapFade = 41,
    kShaderVecShadowOffset0 = 42,
    kShaderVecLightShadowData = 46,
    kShaderVecLightShadowBias = 47,
    kShaderVecLightSplitsNear = 48,
    kShaderVecLightSplitsFar = 49,
    kShaderVecShadowSplitSpheres0 = 50,
    kShaderVecShadowSplitSqRadii = 54,
    kShaderVecShadowFadeCenterAndType = 55,
    kShaderVecSHAr = 56,
    kShaderVecSHC = 62,
    kShaderVecTime = 63,
    kShaderVecSinTime = 64,
    kShaderVecCosTime = 65,
    kShaderVecPiTime = 66,
    kShaderVecDeltaTime = 67,
    kShaderVec4LightPosX0 = 68,
    kShaderVec4LightPosY0 = 69,
    kShaderVec4LightPosZ0 = 70,
    kShaderVec4LightAtten0 = 71,
    kShaderVecLightmapST = 72,
    kShaderVecFogStart = 73,
    kShaderVecFogEnd = 74,
    kShaderVecFogDensity = 75,
    kShaderVecFogColor = 76,
    kShaderVecColorSpaceGrey = 77,
    kShaderVecNPOTScale = 78,
    kShaderVecCameraWorldClipPlanes0 = 79,
    kShaderVecWhiteTexelSize = 85,
    kShaderVecBuiltinCount = 101
};

enum BuiltinShaderMatrixParam
{
    kShaderMatView = 0,
    kShaderMatProj = 1,
    kShaderMatViewProj = 2,
    kShaderMatWorldToCamera = 3,
    kShaderMatCameraToWorld = 4,
    kShaderMatWorldToShadow = 5,
    kShaderMatLightmapMatrix = 9,
    kShaderMatProjector = 10,
    kShaderMatProjectorDistance = 11,
    kShaderMatProjectorClip = 12,
    kShaderMatGUIClip = 13,
    kShaderMatLightMatrix = 14,
    kShaderMatBuiltinCount = 15
};

enum BuiltinShaderTexEnvParam
{
    kShaderTexEnvWhite = 0,
    kShaderTexEnvLightmap = 9,
    kShaderTexEnvLightmapInd = 10,
    kShaderTexEnvLightmapThird = 11,
    kShaderTexEnvBuiltinCount = 14
};

enum ShaderInstanceMatrixParam
{
    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatMV = 1,
    kShaderInstanceMatM = 2,
    kShaderInstanceMatInvM = 3,
    kShaderInstanceMatTransMV = 4,
    kShaderInstanceMatInvTransMV = 5,
    kShaderInstanceMatTexture0 = 6,
    kShaderInstanceMatCount = 14
};

enum ShaderInstanceVectorParam
{
    kShaderInstanceVecScale = 0,
    kShaderInstanceVecCount = 1
};

// Current values of the built-ins. Vectors and matrices start zero (matrices too), except
// that every light position starts as (1, 0, 0, 0). The texture environments are the shader
// library's, made and freed through its table (ShaderLibraryHooks.h).
class BuiltinShaderParamValues
{
public:
    BuiltinShaderParamValues();
    ~BuiltinShaderParamValues();
    BuiltinShaderParamValues(const BuiltinShaderParamValues&) = delete;
    BuiltinShaderParamValues& operator=(const BuiltinShaderParamValues&) = delete;

    const Vector4f& GetVectorParam(BuiltinShaderVectorParam param) const { return m_VectorParams[param]; }
    const Matrix4x4f& GetMatrixParam(BuiltinShaderMatrixParam param) const { return m_MatrixParams[param]; }
    const Tintcraft::TexEnv& GetTexEnvParam(BuiltinShaderTexEnvParam param) const { return *m_TexEnvParams[param]; }
    const Vector4f& GetInstanceVectorParam(ShaderInstanceVectorParam param) const { return m_InstanceVectorParams[param]; }

    Vector4f& GetWritableVectorParam(BuiltinShaderVectorParam param) { return m_VectorParams[param]; }
    Matrix4x4f& GetWritableMatrixParam(BuiltinShaderMatrixParam param) { return m_MatrixParams[param]; }
    Tintcraft::TexEnv& GetWritableTexEnvParam(BuiltinShaderTexEnvParam param) { return *m_TexEnvParams[param]; }

    void SetVectorParam(BuiltinShaderVectorParam param, const Vector4f& value) { m_VectorParams[param] = value; }
    void SetMatrixParam(BuiltinShaderMatrixParam param, const Matrix4x4f& value) { m_MatrixParams[param] = value; }
    void SetInstanceVectorParam(ShaderInstanceVectorParam param, const Vector4f& value) { m_InstanceVectorParams[param] = value; }

private:
    Vector4f m_VectorParams[kShaderVecBuiltinCount];
    Matrix4x4f m_MatrixParams[kShaderMatBuiltinCount];
    Tintcraft::TexEnv* m_TexEnvParams[kShaderTexEnvBuiltinCount];
    Vector4f m_InstanceVectorParams[kShaderInstanceVecCount];
};

// Where a program takes the instance built-ins: its constant index (-1 when unused) and shape.
struct BuiltinShaderParamIndices
{
    struct MatrixParamData
    {
        int gpuIndex = -1;
        uint16_t rows = 0;
        uint16_t cols = 0;
    };
    struct VectorParamData
    {
        int gpuIndex = -1;
        uint16_t dim = 0;
    };

    MatrixParamData mat[kShaderInstanceMatCount];
    VectorParamData vec[kShaderInstanceVecCount];

    // True, with the slot filled, when the name is an instance built-in; such a parameter is
    // then not an ordinary value parameter of the program.
    bool CheckMatrixParam(const char* name, int index, int rowCount, int colCount);
    bool CheckVectorParam(const char* name, int index, int dim);
};

// The name tables. Built once before any property name is interned; names match exactly.
void InitializeBuiltinShaderParamNames();
void CleanupBuiltinShaderParamNames();

// True when the name (or a synonym) is in the group; the index is then stored through the
// pointer when it is not null, and left alone otherwise.
bool IsVectorBuiltinParam(const char* name, int* outIndex = nullptr);
bool IsMatrixBuiltinParam(const char* name, int* outIndex = nullptr);
bool IsTexEnvBuiltinParam(const char* name, int* outIndex = nullptr);
bool IsShaderInstanceVectorParam(const char* name, int* outIndex = nullptr);
bool IsShaderInstanceMatrixParam(const char* name, int* outIndex = nullptr);

// The table name at an index of its group (never a synonym).
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTexEnvParamName(int index);
