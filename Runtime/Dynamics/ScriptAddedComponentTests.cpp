// Every physics component that builds a kit object when woken, added as a script's AddComponent
// adds it (the resets, the wake, then the created-from-code wake): each ends with its kit object.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Tests/Framework/ScriptAddedComponentTable.h"

namespace
{
// Drives one table through a shared routine: each row names a class and the kind of kit object it
// must own. The fixture adds the component along the script path, then the callback receives it
// with its kind and asks the matching getter for a non-null object.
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
    // The kind decides the cast in the callback, and static_cast checks nothing at run time, so a
    // new row must carry the kind of its class. The character controller, for example, is tagged
    // kShape because it is read as a Collider.
    const ScriptAddedComponentRow rows[] = {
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
    ExpectEveryScriptAddedComponentBuilt(
        rows, kRigidbodyClassID, [this](const std::string& name, int classID, int firstClassID) { return AddAsScriptToNewGameObject(name, classID, firstClassID); },
        [](Korva::Component& component, int kind) {
            if (kind == kBody)
                EXPECT_NE(static_cast<Rigidbody&>(component).GetActor(), nullptr);
            else if (kind == kShape)
                EXPECT_NE(static_cast<Collider&>(component).GetShape(), nullptr);
            else
                EXPECT_NE(static_cast<Joint&>(component).GetJoint(), nullptr);
        });
}
