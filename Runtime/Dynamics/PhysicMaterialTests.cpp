// Tests of PhysicMaterial: the two numberings of the combine modes, the second friction
// direction, the project's default material in the scene's material 0, the per-collider
// instances, the setters' corrections, the old stored name, bouncing and sliding as the values
// say (full bounciness keeping its height bounce after bounce), a material that goes away, and
// materials across a new main scene.
#include "Runtime/Dynamics/PhysicMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "External/PhysicsKit/NxMaterial.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

namespace
{
// The material's fields under the name that older data stored bounciness as.
struct StoredOldMaterial
{
    // The two modes are chosen for what they prove: 1 is minimum in the stored numbering but
    // multiply in the script's, and 9 is outside the valid range.
    float dynamicFriction = 0.2f;
    float staticFriction = 0.3f;
    float bouncyness = 0.7f;
    int32_t frictionCombine = 1;
    int32_t bounceCombine = 9;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(dynamicFriction, "dynamicFriction");
        transfer.Transfer(staticFriction, "staticFriction");
        // The one name that differs from those the material itself transfers, so the value arrives
        // only through the name conversion registered in InitializeClass.
        transfer.Transfer(bouncyness, "bouncyness");
        transfer.Transfer(frictionCombine, "frictionCombine");
        transfer.Transfer(bounceCombine, "bounceCombine");
    }
};

// The manager's reference to the project's default material, as data without file references
// stores it: the instance ID.
struct StoredDefaultMaterial
{
    PPtr<PhysicMaterial> material;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(material, "m_DefaultMaterial");
    }
};

// Builds materials and colliders in the fixture's scene. Its helpers take the paths that matter to
// the tests: stored data read by field name, the project default set through the manager, and a
// script's read of a collider's material.
class PhysicMaterialTest : public PhysicsFixture
{
protected:
    // The awake comes last because it creates the kit material from the fields; after it, tests
    // can use GetKitMaterial and GetMaterialIndex directly.
    PhysicMaterial* MakeMaterial(const char* name)
    {
        PhysicMaterial* material = Make<PhysicMaterial>(kPhysicMaterialClassID);
        material->Reset();
        material->SetName(name);
        material->AwakeFromLoad(kAwakeDefault);
        return material;
    }

    // Writes the struct to bytes, describes its layout as a type tree and reads the bytes into the
    // object by that tree. Only the fields change; the caller must run AwakeFromLoad to bring them
    // to the kit.
    template<class T>
    static bool ReadStored(Object& object, T& stored, const char* className)
    {
        dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(stored);
        // The class name has to be the target's own, since name conversions are registered per
        // class: "bouncyness" is known for "PhysicMaterial".
        const TypeTree tree = ObjectTransferTest::DescribeStored(stored, className);
        return ObjectTransferTest::ReadWithTree(object, tree, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    // A failed ASSERT here leaves only this helper, not the test that called it. The assertions
    // also require the helper to return void.
    void MakeDefault(PhysicMaterial& material)
    {
        StoredDefaultMaterial stored;
        stored.material = &material;
        ASSERT_TRUE(ReadStored(*m_Physics, stored, "PhysicsManager"));
        m_Physics->AwakeFromLoad(kAwakeDefault);
        ASSERT_EQ(m_Physics->GetDefaultMaterialPtr(), &material);
    }

    // What a script reading a collider's "material" does.
    PhysicMaterial* ReadInstance(Collider& collider)
    {
        // Returns the collider's own material when that is already its instance, and a new object
        // otherwise; the comparison below tells the two cases apart.
        PhysicMaterial* material = PhysicMaterial::GetInstantiatedMaterial(collider.GetMaterial(), collider);
        if (material != (PhysicMaterial*)collider.GetMaterial())
        {
            m_Created.push_back(material);
            // Without this the collider would keep the shared material, and a second read would
            // make a second instance.
            collider.SetMaterial(material);
        }
        return material;
    }

    static int LiveMaterials() { return Object::FindObjectsOfType(kPhysicMaterialClassID, nullptr, false); }
    // Dereferences the scene, so it may only be called while a main scene exists.
    static NxMaterial& SceneDefault() { return *GetDynamicsScene()->getMaterialFromIndex(0); }
};
}

TEST_F(PhysicMaterialTest, CombineModesAreStoredInTheKitsNumberingAndReadInTheScriptsNumbering)
{
    const struct
    {
        // The mode goes in as the script's number and is then checked in three places: in the
        // written bytes, in the kit material and when read back. Modes 7 and -1 must end as
        // average in all three.
        int script;
        int32_t stored;
        NxCombineMode kit;
        int readBack;
    } rows[] = {
        { 0, 0, NX_CM_AVERAGE, 0 },
        { 1, 2, NX_CM_MULTIPLY, 1 },
        { 2, 1, NX_CM_MIN, 2 },
        { 3, 3, NX_CM_MAX, 3 },
        { 7, 0, NX_CM_AVERAGE, 0 },
        { -1, 0, NX_CM_AVERAGE, 0 },
    };
    PhysicMaterial* material = MakeMaterial("modes");
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.script);
        material->SetFrictionCombine(row.script);
        material->SetBounceCombine(row.script);
        // Writing the object out is how the test sees the stored number, since the getters already
        // convert to the script numbering.
        const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*material);
        int32_t stored[2];
        // After the name (length and four bytes "modes" padded to 8) and three floats.
        std::memcpy(stored, bytes.data() + 4 + 8 + 12, sizeof(stored));
        // The offset is 4 + 8 + 12 = 24 bytes. It depends on the length of the name "modes" and on
        // the order in Transfer, where the two modes stand side by side after three floats;
        // changing either moves them.
        EXPECT_EQ(stored[0], row.stored);
        EXPECT_EQ(stored[1], row.stored);
        EXPECT_EQ(material->GetFrictionCombine(), row.readBack);
        EXPECT_EQ(material->GetKitMaterial()->getFrictionCombineMode(), row.kit);
        EXPECT_EQ(material->GetKitMaterial()->getRestitutionCombineMode(), row.kit);
    }

    // Older data: stored 1 is minimum, a stored value out of range reads as average, and the
    // renamed bounciness is found; loading again keeps the kit material and its index.
    const int index = material->GetMaterialIndex();
    StoredOldMaterial old;
    ASSERT_TRUE(ReadStored(*material, old, "PhysicMaterial"));
    // Reading has only changed the fields; this awake loads them into the kit material that
    // already exists.
    material->AwakeFromLoad(kAwakeDefault);
    // Stored 1 is minimum, which the script numbers 2. The stored 9 stays in the field, and the
    // getter below turns it into 0.
    EXPECT_EQ(material->GetFrictionCombine(), 2);
    EXPECT_EQ(material->GetBounceCombine(), 0);
    EXPECT_FLOAT_EQ(material->GetBounciness(), 0.7f);
    EXPECT_FLOAT_EQ(material->GetKitMaterial()->getRestitution(), 0.7f);
    EXPECT_EQ(material->GetKitMaterial()->getFrictionCombineMode(), NX_CM_MIN);
    // The awake takes the loadFromDesc branch, so no new kit material is made and the shapes'
    // indices remain valid.
    EXPECT_EQ(material->GetMaterialIndex(), index);
}

TEST_F(PhysicMaterialTest, ASecondDirectionTurnsAnisotropicFrictionOnFromATenthOfAUnit)
{
    const struct
    {
        // The rows run on one material, so their order counts: the final zero direction follows
        // two anisotropic rows and shows that the flag is cleared again. The row of length 0.1
        // tests the limit, which counts as long enough.
        Vector3f direction;
        bool anisotropic;
        Vector3f kitDirection;
    } rows[] = {
        { Vector3f(0.05f, 0.0f, 0.0f), false, Vector3f(0.0f, 0.0f, 0.0f) },
        { Vector3f(0.0f, 0.0f, 3.0f), true, Vector3f(0.0f, 0.0f, 1.0f) },
        { Vector3f(0.1f, 0.0f, 0.0f), true, Vector3f(1.0f, 0.0f, 0.0f) },
        { Vector3f(0.0f, 0.0f, 0.0f), false, Vector3f(0.0f, 0.0f, 0.0f) },
    };
    PhysicMaterial* material = MakeMaterial("ice");
    for (const auto& row : rows)
    {
        // The sum of x and z is enough to tell the rows apart: 0.05, 3, 0.1 and 0.
        SCOPED_TRACE(row.direction.x + row.direction.z);
        material->SetFrictionDirection2(row.direction);
        EXPECT_EQ(material->GetFrictionDirection2(), row.direction) << "stored as given";
        EXPECT_EQ((material->GetKitMaterial()->getFlags() & NX_MF_ANISOTROPIC) != 0, row.anisotropic);
        // The kit direction has unit length or is zero, while the getter above must return the
        // given vector: (0, 0, 3) against (0, 0, 1).
        EXPECT_EQ(material->GetKitMaterial()->getDirOfAnisotropy(), row.kitDirection);
    }
}

TEST_F(PhysicMaterialTest, TheDefaultMaterialsChangesReachCollidersWithoutAMaterialAtOnce)
{
    BoxCollider* box = MakeCollider<BoxCollider>("plain", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(box->GetShape()->getMaterial(), 0);
    // 0.6 is the scene's own value, not the 0.4 that a reset PhysicMaterial has, so a wrongly
    // copied material would show here.
    EXPECT_FLOAT_EQ(SceneDefault().getDynamicFriction(), 0.6f) << "without a project default";
    PhysicMaterial* project = MakeMaterial("Project default");
    project->SetDynamicFriction(0.25f);
    // The setter calls ChangedMaterial, which does nothing while the manager refers to another
    // default.
    EXPECT_FLOAT_EQ(SceneDefault().getDynamicFriction(), 0.6f) << "not the default yet";
    MakeDefault(*project);
    EXPECT_FLOAT_EQ(SceneDefault().getDynamicFriction(), 0.25f);
    // No awake follows these setters; each of them copies the whole kit material into material 0
    // by itself.
    project->SetDynamicFriction(0.9f);
    project->SetBounciness(0.5f);
    EXPECT_FLOAT_EQ(SceneDefault().getDynamicFriction(), 0.9f);
    EXPECT_FLOAT_EQ(SceneDefault().getRestitution(), 0.5f);
    EXPECT_TRUE(project->IsDefaultMaterial());
    // The shape still holds index 0. What changed is the material behind the index, so the
    // collider needed no update.
    EXPECT_EQ(box->GetShape()->getMaterial(), 0);
}

TEST_F(PhysicMaterialTest, ReadingAColliderMaterialMakesItsOwnInstanceOnce)
{
    PhysicMaterial* shared = MakeMaterial("Rubber");
    shared->SetDynamicFriction(0.8f);
    shared->SetBounceCombine(3);
    SphereCollider* withMaterial = MakeCollider<SphereCollider>("with", kSphereColliderClassID, Vector3f(0.0f, 0.0f, 0.0f));
    withMaterial->SetMaterial(shared);
    EXPECT_EQ(withMaterial->GetShape()->getMaterial(), shared->GetMaterialIndex());
    // Counted after the shared material exists, so the difference of one below is the instance
    // alone.
    const int before = LiveMaterials();
    PhysicMaterial* first = ReadInstance(*withMaterial);
    // ReadInstance put the first instance on the collider, so this read finds its own instance ID
    // as the owner and returns the same object.
    PhysicMaterial* second = ReadInstance(*withMaterial);
    EXPECT_EQ(first, second);
    EXPECT_EQ(LiveMaterials(), before + 1);
    EXPECT_STREQ(first->GetName(), "Rubber (Instance)");
    EXPECT_FLOAT_EQ(first->GetDynamicFriction(), 0.8f);
    EXPECT_EQ(first->GetBounceCombine(), 3);
    EXPECT_EQ(first->GetOwner(), withMaterial->GetInstanceID());
    // The instance has a kit material of its own; changing it later leaves the shared one, and
    // other colliders using that one, as they were.
    EXPECT_NE(first->GetMaterialIndex(), shared->GetMaterialIndex());
    EXPECT_EQ(withMaterial->GetShape()->getMaterial(), first->GetMaterialIndex());
    EXPECT_FLOAT_EQ(shared->GetDynamicFriction(), 0.8f);

    SphereCollider* without = MakeCollider<SphereCollider>("without", kSphereColliderClassID, Vector3f(5.0f, 0.0f, 0.0f));
    PhysicMaterial* fresh = ReadInstance(*without);
    EXPECT_STREQ(fresh->GetName(), "Default (Instance)");
    // 0.4 is the class's reset value. The scene's material 0, which this collider used until now,
    // has 0.6.
    EXPECT_FLOAT_EQ(fresh->GetDynamicFriction(), 0.4f);
    EXPECT_FLOAT_EQ(fresh->GetStaticFriction(), 0.4f);
    EXPECT_EQ(ReadInstance(*without), fresh);
}

TEST_F(PhysicMaterialTest, OutOfRangeValuesAreLoggedWithTheMaterialsNameAndCorrected)
{
    PhysicMaterial* material = MakeMaterial("Rubber");
    const struct
    {
        // Each row pairs a setter with its getter through member pointers. The message holds the
        // material's name and the value as given, before correction.
        const char* message;
        void (PhysicMaterial::*set)(float);
        float value;
        float (PhysicMaterial::*get)() const;
        float stored;
    } rows[] = {
        { "Physics material Rubber cannot have bounciness = 1.500000", &PhysicMaterial::SetBounciness, 1.5f, &PhysicMaterial::GetBounciness, 1.0f },
        { "Physics material Rubber cannot have bounciness = -0.500000", &PhysicMaterial::SetBounciness, -0.5f, &PhysicMaterial::GetBounciness, 0.0f },
        { "Physics material Rubber cannot have dynamicFriction = -1.000000", &PhysicMaterial::SetDynamicFriction, -1.0f, &PhysicMaterial::GetDynamicFriction, 0.0f },
        { "Physics material Rubber cannot have staticFriction = -2.000000", &PhysicMaterial::SetStaticFriction, -2.0f, &PhysicMaterial::GetStaticFriction, 0.0f },
        { "Physics material Rubber cannot have dynamicFriction2 = -3.000000", &PhysicMaterial::SetDynamicFriction2, -3.0f, &PhysicMaterial::GetDynamicFriction2, 0.0f },
        { "Physics material Rubber cannot have staticFriction2 = -4.000000", &PhysicMaterial::SetStaticFriction2, -4.0f, &PhysicMaterial::GetStaticFriction2, 0.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.message);
        // A new capture for each row, so the count of one covers that row's setter only.
        TestLogCapture log;
        (material->*row.set)(row.value);
        EXPECT_EQ(log.Count(row.message), 1);
        // Exact comparison is right here: the corrected values are the limits 0 and 1 themselves,
        // not results of arithmetic.
        EXPECT_EQ((material->*row.get)(), row.stored);
    }
    // The last bounciness row set -0.5; the friction rows after it do not touch restitution, so
    // the kit still has the corrected 0.
    EXPECT_FLOAT_EQ(material->GetKitMaterial()->getRestitution(), 0.0f);
    TestLogCapture log;
    // 1 is inside the range, so it is accepted without a log line.
    material->SetBounciness(1.0f);
    EXPECT_EQ(log.GetLines().size(), 0u);
    EXPECT_FLOAT_EQ(material->GetKitMaterial()->getRestitution(), 1.0f);
}

TEST_F(PhysicMaterialTest, ABouncySphereCombinedByMaximumReturnsToItsDropHeight)
{
    // The box is 1 high and centred at -0.5, so its top face is at height 0.
    BoxCollider* floor = MakeCollider<BoxCollider>("floor", kBoxColliderClassID, Vector3f(0.0f, -0.5f, 0.0f));
    floor->SetSize(Vector3f(10.0f, 1.0f, 10.0f));
    PhysicMaterial* bouncy = MakeMaterial("Bouncy");
    bouncy->SetBounciness(1.0f);
    // 3 is maximum in the script numbering. The floor has no material of its own, so the full
    // bounciness has to come from the ball's.
    bouncy->SetBounceCombine(3);
    Rigidbody* body = MakeBody("ball", Vector3f(0.0f, 3.0f, 0.0f));
    SphereCollider* ball = AddCollider<SphereCollider>(TransformOf(*body), kSphereColliderClassID);
    ball->SetMaterial(bouncy);
    // Down 2.5 m to the floor and up again: the highest point after the first bounce.
    bool bounced = false;
    float peak = 0.0f;
    // The limit of 200 steps ends the loop if the ball never bounces; bounced then stays false and
    // the ASSERT below reports it.
    for (int i = 0; i < 200; ++i)
    {
        Step();
        const float velocity = body->GetVelocity().y;
        // The ball starts by falling, so the first upward velocity marks the bounce. Only heights
        // from then on count, otherwise the starting height itself would be taken as the peak.
        if (!bounced && velocity > 0.0f)
            bounced = true;
        if (bounced)
            peak = std::max(peak, TransformOf(*body).GetPosition().y);
        if (bounced && velocity < 0.0f)
            break;
    }
    ASSERT_TRUE(bounced);
    // The tolerance is 5 percent of the 2.5 m drop, that is 0.125 m.
    EXPECT_NEAR(peak, 3.0f, 0.05f * 2.5f);
}

TEST_F(PhysicMaterialTest, ABallOfBouncinessOneKeepsItsDropHeightOverTenBouncesAndNeverRisesAbove)
{
    struct Row
    {
        const char* name;
        float padBounciness;
        int combine;
    };
    // Combine codes as the script numbers them: 0 average, 3 maximum.
    const Row rows[] = { { "both bounciness 1, average", 1.0f, 0 }, { "ball bounciness 1, maximum", 0.0f, 3 } };
    const float kPadTop = 0.0f;
    const float kRadius = 0.5f;
    const float kDrop = 4.0f;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Clears the previous row's pad and ball, which would otherwise stand in the same place as
        // the new ones.
        DestroyCreatedObjects();
        BoxCollider* pad = MakeCollider<BoxCollider>("pad", kBoxColliderClassID, Vector3f(0.0f, kPadTop - 0.5f, 0.0f));
        pad->SetSize(Vector3f(10.0f, 1.0f, 10.0f));
        PhysicMaterial* padMaterial = MakeMaterial("pad");
        padMaterial->SetBounciness(row.padBounciness);
        padMaterial->SetBounceCombine(row.combine);
        pad->SetMaterial(padMaterial);
        PhysicMaterial* ballMaterial = MakeMaterial("ball");
        ballMaterial->SetBounciness(1.0f);
        ballMaterial->SetBounceCombine(row.combine);
        // The height of the ball's centre: 0 + 0.5 + 4 = 4.5, which leaves exactly the drop of 4
        // between the ball's lowest point and the pad.
        const float start = kPadTop + kRadius + kDrop;
        Rigidbody* body = MakeBody("ball", Vector3f(0.0f, start, 0.0f));
        SphereCollider* ball = AddCollider<SphereCollider>(TransformOf(*body), kSphereColliderClassID);
        ball->SetRadius(kRadius);
        ball->SetMaterial(ballMaterial);

        // The highest point of each flight after a bounce, from one rise to the next fall.
        std::vector<float> peaks;
        // Starts at the drop height and is updated on every step, the first fall included, so any
        // rise above the start at any time is kept.
        float highest = start;
        float peak = 0.0f;
        bool rising = false;
        // Ends at ten finished flights; the step limit stops a ball that loses its bounce and
        // would never reach ten.
        for (int i = 0; i < 3000 && peaks.size() < 10; ++i)
        {
            Step();
            const float height = TransformOf(*body).GetPosition().y;
            const float velocity = body->GetVelocity().y;
            highest = std::max(highest, height);
            if (!rising && velocity > 0.0f)
            {
                rising = true;
                // The peak starts again at the current height for each flight, so an earlier,
                // higher bounce cannot hide a lower one.
                peak = height;
            }
            else if (rising && velocity <= 0.0f)
            {
                rising = false;
                // A flight is recorded when the velocity is no longer upward. The fall before the
                // first bounce is not recorded, because rising is still false then.
                peaks.push_back(peak);
            }
            if (rising)
                peak = std::max(peak, height);
        }
        // Stops the test here if bounces are missing; the loop below would otherwise pass over too
        // few peaks without complaint.
        ASSERT_EQ(peaks.size(), 10u);
        for (size_t i = 0; i < peaks.size(); ++i)
            EXPECT_NEAR(peaks[i] - kPadTop - kRadius, kDrop, 0.02f * kDrop) << "bounce " << i + 1;
        // The per-bounce tolerance of 2 percent (0.08 m) works both ways. This check is much
        // tighter upward, at 0.0001 m, so that energy gained from bouncing is noticed.
        EXPECT_LE(highest, start + 1e-4f) << "no bounce rises above the drop height";
    }
}

TEST_F(PhysicMaterialTest, ABoxRestsOnASlopeBelowItsFrictionAngleAndSlidesAboveIt)
{
    // Friction 0.5 on both: the friction angle is atan(0.5), 26.6 degrees.
    PhysicMaterial* rough = MakeMaterial("Rough");
    rough->SetStaticFriction(0.5f);
    rough->SetDynamicFriction(0.5f);
    // The tangents lie on either side of the friction of 0.5: about 0.27 at 15 degrees, where the
    // box must hold, and about 0.84 at 40, where it must slide.
    for (float degrees : { 15.0f, 40.0f })
    {
        SCOPED_TRACE(degrees);
        const float radians = degrees * 3.14159265f / 180.0f;
        // A rotation about the z axis; a quaternion takes the sine and cosine of half the angle.
        const Quaternionf tilt(0.0f, 0.0f, std::sin(radians * 0.5f), std::cos(radians * 0.5f));
        BoxCollider* slope = MakeCollider<BoxCollider>("slope", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 0.0f));
        slope->SetSize(Vector3f(40.0f, 1.0f, 4.0f));
        slope->SetMaterial(rough);
        TransformOf(*slope).SetRotation(tilt);
        // Resting on the slope's top face, turned with it.
        const Vector3f normal = RotateVectorByQuat(tilt, Vector3f(0.0f, 1.0f, 0.0f));
        // The slope is 1 thick, so its top face lies 0.5 from the centre along the normal. The
        // distance of 1 leaves the other 0.5 for half the block.
        Rigidbody* body = MakeBody("block", normal * 1.0f);
        TransformOf(*body).SetRotation(tilt);
        BoxCollider* block = AddCollider<BoxCollider>(TransformOf(*body), kBoxColliderClassID);
        block->SetMaterial(rough);
        const Vector3f start = TransformOf(*body).GetPosition();
        Step(100);
        const float moved = Magnitude(TransformOf(*body).GetPosition() - start);
        // 26 only separates the two cases of the loop. The bounds are far apart, 0.05 for settling
        // and 1 for sliding, so small solver movements do not matter.
        if (degrees < 26.0f)
            EXPECT_LT(moved, 0.05f);
        else
            EXPECT_GT(moved, 1.0f);
        // Both go before the next angle, since the next slope is made at the same position.
        DestroyObjectHighLevel(body);
        DestroyObjectHighLevel(slope);
    }
}

TEST_F(PhysicMaterialTest, AMaterialThatGoesAwayLeavesItsShapesOnTheDefaultMaterial)
{
    PhysicMaterial* material = MakeMaterial("Short-lived");
    BoxCollider* box = MakeCollider<BoxCollider>("box", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 0.0f));
    box->SetMaterial(material);
    const int index = material->GetMaterialIndex();
    // Index 0 is the scene's default material, so a greater one shows that this material has a kit
    // material of its own.
    ASSERT_GT(index, 0);
    ASSERT_EQ(box->GetShape()->getMaterial(), index);
    DestroySingleObject(material);
    // Destroying the material releases its kit material, and the shape must be back on index 0 at
    // once, without the collider being recreated.
    EXPECT_EQ(box->GetShape()->getMaterial(), 0);
    // The freed index goes to the next material; the shape does not follow it.
    PhysicMaterial* next = MakeMaterial("Next");
    // This reuse is what makes the next check meaningful: a shape still holding the old index
    // would silently take on the surface of "Next".
    EXPECT_EQ(next->GetMaterialIndex(), index);
    EXPECT_EQ(box->GetShape()->getMaterial(), 0);
    // A collider whose material does not resolve uses the default.
    box->ReCreate();
    EXPECT_EQ(box->GetShape()->getMaterial(), 0);
}

TEST_F(PhysicMaterialTest, MaterialsKeepTheirValuesInANewMainScene)
{
    PhysicMaterial* project = MakeMaterial("Project default");
    project->SetDynamicFriction(0.15f);
    MakeDefault(*project);
    PhysicMaterial* ice = MakeMaterial("Ice");
    ice->SetDynamicFriction(0.05f);
    ice->SetStaticFriction(0.02f);
    ice->SetBounciness(0.3f);
    // Script 2 is minimum, expected below as NX_CM_MIN. With the direction of length 2, it covers
    // values that reach the kit in another form than they were set.
    ice->SetFrictionCombine(2);
    ice->SetFrictionDirection2(Vector3f(0.0f, 0.0f, 2.0f));
    // Set behind the manager's back: a new scene has the manager's gravity again.
    GetDynamicsScene()->setGravity(Vector3f(0.0f, 5.0f, 0.0f));
    m_Physics->RecreateScene();
    ASSERT_NE(GetDynamicsScene(), nullptr);
    NxVec3 gravity;
    GetDynamicsScene()->getGravity(gravity);
    EXPECT_EQ(gravity, m_Physics->GetGravity());

    ASSERT_NE(ice->GetKitMaterial(), nullptr);
    // The kit material must belong to the new scene; one left from the old scene would be released
    // with it.
    EXPECT_EQ(&ice->GetKitMaterial()->getScene(), GetDynamicsScene());
    EXPECT_GT(ice->GetMaterialIndex(), 0);
    // Taken only after the scene was recreated, because the earlier kit material no longer exists.
    const NxMaterial& kit = *ice->GetKitMaterial();
    EXPECT_FLOAT_EQ(kit.getDynamicFriction(), 0.05f);
    EXPECT_FLOAT_EQ(kit.getStaticFriction(), 0.02f);
    EXPECT_FLOAT_EQ(kit.getRestitution(), 0.3f);
    EXPECT_EQ(kit.getFrictionCombineMode(), NX_CM_MIN);
    // The unit direction and the flag are not part of what FillDesc writes, so they show that the
    // second direction was applied again to the new kit material.
    EXPECT_EQ(kit.getDirOfAnisotropy(), Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_NE(kit.getFlags() & NX_MF_ANISOTROPIC, 0u);
    // The new scene has a new material 0, and the project default has to be copied into it again.
    EXPECT_FLOAT_EQ(SceneDefault().getDynamicFriction(), 0.15f);
    BoxCollider* box = MakeCollider<BoxCollider>("box", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 0.0f));
    box->SetMaterial(ice);
    // A collider made after the change uses the material's current index, and its actor lies in
    // the new scene.
    EXPECT_EQ(box->GetShape()->getMaterial(), ice->GetMaterialIndex());
    EXPECT_EQ(&box->GetShape()->getActor().getScene(), GetDynamicsScene());
}
