// PlayerPrefs over the typed preferences file of the application. The values are read once, on
// first use, and kept in memory; Sync writes them to the file.
#include "Runtime/Utilities/PlayerPrefs.h"

#include <map>

#include "PlatformDependent/Linux/PreferencesFile.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// The identifier of a game whose player settings name none.
const char kDefaultApplicationIdentifier[] = "org.korva.KorvaPlayer";

// Null until GetStore opens the store on first use, and null again after StaticDestroy. Reach it
// through GetStore, which does the loading.
PreferencesFile* gPlayerPrefs = nullptr;
typedef std::map<std::string, int, std::less<std::string>, stl_allocator<std::pair<const std::string, int>, kMemManagerId> > RegisteredInts;
// Keyed by the mapped key, the same form the store uses, so a default registered for "a@b" also
// answers for "a_b". Null until the first registration.
RegisteredInts* gRegisteredInts = nullptr;

// An identifier names one file in the configuration folder, nothing else.
bool IsUsableIdentifier(const std::string& identifier)
{
    if (identifier.empty() || identifier == "." || identifier == "..")
        return false;
    for (const char c : identifier)
    {
        // A slash would turn the name into a path, and a zero byte would end it early once it is
        // used as a C string.
        if (c == '/' || c == '\0')
            return false;
    }
    return true;
}

PreferencesFile& GetStore()
{
    if (gPlayerPrefs == nullptr)
    {
        // The identifier is asked for only here. If the player settings change it later, the open
        // store stays as it is until StaticDestroy drops it.
        gPlayerPrefs = KORVA_NEW(PreferencesFile, kMemManager)(PlayerPrefs::GetApplicationIdentifier());
        gPlayerPrefs->LoadIgnoringCorruptFile();
    }
    return *gPlayerPrefs;
}
}

std::string PlayerPrefs::GetApplicationIdentifier()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return kDefaultApplicationIdentifier;
    const KorvaStr& stored = settings->GetBundleIdentifier();
    // Built from pointer and size, so that an embedded zero byte stays in the copy and
    // IsUsableIdentifier can refuse it.
    const std::string identifier(stored.c_str(), stored.size());
    return IsUsableIdentifier(identifier) ? identifier : std::string(kDefaultApplicationIdentifier);
}

std::string PlayerPrefs::GetPreferencesKey(const std::string& key)
{
    // Each method that takes a key passes it through here before a lookup, so "player@score" and
    // "player_score" share one value. Skipping the mapping in one method would make that method
    // miss values set by the others.
    std::string mapped = key;
    for (char& c : mapped)
    {
        if (c == '@')
            c = '_';
    }
    return mapped;
}

bool PlayerPrefs::SetInt(const std::string& key, int value)
{
    // Changes the store in memory only; the file follows at the next Sync.
    GetStore().SetInt(GetPreferencesKey(key), value);
    return true;
}

bool PlayerPrefs::SetFloat(const std::string& key, float value)
{
    GetStore().SetFloat(GetPreferencesKey(key), value);
    return true;
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    GetStore().SetString(GetPreferencesKey(key), value);
    return true;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    const std::string stored = GetPreferencesKey(key);
    int value = defaultValue;
    // Fails also when the key holds a float or a string, so a registered default answers for such
    // a key too.
    if (GetStore().GetInt(stored, value))
        return value;
    if (gRegisteredInts != nullptr)
    {
        const RegisteredInts::const_iterator registered = gRegisteredInts->find(stored);
        if (registered != gRegisteredInts->end())
            return registered->second;
    }
    return defaultValue;
}

void PlayerPrefs::RegisterDefaultInt(const std::string& key, int value)
{
    if (gRegisteredInts == nullptr)
        gRegisteredInts = KORVA_NEW(RegisteredInts, kMemManager)();
    (*gRegisteredInts)[GetPreferencesKey(key)] = value;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue)
{
    float value = defaultValue;
    return GetStore().GetFloat(GetPreferencesKey(key), value) ? value : defaultValue;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    std::string value;
    return GetStore().GetString(GetPreferencesKey(key), value) ? value : defaultValue;
}

bool PlayerPrefs::HasKey(const std::string& key)
{
    return GetStore().HasKey(GetPreferencesKey(key));
}

void PlayerPrefs::DeleteKey(const std::string& key)
{
    // Removes the stored value only. If an integer default is registered for the key, GetInt
    // returns to that default.
    GetStore().DeleteKey(GetPreferencesKey(key));
}

void PlayerPrefs::DeleteAll()
{
    // Registered defaults live outside the store and survive this.
    GetStore().DeleteAll();
}

void PlayerPrefs::Sync()
{
    GetStore().Save();
}

void PlayerPrefs::StaticDestroy()
{
    // Nothing is saved here, so values set since the last Sync are dropped. Both pointers go back
    // to null so that later calls build the store and the defaults anew.
    if (gPlayerPrefs != nullptr)
        KORVA_DELETE(gPlayerPrefs, kMemManager);
    gPlayerPrefs = nullptr;
    if (gRegisteredInts != nullptr)
        KORVA_DELETE(gRegisteredInts, kMemManager);
    gRegisteredInts = nullptr;
}
