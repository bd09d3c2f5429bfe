// Tests of the script component's tolerant-reader and remapper entries: data stored for an older
// version of a script class read into the newer one (fields whose type changed, renamed, added
// and removed), and references reported and rewritten by the remapper.
#include "Runtime/Mono/MonoBehaviourSerialization.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/RectOffset.h"
#include "Runtime/Mono/MonoBehaviourSerializationTestUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferNameConversions.h"

#include <map>
#include <string>
#include <vector>

using namespace ScriptFieldTest;

namespace
{
// Nothing here frees the object, so a test that makes one hands it to DestroySingleObject at its
// end.
TextAsset* MakeTextAsset()
{
    return static_cast<TextAsset*>(Object::Produce(TextAsset::GetClassIDStatic(), 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
}

// Runs the component's ProxyTransfer entry, which visits the engine fields, "m_Script", "m_Name"
// and then the instance's fields, the order in which the write entry stores them. Call it while
// the component still has the script and instance whose data was written: without an instance the
// tree ends after "m_Name" and would not describe the rest of the bytes.
TypeTree DescribeComponent(MonoBehaviour& behaviour)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &behaviour, 0);
    behaviour.VirtualRedirectTransfer(proxy);
    return tree;
}

// The tree describes the bytes, not the component being filled, so tree and data must come from
// the same source. The component needs no script beforehand, since the entry assigns the one it
// reads from the data.
void ReadComponentTolerantly(MonoBehaviour& behaviour, const TypeTree& tree, const std::vector<uint8_t>& data)
{
    // The reader works over this copy, which therefore is declared before the reader and outlives
    // it.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data.begin(), data.end());
    MemoryCacheReader source(bytes);
    SafeBinaryRead read;
    read.Init(tree, 0, (int64_t)bytes.size(), 0).InitRead(source, 0, bytes.size());
    behaviour.VirtualRedirectTransfer(read);
    read.GetCache().End();
    // A field that is absent, or stored under a type without a converter, is no read failure: the
    // callers' data holds such fields and this must still be false.
    EXPECT_FALSE(read.DidReadFail());
}

// Copies the managed strings into a vector, so that one comparison covers length, order and
// contents.
std::vector<std::string> Words(MonoObject* object, const char* field)
{
    std::vector<std::string> words;
    MonoArray* array = FieldValue<MonoArray*>(object, field);
    for (int32_t i = 0; i < mono_array_length_safe(array); ++i)
        words.push_back(MonoStringToCpp(mono_array_get(array, MonoString*, i)));
    return words;
}

// Maps instance IDs by a table, answering others unchanged; records every call.
class TolerantTableRemap : public GenerateIDFunctor
{
public:
    // Takes the table by value, so a test can build one functor per round from the same constant
    // map.
    explicit TolerantTableRemap(std::map<int32_t, int32_t> table) : m_Table(std::move(table)) {}
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) override
    {
        // Logged before the lookup, so that IDs the table does not hold are counted too. The
        // script change test relies on this: its table maps the script alone, yet it counts the
        // twelve references that follow.
        m_Calls.push_back({ oldInstanceID, (int)metaFlags });
        const auto found = m_Table.find(oldInstanceID);
        return found != m_Table.end() ? found->second : oldInstanceID;
    }
    std::map<int32_t, int32_t> m_Table;
    std::vector<std::pair<int32_t, int>> m_Calls;
};
}

// Writes a component of the old class, makes its stored script reference name the new class, and
// reads the result into a fresh component. The checks then go through the outcomes a field can
// have: read as it is, converted, found under a former name, refused for its type, or absent.
TEST(ScriptComponentTolerantRead, DataOfAnOlderScriptClassFillsTheNewerOne)
{
    MonoScript* oldScript = CreateMonoScriptFromScriptingType(GameClass("ChangedFieldsOld"));
    MonoScript* newScript = CreateMonoScriptFromScriptingType(GameClass("ChangedFieldsNew"));
    ASSERT_NE(nullptr, oldScript);
    ASSERT_NE(nullptr, newScript);
    TextAsset* asset = MakeTextAsset();
    // The asset lives until the end of the test, so the stored reference can resolve to this same
    // wrapper, which the checks compare by pointer.
    MonoObject* assetWrapper = Scripting::ScriptingWrapperFor(asset);

    MonoBehaviour* source = MakeBehaviour();
    source->SetScript(oldScript);
    MonoObject* old = source->GetInstance();
    ASSERT_NE(nullptr, old);
    SetField(old, "widenedReference", assetWrapper);
    SetField(old, "changedReference", assetWrapper);
    mono_array_setref(FieldValue<MonoArray*>(old, "references"), 0, assetWrapper);
    *NativeOf<RectOffset>(FieldValue<MonoObject*>(old, "offset")) = RectOffset { 1, 2, 3, 4 };
    // Data and tree are taken one after the other with no change to the component between them,
    // because the reader finds its way through the bytes by the tree.
    std::vector<uint8_t> data = WriteWith([&](StreamedBinaryWrite<false>& write) { source->VirtualRedirectTransfer(write); });
    const TypeTree tree = DescribeComponent(*source);
    // The stored script reference, right after the engine fields, now names the newer class.
    const int32_t newScriptID = newScript->GetInstanceID();
    // Four bytes replace four, so no later field moves and the tree still fits the data. The
    // reading entry passes this reference to SetScript before it walks any script field, which is
    // how the target gets an instance of the new class without being given a script here.
    memcpy(&data[EngineFieldsOf(*source).size()], &newScriptID, 4);
    // Field renames registered under the script class's name apply to its fields.
    RegisterAllowNameConversion("ChangedFieldsNew", "oldName", "newName");

    MonoBehaviour* target = MakeBehaviour();
    ReadComponentTolerantly(*target, tree, data);
    EXPECT_EQ(newScriptID, target->GetScript().GetInstanceID());
    MonoObject* instance = target->GetInstance();
    ASSERT_NE(nullptr, instance);
    // Asserted rather than expected, since the lookups below go by the field names of the new
    // class.
    ASSERT_EQ(GameClass("ChangedFieldsNew"), mono_object_get_class(instance));

    EXPECT_EQ(3.0f, FieldValue<float>(instance, "widened"));     // stored int, converted
    EXPECT_EQ(7, FieldValue<int32_t>(instance, "narrowed"));     // stored float: no converter, kept
    EXPECT_EQ("stored", MonoStringToCpp(FieldValue<MonoString*>(instance, "title")));
    // The reader's entry replaces the root's type name "MonoBehaviour" with the script class's
    // name before the walk, and the rename is registered under that name. Without the override
    // this field would not be found in the data.
    EXPECT_EQ(17, FieldValue<int32_t>(instance, "newName"));
    // The data has no such field, so the value from the construction of the instance stays.
    EXPECT_EQ(42, FieldValue<int32_t>(instance, "added"));
    MonoArray* numbers = FieldValue<MonoArray*>(instance, "numbers");
    ASSERT_NE(nullptr, numbers);
    ASSERT_EQ(2u, mono_array_length(numbers));
    EXPECT_EQ(2, mono_array_get(numbers, int32_t, 1));
    // The vector lies inside the instance itself, not behind a reference, so its components are
    // read as consecutive floats from the field's address.
    const float* position = reinterpret_cast<const float*>(GetScriptFieldAddress(instance, Field(mono_object_get_class(instance), "position")));
    EXPECT_EQ(1.0f, position[0]);
    EXPECT_EQ(2.0f, position[1]);
    // The outer parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ((RectOffset { 1, 2, 3, 4 }), *NativeOf<RectOffset>(FieldValue<MonoObject*>(instance, "offset")));

    // A reference survives where the stored object fits the field's new class.
    EXPECT_EQ(assetWrapper, FieldValue<MonoObject*>(instance, "widenedReference"));
    // Stored with the same asset as "widenedReference". Here the asset does not fit the class that
    // the new script declares, and the field ends up null.
    EXPECT_EQ(nullptr, FieldValue<MonoObject*>(instance, "changedReference"));
    MonoArray* references = FieldValue<MonoArray*>(instance, "references");
    ASSERT_NE(nullptr, references);
    EXPECT_EQ(assetWrapper, mono_array_get(references, MonoObject*, 0));

    // Absent: an array of numbers becomes empty, strings, references and styles keep theirs.
    MonoArray* missingFloats = FieldValue<MonoArray*>(instance, "missingFloats");
    ASSERT_NE(nullptr, missingFloats);
    EXPECT_EQ(0u, mono_array_length(missingFloats));
    EXPECT_EQ((std::vector<std::string> { "kept" }), Words(instance, "missingWords"));
    EXPECT_EQ("kept", MonoStringToCpp(FieldValue<MonoString*>(instance, "missingTitle")));
    EXPECT_EQ(1u, mono_array_length(FieldValue<MonoArray*>(instance, "missingReferences")));
    MonoArray* styles = FieldValue<MonoArray*>(instance, "missingStyles");
    ASSERT_NE(nullptr, styles);
    EXPECT_EQ(1u, mono_array_length(styles));

    // The asset goes last, after the components whose fields refer to it.
    DestroySingleObject(target);
    DestroySingleObject(source);
    DestroySingleObject(asset);
}

// Covers the path where the name is found but the type is not accepted. TransferNamedField then
// has neither a match nor a converter, so it reads nothing, still ends the transfer it began, and
// reports false so that the caller keeps its value.
TEST(ScriptComponentTolerantRead, FieldsStoredUnderAnotherTypeWithoutConverterKeepTheirValues)
{
    MonoClass* oldClass = GameClass("ChangedFieldsOld");
    MonoClass* newClass = GameClass("ChangedFieldsNew");
    MonoObject* stored = NewConstructed(oldClass);
    TypeTree tree;
    BuildTypeTree(tree, stored, oldClass);
    // Stored fields renamed to fields of the new class that hold another type.
    const struct
    {
        const char* storedName;
        const char* newName;
    } kRenames[] = {
        { "title", "added" },                   // a string where an int is
        { "widenedReference", "newName" },      // a reference where an int is
        { "offset", "missingTitle" },           // offsets where a string is
        { "position", "missingFloats" },        // a vector where a float array is
    };
    // No stored name in the table is also one of its new names, so a rename never hides a node
    // that a later row looks up.
    for (const auto& rename : kRenames)
    {
        const TypeTree* node = Child(tree, rename.storedName);
        ASSERT_NE(nullptr, node) << rename.storedName;
        // The tree is a local that is not const, so writing through the cast is well defined;
        // Child merely returns a const view of it.
        const_cast<TypeTree*>(node)->m_Name = rename.newName;
    }
    MonoObject* object = NewConstructed(newClass);
    // Set by hand, so that the check for 99 shows that the object's current value survives, not
    // only one given at construction.
    SetField(object, "newName", (int32_t)99);
    // Only names in the tree were changed. The bytes keep the old class's order and sizes, so the
    // renamed tree still describes them.
    ASSERT_TRUE(ReadTolerantly(object, newClass, tree, Write(stored, oldClass)));
    EXPECT_EQ(42, FieldValue<int32_t>(object, "added"));
    EXPECT_EQ(99, FieldValue<int32_t>(object, "newName"));
    EXPECT_EQ("kept", MonoStringToCpp(FieldValue<MonoString*>(object, "missingTitle")));
    // An array of numbers that finds nothing to read is left empty.
    MonoArray* floats = FieldValue<MonoArray*>(object, "missingFloats");
    ASSERT_NE(nullptr, floats);
    EXPECT_EQ(0u, mono_array_length(floats));
    // This field kept its name, and it is still read and converted from int: the refused fields
    // did not upset the reader's place in the data.
    EXPECT_EQ(3.0f, FieldValue<float>(object, "widened"));
}

// Walks one object twice with the same table, first only reporting and then writing back. The
// order matters, because after the rewriting round the object no longer holds the first asset.
TEST(ScriptFieldRemap, ReferencesAreReportedAndRewrittenWithTheScriptFieldFlag)
{
    MonoClass* klass = GameClass("AllFieldKinds");
    TextAsset* first = MakeTextAsset();
    TextAsset* second = MakeTextAsset();
    MonoObject* object = NewConstructed(klass);
    SetField(object, "asset", Scripting::ScriptingWrapperFor(first));
    // The asset sits in a plain field and in an array element, so both paths of the walk have to
    // report it. That gives the count of 2 below.
    mono_array_setref(FieldValue<MonoArray*>(object, "assets"), 0, Scripting::ScriptingWrapperFor(first));
    const std::map<int32_t, int32_t> table { { first->GetInstanceID(), second->GetInstanceID() } };

    for (const bool writeBack : { false, true })
    {
        SCOPED_TRACE(writeBack ? "rewriting" : "reporting");
        TolerantTableRemap functor(table);
        RemapPPtrTransfer remap(0, writeBack);
        remap.SetGenerateIDFunctor(&functor);
        // Enters at the script instance rather than at a component, so the functor gets neither
        // engine references nor the script's own, and the flag can be demanded of each call.
        MonoBehaviour::TransferWithInstance(remap, object, klass);
        int seenFirst = 0;
        for (const auto& call : functor.m_Calls)
        {
            EXPECT_NE(0, call.second & 0x800);
            seenFirst += call.first == first->GetInstanceID() ? 1 : 0;
        }
        // Two in both rounds: reporting left the first asset in place, so the rewriting walk meets
        // it again before replacing it.
        EXPECT_EQ(2, seenFirst);
        TextAsset* expected = writeBack ? second : first;
        EXPECT_EQ(Scripting::ScriptingWrapperFor(expected), FieldValue<MonoObject*>(object, "asset"));
        EXPECT_EQ(Scripting::ScriptingWrapperFor(expected), mono_array_get(FieldValue<MonoArray*>(object, "assets"), MonoObject*, 0));
        // A null reference is not in the table, so its ID comes back unchanged and the field stays
        // null even when references are written back.
        EXPECT_EQ(nullptr, FieldValue<MonoObject*>(object, "texture"));
        if (!writeBack)
            continue;
        // Remapped back: the next round reports the new object.
        EXPECT_EQ(second->GetInstanceID(), GetInstanceIDFromMonoField(object, Field(klass, "asset")));
    }
    DestroySingleObject(first);
    DestroySingleObject(second);
}

TEST(ScriptFieldRemap, ChangedScriptRebuildsTheInstanceBeforeItsFieldsAreRemapped)
{
    MonoScript* oldScript = CreateMonoScriptFromScriptingType(GameClass("ChangedFieldsOld"));
    MonoScript* newScript = CreateMonoScriptFromScriptingType(GameClass("ChangedFieldsNew"));
    MonoBehaviour* behaviour = MakeBehaviour();
    behaviour->SetScript(oldScript);
    MonoObject* before = behaviour->GetInstance();
    ASSERT_NE(nullptr, before);

    // Reporting leaves the script alone.
    TolerantTableRemap report(std::map<int32_t, int32_t> { { oldScript->GetInstanceID(), newScript->GetInstanceID() } });
    RemapPPtrTransfer reporting(0, false);
    reporting.SetGenerateIDFunctor(&report);
    behaviour->VirtualRedirectTransfer(reporting);
    // The functor did answer with the new script's ID. Without write-back the transfer does not
    // count as reading references, so SetScript is not reached and the instance stays the same
    // object.
    EXPECT_EQ(before, behaviour->GetInstance());

    // A second functor, so that its call list starts empty and holds the rewriting pass alone.
    TolerantTableRemap rewrite(std::map<int32_t, int32_t> { { oldScript->GetInstanceID(), newScript->GetInstanceID() } });
    RemapPPtrTransfer rewriting(0, true);
    rewriting.SetGenerateIDFunctor(&rewrite);
    // The script reference is remapped first, then SetScript replaces the instance, and only then
    // is GetInstance asked for the object to walk. Fetching the instance any earlier would walk
    // the fields of the old class.
    behaviour->VirtualRedirectTransfer(rewriting);
    MonoObject* after = behaviour->GetInstance();
    ASSERT_NE(nullptr, after);
    EXPECT_NE(before, after);
    EXPECT_EQ(GameClass("ChangedFieldsNew"), mono_object_get_class(after));
    EXPECT_EQ(newScript->GetInstanceID(), behaviour->GetScript().GetInstanceID());
    // The references remapped after the script's are the rebuilt instance's: "widenedReference",
    // "changedReference", one "missingReferences" element and the nine of its one style (the old
    // class holds three).
    size_t scriptCall = 0;
    // Skips any references of the engine fields, which are transferred before the script's.
    while (scriptCall < rewrite.m_Calls.size() && rewrite.m_Calls[scriptCall].first != oldScript->GetInstanceID())
        ++scriptCall;
    // Must hold before the subtraction below: with the script's call not found, size minus size
    // minus one would wrap around to a huge unsigned number.
    ASSERT_LT(scriptCall, rewrite.m_Calls.size());
    // 2 plain references + 1 array element + 9 of the style = 12. The further 1 subtracted is the
    // script's own call: found at index 1 in a list of 14, it leaves 14 - 1 - 1 = 12.
    EXPECT_EQ(12u, rewrite.m_Calls.size() - scriptCall - 1);

    DestroySingleObject(behaviour);
}
