// Texture environments: binding and the texture's user list, tiling and the texture matrix, the
// texture's notifications and the per-draw records the device consumes.
#include "Runtime/Shaders/TexEnv.h"

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ParseTree.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Tintcraft
{
namespace
{
// Tiling this close to the identity counts as the identity, so that values read back from
// stored data do not cost a texture matrix.
const float kTilingEpsilon = 1e-6f;

// The tolerance is absolute and inclusive: 1.0000005 counts as 1. A NaN compares false and so is
// treated as different.
bool NearlyEqual(float a, float b)
{
    return std::fabs(a - b) <= kTilingEpsilon;
}
}

const char* GetTextureDimensionName(TextureDimension dimension)
{
    switch (dimension)
    {
    case kTexDimNone: return "NONE";
    case kTexDim1D: return "1D";
    case kTexDim2D: return "2D";
    case kTexDim3D: return "3D";
    case kTexDimCUBE: return "cubemap";
    case kTexDimAny: return "any";
    default: return "";
    }
}

TexEnv::TexEnv()
{
}

TexEnv::TexEnv(TextureDimension dimension, const char* defaultTextureName, const char* matrixName, TexGenMode texGen)
    : m_TexDim(dimension)
    , m_RequiredDim(dimension)
    , m_TexGen(texGen)
{
    // A null or empty name leaves the member invalid, which SetTextureInfo reads as having no
    // named fallback.
    if (defaultTextureName != nullptr && defaultTextureName[0] != '\0')
        m_DefaultTextureName.Init(defaultTextureName);
    if (matrixName != nullptr && matrixName[0] != '\0')
    {
        m_MatrixName.Init(matrixName);
        // The matrix will come from a property looked up at draw time, so it cannot be promised to
        // be the identity.
        m_IdentityMatrix = false;
    }
}

TexEnv::TexEnv(const ParserTextureProperty& property)
    : TexEnv(property.m_TexDim, property.m_DefaultName.c_str(), property.m_MatrixName.c_str(), property.m_TexGen)
{
}

TexEnv::TexEnv(const TexEnv& other)
    : m_TexDim(other.m_TexDim)
    , m_RequiredDim(other.m_RequiredDim)
    , m_TextureID(other.m_TextureID)
    , m_ActiveTextureID(other.m_ActiveTextureID)
    , m_UVScale { other.m_UVScale[0], other.m_UVScale[1] }
    , m_MipBias(other.m_MipBias)
    , m_Matrix(other.m_Matrix)
    , m_MatrixName(other.m_MatrixName)
    , m_Scale { other.m_Scale[0], other.m_Scale[1] }
    , m_Offset { other.m_Offset[0], other.m_Offset[1] }
    , m_IdentityMatrix(other.m_IdentityMatrix)
    , m_TexGen(other.m_TexGen)
    , m_DefaultTextureName(other.m_DefaultTextureName)
{
    // m_Texture starts null and is not copied. Joining the user list is left to Texture, a friend
    // that keeps track of the link; this class itself only ever clears the pointer.
    if (other.m_Texture != nullptr)
        other.m_Texture->AddTexEnvUser(this);
}

TexEnv::~TexEnv()
{
    LeaveTextureUsers();
}

// Takes this environment off its texture's list, so that the texture no longer notifies it. The
// stored index has to be passed on before it is reset. A second call does nothing, as the pointer
// is already null.
void TexEnv::LeaveTextureUsers()
{
    if (m_Texture != nullptr)
        m_Texture->RemoveTexEnvUser(this, m_UserIndex);
    m_Texture = nullptr;
    m_UserIndex = 0;
}

// Binds a texture, or unbinds when texture is null, and works out the id that draws will use. The
// vector behind scaleOffsetValue is kept by pointer and written on later UV-scale changes, so it
// must outlive the binding.
void TexEnv::SetTextureInfo(TextureID id, TextureDimension dimension, Texture* texture, Vector4f* scaleOffsetValue)
{
    m_ScaleOffsetValue = scaleOffsetValue;
    m_TextureID = id;
    m_ActiveTextureID = id;
    // m_TextureID stays 0 to show that nothing is bound, while m_ActiveTextureID receives the
    // fallback's id. The id is copied at this moment, so a later change of the fallback texture
    // arrives only with another call. If no fallback is found, it stays 0 and FillProperties
    // supplies a default.
    if (id == 0 && m_DefaultTextureName.IsValid())
    {
        if (m_DefaultTextureName.IsBuiltinTexEnv())
        {
            if (IsGfxDevice())
                m_ActiveTextureID = GetGfxDevice().GetBuiltinParamValues().GetTexEnvParam((BuiltinShaderTexEnvParam)m_DefaultTextureName.BuiltinIndex()).GetActiveTextureID();
        }
        else if (!m_DefaultTextureName.IsBuiltin() && g_GlobalProperties != nullptr)
        {
            const TexEnv* global = g_GlobalProperties->GetTexEnv(m_DefaultTextureName);
            m_ActiveTextureID = global != nullptr ? global->m_ActiveTextureID : 0;
        }
    }
    m_TexDim = dimension;
    // Neutral values go in first, so that unbinding leaves nothing behind from the previous
    // texture.
    m_UVScale[0] = 1.0f;
    m_UVScale[1] = 1.0f;
    m_MipBias = 0.0f;
    if (texture == nullptr)
    {
        LeaveTextureUsers();
        return;
    }
    m_UVScale[0] = texture->GetUVScaleX();
    m_UVScale[1] = texture->GetUVScaleY();
    m_MipBias = texture->GetSettings().m_MipBias;
    // Binding the same texture again must not add a second entry to its list. For a different one,
    // the old list is left first, while m_Texture and m_UserIndex still describe it.
    if (m_Texture != texture)
    {
        LeaveTextureUsers();
        texture->AddTexEnvUser(this);
    }
    // A mismatch is only reported; the texture stays bound.
    if (m_RequiredDim != kTexDimAny && texture->GetDimension() != m_RequiredDim)
        ErrorString(Format("Error assigning %s texture to %s texture property: Dimensions must match", GetTextureDimensionName(texture->GetDimension()), GetTextureDimensionName(m_RequiredDim)));
}

// Binds a texture with no "_ST" companion and publishes its texel size together with its width and
// height. For a null texture it unbinds and leaves texelSizeOut as it was.
void TexEnv::InitFromTexture(Texture* texture, Vector4f* texelSizeOut, int builtinVectorIndex)
{
    if (texture == nullptr)
    {
        SetTextureInfo(0, kTexDimNone, nullptr, nullptr);
        return;
    }
    SetTextureInfo(texture->GetTextureID(), texture->GetDimension(), texture, nullptr);
    const Vector4f texelSize(texture->GetTexelSizeX(), texture->GetTexelSizeY(), (float)texture->GetGLWidth(), (float)texture->GetGLHeight());
    if (texelSizeOut != nullptr)
        *texelSizeOut = texelSize;
    // A negative index means no built-in vector is to be updated.
    if (builtinVectorIndex >= 0 && builtinVectorIndex < kShaderVecBuiltinCount && IsGfxDevice())
        GetGfxDevice().GetBuiltinParamValues().SetVectorParam((BuiltinShaderVectorParam)builtinVectorIndex, texelSize);
}

// Swaps in a bare id for drawing while m_TextureID keeps its value. The old texture's list is left
// before the new UV scale is stored, so its notifications cannot overwrite that scale.
void TexEnv::OverrideTextureInfo(TextureID id, float uvScaleX, float uvScaleY)
{
    m_ActiveTextureID = id;
    m_MipBias = 0.0f;
    LeaveTextureUsers();
    m_UVScale[0] = uvScaleX;
    m_UVScale[1] = uvScaleY;
    m_ScaleOffsetValue = nullptr;
}

void TexEnv::SetTextureScale(float x, float y)
{
    // Both components must be close to 1 to be snapped: (1, 2) is stored as given. The identity
    // flag is not raised again here, since the offset or a matrix may still differ from the
    // identity; ResetPlacement does raise it.
    if (NearlyEqual(x, 1.0f) && NearlyEqual(y, 1.0f))
    {
        m_Scale[0] = 1.0f;
        m_Scale[1] = 1.0f;
    }
    else
    {
        m_Scale[0] = x;
        m_Scale[1] = y;
        m_IdentityMatrix = false;
    }
    // The matrix is stored by columns: elements 0 and 5 hold the x and y scale, 12 and 13 the x
    // and y offset.
    m_Matrix[0] = m_Scale[0];
    m_Matrix[5] = m_Scale[1];
}

void TexEnv::SetTextureOffset(float x, float y)
{
    if (NearlyEqual(x, 0.0f) && NearlyEqual(y, 0.0f))
    {
        m_Offset[0] = 0.0f;
        m_Offset[1] = 0.0f;
    }
    else
    {
        m_Offset[0] = x;
        m_Offset[1] = y;
        m_IdentityMatrix = false;
    }
    m_Matrix[12] = m_Offset[0];
    m_Matrix[13] = m_Offset[1];
}

// Components 0 and 1 are the scale and 2 and 3 the offset, the order of the "_ST" vector, so 3
// sets the y offset. Values are not snapped, and even a 1 clears the identity flag.
void TexEnv::SetTextureScaleAndOffsetIndexed(int component, float value)
{
    if (component < 0 || component > 3)
        return;
    if (component < 2)
        m_Scale[component] = value;
    else
        m_Offset[component - 2] = value;
    m_IdentityMatrix = false;
    RefreshMatrixScaleOffset();
}

void TexEnv::RefreshMatrixScaleOffset()
{
    m_Matrix[0] = m_Scale[0];
    m_Matrix[5] = m_Scale[1];
    m_Matrix[12] = m_Offset[0];
    m_Matrix[13] = m_Offset[1];
}

void TexEnv::SetTextureMatrix(const Matrix4x4f& matrix)
{
    // PrepareMatrix prefers a named matrix, so the name has to go for this one to take effect. A
    // later SetTextureScale or SetTextureOffset still overwrites its own elements in it.
    m_MatrixName = FastPropertyName();
    m_Matrix = matrix;
    m_IdentityMatrix = false;
}

void TexEnv::SetMatrixName(FastPropertyName matrixName)
{
    m_MatrixName = matrixName;
    m_IdentityMatrix = false;
}

void TexEnv::ResetPlacement()
{
    m_MatrixName = FastPropertyName();
    m_Matrix = Matrix4x4f(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    m_IdentityMatrix = true;
    m_Scale[0] = m_Scale[1] = 1.0f;
    m_Offset[0] = m_Offset[1] = 0.0f;
    // The texture's UV scale survives the reset: with a UV scale of 0.5 the companion becomes
    // (0.5, 0.5, 0, 0).
    if (m_ScaleOffsetValue != nullptr)
        *m_ScaleOffsetValue = GetScaleOffset();
}

void TexEnv::TextureUVScaleChanged(float u, float v)
{
    m_UVScale[0] = u;
    m_UVScale[1] = v;
    if (m_ScaleOffsetValue != nullptr)
        *m_ScaleOffsetValue = GetScaleOffset();
    SetOwnerPropertiesDirty();
}

void TexEnv::TextureMipBiasChanged(float bias)
{
    m_MipBias = bias;
    SetOwnerPropertiesDirty();
}

// An environment without an owning sheet, or whose sheet has no material, has nothing to mark.
void TexEnv::SetOwnerPropertiesDirty()
{
    if (m_Owner != nullptr && m_Owner->GetOwnerMaterial() != nullptr)
        m_Owner->GetOwnerMaterial()->SetPropertiesDirty();
}

void TexEnv::PrepareMatrix(FastPropertyName matrixName, const PropertySheet* props, Matrix4x4f* outMatrix, bool& outIdentity) const
{
    // A name passed by the caller wins over the environment's own; with neither, the stored matrix
    // is used.
    const FastPropertyName source = matrixName.IsValid() ? matrixName : m_MatrixName;
    if (!source.IsValid())
    {
        *outMatrix = m_Matrix;
        outIdentity = m_IdentityMatrix;
    }
    else
    {
        shaderprops::PropertyLocation location;
        int count = 0;
        const float* values = shaderprops::GetValueProp(props, source, 16, &count, location);
        *outMatrix = Matrix4x4f::identity;
        // A property may hold fewer than 16 floats. The rest keep their identity values, so four
        // floats replace just the first column.
        memcpy(outMatrix->GetPtr(), values, sizeof(float) * (size_t)(count < 16 ? count : 16));
        outIdentity = false;
    }
    if (m_UVScale[0] != 1.0f || m_UVScale[1] != 1.0f)
    {
        // Scales the x and y rows across all four columns, which applies the UV scale after the
        // matrix. The translation shrinks too: an x offset of 0.5 under a UV scale of 0.5 ends up
        // as 0.25.
        for (int column = 0; column < 4; ++column)
        {
            (*outMatrix)[column * 4] *= m_UVScale[0];
            (*outMatrix)[column * 4 + 1] *= m_UVScale[1];
        }
        outIdentity = false;
    }
}

void TexEnv::FillProperties(int nameID, TextureID& id, int32_t& outNameID, float& mipBias, uint16_t& flags)
{
    // A draw always has a texture: without one, the library's default of the required kind.
    if (m_ActiveTextureID == 0)
    {
        m_ActiveTextureID = builtintex::GetDefaultTexture(m_RequiredDim);
        // The flags carry the dimension to the device, so a value naming no concrete kind becomes
        // 2D. Both this and the default id are stored in the environment and remain for later
        // draws.
        if (m_TexDim == kTexDimNone || m_TexDim == kTexDimAny)
            m_TexDim = kTexDim2D;
    }
    id = m_ActiveTextureID;
    outNameID = nameID;
    mipBias = m_MipBias;
    // Packs the dimension and the shifted texture-coordinate generation mode into one value, each
    // masked to its own bits.
    flags = (uint16_t)(((int)m_TexDim & TexEnvData::kDimensionMask) | (((int)m_TexGen << TexEnvData::kTexGenShift) & TexEnvData::kTexGenMask));
}

void TexEnv::PrepareProperties(int nameID, TexEnvProperties* out)
{
    FillProperties(nameID, out->textureID, out->nameID, out->mipBias, out->flags);
}

// Fills a complete record including the matrix, whereas PrepareProperties writes only the texture,
// name, bias and flags.
void TexEnv::PrepareData(int nameID, FastPropertyName matrixName, const PropertySheet* props, TexEnvData* out)
{
    memset(out, 0, sizeof(*out));
    int32_t outNameID = 0;
    FillProperties(nameID, out->textureID, outNameID, out->mipBias, out->flags);
    out->unitData = (uint32_t)outNameID;
    Matrix4x4f matrix;
    bool identity = false;
    PrepareMatrix(matrixName, props, &matrix, identity);
    memcpy(out->matrix, matrix.GetPtr(), sizeof(out->matrix));
    // FillProperties assigns the flags as a whole, so the identity bit has to be added after it.
    // The matrix is written in either case.
    if (identity)
        out->flags |= TexEnvData::kIdentityMatrixBit;
}

// The name and generation mode play no part in the answer, and dimensions other than 3D are
// accepted.
bool IsTexEnvSupported(FastPropertyName, TextureDimension dimension, TexGenMode)
{
    return dimension != kTexDim3D || GetGraphicsCaps().has3DTexture;
}
}
