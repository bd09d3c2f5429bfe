// System and application folders on this platform: the home folder's cache root, TMPDIR, the
// executable's path from /proc, and the data folder beside the application.
#include "Runtime/Misc/SystemPaths.h"

#include "Runtime/File/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <climits>
#include <unistd.h>

namespace
{
const char kMainBundleIdentifier[] = "org.korva.KorvaPlayer";
std::string gDataFolder;
}

std::string systeminfo::GetPersistentDataPath()
{
    const std::string home = GetStringFromEnv("HOME");
    if (home.empty())
        return std::string();
    return AppendPathName(home, "Library/Caches");
}

std::string systeminfo::GetTemporaryCachePath()
{
    return GetStringFromEnv("TMPDIR");
}

std::string GetApplicationPath()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

std::string GetMainBundleIdentifier()
{
    return kMainBundleIdentifier;
}

std::string SelectDataFolder()
{
    if (!gDataFolder.empty())
        return gDataFolder;
    const std::string application = GetApplicationPath();
    const std::string bundleData = AppendPathName(application, "Contents/Data");
    if (IsFileCreated(AppendPathName(bundleData, "mainData")))
        gDataFolder = bundleData;
    else
        gDataFolder = AppendPathName(DeleteLastPathNameComponent(application), "Data");
    return gDataFolder;
}
