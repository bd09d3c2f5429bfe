// The internal calls of the script Shader and Material classes: finding shaders, the global
// shader state (properties, keywords, level of detail), materials made from a shader, a material
// or text, their values, keywords, tags and queue, and the pass that SetPass sets up for the
// script's own draws. Each checks that it runs on the main thread; a missing material or shader
// raises the empty null reference.
#include "bindings/Shaders/ShaderBindings.h"

#include <algorithm>
#include <vector>

#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/Filters/ShaderWarmup.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "bindings/Shaders/ScriptPropertyNames.h"

namespace
{
// Script object arguments arrive in these wrappers, and there are two ways to read one. Using ->
// or * raises the null reference when the object is missing, while GetPtr hands back null and
// leaves the decision to the caller. Which of the two a member uses decides whether a missing
// argument is an error or a valid value.
typedef ReadOnlyScriptingObjectOfType<Korva::Material> ScriptMaterial;
typedef ReadOnlyScriptingObjectOfType<Shader> ScriptShader;

// The pass the last Material.SetPass set up; main thread only.
PPtr<Shader> s_ScriptingCurrentShader;
// Written together with the shader above by SetPass and read through the two accessors at the end.
// It is null until a pass has been set up and again after a Material::SetPass that gave nothing.
// The pointer is only borrowed: nothing here frees it.
const ChannelAssigns* s_ScriptingCurrentChannels = nullptr;

// A script buffer that was released (or never made) is no buffer.
ComputeBufferID HandleOfBuffer(ScriptingObjectWithIntPtrField<ComputeBuffer> buffer)
{
    // GetPtr rather than -> keeps a null buffer from raising. The 0 that comes out of it is still
    // handed to the property setter, so a script can pass null to unbind a buffer.
    ComputeBuffer* native = buffer.GetPtr();
    return native != nullptr ? native->GetBufferHandle() : 0;
}

ScriptingObjectPtr Shader_CUSTOM_Find(ICallString name)
{
    // The check is the first statement of each internal call, ahead of any use of the arguments,
    // and takes the member's script name. The small helpers do not repeat it and rely on their
    // callers having done so.
    SCRIPTINGAPI_THREAD_CHECK("Find");
    ScriptMapper* mapper = GetScriptMapperPtr();
    // Without a script mapper there is nothing to search, so the script gets null and no error is
    // logged.
    if (mapper == nullptr)
        return nullptr;
    Shader* shader;
    {
        // The inner scope ends the converted text before the wrapper is requested. A raise does
        // not run destructors, so no engine string should be alive across a call back into the
        // scripting side.
        const KorvaStr text = name.AsUTF8();
        shader = mapper->FindShader(text);
    }
    return Scripting::ScriptingWrapperFor(shader);
}

// Works like Find but asks the builtin resources, by class ID and name, so a builtin resource of
// another class with the same name is not what is requested. A missing manager gives null.
ScriptingObjectPtr Shader_CUSTOM_FindBuiltin(ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("FindBuiltin");
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    if (resources == nullptr)
        return nullptr;
    Object* shader;
    {
        const KorvaStr text = name.AsUTF8();
        // The lookup returns a plain Object, which is enough here because the wrapper is made from
        // the object itself and no Shader member is called on it.
        shader = resources->GetResource(kShaderClassID, text.c_str());
    }
    return Scripting::ScriptingWrapperFor(shader);
}

ScriptingBool Shader_Get_Custom_PropIsSupported(ScriptShader self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isSupported");
    return self->IsSupported() ? 1 : 0;
}

// A name that no longer fits the keyword table gets number 64, which no set holds: the global
// set stays as it was.
void Shader_CUSTOM_EnableKeyword(ICallString keyword)
{
    SCRIPTINGAPI_THREAD_CHECK("EnableKeyword");
    const KorvaStr name = keyword.AsUTF8();
    // Keywords are held as numbers, and Create turns the name into one. The same name must give
    // the same number here and in DisableKeyword, which is why both go through Create.
    g_ShaderKeywords.Enable(keywords::Create(name));
}

void Shader_CUSTOM_DisableKeyword(ICallString keyword)
{
    SCRIPTINGAPI_THREAD_CHECK("DisableKeyword");
    const KorvaStr name = keyword.AsUTF8();
    // Uses Create, not a pure lookup, so the full-table rule given for EnableKeyword holds here
    // too: a name that ends up with number 64 switches nothing off.
    g_ShaderKeywords.Disable(keywords::Create(name));
}

int Shader_Get_Custom_PropMaximumLOD(ScriptShader self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_maximumLOD");
    return self->GetMaximumShaderLOD();
}

void Shader_Set_Custom_PropMaximumLOD(ScriptShader self, int lod)
{
    SCRIPTINGAPI_THREAD_CHECK("set_maximumLOD");
    // The value is passed on as it came, with no range check at this level. It belongs to this one
    // shader; the global limit below is separate.
    self->SetMaximumShaderLOD(lod);
}

int Shader_Get_Custom_PropGlobalMaximumLOD()
{
    SCRIPTINGAPI_THREAD_CHECK("get_globalMaximumLOD");
    return Shader::GetGlobalMaximumShaderLOD();
}

// The global limit lives on the Shader class and not on an object, so these two members take no
// self and cannot raise for a missing shader.
void Shader_Set_Custom_PropGlobalMaximumLOD(int lod)
{
    SCRIPTINGAPI_THREAD_CHECK("set_globalMaximumLOD");
    Shader::SetGLobalMaximumShaderLOD(lod);
}

int Shader_Get_Custom_PropRenderQueue(ScriptShader self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_renderQueue");
    Tintcraft::IntShader* runtimeShader = self->GetShader();
    // A shader object can exist without its runtime shader, and the queue is kept on the latter.
    // In that case the script reads 2000 instead of getting an error.
    return runtimeShader != nullptr ? runtimeShader->m_RenderQueue : 2000;
}

// Stored as given: global colours are not converted to the active colour space.
void Shader_CUSTOM_INTERNAL_CALL_SetGlobalColor(int nameID, const ColorRGBAf* color)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetGlobalColor");
    // The global sheet may not exist, and then the value is dropped silently. The other global
    // property setters follow the same rule, so a script cannot tell from the call whether the
    // value was stored.
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetVector(PropertyOfID(nameID), color->r, color->g, color->b, color->a);
}

void Shader_CUSTOM_SetGlobalFloat(int nameID, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("SetGlobalFloat");
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetFloat(PropertyOfID(nameID), value);
}

// A global texture cannot be cleared through this member: a missing texture raises.
void Shader_CUSTOM_SetGlobalTexture(int nameID, ReadOnlyScriptingObjectOfType<Texture> texture)
{
    SCRIPTINGAPI_THREAD_CHECK("SetGlobalTexture");
    // Resolved before the sheet is tested, so a missing texture raises even when there is no
    // global sheet to write to. Moving this line inside the condition would make the error depend
    // on that state.
    Texture& bound = *texture;
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetTexture(PropertyOfID(nameID), &bound);
}

// Members with INTERNAL_CALL_ in their name take their struct argument (colour, vector or matrix)
// by pointer, while floats and IDs come by value. The sheet has no matrix setter in use here: the
// matrix goes in as a run of 16 floats.
void Shader_CUSTOM_INTERNAL_CALL_SetGlobalMatrix(int nameID, const Matrix4x4f* matrix)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetGlobalMatrix");
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetValueProp(PropertyOfID(nameID), 16, matrix->GetPtr());
}

// Gives null when there is no global sheet, and passes on whatever the sheet answers otherwise.
// Both callers treat null as nothing to change and return without an error.
Tintcraft::TexEnv* GlobalTexEnv(Tintcraft::FastPropertyName name)
{
    return Tintcraft::g_GlobalProperties != nullptr ? Tintcraft::g_GlobalProperties->GetTexEnv(name) : nullptr;
}

void Shader_CUSTOM_SetGlobalTexGenMode(ICallString propertyName, int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("SetGlobalTexGenMode");
    // The name is interned before GlobalTexEnv looks at the sheet, so it gets its ID even if no
    // texture entry is found. The mode is cast straight to the enum, with no range check here.
    if (Tintcraft::TexEnv* texEnv = GlobalTexEnv(PropertyOfString(propertyName)))
        texEnv->SetTexGen((TexGenMode)mode);
}

void Shader_CUSTOM_SetGlobalTextureMatrixName(ICallString propertyName, ICallString matrixName)
{
    SCRIPTINGAPI_THREAD_CHECK("SetGlobalTextureMatrixName");
    // Both names are tested before either is interned, so a rejected call adds no property name.
    // With both empty only the propertyName error is logged, because the first failure returns.
    if (propertyName.AsUTF8().empty())
    {
        ErrorString("SetGlobalTextureMatrixName: Invalid empty propertyName");
        return;
    }
    if (matrixName.AsUTF8().empty())
    {
        ErrorString("SetGlobalTextureMatrixName: Invalid empty matrixName");
        return;
    }
    // The matrix name is interned only once a texture entry has been found. What is stored is that
    // name's ID and not a matrix, so the matrix itself has to be set separately under the same
    // name.
    if (Tintcraft::TexEnv* texEnv = GlobalTexEnv(PropertyOfString(propertyName)))
        texEnv->SetMatrixName(PropertyOfString(matrixName));
}

void Shader_CUSTOM_SetGlobalBuffer(ICallString propertyName, ScriptingObjectWithIntPtrField<ComputeBuffer> buffer)
{
    SCRIPTINGAPI_THREAD_CHECK("SetGlobalBuffer");
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetComputeBuffer(PropertyOfString(propertyName), HandleOfBuffer(buffer));
}

int Shader_CUSTOM_PropertyToID(ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("PropertyToID");
    // The returned number is what the members with a nameID parameter expect, and PropertyOfID
    // wraps it again without checking it. A null name gives -1, and passing that on to HasProperty
    // asks for a property that cannot exist.
    return ScriptingStringToProperty(name);
}

void Shader_CUSTOM_WarmupAllShaders()
{
    SCRIPTINGAPI_THREAD_CHECK("WarmupAllShaders");
    WarmupAllShaders();
}

ScriptingObjectPtr Material_Get_Custom_PropShader(ScriptMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_shader");
    // A material whose shader reference is missing still answers with the default shader, so a
    // script cannot use this getter to detect a lost reference.
    return Scripting::ScriptingWrapperFor(self->GetShader());
}

// A missing shader clears the reference and rebuilds nothing.
void Material_Set_Custom_PropShader(ScriptMaterial self, ScriptShader shader)
{
    SCRIPTINGAPI_THREAD_CHECK("set_shader");
    self->SetShader(shader.GetPtr());
}

void Material_CUSTOM_INTERNAL_CALL_SetColor(ScriptMaterial self, int nameID, const ColorRGBAf* color)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetColor");
    // Goes through the material's own SetColor, unlike the global setter, which stores four plain
    // numbers as a vector. Any treatment of the value as a colour is therefore left to the
    // material.
    self->SetColor(PropertyOfID(nameID), *color);
}

ColorRGBAf Material_CUSTOM_GetColor(ScriptMaterial self, int nameID)
{
    SCRIPTINGAPI_THREAD_CHECK("GetColor");
    return self->GetColor(PropertyOfID(nameID));
}

// A null or destroyed texture clears the property.
void Material_CUSTOM_SetTexture(ScriptMaterial self, int nameID, ReadOnlyScriptingObjectOfType<Texture> texture)
{
    SCRIPTINGAPI_THREAD_CHECK("SetTexture");
    // GetPtr is what permits clearing: with * the call would raise, as SetGlobalTexture does for
    // the same argument.
    self->SetTexture(PropertyOfID(nameID), texture.GetPtr());
}

ScriptingObjectPtr Material_CUSTOM_GetTexture(ScriptMaterial self, int nameID)
{
    SCRIPTINGAPI_THREAD_CHECK("GetTexture");
    return Scripting::ScriptingWrapperFor(self->GetTexture(PropertyOfID(nameID)));
}

// The vector goes back through the output pointer, while GetColor and GetMatrix return their
// structs by value. If the material is missing the call raises before the assignment, and the
// output keeps its old content.
void Material_CUSTOM_Internal_GetTextureOffset(ScriptMaterial self, ICallString name, Vector2f* output)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetTextureOffset");
    const Tintcraft::FastPropertyName property = PropertyOfString(name);
    *output = self->GetTextureOffset(property);
}

void Material_CUSTOM_Internal_GetTextureScale(ScriptMaterial self, ICallString name, Vector2f* output)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetTextureScale");
    const Tintcraft::FastPropertyName property = PropertyOfString(name);
    *output = self->GetTextureScale(property);
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(ScriptMaterial self, ICallString name, const Vector2f* offset)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetTextureOffset");
    // Kept in a local so that the order is fixed: the name is interned first and only then is the
    // material resolved. A call on a missing material therefore still interns the name before it
    // raises.
    const Tintcraft::FastPropertyName property = PropertyOfString(name);
    self->SetTextureOffset(property, *offset);
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureScale(ScriptMaterial self, ICallString name, const Vector2f* scale)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetTextureScale");
    const Tintcraft::FastPropertyName property = PropertyOfString(name);
    self->SetTextureScale(property, *scale);
}

void Material_CUSTOM_INTERNAL_CALL_SetMatrix(ScriptMaterial self, int nameID, const Matrix4x4f* matrix)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetMatrix");
    self->SetMatrix(PropertyOfID(nameID), *matrix);
}

Matrix4x4f Material_CUSTOM_GetMatrix(ScriptMaterial self, int nameID)
{
    SCRIPTINGAPI_THREAD_CHECK("GetMatrix");
    return self->GetMatrix(PropertyOfID(nameID));
}

void Material_CUSTOM_SetFloat(ScriptMaterial self, int nameID, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("SetFloat");
    self->SetFloat(PropertyOfID(nameID), value);
}

float Material_CUSTOM_GetFloat(ScriptMaterial self, int nameID)
{
    SCRIPTINGAPI_THREAD_CHECK("GetFloat");
    return self->GetFloat(PropertyOfID(nameID));
}

// The name and the buffer are read before the material is resolved.
void Material_CUSTOM_SetBuffer(ScriptMaterial self, ICallString name, ScriptingObjectWithIntPtrField<ComputeBuffer> buffer)
{
    SCRIPTINGAPI_THREAD_CHECK("SetBuffer");
    const Tintcraft::FastPropertyName property = PropertyOfString(name);
    const ComputeBufferID handle = HandleOfBuffer(buffer);
    self->SetComputeBuffer(property, handle);
}

ScriptingBool Material_CUSTOM_HasProperty(ScriptMaterial self, int nameID)
{
    SCRIPTINGAPI_THREAD_CHECK("HasProperty");
    // The engine's bool is turned into an explicit 1 or 0, as the other ScriptingBool members do,
    // so the script side sees just these two values.
    return self->HasProperty(PropertyOfID(nameID)) ? 1 : 0;
}

// The material is resolved before the strings become engine strings, which a raise would leak.
ScriptingStringPtr Material_CUSTOM_GetTag(ScriptMaterial self, ICallString tag, ScriptingBool searchFallbacks, ICallString defaultValue)
{
    SCRIPTINGAPI_THREAD_CHECK("GetTag");
    Korva::Material& material = *self;
    // The script asks whether to search the fallbacks, while the material takes the opposite flag.
    // So searchFallbacks 1 is passed as false and 0 as true; dropping the comparison would reverse
    // the meaning.
    return scripting_string_new(material.GetTag(tag.AsUTF8(), searchFallbacks == 0, defaultValue.AsUTF8()));
}

void Material_CUSTOM_Lerp(ScriptMaterial self, ScriptMaterial start, ScriptMaterial end, float t)
{
    SCRIPTINGAPI_THREAD_CHECK("Lerp");
    // The materials are resolved in the order start, end, self, and the first missing one raises.
    // All this happens before the writable sheet is requested, so a failed call has not touched
    // the target.
    const Tintcraft::PropertySheet* startSheet = start->GetProperties();
    const Tintcraft::PropertySheet* endSheet = end->GetProperties();
    Korva::Material& material = *self;
    // Keeps the blend between the two ends: 1.7 becomes 1 and -0.25 becomes 0. The argument order
    // matters for a value that is not a number: std::max(0.0f, t) keeps its first argument when
    // the comparison fails, so such a t gives 0.
    const float clamped = std::min(1.0f, std::max(0.0f, t));
    Tintcraft::PropertySheet* sheet = material.GetWritableProperties();
    // If one of the three sheets is missing, the target's values are left alone and nothing is
    // logged.
    if (sheet != nullptr && startSheet != nullptr && endSheet != nullptr)
        sheet->LerpProperties(*startSheet, *endSheet, clamped);
}

int Material_Get_Custom_PropPassCount(ScriptMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_passCount");
    return self->GetPassCount();
}

// Sets up one pass for the draws that the script makes itself and records its shader and channels
// for GetScriptingCurrentShader and GetScriptingCurrentChannels. A refused call returns 0 before
// either record is written, so both still describe the last pass that got through.
ScriptingBool Material_CUSTOM_SetPass(ScriptMaterial self, int pass)
{
    SCRIPTINGAPI_THREAD_CHECK("SetPass");
    Korva::Material& material = *self;
    const int passCount = material.GetPassCount();
    // Valid indices run from 0 to passCount - 1. With two passes, 0 and 1 are accepted, while 2
    // and -1 are logged and refused. With no passes every index is refused.
    if (pass < 0 || pass >= passCount)
    {
        ErrorString(Format("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", pass, material.GetName(), passCount));
        return 0;
    }
    // A pass that should not be rendered is an ordinary outcome: it returns 0 like the index error
    // above, but without a log entry.
    Shader* shader = material.GetShader();
    if (shader == nullptr || !CheckShouldRenderPass(pass, *shader))
        return 0;
    // The shader the pass came from: the default one stands in for a missing reference.
    s_ScriptingCurrentShader = shader;
    // The shader has been stored by now, whatever this call gives. If it gives null, the records
    // hold the new shader with no channels and the script gets 0, so readers must test the
    // channels and not only the shader.
    s_ScriptingCurrentChannels = material.SetPass(pass, 0, true);
    return s_ScriptingCurrentChannels != nullptr ? 1 : 0;
}

int Material_Get_Custom_PropRenderQueue(ScriptMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_renderQueue");
    // Reads the queue in effect, whereas the setter below stores a custom one. The value read need
    // not be a number that a script has set.
    return self->GetActualRenderQueue();
}

void Material_Set_Custom_PropRenderQueue(ScriptMaterial self, int queue)
{
    SCRIPTINGAPI_THREAD_CHECK("set_renderQueue");
    self->SetCustomRenderQueue(queue);
}

// The new material joins the wrapper under construction.
void ConnectNewMaterial(ScriptingObjectOfType<Korva::Material> self, Korva::Material* material)
{
    // The wrapper is given its native object first, so it is already connected when the property
    // drawers run. The material must not be null, since it is used unchecked on the next line. All
    // three constructors end here.
    self.SetCachedPtr(material);
    material->ApplyMaterialPropertyDrawers();
}

// A text that does not parse still makes a material, on the unsupported shader.
void Material_CUSTOM_Internal_CreateWithString(ScriptingObjectOfType<Korva::Material> self, ICallString contents)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_CreateWithString");
    Korva::Material* material;
    {
        // The text is needed only while the material is built. Its scope closes before
        // ConnectNewMaterial, so the string is gone by the time the wrapper is touched.
        const KorvaStr text = contents.AsUTF8();
        material = Korva::Material::CreateMaterial(text.c_str(), 0);
    }
    ConnectNewMaterial(self, material);
}

// Nothing is made for a missing shader: the constructor raises instead.
void Material_CUSTOM_Internal_CreateWithShader(ScriptingObjectOfType<Korva::Material> self, ScriptShader shader)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_CreateWithShader");
    // The argument is evaluated before CreateMaterial is entered, so a raise for a missing shader
    // leaves no half-made material behind and the wrapper unconnected.
    ConnectNewMaterial(self, Korva::Material::CreateMaterial(*shader, 0));
}

void Material_CUSTOM_Internal_CreateWithMaterial(ScriptingObjectOfType<Korva::Material> self, ScriptMaterial source)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_CreateWithMaterial");
    // Dereferencing the source works as with the shader above: a missing one raises before
    // anything is created. CopyPropertiesFromMaterial treats the same mistake differently and only
    // logs it.
    ConnectNewMaterial(self, Korva::Material::CreateMaterial(*source, 0));
}

// A missing source is logged, not raised, even when the material itself is missing too.
void Material_CUSTOM_CopyPropertiesFromMaterial(ScriptMaterial self, ScriptMaterial source)
{
    SCRIPTINGAPI_THREAD_CHECK("CopyPropertiesFromMaterial");
    // The source is looked at before self, and with GetPtr, so that its absence can be logged.
    // Self is resolved only at the final call, where a missing one raises.
    Korva::Material* from = source.GetPtr();
    if (from == nullptr)
    {
        ErrorString("Trying to copy properties from null material.");
        return;
    }
    self->CopyPropertiesFromMaterial(*from);
}

void Material_CUSTOM_EnableKeyword(ScriptMaterial self, ICallString keyword)
{
    SCRIPTINGAPI_THREAD_CHECK("EnableKeyword");
    // Resolved ahead of the keyword's conversion for the reason given at GetTag: a raise after it
    // would leak the string. The name goes to the material as text, not as a number from
    // keywords::Create as in the global version.
    Korva::Material& material = *self;
    material.EnableKeyword(keyword.AsUTF8());
}

void Material_CUSTOM_DisableKeyword(ScriptMaterial self, ICallString keyword)
{
    SCRIPTINGAPI_THREAD_CHECK("DisableKeyword");
    Korva::Material& material = *self;
    material.DisableKeyword(keyword.AsUTF8());
}

ScriptingArrayPtr Material_Get_Custom_PropShaderKeywords(ScriptMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_shaderKeywords");
    const Korva::Material::KeywordNames& names = self->GetShaderKeywords();
    // The names are copied into a vector because that is the form the conversion takes. The script
    // gets an array built from that copy, so changing its elements does not change the material
    // until the array is assigned back.
    return Scripting::StringVectorToMono(std::vector<KorvaStr>(names.begin(), names.end()));
}

// A null array is an empty list and a null element an empty name.
void Material_Set_Custom_PropShaderKeywords(ScriptMaterial self, ScriptingArrayPtr names)
{
    SCRIPTINGAPI_THREAD_CHECK("set_shaderKeywords");
    // The material comes first here as well, because the list below owns memory that a raise would
    // not release.
    Korva::Material& material = *self;
    Korva::Material::KeywordNames keywords;
    StringMonoArrayToVector(names, keywords);
    material.SetShaderKeywords(keywords);
}

// Entry i here is the script name of entry i in the function table below, and nothing but the
// position links them. A member that is added, removed or moved must change in both tables at the
// same place.
const char* const s_ShaderBindings_IcallNames[] = {
    "KorvaEngine.Shader::Find",
    "KorvaEngine.Shader::FindBuiltin",
    "KorvaEngine.Shader::get_isSupported",
    "KorvaEngine.Shader::EnableKeyword",
    "KorvaEngine.Shader::DisableKeyword",
    "KorvaEngine.Shader::get_maximumLOD",
    "KorvaEngine.Shader::set_maximumLOD",
    "KorvaEngine.Shader::get_globalMaximumLOD",
    "KorvaEngine.Shader::set_globalMaximumLOD",
    "KorvaEngine.Shader::get_renderQueue",
    "KorvaEngine.Shader::INTERNAL_CALL_SetGlobalColor",
    "KorvaEngine.Shader::SetGlobalFloat",
    "KorvaEngine.Shader::SetGlobalTexture",
    "KorvaEngine.Shader::INTERNAL_CALL_SetGlobalMatrix",
    "KorvaEngine.Shader::SetGlobalTexGenMode",
    "KorvaEngine.Shader::SetGlobalTextureMatrixName",
    "KorvaEngine.Shader::SetGlobalBuffer",
    "KorvaEngine.Shader::PropertyToID",
    "KorvaEngine.Shader::WarmupAllShaders",
    "KorvaEngine.Material::get_shader",
    "KorvaEngine.Material::set_shader",
    "KorvaEngine.Material::INTERNAL_CALL_SetColor",
    "KorvaEngine.Material::GetColor",
    "KorvaEngine.Material::SetTexture",
    "KorvaEngine.Material::GetTexture",
    "KorvaEngine.Material::Internal_GetTextureOffset",
    "KorvaEngine.Material::Internal_GetTextureScale",
    "KorvaEngine.Material::INTERNAL_CALL_SetTextureOffset",
    "KorvaEngine.Material::INTERNAL_CALL_SetTextureScale",
    "KorvaEngine.Material::INTERNAL_CALL_SetMatrix",
    "KorvaEngine.Material::GetMatrix",
    "KorvaEngine.Material::SetFloat",
    "KorvaEngine.Material::GetFloat",
    "KorvaEngine.Material::SetBuffer",
    "KorvaEngine.Material::HasProperty",
    "KorvaEngine.Material::GetTag",
    "KorvaEngine.Material::Lerp",
    "KorvaEngine.Material::get_passCount",
    "KorvaEngine.Material::SetPass",
    "KorvaEngine.Material::get_renderQueue",
    "KorvaEngine.Material::set_renderQueue",
    "KorvaEngine.Material::Internal_CreateWithString",
    "KorvaEngine.Material::Internal_CreateWithShader",
    "KorvaEngine.Material::Internal_CreateWithMaterial",
    "KorvaEngine.Material::CopyPropertiesFromMaterial",
    "KorvaEngine.Material::EnableKeyword",
    "KorvaEngine.Material::DisableKeyword",
    "KorvaEngine.Material::get_shaderKeywords",
    "KorvaEngine.Material::set_shaderKeywords",
};

// The casts to a plain pointer drop the signatures, so the compiler can check neither the
// parameters nor the pairing with the names. A change to a function's parameters must be matched
// in the script declaration by hand.
const void* const s_ShaderBindings_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Shader_CUSTOM_Find),
    reinterpret_cast<const void*>(&Shader_CUSTOM_FindBuiltin),
    reinterpret_cast<const void*>(&Shader_Get_Custom_PropIsSupported),
    reinterpret_cast<const void*>(&Shader_CUSTOM_EnableKeyword),
    reinterpret_cast<const void*>(&Shader_CUSTOM_DisableKeyword),
    reinterpret_cast<const void*>(&Shader_Get_Custom_PropMaximumLOD),
    reinterpret_cast<const void*>(&Shader_Set_Custom_PropMaximumLOD),
    reinterpret_cast<const void*>(&Shader_Get_Custom_PropGlobalMaximumLOD),
    reinterpret_cast<const void*>(&Shader_Set_Custom_PropGlobalMaximumLOD),
    reinterpret_cast<const void*>(&Shader_Get_Custom_PropRenderQueue),
    reinterpret_cast<const void*>(&Shader_CUSTOM_INTERNAL_CALL_SetGlobalColor),
    reinterpret_cast<const void*>(&Shader_CUSTOM_SetGlobalFloat),
    reinterpret_cast<const void*>(&Shader_CUSTOM_SetGlobalTexture),
    reinterpret_cast<const void*>(&Shader_CUSTOM_INTERNAL_CALL_SetGlobalMatrix),
    reinterpret_cast<const void*>(&Shader_CUSTOM_SetGlobalTexGenMode),
    reinterpret_cast<const void*>(&Shader_CUSTOM_SetGlobalTextureMatrixName),
    reinterpret_cast<const void*>(&Shader_CUSTOM_SetGlobalBuffer),
    reinterpret_cast<const void*>(&Shader_CUSTOM_PropertyToID),
    reinterpret_cast<const void*>(&Shader_CUSTOM_WarmupAllShaders),
    reinterpret_cast<const void*>(&Material_Get_Custom_PropShader),
    reinterpret_cast<const void*>(&Material_Set_Custom_PropShader),
    reinterpret_cast<const void*>(&Material_CUSTOM_INTERNAL_CALL_SetColor),
    reinterpret_cast<const void*>(&Material_CUSTOM_GetColor),
    reinterpret_cast<const void*>(&Material_CUSTOM_SetTexture),
    reinterpret_cast<const void*>(&Material_CUSTOM_GetTexture),
    reinterpret_cast<const void*>(&Material_CUSTOM_Internal_GetTextureOffset),
    reinterpret_cast<const void*>(&Material_CUSTOM_Internal_GetTextureScale),
    reinterpret_cast<const void*>(&Material_CUSTOM_INTERNAL_CALL_SetTextureOffset),
    reinterpret_cast<const void*>(&Material_CUSTOM_INTERNAL_CALL_SetTextureScale),
    reinterpret_cast<const void*>(&Material_CUSTOM_INTERNAL_CALL_SetMatrix),
    reinterpret_cast<const void*>(&Material_CUSTOM_GetMatrix),
    reinterpret_cast<const void*>(&Material_CUSTOM_SetFloat),
    reinterpret_cast<const void*>(&Material_CUSTOM_GetFloat),
    reinterpret_cast<const void*>(&Material_CUSTOM_SetBuffer),
    reinterpret_cast<const void*>(&Material_CUSTOM_HasProperty),
    reinterpret_cast<const void*>(&Material_CUSTOM_GetTag),
    reinterpret_cast<const void*>(&Material_CUSTOM_Lerp),
    reinterpret_cast<const void*>(&Material_Get_Custom_PropPassCount),
    reinterpret_cast<const void*>(&Material_CUSTOM_SetPass),
    reinterpret_cast<const void*>(&Material_Get_Custom_PropRenderQueue),
    reinterpret_cast<const void*>(&Material_Set_Custom_PropRenderQueue),
    reinterpret_cast<const void*>(&Material_CUSTOM_Internal_CreateWithString),
    reinterpret_cast<const void*>(&Material_CUSTOM_Internal_CreateWithShader),
    reinterpret_cast<const void*>(&Material_CUSTOM_Internal_CreateWithMaterial),
    reinterpret_cast<const void*>(&Material_CUSTOM_CopyPropertiesFromMaterial),
    reinterpret_cast<const void*>(&Material_CUSTOM_EnableKeyword),
    reinterpret_cast<const void*>(&Material_CUSTOM_DisableKeyword),
    reinterpret_cast<const void*>(&Material_Get_Custom_PropShaderKeywords),
    reinterpret_cast<const void*>(&Material_Set_Custom_PropShaderKeywords),
};

// Stops the build when the number of names changes without this count being updated. It measures
// the names table and says nothing about the order of the entries.
static_assert(sizeof(s_ShaderBindings_IcallNames) / sizeof(s_ShaderBindings_IcallNames[0]) == 49, "19 Shader and 30 Material members");
}

// Gives the shader of the last pass that SetPass let through. It makes no thread check of its own,
// and the value belongs to the main thread, so it should be called from there.
PPtr<Shader> GetScriptingCurrentShader()
{
    return s_ScriptingCurrentShader;
}

// Null means that there is no pass to draw with, either because none was set yet or because the
// last setup failed. Callers have to test for it before they use the channels.
const ChannelAssigns* GetScriptingCurrentChannels()
{
    return s_ScriptingCurrentChannels;
}

// Registers every member above by its full script name. This has to run before a script calls one
// of them, since the runtime finds internal calls by these names.
void ExportShaderBindings()
{
    AddInternalCalls(s_ShaderBindings_IcallNames, s_ShaderBindings_IcallFuncs);
}
