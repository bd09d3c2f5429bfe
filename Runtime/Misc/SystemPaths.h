// The system's and the application's folders: the roots of the per-application data and cache
// folders, the application's own path, its bundle identifier and the data folder.
#pragma once

#include <string>

namespace systeminfo
{
// The home folder joined with "Library/Caches", or empty without a home folder.
std::string GetPersistentDataPath();
// The value of "TMPDIR".
std::string GetTemporaryCachePath();
}

// The path of the running application (its executable).
std::string GetApplicationPath();
// The application's identifier: the player settings' bundle identifier when it is a plain folder
// name, else the fixed identifier of the stand-alone player.
std::string GetMainBundleIdentifier();
// The data folder, chosen on the first call and remembered; empty when no candidate holds
// "mainData".
std::string SelectDataFolder();
