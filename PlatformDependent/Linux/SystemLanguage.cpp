// Language prefixes in the order they are tested; Croatian shares Serbian's number.
#include "PlatformDependent/Linux/SystemLanguage.h"

#include <cstdlib>
#include <cstring>

namespace
{
struct LanguagePrefix
{
    const char* prefix;
    int value;
};

// Hebrew and Indonesian have two codes each: he and iw both give 17, id and in both 20.
const LanguagePrefix kLanguagePrefixes[] = {
    { "af", 0 }, { "ar", 1 }, { "eu", 2 }, { "be", 3 }, { "bg", 4 }, { "ca", 5 }, { "zh", 6 },
    { "hr", 31 }, { "cs", 7 }, { "da", 8 }, { "nl", 9 }, { "en", 10 }, { "et", 11 }, { "fo", 12 },
    { "fi", 13 }, { "fr", 14 }, { "de", 15 }, { "el", 16 }, { "he", 17 }, { "iw", 17 }, { "hu", 18 },
    { "is", 19 }, { "id", 20 }, { "in", 20 }, { "it", 21 }, { "ja", 22 }, { "ko", 23 }, { "lv", 24 },
    { "lt", 25 }, { "no", 26 }, { "pl", 27 }, { "pt", 28 }, { "ro", 29 }, { "ru", 30 }, { "sr", 31 },
    { "sk", 32 }, { "sl", 33 }, { "es", 34 }, { "sv", 35 }, { "th", 36 }, { "tr", 37 }, { "uk", 38 },
    { "vi", 39 },
};

// -1 marks a language not looked up yet; 0 cannot, being a real language number.
int gSystemLanguage = -1;

std::string FirstNonEmptyEnvironmentValue()
{
    // The list is separated by colons and its first entry alone counts: "de:en" gives "de", while
    // ":en" has an empty first entry and falls through to the locale variables.
    if (const char* list = getenv("LANGUAGE"))
    {
        const char* end = strchr(list, ':');
        const std::string first = end != nullptr ? std::string(list, end) : std::string(list);
        if (!first.empty())
            return first;
    }
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        const char* value = getenv(name);
        // A variable set to the empty string counts as unset, so an empty LC_ALL still lets LANG
        // answer.
        if (value != nullptr && value[0] != '\0')
            return value;
    }
    return std::string();
}
}

namespace systeminfo
{
std::string GetFirstPreferredLanguage()
{
    const std::string code = FirstNonEmptyEnvironmentValue();
    // The locale names that select no language.
    if (code == "C" || code == "POSIX" || code.compare(0, 2, "C.") == 0)
        return std::string();
    return code;
}

int SystemLanguageFromCode(const std::string& code)
{
    for (const LanguagePrefix& entry : kLanguagePrefixes)
    {
        // Compares at most two characters and respects case: "pt-BR" gives 28, while an empty or
        // one-letter code matches no entry and ends as unknown.
        if (code.compare(0, 2, entry.prefix) == 0)
            return entry.value;
    }
    return kSystemLanguageUnknown;
}

int GetSystemLanguage()
{
    if (gSystemLanguage != -1)
        return gSystemLanguage;
    // Stored before the lookup, so an environment without a language is cached as 40 too and not
    // read again.
    gSystemLanguage = kSystemLanguageUnknown;
    const std::string code = GetFirstPreferredLanguage();
    if (!code.empty())
        gSystemLanguage = SystemLanguageFromCode(code);
    return gSystemLanguage;
}
}
