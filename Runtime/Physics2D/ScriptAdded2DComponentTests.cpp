// Every 2D physics component that builds a Box2D object when woken, added as a script's
// AddComponent adds it (the resets, the wake, then the created-from-code wake): each ends with
// its body, fixtures or joint.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DTestFixture.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Tests/Framework/ScriptAddedComponentTable.h"

namespace
{
class ScriptAdded2DComponent : public Physics2DFixture
{
};
}

TEST_F(ScriptAdded2DComponent, EveryBox2DBackedClassEndsBuilt)
{
    enum Kind
    {
        kBody,
        kFixtures,
        kJoint,
    };
    const ScriptAddedComponentRow rows[] = {
        { kRigidbody2DClassID, kBody, false },
        { kBoxCollider2DClassID, kFixtures, false },
        { kBoxCollider2DClassID, kFixtures, true },
        { kCircleCollider2DClassID, kFixtures, true },
        { kPolygonCollider2DClassID, kFixtures, false },
        { kEdgeCollider2DClassID, kFixtures, true },
        { kSpringJoint2DClassID, kJoint, false },
        { kDistanceJoint2DClassID, kJoint, false },
        { kHingeJoint2DClassID, kJoint, true },
        { kSliderJoint2DClassID, kJoint, false },
    };
    ExpectEveryScriptAddedComponentBuilt(
        rows, kRigidbody2DClassID, [this](const std::string& name, int classID, int firstClassID) { return AddAsScriptToNewGameObject(name, classID, firstClassID); },
        [](Korva::Component& component, int kind) {
            if (kind == kBody)
                EXPECT_NE(static_cast<Rigidbody2D&>(component).GetBody(), nullptr);
            else if (kind == kFixtures)
                EXPECT_FALSE(static_cast<Collider2D&>(component).GetFixtures().empty());
            else
                EXPECT_NE(static_cast<Joint2D&>(component).GetJoint(), nullptr);
        });
}
