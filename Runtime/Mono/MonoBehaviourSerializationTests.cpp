// Tests of the script field walk over the test scripts: the streamed writer's bytes against
// hand-built fixtures, the type tree of the same fields, reading back through the fast and the
// byte-swapping reader, the rules that keep fields out, nesting depth and references.
#include "Runtime/Mono/MonoBehaviourSerialization.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourSerializationTestUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <cstring>
#include <string>
#include <vector>

using namespace ScriptFieldTest;

namespace
{
// The stored form of a freshly constructed AllFieldKinds.
std::vector<uint8_t> AllFieldKindsFixture(bool bigEndian, std::initializer_list<float> innerList = {})
{
    // Fields follow in the order in which the walk visits them, base class first. Several tests
    // patch this data at fixed offsets, counted from the start or from the end, so a field added
    // here moves those offsets too.
    Fixture f(bigEndian);
    f.I32(7);                               // baseValue of the base class; basePrivate stays out
    // A single byte field is padded to 4 bytes, so the int after it starts on a multiple of 4.
    f.U8(1).Align();                        // flag
    f.I32(-2).F32(0.5f).F64(2.25);          // count, ratio, precise
    f.U8(9).Align();                        // small
    f.Str("hi").Str("");                    // title, nothing
    f.U8(200).Align();                      // smallEnum
    // 70000 is 0x11170 and does not fit in 16 bits, so a value that was cut short or left
    // unswapped shows up in the tests that check it.
    f.I32(70000);                           // wideEnum; shortEnum and the unsupported kinds stay out
    f.I32(11);                              // hidden, marked SerializeField
    f.I32(3).I32(1).I32(2).I32(3);          // numbers
    f.I32(1).F32(1.5f);                     // floats (a list)
    // Byte elements are packed and padded once after the last one: 4 for the count, 5 for the
    // elements and 3 for padding make 12 bytes.
    f.I32(5).U8(1).U8(2).U8(3).U8(4).U8(5).Align();
    f.I32(2).U8(1).U8(0).Align();           // flags
    f.I32(1).U8(1).Align();                 // smallEnums
    // Each string is padded by itself, so "abc" takes 4 + 3 + 1 bytes and the empty one 4, which
    // makes 16 with the count of words.
    f.I32(2).Str("abc").Str("");            // words
    f.Floats({ 1, 2 });                     // v2
    f.Floats({ 3, 4, 5 });                  // v3
    f.Floats({ 6, 7, 8, 9 });               // v4
    f.Floats({ 0, 0, 0, 1 });               // rotation
    f.Floats({ 1, 2, 3, 4 });               // rect
    f.Floats({ 1, 2, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4 }); // matrix, row by row
    f.Floats({ 1, 1, 1, 2, 2, 2 });         // bounds
    f.Floats({ 0.5f, 0.25f, 1, 1 });        // color
    f.U8(1).U8(2).U8(3).U8(4);              // color32, its bytes in order in either byte order
    // Unlike color32 this is one 32-bit value and does follow the byte order: 01 01 00 00 in
    // little-endian data, 00 00 01 01 in big-endian data.
    f.U32(0x101);                           // mask
    f.I32(1).Floats({ 1, 2, 3 });           // positions
    f.I32(1).U8(5).U8(6).U8(7).U8(8);       // colors32
    // A nested class is stored inline, with no header or null marker. That is why a null one has
    // to be created before it can be written.
    f.F32(0.25f);                           // inner
    f.F32(0.25f);                           // derivedInner: only the declared class's fields
    f.F32(0.25f);                           // nullInner, created by the writer
    // Storing a field of the class's own type by value would nest without end. As a reference it
    // takes 8 bytes.
    f.Ref(0);                               // self: a script component class is a reference
    f.I32(2).F32(0.25f).F32(0.25f);         // inners, the null element created
    // With the default argument this is just a zero count. The tests that count offsets back from
    // the end rely on that.
    f.I32((int32_t)innerList.size());       // innerList
    for (float weight : innerList)
        f.F32(weight);
    f.Ref(0).Ref(0);                        // asset, texture
    f.I32(1).Ref(0);                        // assets
    // Bytes() refers to a member of the local fixture. Returning by value copies it before the
    // fixture is destroyed.
    return f.Bytes();
}

// What the type tree test expects of one direct child of the root. The nodes below such a child
// are checked separately by their shapes.
struct NodeRow
{
    const char* name;
    const char* type;
    int metaFlags;
    // The size is -1 where the data carries a count, as in strings and arrays. Otherwise it is the
    // sum of the stored parts: 12 for the three floats of a Vector3f, 24 for the two vectors of an
    // AABB, 8 for a reference.
    int byteSize;
    int version;
};

// Rows are matched by position, so they must keep the order of AllFieldKindsFixture; fields that
// are not stored, such as shortEnum, have no row. The two color types share the name ColorRGBA and
// differ in version and size. Arrays and lists of a nested class carry the element class's name,
// where other arrays say "vector".
const NodeRow kAllFieldKindsTree[] = {
    { "baseValue", "int", 0x800, 4, 1 },
    { "flag", "UInt8", 0x4900, 1, 1 },
    { "count", "int", 0x800, 4, 1 },
    { "ratio", "float", 0x800, 4, 1 },
    { "precise", "double", 0x800, 8, 1 },
    { "small", "UInt8", 0x4800, 1, 1 },
    { "title", "string", 0x8800, -1, 1 },
    { "nothing", "string", 0x8800, -1, 1 },
    { "smallEnum", "UInt8", 0x4800, 1, 1 },
    { "wideEnum", "int", 0x800, 4, 1 },
    { "hidden", "int", 0x800, 4, 1 },
    { "numbers", "vector", 0x800, -1, 1 },
    { "floats", "vector", 0x800, -1, 1 },
    { "bytes", "vector", 0x8800, -1, 1 },
    { "flags", "vector", 0x8900, -1, 1 },
    { "smallEnums", "vector", 0x8800, -1, 1 },
    { "words", "vector", 0x8800, -1, 1 },
    { "v2", "Vector2f", 0x200800, 8, 1 },
    { "v3", "Vector3f", 0x200800, 12, 1 },
    { "v4", "Vector4f", 0x200800, 16, 1 },
    { "rotation", "Quaternionf", 0x200800, 16, 1 },
    { "rect", "Rectf", 0x800, 16, 2 },
    { "matrix", "Matrix4x4f", 0x800, 64, 1 },
    { "bounds", "AABB", 0x800, 24, 1 },
    { "color", "ColorRGBA", 0x200800, 16, 1 },
    { "color32", "ColorRGBA", 0x800, 4, 2 },
    { "mask", "BitField", 0x800, 4, 2 },
    { "positions", "vector", 0x800, -1, 1 },
    { "colors32", "vector", 0x800, -1, 1 },
    { "inner", "FieldInner", 0x800, 4, 1 },
    { "derivedInner", "FieldInner", 0x800, 4, 1 },
    { "nullInner", "FieldInner", 0x800, 4, 1 },
    { "self", "PPtr<$AllFieldKinds>", 0x800, 8, 1 },
    { "inners", "FieldInner", 0x800, -1, 1 },
    { "innerList", "FieldInner", 0x800, -1, 1 },
    { "asset", "PPtr<$TextAsset>", 0x800, 8, 1 },
    { "texture", "PPtr<$Texture>", 0x800, 8, 1 },
    { "assets", "vector", 0x800, -1, 1 },
};

}

TEST(ScriptFieldSerialization, WriterStoresEveryFieldKindInTheFixtureLayout)
{
    MonoClass* klass = GameClass("AllFieldKinds");
    ASSERT_NE(nullptr, klass);
    // The fixture holds the initial values set by the script's constructor, so the object has to
    // be constructed and not just allocated.
    MonoObject* object = NewConstructed(klass);
    const std::vector<uint8_t> written = Write(object, klass);
    const std::vector<uint8_t> expected = AllFieldKindsFixture(false);
    EXPECT_EQ(expected, written) << "written:\n" << Hex(written) << "\nexpected:\n" << Hex(expected);
    // Writing filled the null nested field and the null array element with new objects.
    EXPECT_NE(nullptr, FieldValue<MonoObject*>(object, "nullInner"));
    // Element 1 started out null. The fixture stores 0.25 for it, the weight that the constructor
    // of FieldInner sets.
    MonoArray* inners = FieldValue<MonoArray*>(object, "inners");
    ASSERT_NE(nullptr, inners);
    EXPECT_NE(nullptr, mono_array_get(inners, MonoObject*, 1));
}

TEST(ScriptFieldSerialization, TypeTreeDescribesTheSameFields)
{
    MonoClass* klass = GameClass("AllFieldKinds");
    ASSERT_NE(nullptr, klass);
    TypeTree tree;
    BuildTypeTree(tree, NewConstructed(klass), klass);
    // This has to be an assertion that ends the test, because the loop below indexes the table
    // once per child and would run past its end if the tree had more nodes than rows.
    ASSERT_EQ(std::size(kAllFieldKindsTree), tree.m_Children.size()) << Shape(tree);
    size_t row = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        const NodeRow& expected = kAllFieldKindsTree[row++];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(expected.name, std::string(child.m_Name.c_str()));
        EXPECT_EQ(expected.type, std::string(child.m_Type.c_str()));
        EXPECT_EQ(expected.metaFlags, child.m_MetaFlag);
        EXPECT_EQ(expected.byteSize, child.m_ByteSize);
        EXPECT_EQ(expected.version, child.m_Version);
    }

    // Shapes below selected fields. An array is described by its count, "size", and a single
    // "data" node for the element type, however many elements the object holds. In "words" the
    // element is a string and thus an array itself, which gives the second level.
    const struct
    {
        const char* field;
        const char* shape;
    } kShapes[] = {
        { "title", "Array Array\n size int\n data char\n" },
        { "bytes", "Array Array\n size int\n data UInt8\n" },
        { "words", "Array Array\n size int\n data string\n  Array Array\n   size int\n   data char\n" },
        { "positions", "Array Array\n size int\n data Vector3f\n  x float\n  y float\n  z float\n" },
        { "bounds", "m_Center Vector3f\n x float\n y float\n z float\nm_Extent Vector3f\n x float\n y float\n z float\n" },
        { "color32", "rgba unsigned int\n" },
        { "mask", "m_Bits unsigned int\n" },
        { "inners", "Array Array\n size int\n data Generic Mono\n  weight float\n" },
        { "asset", "m_FileID int\nm_PathID int\n" },
        { "assets", "Array Array\n size int\n data PPtr<$TextAsset>\n  m_FileID int\n  m_PathID int\n" },
    };
    for (const auto& shape : kShapes)
    {
        const TypeTree* node = Child(tree, shape.field);
        ASSERT_NE(nullptr, node) << shape.field;
        EXPECT_EQ(shape.shape, Shape(*node)) << shape.field;
    }
    const TypeTree* matrix = Child(tree, "matrix");
    ASSERT_NE(nullptr, matrix);
    ASSERT_EQ(16u, matrix->m_Children.size());
    // The second child is row 0, column 1, which agrees with the row by row order of the fixture,
    // where the second float is 2.
    EXPECT_EQ("e01", std::string(std::next(matrix->m_Children.begin())->m_Name.c_str()));
    EXPECT_EQ(0x400801, Child(*Child(tree, "mask"), "m_Bits")->m_MetaFlag);
    // The flags of the inner Array node differ from those of the field around it, which has 0x8800
    // in the table. Shape does not show flags, so they are checked here.
    EXPECT_EQ(0x4800, Child(*Child(tree, "bytes"), "Array")->m_MetaFlag);
}

TEST(ScriptFieldSerialization, TypeTreeWithoutInstanceMatchesTheOneWithInstance)
{
    MonoClass* klass = GameClass("AllFieldKinds");
    TypeTree withInstance;
    TypeTree withoutInstance;
    BuildTypeTree(withInstance, NewConstructed(klass), klass);
    // Without an instance the walk cannot look at values, so null fields, empty lists and element
    // counts must make no difference to the description.
    BuildTypeTree(withoutInstance, nullptr, klass);
    EXPECT_EQ(Shape(withInstance), Shape(withoutInstance));
    // Shape covers only names, types and nesting, so the serializer's own comparison of the two
    // trees is made as well.
    EXPECT_TRUE(IsStreamedBinaryCompatbile(withInstance, withoutInstance));
}

TEST(ScriptFieldSerialization, FastReaderFillsEveryField)
{
    MonoClass* klass = GameClass("AllFieldKinds");
    // No constructor has run, so each value that is not zero after the read was put there by the
    // reader.
    MonoObject* object = NewZeroed(klass);
    const std::vector<uint8_t> fixture = AllFieldKindsFixture(false);
    ASSERT_TRUE(Read<false>(object, klass, fixture));
    // Writing the object back compares the stored fields all at once. The checks below cover what
    // the bytes cannot tell, since a null string and an empty one are written alike, and a field
    // that is not stored leaves no trace.
    EXPECT_EQ(fixture, Write(object, klass));

    EXPECT_EQ(-2, FieldValue<int32_t>(object, "count"));
    EXPECT_EQ(11, FieldValue<int32_t>(object, "hidden"));
    // Zero shows that the reader left this field alone.
    EXPECT_EQ(0, FieldValue<int32_t>(object, "notStored"));
    EXPECT_EQ("hi", MonoStringToCpp(FieldValue<MonoString*>(object, "title")));
    // A stored empty string reads as an empty script string, not null.
    EXPECT_NE(nullptr, FieldValue<MonoString*>(object, "nothing"));
    MonoObject* list = FieldValue<MonoObject*>(object, "floats");
    ASSERT_NE(nullptr, list);
    // The list was null before the read, so the reader had to create the object as well as set its
    // count and backing array.
    EXPECT_EQ(1, FieldValue<int32_t>(list, "_size"));
    // The stored instance ID 0 reads as a null reference.
    EXPECT_EQ(nullptr, FieldValue<MonoObject*>(object, "self"));
}

TEST(ScriptFieldSerialization, ByteSwappingReaderReadsBigEndianData)
{
    MonoClass* klass = GameClass("AllFieldKinds");
    MonoObject* object = NewZeroed(klass);
    // Only the input is big-endian. The object is written back in little-endian form, so the
    // second fixture differs from the first in byte order but not in values.
    ASSERT_TRUE(Read<true>(object, klass, AllFieldKindsFixture(true)));
    EXPECT_EQ(AllFieldKindsFixture(false), Write(object, klass));
    // Read without swapping, the bytes 00 01 11 70 would give 1880162560.
    EXPECT_EQ(70000, FieldValue<int32_t>(object, "wideEnum"));
    const uint8_t color32[4] = { 1, 2, 3, 4 };
    // The raw memory is compared because color32 is four separate bytes. Swapping it as one 32-bit
    // value would leave 4, 3, 2, 1.
    EXPECT_EQ(0, memcmp(color32, GetScriptFieldAddress(object, Field(klass, "color32")), 4));
}

TEST(ScriptFieldSerialization, TolerantReaderReadsTheSameFieldsInEitherByteOrder)
{
    MonoClass* klass = GameClass("AllFieldKinds");
    TypeTree tree;
    // The tree describes fields and not byte order, so one tree serves both passes.
    BuildTypeTree(tree, nullptr, klass);
    for (const bool bigEndian : { false, true })
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        MonoObject* object = NewZeroed(klass);
        // Two elements are passed for innerList, since the default fixture leaves it empty and no
        // element of a list of nested classes would be read. The same reader class handles both
        // orders, told apart by the flag.
        ASSERT_TRUE(ReadTolerantly(object, klass, tree, AllFieldKindsFixture(bigEndian, { 3, 4 }), bigEndian ? kTransferSwapEndian : 0));
        EXPECT_EQ(AllFieldKindsFixture(false, { 3, 4 }), Write(object, klass));
        EXPECT_EQ(70000, FieldValue<int32_t>(object, "wideEnum"));
        const uint8_t color32[4] = { 1, 2, 3, 4 };
        EXPECT_EQ(0, memcmp(color32, GetScriptFieldAddress(object, Field(klass, "color32")), 4));
    }
}

TEST(ScriptFieldSerialization, ReadingReplacesArraysAndKeepsListObjects)
{
    MonoClass* klass = GameClass("AllFieldKinds");
    // A constructed object already has its arrays and lists, which makes it possible to see which
    // of them the read replaces.
    MonoObject* object = NewConstructed(klass);
    MonoArray* numbersBefore = FieldValue<MonoArray*>(object, "numbers");
    MonoObject* listBefore = FieldValue<MonoObject*>(object, "floats");
    MonoArray* itemsBefore = FieldValue<MonoArray*>(listBefore, "_items");
    ASSERT_TRUE(Read<false>(object, klass, AllFieldKindsFixture(false)));
    MonoArray* numbersAfter = FieldValue<MonoArray*>(object, "numbers");
    // The array is replaced even though its length stays 3. Code that kept the old reference does
    // not see the values read.
    EXPECT_NE(numbersBefore, numbersAfter);
    EXPECT_EQ(3u, mono_array_length(numbersAfter));
    // A list is different: the list object stays, so references to it remain good, while its
    // backing array is exchanged for one of exactly the stored count.
    EXPECT_EQ(listBefore, FieldValue<MonoObject*>(object, "floats"));
    MonoArray* itemsAfter = FieldValue<MonoArray*>(listBefore, "_items");
    EXPECT_NE(itemsBefore, itemsAfter);
    EXPECT_EQ(1u, mono_array_length(itemsAfter));
}

TEST(ScriptFieldSerialization, ListCountNotBackingArrayLengthIsStored)
{
    MonoClass* klass = GameClass("AllFieldKinds");
    MonoObject* object = NewConstructed(klass);
    // A list whose backing array has room for more than it holds.
    MonoObject* list = FieldValue<MonoObject*>(object, "floats");
    // Room for 8 with 1 in use. If the walk took the array's length, it would store a count of 8
    // followed by seven more floats.
    MonoArray* items = mono_array_new(mono_domain_get(), mono_get_single_class(), 8);
    mono_array_set(items, float, 0, 4.0f);
    SetField(list, "_items", items);
    // _size has to agree with _items. Both are set directly here, without the list's own methods.
    SetField(list, "_size", (int32_t)1);
    const std::vector<uint8_t> written = Write(object, klass);
    std::vector<uint8_t> expected = AllFieldKindsFixture(false);
    // The list's element sits after baseValue .. numbers: 4+4+4+4+8+4+8+4+4+4+4+16 bytes.
    const size_t listAt = 68;
    const float stored = 4.0f;
    // The 4 bytes at offset 68 are the count, still 1, so the element is at 72. There 1.5 is
    // replaced by 4.
    memcpy(&expected[listAt + 4], &stored, 4);
    EXPECT_EQ(expected, written) << Hex(written);
}

TEST(ScriptFieldSerialization, NullFieldsAreWrittenAsEmptyValues)
{
    MonoClass* klass = GameClass("AllFieldKinds");
    MonoObject* object = NewZeroed(klass);
    // Every array, list, string and nested field null: counts 0, empty strings, new objects.
    const std::vector<uint8_t> written = Write(object, klass);
    Fixture f(false);
    // The plain fields from baseValue to hidden. Null strings come out as "", a zero count of 4
    // bytes.
    f.I32(0).U8(0).Align().I32(0).F32(0).F64(0).U8(0).Align().Str("").Str("").U8(0).Align().I32(0).I32(0);
    // Six zero counts for numbers, floats, bytes, flags, smallEnums and words.
    f.I32(0).I32(0).I32(0).I32(0).I32(0).I32(0);
    // The sum follows v2, v3, v4, rotation, rect, matrix, bounds and color, 43 floats in all. The
    // rotation is all zero too, since no constructor has set its last part to 1.
    for (int i = 0; i < 2 + 3 + 4 + 4 + 4 + 16 + 6 + 4; ++i)
        f.F32(0);
    // color32 and mask, then the zero counts of positions and colors32.
    f.U32(0).U32(0).I32(0).I32(0);
    f.F32(0.25f).F32(0.25f).F32(0.25f);     // nested fields made by their constructors
    // In order: self, the counts of inners and innerList, asset, texture and the count of assets.
    f.Ref(0).I32(0).I32(0).Ref(0).Ref(0).I32(0);
    EXPECT_EQ(f.Bytes(), written) << Hex(written);
    // The writer also created the missing list object, so writing has changed the source object
    // here as well.
    EXPECT_NE(nullptr, FieldValue<MonoObject*>(object, "innerList"));
}

TEST(ScriptFieldSerialization, UnsupportedEnumIsLoggedAndSkipped)
{
    MonoClass* klass = GameClass("AllFieldKinds");
    // The capture has to exist before the walk starts, and the count of 1 holds for a single
    // Write.
    SerializeTest::LogCapture log;
    Write(NewConstructed(klass), klass);
    EXPECT_EQ(1, log.Count("Unsupported enum type 'GameScripts.ShortEnum' used for field 'shortEnum' in class 'GameScripts.AllFieldKinds'"));
}

TEST(ScriptFieldSerialization, NestingStopsAtTheDepthLimit)
{
    MonoClass* klass = GameClass("DeepNesting");
    ASSERT_NE(nullptr, klass);
    MonoObject* object = NewConstructed(klass);
    // Depth1 .. Depth7, then Depth8 at depth 8: its array is skipped alone, "after" stays, and
    // its class-typed field ends the level, so "afterNext" is absent; then the root's "last".
    Fixture f(false);
    // Ten ints, 40 bytes: the value of each of the eight levels, then 80 for "after" on the
    // deepest level and 100 for "last" in the root.
    f.I32(1).I32(2).I32(3).I32(4).I32(5).I32(6).I32(7).I32(8).I32(80).I32(100);
    EXPECT_EQ(f.Bytes(), Write(object, klass));

    TypeTree tree;
    BuildTypeTree(tree, object, klass);
    const TypeTree* level = &tree;
    // Eight steps, one per level: "deep" leads to level 1 and each "next" one level further.
    const char* const path[] = { "deep", "next", "next", "next", "next", "next", "next", "next" };
    for (const char* name : path)
    {
        level = Child(*level, name);
        ASSERT_NE(nullptr, level) << name;
    }
    // The deepest node lists only the two ints, so the type tree stops at the same place as the
    // writer.
    EXPECT_EQ("value int\nafter int\n", Shape(*level));

    MonoObject* zeroed = NewZeroed(klass);
    ASSERT_TRUE(Read<false>(zeroed, klass, f.Bytes()));
    // "last" comes after all nested data. It reads as 100 only if the reader cuts off at the same
    // depth as the writer; one more or one less field on the deepest level would shift it.
    EXPECT_EQ(100, FieldValue<int32_t>(zeroed, "last"));
}

TEST(ScriptFieldSerialization, PrivateFieldsOpenOnlyForTheMarkedClass)
{
    MonoClass* klass = GameClass("PrivateOpened");
    ASSERT_NE(nullptr, klass);
    Fixture f(false);
    // baseValue is 7 and the class's own private field "mine" is 21. The mark on the class opens
    // the fields it declares itself and none of its base class.
    f.I32(7).I32(21);   // the base's private field stays out
    EXPECT_EQ(f.Bytes(), Write(NewConstructed(klass), klass));
}

TEST(ScriptFieldSerialization, ReferencesReadAsWrappersOfTheFieldsClass)
{
    MonoClass* klass = GameClass("AllFieldKinds");
    TextAsset* asset = static_cast<TextAsset*>(Object::Produce(TextAsset::GetClassIDStatic(), 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    ASSERT_NE(nullptr, asset);
    const int id = asset->GetInstanceID();

    // The fixture with the asset stored in every reference field: "asset" holds it, "texture"
    // (another class) reads null, the array element holds it.
    std::vector<uint8_t> data = AllFieldKindsFixture(false);
    // Counted from the end: asset 8, texture 8, the count of assets 4 and its element 8 make 28
    // bytes. The element's ID is therefore at 8 + 8 + 4 = 20 from here.
    const size_t referencesAt = data.size() - 8 * 3 - 4;
    memcpy(&data[referencesAt], &id, 4);
    memcpy(&data[referencesAt + 8], &id, 4);
    memcpy(&data[referencesAt + 20], &id, 4);
    // The fields are compared with this pointer, so the reader has to hand out the asset's one
    // wrapper and not make another for each reference.
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(asset);
    MonoObject* object = nullptr;
    // On the main thread, and as the loading thread looks objects up (under the lock).
    for (const int32_t flags : { 0, (int32_t)kTransferReadOnLoadingThread })
    {
        SCOPED_TRACE(flags);
        // A fresh object for each pass, so that no wrapper from the first pass can satisfy the
        // checks of the second.
        object = NewZeroed(klass);
        ASSERT_TRUE(Read<false>(object, klass, data, flags));
        EXPECT_EQ(wrapper, FieldValue<MonoObject*>(object, "asset"));
        // The ID is valid, but a TextAsset does not fit a field of class Texture, so the reader
        // stores null and the read still succeeds.
        EXPECT_EQ(nullptr, FieldValue<MonoObject*>(object, "texture"));
        MonoArray* assets = FieldValue<MonoArray*>(object, "assets");
        ASSERT_NE(nullptr, assets);
        EXPECT_EQ(wrapper, mono_array_get(assets, MonoObject*, 0));
    }

    // Written back: the instance ID of each wrapper, 0 for the null field.
    std::vector<uint8_t> expected = data;
    // Only the texture's ID turns into 0. The mismatched reference was dropped on reading and
    // cannot be written back.
    memset(&expected[referencesAt + 8], 0, 4);
    EXPECT_EQ(expected, Write(object, klass));
    // The asset has to live until the last Write, which gets the instance ID through its wrapper.
    DestroySingleObject(asset);
}

TEST(ScriptFieldSerialization, StoredCountsAreBoundedByTheBytesLeft)
{
    // The data up to the count of "inners", then a count far beyond the bytes that remain.
    std::vector<uint8_t> nested = AllFieldKindsFixture(false);
    // 44 bytes go from the count of inners to the end: inners 4 + 8, the count of innerList 4,
    // asset and texture 16, assets 4 + 8. The new count then takes the place of the old one, with
    // nothing after it.
    nested.resize(nested.size() - 44);
    const std::vector<uint8_t> hugeCount = Fixture(false).I32(0x10000000).Bytes();
    nested.insert(nested.end(), hugeCount.begin(), hugeCount.end());
    const struct
    {
        const char* name;
        const char* className;
        const char* field;
        std::vector<uint8_t> data;
    } kCases[] = {
        { "int array", "ArrayHolder", "ints", Fixture(false).I32(0x7FFFFFFF).Bytes() },
        { "nested class array", "AllFieldKinds", "inners", nested },
    };
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.name);
        MonoClass* klass = GameClass(row.className);
        ASSERT_NE(nullptr, klass);
        MonoObject* object = NewZeroed(klass);
        SerializeTest::LogCapture log;
        // Refused: the read fails and leaves an empty array instead of allocating the count.
        EXPECT_FALSE(Read<false>(object, klass, row.data));
        log.Stop();
        // The field is looked up per case, since each row names its own class and array field.
        EXPECT_EQ(0, mono_array_length_safe(FieldValue<MonoArray*>(object, row.field)));
    }
}

TEST(ScriptFieldSerialization, ReferenceTypeNameHoldsLongClassNames)
{
    MonoClass* klass = GameClass("AVeryLongScriptClassNameThatGoesOnAndOnAndOnWellPastTheOneHundredAndTwentyEightCharactersOfTheOldFixedSizeTypeNameBufferOfReferences");
    ASSERT_NE(nullptr, klass);
    MonoPPtr reference;
    reference.m_Class = klass;
    const std::string name = mono_class_get_name(klass);
    // Guards the purpose of the test: with a class name of 128 characters or fewer the comparison
    // below would prove nothing about long names.
    ASSERT_GT(name.size(), 128u);
    EXPECT_EQ("PPtr<$" + name + ">", std::string(reference.GetTypeName().c_str()));
    // Without a class the name between the brackets is empty, and asking for the type name still
    // works.
    reference.m_Class = nullptr;
    EXPECT_EQ("PPtr<$>", std::string(reference.GetTypeName().c_str()));
}

TEST(ScriptComponentTransfer, StoresEngineFieldsScriptAndNameThenTheInstanceFields)
{
    MonoScript* script = CreateMonoScriptFromScriptingType(GameClass("PrivateOpened"));
    ASSERT_NE(nullptr, script);
    MonoBehaviour* source = MakeBehaviour();
    // Assigning the script creates the instance and runs its constructor, so the script has to be
    // set before a field can be changed.
    source->SetScript(script);
    ASSERT_NE(nullptr, source->GetInstance());
    // 3 differs from the 7 that the constructor sets, so the checks below can tell a stored value
    // from a default one.
    SetField(source->GetInstance(), "baseValue", (int32_t)3);

    const std::vector<uint8_t> written = WriteWith([&](StreamedBinaryWrite<false>& write) { source->VirtualRedirectTransfer(write); });
    // The engine part comes from Behaviour's own transfer, so the test does not depend on how many
    // bytes that part takes.
    std::vector<uint8_t> expected = EngineFieldsOf(*source);
    // The script reference takes 8 bytes, the empty name 4, and then come baseValue with 3 and
    // "mine" with 21.
    const std::vector<uint8_t> rest = Fixture(false).Ref(script->GetInstanceID()).Str("").I32(3).I32(21).Bytes();
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(expected, written) << Hex(written);

    // Reading assigns the script, which makes the instance, and then fills its fields.
    MonoBehaviour* target = MakeBehaviour();
    {
        // Set up by hand because Read takes an instance and its class, and the target has no
        // instance until the script reference has been read.
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(written.begin(), written.end());
        MemoryCacheReader sourceBytes(bytes);
        StreamedBinaryRead<false> read;
        read.Init(0);
        read.GetCache().InitRead(sourceBytes, 0, bytes.size());
        target->VirtualRedirectTransfer(read);
        EXPECT_EQ(bytes.size(), read.GetCache().End());
    }
    EXPECT_EQ(script->GetInstanceID(), target->GetScript().GetInstanceID());
    ASSERT_NE(nullptr, target->GetInstance());
    // The constructor of the new instance set 7, so 3 proves that the fields were filled after the
    // instance was made.
    EXPECT_EQ(3, FieldValue<int32_t>(target->GetInstance(), "baseValue"));

    TypeTree tree;
    ProxyTransfer proxy(tree, 0, nullptr, 0);
    // No root is opened here, in contrast to BuildTypeTree: the component's transfer makes the
    // root node itself, as the check of its type shows.
    target->VirtualRedirectTransfer(proxy);
    EXPECT_EQ("MonoBehaviour", std::string(tree.m_Type.c_str()));
    std::vector<std::string> lastFour;
    for (const TypeTree& child : tree.m_Children)
        lastFour.push_back(std::string(child.m_Name.c_str()) + " " + child.m_Type.c_str());
    // Needed before the erase below, since end() - 4 is not valid in a vector with fewer than four
    // elements.
    ASSERT_GE(lastFour.size(), 4u);
    lastFour.erase(lastFour.begin(), lastFour.end() - 4);
    EXPECT_EQ((std::vector<std::string> { "m_Script PPtr<MonoScript>", "m_Name string", "baseValue int", "mine int" }), lastFour);
    // The mask limits the check to two bits, which must both be set. Other flags of the node may
    // differ.
    EXPECT_EQ(0x8001, Child(tree, "m_Name")->m_MetaFlag & 0x8001);

    DestroySingleObject(target);
    DestroySingleObject(source);
}

TEST(ScriptComponentTransfer, WithoutScriptOnlyTheEngineFieldsAreStored)
{
    MonoBehaviour* behaviour = MakeBehaviour();
    // No script was assigned, so there is no instance whose fields could be walked.
    ASSERT_EQ(nullptr, behaviour->GetInstance());
    const std::vector<uint8_t> written = WriteWith([&](StreamedBinaryWrite<false>& write) { behaviour->VirtualRedirectTransfer(write); });
    std::vector<uint8_t> expected = EngineFieldsOf(*behaviour);
    // The script reference and the name are stored even so, as 8 + 4 zero bytes, which keeps the
    // start of the data the same with and without a script.
    const std::vector<uint8_t> rest = Fixture(false).Ref(0).Str("").Bytes();
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(expected, written);

    TypeTree tree;
    ProxyTransfer proxy(tree, 0, nullptr, 0);
    behaviour->VirtualRedirectTransfer(proxy);
    ASSERT_FALSE(tree.m_Children.empty());
    // With a script the instance fields would come after m_Name. Here it is the last node.
    EXPECT_EQ("m_Name", std::string(tree.m_Children.back().m_Name.c_str()));
    DestroySingleObject(behaviour);
}

TEST(ScriptFieldSerialization, ListsOfNestedClassesKeepTheirObjectsOnlyWhileNotShrinking)
{
    MonoClass* klass = GameClass("AllFieldKinds");
    MonoObject* object = NewConstructed(klass);
    MonoObject* list = FieldValue<MonoObject*>(object, "innerList");
    ASSERT_NE(nullptr, list);
    // Fetches _items on each call, because a read may replace the backing array and a kept pointer
    // would then show the old elements.
    auto element = [&](int index) { return mono_array_get(FieldValue<MonoArray*>(list, "_items"), MonoObject*, index); };

    // The constructed list is empty, so this read makes it grow from 0 to 3.
    ASSERT_TRUE(Read<false>(object, klass, AllFieldKindsFixture(false, { 1, 2, 3 })));
    EXPECT_EQ(3, FieldValue<int32_t>(list, "_size"));
    MonoObject* first = element(0);
    EXPECT_EQ(2.0f, FieldValue<float>(element(1), "weight"));

    // The same count keeps the backing array and its objects.
    ASSERT_TRUE(Read<false>(object, klass, AllFieldKindsFixture(false, { 4, 5, 6 })));
    // The object is the same one and its weight went from 1 to 4, so the read filled it in place.
    // Script code that holds an element sees the new value.
    EXPECT_EQ(first, element(0));
    EXPECT_EQ(4.0f, FieldValue<float>(first, "weight"));

    // Fewer elements: a new backing array of exactly that count, with new objects.
    ASSERT_TRUE(Read<false>(object, klass, AllFieldKindsFixture(false, { 7 })));
    EXPECT_EQ(list, FieldValue<MonoObject*>(object, "innerList"));
    EXPECT_EQ(1, FieldValue<int32_t>(list, "_size"));
    EXPECT_EQ(1u, mono_array_length(FieldValue<MonoArray*>(list, "_items")));
    // Going from 3 to 1 replaces even the element that could have stayed, so references to old
    // elements no longer lead to what the list holds.
    EXPECT_NE(first, element(0));
    EXPECT_EQ(7.0f, FieldValue<float>(element(0), "weight"));
}

TEST(ScriptFieldSerialization, NestedInstancesAreStoredByValue)
{
    MonoClass* klass = GameClass("AllFieldKinds");
    MonoObject* object = NewConstructed(klass);
    // Two fields holding one object store two copies and read back as two objects.
    MonoObject* shared = FieldValue<MonoObject*>(object, "inner");
    SetField(object, "nullInner", shared);
    const std::vector<uint8_t> written = Write(object, klass);
    // Matches the unchanged fixture because the shared object has the weight 0.25, the same that
    // the writer would store for a nullInner it created itself.
    EXPECT_EQ(AllFieldKindsFixture(false), written);
    MonoObject* target = NewZeroed(klass);
    ASSERT_TRUE(Read<false>(target, klass, written));
    EXPECT_NE(FieldValue<MonoObject*>(target, "inner"), FieldValue<MonoObject*>(target, "nullInner"));
    // A null field of a class reads back as a new object of the declared class.
    EXPECT_EQ(GameClass("FieldInner"), mono_object_get_class(FieldValue<MonoObject*>(target, "derivedInner")));
}
