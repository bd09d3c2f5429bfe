// Tests of the KorvaEngine.Component and KorvaEngine.Behaviour internal calls as script code
// calls them: the owning game object and shortcuts, queries, activation, tags, messages, a
// component without a game object, and the enabled switch.
#include "bindings/BindingTestEnvironment.h"

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

TEST(ComponentBindings, OwnerAndShortcutsFindTheSiblingComponents)
{
    // The twelve nulls fit the seventeen component shortcuts besides transform, less the five
    // found on Owner: camera, light, rigidbody, collider and renderer.
    EXPECT_EQ("gameObject=Owner;transform=true;camera=Owner;light=Owner;rigidbody=Owner;collider=BoxCollider;renderer=Renderer;"
              "missing=Object[null,null,null,null,null,null,null,null,null,null,null,null]",
        CallBindingCaseText("ComponentCases", "OwnerAndShortcuts"));
}

TEST(ComponentBindings, QueriesByTypeMatchExactOrDerivedClasses)
{
    EXPECT_EQ("getTransform=true;getBehaviour=Queries;getGeneric=Queries;getMissing=null;"
              "getNull=System.ArgumentException(Type can not be null.);"
              "all=Component[Queries,Queries,Queries];behaviours=Component[Queries,Queries];typed=Behaviour[Queries,Queries];"
              "notComponent=Component[]",
        CallBindingCaseText("ComponentCases", "Queries"));
}

TEST(ComponentBindings, ActivationAndTagsGoToTheGameObject)
{
    // The gone results pin the order of the checks: with an undefined tag the tag exception wins
    // over the destroyed component, and with a defined tag the null reference is reported.
    EXPECT_EQ("active=true;deactivated=false;activated=true;tag=Untagged;setTag=Player;compare=true;compareOther=false;"
              "undefinedSet=KorvaEngine.KorvaException(Tag: Nope is not defined!);"
              "undefinedCompare=KorvaEngine.KorvaException(Tag: Nope is not defined!);"
              "goneCompareUndefined=KorvaEngine.KorvaException(Tag: Nope is not defined!);"
              "goneCompare=System.NullReferenceException();goneTag=System.NullReferenceException()",
        CallBindingCaseText("ComponentCases", "ActivationAndTags"));
}

TEST(ComponentBindings, AComponentWithoutGameObjectAnswersNullOrRaisesTheEngineException)
{
    // Makes a transform that belongs to no game object. It is reset and awakened by hand, in that
    // order, before a script wrapper is made for it. No game object will destroy it, so the test
    // does so at the end.
    Object* loose = Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    ASSERT_NE(nullptr, loose);
    loose->Reset();
    loose->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    const std::string detached = "KorvaEngine.KorvaException(The component is not attached to any game object!)";
    // The gameObject and active reads answer without raising; every other call in this case raises
    // the same not-attached message.
    EXPECT_EQ("gameObject=null;active=false;tag=" + detached + ";transform=" + detached + ";camera=" + detached +
              ";getComponent=" + detached + ";setActive=" + detached + ";sendMessage=" + detached,
        CallBindingCaseText("ComponentCases", "Detached", { Scripting::ScriptingWrapperFor(loose) }));
    // The comparison above is an EXPECT, not an ASSERT, so a mismatch still gets here and the
    // transform is not left behind.
    DestroySingleObject(loose);
}

TEST(ComponentBindings, MessagesReachTheScriptsOfTheGameObjectItsParentsOrItsChildren)
{
    LogRecorder log;
    EXPECT_EQ("Middle.Ping,Middle.Take(7),Root.Take(7),Middle.TakeText(x),Leaf.TakeText(x)",
        CallBindingCaseText("ComponentCases", "Messages"));
    // GoogleTest evaluates the streamed text only when the expectation fails, so the index 0 is
    // read only when the log has at least one entry.
    EXPECT_TRUE(log.Entries().empty()) << "a message that no script receives is silent: " << log.Entries()[0].text;
}

TEST(BehaviourBindings, EnabledSwitch)
{
    EXPECT_EQ("enabled=true;disabled=false;enabledAgain=true;gone=System.NullReferenceException();goneSet=System.NullReferenceException()",
        CallBindingCaseText("ComponentCases", "Enabled"));
}

TEST(MonoBehaviourBindings, GUILayoutSwitch)
{
    EXPECT_EQ("initial=true;off=false;on=true;gone=System.NullReferenceException()",
        CallBindingCaseText("ComponentCases", "GUILayoutSwitch"));
}
