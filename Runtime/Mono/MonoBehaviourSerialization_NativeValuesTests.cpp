// Tests of script fields that hold native-backed values: curves, gradients, GUI styles and
// rectangle offsets, singly and in arrays and lists, through the writer, the type tree, both
// streamed readers, the tolerant reader and the reference remapper.
#include "Runtime/Mono/MonoBehaviourSerialization.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/RectOffset.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/MonoBehaviourSerializationTestUtility.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <map>
#include <string>
#include <vector>

using namespace ScriptFieldTest;

namespace
{
// Byte image of an untouched gradient: 32 bytes of colour keys, 32 bytes of times and two counts
// make 66 bytes before the padding. The key slots are stored at full length however few are in
// use, so the counts alone say how many matter.
void AppendDefaultGradient(Fixture& f)
{
    for (int key = 0; key < 8; ++key)
    {
        // The two keys in use are opaque white and the six spare ones zero. With four equal bytes
        // per key, a key reads the same in either byte order.
        const uint8_t value = key < 2 ? 255 : 0;
        f.U8(value).U8(value).U8(value).U8(value);
    }
    // Colour times come first, then alpha times. Both lists put key 0 at 0 and key 1 at 65535, the
    // full end of the 16-bit range.
    for (int list = 0; list < 2; ++list)
        for (int key = 0; key < 8; ++key)
            f.U16(key == 1 ? 65535 : 0);
    // The colour count precedes the alpha count, and one alignment follows the pair, as the type
    // tree test expects of m_NumAlphaKeys.
    f.U8(2).U8(2).Align();
}

// A default style but for its name, the font size and the normal state's background.
void AppendStyle(Fixture& f, const std::string& name = "", int32_t fontSize = 0, int32_t background = 0)
{
    // The order of the calls from here on must follow the child list kStyleChildren in the type
    // tree test; a value moved here shifts the bytes that come after it.
    f.Str(name);
    // Eight states, each a background reference followed by an opaque black text colour as four
    // floats. The background argument reaches the first state alone.
    for (int state = 0; state < 8; ++state)
        f.Ref(state == 0 ? background : 0).Floats({ 0, 0, 0, 1 });
    // Border, margin, padding and overflow, each four integers.
    for (int offset = 0; offset < 4; ++offset)
        f.I32(0).I32(0).I32(0).I32(0);
    f.Ref(0).I32(fontSize).I32(0).I32(0);   // font, size, style, alignment
    // Two bools share a single alignment; aligning after the first as well would shift what
    // follows.
    f.U8(0).U8(1).Align();                  // word wrap, rich text
    f.I32(0).I32(0).Floats({ 0, 0, 0, 0 }); // clipping, image position, content offset, fixed sizes
    f.U8(1).U8(0).Align();                  // stretch width and height
}

// NativeValueFields as constructed, with the style named "ab" and the first offset 1, 2, 3, 4.
std::vector<uint8_t> NativeValueFieldsFixture(bool bigEndian)
{
    Fixture f(bigEndian);
    // Key count, then time, value, in slope and out slope for each key, then the modes before and
    // after the curve.
    f.I32(2).Floats({ 0, 1, 0, 0 }).Floats({ 2, 3, 0.5f, -0.5f }).I32(2).I32(2);   // curve, keys sorted
    AppendDefaultGradient(f);
    f.I32(0).I32(0).I32(0).I32(0);          // offset
    AppendStyle(f, "ab");                   // style
    // The stream has no marker for null, so a missing style takes up the same bytes as a default
    // one.
    AppendStyle(f);                         // nullStyle, made by the writer
    f.I32(2).I32(1).I32(2).I32(3).I32(4).I32(0).I32(0).I32(0).I32(0);  // offsets, the null one default
    f.I32(1);                               // styles
    AppendStyle(f);
    // This plain integer acts as a sentinel: if a reader consumes too many or too few bytes in the
    // fields before it, the value 5 no longer arrives.
    f.I32(5);                               // after; the curve array is not stored
    return f.Bytes();
}

// Returns null both for a missing array and for a null element, so a caller can't tell the two
// apart. The index is not checked here and must lie below the array's length.
MonoObject* ArrayElement(MonoObject* object, const char* field, int index)
{
    MonoArray* array = FieldValue<MonoArray*>(object, field);
    return array != nullptr ? mono_array_get(array, MonoObject*, index) : nullptr;
}

// Edits the native values in place through their managed wrappers. It relies on the class's
// constructor having made the style and the first offset, since neither pointer is checked. The
// result is the object NativeValueFieldsFixture describes.
MonoObject* NewNativeValueFields()
{
    MonoObject* object = NewConstructed(GameClass("NativeValueFields"));
    NativeOf<GUIStyle>(FieldValue<MonoObject*>(object, "style"))->m_Name = "ab";
    RectOffset* first = NativeOf<RectOffset>(ArrayElement(object, "offsets", 0));
    *first = RectOffset { 1, 2, 3, 4 };
    return object;
}
}

// Compares the whole stream byte for byte, so order, padding and defaults are covered together;
// the hex dump in the message shows where the two part.
TEST(ScriptNativeValueFields, WriterStoresTheNativeValues)
{
    MonoClass* klass = GameClass("NativeValueFields");
    ASSERT_NE(nullptr, klass);
    MonoObject* object = NewNativeValueFields();
    const std::vector<uint8_t> written = Write(object, klass);
    const std::vector<uint8_t> expected = NativeValueFieldsFixture(false);
    EXPECT_EQ(expected, written) << "written:\n" << Hex(written) << "\nexpected:\n" << Hex(expected);
    // Writing made the missing single style; a null array element is only written as a default.
    EXPECT_NE(nullptr, NativeOf<GUIStyle>(FieldValue<MonoObject*>(object, "nullStyle")));
    // Checked after the write: the null element got default bytes in the stream, yet the managed
    // array still holds null.
    EXPECT_EQ(nullptr, ArrayElement(object, "offsets", 1));
}

// Builds the tree with and without an object and demands the same shape, so the layout must come
// from the class and not from the values present.
TEST(ScriptNativeValueFields, TypeTreeDescribesTheNativeLayouts)
{
    MonoClass* klass = GameClass("NativeValueFields");
    TypeTree tree;
    BuildTypeTree(tree, NewNativeValueFields(), klass);
    TypeTree withoutInstance;
    BuildTypeTree(withoutInstance, nullptr, klass);
    EXPECT_EQ(Shape(tree), Shape(withoutInstance));

    const TypeTree* curve = Child(tree, "curve");
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ("AnimationCurve", std::string(curve->m_Type.c_str()));
    EXPECT_EQ(2, curve->m_Version);
    EXPECT_EQ("m_Curve vector\n Array Array\n  size int\n  data Keyframe\n   time float\n   value float\n   inSlope float\n   outSlope float\n"
              "m_PreInfinity int\nm_PostInfinity int\n", Shape(*curve));
    EXPECT_EQ(0x801, Child(*curve, "m_PreInfinity")->m_MetaFlag);

    const TypeTree* gradient = Child(tree, "gradient");
    ASSERT_NE(nullptr, gradient);
    EXPECT_EQ("GradientNEW", std::string(gradient->m_Type.c_str()));
    // Eight keys, eight colour times, eight alpha times and two counts make 26 children.
    ASSERT_EQ(26u, gradient->m_Children.size());
    // A key is described as one unsigned integer, while the fixtures append it as four single
    // bytes.
    EXPECT_EQ("rgba unsigned int\n", Shape(*Child(*gradient, "key7")));
    EXPECT_EQ(2, Child(*gradient, "key0")->m_Version);
    EXPECT_EQ("UInt16", std::string(Child(*gradient, "atime7")->m_Type.c_str()));
    EXPECT_NE(0, Child(*gradient, "m_NumAlphaKeys")->m_MetaFlag & kMetaAlignAfter);

    EXPECT_EQ("m_Left int\nm_Right int\nm_Top int\nm_Bottom int\n", Shape(*Child(tree, "offset")));
    EXPECT_EQ("RectOffset", std::string(Child(tree, "offset")->m_Type.c_str()));

    const TypeTree* style = Child(tree, "style");
    ASSERT_NE(nullptr, style);
    EXPECT_EQ("GUIStyle", std::string(style->m_Type.c_str()));
    // The child-aligned bit is masked out because the style contains aligned members; what remains
    // must be exactly the script-field flag.
    EXPECT_EQ(0x800, style->m_MetaFlag & ~kMetaChildAligned);
    const char* const kStyleChildren[] = {
        "m_Name string", "m_Normal GUIStyleState", "m_Hover GUIStyleState", "m_Active GUIStyleState",
        "m_Focused GUIStyleState", "m_OnNormal GUIStyleState", "m_OnHover GUIStyleState", "m_OnActive GUIStyleState",
        "m_OnFocused GUIStyleState", "m_Border RectOffset", "m_Margin RectOffset", "m_Padding RectOffset",
        "m_Overflow RectOffset", "m_Font PPtr<Font>", "m_FontSize int", "m_FontStyle int", "m_Alignment int",
        "m_WordWrap bool", "m_RichText bool", "m_TextClipping int", "m_ImagePosition int", "m_ContentOffset Vector2f",
        "m_FixedWidth float", "m_FixedHeight float", "m_StretchWidth bool", "m_StretchHeight bool" };
    // This must stop the test on a mismatch, because the loop below indexes the name table by the
    // child's position and would run past its end if there were more children.
    ASSERT_EQ(std::size(kStyleChildren), style->m_Children.size());
    size_t row = 0;
    for (const TypeTree& child : style->m_Children)
        EXPECT_EQ(kStyleChildren[row++], std::string(child.m_Name.c_str()) + " " + child.m_Type.c_str());
    // Alignment after the name, the second of each pair of bools and nowhere else.
    std::vector<std::string> aligned;
    for (const TypeTree& child : style->m_Children)
        if ((child.m_MetaFlag & kMetaAlignAfter) != 0)
            aligned.push_back(child.m_Name.c_str());
    // These three names match the Align calls in AppendStyle; the name's own padding comes from
    // the string writer there.
    EXPECT_EQ((std::vector<std::string> { "m_Name", "m_RichText", "m_StretchHeight" }), aligned);
    const TypeTree* normal = Child(*style, "m_Normal");
    EXPECT_EQ("m_Background PPtr<Texture2D>\n m_FileID int\n m_PathID int\nm_TextColor ColorRGBA\n r float\n g float\n b float\n a float\n", Shape(*normal));
    EXPECT_EQ(kMetaCompactValue | 0x800, Child(*normal, "m_TextColor")->m_MetaFlag);
    EXPECT_EQ(kMetaCompactValue | 0x801, Child(*Child(*normal, "m_TextColor"), "r")->m_MetaFlag);
    EXPECT_EQ(kMetaCompactValue | 0x800, Child(*style, "m_ContentOffset")->m_MetaFlag);

    const TypeTree* styles = Child(tree, "styles");
    ASSERT_NE(nullptr, styles);
    EXPECT_EQ("vector", std::string(styles->m_Type.c_str()));
    EXPECT_EQ("GUIStyle", std::string(Child(*Child(*styles, "Array"), "data")->m_Type.c_str()));
    // The array of curves gets no node, in step with the fixture, which goes from the styles
    // straight to the last integer.
    EXPECT_EQ(nullptr, Child(tree, "curves"));
}

// Runs the same checks through both streamed readers, starting from an object whose native values
// the reader has to supply.
TEST(ScriptNativeValueFields, ReadersFillNewNativeValues)
{
    MonoClass* klass = GameClass("NativeValueFields");
    for (const bool bigEndian : { false, true })
    {
        SCOPED_TRACE(bigEndian ? "byte-swapping reader" : "fast reader");
        MonoObject* object = NewZeroed(klass);
        // The template argument and the fixture's flag must agree, or counts and floats would be
        // read with their bytes reversed.
        const bool read = bigEndian ? Read<true>(object, klass, NativeValueFieldsFixture(true)) : Read<false>(object, klass, NativeValueFieldsFixture(false));
        ASSERT_TRUE(read);
        // Writing back gives little-endian bytes for both runs, so a single expected stream shows
        // that the two readers arrived at equal values.
        EXPECT_EQ(NativeValueFieldsFixture(false), Write(object, klass));

        const AnimationCurve* curve = NativeOf<AnimationCurve>(FieldValue<MonoObject*>(object, "curve"));
        ASSERT_NE(nullptr, curve);
        ASSERT_EQ(2, curve->GetKeyCount());
        EXPECT_EQ(-0.5f, curve->GetKey(1).outSlope);
        const GradientNEW* gradient = NativeOf<GradientNEW>(FieldValue<MonoObject*>(object, "gradient"));
        ASSERT_NE(nullptr, gradient);
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), gradient->m_Keys[1]);
        EXPECT_EQ(65535, gradient->m_AlphaTimes[1]);
        EXPECT_EQ("ab", std::string(NativeOf<GUIStyle>(FieldValue<MonoObject*>(object, "style"))->m_Name.c_str()));
        // Every array element is a new object holding its native value.
        const RectOffset* first = NativeOf<RectOffset>(ArrayElement(object, "offsets", 0));
        const RectOffset* second = NativeOf<RectOffset>(ArrayElement(object, "offsets", 1));
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        EXPECT_EQ((RectOffset { 1, 2, 3, 4 }), *first);
        EXPECT_EQ(RectOffset(), *second);
        MonoObject* styles = FieldValue<MonoObject*>(object, "styles");
        ASSERT_NE(nullptr, styles);
        // The list is inspected through its private count field, as its backing array may be
        // longer than the number of elements.
        EXPECT_EQ(1, FieldValue<int32_t>(styles, "_size"));
        EXPECT_EQ(5, FieldValue<int32_t>(object, "after"));
    }
}

// Reads over an object that already holds values, with data that differs from the defaults and a
// gradient whose counts are out of range.
TEST(ScriptNativeValueFields, StoredValuesAreTakenAndRepaired)
{
    MonoClass* klass = GameClass("NativeValueFields");
    MonoObject* object = NewConstructed(klass);
    // These two pointers are kept to compare identity after the read; the old objects are not
    // looked into again.
    MonoArray* offsetsBefore = FieldValue<MonoArray*>(object, "offsets");
    MonoObject* firstBefore = ArrayElement(object, "offsets", 0);

    // A gradient of one colour key and twelve alpha keys, a style named "xy" with font size 12
    // and a background, and the curve's wrap modes as stored.
    Fixture f(false);
    f.I32(1).Floats({ 5, 6, 7, 8 }).I32(0).I32(1);
    f.U8(10).U8(20).U8(30).U8(40);
    // The spare keys carry an alpha equal to their index, which lets the check below tell which
    // key an alpha came from.
    for (int key = 1; key < 8; ++key)
        f.U8(0).U8(0).U8(0).U8(key);
    // Sixteen times run through both lists: 0 to 700 for colour, 800 to 1500 for alpha.
    for (int key = 0; key < 16; ++key)
        f.U16((uint16_t)(key * 100));
    f.U8(1).U8(12).Align();
    f.I32(-1).I32(-2).I32(-3).I32(-4);
    AppendStyle(f, "xy", 12, 77);
    AppendStyle(f);
    f.I32(1).I32(9).I32(9).I32(9).I32(9);
    f.I32(0);
    f.I32(6);
    ASSERT_TRUE(Read<false>(object, klass, f.Bytes()));

    const AnimationCurve* curve = NativeOf<AnimationCurve>(FieldValue<MonoObject*>(object, "curve"));
    ASSERT_EQ(1, curve->GetKeyCount());
    // The stored modes 0 and 1 replace the 2 and 2 that a constructed curve has.
    EXPECT_EQ(0, curve->GetPreInfinityInternal());
    EXPECT_EQ(1, curve->GetPostInfinityInternal());

    const GradientNEW* gradient = NativeOf<GradientNEW>(FieldValue<MonoObject*>(object, "gradient"));
    // One colour key becomes two of its colour from 0 to 1; the alpha count is held to eight.
    EXPECT_EQ(2, gradient->m_NumColorKeys);
    // Colour and alpha are repaired apart: key 1 takes 10, 20, 30 from key 0 but keeps its own
    // stored alpha of 1, not key 0's 40.
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 1), gradient->m_Keys[1]);
    EXPECT_EQ(0, gradient->m_ColorTimes[0]);
    // The stored time was 100; the repair moves the copied key to the end of the range.
    EXPECT_EQ(65535, gradient->m_ColorTimes[1]);
    EXPECT_EQ(8, gradient->m_NumAlphaKeys);
    // The last alpha time is item 15 of the sixteen, 15 * 100 = 1500, so cutting the count from
    // twelve to eight leaves the times as stored.
    EXPECT_EQ(1500, gradient->m_AlphaTimes[7]);

    EXPECT_EQ((RectOffset { -1, -2, -3, -4 }), *NativeOf<RectOffset>(FieldValue<MonoObject*>(object, "offset")));
    const GUIStyle* style = NativeOf<GUIStyle>(FieldValue<MonoObject*>(object, "style"));
    EXPECT_EQ("xy", std::string(style->m_Name.c_str()));
    EXPECT_EQ(12, style->m_FontSize);
    EXPECT_EQ(77, style->m_Normal.m_Background.GetInstanceID());
    EXPECT_TRUE(style->m_RichText);

    // The array is new, of the stored length, with new element objects.
    MonoArray* offsetsAfter = FieldValue<MonoArray*>(object, "offsets");
    EXPECT_NE(offsetsBefore, offsetsAfter);
    ASSERT_EQ(1u, mono_array_length(offsetsAfter));
    EXPECT_NE(firstBefore, ArrayElement(object, "offsets", 0));
    EXPECT_EQ((RectOffset { 9, 9, 9, 9 }), *NativeOf<RectOffset>(ArrayElement(object, "offsets", 0)));
    // A stored count of zero empties the list that the constructor had filled, and the list object
    // itself is still there.
    EXPECT_EQ(0, FieldValue<int32_t>(FieldValue<MonoObject*>(object, "styles"), "_size"));
}

namespace
{
// Maps instance IDs by a table, answering others unchanged; records every call's flags.
class TableRemap : public GenerateIDFunctor
{
public:
    explicit TableRemap(std::map<int32_t, int32_t> table) : m_Table(std::move(table)) {}
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) override
    {
        // Recorded before the lookup, so IDs missing from the table show up in the calls too.
        m_Calls.push_back({ oldInstanceID, (int)metaFlags });
        // Searching with find keeps the table unchanged; indexing would insert a zero for an
        // unknown ID and return that.
        const auto found = m_Table.find(oldInstanceID);
        return found != m_Table.end() ? found->second : oldInstanceID;
    }
    std::map<int32_t, int32_t> m_Table;
    std::vector<std::pair<int32_t, int>> m_Calls;
};

// Runs the field walk with the remapper in place of a reader. The functor is passed by address, so
// it must outlive the transfer; writeBack decides whether its answers are stored in the object.
void Remap(MonoObject* object, MonoClass* klass, GenerateIDFunctor& functor, bool writeBack)
{
    RemapPPtrTransfer remap(0, writeBack);
    remap.SetGenerateIDFunctor(&functor);
    MonoBehaviour::TransferWithInstance(remap, object, klass);
}

// Gives the eight backgrounds and the font nine consecutive IDs in the order the walk visits them:
// with first = 100 the normal state gets 100 and the font 108.
void SetStyleReferences(GUIStyle& style, int32_t first)
{
    GUIStyleState* const states[] = { &style.m_Normal, &style.m_Hover, &style.m_Active, &style.m_Focused,
        &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused };
    for (int i = 0; i < 8; ++i)
        states[i]->m_Background.SetInstanceID(first + i);
    style.m_Font.SetInstanceID(first + 8);
}

// Lists the IDs in the order SetStyleReferences assigns them, so a remapped style can be compared
// with a simple run of numbers.
std::vector<int32_t> StyleReferences(const GUIStyle& style)
{
    return { style.m_Normal.m_Background.GetInstanceID(), style.m_Hover.m_Background.GetInstanceID(),
        style.m_Active.m_Background.GetInstanceID(), style.m_Focused.m_Background.GetInstanceID(),
        style.m_OnNormal.m_Background.GetInstanceID(), style.m_OnHover.m_Background.GetInstanceID(),
        style.m_OnActive.m_Background.GetInstanceID(), style.m_OnFocused.m_Background.GetInstanceID(),
        style.m_Font.GetInstanceID() };
}
}

// Remaps the same object twice, first reporting and then writing back. The order matters, because
// the first pass must find the original IDs and leave them for the second.
TEST(ScriptNativeValueFields, RemapperReplacesTheReferencesOfEveryStyle)
{
    MonoClass* klass = GameClass("NativeValueFields");
    MonoObject* object = NewConstructed(klass);
    GUIStyle* style = NativeOf<GUIStyle>(FieldValue<MonoObject*>(object, "style"));
    MonoObject* listed = ArrayElement(FieldValue<MonoObject*>(object, "styles"), "_items", 0);
    SetStyleReferences(*style, 100);
    SetStyleReferences(*NativeOf<GUIStyle>(listed), 200);
    std::map<int32_t, int32_t> table;
    for (int i = 0; i < 9; ++i)
    {
        // The two ranges map to separate targets, 100 to 108 onto 1100 to 1108 and 200 to 208 onto
        // 1200 to 1208, so a reference taken from the wrong style would show.
        table[100 + i] = 1100 + i;
        table[200 + i] = 1200 + i;
    }

    // Reporting: every reference in state order then the font, with the script-field flag; nothing changes.
    TableRemap report(table);
    Remap(object, klass, report, false);
    std::vector<int32_t> reported;
    for (const auto& call : report.m_Calls)
    {
        reported.push_back(call.first);
        EXPECT_NE(0, call.second & 0x800);
    }
    std::vector<int32_t> expected;
    for (int i = 0; i < 9; ++i)
        expected.push_back(100 + i);
    // The first nine calls belong to the single style, the first field in the walk that holds
    // references; later calls come from the styles after it and are checked for their flag alone.
    EXPECT_EQ(expected, std::vector<int32_t>(reported.begin(), reported.begin() + 9));
    EXPECT_EQ(100, style->m_Normal.m_Background.GetInstanceID());

    // Writing back: both styles take the new IDs; the list's style is a new object with them.
    TableRemap rewrite(table);
    Remap(object, klass, rewrite, true);
    std::vector<int32_t> rewritten;
    for (int i = 0; i < 9; ++i)
        rewritten.push_back(1100 + i);
    EXPECT_EQ(rewritten, StyleReferences(*style));
    // Fetched again from the list, because the earlier pointer still refers to the element that
    // was replaced.
    MonoObject* listedAfter = ArrayElement(FieldValue<MonoObject*>(object, "styles"), "_items", 0);
    ASSERT_NE(nullptr, NativeOf<GUIStyle>(listedAfter));
    // Adding 100 turns the expected 1100 to 1108 into 1200 to 1208, the targets for the listed
    // style.
    for (int32_t& id : rewritten)
        id += 100;
    EXPECT_EQ(rewritten, StyleReferences(*NativeOf<GUIStyle>(listedAfter)));
}
