// Bodies, colliders, a character controller and a physic material of a level that another writer
// stored with one value that is not finite, loaded as the player loads a game: each value is a new
// component's with one line naming the file, the object and the field, and the kit takes the
// shape (it refused the shape, or took the least mass and no friction, without a word).
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsLevelTestFixture.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Tools/DataFolderBuilder/StoredRecordRewriter.h"

namespace
{
const double kStoredNaN = std::numeric_limits<double>::quiet_NaN();
const double kStoredInfinity = std::numeric_limits<double>::infinity();

// The path IDs of the stored objects: the material asset, then the crate's game object, its
// Transform, body and colliders, then the walker's game object, Transform and controller.
enum : int
{
    kStoredMaterial = 5,
    kStoredCrate = 10,
    kStoredBody = 12,
    kStoredBox = 13,
    kStoredSphere = 14,
    kStoredCapsule = 15,
    kStoredWalker = 16,
    kStoredController = 18
};

struct StoredPhysicsValue
{
    const char* name;
    int pathID;
    const char* field;
    double stored;
    const char* line;
    // The value read, and that the kit took the shape or the material.
    std::function<void()> check;
};

class StoredPhysicsValues : public PhysicsLevelFixture, public testing::WithParamInterface<StoredPhysicsValue>
{
protected:
    // mainData: the settings, the physics manager, the material and level 0; the one change is
    // made in the stored bytes.
    void WriteGame(const StoredPhysicsValue& change)
    {
        DataFileBuilder builder;
        AddStartSettings(builder, { "Assets/Crates.scene" });
        Object* physics = Produce(kPhysicsManagerClassID);
        physics->Reset();
        builder.AddObject(3, *physics);
        DestroySingleObject(physics);
        PhysicMaterial* rubber = static_cast<PhysicMaterial*>(Produce(kPhysicMaterialClassID));
        rubber->Reset();
        rubber->SetName("Rubber");
        rubber->SetBounciness(0.5f);
        builder.MapInstanceID(rubber->GetInstanceID(), 0, kStoredMaterial);
        builder.AddObject(kStoredMaterial, *rubber);

        Korva::GameObject* crate = MakeRoot("Crate", Vector3f(0.0f, 2.0f, 0.0f));
        AddComponent<Rigidbody>(*crate, kRigidbodyClassID)->SetMass(3.0f);
        AddComponent<BoxCollider>(*crate, kBoxColliderClassID)->SetMaterial(rubber);
        AddComponent<SphereCollider>(*crate, kSphereColliderClassID);
        AddComponent<CapsuleCollider>(*crate, kCapsuleColliderClassID);
        Korva::GameObject* walker = MakeRoot("Walker", Vector3f(5.0f, 1.0f, 0.0f));
        AddComponent<CharacterController>(*walker, kCharacterControllerClassID);
        // Stored active; what they make meanwhile goes with them.
        crate->Activate();
        walker->Activate();
        Store(builder, kStoredCrate, { crate, walker });
        DestroyObjectHighLevel(crate, true);
        DestroyObjectHighLevel(walker, true);
        DestroySingleObject(rubber);

        const TypeTree* tree = nullptr;
        std::vector<uint8_t>* bytes = builder.GetStoredBytes(change.pathID, tree);
        ASSERT_NE(bytes, nullptr);
        std::string error;
        ASSERT_TRUE(SetStoredNumberField(*tree, *bytes, change.field, change.stored, error)) << error;
        ASSERT_TRUE(builder.WriteToFile("mainData"));
    }

    int CountLogged(const std::string& part) const
    {
        int count = 0;
        for (const std::string& line : s_Lines)
            count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    }
};

TEST_P(StoredPhysicsValues, AValueThatIsNotFiniteIsANewOnesWithOneLine)
{
    const StoredPhysicsValue& change = GetParam();
    WriteGame(change);
    ASSERT_EQ("", PlayerLoadGlobalManagers("mainData"));
    ASSERT_TRUE(PlayerLoadFirstLevel());
    EXPECT_EQ(CountLogged(change.line), 1);
    EXPECT_EQ(CountLogged("finite"), 1);
    EXPECT_EQ(CountLogged("illegal parameters"), 0);
    change.check();
}

const StoredPhysicsValue kStoredPhysicsValues[] = {
    { "BodyMassOfNaN", kStoredBody, "m_Mass", kStoredNaN, "Rigidbody 'Crate': m_Mass is nan, not a finite number; it is 1.",
        [] { EXPECT_FLOAT_EQ(OnlyLoadedObject<Rigidbody>(kRigidbodyClassID)->GetMass(), 1.0f); } },
    { "BodyDragOfInfinity", kStoredBody, "m_Drag", kStoredInfinity, "Rigidbody 'Crate': m_Drag is inf, not a finite number; it is 0.",
        [] {
            EXPECT_EQ(OnlyLoadedObject<Rigidbody>(kRigidbodyClassID)->GetDrag(), 0.0f);
            EXPECT_FLOAT_EQ(OnlyLoadedObject<Rigidbody>(kRigidbodyClassID)->GetMass(), 3.0f);
        } },
    { "BoxHeightOfInfinity", kStoredBox, "m_Size.y", kStoredInfinity, "BoxCollider 'Crate': m_Size (1, inf, 1) is not finite; it is (1, 1, 1).",
        [] {
            BoxCollider* box = OnlyLoadedObject<BoxCollider>(kBoxColliderClassID);
            EXPECT_EQ(box->GetSize(), Vector3f(1.0f, 1.0f, 1.0f));
            EXPECT_NE(box->GetShape(), nullptr);
        } },
    { "SphereRadiusOfMinusInfinity", kStoredSphere, "m_Radius", -kStoredInfinity, "SphereCollider 'Crate': m_Radius is -inf, not a finite number; it is 0.5.",
        [] {
            SphereCollider* sphere = OnlyLoadedObject<SphereCollider>(kSphereColliderClassID);
            EXPECT_EQ(sphere->GetRadius(), 0.5f);
            EXPECT_NE(sphere->GetShape(), nullptr);
        } },
    { "CapsuleCentreOfNaN", kStoredCapsule, "m_Center.z", kStoredNaN, "CapsuleCollider 'Crate': m_Center (0, 0, nan) is not finite; it is (0, 0, 0).",
        [] { EXPECT_NE(OnlyLoadedObject<CapsuleCollider>(kCapsuleColliderClassID)->GetShape(), nullptr); } },
    { "ControllerSlopeLimitOfNaN", kStoredController, "m_SlopeLimit", kStoredNaN, "CharacterController 'Walker': m_SlopeLimit is nan, not a finite number; it is 45.",
        [] { EXPECT_EQ(OnlyLoadedObject<CharacterController>(kCharacterControllerClassID)->GetSlopeLimit(), 45.0f); } },
    { "MaterialBouncinessOfInfinity", kStoredMaterial, "bounciness", kStoredInfinity, "PhysicMaterial 'Rubber': bounciness is inf, not a finite number; it is 0.",
        [] {
            PhysicMaterial* rubber = OnlyLoadedObject<PhysicMaterial>(kPhysicMaterialClassID);
            EXPECT_EQ(rubber->GetBounciness(), 0.0f);
            EXPECT_FLOAT_EQ(rubber->GetDynamicFriction(), 0.4f);
        } },
};

INSTANTIATE_TEST_SUITE_P(Stored, StoredPhysicsValues, testing::ValuesIn(kStoredPhysicsValues),
    [](const testing::TestParamInfo<StoredPhysicsValue>& info) { return std::string(info.param.name); });
}
