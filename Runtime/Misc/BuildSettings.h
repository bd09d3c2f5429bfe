// BuildSettings: the global manager (class ID 141, slot 10) that says what the build holds: its
// scenes and the data file of each, build-wide switches, the engine version that wrote the data
// and the layout hash of every class in the build. Read once from "mainData", then read-only.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/vector_map.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeUtility.h"

typedef vector_map<int32_t, uint32_t, std::less<int32_t>, stl_allocator<std::pair<int32_t, uint32_t>, kMemManagerId> > ClassHashMap;

// Stored as a "map": a count and (class ID, hash) pairs.
template<>
struct SerializeTraits<ClassHashMap> : SerializeTraitsMap<ClassHashMap, SerializeTypeName_map> {};

// The stored table as it is read: pairs appended in stored order and sorted once afterwards,
// where inserting each in its place would move the table's tail for data stored out of order.
struct ClassHashesAsStored
{
    typedef std::pair<int32_t, uint32_t> value_type;

    void clear() { pairs.clear(); }
    void insert(const value_type& entry) { pairs.push_back(entry); }

    std::vector<value_type, stl_allocator<value_type, kMemManagerId> > pairs;
};

template<>
struct SerializeTraits<ClassHashesAsStored> : SerializeTraitsMap<ClassHashesAsStored, SerializeTypeName_map> {};

template<bool kSwapEndian> class StreamedBinaryRead;
class SafeBinaryRead;
// The transfer functions that read stored data into the object.
template<class TransferFunction> struct ReadsClassHashesAsStored : std::false_type {};
template<bool kSwapEndian> struct ReadsClassHashesAsStored<StreamedBinaryRead<kSwapEndian> > : std::true_type {};
template<> struct ReadsClassHashesAsStored<SafeBinaryRead> : std::true_type {};

class BuildSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(BuildSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<KorvaStr, stl_allocator<KorvaStr, kMemManagerId> > StringVector;

    BuildSettings(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int GetLevelCount() const { return (int)levels.size(); }
    // The scene's file name without folders and extension; empty out of range.
    KorvaStr GetLevelName(int index) const;
    // The first level whose name equals this one, ignoring case; -1 when none.
    int GetLevelIndex(const KorvaStr& name) const;
    int GetLevelIndexChecked(const KorvaStr& name) const;
    KorvaStr GetLevelPathName(int index) const;
    KorvaStr GetLevelPathName(const KorvaStr& name) const;
    // The stored layout hash of the class, 0 when the build lacks it.
    uint32_t GetHashOfClass(int classID) const;
    // The table from pairs in any order; of two pairs with one class ID the first counts.
    void AssignClassHashes(ClassHashesAsStored& stored);

    StringVector levels;
    StringVector m_LevelPathNames;
    ClassHashMap runtimeClassHashes;
    bool enableDynamicBatching;
    bool isDebugBuild;
    bool usesOnMouseEvents;
    KorvaStr m_AuthToken;
    uint32_t m_NumericVersion;
    KorvaStr m_Version;
};

BuildSettings& GetBuildSettings();
// Null while the build settings are not loaded: the engine is not set up yet.
BuildSettings* GetBuildSettingsPtr();

// Engine versions content may be compared with (against m_NumericVersion).
extern uint32_t kKorvaVersion3_0_0a1;
extern uint32_t kKorvaVersion3_2_a1;
extern uint32_t kKorvaVersion3_3_a1;
extern uint32_t kKorvaVersion3_4_a1;
extern uint32_t kKorvaVersion3_5_a1;
extern uint32_t kKorvaVersion3_5_3_a1;
extern uint32_t kKorvaVersion4_0_a1;
extern uint32_t kKorvaVersion4_1_a1;
extern uint32_t kKorvaVersion4_1_1_a1;
extern uint32_t kKorvaVersion4_1_a3;
extern uint32_t kKorvaVersion4_2_a1;
extern uint32_t kKorvaVersion4_3_a1;
extern uint32_t kKorvaVersion_OldWebResourcesAdded;

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(levels);
    // Eleven stored flags that the player never used; read and ignored.
    static const char* const kReservedNames[11] = {
        "m_Reserved0", "m_Reserved1", "m_Reserved2", "m_Reserved3", "m_Reserved4", "m_Reserved5",
        "m_Reserved6", "m_Reserved7", "m_Reserved8", "m_Reserved9", "m_Reserved10"
    };
    for (const char* reservedName : kReservedNames)
    {
        bool reserved = false;
        transfer.Transfer(reserved, reservedName);
    }
    TRANSFER(enableDynamicBatching);
    TRANSFER(isDebugBuild);
    TRANSFER(usesOnMouseEvents);
    transfer.Align();
    TRANSFER(m_Version);
    TRANSFER(m_AuthToken);
    // Read as stored, then sorted by class ID, so stored data in any order is searched soundly.
    if constexpr (ReadsClassHashesAsStored<TransferFunction>::value)
    {
        ClassHashesAsStored stored;
        transfer.Transfer(stored, "runtimeClassHashes");
        AssignClassHashes(stored);
    }
    else
    {
        TRANSFER(runtimeClassHashes);
    }
}
