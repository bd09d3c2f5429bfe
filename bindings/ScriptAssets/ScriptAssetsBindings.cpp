// The internal calls of the script asset family: the text and bytes properties of text
// assets. Each checks that it runs on the main thread and raises the null-reference exception
// for a destroyed asset.
#include "bindings/ScriptAssets/ScriptAssetsBindings.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/TextAsset.h"

#include <cstring>
#include <string>

namespace
{
// Length of the well-formed UTF-8 sequence at text, or 0 when none starts there.
size_t Utf8SequenceLength(const unsigned char* text, size_t remaining)
{
    const unsigned char lead = text[0];
    if (lead < 0x80)
        return 1;
    size_t length;
    uint32_t codePoint;
    if ((lead & 0xE0) == 0xC0) { length = 2; codePoint = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; codePoint = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; codePoint = lead & 0x07; }
    else return 0;
    if (remaining < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    static const uint32_t kMinimum[5] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (codePoint < kMinimum[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// The content up to its first zero byte, each byte that starts no valid sequence shown as the
// replacement character: the asset keeps its raw bytes, and its text still shows the rest.
std::string TextOfContent(const KorvaStr& content)
{
    const unsigned char* text = reinterpret_cast<const unsigned char*>(content.c_str());
    const size_t length = strlen(content.c_str());
    std::string result;
    result.reserve(length);
    for (size_t i = 0; i < length;)
    {
        const size_t sequence = Utf8SequenceLength(text + i, length - i);
        if (sequence == 0)
        {
            result += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        result.append(reinterpret_cast<const char*>(text + i), sequence);
        i += sequence;
    }
    return result;
}

MonoString* MakeText(const TextAsset& asset)
{
    return MonoStringNew(TextOfContent(asset.GetScript()));
}

MonoString* TextAsset_Get_Custom_PropText(ReadOnlyScriptingObjectOfType<TextAsset> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_text");
    return MakeText(*self);
}

MonoArray* TextAsset_Get_Custom_PropBytes(ReadOnlyScriptingObjectOfType<TextAsset> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_bytes");
    const KorvaStr& content = self->GetScript();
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
