// Opening libraries with the system loader, resolving every symbol at once, and the cache of
// open libraries by path.
#include "Runtime/Modules/LoadDylib.h"

#include <cstdarg>
#include <dlfcn.h>
#include <map>

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Opens dynamic libraries through dlopen and keeps each handle in a map under the exact path
// string, so a repeated load returns the stored handle without another dlopen. Lookups end in
// LookupSymbol, which logs a symbol it cannot resolve; the combined calls load first and then look
// up in the result. Both unload calls take the entry out of the map and close its handle once,
// after which pointers obtained from the library can no longer be relied on.
typedef std::map<std::string, void*, std::less<std::string>, stl_allocator<std::pair<const std::string, void*>, kMemDefaultId> > LoadedLibraries;

LoadedLibraries gLoaded;

LoadedLibraries& GetLoaded()
{
    return gLoaded;
}

const char* LoaderError()
{
    // dlerror clears the error it reports, so its result is kept in a variable rather than asked
    // for twice. It is null when nothing failed, and %s needs a real string.
    const char* error = dlerror();
    return error != nullptr ? error : "";
}
}

void* LoadDynamicLibrary(const std::string& path)
{
    LoadedLibraries& loaded = GetLoaded();
    LoadedLibraries::const_iterator found = loaded.find(path);
    if (found != loaded.end())
        return found->second;
    // RTLD_NOW binds undefined symbols here, so an unresolved dependency fails the load instead of
    // a later call. A failure is not stored, and the next call tries again.
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    if (handle == nullptr)
    {
        ErrorString(Format("ERROR: LoadDynamicLibrary(): %s\n", LoaderError()));
        return nullptr;
    }
    loaded[path] = handle;
    return handle;
}

void* LookupSymbol(void* handle, const char* name)
{
    // Drops any earlier error, so that the text logged below belongs to this dlsym.
    dlerror();
    void* address = handle != nullptr ? dlsym(handle, name) : nullptr;
    if (address == nullptr)
        ErrorString(Format("Could not load symbol %s : %s\n", name, handle != nullptr ? LoaderError() : "no library"));
    return address;
}

void* LoadAndLookupSymbol(const std::string& path, const char* name)
{
    return LookupSymbol(LoadDynamicLibrary(path), name);
}

bool LoadAndLookupSymbols(const char* path, ...)
{
    void* handle = LoadDynamicLibrary(path != nullptr ? path : "");
    va_list list;
    va_start(list, path);
    bool allFound = true;
    for (const char* name = va_arg(list, const char*); name != nullptr; name = va_arg(list, const char*))
    {
        void** target = va_arg(list, void**);
        *target = LookupSymbol(handle, name);
        if (*target == nullptr)
        {
            allFound = false;
            break;
        }
    }
    va_end(list);
    return allFound;
}

void UnloadDynamicLibrary(const std::string& path)
{
    LoadedLibraries& loaded = GetLoaded();
    LoadedLibraries::iterator found = loaded.find(path);
    if (found == loaded.end())
        return;
    if (found->second != nullptr)
        dlclose(found->second);
    loaded.erase(found);
}

void UnloadDynamicLibrary(void* handle)
{
    LoadedLibraries& loaded = GetLoaded();
    // Two paths can yield one handle, each entry owning one dlopen reference; the first match
    // gives up one reference and the search stops.
    for (LoadedLibraries::iterator i = loaded.begin(); i != loaded.end(); ++i)
    {
        if (i->second == handle)
        {
            loaded.erase(i);
            if (handle != nullptr)
                dlclose(handle);
            return;
        }
    }
}

std::string GetPathWithPlatformSpecificDllExtension(const std::string& path)
{
    return path + ".dylib";
}
