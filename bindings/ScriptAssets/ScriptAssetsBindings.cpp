// The internal calls of the script asset family: the text and bytes properties of text
// assets. Each checks that it runs on the main thread and raises the null-reference exception
// for a destroyed asset.
#include "bindings/ScriptAssets/ScriptAssetsBindings.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/TextAsset.h"

#include <cstring>

namespace
{
// Read as UTF-8 up to the first zero byte; content that is not valid UTF-8 reads as the empty
// string, and its bytes stay readable through the bytes property.
MonoString* TextAsset_Get_Custom_PropText(ReadOnlyScriptingObjectOfType<TextAsset> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_text");
    return MonoStringNew(self->GetScript().c_str());
}

MonoArray* TextAsset_Get_Custom_PropBytes(ReadOnlyScriptingObjectOfType<TextAsset> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_bytes");
    const KorvaStr& content = self->GetScript();
    MonoArray* bytes = InScriptRunningState([&] { return mono_array_new(mono_domain_get(), mono_get_byte_class(), content.size()); });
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
