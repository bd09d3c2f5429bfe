// The internal calls of the static script class PlayerPrefs over the player preferences: typed
// values under keys in which "@" stands for "_", a getter finding only a value of its own kind,
// and the file written on Save. Each checks that it runs on the main thread; keys and texts
// cross as UTF-8, cut at a NUL character.
#include "bindings/Utils/PlayerPrefsBindings.h"

#include <string>

#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace PlayerPrefsBindings
{
namespace
{
// Shared by keys and text values, so both are converted in the same way. The size is passed on
// explicitly instead of being measured again from the characters.
std::string Text(MonoString* text)
{
    const KorvaStr utf8 = ICallString { text }.AsUTF8();
    return std::string(utf8.c_str(), utf8.size());
}

// The check precedes the conversion of the key, so on a wrong thread neither the string nor the
// preferences are touched. The result tells the script whether the value was accepted, as 1 or 0.
ScriptingBool PlayerPrefs_CUSTOM_TrySetInt(MonoString* key, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("TrySetInt");
    return PlayerPrefs::SetInt(Text(key), value) ? 1 : 0;
}

ScriptingBool PlayerPrefs_CUSTOM_TrySetFloat(MonoString* key, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("TrySetFloat");
    return PlayerPrefs::SetFloat(Text(key), value) ? 1 : 0;
}

// The unusual name is part of the contract: the thread check and the name table use the same
// spelling, and the table entry has to match the script declaration.
ScriptingBool PlayerPrefs_CUSTOM_TrySetSetString(MonoString* key, MonoString* value)
{
    SCRIPTINGAPI_THREAD_CHECK("TrySetSetString");
    return PlayerPrefs::SetString(Text(key), Text(value)) ? 1 : 0;
}

// The default is passed down to the store, so choosing between it and the saved value happens
// there and not here.
int PlayerPrefs_CUSTOM_GetInt(MonoString* key, int defaultValue)
{
    SCRIPTINGAPI_THREAD_CHECK("GetInt");
    return PlayerPrefs::GetInt(Text(key), defaultValue);
}

float PlayerPrefs_CUSTOM_GetFloat(MonoString* key, float defaultValue)
{
    SCRIPTINGAPI_THREAD_CHECK("GetFloat");
    return PlayerPrefs::GetFloat(Text(key), defaultValue);
}

// The default is converted even when the key exists, and the answer is built as a new managed
// string. A script that gets its default back must therefore compare text, not object identity.
MonoString* PlayerPrefs_CUSTOM_GetString(MonoString* key, MonoString* defaultValue)
{
    SCRIPTINGAPI_THREAD_CHECK("GetString");
    return MonoStringNew(PlayerPrefs::GetString(Text(key), Text(defaultValue)));
}

ScriptingBool PlayerPrefs_CUSTOM_HasKey(MonoString* key)
{
    SCRIPTINGAPI_THREAD_CHECK("HasKey");
    return PlayerPrefs::HasKey(Text(key)) ? 1 : 0;
}

void PlayerPrefs_CUSTOM_DeleteKey(MonoString* key)
{
    SCRIPTINGAPI_THREAD_CHECK("DeleteKey");
    PlayerPrefs::DeleteKey(Text(key));
}

void PlayerPrefs_CUSTOM_DeleteAll()
{
    SCRIPTINGAPI_THREAD_CHECK("DeleteAll");
    PlayerPrefs::DeleteAll();
}

// The only call here that reaches Sync; the setters and deletes do not trigger it themselves.
void PlayerPrefs_CUSTOM_Save()
{
    SCRIPTINGAPI_THREAD_CHECK("Save");
    PlayerPrefs::Sync();
}

// Entry i belongs to entry i of the function table, with ten in each. Adding, removing or moving a
// call means editing both at the same position.
const char* const s_PlayerPrefsBindings_IcallNames[] = {
    "KorvaEngine.PlayerPrefs::TrySetInt",
    "KorvaEngine.PlayerPrefs::TrySetFloat",
    "KorvaEngine.PlayerPrefs::TrySetSetString",
    "KorvaEngine.PlayerPrefs::GetInt",
    "KorvaEngine.PlayerPrefs::GetFloat",
    "KorvaEngine.PlayerPrefs::GetString",
    "KorvaEngine.PlayerPrefs::HasKey",
    "KorvaEngine.PlayerPrefs::DeleteKey",
    "KorvaEngine.PlayerPrefs::DeleteAll",
    "KorvaEngine.PlayerPrefs::Save",
};

// Untyped pointers: a swapped pair, such as GetInt and GetFloat, would still compile and fail only
// when a script calls it.
const void* const s_PlayerPrefsBindings_IcallFuncs[] = {
    reinterpret_cast<const void*>(&PlayerPrefs_CUSTOM_TrySetInt),
    reinterpret_cast<const void*>(&PlayerPrefs_CUSTOM_TrySetFloat),
    reinterpret_cast<const void*>(&PlayerPrefs_CUSTOM_TrySetSetString),
    reinterpret_cast<const void*>(&PlayerPrefs_CUSTOM_GetInt),
    reinterpret_cast<const void*>(&PlayerPrefs_CUSTOM_GetFloat),
    reinterpret_cast<const void*>(&PlayerPrefs_CUSTOM_GetString),
    reinterpret_cast<const void*>(&PlayerPrefs_CUSTOM_HasKey),
    reinterpret_cast<const void*>(&PlayerPrefs_CUSTOM_DeleteKey),
    reinterpret_cast<const void*>(&PlayerPrefs_CUSTOM_DeleteAll),
    reinterpret_cast<const void*>(&PlayerPrefs_CUSTOM_Save),
};
}
}

// Stands outside the namespace to match the plain name callers use. The tables sit in an unnamed
// namespace, so they can be reached by qualified name only from this source file.
void ExportPlayerPrefsBindings()
{
    AddInternalCalls(PlayerPrefsBindings::s_PlayerPrefsBindings_IcallNames, PlayerPrefsBindings::s_PlayerPrefsBindings_IcallFuncs);
}
