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
    // skipped; a file of another format is an error and false.
    bool Load();
    // As Load, but a file of another format only gets a warning: the store starts empty, and the
    // next Save keeps the old file beside the new one (".corrupt") instead of losing it.
    bool LoadIgnoringCorruptFile();
    // A store unchanged since it was loaded or saved is not written again: at quit, most games
    // have nothing new to keep, and a durable write costs a disk flush.
    bool Save();

    // Each getter answers false (and leaves the value) unless the key holds a value of its type.
    bool GetString(const std::string& key, std::string& value) const;
    void SetString(const std::string& key, const std::string& value);
    bool GetInt(const std::string& key, int& value) const;
    void SetInt(const std::string& key, int value);
    bool GetFloat(const std::string& key, float& value) const;
    void SetFloat(const std::string& key, float value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll() { m_Values.clear(); }

    const std::string& GetPath() const { return m_Path; }

private:
    struct Value
    {
        std::string type;
        std::string text;
    };

    enum LoadResult { kLoaded, kUnreadable, kOtherFormat };
    LoadResult LoadValues();
    const Value* Find(const std::string& key, const char* type) const;
    // The file's text for the values held now.
    std::string Contents() const;

    std::string m_Path;
    std::map<std::string, Value> m_Values;
    // The file on disk is of another format and is kept aside by the next Save.
    bool m_KeepCorruptFile = false;
    // The text of the values as last loaded or saved; empty before either.
    bool m_HasStoredContents = false;
    std::string m_StoredContents;
};
