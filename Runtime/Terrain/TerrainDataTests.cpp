// The stored form of terrain data, pinned with hand-built bytes, and the shape checks of a loaded
// asset.
#include "Runtime/Terrain/TerrainData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/DataFileDescription.h"
#include "Tools/DataFolderBuilder/StoredTerrainData.h"

using namespace ObjectTransferTest;
using SerializeTest::LogCapture;

namespace
{
// Produces terrain data objects by class ID, pushes them through the fast and the type-tree
// (tolerant) readers, the writers, the remapper and the wake-up, and compares the result with
// bytes built by hand. Objects made by NewData collect in m_Objects, and TearDown destroys them
// before the base fixture goes down, so a test may make as many as it likes and must not destroy
// one itself. Templates with a bool argument take true for the swapped byte order.
class TerrainDataStoredForm : public ObjectRegistryFixture
{
protected:
    // The name "Hills" matters: the tests of malformed data count log messages that contain it, so
    // a change here needs the same change in their expected texts.
    TerrainData* NewData()
    {
        TerrainData* data = static_cast<TerrainData*>(Object::Produce(kTerrainDataClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        data->SetName("Hills");
        m_Objects.push_back(data);
        return data;
    }
    // The base teardown runs last, so the objects are destroyed while what the base fixture set up
    // is still there.
    void TearDown() override
    {
        for (TerrainData* data : m_Objects)
            DestroySingleObject(data);
        ObjectRegistryFixture::TearDown();
    }
    std::vector<TerrainData*> m_Objects;
};

// Low byte first, whatever the host's order. The value goes through uint16_t before the shift so
// that a negative one brings in no sign bits: 7616 (0x1DC0) gives 0xC0, then 0x1D.
void AppendShort(std::vector<uint8_t>& bytes, int16_t value)
{
    bytes.push_back((uint8_t)value);
    bytes.push_back((uint8_t)((uint16_t)value >> 8));
}

// Fields hold different values, and the eight colour bytes differ from one another, so a swapped
// pair or a reversed colour shows up in a comparison. StoredTree spells out the same values as
// bytes, and the two must be changed together.
TreeInstance ColouredTree()
{
    TreeInstance tree;
    tree.position = Vector3f(0.25f, 0.5f, 0.75f);
    tree.widthScale = 1.5f;
    tree.heightScale = 2.5f;
    tree.color = ColorRGBA32(10, 20, 30, 255);
    tree.lightmapColor = ColorRGBA32(1, 2, 3, 4);
    tree.index = 7;
    return tree;
}

// A tree instance as stored in a file of the given byte order.
std::vector<uint8_t> StoredTree(bool bigEndian)
{
    std::vector<uint8_t> bytes;
    AppendFloat(bytes, 0.25f, bigEndian);
    AppendFloat(bytes, 0.5f, bigEndian);
    AppendFloat(bytes, 0.75f, bigEndian);
    AppendFloat(bytes, 1.5f, bigEndian);
    AppendFloat(bytes, 2.5f, bigEndian);
    // The colours go in as single bytes, without the bigEndian argument, because they are stored
    // as r, g, b, a in files of both orders. Only the floats and the index around them are
    // swapped.
    bytes.insert(bytes.end(), {10, 20, 30, 255, 1, 2, 3, 4});
    AppendInt(bytes, 7, bigEndian);
    return bytes;
}
}

TEST_F(TerrainDataStoredForm, A33By33HeightmapStoresItsCountHeightsAndTwoAlignBytes)
{
    TerrainData* data = NewData();
    // Given x fastest; stored z fastest, sample (x, z) at x * 33 + z.
    std::vector<int16_t> heights(33 * 33);
    // The value encodes the stored position. Sample x = 2, z = 1 is given at 1 * 33 + 2 = 35 and
    // holds (2 * 33 + 1) * 7 = 469, which must come out as stored element 67, since 67 * 7 = 469.
    // The largest, 1088 * 7 = 7616, fits an int16_t.
    for (int z = 0; z < 33; ++z)
        for (int x = 0; x < 33; ++x)
            heights[(size_t)z * 33 + x] = (int16_t)((x * 33 + z) * 7);
    data->GetHeightmap().SetHeights(33, 33, heights);
    const std::vector<uint8_t> stored = WriteValue<false>(data->GetHeightmap());

    std::vector<uint8_t> expected;
    AppendInt(expected, 1089);
    for (int i = 0; i < 33 * 33; ++i)
        AppendShort(expected, (int16_t)(i * 7));
    // The count and heights take 4 + 1089 * 2 = 2182 bytes, two short of a multiple of four, so
    // two zero bytes bring the next field to offset 2184.
    expected.push_back(0);
    expected.push_back(0);
    AppendInt(expected, 0); // m_PrecomputedError
    // Stops the test before the next line builds a range from the first expected.size() bytes,
    // which would run past the end of a shorter result.
    ASSERT_GE(stored.size(), expected.size());
    // Only the front of the stored heightmap is pinned. The fields after the error count are left
    // out of the comparison.
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + (long)expected.size()), expected);
    // Checks the sum itself: the count, 1089 * 2 = 2178 bytes of heights and the two align bytes.
    // The 4 taken off the expected size is the empty error array's count.
    EXPECT_EQ(4u + 2178u + 2u, expected.size() - 4u);
}

TEST_F(TerrainDataStoredForm, ADetailPatchAlignsAfterEachByteArray)
{
    DetailPatch patch;
    patch.bounds = AABB(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(4.0f, 5.0f, 6.0f));
    patch.layerIndices = {0, 2, 3};
    patch.numberOfObjects = {4, 1, 9};
    std::vector<uint8_t> expected;
    // The bounds go first, as six plain floats or 24 bytes, in the order in which they were given
    // to the AABB.
    for (float f : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f})
        AppendFloat(expected, f);
    AppendInt(expected, 3);
    // Three bytes after a four-byte count end at offset 31, so one zero follows. Without it the
    // next count would start off a four-byte boundary.
    expected.insert(expected.end(), {0, 2, 3, 0});
    AppendInt(expected, 3);
    expected.insert(expected.end(), {4, 1, 9, 0});
    EXPECT_EQ(WriteValue<false>(patch), expected);

    DetailPatch read;
    // The same hand-built bytes are read back, so the reader has to skip the padding too: if it
    // didn't, the second count would be taken from the wrong offset.
    ASSERT_TRUE(ReadValue<false>(read, expected));
    EXPECT_EQ(read.layerIndices, patch.layerIndices);
    EXPECT_EQ(read.numberOfObjects, patch.numberOfObjects);

    // Four bytes need no padding.
    DetailPatch four;
    four.layerIndices = {1, 2, 3, 4};
    // The sum is the bounds, the first count, its four bytes, and the second count, which is 0 and
    // has no elements or padding after it: 36 bytes.
    EXPECT_EQ(WriteValue<false>(four).size(), 24u + 4u + 4u + 4u);
}

TEST_F(TerrainDataStoredForm, TreeColoursKeepTheirByteOrderInEitherFileOrder)
{
    TreeInstance tree = ColouredTree();
    EXPECT_EQ(WriteValue<false>(tree), StoredTree(false));
    for (bool bigEndian : {false, true})
    {
        TreeInstance read;
        // The order is a template argument, so a run-time flag has to choose between two
        // instantiations, each fed with the bytes of its own order.
        const bool ok = bigEndian ? ReadValue<true>(read, StoredTree(true)) : ReadValue<false>(read, StoredTree(false));
        ASSERT_TRUE(ok) << bigEndian;
        EXPECT_EQ(read.color, ColorRGBA32(10, 20, 30, 255)) << bigEndian;
        EXPECT_EQ(read.lightmapColor, ColorRGBA32(1, 2, 3, 4)) << bigEndian;
        EXPECT_EQ(read.index, 7) << bigEndian;
        // A float next to the colours shows that the multi-byte fields are swapped while the
        // colour bytes are not.
        EXPECT_FLOAT_EQ(read.position.z, 0.75f) << bigEndian;
    }
}

TEST_F(TerrainDataStoredForm, TheTolerantReaderKeepsTreeColourBytesInBothByteOrders)
{
    TerrainData* source = NewData();
    source->SetTreeInstances({ColouredTree()});
    // One tree serves both passes: it describes the fields and their types, and the byte order is
    // handed to the reader separately as a flag.
    const TypeTree tree = GenerateObjectTree(*source);
    for (bool bigEndian : {false, true})
    {
        // The swapped form is written by calling Transfer directly with a swapping writer, and the
        // plain one through WriteObject.
        const std::vector<uint8_t> stored = bigEndian
            ? WriteWith<true>([&](auto& write) { source->Transfer(write); })
            : WriteObject<false>(*source);
        // The colour bytes lie in the stored order in either file.
        const std::vector<uint8_t> colour = {10, 20, 30, 255, 1, 2, 3, 4};
        // Looks at the file bytes before anything is read. A writer and a reader that both
        // reversed the colours would cancel out and pass the checks on the object below.
        EXPECT_NE(std::search(stored.begin(), stored.end(), colour.begin(), colour.end()), stored.end()) << bigEndian;

        TerrainData* read = NewData();
        ASSERT_TRUE(ReadWithTree(*read, tree, stored, bigEndian ? kTransferSwapEndian : 0)) << bigEndian;
        ASSERT_EQ(read->GetTreeInstances().size(), 1u) << bigEndian;
        EXPECT_EQ(read->GetTreeInstances()[0].color, ColorRGBA32(10, 20, 30, 255)) << bigEndian;
        // The index follows the colours in the stored form, so a correct 7 shows that the reader
        // took exactly eight bytes for them and swapped what comes after.
        EXPECT_EQ(read->GetTreeInstances()[0].index, 7) << bigEndian;
    }
}

// Fills the databases with more than one kind of element and reads the result with both readers.
// Each target starts with five splat prototypes where the file has three, so a reader that only
// overwrote or appended would leave the wrong number.
TEST_F(TerrainDataStoredForm, AFullAssetRoundTripsAndArraysTakeTheStoredCounts)
{
    TerrainData* source = NewData();
    std::vector<SplatPrototype> splats(3);
    // Only the middle element differs from the defaults, which shows that elements keep their
    // places.
    splats[1].tileSize = Vector2f(4.0f, 8.0f);
    source->GetSplatDatabase().SetSplatPrototypes(splats);
    source->GetSplatDatabase().SetAlphamapResolution(256);
    DetailPrototype grass;
    grass.renderMode = 1;
    source->GetDetailDatabase().SetStoredDetailPrototypes({grass});
    DetailPatch patch;
    patch.layerIndices = {0};
    // One layer index goes with 16 * 16 = 256 object counts, in line with the 16 given to
    // SetPatchLayout below.
    patch.numberOfObjects.assign(16 * 16, 2);
    source->GetDetailDatabase().SetPatches({patch});
    source->GetDetailDatabase().SetPatchLayout(1, 16);
    source->SetTreeInstances({ColouredTree(), ColouredTree()});
    source->SetTreePrototypes({TreePrototype()});
    source->GetHeightmap().SetHeights(33, 33, std::vector<int16_t>(33 * 33, 100));
    const std::vector<uint8_t> stored = WriteObject<false>(*source);

    TerrainData* fast = NewData();
    fast->GetSplatDatabase().SetSplatPrototypes(std::vector<SplatPrototype>(5));
    ASSERT_TRUE(ReadObject<false>(*fast, stored));
    EXPECT_EQ(fast->GetSplatDatabase().GetSplatPrototypes().size(), 3u);
    EXPECT_EQ(fast->GetSplatDatabase().GetSplatPrototypes()[1].tileSize.y, 8.0f);
    EXPECT_EQ(fast->GetDetailDatabase().GetDetailPrototypes().at(0).renderMode, 1);
    EXPECT_EQ(fast->GetTreeInstances().size(), 2u);
    // Writing the copy again and comparing bytes covers the stored fields that have no check of
    // their own, such as the alphamap resolution, patches and heights.
    EXPECT_EQ(WriteObject<false>(*fast), stored);

    TerrainData* tolerant = NewData();
    tolerant->GetSplatDatabase().SetSplatPrototypes(std::vector<SplatPrototype>(5));
    // The tree comes from the source, not from the target, because it has to describe the bytes
    // being read.
    ASSERT_TRUE(ReadWithTree(*tolerant, GenerateObjectTree(*source), stored));
    EXPECT_EQ(tolerant->GetSplatDatabase().GetSplatPrototypes().size(), 3u);
    EXPECT_EQ(WriteObject<false>(*tolerant), stored);
}

// Two faults are put into one object that is otherwise valid, and waking it must report each once
// and put an empty but usable shape in place of the bad part.
TEST_F(TerrainDataStoredForm, AMalformedHeightmapOrDetailDatabaseWakesEmptyWithAnError)
{
    TerrainData* data = NewData();
    // The count agrees with the sides, 20 * 20 = 400, so it is the side of 20 that is turned down,
    // not a mismatch of lengths.
    data->GetHeightmap().SetHeights(20, 20, std::vector<int16_t>(400, 5));
    DetailPatch patch;
    patch.layerIndices = {0, 1};
    // Two layers at 16 * 16 counts each would need 512 object counts. Three cannot match the
    // layout.
    patch.numberOfObjects.assign(3, 1);
    data->GetDetailDatabase().SetPatches({patch});
    data->GetDetailDatabase().SetPatchLayout(1, 16);
    // Capturing starts after the setters, so only messages from the wake-up are counted.
    LogCapture log;
    data->AwakeFromLoad(kAwakeLoadedFromDisk);
    // One message is for the heightmap and one for the detail database, both naming the asset.
    EXPECT_EQ(log.Count("terrain data 'Hills'"), 2);
    EXPECT_EQ(data->GetHeightmap().GetWidth(), 33);
    EXPECT_EQ(data->GetHeightmap().GetHeights().size(), 33u * 33u);
    // The replacement heightmap comes with derived arrays of matching size. Five errors fit a side
    // of 33: 2 * 2 patches of 16 cells and the one above them. The bounds hold two values for
    // each, hence 10 on the next line.
    EXPECT_EQ(data->GetHeightmap().GetPrecomputedError().size(), 5u);
    EXPECT_EQ(data->GetHeightmap().GetMinMaxPatchHeights().size(), 10u);
    EXPECT_TRUE(data->GetDetailDatabase().GetPatches().empty());
    EXPECT_EQ(data->GetDetailDatabase().GetPatchCount(), 0);
}

namespace
{
// Searches direct children only, so a deeper node is reached by nesting calls. On a missing name
// it records a failure and returns the node it was given, which keeps the reference valid and lets
// the nested calls run on.
TypeTree& Child(TypeTree& node, const char* name)
{
    for (TypeTree& child : node.m_Children)
    {
        if (child.m_Name == name)
            return child;
    }
    ADD_FAILURE() << "no node " << name;
    return node;
}

// Takes the first direct child of that name out of the tree. The tree's sizes and numbering are
// not touched here, so callers run Renumber once they have finished removing.
void Remove(TypeTree& node, const char* name)
{
    for (TypeTree::iterator i = node.m_Children.begin(); i != node.m_Children.end(); ++i)
    {
        if (i->m_Name == name)
        {
            // The range to remove ends before its second iterator, so a copy moved one step on
            // takes out exactly one child.
            TypeTree::iterator next = i;
            RemoveFromTypeTree(node, i, ++next);
            // Leaves at once, because the loop's iterator points at the removed child and must not
            // be advanced.
            return;
        }
    }
    ADD_FAILURE() << "no node " << name;
}

// Computes the byte sizes anew after a node has been removed, with the counter starting from 0 at
// the root. Without it the parents would still describe the larger layout.
void Renumber(TypeTree& tree)
{
    int counter = 0;
    RecalculateTypeTreeByteSize(tree, counter);
}

// The offset of a little-endian int32 of the given value in the bytes.
size_t OffsetOfInt(const std::vector<uint8_t>& bytes, int32_t value)
{
    std::vector<uint8_t> pattern;
    AppendInt(pattern, value);
    // Finds the first match at any offset, aligned or not, so the value searched for has to be one
    // that occurs nowhere earlier in the bytes. A missing value records a failure and yields the
    // size of the whole array.
    const auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    EXPECT_NE(at, bytes.end());
    return (size_t)(at - bytes.begin());
}
}

// Builds a file of the older version by writing the current form, then cutting the same field out
// of both the bytes and the type tree. The two cuts must agree, or the reader would run out of
// step with the data.
TEST_F(TerrainDataStoredForm, AVersion1DetailPrototypeUsesItsMeshWhenThePrototypeCanBeFound)
{
    // Any live object with an instance ID will do here: the test depends on whether the reference
    // can be resolved, and the other pass uses ID 0, which resolves to nothing.
    TerrainData* prefabStandIn = NewData();
    for (bool found : {true, false})
    {
        TerrainData* source = NewData();
        DetailPrototype prototype;
        prototype.prototype = PPtr<Korva::GameObject>(found ? prefabStandIn->GetInstanceID() : 0);
        // A marker, not a real mode: four equal bytes that OffsetOfInt can find, which stand out
        // from the small numbers around them.
        prototype.renderMode = 0x3C3C3C3C;
        source->GetDetailDatabase().SetStoredDetailPrototypes({prototype});
        std::vector<uint8_t> stored = WriteObject<false>(*source);
        // Version 1 has no "usePrototypeMesh": the int after "renderMode" goes.
        const size_t renderMode = OffsetOfInt(stored, 0x3C3C3C3C);
        // Skips the four bytes of the marker and removes the four after it: with the marker at
        // offset 100, bytes 104 to 107 go.
        stored.erase(stored.begin() + (long)renderMode + 4, stored.begin() + (long)renderMode + 8);
        TypeTree tree = GenerateObjectTree(*source);
        TypeTree& element = Child(Child(Child(Child(tree, "m_DetailDatabase"), "m_DetailPrototypes"), "Array"), "data");
        // The conversion is tested only if the current version is 2. When the version is raised,
        // the test stops here instead of converting from a form it did not mean to build.
        ASSERT_EQ(element.m_Version, 2);
        element.m_Version = 1;
        Remove(element, "usePrototypeMesh");
        Renumber(tree);

        TerrainData* read = NewData();
        ASSERT_TRUE(ReadWithTree(*read, tree, stored)) << found;
        ASSERT_EQ(read->GetDetailDatabase().GetDetailPrototypes().size(), 1u);
        // The field is absent from the bytes, so its value has to be derived: 1 when the prototype
        // resolves and 0 when it does not.
        EXPECT_EQ(read->GetDetailDatabase().GetDetailPrototypes()[0].usePrototypeMesh, found ? 1 : 0);
        // Checks the field directly before the cut, which would be wrong if the bytes and the tree
        // had come apart.
        EXPECT_EQ(read->GetDetailDatabase().GetDetailPrototypes()[0].renderMode, 0x3C3C3C3C);
    }
}

// A field that the stored tree lacks must leave the object's own value alone instead of clearing
// it.
TEST_F(TerrainDataStoredForm, ATolerantReadWithoutThePreloadListKeepsTheList)
{
    TerrainData* source = NewData();
    // An empty list is stored as its count alone, so exactly four bytes have to be cut out below.
    source->GetDetailDatabase().SetPreloadTextureAtlasData({});
    source->GetDetailDatabase().SetPatchLayout(0x2D2D2D2D, 16);
    std::vector<uint8_t> stored = WriteObject<false>(*source);
    // The heightmap is stored last, so the total size less the heightmap's own size is the offset
    // where it starts. The list's count is the four bytes just before that.
    const size_t heightmap = stored.size() - WriteValue<false>(source->GetHeightmap()).size();
    stored.erase(stored.begin() + (long)heightmap - 4, stored.begin() + (long)heightmap);
    TypeTree tree = GenerateObjectTree(*source);
    Remove(Child(tree, "m_DetailDatabase"), "m_PreloadTextureAtlasData");
    Renumber(tree);

    TerrainData* read = NewData();
    // The target gets two entries beforehand. An empty target could not tell a kept list from a
    // cleared one.
    read->GetDetailDatabase().SetPreloadTextureAtlasData({PPtr<Texture2D>(41), PPtr<Texture2D>(42)});
    ASSERT_TRUE(ReadWithTree(*read, tree, stored));
    // Shows that the rest of the detail database was read from the file, so the kept list is not
    // merely the result of a read that did nothing.
    EXPECT_EQ(read->GetDetailDatabase().GetPatchCount(), 0x2D2D2D2D);
    ASSERT_EQ(read->GetDetailDatabase().GetPreloadTextureAtlasData().size(), 2u);
    EXPECT_EQ(read->GetDetailDatabase().GetPreloadTextureAtlasData()[1].GetInstanceID(), 42);
}

// References get the IDs 1 to 11 in the order in which they are stored, so the visited IDs have to
// come out as a plain ascending list. The setters are called in another order, with the tree
// prototype before the preload list, to no effect on the result.
TEST_F(TerrainDataStoredForm, TheRemapperVisitsTheReferencesInStoredOrder)
{
    TerrainData* data = NewData();
    SplatPrototype a, b;
    a.texture = 1;
    a.normalMap = 2;
    b.texture = 3;
    b.normalMap = 4;
    data->GetSplatDatabase().SetSplatPrototypes({a, b});
    data->GetSplatDatabase().SetAlphaTextures({PPtr<Texture2D>(5), PPtr<Texture2D>(6)});
    DetailPrototype detail;
    detail.prototype = 7;
    detail.prototypeTexture = 8;
    data->GetDetailDatabase().SetStoredDetailPrototypes({detail});
    TreePrototype tree;
    tree.prefab = 9;
    data->SetTreePrototypes({tree});
    data->SetTreeInstances({ColouredTree()});
    data->GetDetailDatabase().SetPreloadTextureAtlasData({PPtr<Texture2D>(10)});
    data->GetHeightmap().SetPhysicMaterial(PPtr<PhysicMaterial>(11));

    struct Visits : GenerateIDFunctor
    {
        std::vector<int32_t> ids;
        std::vector<int32_t> flags;
        int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) override
        {
            ids.push_back(oldInstanceID);
            // Keeps the hidden-field bit and drops the others, so the comparison below does not
            // depend on further flags a reference may carry.
            flags.push_back((int32_t)metaFlags & kMetaHiddenField);
            // Returns a changed ID in both passes. Whether it reaches the object depends on the
            // remapper alone.
            return oldInstanceID + 100;
        }
    } visits;
    // With false as its second argument the remapper only looks: the functor's answers are
    // dropped, and the material still has ID 11 afterwards.
    RemapPPtrTransfer look(0, false);
    look.SetGenerateIDFunctor(&visits);
    data->VirtualRedirectTransfer(look);
    EXPECT_EQ(visits.ids, (std::vector<int32_t> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Eleven equal entries, one for each visit: the hidden flag is expected on every reference.
    EXPECT_EQ(visits.flags, std::vector<int32_t>(11, (int32_t)kMetaHiddenField));
    EXPECT_EQ(data->GetHeightmap().GetDefaultPhysicMaterial().GetInstanceID(), 11);

    visits.ids.clear();
    // With true the answers are written back, so 4 becomes 104, 9 becomes 109 and 11 becomes 111.
    RemapPPtrTransfer write(0, true);
    write.SetGenerateIDFunctor(&visits);
    data->VirtualRedirectTransfer(write);
    EXPECT_EQ(data->GetSplatDatabase().GetSplatPrototypes()[1].normalMap.GetInstanceID(), 104);
    EXPECT_EQ(data->GetTreePrototypes()[0].prefab.GetInstanceID(), 109);
    EXPECT_EQ(data->GetHeightmap().GetDefaultPhysicMaterial().GetInstanceID(), 111);
}

// Other objects (a navigation agent's height query) read the heights before the terrain data
// wakes, so the shape is checked as it is read.
TEST_F(TerrainDataStoredForm, AHeightmapWhoseShapeDisagreesWithItsSamplesIsFlatAsSoonAsItIsRead)
{
    struct Row
    {
        const char* name;
        int width, height;
    };
    // The file holds 33 * 33 = 1089 samples in each row, and the sides disagree in different ways:
    // 33 * 4097 = 135201 is too many, 33 * (2^31 - 1) does not fit 32 bits, and the last two give
    // 0 and -33.
    for (const Row& row : {Row {"height 4097", 33, 4097}, Row {"height 2^31-1", 33, 2147483647}, Row {"width 0", 0, 33}, Row {"width -1", -1, 33}})
    {
        StoredTerrainData stored;
        stored.m_Name = "Hills";
        stored.m_Heightmap.m_Width = row.width;
        stored.m_Heightmap.m_Height = row.height;
        // The samples are not zero, so the height of 0 expected at the end can come only from the
        // replacement and not from the file's data.
        stored.m_Heightmap.m_Heights.assign(33 * 33, 1000);
        // Written from the plain stored structure, which can hold sides that disagree with the
        // samples, and then read as a real object.
        const std::vector<uint8_t> bytes = WriteValue<false>(stored);
        TerrainData* data = NewData();
        LogCapture log;
        ASSERT_TRUE(ReadObject<false>(*data, bytes)) << row.name;
        // AwakeFromLoad is not called in this test, so the single message and the flat shape come
        // from the read itself.
        EXPECT_EQ(log.Count("the heightmap of terrain data 'Hills' is malformed"), 1) << row.name;
        const Heightmap& heightmap = data->GetHeightmap();
        EXPECT_EQ(heightmap.GetWidth(), 33) << row.name;
        EXPECT_EQ(heightmap.GetHeight(), 33) << row.name;
        EXPECT_EQ(heightmap.GetInterpolatedHeight(0.5f, 0.5f), 0.0f) << row.name;
    }
}

TEST_F(TerrainDataStoredForm, HeightsOutsideTheTerrainOrOfNoPositionHoldTheEdge)
{
    TerrainData* data = NewData();
    std::vector<int16_t> heights(33 * 33, 0);
    // Only the near corner is raised, so a position held to the wrong edge gives a different
    // height.
    heights[0] = Heightmap::kMaxHeight;
    data->GetHeightmap().SetHeights(33, 33, heights);
    const Heightmap& heightmap = data->GetHeightmap();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // NaN compares false with everything, so ordinary range checks let it through. It is expected
    // to land on the near edge in both directions.
    EXPECT_EQ(heightmap.GetInterpolatedHeight(nan, nan), heightmap.GetHeight(0, 0));
    EXPECT_EQ(heightmap.GetInterpolatedHeight(-infinity, -1e30f), heightmap.GetHeight(0, 0));
    // 32 is the last sample of a side of 33. Infinity and a finite value far too large for an int
    // must both end there.
    EXPECT_EQ(heightmap.GetInterpolatedHeight(infinity, 1e30f), heightmap.GetHeight(32, 32));
}

TEST_F(TerrainDataStoredForm, LoadedAssetsOfEveryShapeWakeConsistent)
{
    // The shapes the data file fuzz target's seed holds.
    const char* text =
        "terrain 30 name \"sound\" patchcount 1 patches 1\n"
        "terrain 31 name \"short heights\" heights 1000\n"
        "terrain 32 name \"odd side\" side 40 heights 1600\n"
        "terrain 33 name \"few errors\" errors 4 minmax 3\n"
        "terrain 34 name \"patch count\" patchcount 2 patches 3\n"
        "terrain 35 name \"patch objects\" patchcount 1 patches 1 layers 2 objects 7 trees 3\n";
    // The text is parsed once and the description used for both byte orders, with only the option
    // changed between passes.
    DataFileDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataFileDescription(text, description, error)) << error;
    DataFileDescription bad;
    // A key without its value and the key "width" are both turned down, so a slip in the text
    // above would fail to parse instead of quietly describing a different asset.
    EXPECT_FALSE(ParseDataFileDescription("terrain 1 side\n", bad, error));
    EXPECT_FALSE(ParseDataFileDescription("terrain 1 width 3\n", bad, error));
    // Says which half of each asset is expected to survive the load. No row has both halves bad,
    // so a fault in one must leave the other untouched.
    struct Row
    {
        int pathID;
        bool heightmapSound, detailsSound;
    };
    for (bool bigEndian : {false, true})
    {
        description.options.bigEndian = bigEndian;
        DataFileBuilder builder(description.options);
        AddDescribedObjects(description, builder);
        // Each byte order gets its own file name, so the second pass cannot be answered from the
        // first one's stream.
        const std::string name = std::string("terrains-") + (bigEndian ? "big" : "little") + ".assets";
        ASSERT_TRUE(builder.WriteToFile(name));
        // Heights fail by count (1000 instead of 1089), by side (40 * 40 = 1600 agrees, but 40 is
        // no valid side) and by short error and bounds arrays. Details fail by 3 patches for a
        // count of 2, and by 7 object counts for two layers.
        for (const Row& row : {Row {30, true, true}, Row {31, false, true}, Row {32, false, true}, Row {33, false, true},
                 Row {34, true, false}, Row {35, true, false}})
        {
            LogCapture log;
            // Capturing has to begin before this line, since looking the object up is what loads
            // and wakes it.
            TerrainData* data = dynamic_instanceID_cast<TerrainData*>(GetPersistentManager().GetInstanceIDFromPathAndFileID(name.c_str(), row.pathID));
            const std::string logged = log.Stop();
            ASSERT_NE(data, nullptr) << row.pathID << logged;
            const Heightmap& map = data->GetHeightmap();
            EXPECT_EQ(log.Count("is malformed"), row.heightmapSound ? 0 : 1) << row.pathID << bigEndian << logged;
            EXPECT_EQ(log.Count("do not match their stored layout"), row.detailsSound ? 0 : 1) << row.pathID << bigEndian << logged;
            EXPECT_EQ(map.GetWidth(), 33);
            ASSERT_EQ(map.GetHeights().size(), 33u * 33u);
            // Sample 500 is 100 in an intact heightmap and 0 in one replaced by a flat map.
            EXPECT_EQ(map.GetHeights()[500], row.heightmapSound ? 100 : 0) << row.pathID;
            EXPECT_EQ(map.GetPrecomputedError().size(), 5u);
            // Only asset 30 keeps a patch: 31 to 33 describe none, and those of 34 and 35 are
            // dropped with the rest of their detail data.
            EXPECT_EQ(data->GetDetailDatabase().GetPatches().size(), row.pathID == 30 ? 1u : 0u) << row.pathID;
            UnloadObject(data);
        }
        // The stream is closed before its file is deleted, as an open file cannot be removed on
        // every platform.
        GetPersistentManager().UnloadStream(name.c_str());
        std::remove(name.c_str());
    }
}

// Each reader must allocate the heights so that the memory profiler counts them as belonging to
// the terrain data. The test measures this as growth of the object's related memory across one
// read.
TEST_F(TerrainDataStoredForm, TheArraysEveryReaderReadsAreChargedToTheAsset)
{
#if defined(KORVA_SYSTEM_ALLOCATOR)
    GTEST_SKIP() << "global new is the C++ runtime's in this build: the arrays are charged to nobody";
#endif
    TerrainData* source = NewData();
    source->GetHeightmap().SetResolution(129);
    const TypeTree tree = GenerateObjectTree(*source);
    const std::vector<uint8_t> little = WriteObject<false>(*source);
    const std::vector<uint8_t> big = WriteWith<true>([&](auto& write) { source->Transfer(write); });
    // The heights alone, without the errors and bounds.
    const size_t heights = 129u * 129u * sizeof(int16_t);
    // Wraps the four ways to read in one signature: fast or tolerant, each with and without
    // swapping. The lambdas refer to the buffers and the tree above, which outlive them.
    struct Reader
    {
        const char* name;
        std::function<bool(TerrainData&)> read;
    };
    const Reader readers[] = {
        {"fast", [&](TerrainData& data) { return ReadObject<false>(data, little); }},
        {"fast, swapping", [&](TerrainData& data) { return ReadObject<true>(data, big); }},
        {"tolerant", [&](TerrainData& data) { return ReadWithTree(data, tree, little); }},
        {"tolerant, swapping", [&](TerrainData& data) { return ReadWithTree(data, tree, big, kTransferSwapEndian); }},
    };
    for (const Reader& reader : readers)
    {
        TerrainData* data = NewData();
        // Measured for each new object just before its read, so that what the object is charged
        // with from its creation does not count.
        const size_t before = MemoryProfiler::s_MemoryProfiler->GetRelatedMemorySize(data);
        ASSERT_TRUE(reader.read(*data)) << reader.name;
        ASSERT_EQ(data->GetHeightmap().GetHeights().size(), 129u * 129u) << reader.name;
        // A lower bound, because the read fills other arrays as well. The heights alone are 129 *
        // 129 * 2 = 33282 bytes.
        EXPECT_GE(MemoryProfiler::s_MemoryProfiler->GetRelatedMemorySize(data), before + heights) << reader.name;
    }
}
