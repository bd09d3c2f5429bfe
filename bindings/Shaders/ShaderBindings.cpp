// The internal calls of the script Shader and Material classes: finding shaders, property IDs,
// materials made from a shader, their property values and their pass count. Each checks that it
// runs on the main thread; a missing material or shader raises the empty null reference.
#include "bindings/Shaders/ShaderBindings.h"

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<Korva::Material> ScriptMaterial;

Tintcraft::FastPropertyName PropertyOfID(int nameID)
{
    Tintcraft::FastPropertyName name;
    name.index = nameID;
    return name;
}

ScriptingObjectPtr Shader_CUSTOM_Find(ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("Find");
    ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr)
        return nullptr;
    Shader* shader;
    {
        const KorvaStr text = name.AsUTF8();
        shader = mapper->FindShader(text);
    }
    return Scripting::ScriptingWrapperFor(shader);
}

ScriptingBool Shader_Get_Custom_PropIsSupported(ReadOnlyScriptingObjectOfType<Shader> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isSupported");
    return self->IsSupported() ? 1 : 0;
}

int Shader_CUSTOM_PropertyToID(ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("PropertyToID");
    return ScriptingStringToProperty(name);
}

ScriptingObjectPtr Material_Get_Custom_PropShader(ScriptMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_shader");
    return Scripting::ScriptingWrapperFor(self->GetShader());
}

void Material_CUSTOM_INTERNAL_CALL_SetColor(ScriptMaterial self, int nameID, const ColorRGBAf* color)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetColor");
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
    self->SetTexture(PropertyOfID(nameID), texture.GetPtr());
}

ScriptingObjectPtr Material_CUSTOM_GetTexture(ScriptMaterial self, int nameID)
{
    SCRIPTINGAPI_THREAD_CHECK("GetTexture");
    return Scripting::ScriptingWrapperFor(self->GetTexture(PropertyOfID(nameID)));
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

ScriptingBool Material_CUSTOM_HasProperty(ScriptMaterial self, int nameID)
{
    SCRIPTINGAPI_THREAD_CHECK("HasProperty");
    return self->HasProperty(PropertyOfID(nameID)) ? 1 : 0;
}

int Material_Get_Custom_PropPassCount(ScriptMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_passCount");
    return self->GetPassCount();
}

// Nothing is made for a missing shader: the constructor raises instead.
void Material_CUSTOM_Internal_CreateWithShader(ScriptingObjectOfType<Korva::Material> self, ReadOnlyScriptingObjectOfType<Shader> shader)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_CreateWithShader");
    Korva::Material* material = Korva::Material::CreateMaterial(*shader, 0);
    self.SetCachedPtr(material);
    material->ApplyMaterialPropertyDrawers();
}

const char* const s_ShaderBindings_IcallNames[] = {
    "KorvaEngine.Shader::Find",
    "KorvaEngine.Shader::get_isSupported",
    "KorvaEngine.Shader::PropertyToID",
    "KorvaEngine.Material::get_shader",
    "KorvaEngine.Material::INTERNAL_CALL_SetColor",
    "KorvaEngine.Material::GetColor",
    "KorvaEngine.Material::SetTexture",
    "KorvaEngine.Material::GetTexture",
    "KorvaEngine.Material::SetFloat",
    "KorvaEngine.Material::GetFloat",
    "KorvaEngine.Material::HasProperty",
    "KorvaEngine.Material::get_passCount",
    "KorvaEngine.Material::Internal_CreateWithShader",
};

const void* const s_ShaderBindings_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Shader_CUSTOM_Find),
    reinterpret_cast<const void*>(&Shader_Get_Custom_PropIsSupported),
    reinterpret_cast<const void*>(&Shader_CUSTOM_PropertyToID),
    reinterpret_cast<const void*>(&Material_Get_Custom_PropShader),
    reinterpret_cast<const void*>(&Material_CUSTOM_INTERNAL_CALL_SetColor),
    reinterpret_cast<const void*>(&Material_CUSTOM_GetColor),
    reinterpret_cast<const void*>(&Material_CUSTOM_SetTexture),
    reinterpret_cast<const void*>(&Material_CUSTOM_GetTexture),
    reinterpret_cast<const void*>(&Material_CUSTOM_SetFloat),
    reinterpret_cast<const void*>(&Material_CUSTOM_GetFloat),
    reinterpret_cast<const void*>(&Material_CUSTOM_HasProperty),
    reinterpret_cast<const void*>(&Material_Get_Custom_PropPassCount),
    reinterpret_cast<const void*>(&Material_CUSTOM_Internal_CreateWithShader),
};
}

void ExportShaderBindings()
{
    AddInternalCalls(s_ShaderBindings_IcallNames, s_ShaderBindings_IcallFuncs);
}
