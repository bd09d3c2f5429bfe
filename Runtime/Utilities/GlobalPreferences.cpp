// Global preferences over the preferences file of the engine's own application identifier.
#include "Runtime/Utilities/GlobalPreferences.h"

#include "PlatformDependent/Linux/PreferencesFile.h"

const char kPrefsAppID[] = "org.korva.KorvaStandalone";

void SetGlobalPreference(const std::string& key, const std::string& value)
{
    PreferencesFile preferences(kPrefsAppID);
    // A file that cannot be read is left as it is rather than replaced by this one value.
    if (!preferences.Load())
        return;
    preferences.SetString(key, value);
    preferences.Save();
}

void SetGlobalBoolPreference(const std::string& key, bool value)
{
    SetGlobalPreference(key, value ? "yes" : "no");
}

std::string GetGlobalPreference(const std::string& key)
{
    PreferencesFile preferences(kPrefsAppID);
    std::string value;
    if (!preferences.Load() || !preferences.GetString(key, value))
        return std::string();
    return value;
}

bool GetGlobalBoolPreference(const std::string& key, bool defaultValue)
{
    const std::string value = GetGlobalPreference(key);
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}
