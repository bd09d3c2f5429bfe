// Tests of the stored property sheet: merging a shader's declared defaults into it, assigning
// its values to a runtime sheet in either colour space, taking another sheet's entries, and its
// stored form (type tree, byte order, a name stored twice, reference remapping).
#include "Runtime/Shaders/KorvaPropertySheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Shaders/ShaderTestFixtures.h"

using Tintcraft::FastPropertyName;
using Tintcraft::PropertySheet;

namespace
{
// Exercises the stored sheet alone and against runtime sheets. The stored side is filled straight
// through its public maps, DeclareDefaults stands for the shader's side, and ContentOf turns a
// stored sheet into a plain copy that can be compared and printed. The tests of the stored form
// run the sheet's Transfer with different transfer classes: one builds a type tree, others write
// and read bytes, and one renumbers references. Where a sheet cannot produce the bytes itself,
// AppendName and AppendFloat build them by hand.
typedef TintcraftFixture StoredSheetTest;

// What a stored sheet holds, by name text, so that sheets compare whatever order their names
// were interned in.
struct SheetContent
{
    std::map<std::string, float> floats;
    std::map<std::string, std::vector<float> > colors;
    // Scale, offset, then the texture's instance ID.
    std::map<std::string, std::vector<float> > textures;

    // Floats are compared exactly, which suits values that are only copied; results of a colour
    // conversion are checked with a tolerance in their own test.
    bool operator==(const SheetContent& other) const { return floats == other.floats && colors == other.colors && textures == other.textures; }
};

SheetContent ContentOf(const KorvaPropertySheet& sheet)
{
    SheetContent content;
    for (const auto& [name, value] : sheet.m_Floats)
        content.floats[name.GetName()] = value;
    for (const auto& [name, value] : sheet.m_Colors)
        content.colors[name.GetName()] = { value.r, value.g, value.b, value.a };
    // The instance ID is held as a float beside the placement so that one vector describes the
    // entry. Floats hold whole numbers exactly up to 16777216, far above the IDs compared here.
    for (const auto& [name, value] : sheet.m_TexEnvs)
        content.textures[name.GetName()] = { value.m_Scale.x, value.m_Scale.y, value.m_Offset.x, value.m_Offset.y, (float)value.m_Texture.GetInstanceID() };
    return content;
}

// GoogleTest finds this function by argument-dependent lookup and uses it in failure messages, so
// it has to stay in the namespace of SheetContent.
void PrintTo(const SheetContent& content, std::ostream* out)
{
    for (const auto& [name, value] : content.floats)
        *out << name << "=" << value << " ";
    for (const auto& [name, value] : content.colors)
        *out << name << "=(" << value[0] << "," << value[1] << "," << value[2] << "," << value[3] << ") ";
    for (const auto& [name, value] : content.textures)
        *out << name << "=[" << value[0] << "," << value[1] << "," << value[2] << "," << value[3] << " #" << value[4] << "] ";
}

// The sheet a shader declaring a float, a colour and a texture holds as its defaults.
void DeclareDefaults(PropertySheet& defaults)
{
    defaults.SetFloat(FastPropertyName("_Cutoff"), 0.5f);
    defaults.SetVector(FastPropertyName("_Color"), 1.0f, 1.0f, 1.0f, 1.0f);
    // The tag is what makes AssignDefinedPropertiesTo convert this vector between colour spaces;
    // an untagged vector is copied as it is.
    defaults.SetColorTag(FastPropertyName("_Color"));
    // Adding the texture also adds its companion vectors, such as "_MainTex_ST", to the sheet's
    // vector map.
    defaults.AddTextureProperty(FastPropertyName("_MainTex"), Tintcraft::TexEnv(kTexDim2D, "white", nullptr, kTexGenDisabled));
}

KorvaStoredColor Color(float r, float g, float b, float a)
{
    return KorvaStoredColor(ColorRGBAf(r, g, b, a));
}

// Every node below the root as "path type flags", depth first; the alignment flags, which the
// type-tree generator sets for every string and container alike, are left out.
void DescribeTree(const TypeTree& node, const std::string& path, std::vector<std::string>& out)
{
    // The root itself is not listed. A parent comes before its children and siblings keep their
    // stored order, so the result also pins the order of the fields.
    for (const TypeTree& child : node.m_Children)
    {
        const std::string childPath = path + "/" + child.m_Name.c_str();
        const int flags = child.m_MetaFlag & ~(kMetaAlignAfter | kMetaChildAligned);
        out.push_back(childPath + " " + child.m_Type.c_str() + " " + std::to_string(flags));
        DescribeTree(child, childPath, out);
    }
}

// Writes a name in its stored form: a 4-byte length, the characters without a terminator, then
// zeros up to a multiple of four. "_Color" has 6 characters and gets 2 zeros, while a name of 12
// gets none. The padding counts from the start of the vector, so the vector must hold the stream
// from its first byte.
void AppendName(std::vector<uint8_t>& bytes, const char* name)
{
    const int32_t length = (int32_t)strlen(name);
    ObjectTransferTest::AppendInt(bytes, length);
    bytes.insert(bytes.end(), name, name + length);
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

void AppendFloat(std::vector<uint8_t>& bytes, float value)
{
    // The bit pattern is copied, not the number converted: 1.0f is appended as 0x3F800000, not as
    // the integer 1.
    int32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    ObjectTransferTest::AppendInt(bytes, bits);
}

// Records the IDs it is asked about and answers with a different one, so a test can check both
// which references were visited and that the answer was written back.
class RenumberingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        visited.push_back(oldInstanceID);
        return oldInstanceID + 1000;
    }
    std::vector<int32_t> visited;
};
}

TEST_F(StoredSheetTest, MergingDefaultsAddsWhatIsDeclaredButNotTheTextureCompanions)
{
    PropertySheet defaults;
    DeclareDefaults(defaults);
    // Without the companion in the defaults, the check that the merge leaves it out would pass
    // without testing anything.
    ASSERT_NE(defaults.FindVector(FastPropertyName("_MainTex_ST")), nullptr) << "the companions are vectors of the sheet";

    KorvaPropertySheet stored;
    EXPECT_TRUE(stored.AddNewTintcraftProps(defaults));
    SheetContent expected;
    expected.floats = { { "_Cutoff", 0.5f } };
    expected.colors = { { "_Color", { 1, 1, 1, 1 } } };
    // The scale of one and offset of zero come from the declared texture's matrix, and the last
    // zero is the null reference, since the merge takes no texture from the defaults.
    expected.textures = { { "_MainTex", { 1, 1, 0, 0, 0 } } };
    EXPECT_EQ(ContentOf(stored), expected);
    EXPECT_FALSE(stored.AddNewTintcraftProps(defaults)) << "nothing is left to add";

    // What is stored already keeps its value, and what the shader does not declare stays.
    KorvaPropertySheet authored;
    authored.m_Floats[FastPropertyName("_Cutoff")] = 0.25f;
    authored.m_Floats[FastPropertyName("_Retired")] = 3.0f;
    // The call still returns true although the float was already stored, because the colour and
    // the texture were added.
    EXPECT_TRUE(authored.AddNewTintcraftProps(defaults));
    EXPECT_EQ(ContentOf(authored).floats, (std::map<std::string, float> { { "_Cutoff", 0.25f }, { "_Retired", 3.0f } }));
}

TEST_F(StoredSheetTest, ADeclaredTextureMatrixGivesTheStoredTilingAndOffset)
{
    Tintcraft::TexEnv declared(kTexDim2D, "white", nullptr, kTexGenDisabled);
    Matrix4x4f matrix = Matrix4x4f::identity;
    // Four different numbers go into the elements the merge reads, so swapping the axes, or scale
    // with offset, would show.
    matrix.m_Data[0] = 2.0f;
    matrix.m_Data[5] = 3.0f;
    matrix.m_Data[12] = 0.25f;
    matrix.m_Data[13] = 0.5f;
    declared.SetTextureMatrix(matrix);
    PropertySheet defaults;
    defaults.AddTextureProperty(FastPropertyName("_TiledTex"), declared);

    KorvaPropertySheet stored;
    stored.AddNewTintcraftProps(defaults);
    // If the entry were missing, operator[] would give an empty vector and the comparison would
    // fail rather than read past anything.
    EXPECT_EQ(ContentOf(stored).textures["_TiledTex"], (std::vector<float> { 2, 3, 0.25f, 0.5f, 0 }));
}

TEST_F(StoredSheetTest, StoredValuesReachOnlyDeclaredPropertiesColoursInTheActiveSpace)
{
    const struct
    {
        const char* space;
        bool linear;
        float green;
    } rows[] = {
        { "gamma", false, 0.5f },
        // ((0.5 + 0.055) / 1.055) ^ 2.4
        { "linear", true, 0.21404114f },
    };
    for (const auto& row : rows)
    {
        // Only the linear row creates the scope object. It is destroyed at the end of the
        // iteration, so it does not reach into another row.
        std::unique_ptr<LinearColorSpaceScope> linear(row.linear ? new LinearColorSpaceScope() : nullptr);
        PropertySheet sheet;
        DeclareDefaults(sheet);
        // Declared without a colour tag, so this vector has to arrive unchanged in both rows.
        sheet.SetVector(FastPropertyName("_Offset"), 0, 0, 0, 0);
        KorvaPropertySheet stored;
        // The sRGB curve maps 0 and 1 to themselves, so only green shows the conversion. Alpha is
        // also 0.5, so converting it by mistake would show too.
        stored.m_Colors[FastPropertyName("_Color")] = Color(1.0f, 0.5f, 0.0f, 0.5f);
        // Not colour-tagged: never converted.
        stored.m_Colors[FastPropertyName("_Offset")] = Color(0.5f, 0.5f, 0.5f, 0.5f);
        stored.m_Floats[FastPropertyName("_Cutoff")] = 0.75f;
        stored.m_Floats[FastPropertyName("_Undeclared")] = 9.0f;
        // Taken before the assignment, so the last check of the row can show that the call leaves
        // its source alone.
        const SheetContent before = ContentOf(stored);

        stored.AssignDefinedPropertiesTo(sheet);
        const Vector4f& color = sheet.GetVector(FastPropertyName("_Color"));
        EXPECT_FLOAT_EQ(color.x, 1.0f) << row.space;
        EXPECT_NEAR(color.y, row.green, 1e-6f) << row.space;
        EXPECT_FLOAT_EQ(color.z, 0.0f) << row.space;
        EXPECT_FLOAT_EQ(color.w, 0.5f) << row.space << ": alpha is never converted";
        EXPECT_FLOAT_EQ(sheet.GetVector(FastPropertyName("_Offset")).y, 0.5f) << row.space;
        EXPECT_FLOAT_EQ(sheet.GetFloat(FastPropertyName("_Cutoff")), 0.75f) << row.space;
        EXPECT_FALSE(sheet.HasProperty(FastPropertyName("_Undeclared"))) << row.space;
        EXPECT_EQ(ContentOf(stored), before) << row.space << ": the stored sheet is not changed";
    }
}

TEST_F(StoredSheetTest, AStoredTextureThatResolvesToNothingClearsTheBindingButKeepsItsPlacement)
{
    PropertySheet sheet;
    DeclareDefaults(sheet);
    const FastPropertyName mainTex("_MainTex");
    TestTexture bound(kTexDim2D, 7, 4, 4);
    sheet.SetTexture(mainTex, &bound);
    // Proves that the binding works before the loop, so a texture ID of 0 afterwards means that it
    // was cleared.
    ASSERT_EQ(sheet.GetTexEnv(mainTex)->GetTextureID(), 7u);

    // A null reference, and one to an object that exists nowhere.
    for (int instanceID : { 0, 987654 })
    {
        KorvaPropertySheet stored;
        KorvaTexEnv& texEnv = stored.m_TexEnvs[mainTex];
        texEnv.m_Scale = Vector2f(2.0f, 3.0f);
        texEnv.m_Offset = Vector2f(0.5f, 0.25f);
        texEnv.m_Texture = PPtr<Texture>(instanceID);
        // Bound again for each reference, because the pass before has already cleared it and the
        // second case would otherwise test nothing.
        sheet.SetTexture(mainTex, &bound);
        stored.AssignDefinedPropertiesTo(sheet);
        const Tintcraft::TexEnv* runtime = sheet.GetTexEnv(mainTex);
        EXPECT_EQ(runtime->GetTextureID(), 0u) << instanceID;
        EXPECT_EQ(runtime->GetTexture(), nullptr) << instanceID;
        // The companion vector holds the scale in x and y and the offset in z and w, so it follows
        // the stored placement even though no texture is bound.
        const Vector4f& scaleOffset = *sheet.FindVector(FastPropertyName("_MainTex_ST"));
        EXPECT_EQ(scaleOffset, Vector4f(2.0f, 3.0f, 0.5f, 0.25f)) << instanceID;
    }
}

TEST_F(StoredSheetTest, TakingAnotherSheetsEntriesKeepsEveryValueAlreadyHeld)
{
    KorvaPropertySheet target;
    target.m_Colors[FastPropertyName("_Color")] = Color(0, 0, 1, 1);
    // operator[] creates the entry with its defaults, so offset and texture stay at zero and the
    // expected entry is { 4, 4, 0, 0, 0 }.
    target.m_TexEnvs[FastPropertyName("_MainTex")].m_Scale = Vector2f(4, 4);
    KorvaPropertySheet source;
    source.m_Colors[FastPropertyName("_Color")] = Color(1, 0, 0, 1);
    source.m_TexEnvs[FastPropertyName("_MainTex")].m_Scale = Vector2f(8, 8);
    // The reference stays valid while more entries are added, because std::map does not move its
    // elements on insertion.
    KorvaTexEnv& detail = source.m_TexEnvs[FastPropertyName("_DetailTex")];
    detail.m_Scale = Vector2f(2, 2);
    detail.m_Offset = Vector2f(0.5f, 0.5f);
    detail.m_Texture = PPtr<Texture>(42);
    source.m_Floats[FastPropertyName("_Glossiness")] = 0.3f;

    // The merge works by whole entries: "_MainTex" keeps its scale of 4 and takes nothing from the
    // source's entry, while "_DetailTex" arrives with scale, offset and reference together.
    target.AddNewSerializedProps(source);
    SheetContent expected;
    expected.floats = { { "_Glossiness", 0.3f } };
    expected.colors = { { "_Color", { 0, 0, 1, 1 } } };
    expected.textures = { { "_MainTex", { 4, 4, 0, 0, 0 } }, { "_DetailTex", { 2, 2, 0.5f, 0.5f, 42 } } };
    EXPECT_EQ(ContentOf(target), expected);
}

TEST_F(StoredSheetTest, TheStoredFormNamesItsFieldsAndFlagsAsStoredFilesHaveThem)
{
    KorvaPropertySheet sheet;
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &sheet, (int)sizeof(sheet));
    // Transfer describes only the fields, so the root node has to be opened before it and closed
    // after it.
    proxy.BeginTransfer("Base", KorvaPropertySheet::GetTypeString(), nullptr, kNoTransferFlags);
    sheet.Transfer(proxy);
    proxy.EndTransfer();
    EXPECT_EQ(tree.m_Version, 2);
    std::vector<std::string> nodes;
    DescribeTree(tree, "", nodes);
    const int compact = kMetaCompactValue;
    const std::string hiddenCompact = std::to_string(compact | kMetaHiddenField);
    // The list follows the order of the Transfer calls, not the order in memory: textures, floats,
    // colours, and within a texture the reference before scale and offset. The parts of a scale or
    // offset carry the compact flag alone, while the channels of a colour are hidden as well. A
    // change to this list means a change to the stored form.
    const std::vector<std::string> expected = {
        "/m_TexEnvs map 0",
        "/m_TexEnvs/Array Array 0",
        "/m_TexEnvs/Array/size int 0",
        "/m_TexEnvs/Array/data pair 0",
        "/m_TexEnvs/Array/data/first FastPropertyName 0",
        "/m_TexEnvs/Array/data/first/name string 0",
        "/m_TexEnvs/Array/data/first/name/Array Array 1",
        "/m_TexEnvs/Array/data/first/name/Array/size int 1",
        "/m_TexEnvs/Array/data/first/name/Array/data char 1",
        "/m_TexEnvs/Array/data/second KorvaTexEnv 0",
        "/m_TexEnvs/Array/data/second/m_Texture PPtr<Texture> 0",
        "/m_TexEnvs/Array/data/second/m_Texture/m_FileID int 1",
        "/m_TexEnvs/Array/data/second/m_Texture/m_PathID int 1",
        "/m_TexEnvs/Array/data/second/m_Scale Vector2f " + std::to_string(compact),
        "/m_TexEnvs/Array/data/second/m_Scale/x float " + std::to_string(compact),
        "/m_TexEnvs/Array/data/second/m_Scale/y float " + std::to_string(compact),
        "/m_TexEnvs/Array/data/second/m_Offset Vector2f " + std::to_string(compact),
        "/m_TexEnvs/Array/data/second/m_Offset/x float " + std::to_string(compact),
        "/m_TexEnvs/Array/data/second/m_Offset/y float " + std::to_string(compact),
        "/m_Floats map 0",
        "/m_Floats/Array Array 0",
        "/m_Floats/Array/size int 0",
        "/m_Floats/Array/data pair 0",
        "/m_Floats/Array/data/first FastPropertyName 0",
        "/m_Floats/Array/data/first/name string 0",
        "/m_Floats/Array/data/first/name/Array Array 1",
        "/m_Floats/Array/data/first/name/Array/size int 1",
        "/m_Floats/Array/data/first/name/Array/data char 1",
        "/m_Floats/Array/data/second float 0",
        "/m_Colors map 0",
        "/m_Colors/Array Array 0",
        "/m_Colors/Array/size int 0",
        "/m_Colors/Array/data pair 0",
        "/m_Colors/Array/data/first FastPropertyName 0",
        "/m_Colors/Array/data/first/name string 0",
        "/m_Colors/Array/data/first/name/Array Array 1",
        "/m_Colors/Array/data/first/name/Array/size int 1",
        "/m_Colors/Array/data/first/name/Array/data char 1",
        "/m_Colors/Array/data/second ColorRGBA " + std::to_string(compact),
        "/m_Colors/Array/data/second/r float " + hiddenCompact,
        "/m_Colors/Array/data/second/g float " + hiddenCompact,
        "/m_Colors/Array/data/second/b float " + hiddenCompact,
        "/m_Colors/Array/data/second/a float " + hiddenCompact,
    };
    EXPECT_EQ(nodes, expected);
}

TEST_F(StoredSheetTest, ASheetReadsBackInEitherByteOrder)
{
    KorvaPropertySheet written;
    // The fractions used here are sums of powers of two, which a float holds exactly, though the
    // round trip would have to keep any bits.
    written.m_Floats[FastPropertyName("_Shininess")] = 0.078125f;
    written.m_Colors[FastPropertyName("_SpecColor")] = Color(0.5f, 0.5f, 0.5f, 1.0f);
    KorvaTexEnv& texEnv = written.m_TexEnvs[FastPropertyName("_BumpMap")];
    texEnv.m_Scale = Vector2f(2, 2);
    texEnv.m_Offset = Vector2f(0.125f, 0.25f);
    texEnv.m_Texture = PPtr<Texture>(17);

    // The template argument selects swapped byte order, and writer and reader must agree on it.
    dynamic_array<uint8_t> native = SerializeTest::WriteToBytes<false>(written);
    KorvaPropertySheet readNative;
    // An entry that is not in the bytes: if reading merged into the map instead of replacing its
    // content, this name would survive and the comparison would fail.
    readNative.m_Floats[FastPropertyName("_Stale")] = 1.0f;
    ASSERT_TRUE(SerializeTest::ReadFromBytes<false>(readNative, native));
    EXPECT_EQ(ContentOf(readNative), ContentOf(written)) << "reading a map first empties it";

    dynamic_array<uint8_t> swapped = SerializeTest::WriteToBytes<true>(written);
    // Shows that swapping really changed the bytes; otherwise the second read would only repeat
    // the first.
    EXPECT_NE(SerializeTest::ToVector(swapped), SerializeTest::ToVector(native));
    KorvaPropertySheet readSwapped;
    ASSERT_TRUE(SerializeTest::ReadFromBytes<true>(readSwapped, swapped));
    EXPECT_EQ(ContentOf(readSwapped), ContentOf(written));
}

TEST_F(StoredSheetTest, ANameStoredTwiceInOneMapLoadsItsFirstValue)
{
    // A map cannot hold one name twice, so no sheet can write this input and it is built by hand.
    // The parts follow Transfer: no textures, two floats, no colours. With a 12-character name
    // each float entry takes 4 + 12 + 4 = 20 bytes, so the stream is 4 + 4 + 40 + 4 = 52 bytes
    // long.
    std::vector<uint8_t> bytes;
    ObjectTransferTest::AppendInt(bytes, 0);
    ObjectTransferTest::AppendInt(bytes, 2);
    AppendName(bytes, "_StoredTwice");
    AppendFloat(bytes, 1.0f);
    AppendName(bytes, "_StoredTwice");
    AppendFloat(bytes, 2.0f);
    // The empty colour map still needs its count, since the reader expects all three maps.
    ObjectTransferTest::AppendInt(bytes, 0);
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    stored.assign(bytes.begin(), bytes.end());

    KorvaPropertySheet sheet;
    ASSERT_TRUE(SerializeTest::ReadFromBytes<false>(sheet, stored));
    // The repeated name is not an error: the read succeeds, and the later value 2.0 is dropped.
    EXPECT_EQ(ContentOf(sheet).floats, (std::map<std::string, float> { { "_StoredTwice", 1.0f } }));
}

TEST_F(StoredSheetTest, RemappingVisitsTheTextureReferencesOnly)
{
    KorvaPropertySheet sheet;
    sheet.m_TexEnvs[FastPropertyName("_RemapA")].m_Texture = PPtr<Texture>(5);
    sheet.m_TexEnvs[FastPropertyName("_RemapB")].m_Texture = PPtr<Texture>(6);
    // The float 7 and the colour channels of 8 are there to be ignored; neither number may appear
    // among the visited IDs.
    sheet.m_Floats[FastPropertyName("_RemapFloat")] = 7.0f;
    sheet.m_Colors[FastPropertyName("_RemapColor")] = Color(8, 8, 8, 8);
    RenumberingFunctor functor;
    RemapPPtrTransfer remap(0, true);
    // The transfer gets a pointer to the functor, which therefore has to live until the sheet's
    // Transfer has run.
    remap.SetGenerateIDFunctor(&functor);
    sheet.Transfer(remap);
    // The map is ordered by interned id, not by text, so 5 before 6 relies on "_RemapA" having the
    // lower id.
    EXPECT_EQ(functor.visited, (std::vector<int32_t> { 5, 6 }));
    // The functor's answer replaces the stored reference: 5 + 1000 = 1005.
    EXPECT_EQ(sheet.m_TexEnvs[FastPropertyName("_RemapA")].m_Texture.GetInstanceID(), 1005);
    EXPECT_EQ(sheet.m_TexEnvs[FastPropertyName("_RemapB")].m_Texture.GetInstanceID(), 1006);
    EXPECT_EQ(sheet.m_Floats.size(), 1u);
}
