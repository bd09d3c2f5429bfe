// The navigation layers: the stored names and edit flags of the 32 records, their stored bytes in
// both byte orders, the defaults, out-of-range indices, the name lookup, and a cost that reaches
// the asset's path searches over the caller's own filter.
#include "Runtime/NavMesh/NavMeshLayers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshTestFixture.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

namespace
{
// Gives the tests their own suite name while using the shared fixture, whose m_Layers is the
// manager under test.
typedef NavMeshFixture NavMeshLayersTest;

// Writes a string as it is stored: the length without padding, the characters, then zeros up to a
// multiple of 4. "Water" takes 4 + 5 + 3 = 12 bytes. The padding is worked out from the whole
// buffer, which fits because each record starts on a multiple of 4.
void AppendString(std::vector<uint8_t>& bytes, const std::string& text, bool bigEndian)
{
    ObjectTransferTest::AppendInt(bytes, (int32_t)text.size(), bigEndian);
    bytes.insert(bytes.end(), text.begin(), text.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

// Lists direct children only, so fields nested deeper do not appear.
std::vector<std::string> ChildNames(const TypeTree& node)
{
    std::vector<std::string> names;
    for (const TypeTree& child : node.m_Children)
        names.push_back(child.m_Name.c_str());
    return names;
}
}

// Pins the stored layout: the record names and their order, the three fields of a record, and the
// flags that follow from the default edit types.
TEST_F(NavMeshLayersTest, RecordsStoreUnderTheirLayerNamesWithTheEditFlags)
{
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*m_Layers);
    ASSERT_EQ(tree.m_Children.size(), 32u);
    std::vector<std::string> expected = { "Built-in Layer 0", "Built-in Layer 1", "Built-in Layer 2" };
    for (int i = 0; i <= 28; ++i)
        expected.push_back("User Layer " + std::to_string(i));
    EXPECT_EQ(ChildNames(tree), expected);

    // Defaults: "Default" and "Jump" open only their cost, "Not Walkable" nothing, user layers both.
    const struct
    {
        // The flags expected for name and cost: 16 is kMetaNotEditable and 0 means open to
        // editing. Layer 3 is the first user layer and 31 the last.
        int index;
        int nameFlags;
        int costFlags;
    } rows[] = { { 0, 16, 0 }, { 1, 16, 16 }, { 2, 16, 0 }, { 3, 0, 0 }, { 31, 0, 0 } };
    // Pointers into the tree, collected so that a row can pick its record by index; they are good
    // only as long as the tree lives.
    std::vector<const TypeTree*> records;
    for (const TypeTree& child : tree.m_Children)
        records.push_back(&child);
    for (const auto& row : rows)
    {
        const TypeTree& record = *records[(size_t)row.index];
        EXPECT_STREQ(record.m_Type.c_str(), "NavMeshLayerData") << row.index;
        // The extra parentheses keep the macro from splitting the list at its commas.
        ASSERT_EQ(ChildNames(record), (std::vector<std::string> { "name", "cost", "editType" })) << row.index;
        std::vector<const TypeTree*> fields;
        for (const TypeTree& child : record.m_Children)
            fields.push_back(&child);
        EXPECT_STREQ(fields[0]->m_Type.c_str(), "string") << row.index;
        // The alignment bits belong to how strings are stored, so they are masked out and only the
        // editing flag is compared.
        EXPECT_EQ(fields[0]->m_MetaFlag & ~kMetaAlignAfter & ~kMetaChildAligned, row.nameFlags) << row.index;
        EXPECT_STREQ(fields[1]->m_Type.c_str(), "float") << row.index;
        EXPECT_EQ(fields[1]->m_MetaFlag, row.costFlags) << row.index;
        EXPECT_STREQ(fields[2]->m_Type.c_str(), "int") << row.index;
        // Hidden and not editable together, the same for each layer whatever its own edit type
        // says.
        EXPECT_EQ(fields[2]->m_MetaFlag, 17) << row.index;
    }
}

// Builds the stored bytes by hand, reads them into a fresh manager and writes them back, once per
// byte order, so that reader and writer are checked against the layout and not only against each
// other.
TEST_F(NavMeshLayersTest, StoredRecordsReadInBothByteOrders)
{
    for (bool bigEndian : { false, true })
    {
        std::vector<uint8_t> stored;
        for (int i = 0; i < 32; ++i)
        {
            AppendString(stored, i == 7 ? "Water" : (i == 0 ? "Ground" : ""), bigEndian);
            // A different cost for each layer shows up a record read into the wrong place; layer
            // 31 gets 1 + 0.5 * 31 = 16.5.
            ObjectTransferTest::AppendFloat(stored, 1.0f + 0.5f * (float)i, bigEndian);
            // Runs through the edit types 0 to 3, so the records are read with each combination of
            // editable fields. Layer 6 gets 2.
            ObjectTransferTest::AppendInt(stored, i % 4, bigEndian);
        }
        // A second manager beside the fixture's, so the defaults in m_Layers stay untouched.
        NavMeshLayers* read = static_cast<NavMeshLayers*>(Produce(kNavMeshLayersClassID));
        ASSERT_TRUE(bigEndian ? ObjectTransferTest::ReadObject<true>(*read, stored) : ObjectTransferTest::ReadObject<false>(*read, stored)) << bigEndian;
        EXPECT_EQ(read->GetLayer(0).name, "Ground");
        EXPECT_EQ(read->GetLayer(7).name, "Water");
        EXPECT_EQ(read->GetLayerCost(31), 16.5f);
        EXPECT_EQ(read->GetLayer(6).editType, 2);
        EXPECT_EQ(read->GetNavMeshLayerFromName("Water"), 7);
        EXPECT_EQ(read->NavMeshLayerNames(), (std::vector<KorvaStr> { "Ground", "Water" }));
        // Written back as read.
        const std::vector<uint8_t> written = bigEndian ? ObjectTransferTest::WriteObject<true>(*read) : ObjectTransferTest::WriteObject<false>(*read);
        // Comparing whole buffers also covers the length fields and the padding.
        EXPECT_EQ(written, stored) << bigEndian;
        DestroySingleObject(read);
    }
}

TEST_F(NavMeshLayersTest, DefaultsNamesAndOutOfRangeIndices)
{
    EXPECT_EQ(m_Layers->GetNavMeshLayerFromName("Jump"), 2);
    // Neither another case nor a part of the name is a match.
    EXPECT_EQ(m_Layers->GetNavMeshLayerFromName("jump"), -1);
    EXPECT_EQ(m_Layers->GetNavMeshLayerFromName("Jum"), -1);
    EXPECT_EQ(m_Layers->GetNavMeshLayerFromName(""), 3) << "the first empty name";
    EXPECT_EQ(m_Layers->GetLayerCost(2), 2.0f);
    EXPECT_EQ(m_Layers->GetLayerCost(31), 1.0f);
    EXPECT_EQ(m_Layers->GetLayer(1).editType, 0);
    // 3 is name and cost together, the edit type of a user layer.
    EXPECT_EQ(m_Layers->GetLayer(30).editType, 3);
    EXPECT_EQ(m_Layers->NavMeshLayerNames(), (std::vector<KorvaStr> { "Default", "Not Walkable", "Jump" }));

    m_Layers->SetLayerCost(4, 0.25f);
    EXPECT_EQ(m_Layers->GetLayerCost(4), 0.25f) << "costs below 1 are kept";

    TestLogCapture log;
    EXPECT_EQ(m_Layers->GetLayerCost(32), 0.0f);
    EXPECT_EQ(log.Count("Index out of bounds"), 1);
    m_Layers->SetLayerCost(32, 7.0f);
    // As an unsigned number, -1 is the largest index there is and must be refused like 32.
    m_Layers->SetLayerCost((unsigned int)-1, 7.0f);
    // The count goes on from the failed read above: one message from that and two from the failed
    // writes.
    EXPECT_EQ(log.Count("Index out of bounds"), 3);
    // No layer may have taken the refused cost, as a wrapped or clamped index would have caused.
    for (unsigned int i = 0; i < 32; ++i)
        EXPECT_NE(m_Layers->GetLayerCost(i), 7.0f) << i;
}

// The asset's path search must use the layer table's costs even where the caller's filter sets its
// own. Each check gives the two opposite costs, so the route taken tells which one was used.
TEST_F(NavMeshLayersTest, AssetPathsPriceLayersWithTheLayersCosts)
{
    // A middle row of layer-2 squares between two rows of ground: through it is 3 units shorter
    // than around it.
    NavMeshFixtureOptions options;
    options.squaresPerTile = 5;
    std::vector<NavMeshTileInput> tiles = { MakeNavMeshPictureTile(options, 0, 0, 0, { "#####", "#222#", "#####" }) };
    std::vector<uint8_t> set;
    ASSERT_TRUE(BuildNavMeshSet(MakeNavMeshFixtureParams(options, 1, 16), tiles, set));
    NavMesh* asset = static_cast<NavMesh*>(Produce(kNavMeshClassID));
    asset->SetData(set.data(), (uint32_t)set.size());
    // The lambda below looks polygons up in this mesh, so the test stops here if the data was not
    // accepted.
    ASSERT_NE(asset->GetInternalNavMesh(), nullptr);

    // Returns whether the path found steps on a polygon of layer 2. The direct way is 4 units
    // long, 3 of them on that layer: it costs 4 at a layer cost of 1, but 1 + 3 * 5 = 16 at a cost
    // of 5.
    const auto crossesLayer2 = [&](float callerCost) {
        dtQueryFilter filter;
        filter.setAreaCost(2, callerCost);
        NavMeshPath path;
        const int count = asset->CalculatePolygonPath(&path, Vector3f(0.5f, 0.0f, 1.5f), Vector3f(4.5f, 0.0f, 1.5f), filter);
        // Also rules out a path that avoids the layer only because it stops short of the end.
        EXPECT_EQ(path.GetStatus(), kPathComplete);
        bool crosses = false;
        for (int i = 0; i < count; ++i)
        {
            const dtMeshTile* tile;
            const dtPoly* poly;
            if (asset->GetInternalNavMesh()->getTileAndPolyByRef(path.GetPolygonPath()[i], &tile, &poly) == kDtSuccess)
                crosses = crosses || poly->getArea() == 2;
        }
        return crosses;
    };
    m_Layers->SetLayerCost(2, 1.0f);
    // Had the caller's 100 counted, the path would have gone around.
    EXPECT_TRUE(crossesLayer2(100.0f)) << "the caller's cost is replaced";
    m_Layers->SetLayerCost(2, 5.0f);
    // Here the caller's cheap 1 and 0.01 would both lead straight through, so going around shows
    // that the table's 5 was used.
    EXPECT_FALSE(crossesLayer2(1.0f));
    EXPECT_FALSE(crossesLayer2(0.01f));
    DestroySingleObject(asset);
}
