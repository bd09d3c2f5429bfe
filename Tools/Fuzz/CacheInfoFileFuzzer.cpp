// libFuzzer target of the download cache's "__info" files: every input is written as the info
// file of a folder and read as an entry's info file (with and without its names) and as a
// cache's info file. An entry that reads as valid lists only plain file names of its folder,
// is valid without its names too, and reads back the same after it is written again.
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
std::string gFolder;
std::string gFuzzedFolder;
std::string gRewrittenFolder;

bool DropLogEntry(LogType, const char*, va_list)
{
    return false;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    SetLogEntryHandler(&DropLogEntry);
    char folder[] = "/tmp/korva-info-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        abort();
    gFolder = folder;
    atexit([] { DeleteFileOrDirectory(gFolder); });
    gFuzzedFolder = std::string(folder) + "/fuzzed";
    gRewrittenFolder = std::string(folder) + "/rewritten";
    if (!CreateDirectoryRecursive(gFuzzedFolder) || !CreateDirectoryRecursive(gRewrittenFolder))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteBytesToFile(data, (int64_t)size, gFuzzedFolder + "/__info"))
        abort();

    time_t expiry = 0;
    time_t oldest = 0;
    Cache::ReadCacheInfoFile(gFuzzedFolder, &expiry, &oldest);

    time_t time = 0;
    CacheFileNames names;
    const bool valid = CachingManager::ReadInfoFile(gFuzzedFolder, &time, &names);
    time_t timeWithoutNames = 0;
    const bool validWithoutNames = CachingManager::ReadInfoFile(gFuzzedFolder, &timeWithoutNames, nullptr);
    if (!valid)
    {
        if (!names.empty())
            abort();
        return 0;
    }
    if (!validWithoutNames || time != timeWithoutNames)
        abort();
    for (const KorvaStr& name : names)
    {
        if (!IsSafeCacheFileName(name))
            abort();
    }
    // Written again, the entry reads back as it was.
    if (CachingManager::WriteInfoFile(gRewrittenFolder, names, time) == 0)
        abort();
    time_t rereadTime = 0;
    CacheFileNames reread;
    if (!CachingManager::ReadInfoFile(gRewrittenFolder, &rereadTime, &reread) && !names.empty())
        abort();
    if (!names.empty() && (rereadTime != time || reread != names))
        abort();
    return 0;
}
