// Tags, layers and sorting layers: the built-in names, the stored form written and read back
// through the streamed transfer functions, duplicates, and the sorting-layer values.
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using namespace SerializeTest;

namespace
{
// The stored form of a tag manager, field by field, for writing data by hand and reading
// what the manager wrote.
struct StoredTagManager
{
    DECLARE_SERIALIZE(TagManager)

    TagNames tags;
    KorvaStr layers[kNumLayers];
    TagManager::SortingLayers sortingLayers;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(tags, "tags");
        for (int i = 0; i < kNumLayers; ++i)
            transfer.Transfer(layers[i], GetLayerFieldName(i));
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

SortingLayerEntry Entry(const char* name, uint32_t userID, uint32_t uniqueID)
{
    SortingLayerEntry entry;
    entry.name = name;
    entry.userID = userID;
    entry.uniqueID = uniqueID;
    return entry;
}

class TagsAndLayers : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        ManagerContextInitializeClasses();
        LayerTagManager::StaticInitialize();
        m_Manager = static_cast<TagManager*>(CreateGameManager(kTagManagerClassID));
        SetManagerPtrInContext(ManagerContext::kTagManager, m_Manager);
    }
    void TearDown() override
    {
        DestroySingleObject(m_Manager);
        LayerTagManager::StaticDestroy();
        ObjectRegistryFixture::TearDown();
    }

    // Reads the stored form into the manager, as loading "mainData" does.
    void ReadStored(StoredTagManager& stored)
    {
        dynamic_array<uint8_t> bytes = WriteToBytes<false>(stored);
        ASSERT_TRUE(ReadFromBytes<false>(*m_Manager, bytes));
    }
    StoredTagManager WrittenByManager()
    {
        dynamic_array<uint8_t> bytes = WriteToBytes<false>(*m_Manager);
        StoredTagManager stored;
        EXPECT_TRUE(ReadFromBytes<false>(stored, bytes));
        return stored;
    }

    TagManager* m_Manager = nullptr;
};
}

TEST_F(TagsAndLayers, AManagerCreatedFromCodeRegistersNothing)
{
    EXPECT_EQ(StringToTag("Player"), (uint32_t)-1);
    EXPECT_EQ(StringToLayer("Default"), -1);
    EXPECT_EQ(GetSortingLayerCount(), 0);
}

TEST_F(TagsAndLayers, BuiltInTagsAndLayersAreNamedAndNumbered)
{
    RegisterDefaultTagsAndLayerMasks();
    EXPECT_EQ(StringToTag("Player"), 6u);
    EXPECT_EQ(StringToTag("GameController"), 7u);
    EXPECT_EQ(StringToTag("Nobody"), (uint32_t)-1);
    EXPECT_EQ(TagToString(5), "MainCamera");
    EXPECT_EQ(TagToString(4), "");
    EXPECT_EQ(StringToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(StringToLayerMask("Water"), 16u);
    EXPECT_EQ(StringToLayerMask("Nothing"), 0u);
    EXPECT_EQ(LayerToString(3), "");
    EXPECT_EQ(GetTags().size(), 7u);
    // The manager's sorting list is reset to its single default layer.
    EXPECT_EQ(GetSortingLayerCount(), 1);
    EXPECT_EQ(GetSortingLayerName(0), "Default");
}

TEST_F(TagsAndLayers, ALayerIndexPastTheLastIsAnErrorAndNamesNothing)
{
    RegisterDefaultTagsAndLayerMasks();
    LogCapture log;
    EXPECT_EQ(LayerToString(32), "");
    EXPECT_EQ(log.Count("Layer index out of bounds"), 1);
}

TEST_F(TagsAndLayers, AMaskNamesItsHighestLayer)
{
    StoredTagManager stored;
    stored.layers[31] = "Top";
    stored.layers[17] = "Middle";
    ReadStored(stored);
    const struct
    {
        uint32_t mask;
        const char* name;
    } cases[] = {
        { 0, "" }, { 0x14, "Water" }, { 0x1, "Default" }, { 0x80000000u, "Top" }, { 0x00030000u, "Middle" }, { 0xFFFFFFFFu, "Top" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(LayerMaskToString(row.mask), row.name) << "mask " << std::hex << row.mask;
}

TEST_F(TagsAndLayers, UserTagsTakeNumbersFrom20000AndWriteBackWithATrailingEmptyName)
{
    StoredTagManager stored;
    stored.tags.push_back("A");
    stored.tags.push_back("B");
    ReadStored(stored);
    EXPECT_EQ(StringToTag("A"), 20000u);
    EXPECT_EQ(StringToTag("B"), 20001u);

    StoredTagManager written = WrittenByManager();
    EXPECT_EQ(written.tags, (TagNames{ "A", "B", "" }));

    // Read again, the empty name becomes a tag of its own, which GetTags leaves out.
    ReadStored(written);
    EXPECT_EQ(TagToString(20002), "");
    EXPECT_EQ(StringToTag(""), 20002u);
    EXPECT_EQ(GetTags().size(), 9u);
    // Written once more, the list already ends with an empty name: none is added.
    EXPECT_EQ(WrittenByManager().tags, (TagNames{ "A", "B", "" }));
}

TEST_F(TagsAndLayers, AUserTagRepeatingABuiltInNameIsLoggedAndTheBuiltInKeepsTheName)
{
    StoredTagManager stored;
    stored.tags.push_back("Player");
    LogCapture log;
    ReadStored(stored);
    EXPECT_EQ(log.Count("Default GameObject Tag: Player already registered"), 1);
    EXPECT_EQ(StringToTag("Player"), 6u);
    EXPECT_EQ(TagToString(20000), "Player");
}

TEST_F(TagsAndLayers, UserLayersAreReadAndBuiltInLayerNamesAreIgnored)
{
    StoredTagManager stored;
    stored.layers[0] = "Renamed";
    stored.layers[9] = "Water";
    stored.layers[10] = "Enemies";
    LogCapture log;
    ReadStored(stored);
    EXPECT_EQ(LayerToString(0), "Default");
    EXPECT_EQ(StringToLayer("Renamed"), -1);
    // A user layer repeating a built-in name shows that name, which still answers the built-in.
    EXPECT_EQ(LayerToString(9), "Water");
    EXPECT_EQ(StringToLayer("Water"), 4);
    EXPECT_EQ(log.Count("Default GameObject BitMask: Water already registered"), 1);
    EXPECT_EQ(StringToLayer("Enemies"), 10);
    // The first unnamed user layer enters the empty name.
    EXPECT_EQ(StringToLayer(""), 8);

    StoredTagManager written = WrittenByManager();
    EXPECT_EQ(written.layers[0], "Default");
    EXPECT_EQ(written.layers[4], "Water");
    EXPECT_EQ(written.layers[10], "Enemies");
}

TEST_F(TagsAndLayers, SortingLayerValuesCountFromTheDefaultLayer)
{
    StoredTagManager stored;
    stored.sortingLayers.push_back(Entry("Back", 5, 50));
    stored.sortingLayers.push_back(Entry("Default", 0, 0));
    stored.sortingLayers.push_back(Entry("Front", 9, 90));
    ReadStored(stored);

    EXPECT_EQ(m_Manager->GetDefaultSortingIndex(), 1);
    EXPECT_EQ(GetSortingLayerValueFromName("Back"), -1);
    EXPECT_EQ(GetSortingLayerValueFromName("Default"), 0);
    EXPECT_EQ(GetSortingLayerValueFromName("Front"), 1);
    EXPECT_EQ(GetSortingLayerValueFromName("Missing"), 0);
    EXPECT_EQ(GetSortingLayerValueFromUserID(9), 1);
    EXPECT_EQ(GetSortingLayerValueFromUniqueID(50), -1);
    EXPECT_EQ(GetSortingLayerNameFromValue(-1), "Back");
    EXPECT_EQ(GetSortingLayerNameFromValue(5), "");
    EXPECT_EQ(GetSortingLayerUserIDFromValue(1), 9u);
    EXPECT_EQ(GetSortingLayerUniqueIDFromValue(-1), 50u);
    EXPECT_EQ(GetSortingLayerIndexFromValue(1), 2);
    EXPECT_EQ(GetSortingLayerIndexFromValue(5), 0);
    EXPECT_EQ(GetSortingLayerName(-1), "");
    EXPECT_EQ(GetSortingLayerUserID(3), 0u);
    EXPECT_EQ(GetSortingLayerNameFromUniqueID(90), "Front");
    EXPECT_EQ(GetSortingLayerNameFromUniqueID(7), "<unknown layer>");

    StoredTagManager written = WrittenByManager();
    ASSERT_EQ(written.sortingLayers.size(), 3u);
    EXPECT_EQ(written.sortingLayers[2].name, "Front");
    EXPECT_EQ(written.sortingLayers[2].uniqueID, 90u);
}

TEST_F(TagsAndLayers, StoredSortingLayersWithoutADefaultGetOneInFront)
{
    StoredTagManager stored;
    stored.sortingLayers.push_back(Entry("Ground", 3, 30));
    stored.sortingLayers.push_back(Entry("Sky", 4, 40));
    ReadStored(stored);
    EXPECT_EQ(GetSortingLayerCount(), 3);
    EXPECT_EQ(GetSortingLayerName(0), "Default");
    EXPECT_EQ(GetSortingLayerValueFromName("Ground"), 1);
    EXPECT_EQ(GetSortingLayerValueFromName("Sky"), 2);
}

TEST_F(TagsAndLayers, TheDefaultLayerIsNamedDefaultByIDWhateverItsStoredName)
{
    StoredTagManager stored;
    stored.sortingLayers.push_back(Entry("Base", 0, 0));
    ReadStored(stored);
    EXPECT_EQ(GetSortingLayerNameFromUniqueID(0), "Default");
    EXPECT_EQ(GetSortingLayerName(0), "Base");
}

TEST_F(TagsAndLayers, WithoutATagManagerTheSortingLookupsAnswerTheirDefaults)
{
    SetManagerPtrInContext(ManagerContext::kTagManager, nullptr);
    EXPECT_EQ(GetSortingLayerCount(), 0);
    EXPECT_EQ(GetSortingLayerNameFromValue(0), "");
    EXPECT_EQ(GetSortingLayerValueFromName("Default"), 0);
    SetManagerPtrInContext(ManagerContext::kTagManager, m_Manager);
}
