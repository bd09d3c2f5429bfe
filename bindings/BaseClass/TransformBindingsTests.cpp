// Tests of the KorvaEngine.Transform internal calls as script code calls them: pose, hierarchy,
// detaching children, rotation about axes, LookAt and the changed flag.
#include "bindings/BindingTestEnvironment.h"

TEST(TransformBindings, WorldAndLocalPoseMatricesAndConversions)
{
    EXPECT_EQ("childWorld=(10,0,0);childLocal=(1,0,0);childWorldAfter=(12,0,0);localFromWorld=(-5,0,0);lossyScale=(2,2,2);"
              "euler=(0,90,0);rotation=(0,0.707,0,0.707);normalised=(0,0,0,1);tiny=(0,0,0,1);localScale=(2,2,2);"
              "toWorld=2,10;toLocal=0.5,-5;point=(12,0,0);inversePoint=(1,0,0);direction=(1,0,0);inverseDirection=(1,0,0)",
        CallBindingCaseText("TransformCases", "Pose"));
}

TEST(TransformBindings, ParentsChildrenAndPathSearch)
{
    EXPECT_EQ("keepsWorld=(1,1,1);local=(-4,1,1);parent=HA;rootOfC=HA;rootOfA=true;aParent=null;childCount=1;getChildCount=1;"
              "child=HB;childPastEnd=KorvaEngine.KorvaException(Transform child out of bounds);"
              "childNegative=KorvaEngine.KorvaException(Transform child out of bounds);find=HC;findMissing=null;findParent=HB;"
              "isChildOf=true;isChildOfSelf=true;notChildOf=false;isChildOfNull=System.NullReferenceException();unparented=null",
        CallBindingCaseText("TransformCases", "Hierarchy"));
}

TEST(TransformBindings, DetachChildrenKeepsEachChildsWorldPose)
{
    EXPECT_EQ("count=0;firstParent=null;firstWorld=(1,3,0);again=0", CallBindingCaseText("TransformCases", "DetachChildren"));
}

TEST(TransformBindings, RotationsAboutWorldAndLocalAxes)
{
    EXPECT_EQ("around=(0,1,0,0);aroundInternal=(0,0,1,0);aroundLocal=(0.707,0,-0.707,0);aroundWorldInChild=(0.707,0,0.707,0);zeroAxis=(0,0,0,1)",
        CallBindingCaseText("TransformCases", "Rotation"));
}

TEST(TransformBindings, LookAtTurnsTheForwardAxisTowardsTheTarget)
{
    EXPECT_EQ("alongZ=(0,0,0,1);alongX=(0,0.707,0,0.707);ownPosition=(0,0.707,0,0.707);alongUp=(0,1,0);atTransform=(0,0,-1)",
        CallBindingCaseText("TransformCases", "LookAt"));
}

TEST(TransformBindings, ChangedFlagIsClearedWithoutTouchingThePose)
{
    EXPECT_EQ("changed=true;cleared=false;poseKept=(1,2,3);changedAgain=true", CallBindingCaseText("TransformCases", "HasChanged"));
}
