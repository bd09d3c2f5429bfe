// Tests of WheelCollider: the stored form, the kit values it makes from its settings and the
// Transform's y scale, the torques and steering that live only in the kit shape, the mass floor,
// refused curves, a wheel without a body, SmartReset and the unsupported material.
#include "Runtime/Dynamics/WheelCollider.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "External/PhysicsKit/NxWheelShape.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"

namespace
{
float ReadFloat(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value = 0.0f;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

class WheelColliderTest : public PhysicsFixture
{
protected:
    // A wheel on a body's own game object.
    WheelCollider* MakeWheel(Rigidbody*& body, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        body = MakeBody("Car", position);
        return AddCollider<WheelCollider>(TransformOf(*body), kWheelColliderClassID);
    }

    static NxWheelShape* Kit(const WheelCollider& wheel) { return wheel.GetShape() != nullptr ? wheel.GetShape()->isWheel() : nullptr; }
};
}

TEST_F(WheelColliderTest, TheStoredFormHoldsNoMaterialOrTriggerAndTheFieldsInOrder)
{
    WheelCollider* wheel = Make<WheelCollider>(kWheelColliderClassID);
    wheel->Reset();
    wheel->SetCenter(Vector3f(1.0f, 2.0f, 3.0f));
    wheel->SetRadius(0.4f);
    wheel->SetSuspensionDistance(0.3f);
    JointSpring spring;
    spring.spring = 5.0f;
    spring.damper = 6.0f;
    spring.targetPosition = 0.5f;
    wheel->SetSuspensionSpring(spring);
    wheel->SetMass(20.0f);
    WheelFrictionCurve sideways = { 0.5f, 100.0f, 1.5f, 50.0f, 2.0f };
    wheel->SetSidewaysFriction(sideways);
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*wheel);
    ASSERT_EQ(bytes.size(), 88u);
    // After the component's game object reference (8 bytes).
    const float expected[] = { 1.0f, 2.0f, 3.0f, 0.4f, 0.3f, 5.0f, 6.0f, 0.5f, 20.0f, 1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f, 0.5f, 100.0f, 1.5f, 50.0f, 2.0f };
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
        EXPECT_EQ(ReadFloat(bytes, 8 + 4 * i), expected[i]) << "float " << i;
    EXPECT_EQ(bytes[84], 1) << "m_Enabled";
}

TEST_F(WheelColliderTest, RadiusAndTravelReachTheKitPositiveThroughTheYScaleOnly)
{
    struct Case
    {
        const char* name;
        float radius;
        Vector3f scale;
        float kitRadius;
        float kitTravel;
    };
    const Case cases[] = {
        { "radius 0", 0.0f, Vector3f(1.0f, 1.0f, 1.0f), 1e-5f, 0.1f },
        { "negative radius", -0.5f, Vector3f(1.0f, 1.0f, 1.0f), 0.5f, 0.1f },
        { "y scale -2", 0.5f, Vector3f(1.0f, -2.0f, 1.0f), 1.0f, 0.2f },
        { "x and z scale", 0.5f, Vector3f(3.0f, 1.0f, 0.25f), 0.5f, 0.1f },
    };
    for (const Case& c : cases)
    {
        Rigidbody* body = nullptr;
        WheelCollider* wheel = MakeWheel(body);
        TransformOf(*body).SetLocalScale(c.scale);
        wheel->SetRadius(c.radius);
        ASSERT_NE(Kit(*wheel), nullptr) << c.name;
        EXPECT_NEAR(Kit(*wheel)->getRadius(), c.kitRadius, 1e-7f) << c.name;
        EXPECT_NEAR(Kit(*wheel)->getSuspensionTravel(), c.kitTravel, 1e-6f) << c.name;
        EXPECT_NEAR(wheel->GetGlobalRadius(), c.kitRadius, 1e-7f) << c.name;
    }
}

TEST_F(WheelColliderTest, TorquesAndSteeringLiveInTheKitShapeAndMassHasAFloor)
{
    Rigidbody* body = nullptr;
    WheelCollider* wheel = MakeWheel(body);
    wheel->SetEnabled(false);
    ASSERT_EQ(Kit(*wheel), nullptr);
    wheel->SetMotorTorque(50.0f);
    wheel->SetSteerAngle(10.0f);
    EXPECT_EQ(wheel->GetMotorTorque(), 0.0f);
    EXPECT_EQ(wheel->GetSteerAngle(), 0.0f);
    EXPECT_EQ(wheel->GetRpm(), 0.0f);
    EXPECT_FALSE(wheel->IsGrounded());
    WheelHit hit;
    EXPECT_FALSE(wheel->GetGroundHit(hit));
    wheel->SetEnabled(true);
    ASSERT_NE(Kit(*wheel), nullptr);
    EXPECT_EQ(wheel->GetMotorTorque(), 0.0f);

    wheel->SetSteerAngle(30.0f);
    EXPECT_NEAR(wheel->GetSteerAngle(), 30.0f, 1e-4f);
    EXPECT_NEAR(Kit(*wheel)->getSteerAngle(), 0.5235988f, 1e-6f);
    wheel->SetBrakeTorque(7.0f);
    EXPECT_EQ(wheel->GetBrakeTorque(), 7.0f);

    wheel->SetMass(0.0f);
    EXPECT_EQ(wheel->GetMass(), 1e-5f);
    EXPECT_NEAR(Kit(*wheel)->getInverseWheelMass(), 100000.0f, 1.0f);

    // Values a script gets wrong are refused by the kit, never integrated.
    TestLogCapture log;
    wheel->SetMotorTorque(std::numeric_limits<float>::quiet_NaN());
    wheel->SetSteerAngle(std::numeric_limits<float>::infinity());
    EXPECT_EQ(wheel->GetMotorTorque(), 0.0f);
    EXPECT_NEAR(wheel->GetSteerAngle(), 30.0f, 1e-4f);
    EXPECT_TRUE(log.Contains("NxWheelShape::setMotorTorque"));
}

TEST_F(WheelColliderTest, ABadCurveOrNoBodyGivesNoShapeWithTheirErrors)
{
    TestLogCapture log;
    Transform* alone = MakeTransform("Alone", Vector3f(0.0f, 0.0f, 0.0f));
    WheelCollider* orphan = AddCollider<WheelCollider>(*alone, kWheelColliderClassID);
    EXPECT_EQ(orphan->GetShape(), nullptr);
    EXPECT_TRUE(log.Contains("WheelCollider requires an attached Rigidbody to function."));

    Rigidbody* body = nullptr;
    WheelCollider* wheel = MakeWheel(body);
    ASSERT_NE(Kit(*wheel), nullptr);
    WheelFrictionCurve flat = wheel->GetForwardFriction();
    flat.asymptoteSlip = flat.extremumSlip;
    wheel->SetForwardFriction(flat);
    wheel->ReCreate();
    EXPECT_EQ(wheel->GetShape(), nullptr);
    EXPECT_TRUE(log.Contains("This collider has some illegal parameters."));
}

TEST_F(WheelColliderTest, SmartResetFitsTheBoundsHeightAndTheMaterialIsStoredWithItsError)
{
    Mesh* mesh = Make<Mesh>(kMeshClassID);
    mesh->SetBounds(AABB(Vector3f(0.0f, 0.25f, 0.0f), Vector3f(0.2f, 0.5f, 0.5f)));
    Rigidbody* body = MakeBody("Car", Vector3f(0.0f, 0.0f, 0.0f));
    MeshFilter* filter = static_cast<MeshFilter*>(AddNew(*body->GetGameObjectPtr(), kMeshFilterClassID));
    filter->SetSharedMesh(mesh);
    WheelCollider* wheel = AddCollider<WheelCollider>(TransformOf(*body), kWheelColliderClassID);
    JointSpring spring;
    spring.spring = 300.0f;
    wheel->SetSuspensionSpring(spring);
    wheel->SetMass(12.0f);
    wheel->SetSidewaysFriction(WheelFrictionCurve { 0.5f, 1.0f, 1.0f, 0.5f, 3.0f });
    wheel->SmartReset();
    EXPECT_EQ(wheel->GetRadius(), 0.5f);
    EXPECT_NEAR(wheel->GetSuspensionDistance(), 0.05f, 1e-7f);
    ExpectNear(wheel->GetCenter(), Vector3f(0.0f, 0.25f, 0.0f));
    EXPECT_EQ(wheel->GetSidewaysFriction().extremumValue, 20000.0f);
    EXPECT_EQ(wheel->GetMass(), 12.0f);
    EXPECT_EQ(wheel->GetSuspensionSpring().spring, 300.0f);
    ASSERT_NE(Kit(*wheel), nullptr);
    EXPECT_EQ(Kit(*wheel)->getRadius(), 0.5f);

    TestLogCapture log;
    PhysicMaterial* material = Make<PhysicMaterial>(kPhysicMaterialClassID);
    wheel->SetMaterial(material);
    EXPECT_TRUE(log.Contains("Setting the Material property is not supported for Colliders of type WheelCollider."));
    EXPECT_EQ(wheel->GetMaterial().GetInstanceID(), material->GetInstanceID());
}
