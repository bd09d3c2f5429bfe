// Tests of Collider, the primitive, mesh and raycast colliders, RaycastHit's texture coordinates
// and PhysicMaterial as scripts use them: the collider's own material and the shared one, a ray
// against one collider, coordinates on boxes, meshes and nothing, combine modes, materials made in
// script, the character controller's trigger refusal, stored references of another class, and a
// box sliding to a stop on floors of each friction.
#include "bindings/Physics/PhysicsBindingTestFixture.h"

#include <set>

#include "External/PhysicsKit/NxMaterial.h"
#include "External/PhysicsKit/NxShape.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"

namespace
{
// Scripts can create materials that no test holds a pointer to. The fixture therefore notes which
// ones exist before the test and afterwards destroys those that were added.
class ColliderBindings : public PhysicsBindingFixture
{
protected:
    void SetUp() override
    {
        PhysicsBindingFixture::SetUp();
        // Taken after the base set-up, so materials which that step creates count as present
        // before and are left alone by TearDown.
        m_MaterialsBefore = Materials();
    }

    // Materials that scripts made or instanced go with the test.
    void TearDown() override
    {
        // Materials() returns a set of its own, so destroying an object does not disturb the loop
        // over it.
        for (Object* material : Materials())
            if (m_MaterialsBefore.count(material) == 0)
                DestroySingleObject(material);
        // The base goes last, so the materials are destroyed while what it set up is still there.
        PhysicsBindingFixture::TearDown();
    }

    static std::set<Object*> Materials()
    {
        dynamic_array<Object*, alignof(Object*)> found(kMemTempAlloc);
        Object::FindObjectsOfType(kPhysicMaterialClassID, &found, false);
        // Copied out of the temporary array, which ends with this function, into a set that can be
        // searched by pointer.
        return std::set<Object*>(found.begin(), found.end());
    }

    BoxCollider* MakeBox(const char* name, const Vector3f& position)
    {
        return Add<BoxCollider>(MakeGameObject(name, position), kBoxColliderClassID);
    }

    PhysicMaterial* MakeMaterial(const char* name, float friction, float bounciness)
    {
        PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(kPhysicMaterialClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        // Reset and AwakeFromLoad come before the setters, so the given values go onto an
        // initialized material and are not overwritten by the defaults. Static friction is not set
        // here.
        material->Reset();
        material->AwakeFromLoad(kAwakeDefault);
        material->SetName(name);
        material->SetDynamicFriction(friction);
        material->SetBounciness(bounciness);
        // Not added to m_Made, unlike the meshes: TearDown finds the material because it was not
        // there before the test.
        return material;
    }

    // One triangle facing -Z whose texture coordinates are its x and y, kept until the colliders go.
    Mesh* MakeTriangle()
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        const Vector3f corners[3] = { Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0) };
        // With u = x and v = y, the coordinate expected at a hit can be read directly from the hit
        // point.
        const Vector2f uvs[3] = { Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 0) };
        const uint16_t triangle[3] = { 0, 1, 2 };
        mesh->SetVertices(corners, 3);
        mesh->SetUv(0, uvs, 3);
        mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles);
        m_Made.push_back(mesh);
        return mesh;
    }

    // A flat rectangle of two triangles in the y = 0 plane, facing up, kept until the colliders go.
    Mesh* MakeQuad(float halfX, float halfZ)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        const Vector3f corners[4] = { Vector3f(-halfX, 0, -halfZ), Vector3f(halfX, 0, -halfZ), Vector3f(halfX, 0, halfZ), Vector3f(-halfX, 0, halfZ) };
        // Both triangles share the diagonal from corner 0 (-halfX, -halfZ) to corner 2 (halfX,
        // halfZ). The sliding test depends on this to keep its box on one triangle.
        const uint16_t triangles[6] = { 0, 2, 1, 0, 3, 2 };
        mesh->SetVertices(corners, 4);
        mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles);
        m_Made.push_back(mesh);
        return mesh;
    }

    // These pointers are just compared, never dereferenced, so an entry whose object has since
    // gone does no harm.
    std::set<Object*> m_MaterialsBefore;
};
}

TEST_F(ColliderBindings, MaterialMakesTheCollidersOwnDefaultCopyOnceWhichSharedMaterialThenReturns)
{
    BoxCollider* box = MakeBox("Box", Vector3f(0, 0, 0));
    EXPECT_EQ("shared=null;material=Default (Instance);friction=0.4;sharedIsIt=true;againIsIt=true",
        CallText("ColliderCases", "MaterialOfAColliderWithoutOne", { WrapperOf(box) }));
    PhysicMaterial* own = box->GetMaterial();
    ASSERT_NE(own, nullptr);
    // The copy records the collider as its owner, and the shape must use the copy's index.
    // Otherwise script would see the instance while the simulation still used another material.
    EXPECT_EQ(own->GetOwner(), box->GetInstanceID());
    EXPECT_EQ(box->GetShape()->getMaterial(), own->GetMaterialIndex());
}

TEST_F(ColliderBindings, MaterialOfASharedIceIsACopyWithItsValuesWhileOtherCollidersKeepIce)
{
    BoxCollider* box = MakeBox("Box", Vector3f(0, 0, 0));
    BoxCollider* other = MakeBox("Other", Vector3f(5, 0, 0));
    PhysicMaterial* ice = MakeMaterial("Ice", 0.1f, 0.2f);
    // Differs from the default of 0, so the copy's combine=2 shows that the mode is copied along
    // with the numbers.
    ice->SetFrictionCombine(2);
    EXPECT_EQ("material=Ice (Instance);friction=0.1;bounciness=0.2;combine=2;shared=Ice (Instance);other=Ice;ice=Ice;iceFriction=0.1",
        CallText("ColliderCases", "InstanceOfASharedMaterial", { WrapperOf(box), WrapperOf(other), WrapperOf(ice) }));
    EXPECT_EQ(other->GetMaterial().GetInstanceID(), ice->GetInstanceID());
    EXPECT_EQ(other->GetShape()->getMaterial(), ice->GetMaterialIndex());
    // Changing the copy later must affect this box alone, so its shape may no longer refer to
    // Ice's index.
    EXPECT_NE(box->GetShape()->getMaterial(), ice->GetMaterialIndex());
}

TEST_F(ColliderBindings, ARayAgainstOneColliderHitsOnlyItAsGivenAndNamesTheObjectCalledOn)
{
    // Stands between the ray's origin at z = -5 and the target, so a ray cast against the whole
    // scene would stop here first.
    MakeBox("Near", Vector3f(0, 0, -2));
    BoxCollider* target = MakeBox("Target", Vector3f(0, 0, 0));
    MonoObject* wrapper = WrapperOf(target);
    Vector3f origin(0, 0, -5);
    float distance = 10.0f;
    // The target's near face is at z = -0.5, so the distance from z = -5 is 4.5. It stays 4.5
    // although the direction is two units long; measured in direction lengths it would be 2.25.
    const struct
    {
        const char* name;
        Vector3f direction;
        const char* expected;
    } rows[] = {
        { "twice a unit long", Vector3f(0, 0, 2), "hit=true;distance=4.5;point=(0,0,-0.5);collider=Target;sameObject=true" },
        { "no direction, not refused here", Vector3f(0, 0, 0), "hit=false;distance=0;point=(0,0,0);collider=null;sameObject=false" },
    };
    for (auto row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, CallText("ColliderCases", "RaycastWithRawRay", { wrapper, &origin, &row.direction, &distance }));
    }
    // Uses the public script method this time: a disabled collider is missed, and the hit names no
    // collider.
    target->SetEnabled(false);
    EXPECT_EQ("hit=false;collider=null", CallText("ColliderCases", "PublicRaycast", { wrapper }));
}

TEST_F(ColliderBindings, TextureCoordinatesOfNoColliderOrABoxAreZeroWithoutRaising)
{
    BoxCollider* box = MakeBox("Box", Vector3f(0, 0, 0));
    // The box is really hit (boxHit=true), so its zeros come from a box having no texture
    // coordinates and not from a miss.
    EXPECT_EQ("none=no exception;noneCoord=(0,0);boxHit=true;boxCoord=(0,0);boxCoord2=(0,0)", CallText("ColliderCases", "TextureCoordinates", { WrapperOf(box) }));
}

TEST_F(ColliderBindings, AHitOnAMeshColliderGivesTheTextureCoordinateAtThePoint)
{
    MeshCollider* collider = Add<MeshCollider>(MakeGameObject("Triangle"), kMeshColliderClassID);
    collider->SetSharedMesh(MakeTriangle());
    // Without a shape the ray would have nothing to hit, and the text below would fail for a less
    // obvious reason.
    ASSERT_NE(collider->GetShape(), nullptr);
    Vector3f origin(0.2f, 0.3f, -2.0f);
    // The point (0.2, 0.3) lies inside the triangle, as 0.2 + 0.3 is less than 1. MakeTriangle
    // fills channel 0 alone, yet coord2 is expected to be equal: the second coordinate falls back
    // to the first set.
    EXPECT_EQ("hit=true;collider=Triangle;coord=(0.2,0.3);coord2=(0.2,0.3)", CallText("ColliderCases", "TextureCoordinatesOnAMesh", { &origin }));
}

TEST_F(ColliderBindings, CombineModesOutsideTheirRangeReadAsAverageAndMinimumGoesToTheKitInItsNumbering)
{
    PhysicMaterial* material = MakeMaterial("Plain", 0.4f, 0.0f);
    // A mode of 7 is out of range and reads back as 0, the average.
    EXPECT_EQ("seven=0;minimum=2;bounce=1", CallText("ColliderCases", "Combines", { WrapperOf(material) }));
    ASSERT_NE(material->GetKitMaterial(), nullptr);
    // Script's 2 has to arrive as the kit's minimum and script's 1 as its multiply. Passing the
    // numbers through without translating them is what this guards against.
    EXPECT_EQ(material->GetKitMaterial()->getFrictionCombineMode(), NX_CM_MIN);
    EXPECT_EQ(material->GetKitMaterial()->getRestitutionCombineMode(), NX_CM_MULTIPLY);
}

TEST_F(ColliderBindings, AMaterialMadeInScriptWithoutANameHasTheEmptyNameAndTheDefaults)
{
    LogRecorder log;
    // The script makes two materials, one unnamed and one called Rubber. Rubber's bounciness of
    // 1.5 is stored as 1 and logs the single error checked below.
    EXPECT_EQ("name=[];dynamicFriction=0.4;staticFriction=0.4;bounciness=0;dynamicFriction2=0;staticFriction2=0;direction2=(0,0,0);"
              "frictionCombine=0;bounceCombine=0;named=Rubber;clamped=1;direction=(0,0,1)",
        CallText("ColliderCases", "NewMaterials"));
    ASSERT_EQ(log.ErrorLines().size(), 1u);
    EXPECT_NE(log.ErrorLines()[0].find("Physics material Rubber cannot have bounciness = 1.5"), std::string::npos);
    // Both were made with a kit material of their own.
    int made = 0;
    // Just the materials added since SetUp are counted, so ones that existed earlier cannot hide a
    // missing kit material.
    for (Object* object : Materials())
        if (m_MaterialsBefore.count(object) == 0 && static_cast<PhysicMaterial*>(object)->GetKitMaterial() != nullptr)
            ++made;
    EXPECT_EQ(made, 2);
}

TEST_F(ColliderBindings, ACharacterControllerSetToBeATriggerLogsAndStaysNoTrigger)
{
    CharacterController* controller = Add<CharacterController>(MakeGameObject("Walker", Vector3f(0, 1, 0)), kCharacterControllerClassID);
    // Starts recording after the controller is added, so the one error counted comes from the
    // attempt to set the trigger.
    LogRecorder log;
    EXPECT_EQ("isTrigger=false", CallText("ColliderCases", "TriggerOn", { WrapperOf(controller) }));
    ASSERT_EQ(log.ErrorLines().size(), 1u);
    EXPECT_NE(log.ErrorLines()[0].find("A Character Controller cannot be a trigger."), std::string::npos);
    EXPECT_FALSE(controller->GetIsTrigger());
}

TEST_F(ColliderBindings, StoredReferencesToObjectsOfAnotherClassReadAsNull)
{
    BoxCollider* box = MakeBox("Box", Vector3f(0, 0, 0));
    BoxCollider* stranger = MakeBox("Stranger", Vector3f(5, 0, 0));
    MeshCollider* meshCollider = Add<MeshCollider>(MakeGameObject("Mesh"), kMeshColliderClassID);
    // A PPtr is built from a bare instance ID, so storing a box collider as a material is
    // possible. The class is checked when the reference is read.
    box->SetMaterial(PPtr<PhysicMaterial>(stranger->GetInstanceID()));
    meshCollider->SetSharedMesh(PPtr<Mesh>(stranger->GetInstanceID()));
    // sharedMaterial has to be read before material, because reading material replaces the bad
    // reference with the collider's own default copy.
    EXPECT_EQ("sharedMaterial=null;sharedMesh=null;material=Default (Instance)",
        CallText("ColliderCases", "ReferencesOfAnotherClass", { WrapperOf(box), WrapperOf(meshCollider) }));
    EXPECT_EQ(meshCollider->GetShape(), nullptr);
}

TEST_F(ColliderBindings, TheCollidersMembersReachTheirComponents)
{
    BoxCollider* box = MakeBox("Box", Vector3f(0, 0, 0));
    // With size (2,4,6) and centre (0,1,0) the bounds run from -1 to 1 in x, -1 to 3 in y and -3
    // to 3 in z, so the point closest to (5,0,0) is (1,0,0).
    Vector3f probe(5, 0, 0);
    EXPECT_EQ("size=(2,4,6);center=(0,1,0);extents=(1,2,3);closest=(1,0,0);attached=null;enabled=false;closestDisabled=(0,0,0)",
        CallText("ColliderCases", "BoxMembers", { WrapperOf(box), &probe }));
    // The script case leaves the box disabled, and a disabled collider has no shape.
    EXPECT_EQ(box->GetShape(), nullptr);

    SphereCollider* sphere = Add<SphereCollider>(MakeGameObject("Sphere", Vector3f(10, 0, 0)), kSphereColliderClassID);
    CapsuleCollider* capsule = Add<CapsuleCollider>(MakeGameObject("Capsule", Vector3f(20, 0, 0)), kCapsuleColliderClassID);
    RaycastCollider* segment = Add<RaycastCollider>(MakeGameObject("Segment", Vector3f(30, 0, 0)), kRaycastColliderClassID);
    MeshCollider* mesh = Add<MeshCollider>(MakeGameObject("Mesh", Vector3f(40, 0, 0)), kMeshColliderClassID);
    mesh->SetSharedMesh(MakeTriangle());
    // The mesh name is empty because MakeTriangle sets none. The case ends by clearing the mesh,
    // so the last check below finds no shape.
    EXPECT_EQ("sphere=2;sphereCenter=(1,0,0);capsule=0.25/3/2;capsuleCenter=(0,0,1);segment=4;segmentCenter=(0,2,0);convex=true;smooth=true;mesh=;meshCleared=null",
        CallText("ColliderCases", "OtherMembers", { WrapperOf(sphere), WrapperOf(capsule), WrapperOf(segment), WrapperOf(mesh) }));
    EXPECT_FLOAT_EQ(sphere->GetShape()->getRadius(), 2.0f);
    EXPECT_FLOAT_EQ(capsule->GetShape()->getRadius(), 0.25f);
    EXPECT_FLOAT_EQ(segment->GetShape()->getHeight(), 4.0f);
    EXPECT_EQ(mesh->GetShape(), nullptr);
}

TEST_F(ColliderBindings, ABoxSentSlidingStopsWhereItsFrictionStopsIt)
{
    // A flat box of 1 x 0.5 x 1 m sent at 5 m/s over a floor of the same friction stops at
    // v^2 / 2 mu g, less the fixed step's own v dt / 2 (each step moves by the speed at its end).
    const float kSpeed = 5.0f;
    // The step and gravity are read from the engine, so the expected distance follows the
    // project's settings.
    const float step = GetTimeManager().GetFixedDeltaTime();
    const float gravity = Magnitude(m_Physics->GetGravity());
    float z = 0.0f;
    for (bool meshFloor : { false, true })
    {
        for (float friction : { 0.3f, 0.5f, 0.8f, 1.0f })
        {
            SCOPED_TRACE(std::string(meshFloor ? "mesh" : "box") + " floor, friction " + std::to_string(friction));
            // Each row on a floor of its own, its top at y = 0.
            z += 10.0f;
            // Floors of earlier rows stay in the scene until the test ends. They are 4 m wide and
            // 10 m apart, which leaves 6 m between neighbours.
            Collider* floor = nullptr;
            if (meshFloor)
            {
                MeshCollider* mesh = Add<MeshCollider>(MakeGameObject("Floor", Vector3f(0.0f, 0.0f, z)), kMeshColliderClassID);
                // Half sizes of 20 and 2 give the same 40 x 4 m surface as the box floor, so both
                // kinds of floor must give the same distance.
                mesh->SetSharedMesh(MakeQuad(20.0f, 2.0f));
                floor = mesh;
            }
            else
            {
                BoxCollider* box = MakeBox("Floor", Vector3f(0.0f, -0.5f, z));
                box->SetSize(Vector3f(40.0f, 1.0f, 4.0f));
                floor = box;
            }
            // On one of the quad's triangles: its diagonal runs from (-20, -2) to (20, 2).
            Korva::GameObject& boxObject = MakeGameObject("Box", Vector3f(-15.0f, 0.25f, z + (meshFloor ? 1.0f : 0.0f)));
            // With the mesh floor the box covers 0.5 to 1.5 across the floor, while the diagonal
            // is at -1.5 where it starts. Even after the longest slide, a little over 4 m, the
            // diagonal is only near -1, so the box never crosses onto the other triangle.
            BoxCollider* box = Add<BoxCollider>(boxObject, kBoxColliderClassID);
            box->SetSize(Vector3f(1.0f, 0.5f, 1.0f));
            Rigidbody* body = Add<Rigidbody>(boxObject, kRigidbodyClassID);
            const float start = boxObject.GetComponentT<Transform>()->GetPosition().x;
            // Script puts the friction on floor and box and launches the box; the text is the
            // velocity, which must equal kSpeed along x.
            EXPECT_EQ("(5,0,0)", CallText("ColliderCases", "Slide", { WrapperOf(floor), WrapperOf(box), WrapperOf(body), &friction }));
            // The slowest stops after 1.7 s.
            for (int i = 0; i < 100; ++i)
                m_Physics->FixedUpdate();
            // Checked before the distance, since a box still moving would have covered just part
            // of it.
            EXPECT_LT(Magnitude(body->GetVelocity()), 0.01f) << "stopped";
            const float coulomb = kSpeed * kSpeed / (2.0f * friction * gravity);
            const float slid = boxObject.GetComponentT<Transform>()->GetPosition().x - start;
            // With friction 0.5, gravity 9.81 and a step of 0.02 s, the formula gives 25 / 9.81 =
            // 2.55 m, less 0.05 m for the step. The tolerance of 1% is about 0.025 m, smaller than
            // that correction, so the test would fail without it.
            EXPECT_NEAR(slid, coulomb - kSpeed * step * 0.5f, 0.01f * coulomb);
            // The box is 0.5 m high, so its centre is at 0.25 while it lies flat. Tipping would
            // raise it and sinking into the floor would lower it.
            EXPECT_NEAR(boxObject.GetComponentT<Transform>()->GetPosition().y, 0.25f, 0.002f) << "the box slides on its face";
        }
    }
}
