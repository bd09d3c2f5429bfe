// The internal calls of the procedural material and texture script classes. Each checks the
// calling thread, resolves its object (a null-reference exception for a missing one) and calls
// one native operation of the material or texture.
#include "bindings/Substance/SubstanceUtility.h"

#include <algorithm>
#include <string>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectArray.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

// Implements the native half of the procedural material and texture script members and registers
// it with Mono. A call passes the thread check, resolves its self handle and forwards to the
// native object; names become std::string on the way in, and flags, objects and strings are turned
// into script values on the way out. The check stands first in each call, so one from another
// thread raises before it touches an object or allocates script memory. The name and function
// tables at the end are paired by index, so a new member needs an entry at the same position in
// both.
typedef ReadOnlyScriptingObjectOfType<ProceduralMaterial> ScriptProceduralMaterial;
typedef ReadOnlyScriptingObjectOfType<ProceduralTexture> ScriptProceduralTexture;
typedef ReadOnlyScriptingObjectOfType<Texture2D> ScriptTexture2D;

namespace
{
// Makes an owned copy, so the result does not depend on the script string afterwards. The
// converted text is held in a local because its characters must stay alive while they are copied,
// and the explicit size avoids stopping at an embedded zero.
std::string NameOf(const ICallString& name)
{
    const KorvaStr text = name.AsUTF8();
    return std::string(text.c_str(), text.size());
}

// Follows the convention of mono_field_set_value: for a value field, value is the address of the
// data; for a reference field, it is the object reference itself. A field the class does not have
// is skipped silently, so renaming one on the script side leaves it at its default without an
// error here.
void SetObjectField(MonoObject* object, MonoClass* klass, const char* field, void* value)
{
    if (MonoClassField* found = mono_class_get_field_from_name(klass, field))
        mono_field_set_value(object, found, value);
}

// One description object filled from the input, field by field.
MonoObject* NewPropertyDescription(MonoClass* klass, const SubstanceInput& input)
{
    // mono_object_new allocates zeroed memory and runs no constructor, so a field that is not set
    // below stays zero or null. A failed allocation gives null, which the caller stores as that
    // array element.
    MonoObject* description = mono_object_new(mono_domain_get(), klass);
    if (description == nullptr)
        return nullptr;
    // Strings are references and are passed directly; the numbers below are passed by address.
    SetObjectField(description, klass, "name", MonoStringNew(input.name));
    SetObjectField(description, klass, "label", MonoStringNew(input.label));
    SetObjectField(description, klass, "group", MonoStringNew(input.group));
    // Copied to a local because the input is const while the setter takes a plain void pointer,
    // and to fix the width at the four bytes of a script enumeration.
    int32_t type = input.type;
    SetObjectField(description, klass, "type", &type);
    // A script bool field takes one byte, and Mono copies as many bytes as the field has, so the
    // flag bit is first reduced to a single byte of 1 or 0.
    uint8_t hasRange = (input.flags & SubstanceInput::kHasRange) != 0 ? 1 : 0;
    SetObjectField(description, klass, "hasRange", &hasRange);
    float minimum = input.minimum, maximum = input.maximum, step = input.step;
    SetObjectField(description, klass, "minimum", &minimum);
    SetObjectField(description, klass, "maximum", &maximum);
    SetObjectField(description, klass, "step", &step);
    // Only the texts are passed on, in input order, without their numeric values: { 0, "Tiles" },
    // { 1, "Bricks" } becomes "Tiles", "Bricks". An input without enumeration values gets an empty
    // array, not null.
    MonoArray* options = mono_array_new(mono_domain_get(), mono_get_string_class(), (uintptr_t)input.enumValues.size());
    for (size_t i = 0; options != nullptr && i < input.enumValues.size(); ++i)
        mono_array_setref(options, i, MonoStringNew(input.enumValues[i].text));
    // If the array could not be allocated, the loop above did not run and the field is set to
    // null.
    SetObjectField(description, klass, "enumOptions", options);
    return description;
}

// The first of the material's textures with exactly that name, loaded when needed; entries
// without an object are passed over.
ProceduralTexture* FindGeneratedTexture(ProceduralMaterial& material, const std::string& name)
{
    // Walks the stored references instead of the loaded textures, which lets the cast below load
    // one that is not in memory yet.
    for (const PPtr<ProceduralTexture>& reference : material.GetTextureReferences())
    {
        // Instance ID 0 marks an empty slot; skipping it avoids a pointless lookup.
        if (reference.GetInstanceID() == 0)
            continue;
        ProceduralTexture* texture = dynamic_instanceID_cast<ProceduralTexture*>(reference.GetInstanceID());
        // The cast yields null for an object that is missing or of another type, so the search
        // goes on. Names are compared whole and with case: "Checker output" does not match
        // "checker output".
        if (texture != nullptr && std::string(texture->GetName()) == name)
            return texture;
    }
    return nullptr;
}
}

MonoArray* ProceduralMaterial_CUSTOM_GetProceduralPropertyDescriptions(ScriptProceduralMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetProceduralPropertyDescriptions");
    ProceduralMaterial& material = *self;
    // Without the script class there is nothing to build the elements from, so the script receives
    // null. A material that simply has no inputs gets an empty array instead.
    MonoClass* klass = GetMonoManager().GetCommonClasses().proceduralPropertyDescription;
    if (klass == nullptr)
        return nullptr;
    // Takes a copy, so the loop that allocates script objects does not depend on the material's
    // own list staying unchanged.
    const std::vector<SubstanceInput> inputs = material.GetSubstanceInputs();
    // All the direct Mono allocations for the result, the array as well as its descriptions and
    // strings, are made inside this one wrapped block; the native data was gathered before it.
    return InScriptRunningState([&] {
        MonoArray* array = mono_array_new(mono_domain_get(), klass, (uintptr_t)inputs.size());
        // mono_array_setref stores through the collector's write barrier, which a plain write of
        // the reference would bypass. The element order is the material's input order.
        for (size_t i = 0; array != nullptr && i < inputs.size(); ++i)
            mono_array_setref(array, i, NewPropertyDescription(klass, inputs[i]));
        return array;
    });
}

ScriptingBool ProceduralMaterial_CUSTOM_HasProceduralProperty(ScriptProceduralMaterial self, ICallString inputName)
{
    SCRIPTINGAPI_THREAD_CHECK("HasProceduralProperty");
    return self->HasSubstanceProperty(NameOf(inputName)) ? 1 : 0;
}

ScriptingBool ProceduralMaterial_CUSTOM_GetProceduralBoolean(ScriptProceduralMaterial self, ICallString inputName)
{
    SCRIPTINGAPI_THREAD_CHECK("GetProceduralBoolean");
    // No check is made here that the input exists or has this type; what an unknown name yields is
    // decided by the material. The same goes for the other typed getters and setters.
    return self->GetSubstanceBoolean(NameOf(inputName)) ? 1 : 0;
}

void ProceduralMaterial_CUSTOM_SetProceduralBoolean(ScriptProceduralMaterial self, ICallString inputName, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("SetProceduralBoolean");
    // Any nonzero script value counts as true.
    self->SetSubstanceBoolean(NameOf(inputName), value != 0);
}

float ProceduralMaterial_CUSTOM_GetProceduralFloat(ScriptProceduralMaterial self, ICallString inputName)
{
    SCRIPTINGAPI_THREAD_CHECK("GetProceduralFloat");
    return self->GetSubstanceFloat(NameOf(inputName));
}

void ProceduralMaterial_CUSTOM_SetProceduralFloat(ScriptProceduralMaterial self, ICallString inputName, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("SetProceduralFloat");
    self->SetSubstanceFloat(NameOf(inputName), value);
}

Vector4f ProceduralMaterial_CUSTOM_GetProceduralVector(ScriptProceduralMaterial self, ICallString inputName)
{
    SCRIPTINGAPI_THREAD_CHECK("GetProceduralVector");
    return self->GetSubstanceVector(NameOf(inputName));
}

// Unlike the getter, which returns the vector by value, the setter receives its address, so value
// must point to a valid vector for the length of the call. The INTERNAL_CALL_ prefix belongs to
// the registered name, and the thread check repeats it.
void ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralVector(ScriptProceduralMaterial self, ICallString inputName, const Vector4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetProceduralVector");
    self->SetSubstanceVector(NameOf(inputName), *value);
}

ColorRGBAf ProceduralMaterial_CUSTOM_GetProceduralColor(ScriptProceduralMaterial self, ICallString inputName)
{
    SCRIPTINGAPI_THREAD_CHECK("GetProceduralColor");
    return self->GetSubstanceColor(NameOf(inputName));
}

// Takes the colour by address in the same way as the vector setter, and hands the material a
// dereferenced value.
void ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralColor(ScriptProceduralMaterial self, ICallString inputName, const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetProceduralColor");
    self->SetSubstanceColor(NameOf(inputName), *value);
}

int ProceduralMaterial_CUSTOM_GetProceduralEnum(ScriptProceduralMaterial self, ICallString inputName)
{
    SCRIPTINGAPI_THREAD_CHECK("GetProceduralEnum");
    return self->GetSubstanceEnum(NameOf(inputName));
}

void ProceduralMaterial_CUSTOM_SetProceduralEnum(ScriptProceduralMaterial self, ICallString inputName, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("SetProceduralEnum");
    self->SetSubstanceEnum(NameOf(inputName), value);
}

MonoObject* ProceduralMaterial_CUSTOM_GetProceduralTexture(ScriptProceduralMaterial self, ICallString inputName)
{
    SCRIPTINGAPI_THREAD_CHECK("GetProceduralTexture");
    return Scripting::ScriptingWrapperFor(self->GetSubstanceTexture(NameOf(inputName)));
}

void ProceduralMaterial_CUSTOM_SetProceduralTexture(ScriptProceduralMaterial self, ICallString inputName, ScriptTexture2D value)
{
    SCRIPTINGAPI_THREAD_CHECK("SetProceduralTexture");
    // The material is resolved first, so a missing one raises before the texture argument is
    // looked at. The argument is read through GetPtr and not through the dereference that raises
    // for self.
    ProceduralMaterial& material = *self;
    material.SetSubstanceTexture(NameOf(inputName), value.GetPtr());
}

ScriptingBool ProceduralMaterial_CUSTOM_IsProceduralPropertyCached(ScriptProceduralMaterial self, ICallString inputName)
{
    SCRIPTINGAPI_THREAD_CHECK("IsProceduralPropertyCached");
    return self->IsSubstancePropertyCached(NameOf(inputName)) ? 1 : 0;
}

void ProceduralMaterial_CUSTOM_CacheProceduralProperty(ScriptProceduralMaterial self, ICallString inputName, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("CacheProceduralProperty");
    self->CacheSubstanceProperty(NameOf(inputName), value != 0);
}

void ProceduralMaterial_CUSTOM_ClearCache(ScriptProceduralMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("ClearCache");
    self->ClearCache();
}

// What scripts know as the cache size is the material's procedural memory budget. The number
// passes through in both directions without conversion or range check, so a limit, if one applies,
// belongs to the native accessors.
int ProceduralMaterial_Get_Custom_PropCacheSize(ScriptProceduralMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_cacheSize");
    return self->GetProceduralMemoryBudget();
}

void ProceduralMaterial_Set_Custom_PropCacheSize(ScriptProceduralMaterial self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_cacheSize");
    self->SetProceduralMemoryBudget(value);
}

int ProceduralMaterial_Get_Custom_PropAnimationUpdateRate(ScriptProceduralMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_animationUpdateRate");
    return self->GetAnimationUpdateRate();
}

void ProceduralMaterial_Set_Custom_PropAnimationUpdateRate(ScriptProceduralMaterial self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_animationUpdateRate");
    // Passed on as given; this layer does not clamp the rate.
    self->SetAnimationUpdateRate(value);
}

void ProceduralMaterial_CUSTOM_RebuildTextures(ScriptProceduralMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("RebuildTextures");
    self->RebuildTextures();
}

void ProceduralMaterial_CUSTOM_RebuildTexturesImmediately(ScriptProceduralMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("RebuildTexturesImmediately");
    self->RebuildTexturesImmediately();
}

ScriptingBool ProceduralMaterial_Get_Custom_PropIsProcessing(ScriptProceduralMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isProcessing");
    return self->IsProcessing() ? 1 : 0;
}

// A static member: it has no self, so no null-reference exception can come from it, and it acts
// through the class instead of on one material. The thread check still applies.
void ProceduralMaterial_CUSTOM_StopRebuilds()
{
    SCRIPTINGAPI_THREAD_CHECK("StopRebuilds");
    ProceduralMaterial::StopProcessing();
}

ScriptingBool ProceduralMaterial_Get_Custom_PropIsLoadTimeGenerated(ScriptProceduralMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isLoadTimeGenerated");
    const ProceduralMaterial& material = *self;
    // The conditional binds more loosely than the or, so it turns the whole test into 1 or 0. An
    // animated material answers true even when its behaviour is to do nothing; one that is not
    // animated answers true for every other behaviour, caching and generating alike.
    return material.IsFlagEnabled(ProceduralMaterial::kFlagAnimated) || material.GetLoadingBehavior() != ProceduralMaterial::kLoadingDoNothing ? 1 : 0;
}

// Not an exact inverse of the getter. Setting true replaces whatever behaviour was there, so a
// caching material becomes a generating one, and setting false on an animated material still reads
// back as true, because the animated flag is left alone.
void ProceduralMaterial_Set_Custom_PropIsLoadTimeGenerated(ScriptProceduralMaterial self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_isLoadTimeGenerated");
    self->SetLoadingBehavior(value != 0 ? ProceduralMaterial::kLoadingGenerate : ProceduralMaterial::kLoadingDoNothing);
}

int ProceduralMaterial_Get_Custom_PropLoadingBehavior(ScriptProceduralMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_loadingBehavior");
    // Handed over as the plain number of the native enumeration, so the script enumeration has to
    // use the same values.
    return self->GetLoadingBehavior();
}

ScriptingBool ProceduralMaterial_Get_Custom_PropIsSupported()
{
    SCRIPTINGAPI_THREAD_CHECK("get_isSupported");
    return ProceduralMaterial::IsSubstanceSupported() ? 1 : 0;
}

int ProceduralMaterial_Get_Custom_PropSubstanceProcessorUsage()
{
    SCRIPTINGAPI_THREAD_CHECK("get_substanceProcessorUsage");
    return ProceduralMaterial::GetProceduralProcessorUsage();
}

// Static like its getter: the usage is set through the class and not for a single material.
void ProceduralMaterial_Set_Custom_PropSubstanceProcessorUsage(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_substanceProcessorUsage");
    ProceduralMaterial::SetProceduralProcessorUsage(value);
}

MonoString* ProceduralMaterial_Get_Custom_PropPreset(ScriptProceduralMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_preset");
    // The preset text is produced by native code first, so only the creation of the script string
    // happens inside the wrapped block.
    const std::string preset = self->GetPreset();
    return InScriptRunningState([&] { return MonoStringNew(preset); });
}

void ProceduralMaterial_Set_Custom_PropPreset(ScriptProceduralMaterial self, ICallString value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_preset");
    self->SetPreset(NameOf(value));
}

MonoArray* ProceduralMaterial_CUSTOM_GetGeneratedTextures(ScriptProceduralMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetGeneratedTextures");
    const std::vector<ProceduralTexture*> textures = self->GetTextures();
    // The element class is the general texture class and not the procedural one, so scripts
    // receive an array of textures whose elements are the wrappers of procedural ones.
    MonoArray* array = Scripting::NewScriptingObjectArray(Scripting::ScriptingClassForClassID(kTextureClassID), (int)textures.size());
    // A null array skips the loop and is returned as it is. Otherwise element i wraps texture i,
    // so the script sees the order of GetTextures.
    for (size_t i = 0; array != nullptr && i < textures.size(); ++i)
        SetScriptingArrayObjectElementImpl(array, (int)i, Scripting::ScriptingWrapperFor(textures[i]));
    return array;
}

MonoObject* ProceduralMaterial_CUSTOM_GetGeneratedTexture(ScriptProceduralMaterial self, ICallString textureName)
{
    SCRIPTINGAPI_THREAD_CHECK("GetGeneratedTexture");
    ProceduralMaterial& material = *self;
    // Searches by exact name and may load the texture. When nothing matches, the null result goes
    // through the same wrapper call as a found texture.
    return Scripting::ScriptingWrapperFor(FindGeneratedTexture(material, NameOf(textureName)));
}

ScriptingBool ProceduralMaterial_Get_Custom_PropIsReadable(ScriptProceduralMaterial self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isReadable");
    return self->IsFlagEnabled(ProceduralMaterial::kFlagReadable) ? 1 : 0;
}

void ProceduralMaterial_Set_Custom_PropIsReadable(ScriptProceduralMaterial self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_isReadable");
    // The second argument chooses between setting and clearing, so one call serves both values of
    // the property.
    self->EnableFlag(ProceduralMaterial::kFlagReadable, value != 0);
}

int ProceduralTexture_CUSTOM_GetProceduralOutputType(ScriptProceduralTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetProceduralOutputType");
    return self->GetSubstanceType();
}

MonoObject* ProceduralTexture_CUSTOM_GetProceduralMaterial(ScriptProceduralTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetProceduralMaterial");
    return Scripting::ScriptingWrapperFor(self->GetOwner());
}

ScriptingBool ProceduralTexture_CUSTOM_HasBeenGenerated(ScriptProceduralTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("HasBeenGenerated");
    // Only the generated state counts; a texture in any other upload state answers false.
    return self->GetUploadState() == ProceduralTexture::kUploadGenerated ? 1 : 0;
}

MonoArray* ProceduralTexture_CUSTOM_GetPixels32(ScriptProceduralTexture self, int x, int y, int blockWidth, int blockHeight)
{
    SCRIPTINGAPI_THREAD_CHECK("GetPixels32");
    // Resolved before the size is examined, so a missing texture raises even for a block that
    // would otherwise return null.
    const ProceduralTexture& texture = *self;
    // A side below 1 counts as 1: a 0 x 0 block gives 1 element and -3 x 4 gives 4. The product is
    // taken in 64 bits because 65536 x 65536 = 4294967296 does not fit in 32 and would slip past
    // the limit test below.
    const int64_t count = (int64_t)std::max(blockWidth, 1) * std::max(blockHeight, 1);
    MonoClass* color32 = GetMonoManager().GetCommonClasses().color32;
    // A block with more than INT32_MAX pixels returns null before anything is allocated, as does a
    // missing colour class.
    if (color32 == nullptr || count > INT32_MAX)
        return nullptr;
    MonoArray* colors = InScriptRunningState([&] { return mono_array_new(mono_domain_get(), color32, (uintptr_t)count); });
    // The texture writes straight into the array's storage, so ColorRGBA32 must have the layout of
    // the script colour, and the fill must treat sides below 1 the way the count above does.
    // Position and size are passed on unchanged.
    if (colors != nullptr)
        texture.GetPixels32(x, y, blockWidth, blockHeight, reinterpret_cast<ColorRGBA32*>(mono_array_addr_with_size(colors, sizeof(ColorRGBA32), 0)));
    return colors;
}

namespace
{
// Each entry is namespace, class and member in the form Mono looks up, without a signature, and
// must match the script declaration exactly. Property accessors appear under their metadata names
// with get_ or set_. The order is also fixed by the tests, which compare it row by row.
const char* const s_Substance_IcallNames[] = {
    "KorvaEngine.ProceduralMaterial::GetProceduralPropertyDescriptions",
    "KorvaEngine.ProceduralMaterial::HasProceduralProperty",
    "KorvaEngine.ProceduralMaterial::GetProceduralBoolean",
    "KorvaEngine.ProceduralMaterial::SetProceduralBoolean",
    "KorvaEngine.ProceduralMaterial::GetProceduralFloat",
    "KorvaEngine.ProceduralMaterial::SetProceduralFloat",
    "KorvaEngine.ProceduralMaterial::GetProceduralVector",
    "KorvaEngine.ProceduralMaterial::INTERNAL_CALL_SetProceduralVector",
    "KorvaEngine.ProceduralMaterial::GetProceduralColor",
    "KorvaEngine.ProceduralMaterial::INTERNAL_CALL_SetProceduralColor",
    "KorvaEngine.ProceduralMaterial::GetProceduralEnum",
    "KorvaEngine.ProceduralMaterial::SetProceduralEnum",
    "KorvaEngine.ProceduralMaterial::GetProceduralTexture",
    "KorvaEngine.ProceduralMaterial::SetProceduralTexture",
    "KorvaEngine.ProceduralMaterial::IsProceduralPropertyCached",
    "KorvaEngine.ProceduralMaterial::CacheProceduralProperty",
    "KorvaEngine.ProceduralMaterial::ClearCache",
    "KorvaEngine.ProceduralMaterial::get_cacheSize",
    "KorvaEngine.ProceduralMaterial::set_cacheSize",
    "KorvaEngine.ProceduralMaterial::get_animationUpdateRate",
    "KorvaEngine.ProceduralMaterial::set_animationUpdateRate",
    "KorvaEngine.ProceduralMaterial::RebuildTextures",
    "KorvaEngine.ProceduralMaterial::RebuildTexturesImmediately",
    "KorvaEngine.ProceduralMaterial::get_isProcessing",
    "KorvaEngine.ProceduralMaterial::StopRebuilds",
    "KorvaEngine.ProceduralMaterial::get_isLoadTimeGenerated",
    "KorvaEngine.ProceduralMaterial::set_isLoadTimeGenerated",
    "KorvaEngine.ProceduralMaterial::get_loadingBehavior",
    "KorvaEngine.ProceduralMaterial::get_isSupported",
    "KorvaEngine.ProceduralMaterial::get_substanceProcessorUsage",
    "KorvaEngine.ProceduralMaterial::set_substanceProcessorUsage",
    "KorvaEngine.ProceduralMaterial::get_preset",
    "KorvaEngine.ProceduralMaterial::set_preset",
    "KorvaEngine.ProceduralMaterial::GetGeneratedTextures",
    "KorvaEngine.ProceduralMaterial::GetGeneratedTexture",
    "KorvaEngine.ProceduralMaterial::get_isReadable",
    "KorvaEngine.ProceduralMaterial::set_isReadable",
    "KorvaEngine.ProceduralTexture::GetProceduralOutputType",
    "KorvaEngine.ProceduralTexture::GetProceduralMaterial",
    "KorvaEngine.ProceduralTexture::HasBeenGenerated",
    "KorvaEngine.ProceduralTexture::GetPixels32",
};

// Entry i implements name i. The casts drop the function types, so the compiler cannot notice two
// swapped entries or a parameter list that differs from the script declaration; keep both in step
// by hand.
const void* const s_Substance_IcallFuncs[] = {
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_GetProceduralPropertyDescriptions),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_HasProceduralProperty),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_GetProceduralBoolean),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_SetProceduralBoolean),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_GetProceduralFloat),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_SetProceduralFloat),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_GetProceduralVector),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralVector),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_GetProceduralColor),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralColor),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_GetProceduralEnum),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_SetProceduralEnum),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_GetProceduralTexture),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_SetProceduralTexture),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_IsProceduralPropertyCached),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_CacheProceduralProperty),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_ClearCache),
    reinterpret_cast<const void*>(&ProceduralMaterial_Get_Custom_PropCacheSize),
    reinterpret_cast<const void*>(&ProceduralMaterial_Set_Custom_PropCacheSize),
    reinterpret_cast<const void*>(&ProceduralMaterial_Get_Custom_PropAnimationUpdateRate),
    reinterpret_cast<const void*>(&ProceduralMaterial_Set_Custom_PropAnimationUpdateRate),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_RebuildTextures),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_RebuildTexturesImmediately),
    reinterpret_cast<const void*>(&ProceduralMaterial_Get_Custom_PropIsProcessing),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_StopRebuilds),
    reinterpret_cast<const void*>(&ProceduralMaterial_Get_Custom_PropIsLoadTimeGenerated),
    reinterpret_cast<const void*>(&ProceduralMaterial_Set_Custom_PropIsLoadTimeGenerated),
    reinterpret_cast<const void*>(&ProceduralMaterial_Get_Custom_PropLoadingBehavior),
    reinterpret_cast<const void*>(&ProceduralMaterial_Get_Custom_PropIsSupported),
    reinterpret_cast<const void*>(&ProceduralMaterial_Get_Custom_PropSubstanceProcessorUsage),
    reinterpret_cast<const void*>(&ProceduralMaterial_Set_Custom_PropSubstanceProcessorUsage),
    reinterpret_cast<const void*>(&ProceduralMaterial_Get_Custom_PropPreset),
    reinterpret_cast<const void*>(&ProceduralMaterial_Set_Custom_PropPreset),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_GetGeneratedTextures),
    reinterpret_cast<const void*>(&ProceduralMaterial_CUSTOM_GetGeneratedTexture),
    reinterpret_cast<const void*>(&ProceduralMaterial_Get_Custom_PropIsReadable),
    reinterpret_cast<const void*>(&ProceduralMaterial_Set_Custom_PropIsReadable),
    reinterpret_cast<const void*>(&ProceduralTexture_CUSTOM_GetProceduralOutputType),
    reinterpret_cast<const void*>(&ProceduralTexture_CUSTOM_GetProceduralMaterial),
    reinterpret_cast<const void*>(&ProceduralTexture_CUSTOM_HasBeenGenerated),
    reinterpret_cast<const void*>(&ProceduralTexture_CUSTOM_GetPixels32),
};
// Stops the build when the number of names changes. Adding a member means updating this count
// along with both tables and the list in the tests.
static_assert(sizeof(s_Substance_IcallNames) / sizeof(s_Substance_IcallNames[0]) == 41, "41 internal calls");
}

// Has to run before a script first calls one of these members, because Mono finds the native
// function through the registered name.
void ExportSubstanceUtility()
{
    AddInternalCalls(s_Substance_IcallNames, s_Substance_IcallFuncs);
}

// Gives access to the tables themselves, not copies: they are static, stay valid for the life of
// the program and are not the caller's to free. Both output pointers must be non-null, and the
// returned count applies to the two tables alike.
size_t GetSubstanceInternalCalls(const char* const** names, const void* const** functions)
{
    *names = s_Substance_IcallNames;
    *functions = s_Substance_IcallFuncs;
    return sizeof(s_Substance_IcallNames) / sizeof(s_Substance_IcallNames[0]);
}
