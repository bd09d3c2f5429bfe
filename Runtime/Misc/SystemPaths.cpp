// System and application folders on this platform: the home folder's cache root, TMPDIR, the
// executable's path from /proc, and the data folder beside the application.
#include "Runtime/Misc/SystemPaths.h"

#include "Runtime/File/File.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <climits>
#include <unistd.h>

namespace
{
const char kMainBundleIdentifier[] = "org.korva.KorvaPlayer";
std::string gDataFolder;
bool gDataFolderSelected = false;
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
    // The identifier names per-application folders (the download cache, the data folders), so
    // one that is not a plain folder name gives the fixed identifier instead.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        const KorvaStr& identifier = settings->GetBundleIdentifier();
        const bool plainFolderName = !identifier.empty() && identifier != "." && identifier != ".." &&
            identifier.find_first_of("/\\\0\n\r", 0, 5) == KorvaStr::npos;
        if (plainFolderName)
            return std::string(identifier.c_str(), identifier.size());
    }
    return kMainBundleIdentifier;
}

std::string SelectDataFolder()
{
    // Chosen once, the empty answer too: inside the application's "Contents/Data", else the
    // "Data" folder beside the application, whichever first holds "mainData".
    if (gDataFolderSelected)
        return gDataFolder;
    gDataFolderSelected = true;
    const std::string application = GetApplicationPath();
    const std::string bundleData = AppendPathName(application, "Contents/Data");
    const std::string besideData = AppendPathName(DeleteLastPathNameComponent(application), "Data");
    if (IsFileCreated(AppendPathName(bundleData, "mainData")))
        gDataFolder = bundleData;
    else if (IsFileCreated(AppendPathName(besideData, "mainData")))
        gDataFolder = besideData;
    return gDataFolder;
}
