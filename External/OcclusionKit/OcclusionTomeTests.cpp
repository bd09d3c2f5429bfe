// Loading baked occlusion data: what a good tome answers, and a table of truncated, foreign and
// corrupted bytes that must load with a non-zero status and answer nothing.
#include "External/OcclusionKit/OcclusionTome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "External/OcclusionKit/OcclusionQuery.h"
#include "External/OcclusionKit/OcclusionTestUtility.h"
#include "Tools/DataFolderBuilder/OcclusionDataBaker.h"

namespace
{
// Two objects, two gates, two cells in clusters 0 and 1, a portal through gate 1.
std::vector<uint8_t> SmallTome()
{
    OcclusionDataBaker baker;
    baker.AddObject(7, Box(0, 0, 0));
    baker.AddObject(3, Box(0, 0, 10));
    baker.AddGate(12, Box(0, 0, 5));
    baker.AddGate(13, Box(0, 0, 6));
    baker.AddCell(Box(0, 0, 0, 5), 0);
    baker.AddCell(Box(0, 0, 10, 5), 1);
    baker.AddPortal(0, 1, 1, Box(0, 0, 5, 0.5f));
    return baker.Bake();
}

// Offsets in SmallTome's bytes.
const size_t kObjectCountAt = 12;
const size_t kFirstObjectBoxAt = 20;
const size_t kGateCountAt = 16 + 2 * 28;
const size_t kCellCountAt = kGateCountAt + 4 + 2 * 28;
const size_t kFirstCellAt = kCellCountAt + 4;
const size_t kPortalCountAt = kFirstCellAt + 2 * 28;
const size_t kPortalAt = kPortalCountAt + 4;
const size_t kClusterCountAt = kPortalAt + 36;

void PutUInt(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    memcpy(bytes.data() + at, &value, 4);
}

void PutFloat(std::vector<uint8_t>& bytes, size_t at, float value)
{
    memcpy(bytes.data() + at, &value, 4);
}

struct TomeDeleter
{
    void operator()(const Umbra::Tome* tome) const { Umbra::TomeLoader::freeTome(tome); }
};
typedef std::unique_ptr<const Umbra::Tome, TomeDeleter> TomePtr;

TomePtr Load(const std::vector<uint8_t>& bytes)
{
    return TomePtr(Umbra::TomeLoader::loadFromBuffer(bytes.data(), bytes.size()));
}
} // namespace

TEST(OcclusionTome, GoodDataAnswersItsTablesFromAPrivateCopy)
{
    std::vector<uint8_t> bytes = SmallTome();
    ASSERT_EQ(bytes.size(), kClusterCountAt + 4);
    TomePtr tome = Load(bytes);
    ASSERT_NE(tome, nullptr);
    ASSERT_EQ(tome->getStatus(), 0);
    EXPECT_EQ(tome->getObjectCount(), 2);
    EXPECT_EQ(tome->getObjectUserID(0), 7);
    EXPECT_EQ(tome->getObjectUserID(1), 3);
    EXPECT_EQ(tome->getObjectUserID(2), -1);
    EXPECT_EQ(tome->getGateCount(), 2);
    EXPECT_EQ(tome->getGateUserID(1), 13);
    EXPECT_EQ(tome->getGateUserID(-1), -1);
    EXPECT_EQ(tome->getGateStateSize(), 4);
    EXPECT_EQ(tome->getClusterCount(), 2);
    EXPECT_EQ(tome->getStatistic(Umbra::Tome::STAT_TOTAL_DATA_SIZE), bytes.size());
    EXPECT_EQ(tome->getStatistic(Umbra::Tome::STAT_PORTAL_DATA_SIZE), bytes.size() - kGateCountAt - 4);

    // The caller's bytes may go at once: the tome holds its own, byte for byte.
    const std::vector<uint8_t> original = bytes;
    std::fill(bytes.begin(), bytes.end(), 0);
    ASSERT_EQ(tome->getSize(), original.size());
    EXPECT_EQ(std::vector<uint8_t>(tome->getData(), tome->getData() + tome->getSize()), original);
}

TEST(OcclusionTome, GateStateSizeIsWholeWordsOfGateBits)
{
    const struct
    {
        int gates;
        int bytes;
    } rows[] = { { 0, 0 }, { 1, 4 }, { 32, 4 }, { 33, 8 } };
    for (const auto& row : rows)
    {
        OcclusionDataBaker baker;
        for (int i = 0; i < row.gates; ++i)
            baker.AddGate(i, Box(0, 0, 0));
        TomePtr tome = Load(baker.Bake());
        ASSERT_EQ(tome->getStatus(), 0);
        EXPECT_EQ(tome->getGateStateSize(), row.bytes) << row.gates << " gates";
    }
}

TEST(OcclusionTome, EveryTruncationLoadsUnusable)
{
    const std::vector<uint8_t> bytes = SmallTome();
    for (size_t length = 1; length < bytes.size(); ++length)
    {
        TomePtr tome(Umbra::TomeLoader::loadFromBuffer(bytes.data(), length));
        ASSERT_NE(tome, nullptr);
        EXPECT_NE(tome->getStatus(), 0) << "cut to " << length << " bytes";
        EXPECT_EQ(tome->getObjectCount(), 0);
        EXPECT_EQ(tome->getGateCount(), 0);
        EXPECT_EQ(tome->getClusterCount(), 0);
    }
    EXPECT_EQ(Umbra::TomeLoader::loadFromBuffer(bytes.data(), 0), nullptr);
    EXPECT_EQ(Umbra::TomeLoader::loadFromBuffer(nullptr, 16), nullptr);
}

TEST(OcclusionTome, ForeignAndCorruptedBytesLoadUnusable)
{
    const struct
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> corrupt;
        int status;
    } rows[] = {
        { "another magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, Umbra::Tome::STATUS_UNKNOWN_FORMAT },
        { "a later version", [](std::vector<uint8_t>& b) { PutUInt(b, 4, 2); }, Umbra::Tome::STATUS_UNSUPPORTED_VERSION },
        { "an object count past the end", [](std::vector<uint8_t>& b) { PutUInt(b, kObjectCountAt, 0x7FFFFFFF); }, Umbra::Tome::STATUS_CORRUPT },
        { "an object count one short", [](std::vector<uint8_t>& b) { PutUInt(b, kObjectCountAt, 1); }, Umbra::Tome::STATUS_CORRUPT },
        { "a gate count past the end", [](std::vector<uint8_t>& b) { PutUInt(b, kGateCountAt, 0xFFFFFFFF); }, Umbra::Tome::STATUS_CORRUPT },
        { "a cell count past the end", [](std::vector<uint8_t>& b) { PutUInt(b, kCellCountAt, 1000); }, Umbra::Tome::STATUS_CORRUPT },
        { "a portal count past the end", [](std::vector<uint8_t>& b) { PutUInt(b, kPortalCountAt, 2); }, Umbra::Tome::STATUS_CORRUPT },
        { "a portal to a cell that is not there", [](std::vector<uint8_t>& b) { PutUInt(b, kPortalAt + 4, 2); }, Umbra::Tome::STATUS_CORRUPT },
        { "a portal to a negative cell", [](std::vector<uint8_t>& b) { PutUInt(b, kPortalAt, 0xFFFFFFFF); }, Umbra::Tome::STATUS_CORRUPT },
        { "a portal through a gate that is not there", [](std::vector<uint8_t>& b) { PutUInt(b, kPortalAt + 8, 2); }, Umbra::Tome::STATUS_CORRUPT },
        { "a portal through gate -2", [](std::vector<uint8_t>& b) { PutUInt(b, kPortalAt + 8, (uint32_t)-2); }, Umbra::Tome::STATUS_CORRUPT },
        { "more clusters than cells", [](std::vector<uint8_t>& b) { PutUInt(b, kClusterCountAt, 3); }, Umbra::Tome::STATUS_CORRUPT },
        { "a cell in a cluster past the count", [](std::vector<uint8_t>& b) { PutUInt(b, kFirstCellAt, 2); }, Umbra::Tome::STATUS_CORRUPT },
        { "a box with a NaN corner", [](std::vector<uint8_t>& b) { PutFloat(b, kFirstObjectBoxAt, NAN); }, Umbra::Tome::STATUS_CORRUPT },
        { "a box with an infinite corner", [](std::vector<uint8_t>& b) { PutFloat(b, kFirstObjectBoxAt + 12, INFINITY); }, Umbra::Tome::STATUS_CORRUPT },
        { "a box inside out", [](std::vector<uint8_t>& b) { PutFloat(b, kFirstObjectBoxAt, 5.0f); }, Umbra::Tome::STATUS_CORRUPT },
        { "a trailing byte", [](std::vector<uint8_t>& b) { b.push_back(0); }, Umbra::Tome::STATUS_CORRUPT },
    };
    for (const auto& row : rows)
    {
        std::vector<uint8_t> bytes = SmallTome();
        row.corrupt(bytes);
        TomePtr tome = Load(bytes);
        ASSERT_NE(tome, nullptr) << row.name;
        EXPECT_EQ(tome->getStatus(), row.status) << row.name;
        EXPECT_EQ(tome->getObjectCount(), 0) << row.name;
        EXPECT_EQ(tome->getGateStateSize(), 0) << row.name;
        // Still stored byte for byte, so that a scene that carries it writes it back unchanged.
        EXPECT_EQ(tome->getSize(), bytes.size()) << row.name;
    }
}

TEST(OcclusionTome, RandomlyDamagedDataNeverBreaksTheLoaderOrTheQuery)
{
    const std::vector<uint8_t> good = SmallTome();
    std::mt19937 random(66);
    int usable = 0;
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<uint8_t> bytes = good;
        const int flips = 1 + (int)(random() % 4);
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] ^= (uint8_t)(1u << (random() % 8));
        TomePtr tome = Load(bytes);
        ASSERT_NE(tome, nullptr);
        if (tome->getStatus() != 0)
            continue;
        ++usable;
        // Whatever loads as usable must answer a query within its own tables.
        Umbra::QueryExt query(tome.get());
        std::vector<int32_t> objects((size_t)tome->getObjectCount() + 1);
        std::vector<int32_t> clusters((size_t)tome->getClusterCount() + 1);
        Umbra::IndexList objectList(objects.data(), tome->getObjectCount());
        Umbra::IndexList clusterList(clusters.data(), tome->getClusterCount());
        Umbra::OcclusionBuffer buffer;
        Umbra::Visibility visibility(&objectList, &buffer);
        visibility.setOutputClusters(&clusterList);
        Umbra::Matrix4x4 identity;
        identity.m[0] = identity.m[5] = identity.m[10] = identity.m[15] = 1.0f;
        Umbra::CameraTransform camera;
        camera.set(identity, Umbra::Vector3(0, 0, 0));
        query.queryPortalVisibility(0, visibility, camera, 0.0f, -1.0f, nullptr, 0, 1);
        for (int i = 0; i < objectList.getSize(); ++i)
            EXPECT_LT(objects[(size_t)i], tome->getObjectCount());
        for (int i = 0; i < clusterList.getSize(); ++i)
            EXPECT_LT(clusters[(size_t)i], tome->getClusterCount());
    }
    // Flips of box bits mostly still load: the query above has run on many of them.
    EXPECT_GT(usable, 100);
}
