// The script side of the download cache: lookups and cleaning, the space and expiry figures of
// the current cache, the list of every cache folder, and the log writer that script console
// output reaches the player log through. All but the log writer check the main thread.
#include "bindings/Utils/CachingBindings.h"

#include <cstring>
#include <string>

#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The element layout of KorvaEngine.CacheIndex.
struct ScriptCacheIndex
{
    // Field order and sizes must match the script structure, because elements are written straight
    // into the managed array. With 8-byte pointers an element takes 8 + 4 + 4 = 16 bytes.
    MonoString* name;
    int32_t bytesUsed;
    int32_t expires;
};

// Passes the length along instead of relying on a terminator, so this copy does not shorten the
// text.
KorvaStr CachingArgumentText(MonoString* text)
{
    const std::string value = MonoStringToCpp(text);
    return KorvaStr(value.data(), value.size());
}

// As in the other checked calls, the thread check is the first statement, so a call from a wrong
// thread does not reach the manager. The string given to it is the member name that appears in the
// raised message.
ScriptingBool Caching_CUSTOM_CleanCache()
{
    SCRIPTINGAPI_THREAD_CHECK("CleanCache");
    return GetCachingManager().GetCurrentCache().CleanCache() ? 1 : 0;
}

// Works by folder name through a static function, so it can clean a cache other than the current
// one, whereas CleanCache acts on the current cache alone.
ScriptingBool Caching_CUSTOM_CleanNamedCache(MonoString* name)
{
    SCRIPTINGAPI_THREAD_CHECK("CleanNamedCache");
    return CachingManager::CleanCache(CachingArgumentText(name)) ? 1 : 0;
}

// A fixed answer: the argument is not read and nothing is deleted. Scripts still get the thread
// check.
ScriptingBool Caching_CUSTOM_DeleteFromCache(MonoString*)
{
    SCRIPTINGAPI_THREAD_CHECK("DeleteFromCache");
    return 0;
}

// Always -1, whatever is cached; IsVersionCached is the call that answers for a given version.
int Caching_CUSTOM_GetVersionFromCache(MonoString*)
{
    SCRIPTINGAPI_THREAD_CHECK("GetVersionFromCache");
    return -1;
}

ScriptingBool Caching_CUSTOM_IsVersionCached(MonoString* url, int version)
{
    SCRIPTINGAPI_THREAD_CHECK("IsVersionCached");
    return GetCachingManager().IsCached(CachingArgumentText(url), version) ? 1 : 0;
}

ScriptingBool Caching_CUSTOM_MarkAsUsed(MonoString* url, int version)
{
    SCRIPTINGAPI_THREAD_CHECK("MarkAsUsed");
    return GetCachingManager().MarkAsUsed(CachingArgumentText(url), version) ? 1 : 0;
}

// Builds a new managed array of structures, one for each cache the global manager lists. The list
// is held by reference, so it must not change between the allocation, which fixes the length, and
// the end of the loop.
MonoArray* Caching_Get_Custom_PropIndex()
{
    SCRIPTINGAPI_THREAD_CHECK("get_index");
    const GlobalCachingManager::Caches& caches = GetGlobalCachingManager().GetCacheIndices();
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().cacheIndex : nullptr;
    // Without a script manager or the element class no array can be made, and the script receives
    // null rather than an empty array.
    if (klass == nullptr)
        return nullptr;
    // The runtime hands out zeroed elements, so a collection during the loop finds null names in
    // the entries not yet filled.
    MonoArray* array = InScriptRunningState([&] { return mono_array_new(mono_domain_get(), klass, caches.size()); });
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < caches.size(); ++i)
    {
        // The address is computed from sizeof(ScriptCacheIndex), which must therefore equal the
        // managed element size; otherwise each entry after the first would land in the wrong
        // place.
        ScriptCacheIndex* element = reinterpret_cast<ScriptCacheIndex*>(mono_array_addr_with_size(array, sizeof(ScriptCacheIndex), i));
        // The script structure holds the low 32 bits of both figures.
        element->bytesUsed = (int32_t)caches[i]->GetBytesUsed();
        // An expiry of 4000000000 arrives in the script as -294967296, and 5368709120 bytes used
        // (5 GiB) would arrive as 1073741824.
        element->expires = (int32_t)caches[i]->GetExpiryTime();
        // A managed reference stored from native code needs the write barrier, or a generational
        // collector could miss the new string and free it. The two integers need none.
        mono_gc_wbarrier_generic_store(&element->name, reinterpret_cast<MonoObject*>(scripting_string_new(caches[i]->GetName())));
    }
    return array;
}

// Can be negative: with a maximum of 100 and 340 bytes used, the script reads -240.
int64_t Caching_Get_Custom_PropSpaceFree()
{
    SCRIPTINGAPI_THREAD_CHECK("get_spaceFree");
    return GetCachingManager().GetCachingDiskSpaceFree();
}

int64_t Caching_Get_Custom_PropMaximumAvailableDiskSpace()
{
    SCRIPTINGAPI_THREAD_CHECK("get_maximumAvailableDiskSpace");
    return GetCachingManager().GetMaximumDiskSpaceAvailable();
}

void Caching_Set_Custom_PropMaximumAvailableDiskSpace(int64_t bytes)
{
    SCRIPTINGAPI_THREAD_CHECK("set_maximumAvailableDiskSpace");
    GetCachingManager().SetMaximumDiskSpaceAvailable(bytes);
}

int64_t Caching_Get_Custom_PropSpaceOccupied()
{
    SCRIPTINGAPI_THREAD_CHECK("get_spaceOccupied");
    return GetCachingManager().GetCachingDiskSpaceUsed();
}

// The same figure as get_spaceFree under a second name; a change to one has to be made to the
// other to keep them equal. get_spaceOccupied and get_spaceUsed form the same kind of pair.
int64_t Caching_Get_Custom_PropSpaceAvailable()
{
    SCRIPTINGAPI_THREAD_CHECK("get_spaceAvailable");
    return GetCachingManager().GetCachingDiskSpaceFree();
}

int64_t Caching_Get_Custom_PropSpaceUsed()
{
    SCRIPTINGAPI_THREAD_CHECK("get_spaceUsed");
    return GetCachingManager().GetCachingDiskSpaceUsed();
}

int Caching_Get_Custom_PropExpirationDelay()
{
    SCRIPTINGAPI_THREAD_CHECK("get_expirationDelay");
    return GetCachingManager().GetExpirationDelay();
}

// Goes to the current cache, which applies the upper limit and logs about it; no limit is checked
// here. Asking for 20000000 reads back as 12960000.
void Caching_Set_Custom_PropExpirationDelay(int seconds)
{
    SCRIPTINGAPI_THREAD_CHECK("set_expirationDelay");
    GetCachingManager().GetCurrentCache().SetExpirationDelay(seconds);
}

ScriptingBool Caching_Get_Custom_PropEnabled()
{
    SCRIPTINGAPI_THREAD_CHECK("get_enabled");
    return GetCachingManager().GetEnabled() ? 1 : 0;
}

void Caching_Set_Custom_PropEnabled(ScriptingBool enabled)
{
    SCRIPTINGAPI_THREAD_CHECK("set_enabled");
    // Any nonzero value counts as true.
    GetCachingManager().SetEnabled(enabled != 0);
}

ScriptingBool Caching_Get_Custom_PropReady()
{
    SCRIPTINGAPI_THREAD_CHECK("get_ready");
    return GetCachingManager().GetIsReady() ? 1 : 0;
}

// Any thread: the script runtime's console writer may be used from script threads. The text
// is data, never the format.
void KorvaLogWriter_CUSTOM_WriteStringToKorvaLog(MonoString* text)
{
    // A null string writes nothing, not even an empty line.
    if (text == nullptr)
        return;
    const std::string line = MonoStringToCpp(text);
    // No line break is added, so the text must bring its own. Output stops at the first NUL
    // character, because the text is passed as a C string.
    printf_console("%s", line.c_str());
}

// Paired by position with the function table below: entry i here names the function at entry i
// there. Both hold 19 entries, and a new call must go into the same place in each.
const char* const s_KorvaEngineCaching_IcallNames[] = {
    "KorvaEngine.Caching::CleanCache",
    "KorvaEngine.Caching::CleanNamedCache",
    "KorvaEngine.Caching::DeleteFromCache",
    "KorvaEngine.Caching::GetVersionFromCache",
    "KorvaEngine.Caching::IsVersionCached",
    "KorvaEngine.Caching::MarkAsUsed",
    "KorvaEngine.Caching::get_index",
    "KorvaEngine.Caching::get_spaceFree",
    "KorvaEngine.Caching::get_maximumAvailableDiskSpace",
    "KorvaEngine.Caching::set_maximumAvailableDiskSpace",
    "KorvaEngine.Caching::get_spaceOccupied",
    "KorvaEngine.Caching::get_spaceAvailable",
    "KorvaEngine.Caching::get_spaceUsed",
    "KorvaEngine.Caching::get_expirationDelay",
    "KorvaEngine.Caching::set_expirationDelay",
    "KorvaEngine.Caching::get_enabled",
    "KorvaEngine.Caching::set_enabled",
    "KorvaEngine.Caching::get_ready",
    "KorvaEngine.KorvaLogWriter::WriteStringToKorvaLog",
};

// The casts drop the signatures, so the compiler cannot notice a function in the wrong position or
// with parameters that differ from the script declaration.
const void* const s_KorvaEngineCaching_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Caching_CUSTOM_CleanCache),
    reinterpret_cast<const void*>(&Caching_CUSTOM_CleanNamedCache),
    reinterpret_cast<const void*>(&Caching_CUSTOM_DeleteFromCache),
    reinterpret_cast<const void*>(&Caching_CUSTOM_GetVersionFromCache),
    reinterpret_cast<const void*>(&Caching_CUSTOM_IsVersionCached),
    reinterpret_cast<const void*>(&Caching_CUSTOM_MarkAsUsed),
    reinterpret_cast<const void*>(&Caching_Get_Custom_PropIndex),
    reinterpret_cast<const void*>(&Caching_Get_Custom_PropSpaceFree),
    reinterpret_cast<const void*>(&Caching_Get_Custom_PropMaximumAvailableDiskSpace),
    reinterpret_cast<const void*>(&Caching_Set_Custom_PropMaximumAvailableDiskSpace),
    reinterpret_cast<const void*>(&Caching_Get_Custom_PropSpaceOccupied),
    reinterpret_cast<const void*>(&Caching_Get_Custom_PropSpaceAvailable),
    reinterpret_cast<const void*>(&Caching_Get_Custom_PropSpaceUsed),
    reinterpret_cast<const void*>(&Caching_Get_Custom_PropExpirationDelay),
    reinterpret_cast<const void*>(&Caching_Set_Custom_PropExpirationDelay),
    reinterpret_cast<const void*>(&Caching_Get_Custom_PropEnabled),
    reinterpret_cast<const void*>(&Caching_Set_Custom_PropEnabled),
    reinterpret_cast<const void*>(&Caching_Get_Custom_PropReady),
    reinterpret_cast<const void*>(&KorvaLogWriter_CUSTOM_WriteStringToKorvaLog),
};
}

// Hands over both tables in one call. Script code can use these members only after this has run.
void RegisterCachingBindings()
{
    AddInternalCalls(s_KorvaEngineCaching_IcallNames, s_KorvaEngineCaching_IcallFuncs);
}
