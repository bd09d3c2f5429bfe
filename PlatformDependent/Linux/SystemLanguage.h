// The user's preferred language as the engine's language number (0 to 39, 40 unknown). The
// preferred-language list comes from the locale environment: LANGUAGE's first entry, else
// LC_ALL, LC_MESSAGES, LANG.
#pragma once

#include <string>

namespace systeminfo
{
enum { kSystemLanguageUnknown = 40 };

// Computed on the first call, then cached for the process.
int GetSystemLanguage();
// The number of a language code such as "pt-BR" or "zh_CN.UTF-8", by its first two letters.
int SystemLanguageFromCode(const std::string& code);
// The first preferred language code; empty when the environment names none.
std::string GetFirstPreferredLanguage();
}
