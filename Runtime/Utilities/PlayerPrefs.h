// PlayerPrefs: the small persistent key-value store of scripts and the player (window size,
// quality level, input overrides), kept in the application's typed preferences file. Values are
// typed by what they hold; Sync writes them to disk. Main thread only.
#pragma once

#include <string>

class PlayerPrefs
{
public:
    static bool SetInt(const std::string& key, int value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);
    // The default when the key holds no value of that kind; for an integer a registered default
    // comes before the one given.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = std::string());
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the values to disk.
    static void Sync();
    // An integer a key reads as while it holds none; kept in memory only, never written, and not
    // seen by HasKey.
    static void RegisterDefaultInt(const std::string& key, int value);

    // Forgets the values held in memory and the registered defaults (at shutdown, after Sync);
    // the next call reads the file again.
    static void StaticDestroy();

    // The stored key: every "@" becomes "_".
    static std::string GetPreferencesKey(const std::string& key);
    // The application identifier the preferences file is named after.
    static std::string GetApplicationIdentifier();
};
