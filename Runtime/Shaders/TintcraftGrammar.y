/* The Tintcraft grammar: the nesting of shader, categories, subshaders and passes with the stack
   of render states that carries settings inwards, properties and tags, the render-state
   commands, texture stages with their combiners, and GPU programs. Bison makes an LALR(1) parser
   of it at build time; its actions build the parse tree of the current parse. */

%code requires {
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Shaders/ParseTree.h"

namespace Tintcraft
{
// Plain forms of the state values for the parser's value stack.
struct GrammarFloat
{
    float val;
    int32_t ref;
};
struct GrammarVector
{
    GrammarFloat comps[4];
    int32_t ref;
};
struct GrammarVec4
{
    float v[4];
};
typedef std::vector<std::string> GrammarStrings;
typedef std::vector<ParserSetTexture> GrammarSetTextures;
typedef std::vector<ParserBasePass*> GrammarPasses;
}
}

%code {
#include <climits>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ShaderChannelNames.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParseEntry.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TintcraftParser.h"
#include "Runtime/Utilities/Word.h"

using namespace Tintcraft;

// The parser's stacks live in the shader label; a failed allocation ends the parse with
// "memory exhausted".
#define YYMALLOC(size) KORVA_MALLOC_NULL(kMemShader, size)
#define YYFREE(pointer) KORVA_FREE(kMemShader, pointer)
#define YYINITDEPTH kParserInitialStackDepth
#define YYMAXDEPTH kParserMaximumStackDepth

namespace
{
const char* const kProgramKindNames[] = { "vp", "fp", "gp", "hp", "dp" };

// Whether the SubProgram being read is for another renderer; its commands are then dropped.
bool s_IgnoreCurrentSubProgram = false;

ParserShaderState* GrammarTopState()
{
    return g_StateStack.back();
}

ParserShaderState* GrammarPushStateCopy()
{
    ParserShaderState* copy = KORVA_NEW(ParserShaderState, kMemShader)(*g_StateStack.back());
    g_StateStack.push_back(copy);
    return copy;
}

// The bottom entry belongs to the pre-parse step and is never popped here.
void GrammarPopState()
{
    if (g_StateStack.size() <= 1)
        return;
    ParserShaderState* top = g_StateStack.back();
    g_StateStack.pop_back();
    KORVA_DELETE(top, kMemShader);
}

void GrammarClearPrograms()
{
    for (ParserProgram*& program : g_CurrentPrograms)
        KORVA_DELETE(program, kMemShader);
}

// Numbers of counts and indices: truncated toward zero, held inside the int range.
int GrammarTruncate(float number)
{
    if (!(number == number))
        return 0;
    if (number >= 2147483647.0f)
        return INT_MAX;
    if (number <= -2147483648.0f)
        return INT_MIN;
    return (int)number;
}

std::string GrammarUpperCase(const char* text)
{
    std::string upper(text);
    for (char& c : upper)
        c = ToUpper(c);
    return upper;
}

GrammarFloat GrammarConstant(float value)
{
    return GrammarFloat { value, -1 };
}

GrammarFloat GrammarReference(char* text)
{
    FastPropertyName name(text);
    ParserFreeText(text);
    return GrammarFloat { 0.0f, name.index };
}

ParserFloatValue GrammarToFloat(const GrammarFloat& value)
{
    ParserFloatValue result(value.val);
    result.m_Ref.index = value.ref;
    return result;
}

ParserVectorValue GrammarToVector(const GrammarVector& value)
{
    ParserVectorValue result;
    for (int component = 0; component < 4; ++component)
        result.m_Comps[component] = GrammarToFloat(value.comps[component]);
    result.m_Ref.index = value.ref;
    return result;
}

SimpleVec4 GrammarToVec4(const GrammarVec4& value)
{
    SimpleVec4 result;
    result.x = value.v[0];
    result.y = value.v[1];
    result.z = value.v[2];
    result.w = value.v[3];
    return result;
}

// Inserts each tag that the target does not hold yet: outer levels keep what they set.
void GrammarMergeTags(ParserTagMap& target, const ParserTagMap& tags)
{
    for (const ParserTagMap::value_type& tag : tags)
        target.insert(tag);
}

void GrammarSetTag(ParserTagMap& tags, char* name, char* value)
{
    tags[GetShaderTagID(KorvaStr(name))] = GetShaderTagID(KorvaStr(value));
    ParserFreeText(value);
    ParserFreeText(name);
}

int GrammarProgramKind(const char* kind)
{
    for (int index = 0; index < 5; ++index)
    {
        if (std::strcmp(kind, kProgramKindNames[index]) == 0)
            return index + 1;
    }
    return kParserProgramNone;
}

void GrammarAddProgram(char* kind, ParserProgram* program)
{
    const int slot = GrammarProgramKind(kind);
    if (slot == kParserProgramNone)
    {
        g_ParserCurrentErrors->AddShaderError(KorvaStr("Shader program had errors"), GetParserLine(), false);
        KORVA_DELETE(program, kMemShader);
    }
    else
    {
        if (g_CurrentPrograms[slot] != nullptr)
        {
            g_ParserCurrentErrors->AddShaderError(KorvaStr(Format("Shader program of type '%s' already exists", kind).c_str()), GetParserLine(), false);
            KORVA_DELETE(g_CurrentPrograms[slot], kMemShader);
        }
        g_CurrentPrograms[slot] = program;
    }
    ParserFreeText(kind);
}

void GrammarAddProperty(ParserProperties* properties, GrammarStrings* attributes, char* name, char* description, int type, const GrammarVec4& value)
{
    switch (type)
    {
    case ParserProperty::kColor: properties->AddColorProperty(name, description, *attributes, GrammarToVec4(value)); break;
    case ParserProperty::kVector: properties->AddVectorProperty(name, description, *attributes, GrammarToVec4(value)); break;
    case ParserProperty::kFloat: properties->AddFloatProperty(name, description, *attributes, value.v[0]); break;
    default: properties->AddRangeProperty(name, description, *attributes, value.v[0], value.v[1], value.v[2]); break;
    }
    KORVA_DELETE(attributes, kMemShader);
    ParserFreeText(description);
    ParserFreeText(name);
}

void GrammarAddTextureProperty(ParserProperties* properties, GrammarStrings* attributes, char* name, char* description, int dimension, char* defaultName, ParserTextureProperty* texture)
{
    if (texture == nullptr)
        texture = KORVA_NEW(ParserTextureProperty, kMemShader)();
    texture->m_DefaultName = defaultName;
    texture->m_TexDim = (TextureDimension)dimension;
    properties->AddTextureProperty(name, description, *attributes, *texture);
    KORVA_DELETE(texture, kMemShader);
    KORVA_DELETE(attributes, kMemShader);
    ParserFreeText(defaultName);
    ParserFreeText(description);
    ParserFreeText(name);
}

void GrammarAddVectorParam(ParserSubProgram* subProgram, ShaderParamType type, float index, char* name, int dim)
{
    if (subProgram != nullptr)
        subProgram->AddVectorParam(type, GrammarTruncate(index), dim, name);
    ParserFreeText(name);
}

void GrammarAddMatrixParam(ParserSubProgram* subProgram, float index, char* name, int rowCount)
{
    if (subProgram != nullptr)
        subProgram->AddMatrixParam(GrammarTruncate(index), name, rowCount);
    ParserFreeText(name);
}

void GrammarAddTextureParam(ParserSubProgram* subProgram, int index, char* name, int dimension, int samplerIndex)
{
    if (subProgram != nullptr)
        subProgram->AddTextureParam(index, name, (TextureDimension)dimension, samplerIndex);
    ParserFreeText(name);
}
}
}

%define api.token.prefix {TOKEN_}

%union {
    int32_t code;
    float number;
    char* text;
    bool flag;
    uint32_t combiner;
    Tintcraft::GrammarFloat floatValue;
    Tintcraft::GrammarVector vectorValue;
    Tintcraft::GrammarVec4 literal;
    Tintcraft::ParserShaderState* state;
    Tintcraft::ParserProperties* properties;
    Tintcraft::GrammarStrings* strings;
    Tintcraft::ParserTextureProperty* textureProperty;
    Tintcraft::ParserTagMap* tags;
    Tintcraft::ParserSetTexture* setTexture;
    Tintcraft::GrammarSetTextures* setTextures;
    Tintcraft::ParserBasePass* pass;
    Tintcraft::GrammarPasses* passes;
    Tintcraft::ParserSubShader* subShader;
    Tintcraft::ParserGrabPass* grabPass;
    Tintcraft::ParserBindChannels* bindChannels;
    Tintcraft::ParserProgram* program;
    Tintcraft::ParserSubProgram* subProgram;
}

/* Records still on the stack when the parse gives up are deleted; token texts live in the
   parse's string allocator, which goes away with the parse. */
%destructor { KORVA_DELETE($$, kMemShader); } <properties> <strings> <textureProperty> <tags> <setTexture> <setTextures> <pass> <subShader> <grabPass> <bindChannels> <program> <subProgram>
%destructor { if ($$ != nullptr) { for (Tintcraft::ParserBasePass* pass : *$$) KORVA_DELETE(pass, kMemShader); KORVA_DELETE($$, kMemShader); } } <passes>

%token Properties Range Bind BindChannels Tags LOD Shader SubShader Category Fallback Dependency
%token CustomEditor On Off SeparateSpecular Offset Name ZWrite ZTest AlphaTest Fog Stencil ColorMask
%token AlphaToMask Cull Material Ambient Diffuse Specular Emission Shininess Blend BlendOp
%token ColorMaterial Color Lighting Pass GrabPass UsePass Program SubProgram
%token SetTexture Float Vector Matrix Keywords ConstBuffer BindCB SetBuffer
%token VectorInt ScalarInt VectorBool ScalarBool
%token ConstantColor Combine One Quad Double Lerp Dot3 Dot3rgba LightmapMode TexGen
%token Mode Density Ref ReadMask WriteMask Comp CompFront CompBack
%token StencilPass Fail ZFail PassFront FailFront ZFailFront PassBack FailBack ZFailBack
%token <code> CullFace BlendFactor BlendOperation TextureDimension CombinerSource FogMode
%token <code> ColorMaterialMode CompareFunction StencilOperation TexGenMode VertexInput ColorMaskBits
%token <number> Number
%token <text> Identifier String PropertyRef

%type <properties> properties property_list
%type <strings> property_attributes keyword_list
%type <literal> color_literal
%type <textureProperty> texture_options
%type <tags> tag_list
%type <subShader> subshader
%type <passes> subshader_body
%type <pass> pass
%type <grabPass> grabpass_body
%type <state> state_list material_body fog_body stencil_body
%type <floatValue> float_value blend_factor_value blend_op_value color_mask_value compare_value
%type <floatValue> stencil_op_value cull_value switch_value
%type <flag> on_off
%type <vectorValue> color_value
%type <bindChannels> bind_list
%type <setTextures> settexture_list
%type <setTexture> settexture texenv_body
%type <combiner> combine_expr combine_source combine_scale combine_operator
%type <program> subprogram_list
%type <subProgram> subprogram_body

%expect 0
%start shader

%%

/* Shader structure */

shader
    : Shader String shader_begin '{' properties shader_properties_end shader_body '}'
        {
            // shader_properties_end has taken the property list.
            (void)$5;
        }
    ;

shader_begin
    : %empty
        {
            // A parse that gave up inside a dropped SubProgram must not drop this text's first one.
            s_IgnoreCurrentSubProgram = false;
            g_LastParsedShaderName = $<text>0;
            g_ParserCurrentShader->m_Name = $<text>0;
            ParserFreeText($<text>0);
            $<text>0 = nullptr;
        }
    ;

shader_properties_end
    : %empty
        {
            if ($<properties>0 != nullptr)
            {
                g_ParserCurrentShader->m_PropInfo = *$<properties>0;
                // Clears the stack entry too, so that a later syntax error does not free it again.
                KORVA_DELETE($<properties>0, kMemShader);
            }
        }
    ;

shader_body
    : %empty
    | shader_body category
    | shader_body subshader { g_ParserCurrentShader->m_SubShaders.push_back($2); }
    | shader_body fallback
    | shader_body custom_editor
    ;

category
    : Category '{' category_begin state_list shader_body '}' { GrammarPopState(); }
    ;

category_begin
    : %empty { GrammarPushStateCopy(); }
    ;

subshader
    : SubShader '{' subshader_begin subshader_body '}'
        {
            ParserSubShader* subShader = KORVA_NEW(ParserSubShader, kMemShader)();
            subShader->m_Tags = GrammarTopState()->m_Tags;
            subShader->m_LOD = GrammarTopState()->m_LOD;
            subShader->m_Passes.swap(*$4);
            KORVA_DELETE($4, kMemShader);
            GrammarPopState();
            $$ = subShader;
        }
    ;

subshader_begin
    : %empty { GrammarPushStateCopy(); }
    ;

subshader_body
    : state_list pass
        {
            $$ = KORVA_NEW(GrammarPasses, kMemShader)();
            $$->push_back($2);
        }
    | subshader_body state_list pass { $1->push_back($3); $$ = $1; }
    ;

pass
    : Pass '{' pass_begin state_list settexture_list '}'
        {
            ParserPass* pass = KORVA_NEW(ParserPass, kMemShader)(*GrammarTopState());
            for (int kind = 0; kind < kParserProgramKindCount; ++kind)
            {
                pass->m_Programs[kind] = g_CurrentPrograms[kind];
                g_CurrentPrograms[kind] = nullptr;
            }
            pass->m_TexEnvs.swap(*$5);
            KORVA_DELETE($5, kMemShader);
            GrammarPopState();
            $$ = pass;
        }
    | GrabPass '{' grabpass_body '}' { $$ = $3; }
    | UsePass String
        {
            $$ = KORVA_NEW(ParserUsePass, kMemShader)($2);
            ParserFreeText($2);
        }
    ;

/* A Program block outside a pass never reaches one; the next pass drops it. */
pass_begin
    : %empty
        {
            GrammarPushStateCopy();
            GrammarClearPrograms();
        }
    ;

grabpass_body
    : %empty { $$ = KORVA_NEW(ParserGrabPass, kMemShader)(); }
    | grabpass_body Tags '{' tag_list '}'
        {
            GrammarMergeTags($1->m_Tags, *$4);
            KORVA_DELETE($4, kMemShader);
            $$ = $1;
        }
    | grabpass_body Name String
        {
            $1->m_Name = GrammarUpperCase($3).c_str();
            ParserFreeText($3);
            $$ = $1;
        }
    | grabpass_body String
        {
            $1->m_TextureName = $2;
            ParserFreeText($2);
            $$ = $1;
        }
    ;

fallback
    : Fallback String
        {
            g_ParserCurrentShader->m_FallbackName = $2;
            ParserFreeText($2);
        }
    | Fallback String ',' Number
        {
            g_ParserCurrentShader->m_FallbackName = $2;
            ParserFreeText($2);
        }
    | Fallback Off { g_ParserCurrentShader->m_FallbackOff = true; }
    | Dependency String '=' String
        {
            g_ParserCurrentShader->m_Dependencies.push_back(std::make_pair(std::string($2), std::string($4)));
            ParserFreeText($4);
            ParserFreeText($2);
        }
    ;

custom_editor
    : CustomEditor String
        {
            g_ParserCurrentShader->m_CustomEditorName = $2;
            ParserFreeText($2);
        }
    ;

/* Tags */

tag_list
    : %empty { $$ = KORVA_NEW(ParserTagMap, kMemShader)(); }
    | tag_list Identifier '=' Identifier { GrammarSetTag(*$1, $2, $4); $$ = $1; }
    | tag_list String '=' String { GrammarSetTag(*$1, $2, $4); $$ = $1; }
    ;

/* Properties */

properties
    : %empty { $$ = nullptr; }
    | Properties '{' property_list '}' { $$ = $3; }
    ;

property_list
    : %empty { $$ = KORVA_NEW(ParserProperties, kMemShader)(); }
    | property_list property_attributes Identifier '(' String ',' Color ')' '=' color_literal
        { GrammarAddProperty($1, $2, $3, $5, ParserProperty::kColor, $10); $$ = $1; }
    | property_list property_attributes Identifier '(' String ',' Float ')' '=' color_literal
        { GrammarAddProperty($1, $2, $3, $5, ParserProperty::kVector, $10); $$ = $1; }
    | property_list property_attributes Identifier '(' String ',' Vector ')' '=' color_literal
        { GrammarAddProperty($1, $2, $3, $5, ParserProperty::kVector, $10); $$ = $1; }
    | property_list property_attributes Identifier '(' String ',' Float ')' '=' Number
        {
            GrammarVec4 value = { { $10, 0.0f, 0.0f, 0.0f } };
            GrammarAddProperty($1, $2, $3, $5, ParserProperty::kFloat, value);
            $$ = $1;
        }
    | property_list property_attributes Identifier '(' String ',' Range '(' Number ',' Number ')' ')' '=' Number
        {
            GrammarVec4 value = { { $15, $9, $11, 0.0f } };
            GrammarAddProperty($1, $2, $3, $5, ParserProperty::kRange, value);
            $$ = $1;
        }
    | property_list property_attributes Identifier '(' String ',' TextureDimension ')' '=' String
        { GrammarAddTextureProperty($1, $2, $3, $5, $7, $10, nullptr); $$ = $1; }
    | property_list property_attributes Identifier '(' String ',' TextureDimension ')' '=' String '{' texture_options '}'
        { GrammarAddTextureProperty($1, $2, $3, $5, $7, $10, $12); $$ = $1; }
    ;

property_attributes
    : %empty { $$ = KORVA_NEW(GrammarStrings, kMemShader)(); }
    | property_attributes PropertyRef
        {
            $1->push_back($2);
            ParserFreeText($2);
            $$ = $1;
        }
    ;

color_literal
    : '(' Number ',' Number ',' Number ',' Number ')' { $$ = GrammarVec4 { { $2, $4, $6, $8 } }; }
    | '(' Number ',' Number ',' Number ')' { $$ = GrammarVec4 { { $2, $4, $6, 1.0f } }; }
    ;

texture_options
    : %empty { $$ = KORVA_NEW(ParserTextureProperty, kMemShader)(); }
    | texture_options TextureDimension { $1->m_TexDim = (TextureDimension)$2; $$ = $1; }
    | texture_options TexGen TexGenMode { $1->m_TexGen = (TexGenMode)$3; $$ = $1; }
    | texture_options Matrix PropertyRef
        {
            $1->m_MatrixName = $3;
            ParserFreeText($3);
            $$ = $1;
        }
    | texture_options LightmapMode { $$ = $1; }
    ;

/* Render state of the current level */

state_list
    : %empty { $$ = GrammarTopState(); }
    | state_list LOD Number { $1->m_LOD = GrammarTruncate($3); $$ = $1; }
    | state_list Name String
        {
            $1->m_Name = GrammarUpperCase($3).c_str();
            ParserFreeText($3);
            $$ = $1;
        }
    | state_list Tags '{' tag_list '}'
        {
            GrammarMergeTags($1->m_Tags, *$4);
            KORVA_DELETE($4, kMemShader);
            $$ = $1;
        }
    | state_list Color color_value { $1->m_Color = GrammarToVector($3); $$ = $1; }
    | state_list Lighting on_off { $1->m_Lighting = $3; $$ = $1; }
    | state_list SeparateSpecular on_off { $1->m_SeparateSpecular = $3; $$ = $1; }
    | state_list AlphaToMask switch_value { $1->m_AlphaToMask = GrammarToFloat($3); $$ = $1; }
    | state_list ZWrite switch_value { $1->m_ZWrite = GrammarToFloat($3); $$ = $1; }
    | state_list ZTest compare_value { $1->m_ZTest = GrammarToFloat($3); $$ = $1; }
    | state_list ZTest On { $1->m_ZTest = ParserFloatValue(4.0f); $$ = $1; }
    | state_list ZTest Off { $1->m_ZTest = ParserFloatValue(0.0f); $$ = $1; }
    | state_list AlphaTest compare_value float_value
        {
            $1->m_AlphaTest = GrammarToFloat($3);
            $1->m_AlphaTestValue = GrammarToFloat($4);
            $$ = $1;
        }
    | state_list AlphaTest On float_value
        {
            $1->m_AlphaTest = ParserFloatValue(4.0f);
            $1->m_AlphaTestValue = GrammarToFloat($4);
            $$ = $1;
        }
    | state_list AlphaTest Off { $1->m_AlphaTest = ParserFloatValue(0.0f); $$ = $1; }
    | state_list Cull cull_value { $1->m_Culling = GrammarToFloat($3); $$ = $1; }
    | state_list Cull Off { $1->m_Culling = ParserFloatValue(0.0f); $$ = $1; }
    | state_list ColorMask color_mask_value { $1->m_ColorMask = GrammarToFloat($3); $$ = $1; }
    | state_list ColorMaterial ColorMaterialMode { $1->m_ColorMaterial = $3; $$ = $1; }
    | state_list Blend blend_factor_value blend_factor_value ',' blend_factor_value blend_factor_value
        {
            $1->m_SrcBlend = GrammarToFloat($3);
            $1->m_DestBlend = GrammarToFloat($4);
            $1->m_SrcBlendAlpha = GrammarToFloat($6);
            $1->m_DestBlendAlpha = GrammarToFloat($7);
            $$ = $1;
        }
    | state_list Blend blend_factor_value blend_factor_value
        {
            $1->m_SrcBlend = GrammarToFloat($3);
            $1->m_SrcBlendAlpha = GrammarToFloat($3);
            $1->m_DestBlend = GrammarToFloat($4);
            $1->m_DestBlendAlpha = GrammarToFloat($4);
            $$ = $1;
        }
    | state_list Blend Off
        {
            $1->m_SrcBlend = ParserFloatValue(1.0f);
            $1->m_SrcBlendAlpha = ParserFloatValue(1.0f);
            $1->m_DestBlend = ParserFloatValue(0.0f);
            $1->m_DestBlendAlpha = ParserFloatValue(0.0f);
            $$ = $1;
        }
    | state_list BlendOp blend_op_value ',' blend_op_value
        {
            $1->m_BlendOp = GrammarToFloat($3);
            $1->m_BlendOpAlpha = GrammarToFloat($5);
            $$ = $1;
        }
    | state_list BlendOp blend_op_value
        {
            $1->m_BlendOp = GrammarToFloat($3);
            $1->m_BlendOpAlpha = GrammarToFloat($3);
            $$ = $1;
        }
    | state_list Offset float_value ',' float_value
        {
            $1->m_OffsetFactor = GrammarToFloat($3);
            $1->m_OffsetUnits = GrammarToFloat($5);
            $$ = $1;
        }
    | state_list BindChannels '{' bind_list '}'
        {
            $1->m_Channels.MergeWith(*$4);
            KORVA_DELETE($4, kMemShader);
            $$ = $1;
        }
    | state_list Material '{' material_body '}'
        {
            $1->m_MatDiffuse = $4->m_MatDiffuse;
            $1->m_MatAmbient = $4->m_MatAmbient;
            $1->m_MatSpecular = $4->m_MatSpecular;
            $1->m_MatEmission = $4->m_MatEmission;
            $1->m_Shininess = $4->m_Shininess;
            GrammarPopState();
            $$ = $1;
        }
    | state_list Fog '{' fog_body '}'
        {
            $1->m_FogStart = $4->m_FogStart;
            $1->m_FogEnd = $4->m_FogEnd;
            $1->m_FogDensity = $4->m_FogDensity;
            $1->m_FogColor = $4->m_FogColor;
            $1->m_FogMode = $4->m_FogMode;
            GrammarPopState();
            $$ = $1;
        }
    | state_list Stencil '{' stencil_body '}'
        {
            $1->m_StencilPass = $4->m_StencilPass;
            $1->m_StencilFail = $4->m_StencilFail;
            $1->m_StencilZFail = $4->m_StencilZFail;
            $1->m_StencilComp = $4->m_StencilComp;
            $1->m_StencilPassFront = $4->m_StencilPassFront;
            $1->m_StencilFailFront = $4->m_StencilFailFront;
            $1->m_StencilZFailFront = $4->m_StencilZFailFront;
            $1->m_StencilCompFront = $4->m_StencilCompFront;
            $1->m_StencilPassBack = $4->m_StencilPassBack;
            $1->m_StencilFailBack = $4->m_StencilFailBack;
            $1->m_StencilZFailBack = $4->m_StencilZFailBack;
            $1->m_StencilCompBack = $4->m_StencilCompBack;
            $1->m_StencilReadMask = $4->m_StencilReadMask;
            $1->m_StencilWriteMask = $4->m_StencilWriteMask;
            $1->m_StencilRef = $4->m_StencilRef;
            GrammarPopState();
            $$ = $1;
        }
    | state_list Program String '{' subprogram_list '}'
        {
            GrammarAddProgram($3, $5);
            $$ = $1;
        }
    ;

float_value
    : Number { $$ = GrammarConstant($1); }
    | PropertyRef { $$ = GrammarReference($1); }
    ;

blend_factor_value
    : PropertyRef { $$ = GrammarReference($1); }
    | BlendFactor { $$ = GrammarConstant((float)$1); }
    ;

blend_op_value
    : PropertyRef { $$ = GrammarReference($1); }
    | BlendOperation { $$ = GrammarConstant((float)$1); }
    ;

color_mask_value
    : PropertyRef { $$ = GrammarReference($1); }
    | ColorMaskBits { $$ = GrammarConstant((float)$1); }
    | Off { $$ = GrammarConstant(0.0f); }
    ;

compare_value
    : PropertyRef { $$ = GrammarReference($1); }
    | CompareFunction { $$ = GrammarConstant((float)$1); }
    ;

stencil_op_value
    : PropertyRef { $$ = GrammarReference($1); }
    | StencilOperation { $$ = GrammarConstant((float)$1); }
    ;

cull_value
    : PropertyRef { $$ = GrammarReference($1); }
    | CullFace { $$ = GrammarConstant((float)$1); }
    ;

switch_value
    : PropertyRef { $$ = GrammarReference($1); }
    | On { $$ = GrammarConstant(1.0f); }
    | Off { $$ = GrammarConstant(0.0f); }
    ;

on_off
    : On { $$ = true; }
    | Off { $$ = false; }
    ;

color_value
    : '(' float_value ',' float_value ',' float_value ',' float_value ')'
        { $$ = GrammarVector { { $2, $4, $6, $8 }, -1 }; }
    | '(' float_value ',' float_value ',' float_value ')'
        { $$ = GrammarVector { { $2, $4, $6, GrammarConstant(1.0f) }, -1 }; }
    | PropertyRef
        {
            GrammarFloat reference = GrammarReference($1);
            $$ = GrammarVector { { GrammarConstant(0.0f), GrammarConstant(0.0f), GrammarConstant(0.0f), GrammarConstant(0.0f) }, reference.ref };
        }
    ;

bind_list
    : Bind String ',' VertexInput
        {
            $$ = KORVA_NEW(ParserBindChannels, kMemShader)();
            $$->Bind(GetShaderChannelFromName($2), $4, true, g_ParserCurrentErrors);
            ParserFreeText($2);
        }
    | bind_list Bind String ',' VertexInput
        {
            $1->Bind(GetShaderChannelFromName($3), $5, true, g_ParserCurrentErrors);
            ParserFreeText($3);
            $$ = $1;
        }
    ;

/* Each block works on a copy of the level's state; its closing rule copies its own fields back. */

material_body
    : %empty { $$ = GrammarPushStateCopy(); }
    | material_body Ambient color_value { $1->m_MatAmbient = GrammarToVector($3); $$ = $1; }
    | material_body Diffuse color_value { $1->m_MatDiffuse = GrammarToVector($3); $$ = $1; }
    | material_body Specular color_value { $1->m_MatSpecular = GrammarToVector($3); $$ = $1; }
    | material_body Emission color_value { $1->m_MatEmission = GrammarToVector($3); $$ = $1; }
    | material_body Shininess float_value { $1->m_Shininess = GrammarToFloat($3); $$ = $1; }
    ;

fog_body
    : %empty { $$ = GrammarPushStateCopy(); }
    | fog_body Color color_value { $1->m_FogColor = GrammarToVector($3); $$ = $1; }
    | fog_body Mode FogMode { $1->m_FogMode = $3; $$ = $1; }
    | fog_body Density float_value { $1->m_FogDensity = GrammarToFloat($3); $$ = $1; }
    | fog_body Range float_value ',' float_value
        {
            $1->m_FogStart = GrammarToFloat($3);
            $1->m_FogEnd = GrammarToFloat($5);
            $$ = $1;
        }
    ;

stencil_body
    : %empty { $$ = GrammarPushStateCopy(); }
    | stencil_body Ref float_value { $1->m_StencilRef = GrammarToFloat($3); $$ = $1; }
    | stencil_body ReadMask float_value { $1->m_StencilReadMask = GrammarToFloat($3); $$ = $1; }
    | stencil_body WriteMask float_value { $1->m_StencilWriteMask = GrammarToFloat($3); $$ = $1; }
    | stencil_body Comp compare_value { $1->m_StencilComp = GrammarToFloat($3); $$ = $1; }
    | stencil_body StencilPass stencil_op_value { $1->m_StencilPass = GrammarToFloat($3); $$ = $1; }
    | stencil_body Fail stencil_op_value { $1->m_StencilFail = GrammarToFloat($3); $$ = $1; }
    | stencil_body ZFail stencil_op_value { $1->m_StencilZFail = GrammarToFloat($3); $$ = $1; }
    | stencil_body CompFront compare_value { $1->m_StencilCompFront = GrammarToFloat($3); $$ = $1; }
    | stencil_body PassFront stencil_op_value { $1->m_StencilPassFront = GrammarToFloat($3); $$ = $1; }
    | stencil_body FailFront stencil_op_value { $1->m_StencilFailFront = GrammarToFloat($3); $$ = $1; }
    | stencil_body ZFailFront stencil_op_value { $1->m_StencilZFailFront = GrammarToFloat($3); $$ = $1; }
    | stencil_body CompBack compare_value { $1->m_StencilCompBack = GrammarToFloat($3); $$ = $1; }
    | stencil_body PassBack stencil_op_value { $1->m_StencilPassBack = GrammarToFloat($3); $$ = $1; }
    | stencil_body FailBack stencil_op_value { $1->m_StencilFailBack = GrammarToFloat($3); $$ = $1; }
    | stencil_body ZFailBack stencil_op_value { $1->m_StencilZFailBack = GrammarToFloat($3); $$ = $1; }
    ;

/* Texture stages */

settexture_list
    : %empty { $$ = KORVA_NEW(GrammarSetTextures, kMemShader)(); }
    | settexture_list settexture
        {
            $1->push_back(*$2);
            KORVA_DELETE($2, kMemShader);
            $$ = $1;
        }
    ;

settexture
    : SetTexture PropertyRef
        {
            $$ = KORVA_NEW(ParserSetTexture, kMemShader)();
            $$->m_TextureName.Init($2);
            ParserFreeText($2);
        }
    | SetTexture PropertyRef '{' texenv_body '}'
        {
            $4->m_TextureName.Init($2);
            ParserFreeText($2);
            $$ = $4;
        }
    ;

texenv_body
    : %empty { $$ = KORVA_NEW(ParserSetTexture, kMemShader)(); }
    | texenv_body ConstantColor color_value
        {
            $1->m_ConstantColor = GrammarToVector($3);
            $1->m_HasConstantColor = true;
            $$ = $1;
        }
    | texenv_body Combine combine_expr
        {
            $1->m_CombColor = $3;
            $1->m_CombAlpha = $3;
            $$ = $1;
        }
    | texenv_body Combine combine_expr ',' combine_expr
        {
            $1->m_CombColor = $3;
            $1->m_CombAlpha = $5 | 0x00040004u;
            $$ = $1;
        }
    | texenv_body Matrix PropertyRef
        {
            $1->m_MatrixName.Init($3);
            ParserFreeText($3);
            $$ = $1;
        }
    ;

/* Combiner descriptors: scale in bits 24 to 31, operand A, the operation, operand B or C. */

combine_expr
    : combine_source combine_scale { $$ = ($2 << 24) | ($1 << 16); }
    | combine_source combine_operator combine_source combine_scale { $$ = ($4 << 24) | ($1 << 16) | ($2 << 8) | $3; }
    | combine_source '*' combine_source combine_scale { $$ = ($4 << 24) | ($1 << 16) | 0x100u | $3; }
    | combine_source '*' combine_source '+' combine_source combine_scale
        { $$ = ($6 << 24) | ($1 << 16) | ($3 << 8) | $5 | 0xA000u; }
    | combine_source '*' combine_source '+' '-' combine_source combine_scale
        { $$ = ($7 << 24) | ($1 << 16) | ($3 << 8) | $6 | 0xC000u; }
    | combine_source '*' combine_source '-' combine_source combine_scale
        { $$ = ($6 << 24) | ($1 << 16) | ($3 << 8) | $5 | 0xE000u; }
    ;

combine_source
    : One '-' CombinerSource { $$ = (uint32_t)$3 | 8u; }
    | CombinerSource { $$ = (uint32_t)$1; }
    ;

combine_scale
    : %empty { $$ = 1; }
    | Double { $$ = 2; }
    | Quad { $$ = 4; }
    ;

combine_operator
    : '+' { $$ = 2; }
    | '+' '-' { $$ = 3; }
    | '-' { $$ = 4; }
    | Dot3 { $$ = 6; }
    | Dot3rgba { $$ = 7; }
    | Lerp '(' CombinerSource ')' { $$ = (uint32_t)$3 | 0x80u; }
    ;

/* GPU programs */

subprogram_list
    : %empty { $$ = KORVA_NEW(ParserProgram, kMemShader)(); }
    | subprogram_list SubProgram String '{' subprogram_begin subprogram_body '}'
        {
            if ($6 != nullptr)
                $1->m_SubPrograms.push_back($6);
            s_IgnoreCurrentSubProgram = false;
            ParserFreeText($3);
            $$ = $1;
        }
    | subprogram_list SubProgram '{' subprogram_body '}'
        {
            s_IgnoreCurrentSubProgram = false;
            if ($4 != nullptr)
                $1->m_SubPrograms.push_back($4);
            $$ = $1;
        }
    ;

subprogram_begin
    : %empty { s_IgnoreCurrentSubProgram = ComputeIgnoreCurrentSubProgram(g_ParserCurrentRendererType, $<text>-1); }
    ;

subprogram_body
    : %empty { $$ = s_IgnoreCurrentSubProgram ? nullptr : KORVA_NEW(ParserSubProgram, kMemShader)(); }
    | subprogram_body String
        {
            if ($1 != nullptr)
                $1->m_Source = $2;
            ParserFreeText($2);
            $$ = $1;
        }
    | subprogram_body Bind String VertexInput
        {
            if ($1 != nullptr)
                $1->m_Channels.Bind(GetShaderChannelFromName($3), $4, false, nullptr);
            ParserFreeText($3);
            $$ = $1;
        }
    | subprogram_body Float Number PropertyRef { GrammarAddVectorParam($1, kShaderParamFloat, $3, $4, 1); $$ = $1; }
    | subprogram_body Vector Number PropertyRef { GrammarAddVectorParam($1, kShaderParamFloat, $3, $4, 4); $$ = $1; }
    | subprogram_body Vector Number PropertyRef Number { GrammarAddVectorParam($1, kShaderParamFloat, $3, $4, GrammarTruncate($5)); $$ = $1; }
    | subprogram_body ScalarInt Number PropertyRef { GrammarAddVectorParam($1, kShaderParamInt, $3, $4, 1); $$ = $1; }
    | subprogram_body VectorInt Number PropertyRef Number { GrammarAddVectorParam($1, kShaderParamInt, $3, $4, GrammarTruncate($5)); $$ = $1; }
    | subprogram_body ScalarBool Number PropertyRef { GrammarAddVectorParam($1, kShaderParamBool, $3, $4, 1); $$ = $1; }
    | subprogram_body VectorBool Number PropertyRef Number { GrammarAddVectorParam($1, kShaderParamBool, $3, $4, GrammarTruncate($5)); $$ = $1; }
    | subprogram_body Matrix Number PropertyRef { GrammarAddMatrixParam($1, $3, $4, 4); $$ = $1; }
    | subprogram_body Matrix Number PropertyRef Number { GrammarAddMatrixParam($1, $3, $4, GrammarTruncate($5)); $$ = $1; }
    | subprogram_body SetTexture Number PropertyRef TextureDimension Number
        { GrammarAddTextureParam($1, GrammarTruncate($3), $4, $5, GrammarTruncate($6)); $$ = $1; }
    | subprogram_body SetTexture Number PropertyRef TextureDimension
        { GrammarAddTextureParam($1, GrammarTruncate($3), $4, $5, GrammarTruncate($3)); $$ = $1; }
    | subprogram_body SetTexture PropertyRef TextureDimension
        {
            const int index = $1 != nullptr ? (int)$1->m_TextureParams.size() : 0;
            GrammarAddTextureParam($1, index, $3, $4, index);
            $$ = $1;
        }
    | subprogram_body Keywords '{' keyword_list '}'
        {
            if ($1 != nullptr)
                $1->SetKeywords(*$4);
            KORVA_DELETE($4, kMemShader);
            $$ = $1;
        }
    | subprogram_body ConstBuffer String Number
        {
            if ($1 != nullptr)
                $1->SetConstBuffer($3, GrammarTruncate($4));
            ParserFreeText($3);
            $$ = $1;
        }
    | subprogram_body BindCB String Number
        {
            if ($1 != nullptr)
                $1->BindCB($3, GrammarTruncate($4));
            ParserFreeText($3);
            $$ = $1;
        }
    | subprogram_body SetBuffer Number PropertyRef
        {
            if ($1 != nullptr)
                $1->AddBufferParam(GrammarTruncate($3), $4);
            ParserFreeText($4);
            $$ = $1;
        }
    ;

keyword_list
    : %empty { $$ = KORVA_NEW(GrammarStrings, kMemShader)(); }
    | keyword_list String
        {
            $1->push_back($2);
            ParserFreeText($2);
            $$ = $1;
        }
    ;

%%
