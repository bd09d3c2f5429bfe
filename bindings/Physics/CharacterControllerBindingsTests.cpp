// Tests of CharacterController as scripts use it: a move of nothing after leaving the ground, the
// step offset changing the live kit controller while a new centre makes another, and settings
// kept by a controller on an inactive game object.
#include "bindings/Physics/PhysicsBindingTestFixture.h"

#include "External/PhysicsKit/NxController.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"

namespace
{
// Checks what scripts see of a character controller against the component and the physics kit
// object beneath it. Each test makes its walker with MakeController, runs script cases on it
// through CallText and reads the native side before or after. The kit object's userData tells a
// controller changed in place from one that was replaced.
class CharacterControllerBindings : public PhysicsBindingFixture
{
protected:
    CharacterController* MakeController(const Vector3f& position)
    {
        return Add<CharacterController>(MakeGameObject("Walker", position), kCharacterControllerClassID);
    }
};
}

TEST_F(CharacterControllerBindings, AMoveOfNothingTouchingNothingGivesNoFlagsAndLeavesTheGround)
{
    BoxCollider* floor = Add<BoxCollider>(MakeGameObject("Floor", Vector3f(0.0f, -0.5f, 0.0f)), kBoxColliderClassID);
    // The box is 1 high and centred at y = -0.5, so its top lies at y = 0. A walker at y = 3
    // moving 5 down has to meet it.
    floor->SetSize(Vector3f(20.0f, 1.0f, 20.0f));
    CharacterController* controller = MakeController(Vector3f(0.0f, 3.0f, 0.0f));
    ASSERT_EQ(controller->Move(Vector3f(0.0f, -5.0f, 0.0f)), CharacterController::kCollisionBelow);
    // The Transform is moved without a call to Move, so the grounded state of the landing is still
    // there when the script starts. The move of nothing then clears it.
    controller->GetGameObjectPtr()->GetComponentT<Transform>()->SetPosition(Vector3f(0.0f, 10.0f, 0.0f));
    EXPECT_EQ("groundedBefore=true;flags=0;grounded=false;collisionFlags=0", CallText("CharacterControllerCases", "MoveNowhere", { WrapperOf(controller) }));
}

TEST_F(CharacterControllerBindings, TheStepOffsetChangesTheLiveControllerWhileANewCentreMakesAnother)
{
    CharacterController* controller = MakeController(Vector3f(0.0f, 1.0f, 0.0f));
    ASSERT_NE(controller->GetKitController(), nullptr);
    // A kit controller made anew carries its component, not this mark.
    int mark = 0;
    controller->GetKitController()->userData = &mark;
    float offset = 0.1f;
    EXPECT_EQ("0.1", CallText("CharacterControllerCases", "SetStepOffset", { WrapperOf(controller), &offset }));
    // The mark is still there, so the offset reached the existing kit controller.
    EXPECT_EQ(controller->GetKitController()->userData, &mark);
    EXPECT_FLOAT_EQ(controller->GetKitController()->getStepOffset(), 0.1f);

    Vector3f center(0.0f, 0.5f, 0.0f);
    EXPECT_EQ("(0,0.5,0)", CallText("CharacterControllerCases", "SetCenter", { WrapperOf(controller), &center }));
    ASSERT_NE(controller->GetKitController(), nullptr);
    EXPECT_EQ(controller->GetKitController()->userData, controller);
    // The object stands at y = 1 and the centre adds 0.5, which puts the new kit controller at
    // 1.5.
    EXPECT_NEAR(controller->GetKitController()->getPosition().y, 1.5, 1e-5);
}

TEST_F(CharacterControllerBindings, ARadiusSetOnAnInactiveObjectReadsBack)
{
    CharacterController* controller = MakeController(Vector3f(0.0f, 1.0f, 0.0f));
    // Deactivation takes the kit controller away, so the setters below have only the component's
    // own values to change.
    controller->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    ASSERT_EQ(controller->GetKitController(), nullptr);
    float radius = 0.7f;
    EXPECT_EQ("0.7", CallText("CharacterControllerCases", "SetRadius", { WrapperOf(controller), &radius }));
    float offset = 0.2f;
    EXPECT_EQ("0.2", CallText("CharacterControllerCases", "SetStepOffset", { WrapperOf(controller), &offset }));
    // Storing settings must not bring a kit controller to life on an inactive object.
    EXPECT_EQ(controller->GetKitController(), nullptr);
}
