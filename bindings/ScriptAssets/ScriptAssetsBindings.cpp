// The internal calls of the script asset family: the text and bytes properties of text
// assets. Each checks that it runs on the main thread and raises the null-reference exception
// for a destroyed asset.
#include "bindings/ScriptAssets/ScriptAssetsBindings.h"

#include "bindings/Debug/BindingThreadCheck.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"

#include <cstring>

namespace
{
// The asset of the wrapper: the cached pointer when it has one, else by instance ID with a
// class test. Raises for a destroyed asset; nothing needing destruction is alive here.
TextAsset& ResolveTextAsset(MonoObject* self)
{
    if (self != nullptr)
    {
        if (void* cached = Scripting::GetCachedPtrFromScriptingWrapper(self))
            return *static_cast<TextAsset*>(cached);
        if (TextAsset* asset = dynamic_instanceID_cast<TextAsset*>(Scripting::GetInstanceIDFromScriptingWrapper(self)))
            return *asset;
    }
    Scripting::RaiseNullExceptionObject(self);
}

// Read as UTF-8 up to the first zero byte; content that is not valid UTF-8 reads as the empty
// string, and its bytes stay readable through the bytes property.
MonoString* TextAsset_Get_Custom_PropText(MonoObject* self)
{
    CheckServiceBindingOnMainThread("get_text");
    return MonoStringNew(ResolveTextAsset(self).GetScript().c_str());
}

MonoArray* TextAsset_Get_Custom_PropBytes(MonoObject* self)
{
    CheckServiceBindingOnMainThread("get_bytes");
    const KorvaStr& content = ResolveTextAsset(self).GetScript();
    MonoArray* bytes = mono_array_new(mono_domain_get(), mono_get_byte_class(), content.size());
    if (!content.empty())
        memcpy(mono_array_addr_with_size(bytes, 1, 0), content.data(), content.size());
    return bytes;
}
}

void ExportScriptAssets()
{
    mono_add_internal_call("KorvaEngine.TextAsset::get_text", reinterpret_cast<const void*>(&TextAsset_Get_Custom_PropText));
    mono_add_internal_call("KorvaEngine.TextAsset::get_bytes", reinterpret_cast<const void*>(&TextAsset_Get_Custom_PropBytes));
}
