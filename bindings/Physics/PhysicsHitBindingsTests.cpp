// Tests of the hits physics hands to scripts, as script code reads them: the ControllerColliderHit
// of a character controller's recorded hit, and the array of RaycastHit made from query hits with
// each collider's script object (none for a hit without a collider).
#include "bindings/BindingTestEnvironment.h"

#include <string>
#include <vector>

#include "bindings/Physics/ControllerColliderHitBindings.h"
#include "bindings/Physics/PhysicsBindingTestFixture.h"
#include "bindings/Physics/RaycastHitBindings.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
class PhysicsHitBindings : public PhysicsBindingFixture
{
};
}

TEST_F(PhysicsHitBindings, AControllerColliderHitCarriesTheControllerTheColliderAndTheMoveInDeclarationOrder)
{
    CharacterController* controller = Add<CharacterController>(MakeGameObject("Walker"), kCharacterControllerClassID);
    BoxCollider* wall = Add<BoxCollider>(MakeGameObject("Wall"), kBoxColliderClassID);
    // The values are given by position, so they must follow the struct's declaration order. Point,
    // normal and direction all differ, so a swap between them would change the text.
    RecordedControllerColliderHit hit { wall, Vector3f(1.0f, 2.0f, 3.0f), Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), 0.5f };
    MonoObject* object = CreateControllerColliderHit(*controller, hit);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ("controller=Walker;collider=Wall;point=(1,2,3);normal=(-1,0,0);moveDirection=(0,0,1);moveLength=0.5;gameObject=Wall;transform=Wall",
        CallBindingCaseText("PhysicsHitCases", "DescribeControllerHit", { object }));
    // A hit without a collider still makes an object. Its text ends after moveLength, because the
    // game object and transform are described only when there is a collider.
    hit.collider = nullptr;
    object = CreateControllerColliderHit(*controller, hit);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ("controller=Walker;collider=null;point=(1,2,3);normal=(-1,0,0);moveDirection=(0,0,1);moveLength=0.5",
        CallBindingCaseText("PhysicsHitCases", "DescribeControllerHit", { object }));
}

TEST_F(PhysicsHitBindings, QueryHitsBecomeAScriptArrayWithTheirCollidersAndNoneForAShapeWithoutOne)
{
    BoxCollider* box = Add<BoxCollider>(MakeGameObject("Box"), kBoxColliderClassID);
    dynamic_array<RaycastHit> hits(kMemTempAlloc);
    // The script derives the first barycentric coordinate from the two stored ones: 1 - 0.25 - 0.5
    // = 0.25, giving (0.25,0.25,0.5).
    hits.push_back(RaycastHit { Vector3f(0.0f, 0.0f, 4.5f), Vector3f(0.0f, 0.0f, -1.0f), 3, 4.5f, Vector2f(0.25f, 0.5f), box });
    // With both stored coordinates zero the first becomes 1. The null collider must reach the
    // script as null, without disturbing the element before it.
    hits.push_back(RaycastHit { Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), 0, 2.0f, Vector2f(0.0f, 0.0f), nullptr });
    MonoObject* array = ConvertNativeRaycastHitsToManaged(&hits);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ("count=2;point0=(0,0,4.5);normal0=(0,0,-1);distance0=4.5;triangle0=3;barycentric0=(0.25,0.25,0.5);collider0=Box;"
              "point1=(1,0,0);normal1=(0,1,0);distance1=2;triangle1=0;barycentric1=(1,0,0);collider1=null",
        CallBindingCaseText("PhysicsHitCases", "DescribeRaycastHits", { array }));
    // An empty list and a null pointer both count as zero hits, and each yields an array of length
    // 0 rather than null.
    dynamic_array<RaycastHit> none(kMemTempAlloc);
    EXPECT_EQ("count=0", CallBindingCaseText("PhysicsHitCases", "DescribeRaycastHits", { ConvertNativeRaycastHitsToManaged(&none) }));
    EXPECT_EQ("count=0", CallBindingCaseText("PhysicsHitCases", "DescribeRaycastHits", { ConvertNativeRaycastHitsToManaged(nullptr) }));
    MonoClass* raycastHit = BindingTestEnvironment::Manager().GetCommonClasses().raycastHit;
    ASSERT_NE(raycastHit, nullptr);
    // With 8-byte pointers: 12 for the point, 12 for the normal, 4 for the face, 4 for the
    // distance, 8 for the coordinates and 8 for the collider reference make 48.
    EXPECT_EQ(mono_class_array_element_size(raycastHit), 48);
}
