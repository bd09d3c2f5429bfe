// Tintcraft::TexEnv: the state of one texture property: the bound texture and its dimension, the
// texture used when nothing is bound, tiling, the texture matrix and texture-coordinate
// generation. A bound environment sits in its texture's user list and hears of UV-scale and
// mip-bias changes. Sheets own one per texture property; the device keeps one per built-in
// texture; the library keeps one default per dimension.
#pragma once

#include <cstddef>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Texture;

namespace Tintcraft
{
class PropertySheet;
struct ParserTextureProperty;

// Display name of a dimension in messages: "NONE", "1D", "2D", "3D", "cubemap" or "any".
const char* GetTextureDimensionName(TextureDimension dimension);

class TexEnv
{
public:
    TexEnv();
    // As the shader build makes it from a declared texture property: its dimension (bound and
    // required), the texture used when nothing is bound and the property holding its matrix
    // (either may be null or empty) and its texture-coordinate generation.
    TexEnv(TextureDimension dimension, const char* defaultTextureName, const char* matrixName, TexGenMode texGen);
    // From a parsed texture property declaration, the same way.
    explicit TexEnv(const ParserTextureProperty& property);
    // A copy joins the same texture's user list; owner and "_ST" companion start empty.
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    ~TexEnv();

    void SetTextureInfo(TextureID id, TextureDimension dimension, Texture* texture, Vector4f* scaleOffsetValue);
    void InitFromTexture(Texture* texture, Vector4f* texelSizeOut, int builtinVectorIndex);
    void OverrideTextureInfo(TextureID id, float uvScaleX, float uvScaleY);

    void SetTextureScale(float x, float y);
    void SetTextureOffset(float x, float y);
    void SetTextureScaleAndOffsetIndexed(int component, float value);
    void SetTextureMatrix(const Matrix4x4f& matrix);
    // The texture matrix comes from the named matrix property of the sheet being drawn with.
    void SetMatrixName(FastPropertyName matrixName);
    // No matrix property, an identity matrix, unit scale and zero offset.
    void ResetPlacement();
    void SetTexGen(TexGenMode texGen) { m_TexGen = texGen; }

    // Called by the bound texture.
    void TextureUVScaleChanged(float u, float v);
    void TextureMipBiasChanged(float bias);
    void SetOwnerPropertiesDirty();

    void PrepareMatrix(FastPropertyName matrixName, const PropertySheet* props, Matrix4x4f* outMatrix, bool& outIdentity) const;
    void PrepareProperties(int nameID, TexEnvProperties* out);
    void PrepareData(int nameID, FastPropertyName matrixName, const PropertySheet* props, TexEnvData* out);

    TextureID GetTextureID() const { return m_TextureID; }
    TextureID GetActiveTextureID() const { return m_ActiveTextureID; }
    TextureDimension GetTexDim() const { return m_TexDim; }
    TextureDimension GetRequiredDim() const { return m_RequiredDim; }
    TexGenMode GetTexGen() const { return m_TexGen; }
    // The id of the texture-matrix property, or -1 when the environment has none.
    int GetMatrixName() const { return m_MatrixName.index; }
    FastPropertyName GetDefaultTextureName() const { return m_DefaultTextureName; }
    Texture* GetTexture() const { return m_Texture; }
    size_t GetUserIndex() const { return m_UserIndex; }
    PropertySheet* GetOwner() const { return m_Owner; }
    void SetOwner(PropertySheet* owner) { m_Owner = owner; }
    const Vector4f* GetScaleOffsetValue() const { return m_ScaleOffsetValue; }
    void SetScaleOffsetValue(Vector4f* scaleOffsetValue) { m_ScaleOffsetValue = scaleOffsetValue; }
    float GetUVScaleX() const { return m_UVScale[0]; }
    float GetUVScaleY() const { return m_UVScale[1]; }
    float GetMipBias() const { return m_MipBias; }
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    float GetScaleX() const { return m_Scale[0]; }
    float GetScaleY() const { return m_Scale[1]; }
    float GetOffsetX() const { return m_Offset[0]; }
    float GetOffsetY() const { return m_Offset[1]; }
    bool IsIdentityMatrix() const { return m_IdentityMatrix; }
    // The "_ST" value of this environment: tiling scale times UV scale, then the offset.
    Vector4f GetScaleOffset() const { return Vector4f(m_Scale[0] * m_UVScale[0], m_Scale[1] * m_UVScale[1], m_Offset[0], m_Offset[1]); }

private:
    friend class ::Texture;
    void LeaveTextureUsers();
    void RefreshMatrixScaleOffset();
    void FillProperties(int nameID, TextureID& id, int32_t& outNameID, float& mipBias, uint16_t& flags);

    TextureDimension m_TexDim = kTexDimNone;
    TextureDimension m_RequiredDim = kTexDimAny;
    TextureID m_TextureID = 0;
    TextureID m_ActiveTextureID = 0;
    Texture* m_Texture = nullptr;
    size_t m_UserIndex = 0;
    PropertySheet* m_Owner = nullptr;
    Vector4f* m_ScaleOffsetValue = nullptr;
    float m_UVScale[2] = { 1.0f, 1.0f };
    float m_MipBias = 0.0f;
    Matrix4x4f m_Matrix = Matrix4x4f(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    FastPropertyName m_MatrixName;
    float m_Scale[2] = { 1.0f, 1.0f };
    float m_Offset[2] = { 0.0f, 0.0f };
    bool m_IdentityMatrix = true;
    TexGenMode m_TexGen = kTexGenDisabled;
    FastPropertyName m_DefaultTextureName;
};

// Whether the device can use such a texture: 3D only with 3D texture support.
bool IsTexEnvSupported(FastPropertyName name, TextureDimension dimension, TexGenMode texGen);
}
