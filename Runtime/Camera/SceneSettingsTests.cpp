// The scene's occlusion data in its stored form: written back byte for byte after a load (by
// either reader and byte order), foreign or damaged data dropped with a warning while the tables
// still load, and later reads replacing what an earlier one loaded.
#include "Runtime/Camera/SceneSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "External/OcclusionKit/OcclusionTome.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/OcclusionDataBaker.h"

namespace
{
// The tests count log messages by this text, so it has to stay in step with the warning the loader
// logs.
const char* const kDeprecatedDataWarning = "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";

// Bakes one cell, a row of boxes at x = 0, 1, 2 and so on, and one gate. The tests recognise a
// data set by its object count: BakedData(7) holds objects 0 to 6, and a loaded tome then reports
// 7.
std::vector<uint8_t> BakedData(int objects)
{
    OcclusionDataBaker baker;
    baker.AddCell(AABB(Vector3f::zero, Vector3f(10, 10, 10)));
    for (int i = 0; i < objects; ++i)
        baker.AddObject(i, AABB(Vector3f((float)i, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
    // The gate takes the first index after the objects, so BakedData(3) has objects 0, 1 and 2 and
    // gate 3.
    baker.AddGate(objects, AABB(Vector3f::zero, Vector3f(1, 1, 0)));
    return baker.Bake();
}

class SceneSettingsTest : public GameObjectFixture
{
protected:
    SceneSettings* NewSettings() { return Make<SceneSettings>(kSceneSettingsClassID); }

    // Settings holding the data and two-entry tables naming instance IDs 2 and 4 and 6.
    SceneSettings* SettingsWith(const std::vector<uint8_t>& data)
    {
        // Each call makes a new object, so a test can hold a source and a target with different
        // data side by side.
        SceneSettings* settings = NewSettings();
        SceneSettings::RendererTable renderers(kMemTempAlloc);
        renderers.resize_initialized(2);
        renderers[0].SetInstanceID(2);
        renderers[1].SetInstanceID(4);
        SceneSettings::PortalTable portals(kMemTempAlloc);
        portals.resize_initialized(1);
        portals[0].SetInstanceID(6);
        // The data may be empty, as EachReadReplacesTheDataBeforeIt passes it; the two tables are
        // filled all the same.
        settings->SetUmbraTome(renderers, portals, data.data(), data.size());
        return settings;
    }

    // The stored "m_PVSData" of a written SceneSettings: its count and bytes come first.
    static std::vector<uint8_t> StoredData(const std::vector<uint8_t>& stored)
    {
        // The count is taken in the machine's own byte order, so this fits only streams from
        // WriteObject<false>. With a count of 5 it returns bytes 4 to 8 and leaves out the padding
        // after them.
        int32_t count = 0;
        memcpy(&count, stored.data(), 4);
        return std::vector<uint8_t>(stored.begin() + 4, stored.begin() + 4 + count);
    }
};
} // namespace

TEST_F(SceneSettingsTest, ALoadedSceneWritesItsDataBackByteForByte)
{
    const std::vector<uint8_t> data = BakedData(7);
    SceneSettings* source = SettingsWith(data);
    // A null tome has to end the test here, since the stored bytes checked below would then say
    // nothing about a loaded scene.
    ASSERT_NE(source->GetUmbraTome(), nullptr);
    EXPECT_EQ(source->GetUmbraTotalDataSize(), data.size());
    EXPECT_GT(source->GetPortalDataSize(), 0u);
    const std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<false>(*source);
    // For example, 10 data bytes are padded to 12, which gives 4 + 12 + 4 + 16 + 4 + 8 = 48 bytes
    // in all.
    EXPECT_EQ(StoredData(stored), data);
    // Count, bytes, padding, then two tables of 8-byte references.
    EXPECT_EQ(stored.size(), 4 + ((data.size() + 3) & ~(size_t)3) + 4 + 2 * 8 + 4 + 8);

    const struct
    {
        const char* name;
        bool swapped;
        bool tolerant;
    } rows[] = { { "fast reader", false, false }, { "byte-swapping reader", true, false }, { "tolerant reader", false, true } };
    for (const auto& row : rows)
    {
        // A fresh object for each reader, so that nothing loaded in one row can make the next one
        // pass.
        SceneSettings* loaded = NewSettings();
        if (row.swapped)
        {
            // This reader expects the opposite byte order, so the source is written again for it;
            // the other two readers share the stream in "stored".
            const std::vector<uint8_t> swapped = ObjectTransferTest::WriteObject<true>(*source);
            ASSERT_TRUE(ObjectTransferTest::ReadObject<true>(*loaded, swapped)) << row.name;
        }
        else if (row.tolerant)
        {
            // The tree is generated from the source, so it describes the same layout as the stored
            // bytes.
            ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*loaded, ObjectTransferTest::GenerateObjectTree(*source), stored)) << row.name;
        }
        else
        {
            ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*loaded, stored)) << row.name;
        }
        ASSERT_NE(loaded->GetUmbraTome(), nullptr) << row.name;
        EXPECT_EQ(loaded->GetUmbraTome()->getObjectCount(), 7) << row.name;
        ASSERT_EQ(loaded->GetPVSObjectsArray().size(), 2u) << row.name;
        EXPECT_EQ(loaded->GetPVSPortalsArray().size(), 1u) << row.name;
        // All rows are written in the same byte order and compared with the first stream. This
        // also covers the IDs in the tables, which the checks above only count: an ID left swapped
        // would show up here.
        EXPECT_EQ(ObjectTransferTest::WriteObject<false>(*loaded), stored) << row.name;
    }
}

TEST_F(SceneSettingsTest, ForeignOrDamagedDataIsDroppedWithAWarningAndTheTablesStillLoad)
{
    // The start of the data stays intact and only its last five bytes are gone. The stored count
    // matches the shortened size, so the stream itself is well formed and only the data is
    // incomplete.
    std::vector<uint8_t> truncated = BakedData(3);
    truncated.resize(truncated.size() - 5);
    std::vector<uint8_t> olderBaker = BakedData(3);
    // One changed byte at offset 4; length and all other bytes are those of good data.
    olderBaker[4] = 0;
    const struct
    {
        const char* name;
        std::vector<uint8_t> data;
    } rows[] = {
        { "another format", std::vector<uint8_t>(40, 0xAB) },
        { "an older baker", olderBaker },
        { "cut short", truncated },
    };
    for (const auto& row : rows)
    {
        // Stored through a scene whose data is written raw: the writer only writes what it loaded.
        SceneSettings* good = SettingsWith(BakedData(3));
        std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<false>(*good);
        // Baked a second time only for its size, which relies on equal input giving data of equal
        // size.
        const size_t goodPadded = (BakedData(3).size() + 3) & ~(size_t)3;
        // Count, the bytes, padding, then the good object's tables.
        const int32_t count = (int32_t)row.data.size();
        const size_t padded = (row.data.size() + 3) & ~(size_t)3;
        // What follows the padded data: both table counts and their references, 4 + 16 + 4 + 8 =
        // 32 bytes.
        const size_t tables = stored.size() - 4 - goodPadded;
        // Filled with zeros, so the padding after the data needs no step of its own.
        std::vector<uint8_t> bad(4 + padded + tables, 0);
        memcpy(bad.data(), &count, 4);
        std::copy(row.data.begin(), row.data.end(), bad.begin() + 4);
        // The tables are copied from the end of the good stream to the padded end of the bad data.
        // Using the unpadded size here would shift them whenever the data's length is no multiple
        // of four.
        std::copy(stored.end() - (std::ptrdiff_t)tables, stored.end(), bad.begin() + 4 + (std::ptrdiff_t)padded);

        // The target already holds data with five objects, so the null tome below shows that a
        // refused read also removes what was there before.
        SceneSettings* loaded = SettingsWith(BakedData(5));
        // Made after the settings and anew for each row, so the count of 1 belongs to this one
        // read.
        TestLogCapture log;
        // Refused occlusion data does not fail the read as a whole; only the tome is missing
        // afterwards.
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*loaded, bad)) << row.name;
        EXPECT_EQ(log.Count(kDeprecatedDataWarning), 1) << row.name;
        EXPECT_EQ(loaded->GetUmbraTome(), nullptr) << row.name;
        EXPECT_EQ(loaded->GetUmbraTotalDataSize(), 0u) << row.name;
        EXPECT_EQ(loaded->GetPVSObjectsArray().size(), 2u) << row.name;
        EXPECT_EQ(loaded->GetPVSPortalsArray().size(), 1u) << row.name;
    }
}

TEST_F(SceneSettingsTest, EachReadReplacesTheDataBeforeIt)
{
    const std::vector<uint8_t> three = ObjectTransferTest::WriteObject<false>(*SettingsWith(BakedData(3)));
    const std::vector<uint8_t> none = ObjectTransferTest::WriteObject<false>(*SettingsWith({}));
    // Shows that the stream really stores a count of 0, which the last read below depends on.
    EXPECT_EQ(StoredData(none), std::vector<uint8_t>());

    // Starts with five objects so that a count of 3 can only come from the read. The same object
    // then takes the empty stream, which has to remove those three.
    SceneSettings* settings = SettingsWith(BakedData(5));
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*settings, three));
    ASSERT_NE(settings->GetUmbraTome(), nullptr);
    EXPECT_EQ(settings->GetUmbraTome()->getObjectCount(), 3);
    // An empty "m_PVSData" leaves the scene without occlusion data.
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*settings, none));
    EXPECT_EQ(settings->GetUmbraTome(), nullptr);
}
