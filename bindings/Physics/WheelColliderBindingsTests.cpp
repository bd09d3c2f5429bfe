// Tests of WheelCollider and TerrainCollider as scripts use them: the wheel's settings through
// the component's floors and kit-only values, the ground contact with the touched collider's
// script object, and the terrain data property.
#include "bindings/Physics/PhysicsBindingTestFixture.h"

#include <vector>

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Each test builds native objects through the fixture, passes their script wrappers to a case in
// the script class WheelCases and compares the text that comes back, so one string checks many
// properties at once.
class WheelColliderBindings : public PhysicsBindingFixture
{
protected:
    TerrainData* MakeFlatData()
    {
        TerrainData* data = static_cast<TerrainData*>(Object::Produce(kTerrainDataClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        data->SetName("Meadow");
        data->GetHeightmap().SetScale(Vector3f(2.0f, 10.0f, 2.0f));
        // The grid is 9 by 9 samples, hence 81 zero heights; the vector's size must follow the two
        // counts if they change.
        data->GetHeightmap().SetHeights(9, 9, std::vector<int16_t>(81, 0));
        m_Made.push_back(data);
        return data;
    }

    // The box and the body go on before the wheel, so both are already on the object when the
    // wheel is added.
    WheelCollider* MakeWheel(const Vector3f& position)
    {
        Korva::GameObject& car = MakeGameObject("Car", position);
        Add<BoxCollider>(car, kBoxColliderClassID)->SetSize(Vector3f(1.0f, 0.2f, 1.0f));
        Add<Rigidbody>(car, kRigidbodyClassID);
        return Add<WheelCollider>(car, kWheelColliderClassID);
    }
};
}

TEST_F(WheelColliderBindings, SettingsReadBackThroughTheComponentAndKitValuesLiveInTheShape)
{
    WheelCollider* wheel = MakeWheel(Vector3f(0.0f, 10.0f, 0.0f));
    ASSERT_NE(wheel->GetShape(), nullptr);
    EXPECT_EQ("radius=0.35;travel=0.2;mass=0.00001;spring=3000;damper=40;sideways=6000;stiffness=2;forward=20000;center=(0,0.5,0);steer=30;motor=12;brake=0",
        CallText("WheelCases", "Settings", { WrapperOf(wheel) }));
    EXPECT_EQ("20,16", CallText("WheelCases", "CurveLayout"));

    // A disabled wheel has no contact, so the script must read zeros and a null collider from the
    // hit.
    wheel->SetEnabled(false);
    EXPECT_EQ("grounded=false;hit=false;collider=null;pointY=0;normal=(0,0,0);forward=(0,0,0);loaded=false;rpm=0",
        CallText("WheelCases", "Ground", { WrapperOf(wheel) }));
}

TEST_F(WheelColliderBindings, TheGroundHitNamesTheTerrainColliderItStandsOn)
{
    TerrainData* data = MakeFlatData();
    TerrainCollider* terrain = Add<TerrainCollider>(MakeGameObject("Terrain", Vector3f(-8.0f, 0.0f, -8.0f)), kTerrainColliderClassID);
    EXPECT_EQ("before=null;set=Meadow;cleared=null", CallText("WheelCases", "TerrainDataOf", { WrapperOf(terrain), WrapperOf(data) }));
    // The script case ends by clearing the data, which leaves the collider without a shape; the
    // native call below sets the data again and must build one.
    EXPECT_EQ(terrain->GetShape(), nullptr);
    terrain->SetTerrainData(data);
    ASSERT_NE(terrain->GetShape(), nullptr);

    WheelCollider* wheel = MakeWheel(Vector3f(0.0f, 0.5f, 0.0f));
    wheel->SetRadius(0.3f);
    // From a height of 0.5 the wheel reaches 0.3 + 0.4 = 0.7 down, past the flat ground at 0, so
    // it touches.
    wheel->SetSuspensionDistance(0.4f);
    JointSpring spring;
    spring.spring = 200.0f;
    spring.damper = 20.0f;
    wheel->SetSuspensionSpring(spring);
    // The contact is read after one physics step has run with the new settings.
    m_Physics->FixedUpdate();
    EXPECT_EQ("grounded=true;hit=true;collider=Terrain;pointY=0;normal=(0,1,0);forward=(0,0,1);loaded=true;rpm=0",
        CallText("WheelCases", "Ground", { WrapperOf(wheel) }));
}
