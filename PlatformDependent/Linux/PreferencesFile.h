// PreferencesFile: one application's preferences as a typed text file under $XDG_CONFIG_HOME
// (default ~/.config), named after the application identifier. Saving writes a temporary file
// beside it and renames it over the old one, so a crash never leaves a half-written file.
#pragma once

#include <map>
#include <string>

class PreferencesFile
{
public:
    explicit PreferencesFile(const std::string& applicationID);

    // The file of the application: <config folder>/<application identifier>.prefs.
    static std::string GetPathForApplication(const std::string& applicationID);

    // Reads the stored values; a missing file is an empty store. Lines that cannot be read are
    // skipped.
    bool Load();
    bool Save() const;

    bool GetString(const std::string& key, std::string& value) const;
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);

    const std::string& GetPath() const { return m_Path; }

private:
    struct Value
    {
        std::string type;
        std::string text;
    };

    std::string m_Path;
    std::map<std::string, Value> m_Values;
};
