// Writes a parse tree as text, one record per line, two spaces of indent per level.
#include "Tools/ShaderParseTree/ParseTreeText.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Runtime/Shaders/ParseTree.h"
#include "Runtime/Shaders/ShaderParseEntry.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/Word.h"

using namespace Tintcraft;

namespace
{
std::string NumberText(float value)
{
    char buffer[64];
    snprintf(buffer, sizeof(buffer), "%g", value);
    return buffer;
}

std::string FloatText(const ParserFloatValue& value)
{
    if (value.m_Ref.IsValid())
        return std::string("[") + value.m_Ref.GetName() + "]";
    return NumberText(value.m_Val);
}

std::string VectorText(const ParserVectorValue& value)
{
    if (value.m_Ref.IsValid())
        return std::string("[") + value.m_Ref.GetName() + "]";
    return "(" + FloatText(value.m_Comps[0]) + ", " + FloatText(value.m_Comps[1]) + ", " + FloatText(value.m_Comps[2]) + ", " + FloatText(value.m_Comps[3]) + ")";
}

bool SameFloat(const ParserFloatValue& a, const ParserFloatValue& b)
{
    return a.m_Val == b.m_Val && a.m_Ref == b.m_Ref;
}

bool SameVector(const ParserVectorValue& a, const ParserVectorValue& b)
{
    if (a.m_Ref != b.m_Ref)
        return false;
    for (int component = 0; component < 4; ++component)
    {
        if (!SameFloat(a.m_Comps[component], b.m_Comps[component]))
            return false;
    }
    return true;
}

std::string Indent(int level)
{
    return std::string((size_t)level * 2, ' ');
}

// Sorted by name: tag ids depend on what the process interned first.
std::string TagsText(const ParserTagMap& tags)
{
    std::vector<std::string> entries;
    for (const ParserTagMap::value_type& tag : tags)
        entries.push_back(std::string(GetShaderTagName(tag.first).c_str()) + "=" + GetShaderTagName(tag.second).c_str());
    std::sort(entries.begin(), entries.end());
    std::string text = "{";
    for (const std::string& entry : entries)
        text += " " + entry;
    return text + " }";
}

std::string ChannelsText(const ParserBindChannels& channels)
{
    std::string text;
    for (int component = 0; component < kParserVertexComponentCount; ++component)
    {
        if (channels.m_SourceMap[component] != -1)
            text += Format(" %d->%d", channels.m_SourceMap[component], component);
    }
    return text + Format(" (targets 0x%x, sources 0x%x)", channels.m_TargetMask, channels.m_SourceMask);
}

// Named float and vector fields of the state, in record order.
struct StateFloatField
{
    const char* name;
    ParserFloatValue ParserShaderState::*field;
};
struct StateVectorField
{
    const char* name;
    ParserVectorValue ParserShaderState::*field;
};

const StateFloatField kStateFloatFields[] = {
    { "ZTest", &ParserShaderState::m_ZTest },
    { "ZWrite", &ParserShaderState::m_ZWrite },
    { "AlphaTest", &ParserShaderState::m_AlphaTest },
    { "AlphaTestValue", &ParserShaderState::m_AlphaTestValue },
    { "Shininess", &ParserShaderState::m_Shininess },
    { "Culling", &ParserShaderState::m_Culling },
    { "OffsetFactor", &ParserShaderState::m_OffsetFactor },
    { "OffsetUnits", &ParserShaderState::m_OffsetUnits },
    { "AlphaToMask", &ParserShaderState::m_AlphaToMask },
    { "SrcBlend", &ParserShaderState::m_SrcBlend },
    { "DestBlend", &ParserShaderState::m_DestBlend },
    { "SrcBlendAlpha", &ParserShaderState::m_SrcBlendAlpha },
    { "DestBlendAlpha", &ParserShaderState::m_DestBlendAlpha },
    { "BlendOp", &ParserShaderState::m_BlendOp },
    { "BlendOpAlpha", &ParserShaderState::m_BlendOpAlpha },
    { "ColorMask", &ParserShaderState::m_ColorMask },
    { "StencilPass", &ParserShaderState::m_StencilPass },
    { "StencilFail", &ParserShaderState::m_StencilFail },
    { "StencilZFail", &ParserShaderState::m_StencilZFail },
    { "StencilComp", &ParserShaderState::m_StencilComp },
    { "StencilPassFront", &ParserShaderState::m_StencilPassFront },
    { "StencilFailFront", &ParserShaderState::m_StencilFailFront },
    { "StencilZFailFront", &ParserShaderState::m_StencilZFailFront },
    { "StencilCompFront", &ParserShaderState::m_StencilCompFront },
    { "StencilPassBack", &ParserShaderState::m_StencilPassBack },
    { "StencilFailBack", &ParserShaderState::m_StencilFailBack },
    { "StencilZFailBack", &ParserShaderState::m_StencilZFailBack },
    { "StencilCompBack", &ParserShaderState::m_StencilCompBack },
    { "StencilReadMask", &ParserShaderState::m_StencilReadMask },
    { "StencilWriteMask", &ParserShaderState::m_StencilWriteMask },
    { "StencilRef", &ParserShaderState::m_StencilRef },
    { "FogStart", &ParserShaderState::m_FogStart },
    { "FogEnd", &ParserShaderState::m_FogEnd },
    { "FogDensity", &ParserShaderState::m_FogDensity },
};

const StateVectorField kStateVectorFields[] = {
    { "Color", &ParserShaderState::m_Color },
    { "MatDiffuse", &ParserShaderState::m_MatDiffuse },
    { "MatAmbient", &ParserShaderState::m_MatAmbient },
    { "MatSpecular", &ParserShaderState::m_MatSpecular },
    { "MatEmission", &ParserShaderState::m_MatEmission },
    { "FogColor", &ParserShaderState::m_FogColor },
};

void AppendState(std::string& out, const ParserShaderState& state, int level)
{
    ParserShaderState defaults;
    CreateDefaultShaderState(defaults);
    const std::string indent = Indent(level);
    if (!state.m_Name.empty())
        out += indent + "Name \"" + state.m_Name.c_str() + "\"\n";
    if (state.m_LOD != 0)
        out += indent + Format("LOD %d\n", state.m_LOD);
    if (!state.m_Tags.empty())
        out += indent + "Tags " + TagsText(state.m_Tags) + "\n";
    for (const StateFloatField& field : kStateFloatFields)
    {
        if (!SameFloat(state.*field.field, defaults.*field.field))
            out += indent + field.name + " " + FloatText(state.*field.field) + "\n";
    }
    for (const StateVectorField& field : kStateVectorFields)
    {
        if (!SameVector(state.*field.field, defaults.*field.field))
            out += indent + field.name + " " + VectorText(state.*field.field) + "\n";
    }
    if (state.m_Lighting)
        out += indent + "Lighting On\n";
    if (state.m_SeparateSpecular)
        out += indent + "SeparateSpecular On\n";
    if (state.m_FogMode != defaults.m_FogMode)
        out += indent + Format("FogMode %d\n", state.m_FogMode);
    if (state.m_ColorMaterial != defaults.m_ColorMaterial)
        out += indent + Format("ColorMaterial %d\n", state.m_ColorMaterial);
    if (state.m_Channels.m_TargetMask != 0)
        out += indent + "Channels" + ChannelsText(state.m_Channels) + "\n";
}

void AppendSubProgram(std::string& out, const ParserSubProgram& subProgram, int level)
{
    const std::string indent = Indent(level);
    out += indent + "SubProgram\n";
    const std::string inner = Indent(level + 1);
    if (!subProgram.m_Source.empty())
        out += inner + "Source \"" + subProgram.m_Source + "\"\n";
    if (subProgram.m_Channels.m_TargetMask != 0)
        out += inner + "Channels" + ChannelsText(subProgram.m_Channels) + "\n";
    if (subProgram.m_Keywords.GetMask() != 0)
    {
        out += inner + "Keywords";
        for (int keyword = 0; keyword < kMaxShaderKeywords; ++keyword)
        {
            if (subProgram.m_Keywords.IsEnabled(keyword))
                out += Format(" %d", keyword);
        }
        out += "\n";
    }
    static const char* const kParamTypeNames[] = { "float", "int", "bool" };
    for (const ParserSubProgram::VectorParameter& parameter : subProgram.m_VectorParams)
        out += inner + Format("Vector %s %d %s dim %d\n", parameter.m_Name.c_str(), parameter.m_Index, kParamTypeNames[parameter.m_Type], parameter.m_Dim);
    for (const ParserSubProgram::MatrixParameter& parameter : subProgram.m_MatrixParams)
        out += inner + Format("Matrix %s %d rows %d\n", parameter.m_Name.c_str(), parameter.m_Index, parameter.m_RowCount);
    for (const ParserSubProgram::TextureParameter& parameter : subProgram.m_TextureParams)
        out += inner + Format("Texture %s %d sampler %d dim %d\n", parameter.m_Name.c_str(), parameter.m_Index, parameter.m_SamplerIndex, (int)parameter.m_Dim);
    for (const ParserSubProgram::BufferBinding& parameter : subProgram.m_BufferParams)
        out += inner + Format("Buffer %s %d\n", parameter.m_Name.c_str(), parameter.m_Index);
    for (const ParserSubProgram::ConstantBuffer& buffer : subProgram.m_ConstantBuffers)
    {
        out += inner + Format("ConstBuffer \"%s\" size %d\n", buffer.m_Name.c_str(), buffer.m_Size);
        for (const ParserSubProgram::VectorParameter& parameter : buffer.m_VectorParams)
            out += Indent(level + 2) + Format("Vector %s %d %s dim %d\n", parameter.m_Name.c_str(), parameter.m_Index, kParamTypeNames[parameter.m_Type], parameter.m_Dim);
        for (const ParserSubProgram::MatrixParameter& parameter : buffer.m_MatrixParams)
            out += Indent(level + 2) + Format("Matrix %s %d rows %d\n", parameter.m_Name.c_str(), parameter.m_Index, parameter.m_RowCount);
    }
    for (const ParserSubProgram::BufferBinding& binding : subProgram.m_ConstantBufferBindings)
        out += inner + Format("BindCB \"%s\" %d\n", binding.m_Name.c_str(), binding.m_Index);
}

void AppendPass(std::string& out, const ParserBasePass& basePass, int level)
{
    const std::string indent = Indent(level);
    if (basePass.m_Type == kParserPassUse)
    {
        out += indent + "UsePass \"" + static_cast<const ParserUsePass&>(basePass).m_Name.c_str() + "\"\n";
        return;
    }
    if (basePass.m_Type == kParserPassGrab)
    {
        const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(basePass);
        out += indent + "GrabPass";
        if (!grab.m_Name.empty())
            out += std::string(" Name \"") + grab.m_Name.c_str() + "\"";
        if (!grab.m_TextureName.empty())
            out += " Texture \"" + grab.m_TextureName + "\"";
        if (!grab.m_Tags.empty())
            out += " Tags " + TagsText(grab.m_Tags);
        out += "\n";
        return;
    }
    const ParserPass& pass = static_cast<const ParserPass&>(basePass);
    out += indent + "Pass\n";
    AppendState(out, pass.m_State, level + 1);
    const std::string inner = Indent(level + 1);
    for (const ParserSetTexture& stage : pass.m_TexEnvs)
    {
        out += inner + Format("SetTexture [%s] color 0x%08x alpha 0x%08x", stage.m_TextureName.GetName(), stage.m_CombColor, stage.m_CombAlpha);
        if (stage.m_MatrixName.IsValid())
            out += std::string(" matrix [") + stage.m_MatrixName.GetName() + "]";
        if (stage.m_HasConstantColor)
            out += " constant " + VectorText(stage.m_ConstantColor);
        out += "\n";
    }
    static const char* const kProgramKindNames[] = { "", "vp", "fp", "gp", "hp", "dp" };
    for (int kind = 1; kind < kParserProgramKindCount; ++kind)
    {
        if (pass.m_Programs[kind] == nullptr)
            continue;
        out += inner + "Program \"" + kProgramKindNames[kind] + "\"\n";
        for (const ParserSubProgram* subProgram : pass.m_Programs[kind]->m_SubPrograms)
            AppendSubProgram(out, *subProgram, level + 2);
    }
}

void AppendProperty(std::string& out, const ParserProperty& property)
{
    static const char* const kPropertyTypeNames[] = { "Color", "Vector", "Float", "Range", "Texture" };
    out += "  Property " + property.m_Name + " \"" + property.m_Description + "\" " + kPropertyTypeNames[property.m_Type];
    switch (property.m_Type)
    {
    case ParserProperty::kColor:
    case ParserProperty::kVector:
        out += " (" + NumberText(property.m_DefValue[0]) + ", " + NumberText(property.m_DefValue[1]) + ", " + NumberText(property.m_DefValue[2]) + ", " + NumberText(property.m_DefValue[3]) + ")";
        break;
    case ParserProperty::kFloat:
        out += " " + NumberText(property.m_DefValue[0]);
        break;
    case ParserProperty::kRange:
        out += " " + NumberText(property.m_DefValue[0]) + " in " + NumberText(property.m_DefValue[1]) + " to " + NumberText(property.m_DefValue[2]);
        break;
    case ParserProperty::kTexture:
        out += " \"" + property.m_DefTexture.m_DefaultName + "\"" + Format(" dim %d texgen %d", (int)property.m_DefTexture.m_TexDim, (int)property.m_DefTexture.m_TexGen);
        if (!property.m_DefTexture.m_MatrixName.empty())
            out += " matrix " + property.m_DefTexture.m_MatrixName;
        break;
    }
    if (property.m_Flags != 0)
        out += Format(" flags %d", property.m_Flags);
    for (const ParserPropertyAttribute& attribute : property.m_Attributes)
        out += " [" + attribute.m_Text + "]";
    out += "\n";
}
}

std::string ParseTreeToText(const ParserShader& shader)
{
    std::string out = "Shader \"" + shader.m_Name + "\"\n";
    for (const ParserProperty& property : shader.m_PropInfo.m_Props)
        AppendProperty(out, property);
    for (const ParserSubShader* subShader : shader.m_SubShaders)
    {
        out += "  SubShader";
        if (subShader->m_LOD != 0)
            out += Format(" LOD %d", subShader->m_LOD);
        if (!subShader->m_Tags.empty())
            out += " Tags " + TagsText(subShader->m_Tags);
        out += "\n";
        for (const ParserBasePass* pass : subShader->m_Passes)
            AppendPass(out, *pass, 2);
    }
    if (!shader.m_FallbackName.empty())
        out += "  Fallback \"" + shader.m_FallbackName + "\"\n";
    if (shader.m_FallbackOff)
        out += "  Fallback Off\n";
    for (const std::pair<std::string, std::string>& dependency : shader.m_Dependencies)
        out += "  Dependency \"" + dependency.first + "\" = \"" + dependency.second + "\"\n";
    if (!shader.m_CustomEditorName.empty())
        out += "  CustomEditor \"" + shader.m_CustomEditorName + "\"\n";
    return out;
}
