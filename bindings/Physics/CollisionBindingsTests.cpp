// Tests of the script Collision made from a recorded contact, as each side of the contact reads
// it in its collision message: the other side's body, collider and velocity, the contact points
// with the receiver's collider first, and the layout of the script ContactPoint.
#include "bindings/BindingTestEnvironment.h"

#include <string>
#include <vector>

#include "bindings/Physics/CollisionBindings.h"
#include "bindings/Physics/PhysicsBindingTestFixture.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
class CollisionBindings : public PhysicsBindingFixture
{
protected:
    // Side A: a body with a box; side B: a static box. Two points, the second of whose shapes on
    // side B the kit had deleted.
    Collision Record()
    {
        Korva::GameObject& mover = MakeGameObject("Mover", Vector3f(0.0f, 1.0f, 0.0f));
        Rigidbody* body = Add<Rigidbody>(mover, kRigidbodyClassID);
        m_Moving = Add<BoxCollider>(mover, kBoxColliderClassID);
        Korva::GameObject& wall = MakeGameObject("Wall", Vector3f(0.0f, 0.0f, 0.0f));
        m_Standing = Add<BoxCollider>(wall, kBoxColliderClassID);
        m_Points = {
            { { m_Moving, m_Standing }, Vector3f(1.0f, 0.5f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f) },
            { { m_Moving, nullptr }, Vector3f(-1.0f, 0.5f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f) },
        };
        Collision record {};
        record.status = 2;
        record.owner[0] = body;
        record.owner[1] = nullptr;
        record.collider[0] = m_Moving;
        record.collider[1] = m_Standing;
        record.relativeVelocity = Vector3f(1.0f, -2.0f, 3.0f);
        record.points = m_Points.data();
        record.pointCount = (uint32_t)m_Points.size();
        return record;
    }

    std::string Describe(Collision& record)
    {
        MonoObject* collision = ConvertContactToMono(&record);
        EXPECT_NE(collision, nullptr);
        return collision != nullptr ? CallBindingCaseText("CollisionCases", "Describe", { collision }) : std::string();
    }

    std::vector<ContactPoint> m_Points;
    BoxCollider* m_Moving = nullptr;
    BoxCollider* m_Standing = nullptr;
};
}

TEST_F(CollisionBindings, SideAReadsTheStaticOtherSideAndItsVelocityRelativeToItself)
{
    Collision record = Record();
    record.flipped = false;
    EXPECT_EQ("relativeVelocity=(-1,2,-3);rigidbody=null;collider=Wall;gameObject=Wall;transform=Wall;contacts=2;"
              "point0=(1,0.5,0);normal0=(0,1,0);this0=Mover;other0=Wall;"
              "point1=(-1,0.5,0);normal1=(0,0,1);this1=Mover;other1=null;enumerated=1",
        Describe(record));
}

TEST_F(CollisionBindings, SideBReadsOwnerAAndColliderAWithNegatedNormalsAndSwappedColliders)
{
    Collision record = Record();
    record.flipped = true;
    EXPECT_EQ("relativeVelocity=(1,-2,3);rigidbody=Mover;collider=Mover;gameObject=Mover;transform=Mover;contacts=2;"
              "point0=(1,0.5,0);normal0=(0,-1,0);this0=Wall;other0=Mover;"
              "point1=(-1,0.5,0);normal1=(0,0,-1);this1=null;other1=Mover;enumerated=2",
        Describe(record));
}

TEST_F(CollisionBindings, ARecordWithoutPointsGivesAnEmptyContactArrayAndNoRecordGivesNull)
{
    Collision record = Record();
    record.pointCount = 0;
    record.points = nullptr;
    EXPECT_EQ("relativeVelocity=(-1,2,-3);rigidbody=null;collider=Wall;gameObject=Wall;transform=Wall;contacts=0;enumerated=0", Describe(record));
    EXPECT_EQ(ConvertContactToMono(nullptr), nullptr);
}

TEST_F(CollisionBindings, TheScriptContactPointIsFortyBytes)
{
    MonoClass* contactPoint = BindingTestEnvironment::Manager().GetCommonClasses().contactPoint;
    ASSERT_NE(contactPoint, nullptr);
    EXPECT_EQ(mono_class_array_element_size(contactPoint), 40);
    ASSERT_NE(BindingTestEnvironment::Manager().GetCommonClasses().collision, nullptr);
}
