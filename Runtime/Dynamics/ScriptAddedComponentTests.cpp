// Every physics component that builds a kit object when woken, added as a script's AddComponent
// adds it (the resets, the wake, then the created-from-code wake): each ends with its kit object.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
class ScriptAddedPhysicsComponent : public PhysicsFixture
{
};
}

TEST_F(ScriptAddedPhysicsComponent, EveryKitBackedClassEndsBuilt)
{
    enum Kind
    {
        kBody,
        kShape,
        kJoint,
    };
    struct Row
    {
        int classID;
        Kind kind;
        // Added to a game object that already has a body (by the same path).
        bool onBody;
    };
    const Row rows[] = {
        { kRigidbodyClassID, kBody, false },
        { kBoxColliderClassID, kShape, false },
        { kBoxColliderClassID, kShape, true },
        { kSphereColliderClassID, kShape, false },
        { kCapsuleColliderClassID, kShape, true },
        { kCharacterControllerClassID, kShape, false },
        { kWheelColliderClassID, kShape, true },
        { kHingeJointClassID, kJoint, false },
        { kFixedJointClassID, kJoint, false },
        { kSpringJointClassID, kJoint, false },
        { kCharacterJointClassID, kJoint, false },
        { kConfigurableJointClassID, kJoint, true },
    };
    for (const Row& row : rows)
    {
        const std::string name = std::string(Object::ClassIDToString(row.classID)) + (row.onBody ? " on a body" : "");
        SCOPED_TRACE(name);
        Transform* transform = MakeTransform(name.c_str(), Vector3f(0.0f, 0.0f, 0.0f));
        Korva::GameObject& gameObject = *transform->GetGameObjectPtr();
        std::string error;
        if (row.onBody)
            ASSERT_NE(AddComponent(gameObject, kRigidbodyClassID, nullptr, &error), nullptr) << error;
        Korva::Component* component = AddComponent(gameObject, row.classID, nullptr, &error);
        ASSERT_NE(component, nullptr) << error;
        if (row.kind == kBody)
            EXPECT_NE(static_cast<Rigidbody*>(component)->GetActor(), nullptr);
        else if (row.kind == kShape)
            EXPECT_NE(static_cast<Collider*>(component)->GetShape(), nullptr);
        else
            EXPECT_NE(static_cast<Joint*>(component)->GetJoint(), nullptr);
        // The components that the add brought along go with their game object.
        DestroyObjectHighLevel(&gameObject);
    }
}
