// Building the runtime shader from the parse tree: declared properties, subshaders with their
// normal, grab and used passes, render state, programs and their keyword variants. The tree is
// read once; nothing built keeps a pointer into it.
#include "Runtime/Shaders/ShaderBuild.h"

#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/TintcraftAllocationRoot.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ParseTree.h"
#include "Runtime/Shaders/PropertyNamesSet.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderState.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Utilities/Word.h"

namespace Tintcraft
{
namespace
{
// Names above this (as unsigned) are built-in parameters or none: their values never come
// from a material.
const uint32_t kHighestMaterialPropertyName = 0x3FFFFFFF;
// The renderer kind whose programs are never filtered by the shadow-map capability.
const int kRendererWithoutShadowFilter = 4;

// Merges rather than replaces: a key already in out is overwritten and other entries stay. Being a
// template, it fills both a subshader's and a pass's tag container from the same parsed map.
template<class Tags>
void CopyParsedTags(const ParserTagMap& parsed, Tags& out)
{
    for (const ParserTagMap::value_type& tag : parsed)
        out[tag.first] = tag.second;
}

// A UsePass's shared passes appended to the subshader; 0 when its text names no shader and
// pass that resolve.
int AppendUsedPasses(SubShader& subShader, const ParserUsePass& usePass, ShaderDependencyList& dependencies, bool useStoredDependencies, ShaderErrors& errors)
{
    const KorvaStr& text = usePass.m_Name;
    // Shader names may hold slashes themselves, so the last one is the separator:
    // "Effects/Glow/BASE" gives the shader "Effects/Glow" and the pass "BASE". A slash at position
    // 0 would leave an empty shader name and is refused below together with no slash at all.
    const size_t slash = text.rfind('/');
    if (slash == KorvaStr::npos || slash == 0)
    {
        errors.AddShaderError(KorvaStr("UsePass: unable to separate shader/passname part in '") + text + "'", -1, false);
        return 0;
    }
    // The shader name is held whole, however long.
    const std::string shaderName(text.data(), slash);
    const KorvaStr passName(text.data() + slash + 1, text.size() - slash - 1);
    Shader* shader = FindTintcraftShader(shaderName, dependencies, useStoredDependencies);
    // GetShader may parse the named shader right here, so one build can run inside another. If the
    // chain comes back to a shader still being built, that shader hands out the default runtime
    // shader, which ends the recursion.
    IntShader* runtimeShader = shader != nullptr ? shader->GetShader() : nullptr;
    if (runtimeShader == nullptr || runtimeShader->GetSubShaderCount() == 0)
        return 0;
    // FindNamedPasses appends straight to m_Passes, so the number found is the growth in size, and
    // m_PassCount has to be raised by hand to match. Only subshader 0 of the named shader is
    // searched, whichever one is active there.
    const size_t before = subShader.m_Passes.size();
    runtimeShader->GetSubShader(0).FindNamedPasses(passName, subShader.m_Passes);
    const int appended = (int)(subShader.m_Passes.size() - before);
    subShader.m_PassCount += appended;
    return appended;
}

// The variants of one keyword set, split by whether their GPU program runs on this device. The
// pointers are plain: CreateFromParsedProgram either deletes each variant or hands it to the
// Program.
struct SortedSubPrograms
{
    ShaderKeywordSet keywords;
    std::vector<SubProgram*> supported;
    std::vector<SubProgram*> unsupported;
};
}

// A reference index of -1 marks a literal. A parsed 0.5 with index -1 becomes the constant 0.5;
// with any other index the 0.5 is ignored and the value is read from the property.
FloatVal ConvertParserFloatVal(const ParserFloatValue& value)
{
    return value.m_Ref.index == -1 ? FloatVal(value.m_Val) : FloatVal::Property(value.m_Ref);
}

VectorVal ConvertParserVectorVal(const ParserVectorValue& value)
{
    // A reference to a whole vector property wins over the four components. Without one, each
    // component is converted by itself, so literals and float properties can be mixed in one
    // vector.
    if (value.m_Ref.index != -1)
        return VectorVal::Property(value.m_Ref);
    VectorVal result;
    result.x = ConvertParserFloatVal(value.m_Comps[0]);
    result.y = ConvertParserFloatVal(value.m_Comps[1]);
    result.z = ConvertParserFloatVal(value.m_Comps[2]);
    result.w = ConvertParserFloatVal(value.m_Comps[3]);
    return result;
}

// The source map is indexed by vertex component and holds the channel that feeds it, negative when
// unbound. Both numbers are cast unchanged, so the parser's numbering must stay equal to that of
// ShaderChannel and VertexComponent.
void ChannelAssignsFromParsedChannels(const ParserBindChannels& parsed, ChannelAssigns& out)
{
    out = ChannelAssigns();
    for (int component = 0; component < kParserVertexComponentCount; ++component)
        if (parsed.m_SourceMap[component] >= 0)
            out.Bind((ShaderChannel)parsed.m_SourceMap[component], (VertexComponent)component);
    // Depends on the complete set of bindings, so it has to follow the last Bind.
    out.RecalculateIsDirectlyWired();
}

// Records a property in two places: names, which may be null, takes the name with its size, and
// list keeps each name once in order of first use. The callers pass 4 for a float, 16 for a vector
// and 64 for a matrix.
void AddPropertyToArray(dynamic_array<int32_t>& list, PropertyNamesSet* names, int32_t name, int size)
{
    // Callers pass reference indices without testing them. An unset one is -1, which as unsigned
    // is 0xFFFFFFFF and so lies above the limit, as do built-in parameters.
    if ((uint32_t)name > kHighestMaterialPropertyName)
        return;
    // Comes before the duplicate scan on purpose: list is shared by the passes of a subshader
    // while names belongs to one pass, so a name already listed by an earlier pass must still
    // reach this pass's set.
    if (names != nullptr)
        names->Insert(name, size);
    for (int32_t existing : list)
        if (existing == name)
            return;
    list.push_back(name);
}

// A whole-vector reference counts as one name of 16 bytes. Otherwise each component is offered as
// a 4-byte float, and the literal ones drop out through their index of -1: a vector with one
// property component adds one name.
void AddVectorPropertyToArray(dynamic_array<int32_t>& list, PropertyNamesSet* names, const ParserVectorValue& value)
{
    if (value.m_Ref.index != -1)
    {
        AddPropertyToArray(list, names, value.m_Ref.index, 16);
        return;
    }
    for (const ParserFloatValue& component : value.m_Comps)
        AddPropertyToArray(list, names, component.m_Ref.index, 4);
}

// Builds in a fixed order: names, default properties, own subshaders, fallback, linking. With
// useStoredDependencies the list passed in is the input for finding other shaders and must
// survive; otherwise it is emptied first, so that nothing from an earlier build stays in it.
IntShader* IntShader::CreateFromParsedShader(const ParserShader& tree, ShaderDependencyList& dependencies, bool useStoredDependencies, ShaderErrors& errors)
{
    if (!useStoredDependencies)
        dependencies.clear();
    IntShader* shader = KORVA_NEW(IntShader, kMemShader)();
    // The test for empty comes first because a text with neither a name nor a fallback would
    // otherwise compare equal and be reported. A shader that does name itself keeps an empty
    // m_FallbackName, which avoids a cycle of one.
    if (tree.m_FallbackName.empty() || tree.m_FallbackName != tree.m_Name)
        shader->m_FallbackName = tree.m_FallbackName;
    else
        errors.AddShaderError(KorvaStr(Format("can't fallback to the same shader name '%s'", tree.m_Name.c_str()).c_str()), 0, true);
    shader->m_CustomEditorName = tree.m_CustomEditorName;
    shader->m_Dependencies = tree.m_Dependencies;

    PropertySheet* defaults = KORVA_NEW(PropertySheet, kMemShader)();
    for (const ParserProperty& property : tree.m_PropInfo.m_Props)
    {
        const FastPropertyName name(property.m_Name.c_str());
        switch (property.m_Type)
        {
            // A color is stored as a vector like any other; the tag is what sets it apart from
            // kVector.
            case ParserProperty::kColor:
                defaults->SetColorTag(name);
                defaults->SetVector(name, property.m_DefValue);
                break;
            case ParserProperty::kVector:
                defaults->SetVector(name, property.m_DefValue);
                break;
            case ParserProperty::kFloat:
            // A range ends up as a plain float: only element 0 of the default goes into the sheet,
            // not its limits.
            case ParserProperty::kRange:
                defaults->SetFloat(name, property.m_DefValue[0]);
                break;
            case ParserProperty::kTexture:
                defaults->AddTextureProperty(name, TexEnv(property.m_DefTexture));
                break;
            default:
                break;
        }
    }
    shader->SetDefaultProperties(defaults);

    // The result is null for a subshader whose UsePass did not resolve, so AddSubShader is also
    // called with null.
    for (const ParserSubShader* parsed : tree.m_SubShaders)
        shader->AddSubShader(SubShader::CreateFromParsedSubShader(*parsed, dependencies, useStoredDependencies, errors));
    // The fallback comes after the shader's own subshaders because searches take the first match,
    // and own subshaders must win over copies. Linking comes last, when both kinds are in place.
    shader->ResolveFallback(dependencies, useStoredDependencies);
    shader->LinkShader(dependencies, useStoredDependencies, errors);
    return shader;
}

// All or nothing: a subshader that lacks one of its used passes would draw incompletely, so it is
// given up as a whole. Passes that were already built for it do not survive in the result.
SubShader* SubShader::CreateFromParsedSubShader(const ParserSubShader& parsed, ShaderDependencyList& dependencies, bool useStoredDependencies, ShaderErrors& errors)
{
    SubShader* subShader = KORVA_NEW(SubShader, kMemShader)();
    subShader->m_Passes.reserve(parsed.m_Passes.size());
    // Text order decides pass indices, but the two need not agree, as one UsePass can bring
    // several passes. A normal pass, a UsePass matching two and a grab pass give the indices 0, 1
    // and 2, and 3.
    for (const ParserBasePass* parsedPass : parsed.m_Passes)
    {
        switch (parsedPass->m_Type)
        {
            case kParserPassGrab:
                subShader->AddPass(Pass::CreateFromParsedPass(*static_cast<const ParserGrabPass*>(parsedPass)));
                break;
            case kParserPassNormal:
                subShader->AddPass(Pass::CreateFromParsedPass(*static_cast<const ParserPass*>(parsedPass), errors, subShader->m_PassProperties));
                break;
            case kParserPassUse:
                if (AppendUsedPasses(*subShader, *static_cast<const ParserUsePass*>(parsedPass), dependencies, useStoredDependencies, errors) == 0)
                {
                    KORVA_DELETE(subShader, kMemShader);
                    return nullptr;
                }
                break;
            default:
                break;
        }
    }
    CopyParsedTags(parsed.m_Tags, subShader->m_Tags);
    subShader->m_LOD = parsed.m_LOD;
    return subShader;
}

// Fills two records of properties: propertyList belongs to the subshader and gathers names from
// all its normal passes, while m_PropertyNames belongs to this pass. Names read by GPU programs go
// into the second one only, since CreateFromParsedProgram is not given the list.
Pass* Pass::CreateFromParsedPass(const ParserPass& parsed, ShaderErrors& errors, dynamic_array<int32_t>& propertyList)
{
    TintcraftAllocationScope allocationScope;
    Pass* pass = KORVA_NEW(Pass, kMemShader)(kPassNormal);
    pass->m_State.FromParsedShaderState(parsed.m_State, propertyList, &pass->m_PropertyNames);
    ChannelAssignsFromParsedChannels(parsed.m_State.m_Channels, pass->m_Channels);
    CopyParsedTags(parsed.m_State.m_Tags, pass->m_Tags);
    pass->m_Name = parsed.m_State.m_Name;

    // The stage number indexes m_Programs and is also cast to ShaderType, so the loop stops at the
    // smaller of the two counts. A null entry means the text has no program for that stage.
    for (int stage = kShaderVertex; stage < kShaderTypeCount && stage < kParserProgramKindCount; ++stage)
    {
        if (parsed.m_Programs[stage] == nullptr)
            continue;
        Program* program = Program::CreateFromParsedProgram(*parsed.m_Programs[stage], errors, &pass->m_PropertyNames);
        // The state takes a reference to a supported program; an unsupported one goes here.
        pass->SetProgram((ShaderType)stage, program);
        program->Release();
    }

    // Sized up front so that each binding keeps the index of its parsed stage. A pass without
    // texture stages hands on a count of 0, and data() may then be null.
    std::vector<TextureBinding> bindings(parsed.m_TexEnvs.size());
    for (size_t i = 0; i < parsed.m_TexEnvs.size(); ++i)
    {
        const ParserSetTexture& stage = parsed.m_TexEnvs[i];
        TextureBinding& binding = bindings[i];
        binding.m_TextureName = stage.m_TextureName;
        AddPropertyToArray(propertyList, &pass->m_PropertyNames, stage.m_TextureName.index, 80);
        binding.m_MatrixName = stage.m_MatrixName;
        AddPropertyToArray(propertyList, &pass->m_PropertyNames, stage.m_MatrixName.index, 64);
        binding.m_CombColor = stage.m_CombColor;
        binding.m_CombAlpha = stage.m_CombAlpha;
        // Without a constant color in the text the binding keeps its initial value, and no
        // property name is recorded for it.
        if (stage.m_HasConstantColor)
        {
            binding.m_ConstantColor = ConvertParserVectorVal(stage.m_ConstantColor);
            binding.m_HasConstantColor = true;
            AddVectorPropertyToArray(propertyList, &pass->m_PropertyNames, stage.m_ConstantColor);
        }
    }
    pass->SetTextureBindings((int)bindings.size(), bindings.data());
    return pass;
}

// A grab pass has no render state, programs or property names to collect. When the text names no
// texture, m_GrabTextureName stays as constructed.
Pass* Pass::CreateFromParsedPass(const ParserGrabPass& parsed)
{
    TintcraftAllocationScope allocationScope;
    Pass* pass = KORVA_NEW(Pass, kMemShader)(kPassGrab);
    pass->m_Name = parsed.m_Name;
    CopyParsedTags(parsed.m_Tags, pass->m_Tags);
    if (!parsed.m_TextureName.empty())
        pass->m_GrabTextureName.Init(parsed.m_TextureName.c_str());
    return pass;
}

// Each value is converted into one that is either constant or read from a property. For lighting,
// fog, the alpha reference and the stencil reference, the property name is also recorded in list
// and names.
void ShaderState::FromParsedShaderState(const ParserShaderState& parsed, dynamic_array<int32_t>& list, PropertyNamesSet* names)
{
    m_Shininess = ConvertParserFloatVal(parsed.m_Shininess);
    AddPropertyToArray(list, names, parsed.m_Shininess.m_Ref.index, 4);
    m_Lighting = parsed.m_Lighting;
    m_Color = ConvertParserVectorVal(parsed.m_Color);
    m_Diffuse = ConvertParserVectorVal(parsed.m_MatDiffuse);
    m_Ambient = ConvertParserVectorVal(parsed.m_MatAmbient);
    m_Specular = ConvertParserVectorVal(parsed.m_MatSpecular);
    m_Emission = ConvertParserVectorVal(parsed.m_MatEmission);
    for (const ParserVectorValue* value : { &parsed.m_Color, &parsed.m_MatDiffuse, &parsed.m_MatAmbient, &parsed.m_MatSpecular, &parsed.m_MatEmission })
        AddVectorPropertyToArray(list, names, *value);
    m_SeparateSpecular = parsed.m_SeparateSpecular;
    m_FogStart = ConvertParserFloatVal(parsed.m_FogStart);
    m_FogEnd = ConvertParserFloatVal(parsed.m_FogEnd);
    m_FogDensity = ConvertParserFloatVal(parsed.m_FogDensity);
    for (const ParserFloatValue* value : { &parsed.m_FogStart, &parsed.m_FogEnd, &parsed.m_FogDensity })
        AddPropertyToArray(list, names, value->m_Ref.index, 4);
    m_FogColor = ConvertParserVectorVal(parsed.m_FogColor);
    AddVectorPropertyToArray(list, names, parsed.m_FogColor);
    m_FogMode = parsed.m_FogMode;
    m_ColorMaterial = (ColorMaterialMode)parsed.m_ColorMaterial;
    m_AlphaTestRef = ConvertParserFloatVal(parsed.m_AlphaTestValue);
    AddPropertyToArray(list, names, parsed.m_AlphaTestValue.m_Ref.index, 4);
    m_StencilRef = ConvertParserFloatVal(parsed.m_StencilRef);
    AddPropertyToArray(list, names, parsed.m_StencilRef.m_Ref.index, 4);

    // From here on values go into the blend, depth, raster and stencil descriptions, and their
    // property names are not recorded. All four descriptions must be complete before the
    // BuildDeviceStates call at the end, which makes device states from them, using the global
    // properties for key 0.
    m_BlendDesc.srcBlend = ConvertParserFloatVal(parsed.m_SrcBlend);
    m_BlendDesc.dstBlend = ConvertParserFloatVal(parsed.m_DestBlend);
    m_BlendDesc.srcBlendAlpha = ConvertParserFloatVal(parsed.m_SrcBlendAlpha);
    m_BlendDesc.dstBlendAlpha = ConvertParserFloatVal(parsed.m_DestBlendAlpha);
    m_BlendDesc.blendOp = ConvertParserFloatVal(parsed.m_BlendOp);
    m_BlendDesc.blendOpAlpha = ConvertParserFloatVal(parsed.m_BlendOpAlpha);
    m_BlendDesc.colorMask = ConvertParserFloatVal(parsed.m_ColorMask);
    m_BlendDesc.alphaTest = ConvertParserFloatVal(parsed.m_AlphaTest);
    m_BlendDesc.alphaToMask = ConvertParserFloatVal(parsed.m_AlphaToMask);
    m_DepthDesc.zWrite = ConvertParserFloatVal(parsed.m_ZWrite);
    m_DepthDesc.zTest = ConvertParserFloatVal(parsed.m_ZTest);
    m_RasterDesc.cullMode = ConvertParserFloatVal(parsed.m_Culling);
    m_RasterDesc.depthBias = ConvertParserFloatVal(parsed.m_OffsetUnits);
    m_RasterDesc.slopeScaledDepthBias = ConvertParserFloatVal(parsed.m_OffsetFactor);
    m_StencilDesc.readMask = ConvertParserFloatVal(parsed.m_StencilReadMask);
    m_StencilDesc.writeMask = ConvertParserFloatVal(parsed.m_StencilWriteMask);
    struct GroupSource
    {
        int group;
        const ParserFloatValue* comparison;
        const ParserFloatValue* passOp;
        const ParserFloatValue* failOp;
        const ParserFloatValue* zFailOp;
    };
    // Each row carries its own group index, so the rows may be reordered freely, but the four
    // sources must keep the order of the struct's fields: comparison, pass, fail, depth fail.
    const GroupSource groups[] = {
        { ShaderStencilStateDesc::kBothFaces, &parsed.m_StencilComp, &parsed.m_StencilPass, &parsed.m_StencilFail, &parsed.m_StencilZFail },
        { ShaderStencilStateDesc::kFrontFace, &parsed.m_StencilCompFront, &parsed.m_StencilPassFront, &parsed.m_StencilFailFront, &parsed.m_StencilZFailFront },
        { ShaderStencilStateDesc::kBackFace, &parsed.m_StencilCompBack, &parsed.m_StencilPassBack, &parsed.m_StencilFailBack, &parsed.m_StencilZFailBack },
    };
    for (const GroupSource& source : groups)
    {
        ShaderStencilStateDesc::Group& group = m_StencilDesc.groups[source.group];
        group.comparison = ConvertParserFloatVal(*source.comparison);
        group.passOp = ConvertParserFloatVal(*source.passOp);
        group.failOp = ConvertParserFloatVal(*source.failOp);
        group.zFailOp = ConvertParserFloatVal(*source.zFailOp);
    }
    // The entry of key 0 serves draws whose material has not computed its state key.
    BuildDeviceStates(0, g_GlobalProperties);
}

// Sorts the variants by exact keyword set, then keeps for each set the ones that run, or all of
// its failing ones when none runs. The result can therefore hold unsupported subprograms, and the
// caller has to release its reference to it.
Program* Program::CreateFromParsedProgram(const ParserProgram& parsed, ShaderErrors& errors, PropertyNamesSet* names)
{
    const ShaderKeyword shadowsNative = keywords::Create("SHADOWS_NATIVE");
    // Variants compiled for native shadow maps are dropped on a device without them, unless the
    // renderer is the exempt one.
    const bool dropNativeShadowVariants = (int)GetGfxDevice().GetRenderer() != kRendererWithoutShadowFilter && !GetGraphicsCaps().hasNativeShadowMap;
    std::vector<SortedSubPrograms> groups;
    for (const ParserSubProgram* parsedSubProgram : parsed.m_SubPrograms)
    {
        // Every subprogram takes a group, also one skipped below.
        size_t group = 0;
        // Groups stay in order of first appearance, which is also the order in which variants are
        // later added to the program. A set matches only when equal: {A} and {A, B} are two
        // groups.
        while (group < groups.size() && groups[group].keywords != parsedSubProgram->m_Keywords)
            ++group;
        if (group == groups.size())
        {
            groups.push_back(SortedSubPrograms());
            groups.back().keywords = parsedSubProgram->m_Keywords;
        }
        if (dropNativeShadowVariants && parsedSubProgram->m_Keywords.IsEnabled(shadowsNative))
            continue;
        // Both skips happen before the subprogram is created, so there is nothing to delete for a
        // skipped variant. Its group may stay empty, which adds 0 to the capacity.
        if (!CheckGpuProgramUsable(parsedSubProgram->m_Source.c_str()))
            continue;
        SubProgram* subProgram = SubProgram::CreateFromParsedSubProgram(*parsedSubProgram, errors, names);
        const GpuProgram* gpuProgram = subProgram->GetGpuProgram();
        // A missing GPU program counts as unsupported, the same as one that the device refused.
        if (gpuProgram != nullptr && gpuProgram->IsSupported())
            groups[group].supported.push_back(subProgram);
        else
            groups[group].unsupported.push_back(subProgram);
    }

    int capacity = 0;
    for (SortedSubPrograms& group : groups)
    {
        if (!group.supported.empty())
        {
            // A group with a variant that runs needs none of those that do not.
            for (SubProgram*& subProgram : group.unsupported)
                KORVA_DELETE(subProgram, kMemShader);
            group.unsupported.clear();
        }
        // Counted after the pruning, so it equals the number of variants added below. A group with
        // two running and one failing variant counts 2; a group with three failing ones counts 3.
        capacity += (int)(group.supported.size() + group.unsupported.size());
    }
    Program* program = KORVA_NEW(Program, kMemShader)(capacity);
    for (const SortedSubPrograms& group : groups)
    {
        const std::vector<SubProgram*>& chosen = group.supported.empty() ? group.unsupported : group.supported;
        for (SubProgram* subProgram : chosen)
            program->AddSubProgram(subProgram, group.keywords);
    }
    return program;
}

SubProgram* SubProgram::CreateFromParsedSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors, PropertyNamesSet* names)
{
    SubProgram* subProgram = KORVA_NEW(SubProgram, kMemShader)(parsed.m_Source, errors, names);
    // A source map of 0 means that creating the GPU program gave no channels, so the parsed ones
    // are used. If those bind nothing either, the vertex channel is wired to the vertex component,
    // so that positions still reach the program.
    if (subProgram->m_Channels.GetSourceMap() == 0)
    {
        ChannelAssignsFromParsedChannels(parsed.m_Channels, subProgram->m_Channels);
        if (subProgram->m_Channels.IsEmpty())
            subProgram->m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }
    GpuProgramParameters* params = subProgram->GetParams(0);
    for (const ParserSubProgram::VectorParameter& vector : parsed.m_VectorParams)
        params->AddVectorParam(vector.m_Index, vector.m_Type, vector.m_Dim, vector.m_Name.c_str(), -1, names);
    for (const ParserSubProgram::MatrixParameter& matrix : parsed.m_MatrixParams)
        params->AddMatrixParam(matrix.m_Index, matrix.m_Name.c_str(), matrix.m_RowCount, 4, -1, names);
    // Called once the vector and matrix parameters are all in; textures and buffers are added
    // afterwards. A new vector or matrix parameter belongs above this call.
    params->MakeReady();
    for (const ParserSubProgram::TextureParameter& texture : parsed.m_TextureParams)
        params->AddTextureParam(texture.m_Index, texture.m_SamplerIndex, texture.m_Name.c_str(), texture.m_Dim, names);
    // More textures than the device has units makes the variant unsupported: with a limit of 16,
    // 16 pass and 17 do not. This has to happen before returning, because CreateFromParsedProgram
    // then asks IsSupported to choose the variant's list.
    if (subProgram->m_GpuProgram != nullptr && (int)params->GetTextureParams().size() > GetGraphicsCaps().maxTexImageUnits)
        subProgram->m_GpuProgram->SetNotSupported();
    for (const ParserSubProgram::BufferBinding& buffer : parsed.m_BufferParams)
        params->AddBufferParam(buffer.m_Index, buffer.m_Name.c_str(), names);
    return subProgram;
}
}
