// Runtime platform numbers and their names; the player is the stand-alone player of platform 1.
#pragma once

#include <string>

enum RuntimePlatform
{
    kRuntimePlatformOSXEditor = 0,
    kRuntimePlatformOSXPlayer = 1
};

namespace systeminfo
{
// The platform's name; numbers outside the table give one fallback name.
std::string GetRuntimePlatformString(int platform);
int GetRuntimePlatform();
}
