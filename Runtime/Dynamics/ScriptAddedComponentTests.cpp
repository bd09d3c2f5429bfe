// Every physics component that builds a kit object when woken, added as a script's AddComponent
// adds it (the resets, the wake, then the created-from-code wake): each ends with its kit object.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"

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
        Korva::Component* component = AddAsScriptToNewGameObject(name, row.classID, row.onBody ? kRigidbodyClassID : 0);
        ASSERT_NE(component, nullptr);
        if (row.kind == kBody)
            EXPECT_NE(static_cast<Rigidbody*>(component)->GetActor(), nullptr);
        else if (row.kind == kShape)
            EXPECT_NE(static_cast<Collider*>(component)->GetShape(), nullptr);
        else
            EXPECT_NE(static_cast<Joint*>(component)->GetJoint(), nullptr);
        // The components that the add brought along go with their game object.
        DestroyObjectHighLevel(component->GetGameObjectPtr());
    }
}
