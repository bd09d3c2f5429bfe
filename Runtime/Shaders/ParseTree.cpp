// The parse tree's own operations: channel bindings, properties with their flags, program
// parameters, and deletion from the root down.
#include "Runtime/Shaders/ParseTree.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Utilities/Word.h"

namespace Tintcraft
{
namespace
{
// Shader channels and vertex components of the binding rule.
enum
{
    // The two numberings differ: normal is channel 1 but component 3, while color is 2 in both.
    // Texture coordinates take the nine components 4 to 12, attributes the sixteen from 13 to 28.
    kBindChannelVertex = 0,
    kBindChannelNormal = 1,
    kBindChannelColor = 2,
    kBindChannelTexCoord0 = 3,
    kBindChannelTexCoord1 = 4,
    kBindChannelTangent = 5,
    kBindComponentVertex = 1,
    kBindComponentColor = 2,
    kBindComponentNormal = 3,
    kBindComponentTexCoord = 4,
    kBindComponentTexCoord7 = 12,
    kBindComponentAttrib0 = 13,
    kBindComponentAttrib15 = 28
};
}

// Only m_Ref is set; m_Val keeps its default 0, so a reader has to look at m_Ref before it uses
// the constant.
ParserFloatValue ParserFloatValue::Reference(const char* propertyName)
{
    ParserFloatValue value;
    value.m_Ref.Init(propertyName);
    return value;
}

// Fills the four constants only. The reference of each component and the one for the whole value
// stay unset.
ParserVectorValue::ParserVectorValue(float x, float y, float z, float w)
{
    m_Comps[0].m_Val = x;
    m_Comps[1].m_Val = y;
    m_Comps[2].m_Val = z;
    m_Comps[3].m_Val = w;
}

// Attributes are tested before the channel, so they accept any channel number, even -1. Otherwise
// the channel picks the components it may feed: 5 to 8 passes because 8 lies within 4 to 12, 5 to
// 3 does not, and an unknown channel matches no branch and stays refused.
bool CheckChannelBinding(int channel, int component, ShaderErrors* errors)
{
    bool allowed = false;
    if (component >= kBindComponentAttrib0 && component <= kBindComponentAttrib15)
        allowed = true;
    else if (channel == kBindChannelVertex)
        allowed = component == kBindComponentVertex;
    else if (channel == kBindChannelNormal)
        allowed = component == kBindComponentNormal;
    else if (channel == kBindChannelColor)
        allowed = component == kBindComponentColor;
    else if (channel == kBindChannelTexCoord0 || channel == kBindChannelTexCoord1 || channel == kBindChannelTangent)
        allowed = component >= kBindComponentTexCoord && component <= kBindComponentTexCoord7;
    // A null errors turns the call into a silent query with the same result.
    if (!allowed && errors != nullptr)
        errors->AddShaderError(KorvaStr(Format("Invalid channel binding (%d to %d)", channel, component).c_str()), 0, false);
    return allowed;
}

// Unbound has to be -1, because 0 is already the vertex channel.
ParserBindChannels::ParserBindChannels()
{
    for (int32_t& source : m_SourceMap)
        source = -1;
}

// The pair is checked first when asked, then the range is tested in either case, since component
// serves as an array index and a shift count. Both refusals return before anything is written.
void ParserBindChannels::Bind(int channel, int component, bool check, ShaderErrors* errors)
{
    if (check && !CheckChannelBinding(channel, component, errors))
        return;
    // The grammar only hands out components 1 to 28; anything else cannot be stored.
    if (component < 0 || component >= kParserVertexComponentCount)
        return;
    // Overwrites an earlier channel for this component. That channel's bit in m_SourceMask is not
    // cleared, as it may still feed other components.
    m_SourceMap[component] = channel;
    m_TargetMask |= 1u << component;
    // The mask keeps the shift count within 0 to 31 for a channel of any value; -1 gives bit 31.
    m_SourceMask |= 1u << (channel & 31);
}

// Replays the other set's bindings through Bind, so both masks follow along. The check is off: a
// pair stored there without a check is carried over as it is. If both sets bind component 5, the
// channel from other wins.
void ParserBindChannels::MergeWith(const ParserBindChannels& other)
{
    for (int component = 0; component < kParserVertexComponentCount; ++component)
    {
        if (other.m_SourceMap[component] != -1)
            Bind(other.m_SourceMap[component], component, false, nullptr);
    }
}

// The state is copied, so the caller can go on changing its own for the next pass. All program
// slots start as null.
ParserPass::ParserPass(const ParserShaderState& state)
    : ParserBasePass(kParserPassNormal)
    , m_State(state)
{
}

ParserPass::~ParserPass()
{
    // Visits every slot, including those still null. Iterating by reference lets the macro reset
    // the slot itself rather than a copy.
    for (ParserProgram*& program : m_Programs)
        KORVA_DELETE(program, kMemShader);
}

ParserSubShader::~ParserSubShader()
{
    // Passes are deleted through their virtual destructor; the block is the base's.
    for (ParserBasePass* pass : m_Passes)
        KORVA_DELETE(pass, kMemShader);
}

// Flags are combined with OR, so repeating an attribute changes nothing. The default values stay
// zero here; the Add methods of ParserProperties fill them before storing the property.
ParserProperty::ParserProperty(const char* name, const char* description, Type type, const std::vector<std::string>& attributes)
    : m_Name(name)
    , m_Description(description)
    , m_Type(type)
{
    for (const std::string& attribute : attributes)
    {
        if (StrICmp(attribute.c_str(), "HideInInspector") == 0)
            m_Flags |= kHideInInspector;
        else if (StrICmp(attribute.c_str(), "PerRendererData") == 0)
            m_Flags |= kPerRendererData;
        else
            m_Attributes.push_back(ParserPropertyAttribute { attribute });
    }
}

void ParserProperties::AddColorProperty(const char* name, const char* description, const Attributes& attributes, const SimpleVec4& value)
{
    ParserProperty property(name, description, ParserProperty::kColor, attributes);
    property.m_DefValue[0] = value.x;
    property.m_DefValue[1] = value.y;
    property.m_DefValue[2] = value.z;
    property.m_DefValue[3] = value.w;
    // Appending can reallocate m_Props, so a reference to an earlier property may not survive this
    // call.
    m_Props.push_back(std::move(property));
}

void ParserProperties::AddVectorProperty(const char* name, const char* description, const Attributes& attributes, const SimpleVec4& value)
{
    ParserProperty property(name, description, ParserProperty::kVector, attributes);
    property.m_DefValue[0] = value.x;
    property.m_DefValue[1] = value.y;
    property.m_DefValue[2] = value.z;
    property.m_DefValue[3] = value.w;
    m_Props.push_back(std::move(property));
}

// The value goes to slot 0 and the other three stay 0.
void ParserProperties::AddFloatProperty(const char* name, const char* description, const Attributes& attributes, float value)
{
    ParserProperty property(name, description, ParserProperty::kFloat, attributes);
    property.m_DefValue[0] = value;
    m_Props.push_back(std::move(property));
}

// Packs value, minimum and maximum into slots 0, 1 and 2, in that order: 0.5 within 0 to 1 becomes
// { 0.5, 0, 1, 0 }. The value is not clamped to the limits.
void ParserProperties::AddRangeProperty(const char* name, const char* description, const Attributes& attributes, float value, float minimum, float maximum)
{
    ParserProperty property(name, description, ParserProperty::kRange, attributes);
    property.m_DefValue[0] = value;
    property.m_DefValue[1] = minimum;
    property.m_DefValue[2] = maximum;
    m_Props.push_back(std::move(property));
}

void ParserProperties::AddTextureProperty(const char* name, const char* description, const Attributes& attributes, const ParserTextureProperty& texture)
{
    ParserProperty property(name, description, ParserProperty::kTexture, attributes);
    property.m_DefTexture = texture;
    m_Props.push_back(std::move(property));
}

ParserSubProgram::ParserSubProgram()
{
    // Room for the parameters of the usual subprogram.
    m_VectorParams.reserve(8);
    m_MatrixParams.reserve(4);
    m_TextureParams.reserve(4);
}

// The destination depends on call order. Before the first SetConstBuffer the parameter joins the
// subprogram's own list; afterwards it goes to the newest buffer, and no call leads back to the
// outer list.
void ParserSubProgram::AddVectorParam(ShaderParamType type, int index, int dim, const std::string& name)
{
    VectorParameter parameter { name, type, index, dim };
    if (!m_ConstantBuffers.empty())
        m_ConstantBuffers.back().m_VectorParams.push_back(std::move(parameter));
    else
        m_VectorParams.push_back(std::move(parameter));
}

void ParserSubProgram::AddMatrixParam(int index, const std::string& name, int rowCount)
{
    MatrixParameter parameter { name, index, rowCount };
    if (!m_ConstantBuffers.empty())
        m_ConstantBuffers.back().m_MatrixParams.push_back(std::move(parameter));
    else
        m_MatrixParams.push_back(std::move(parameter));
}

void ParserSubProgram::AddTextureParam(int index, const char* name, TextureDimension dim, int samplerIndex)
{
    // The initialiser follows the field order of TextureParameter, where the sampler index comes
    // before the dimension, unlike the arguments. Textures never go into a constant buffer.
    m_TextureParams.push_back(TextureParameter { name, index, samplerIndex, dim });
}

void ParserSubProgram::AddBufferParam(int index, const char* name)
{
    m_BufferParams.push_back(BufferBinding { name, index });
}

// Opens a new buffer that receives the vector and matrix parameters added from here on. The empty
// braces are its two parameter lists.
void ParserSubProgram::SetConstBuffer(const char* name, int size)
{
    m_ConstantBuffers.push_back(ConstantBuffer { name, {}, {}, size });
}

// Records a name and an index without looking the name up in m_ConstantBuffers, so it may come
// before or after the matching SetConstBuffer.
void ParserSubProgram::BindCB(const char* name, int index)
{
    m_ConstantBufferBindings.push_back(BufferBinding { name, index });
}

void ParserSubProgram::SetKeywords(const std::vector<std::string>& keywordNames)
{
    // Without the reset, keywords of an earlier call would stay enabled. An empty list therefore
    // leaves an empty set.
    m_Keywords.Reset();
    for (const std::string& keyword : keywordNames)
        m_Keywords.Enable(keywords::Create(keyword.c_str()));
}

ParserProgram::~ParserProgram()
{
    for (ParserSubProgram* subProgram : m_SubPrograms)
        KORVA_DELETE(subProgram, kMemShader);
}

// Starts the chain of deletion: each subshader deletes its passes, a normal pass its programs, and
// a program its subprograms.
ParserShader::~ParserShader()
{
    for (ParserSubShader* subShader : m_SubShaders)
        KORVA_DELETE(subShader, kMemShader);
}
}
