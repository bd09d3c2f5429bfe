// Joints in a level of a data folder written by the data-file builder: a pendulum bob hanging by a
// hinge from a kinematic post, the hinge's connected body a stored reference to the post's body,
// wakes with its kit joint between the two actors and swings with the period of its length.
#include <gtest/gtest.h>

#include <cmath>

#include "External/PhysicsKit/NxJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/PhysicsLevelTestFixture.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"

namespace
{
const float kBobLength = 1.5f;
// Small enough for the period of small swings (within half a per cent), large enough that the bob
// never slows below the sleep velocities long enough to fall asleep.
const float kBobAngle = 0.25f;
const Vector3f kPivot(0.0f, 3.0f, 0.0f);

class JointLevelLoading : public PhysicsLevelFixture
{
protected:
    // mainData: the settings, the physics manager and level 0, the post and the bob.
    void WriteGame()
    {
        DataFileBuilder builder;
        AddStartSettings(builder, { "Assets/Pendulum.scene" });
        Object* physics = Produce(kPhysicsManagerClassID);
        physics->Reset();
        builder.AddObject(3, *physics);
        DestroySingleObject(physics);

        Korva::GameObject* post = MakeRoot("Post", kPivot, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        AddComponent<Rigidbody>(*post, kRigidbodyClassID)->SetIsKinematic(true);
        const Vector3f bobPosition = kPivot + Vector3f(kBobLength * std::sin(kBobAngle), -kBobLength * std::cos(kBobAngle), 0.0f);
        Korva::GameObject* bob = MakeRoot("Bob", bobPosition, EulerToQuaternion(Vector3f(0.0f, 0.0f, kBobAngle)));
        AddComponent<Rigidbody>(*bob, kRigidbodyClassID)->SetAngularDrag(0.0f);
        AddComponent<SphereCollider>(*bob, kSphereColliderClassID)->SetRadius(0.05f);
        HingeJoint* hinge = static_cast<HingeJoint*>(Produce(kHingeJointClassID));
        hinge->SetAnchor(Vector3f(0.0f, kBobLength, 0.0f));
        hinge->SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
        hinge->SetConnectedBody(static_cast<Rigidbody*>(post->QueryComponentImplementation(kRigidbodyClassID)));
        Korva::GameObject::AddComponentInternal(*bob, *hinge);
        // Stored active; what they make meanwhile goes with them.
        post->Activate();
        bob->Activate();
        Store(builder, 10, { post, bob });
        ASSERT_TRUE(builder.WriteToFile("mainData"));
        DestroyObjectHighLevel(post, true);
        DestroyObjectHighLevel(bob, true);
    }
};
}

TEST_F(JointLevelLoading, AStoredHingePendulumWakesTiedToItsPostAndSwingsWithThePeriodOfItsLength)
{
    WriteGame();
    ASSERT_EQ("", PlayerLoadGlobalManagers("mainData"));
    ASSERT_TRUE(PlayerLoadFirstLevel());
    HingeJoint* hinge = OnlyLoadedObject<HingeJoint>(kHingeJointClassID);
    ASSERT_NE(hinge, nullptr);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    Rigidbody* post = hinge->GetConnectedBody();
    ASSERT_NE(post, nullptr);
    EXPECT_STREQ(post->GetGameObjectPtr()->GetName(), "Post");
    NxActor* actors[2] = { nullptr, nullptr };
    hinge->GetJoint()->getActors(&actors[0], &actors[1]);
    EXPECT_EQ(actors[1], post->GetActor());
    EXPECT_TRUE(CompareApproximately(hinge->GetConnectedAnchor(), Vector3f(0.0f, 0.0f, 0.0f), 1e-4f)) << "the pivot, on the post";

    // The bob passes under the pivot from the side it started on.
    PhysicsManager& physics = GetPhysicsManager();
    Transform& bob = *hinge->GetGameObjectPtr()->GetComponentT<Transform>();
    const float step = 0.02f;
    std::vector<float> crossings;
    EXPECT_NEAR(hinge->GetAngle(), 0.0f, 1e-3f) << "measured from the pose at creation";
    float previous = bob.GetPosition().x;
    for (int i = 1; i <= 500; ++i)
    {
        physics.FixedUpdate();
        const float side = bob.GetPosition().x;
        if (previous > 0.0f && side <= 0.0f)
            crossings.push_back(step * ((float)(i - 1) + previous / (previous - side)));
        previous = side;
    }
    ASSERT_GE(crossings.size(), 3u);
    const float period = (crossings.back() - crossings.front()) / (float)(crossings.size() - 1);
    const float expected = 2.0f * 3.1415927f * std::sqrt(kBobLength / 9.81f);
    EXPECT_NEAR(period, expected, expected * 0.02f);
}
