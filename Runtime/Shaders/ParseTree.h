// The Tintcraft parse tree: plain records that the grammar builds from one shader text, with
// property references left unresolved and no device objects. The runtime build walks it once
// and deletes it. Ownership runs downwards from ParserShader; every record is made with
// KORVA_NEW under kMemShader and freed with KORVA_DELETE under the same label.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class ShaderErrors;

namespace Tintcraft
{
// Vertex components 0 to 28 that a channel can be bound to (the device's VertexComponent).
enum { kParserVertexComponentCount = 29 };

// Program kinds: index into a pass's programs; slot 0 stays empty.
enum ParserProgramKind
{
    kParserProgramNone = 0,
    kParserProgramVertex = 1,
    kParserProgramFragment = 2,
    kParserProgramGeometry = 3,
    kParserProgramHull = 4,
    kParserProgramDomain = 5,
    kParserProgramKindCount = 6
};

typedef std::map<int32_t, int32_t> ParserTagMap;

// A scalar state value: the constant, or the material property read when the state is applied.
struct ParserFloatValue
{
    float m_Val = 0.0f;
    FastPropertyName m_Ref;

    ParserFloatValue() = default;
    explicit ParserFloatValue(float value) : m_Val(value) {}
    static ParserFloatValue Reference(const char* propertyName);
};

// A colour or vector state value: four components, or a vector property for the whole value.
struct ParserVectorValue
{
    ParserFloatValue m_Comps[4];
    FastPropertyName m_Ref;

    ParserVectorValue() = default;
    ParserVectorValue(float x, float y, float z, float w);
};

struct SimpleVec4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// Which shader channel (VERTEX 0 .. TANGENT 5, -1 none) feeds each vertex component.
struct ParserBindChannels
{
    int32_t m_SourceMap[kParserVertexComponentCount];
    uint32_t m_TargetMask = 0;
    uint32_t m_SourceMask = 0;

    ParserBindChannels();
    // With check set, a pair that is not allowed adds "Invalid channel binding (%d to %d)" at
    // line 0 to errors (when given) and stores nothing; a later binding of a component wins.
    void Bind(int channel, int component, bool check, ShaderErrors* errors);
    void MergeWith(const ParserBindChannels& other);
};

// Whether the channel may feed the component; adds the invalid-binding error when not.
bool CheckChannelBinding(int channel, int component, ShaderErrors* errors);

// The whole render state of one nesting level (shader, category, subshader, pass). The
// constructor makes every value a constant 0; CreateDefaultShaderState gives the language
// defaults that the grammar starts from.
struct ParserShaderState
{
    KorvaStr m_Name;
    ParserFloatValue m_ZTest;
    ParserFloatValue m_ZWrite;
    ParserFloatValue m_AlphaTest;
    ParserFloatValue m_AlphaTestValue;
    ParserFloatValue m_Shininess;
    ParserFloatValue m_Culling;
    ParserFloatValue m_OffsetFactor;
    ParserFloatValue m_OffsetUnits;
    bool m_Lighting = false;
    ParserFloatValue m_AlphaToMask;
    ParserFloatValue m_SrcBlend;
    ParserFloatValue m_DestBlend;
    ParserFloatValue m_SrcBlendAlpha;
    ParserFloatValue m_DestBlendAlpha;
    ParserFloatValue m_BlendOp;
    ParserFloatValue m_BlendOpAlpha;
    ParserFloatValue m_ColorMask;
    ParserVectorValue m_Color;
    ParserVectorValue m_MatDiffuse;
    ParserVectorValue m_MatAmbient;
    ParserVectorValue m_MatSpecular;
    ParserVectorValue m_MatEmission;
    bool m_SeparateSpecular = false;
    ParserFloatValue m_StencilPass;
    ParserFloatValue m_StencilFail;
    ParserFloatValue m_StencilZFail;
    ParserFloatValue m_StencilComp;
    ParserFloatValue m_StencilPassFront;
    ParserFloatValue m_StencilFailFront;
    ParserFloatValue m_StencilZFailFront;
    ParserFloatValue m_StencilCompFront;
    ParserFloatValue m_StencilPassBack;
    ParserFloatValue m_StencilFailBack;
    ParserFloatValue m_StencilZFailBack;
    ParserFloatValue m_StencilCompBack;
    ParserFloatValue m_StencilReadMask;
    ParserFloatValue m_StencilWriteMask;
    ParserFloatValue m_StencilRef;
    ParserFloatValue m_FogStart;
    ParserFloatValue m_FogEnd;
    ParserFloatValue m_FogDensity;
    ParserVectorValue m_FogColor;
    int32_t m_FogMode = -1;
    int32_t m_ColorMaterial = 0;
    ParserBindChannels m_Channels;
    ParserTagMap m_Tags;
    int32_t m_LOD = 0;
};

// One fixed-function texture stage of a pass.
struct ParserSetTexture
{
    FastPropertyName m_TextureName;
    FastPropertyName m_MatrixName;
    // The texture, replace, scale 1; the texture's alpha, replace, scale 1.
    uint32_t m_CombColor = 0x01010000u;
    uint32_t m_CombAlpha = 0x01050004u;
    ParserVectorValue m_ConstantColor;
    bool m_HasConstantColor = false;
};

enum ParserPassType
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2
};

class ParserProgram;

class ParserBasePass
{
public:
    virtual ~ParserBasePass() {}
    const int32_t m_Type;

protected:
    explicit ParserBasePass(int32_t type) : m_Type(type) {}
};

class ParserPass : public ParserBasePass
{
public:
    explicit ParserPass(const ParserShaderState& state);
    ~ParserPass() override;
    ParserPass(const ParserPass&) = delete;
    ParserPass& operator=(const ParserPass&) = delete;

    ParserShaderState m_State;
    std::vector<ParserSetTexture> m_TexEnvs;
    ParserProgram* m_Programs[kParserProgramKindCount] = {};
};

class ParserUsePass : public ParserBasePass
{
public:
    explicit ParserUsePass(const char* name) : ParserBasePass(kParserPassUse), m_Name(name) {}
    KorvaStr m_Name;
};

class ParserGrabPass : public ParserBasePass
{
public:
    ParserGrabPass() : ParserBasePass(kParserPassGrab) {}
    KorvaStr m_Name;
    std::string m_TextureName;
    ParserTagMap m_Tags;
};

class ParserSubShader
{
public:
    ParserSubShader() = default;
    ~ParserSubShader();
    ParserSubShader(const ParserSubShader&) = delete;
    ParserSubShader& operator=(const ParserSubShader&) = delete;

    std::vector<ParserBasePass*> m_Passes;
    ParserTagMap m_Tags;
    int32_t m_LOD = 0;
};

struct ParserTextureProperty
{
    std::string m_MatrixName;
    std::string m_DefaultName;
    TextureDimension m_TexDim = kTexDimAny;
    TexGenMode m_TexGen = kTexGenDisabled;
};

struct ParserPropertyAttribute
{
    std::string m_Text;
};

struct ParserProperty
{
    enum Type
    {
        kColor = 0,
        kVector = 1,
        kFloat = 2,
        kRange = 3,
        kTexture = 4
    };
    enum
    {
        kHideInInspector = 1 << 0,
        kPerRendererData = 1 << 1
    };

    // "HideInInspector" and "PerRendererData" (in any letter case) become flags; the other
    // attributes are kept in order.
    ParserProperty(const char* name, const char* description, Type type, const std::vector<std::string>& attributes);

    std::string m_Name;
    std::string m_Description;
    std::vector<ParserPropertyAttribute> m_Attributes;
    Type m_Type;
    int32_t m_Flags = 0;
    float m_DefValue[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    ParserTextureProperty m_DefTexture;
};

// The declared properties in text order; a name declared twice gives two entries.
struct ParserProperties
{
    typedef std::vector<std::string> Attributes;

    void AddColorProperty(const char* name, const char* description, const Attributes& attributes, const SimpleVec4& value);
    void AddVectorProperty(const char* name, const char* description, const Attributes& attributes, const SimpleVec4& value);
    void AddFloatProperty(const char* name, const char* description, const Attributes& attributes, float value);
    void AddRangeProperty(const char* name, const char* description, const Attributes& attributes, float value, float minimum, float maximum);
    void AddTextureProperty(const char* name, const char* description, const Attributes& attributes, const ParserTextureProperty& texture);

    std::vector<ParserProperty> m_Props;
};

// One compiled variant of a program, for one platform and keyword combination.
class ParserSubProgram
{
public:
    struct VectorParameter
    {
        std::string m_Name;
        ShaderParamType m_Type;
        int32_t m_Index;
        int32_t m_Dim;
    };
    struct MatrixParameter
    {
        std::string m_Name;
        int32_t m_Index;
        int32_t m_RowCount;
    };
    struct TextureParameter
    {
        std::string m_Name;
        int32_t m_Index;
        int32_t m_SamplerIndex;
        TextureDimension m_Dim;
    };
    struct BufferBinding
    {
        std::string m_Name;
        int32_t m_Index;
    };
    struct ConstantBuffer
    {
        std::string m_Name;
        std::vector<MatrixParameter> m_MatrixParams;
        std::vector<VectorParameter> m_VectorParams;
        int32_t m_Size;
    };

    ParserSubProgram();

    // Vector and matrix parameters go into the last constant buffer when there is one.
    void AddVectorParam(ShaderParamType type, int index, int dim, const std::string& name);
    void AddMatrixParam(int index, const std::string& name, int rowCount);
    void AddTextureParam(int index, const char* name, TextureDimension dim, int samplerIndex);
    void AddBufferParam(int index, const char* name);
    void SetConstBuffer(const char* name, int size);
    void BindCB(const char* name, int index);
    void SetKeywords(const std::vector<std::string>& keywordNames);

    std::string m_Source;
    ParserBindChannels m_Channels;
    ShaderKeywordSet m_Keywords;
    std::vector<VectorParameter> m_VectorParams;
    std::vector<MatrixParameter> m_MatrixParams;
    std::vector<TextureParameter> m_TextureParams;
    std::vector<BufferBinding> m_BufferParams;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    std::vector<BufferBinding> m_ConstantBufferBindings;
};

class ParserProgram
{
public:
    ParserProgram() = default;
    ~ParserProgram();
    ParserProgram(const ParserProgram&) = delete;
    ParserProgram& operator=(const ParserProgram&) = delete;

    std::vector<ParserSubProgram*> m_SubPrograms;
};

// The root of one parse; owns its subshaders.
class ParserShader
{
public:
    ParserShader() = default;
    ~ParserShader();
    ParserShader(const ParserShader&) = delete;
    ParserShader& operator=(const ParserShader&) = delete;

    ParserProperties m_PropInfo;
    std::vector<ParserSubShader*> m_SubShaders;
    std::string m_Name;
    std::string m_CustomEditorName;
    std::string m_FallbackName;
    std::vector<std::pair<std::string, std::string> > m_Dependencies;
    bool m_FallbackOff = false;
};
}
