// Tests of the KorvaEngine.GameObject internal calls as script code calls them: creation, the
// shortcuts, layer, activation, tags and the searches by tag and path, component queries and
// adding, primitives and the retired members.
#include "bindings/BindingTestEnvironment.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

// Runs named cases of the script class GameObjectCases and compares what they return with the
// expected result. Apart from the case that returns an array of components, each case reports its
// findings as one text, so a changed value, name or order fails the comparison. Tests that expect
// log output create a LogRecorder before the call and then check the number, order and text of the
// entries, so an extra message fails as surely as a missing one.
TEST(GameObjectBindings, CreationGivesATransformAndTheNamedComponents)
{
    // A bracket holds one entry per component, printed under its game object's name. The unnamed
    // object therefore has a single component, and WithComponents has three.
    EXPECT_EQ("unnamed=New Game Object;unnamedComponents=Component[New Game Object];named=Named;"
              "withComponents=Component[WithComponents,WithComponents,WithComponents];transform=true;"
              "shortcuts=Object[WithComponents,WithComponents,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null]",
        CallBindingCaseText("GameObjectCases", "Creation"));
}

TEST(GameObjectBindings, LayerRangeAndTheRetiredStaticFlag)
{
    LogRecorder log;
    // The out-of-range assignment is refused, not clamped: the layer still reads 8, the value set
    // just before it.
    EXPECT_EQ("layer=0;set=8;outOfRange=8;static=false;batchable=false",
        CallBindingCaseText("GameObjectCases", "LayerAndStatic"));
    const std::vector<LogRecorder::Entry> entries = log.Entries();
    // ASSERT ends the test here if the count is wrong, so entries[0] is never read from an empty
    // vector. A count of one also shows that the valid layer change logged nothing.
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("A game object can only be in one layer. The layer needs to be in the range [0...31]\n", entries[0].message);
}

TEST(GameObjectBindings, ActiveSelfAndActiveInTheHierarchy)
{
    // With the parent inactive, the child keeps its own flag (childSelf=true) yet counts as
    // inactive in the hierarchy. childActive agrees with the hierarchy value, not with the child's
    // own flag.
    EXPECT_EQ("childSelf=true;childInHierarchy=false;childActive=false;reactivated=true;recursiveParent=false;"
              "recursiveChild=false;recursiveBack=true",
        CallBindingCaseText("GameObjectCases", "Activation"));
}

TEST(GameObjectBindings, TagsAndSearchesByTag)
{
    // Has to come before the case runs: a tag that is not registered raises the exception below
    // instead of being set or compared.
    RegisterTag(kFirstUserTag, "Enemy");
    const std::string undefined = "KorvaEngine.KorvaException(Tag: Nope is not defined!)";
    // The two gone...Undefined results show the order of checks: an undefined tag is reported
    // ahead of the missing object, and only a defined tag gets as far as the
    // NullReferenceException. A search for all matches that finds none gives an empty
    // GameObject[], while the single search gives null.
    EXPECT_EQ("tag=Enemy;compare=true;compareOther=false;findOne=true;findAll=2;findAllType=GameObject;findNone=GameObject[];"
              "findWithTagNone=null;setUndefined=" + undefined + ";compareUndefined=" + undefined + ";findUndefined=" + undefined +
              ";findAllUndefined=" + undefined + ";goneCompareUndefined=" + undefined + ";goneSetUndefined=" + undefined +
              ";goneCompare=System.NullReferenceException()",
        CallBindingCaseText("GameObjectCases", "Tags"));
}

TEST(GameObjectBindings, FindByPathAmongActiveGameObjects)
{
    // PathChild is found by its bare name at any level, but the rooted form matches only a
    // top-level object, hence rootedChild=null.
    EXPECT_EQ("root=PathRoot;path=PathChild;anyLevel=PathChild;rooted=PathRoot;rootedChild=null;empty=null;missing=null;inactive=null",
        CallBindingCaseText("GameObjectCases", "FindByPath"));
}

TEST(GameObjectBindings, ComponentQueriesByTypeByNameAndInChildren)
{
    // A null type raises, whereas an unknown name just gives null. The default child search leaves
    // out QOff and QOffChild; including inactive objects adds both after the active ones.
    EXPECT_EQ("get=QRoot;getGeneric=QRoot;getNull=System.ArgumentException(Type can not be null.);byName=true;byBaseName=true;"
              "byScriptName=true;byUnknownName=null;byScriptType=true;otherScript=null;own=Component[QRoot];"
              "children=Component[QRoot,QChild];withInactive=Component[QRoot,QChild,QOff,QOffChild];typedChildren=Camera;"
              "untyped=Component;firstInChildren=QRoot",
        CallBindingCaseText("GameObjectCases", "ComponentQueries"));
}

TEST(GameObjectBindings, AddingComponentsByNameAndByType)
{
    LogRecorder log;
    // The five components are the transform plus the four successful additions: by name, by
    // prefixed name, by type and by generic call. The refused ones leave nothing behind.
    EXPECT_EQ("byName=Adding;byPrefixedName=Adding;byUnknownName=null;secondTransform=null;byType=Adding;byGeneric=true;"
              "byNonComponentType=null;byNullType=null;components=Component[Adding,Adding,Adding,Adding,Adding]",
        CallBindingCaseText("GameObjectCases", "Adding"));
    const std::vector<LogRecorder::Entry> entries = log.Entries();
    // Four additions give null but only three log: the null type is refused silently.
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("Can't add component because class 'Nope' doesn't exist!\n", entries[0].message);
    EXPECT_EQ("Can't add component 'Transform' to Adding because such a component is already added to the game object!\n", entries[1].message);
    EXPECT_EQ("Can't add component because class 'String' doesn't exist!\n", entries[2].message);
    for (const LogRecorder::Entry& entry : entries)
    {
        // Refusals are plain log entries, not errors, and the nonzero instance ID below ties each
        // one to an object. The entry's text is streamed so that a failure inside the loop shows
        // which message it was.
        EXPECT_EQ(kLog, entry.mode) << entry.text;
        EXPECT_NE(0, entry.instanceID) << entry.text;
    }
}

TEST(GameObjectBindings, ScriptBringsItsRequiredComponentsAndKeepsThem)
{
    LogRecorder log;
    // Both required components arrive with the script and survive an attempt to remove them. Once
    // the script is gone the body can be removed, so bodyAfterScript is false.
    EXPECT_EQ("added=true;body=true;receiver=true;bodyKept=true;receiverKept=true;bodyAfterScript=false",
        CallBindingCaseText("GameObjectCases", "RequiredComponents"));
    const std::vector<LogRecorder::Entry> entries = log.Entries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Can't remove Rigidbody because NeedsBodyAndReceiver (Script) depends on it\n", entries[0].message);
    EXPECT_EQ("Can't remove MessageReceiver (Script) because NeedsBodyAndReceiver (Script) depends on it\n", entries[1].message);
}

TEST(GameObjectBindings, OneScriptAssetServesEveryComponentOfItsClass)
{
    MonoArray* added = reinterpret_cast<MonoArray*>(CallBindingCase("GameObjectCases", "SameScriptTwice"));
    ASSERT_NE(nullptr, added);
    ASSERT_EQ(2u, mono_array_length(added));
    // The cast goes through Object* before the downcast to MonoBehaviour. static_cast checks
    // nothing at run time, so the case must return script components only.
    MonoBehaviour* first = static_cast<MonoBehaviour*>(static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(mono_array_get(added, MonoObject*, 0))));
    MonoBehaviour* second = static_cast<MonoBehaviour*>(static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(mono_array_get(added, MonoObject*, 1))));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Different owners prove that these are two separate components, so the equal script IDs below
    // do not come from comparing one component with itself.
    EXPECT_NE(first->GetGameObjectPtr(), second->GetGameObjectPtr());
    // Without this check, two components with no script at all would both give 0 and pass the
    // comparison that follows.
    EXPECT_NE(0, first->GetScript().GetInstanceID());
    EXPECT_EQ(first->GetScript().GetInstanceID(), second->GetScript().GetInstanceID());
    EXPECT_EQ(mono_array_get(added, MonoObject*, 0), first->GetInstance()) << "the component's wrapper is its script instance";
    // The case hands its objects back alive, so the test has to destroy them. The second component
    // is still read after the first game object is gone, which relies on the two having different
    // owners.
    DestroyObjectHighLevel(first->GetGameObjectPtr(), true);
    DestroyObjectHighLevel(second->GetGameObjectPtr(), true);
}

TEST(GameObjectBindings, PrimitivesByTypeAndNoneOutsideTheList)
{
    // Cylinder is paired with a CapsuleCollider, and a primitive type outside the list gives null.
    EXPECT_EQ("Sphere=Sphere:SphereCollider:True;Capsule=Capsule:CapsuleCollider:True;Cylinder=Cylinder:CapsuleCollider:True;Cube=Cube:BoxCollider:True;"
              "Plane=Plane:MeshCollider:True;Quad=Quad:MeshCollider:True;none=null",
        CallBindingCaseText("GameObjectCases", "Primitives"));
}

TEST(GameObjectBindings, RetiredAnimationMembersOnlyLog)
{
    LogRecorder log;
    EXPECT_EQ("play=no exception;stop=no exception", CallBindingCaseText("GameObjectCases", "Retired"));
    const std::vector<LogRecorder::Entry> entries = log.Entries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("gameObject.PlayAnimation(); is not supported anymore. Use animation.Play();\n", entries[0].message);
    EXPECT_EQ("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();\n", entries[1].message);
    EXPECT_EQ(kError, entries[1].mode);
}

TEST(GameObjectBindings, MessagesSkipInactiveGameObjects)
{
    // Order is part of the expectation: the last two Ping entries go from leaf to root, the
    // Take(3) entries from root to leaf.
    EXPECT_EQ("GLeaf.Ping,GLeaf.Ping,GRoot.Ping,GRoot.Take(3),GLeaf.Take(3)", CallBindingCaseText("GameObjectCases", "Messages"));
}
