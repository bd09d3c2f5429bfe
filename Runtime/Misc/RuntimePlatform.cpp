// The table of platform names, indexed by runtime platform number.
#include "Runtime/Misc/RuntimePlatform.h"

namespace
{
// Names are looked up by direct indexing, so an entry's position is its platform number: 0 is
// "OSXEditor", 8 "IPhonePlayer", 13 "LinuxPlayer", and the placeholder entries hold the gaps open.
const char* const kRuntimePlatformNames[] = {
    "OSXEditor",
    "OSXPlayer",
    "WindowsPlayer",
    "OSXWebPlayer",
    "OSXDashboardPlayer",
    "WindowsWebPlayer",
    "UnknownPlatform",
    "WindowsEditor",
    "IPhonePlayer",
    "UnknownPlatform",
    "UnknownPlatform",
    "UnknownPlatform",
    "UnknownPlatform",
    "LinuxPlayer",
};
const char* const kUnknownRuntimePlatformName = "UnknownPlatform";
}

namespace systeminfo
{
std::string GetRuntimePlatformString(int platform)
{
    const int count = (int)(sizeof(kRuntimePlatformNames) / sizeof(kRuntimePlatformNames[0]));
    // The table has 14 entries, so -1 and 14 both take the fallback.
    if (platform < 0 || platform >= count)
        return kUnknownRuntimePlatformName;
    return kRuntimePlatformNames[platform];
}

int GetRuntimePlatform()
{
    return kRuntimePlatformOSXPlayer;
}
}
