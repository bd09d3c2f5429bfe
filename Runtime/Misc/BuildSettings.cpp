// BuildSettings: the level file names made on load, the level lookups by index and name, the
// class-hash lookup and the named engine versions.
#include "Runtime/Misc/BuildSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

// Parses the named engine versions once during static initialization, then derives everything the
// stored build data leaves out. Reading fills levels, m_Version and the class hashes;
// AwakeFromLoad must follow, because it makes the level file names and the numeric version from
// them. Two parallel lists share one index: levels holds scene paths, m_LevelPathNames the data
// files. Lookups by name resolve to that index first, and a miss travels on as -1 until the index
// lookup turns it into an empty string.
uint32_t kKorvaVersion3_0_0a1 = GetNumericVersion("3.0.0.a1");
uint32_t kKorvaVersion3_2_a1 = GetNumericVersion("3.2.0a1");
uint32_t kKorvaVersion3_3_a1 = GetNumericVersion("3.3.0a1");
uint32_t kKorvaVersion3_4_a1 = GetNumericVersion("3.4.0a1");
uint32_t kKorvaVersion3_5_a1 = GetNumericVersion("3.5.0a1");
uint32_t kKorvaVersion3_5_3_a1 = GetNumericVersion("3.5.3a1");
uint32_t kKorvaVersion4_0_a1 = GetNumericVersion("4.0.0a1");
uint32_t kKorvaVersion4_1_a1 = GetNumericVersion("4.1.0a1");
uint32_t kKorvaVersion4_1_1_a1 = GetNumericVersion("4.1.1a1");
uint32_t kKorvaVersion4_1_a3 = GetNumericVersion("4.1.0a3");
uint32_t kKorvaVersion4_2_a1 = GetNumericVersion("4.2.0a1");
uint32_t kKorvaVersion4_3_a1 = GetNumericVersion("4.3.0a1");
uint32_t kKorvaVersion_OldWebResourcesAdded = GetNumericVersion("4.2.0a1");

namespace
{
// Folders are cut before the extension: "Assets/Scenes/Main.scene" becomes "Main.scene", then
// "Main".
KorvaStr LevelNameOfPath(const KorvaStr& path)
{
    const std::string name = DeletePathNameExtension(GetLastPathNameComponent(std::string(path.c_str(), path.size())));
    return KorvaStr(name.c_str(), name.size());
}
}

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , enableDynamicBatching(true)
    , isDebugBuild(true)
    , usesOnMouseEvents(true)
    , m_Version("1.6.0")
{
    // Keeps the number in step with the default string, so comparisons work on an object that was
    // never loaded.
    m_NumericVersion = GetNumericVersion(m_Version.c_str());
}

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Only the length of this copy matters, as the non-empty branch overwrites each entry.
    m_LevelPathNames = levels;
    // A build always has a level 0, which lives in "mainData".
    if (m_LevelPathNames.empty())
    {
        m_LevelPathNames.push_back("mainData");
        // The empty scene path keeps both lists at one entry, so GetLevelCount gives 1 and a
        // repeated call takes the other branch with the same result.
        levels.push_back(KorvaStr());
    }
    else
    {
        m_LevelPathNames[0] = "mainData";
        // Level i (from 1) lives in the file level(i - 1).
        for (size_t i = 1; i < m_LevelPathNames.size(); ++i)
        {
            // The cast applies to i before the subtraction, giving the int that %d needs: level 1
            // becomes "level0".
            const std::string fileName = Format("level%d", (int)i - 1);
            m_LevelPathNames[i] = KorvaStr(fileName.c_str(), fileName.size());
        }
    }
    // Reading may have replaced m_Version since the constructor ran.
    m_NumericVersion = GetNumericVersion(m_Version.c_str());
}

KorvaStr BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || index >= GetLevelCount())
        return KorvaStr();
    return LevelNameOfPath(levels[index]);
}

int BuildSettings::GetLevelIndex(const KorvaStr& name) const
{
    for (int i = 0; i < GetLevelCount(); ++i)
    {
        // Only the stored path is stripped, so the argument must be a bare name: "main" finds
        // "Assets/Main.scene", "Main.scene" does not.
        if (StrICmp(LevelNameOfPath(levels[i]).c_str(), name.c_str()) == 0)
            return i;
    }
    return -1;
}

// A miss is logged but still returned as -1, so callers must handle it.
int BuildSettings::GetLevelIndexChecked(const KorvaStr& name) const
{
    const int index = GetLevelIndex(name);
    if (index == -1)
    {
        const std::string message = "Level " + std::string(name.c_str(), name.size()) + " couldn't be found because it has not been added to the build settings.\nTo add a level to the build settings use the menu File->Build Settings...";
        ErrorString(message);
    }
    return index;
}

KorvaStr BuildSettings::GetLevelPathName(int index) const
{
    if (index < 0 || index >= (int)m_LevelPathNames.size())
        return KorvaStr();
    return m_LevelPathNames[index];
}

KorvaStr BuildSettings::GetLevelPathName(const KorvaStr& name) const
{
    return GetLevelPathName(GetLevelIndex(name));
}

void BuildSettings::AssignClassHashes(ClassHashesAsStored& stored)
{
    // The comparison sees class IDs alone, so the sort must be stable: an unstable one could put
    // the later of two equal IDs first. The caller's pairs are left reordered.
    std::stable_sort(stored.pairs.begin(), stored.pairs.end(),
        [](const ClassHashesAsStored::value_type& a, const ClassHashesAsStored::value_type& b) { return a.first < b.first; });
    // In key order every insert appends; a repeated class ID is refused, so the first stays.
    runtimeClassHashes.clear();
    runtimeClassHashes.reserve(stored.pairs.size());
    for (const ClassHashesAsStored::value_type& entry : stored.pairs)
        runtimeClassHashes.insert(entry);
}

uint32_t BuildSettings::GetHashOfClass(int classID) const
{
    const ClassHashMap::const_iterator found = runtimeClassHashes.find(classID);
    // A stored hash of 0 cannot be told from a missing class.
    return found != runtimeClassHashes.end() ? found->second : 0;
}

BuildSettings& GetBuildSettings()
{
    return static_cast<BuildSettings&>(GetManagerFromContext(ManagerContext::kBuildSettings));
}

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerPtrFromContext(ManagerContext::kBuildSettings));
}

IMPLEMENT_CLASS(BuildSettings)
IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

IMPLEMENT_REGISTER_CLASS(BuildSettings, nullptr, nullptr, nullptr)
