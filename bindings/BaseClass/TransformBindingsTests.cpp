// Tests of the KorvaEngine.Transform internal calls as script code calls them: pose, hierarchy,
// detaching children, rotation about axes, LookAt, the changed flag, and stored references
// that name objects of another class.
#include "bindings/BindingTestEnvironment.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

// Each pose or hierarchy test runs one script case of TransformCases and compares a single string
// of name=value pairs, so a failure shows every value of the case at once. The tests of stored
// references build objects in C++, swap instance IDs inside them through a transfer pass, and hand
// their wrappers to the scripts. Those tests put the IDs back before they destroy the objects,
// because destruction follows the same references.
TEST(TransformBindings, WorldAndLocalPoseMatricesAndConversions)
{
    // The numbers fit a parent at x = 10 with scale 2: local 1 lies at 10 + 2 * 1 = 12, and world
    // 0 is local (0 - 10) / 2 = -5. Directions ignore the scale, so (1,0,0) keeps its length both
    // ways. Rotations are listed as x, y, z, w.
    EXPECT_EQ("childWorld=(10,0,0);childLocal=(1,0,0);childWorldAfter=(12,0,0);localFromWorld=(-5,0,0);lossyScale=(2,2,2);"
              "euler=(0,90,0);rotation=(0,0.707,0,0.707);normalised=(0,0,0,1);tiny=(0,0,0,1);localScale=(2,2,2);"
              "toWorld=2,10;toLocal=0.5,-5;point=(12,0,0);inversePoint=(1,0,0);direction=(1,0,0);inverseDirection=(1,0,0)",
        CallBindingCaseText("TransformCases", "Pose"));
}

TEST(TransformBindings, ParentsChildrenAndPathSearch)
{
    // An index past the end and a negative one raise the same exception, while a failed search
    // gives null. A transform counts as a child of itself.
    EXPECT_EQ("keepsWorld=(1,1,1);local=(-4,1,1);parent=HA;rootOfC=HA;rootOfA=true;aParent=null;childCount=1;getChildCount=1;"
              "child=HB;childPastEnd=KorvaEngine.KorvaException(Transform child out of bounds);"
              "childNegative=KorvaEngine.KorvaException(Transform child out of bounds);find=HC;findMissing=null;findParent=HB;"
              "isChildOf=true;isChildOfSelf=true;notChildOf=false;isChildOfNull=System.NullReferenceException();unparented=null",
        CallBindingCaseText("TransformCases", "Hierarchy"));
}

TEST(TransformBindings, DetachChildrenKeepsEachChildsWorldPose)
{
    // The world position survives the loss of the parent, and a second call with no children left
    // is harmless.
    EXPECT_EQ("count=0;firstParent=null;firstWorld=(1,3,0);again=0", CallBindingCaseText("TransformCases", "DetachChildren"));
}

TEST(TransformBindings, RotationsAboutWorldAndLocalAxes)
{
    // Two results show the order of multiplication, from a start of 90 degrees about Y,
    // (0,0.707,0,0.707). A half turn about the local X axis multiplies on the right and gives
    // (0.707,0,-0.707,0); about the world X axis it multiplies on the left and gives
    // (0.707,0,0.707,0).
    EXPECT_EQ("around=(0,1,0,0);aroundInternal=(0,0,1,0);aroundLocal=(0.707,0,-0.707,0);aroundWorldInChild=(0.707,0,0.707,0);zeroAxis=(0,0,0,1)",
        CallBindingCaseText("TransformCases", "Rotation"));
}

TEST(TransformBindings, LookAtTurnsTheForwardAxisTowardsTheTarget)
{
    // A target at the object's own position gives no direction, so the rotation stays as alongX
    // left it.
    EXPECT_EQ("alongZ=(0,0,0,1);alongX=(0,0.707,0,0.707);ownPosition=(0,0.707,0,0.707);alongUp=(0,1,0);atTransform=(0,0,-1)",
        CallBindingCaseText("TransformCases", "LookAt"));
}

TEST(TransformBindings, ChangedFlagIsClearedWithoutTouchingThePose)
{
    EXPECT_EQ("changed=true;cleared=false;poseKept=(1,2,3);changedAgain=true", CallBindingCaseText("TransformCases", "HasChanged"));
}

namespace
{
Transform& NewTransform(const char* name)
{
    // The game object owns the returned Transform, so tests end by destroying the game object, not
    // the Transform.
    return *CreateGameObject(name, "Transform", nullptr).GetComponentT<Transform>();
}

// Rewrites one stored reference of an object, as a damaged data file could hold it.
class ReplaceReference : public GenerateIDFunctor
{
public:
    ReplaceReference(int from, int to) : m_From(from), m_To(to) {}
    // IDs other than the sought one pass through unchanged, which keeps the object's remaining
    // references intact.
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags) override { return instanceID == m_From ? m_To : instanceID; }

private:
    int m_From;
    int m_To;
};

// Changes the stored IDs of this one object only. SetParent is not involved, so the other side of
// a parent and child link keeps its old value until it is rewritten too.
void Rewrite(Object& object, int from, int to)
{
    ReplaceReference functor(from, to);
    RemapPPtrTransfer transfer(0, true);
    // The transfer is given a pointer to the local functor, which has to be set before the pass
    // below and outlive it.
    transfer.SetGenerateIDFunctor(&functor);
    object.VirtualRedirectTransfer(transfer);
}
}

// A child whose re-parenting is refused stays where it is; the others still become roots.
TEST(TransformBindings, DetachChildrenEndsWhenAChildRefusesToMove)
{
    Transform& parent = NewTransform("Refusing");
    Transform& first = NewTransform("Stays");
    Transform& second = NewTransform("Moves");
    first.SetParent(&parent);
    second.SetParent(&parent);
    // Marks the game object as about to be destroyed, which is what makes the child refuse a new
    // parent.
    first.GetGameObjectPtr()->WillDestroyGameObject();
    EXPECT_EQ(1, CallBindingCaseInt("TransformCases", "Detach", { Scripting::ScriptingWrapperFor(&parent) }));
    EXPECT_EQ(&first, parent.GetChild(0));
    EXPECT_EQ(nullptr, second.GetParent());
    // The first child still hangs below this parent and goes with it; the second is a root by now
    // and needs its own call.
    DestroyObjectHighLevel(parent.GetGameObjectPtr(), true);
    DestroyObjectHighLevel(second.GetGameObjectPtr(), true);
}

// Stored parent and child references are tested for their class when they are resolved: one
// that names another class reads as none, for scripts too.
TEST(TransformBindings, ReferencesToObjectsOfAnotherClassReadAsNone)
{
    Transform& parent = NewTransform("Parent");
    Transform& child = NewTransform("Child");
    child.SetParent(&parent);
    Korva::GameObject& unrelated = *NewTransform("Unrelated").GetGameObjectPtr();
    // Both ends of the link now hold the ID of a game object where a Transform is expected.
    Rewrite(child, parent.GetInstanceID(), unrelated.GetInstanceID());
    Rewrite(parent, child.GetInstanceID(), unrelated.GetInstanceID());

    // The child has no children of its own, so asking for one is out of bounds whatever its parent
    // reference holds.
    EXPECT_EQ("parent=no exception;child=KorvaEngine.KorvaException(Transform child out of bounds);detach=no exception",
        CallBindingCaseText("TransformCases", "References", { Scripting::ScriptingWrapperFor(&child) }));
    EXPECT_EQ(nullptr, child.GetParent());
    // The parent's list still has one entry, so index 0 is in range and raises nothing although
    // the entry resolves to none.
    EXPECT_EQ("parent=no exception;child=no exception;detach=no exception",
        CallBindingCaseText("TransformCases", "References", { Scripting::ScriptingWrapperFor(&parent) }));
    EXPECT_EQ(1, parent.GetChildrenCount()) << "a child that is no transform is not re-parented";

    // Undoes both rewrites by swapping the two IDs, so that destroying the parent reaches the real
    // child again.
    Rewrite(child, unrelated.GetInstanceID(), parent.GetInstanceID());
    Rewrite(parent, unrelated.GetInstanceID(), child.GetInstanceID());
    DestroyObjectHighLevel(parent.GetGameObjectPtr(), true);
    DestroyObjectHighLevel(&unrelated, true);
}

// An owner reference that names another class is dropped when it is resolved: the component
// reads as attached to nothing.
TEST(ComponentBindings, AnOwnerReferenceToAnotherClassReadsAsNone)
{
    Transform& transform = NewTransform("Owned");
    Korva::GameObject& owner = *transform.GetGameObjectPtr();
    // The owner reference now holds the transform's own ID, which names a live object of the wrong
    // class.
    Rewrite(transform, owner.GetInstanceID(), transform.GetInstanceID());
    // Of the three members only the tag needs an owner to answer, so it alone raises.
    EXPECT_EQ("gameObject=no exception;tag=KorvaEngine.KorvaException(The component is not attached to any game object!);active=no exception",
        CallBindingCaseText("ComponentCases", "Owner", { Scripting::ScriptingWrapperFor(&transform) }));
    Rewrite(transform, transform.GetInstanceID(), owner.GetInstanceID());
    DestroyObjectHighLevel(&owner, true);
}

TEST(TransformBindings, ScriptHelpersWorkInDegreesAndInBothSpaces)
{
    // With a turn of 90 degrees about Y, forward is world X. Moving 2 along the object's own
    // forward gives (2,0,0), and 2 more along world Z gives (2,0,2).
    EXPECT_EQ("euler=(0,90,0);forward=(1,0,0);right=(0,0,-1);up=(0,1,0);translateSelf=(2,0,0);translateWorld=(2,0,2);"
              "rotateSelf=(1,0,0);rotateWorld=(0,-1,0);rotateAxis=(1,0,0);aroundPosition=(1,0,-1);aroundForward=(1,0,0);"
              "setForward=(0,90,0);children=Child0Child1Child23",
        CallBindingCaseText("TransformCases", "ScriptHelpers"));
}
