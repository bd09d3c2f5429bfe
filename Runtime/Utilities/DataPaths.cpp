// Per-application folders. Earlier players named them after the company and the product; an
// existing folder of that name keeps being used so that saved data is not lost.
#include "Runtime/Utilities/DataPaths.h"

#include "Runtime/File/File.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SystemPaths.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

// Builds the application's folder paths on request and caches none of them. Both per-application
// getters pass a system root to GetApplicationSpecificPath, which chooses the folder name, creates
// the folder and reports failure as an empty string.
std::string GetAppDataPath()
{
    return AppendPathName(GetApplicationPath(), "Contents");
}

std::string GetStreamingAssetsPath()
{
    return AppendPathName(SelectDataFolder(), "StreamingAssets");
}

std::string GetApplicationSpecificDataPathAppendix(bool legacy)
{
    if (!legacy)
        return GetMainBundleIdentifier();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return std::string();
    std::string company = settings->GetCompanyName();
    std::string product = settings->GetProductName();
    // Each name is cleaned before joining, so the cleaning never sees the separator between them.
    ConvertToLegalPathNameBroken(company);
    ConvertToLegalPathNameBroken(product);
    return AppendPathName(company, product);
}

std::string GetApplicationSpecificPath(const std::string& root)
{
    if (root.empty())
        return std::string();
    // The legacy folder is probed first and so wins when both exist; the probe itself creates
    // nothing.
    std::string folder = AppendPathName(root, GetApplicationSpecificDataPathAppendix(true));
    if (!IsDirectoryCreated(folder))
        folder = AppendPathName(root, GetApplicationSpecificDataPathAppendix(false));
    // An existing folder passes at once, while a plain file at this path or at a parent makes the
    // result empty.
    if (!CreateDirectoryRecursive(folder))
        return std::string();
    return folder;
}

std::string GetPersistentDataPathApplicationSpecific()
{
    return GetApplicationSpecificPath(systeminfo::GetPersistentDataPath());
}

std::string GetTemporaryCachePathApplicationSpecific()
{
    return GetApplicationSpecificPath(systeminfo::GetTemporaryCachePath());
}
