// Tests of the 2D physics material: the ranges its setters and the consistency check keep, its
// stored form, and the values fixtures take from it, from the settings' default material or from
// neither, only when they are built.
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Physics2D/Physics2DTestFixture.h"

namespace
{
// Adds to the 2D physics fixture a way to make materials, to swap the default material held by the
// settings, and to look at the fixture a collider built.
class PhysicsMaterial2DTest : public Physics2DFixture
{
protected:
    // Values go in through the setters, so the material holds the clamped ones: asking for -1 and
    // 1.5 gives 0 and 1. To get a value out of range into a material, a test has to read it from
    // bytes.
    PhysicsMaterial2D* MakeMaterial(float friction, float bounciness)
    {
        PhysicsMaterial2D* material = Make<PhysicsMaterial2D>(kPhysicsMaterial2DClassID);
        material->Reset();
        material->SetFriction(friction);
        material->SetBounciness(bounciness);
        return material;
    }

    // The settings read back with their default material referring to the given one (stored
    // references hold instance IDs outside data files).
    void SetDefaultMaterial(PhysicsMaterial2D* material)
    {
        std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*m_Settings);
        // After the gravity: "m_DefaultMaterial" as (m_FileID, m_PathID).
        const std::vector<uint8_t> gravity(bytes.begin(), bytes.begin() + 8);
        // The stored settings are cut in three: bytes 0 to 7 are the gravity, 8 to 15 the
        // reference as two ints, and the rest from 16 is kept as written. Only the middle is
        // replaced, so the other settings survive. A null material is written as ID 0. A field
        // stored ahead of the reference would shift these offsets.
        std::vector<uint8_t> patched = gravity;
        ObjectTransferTest::AppendInt(patched, material != nullptr ? material->GetInstanceID() : 0);
        ObjectTransferTest::AppendInt(patched, 0);
        patched.insert(patched.end(), bytes.begin() + 16, bytes.end());
        // A failed ASSERT leaves only this helper and the calling test goes on, so later friction
        // mismatches in that test may stem from here.
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*m_Settings, patched));
        ASSERT_EQ(m_Settings->GetDefaultPhysicsMaterial(), material);
    }

    // Needs a collider that has built at least one fixture. Call it again after each change and
    // don't hold on to the result, since a rebuild replaces the fixtures.
    static const b2Fixture& FixtureOf(const Collider2D& collider) { return *collider.GetFixtures()[0]; }
};
}

TEST_F(PhysicsMaterial2DTest, SettersAndTheConsistencyCheckKeepFrictionAndBouncinessInRange)
{
    PhysicsMaterial2D* fresh = Make<PhysicsMaterial2D>(kPhysicsMaterial2DClassID);
    // Moves friction off its default first, so that the check after Reset can't pass by itself.
    fresh->SetFriction(3.0f);
    fresh->Reset();
    EXPECT_EQ(fresh->GetFriction(), 0.4f);
    EXPECT_EQ(fresh->GetBounciness(), 0.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        // The name labels failures, the next two values go in, and the last two are what must come
        // out.
        const char* name;
        float friction;
        float bounciness;
        float storedFriction;
        float storedBounciness;
    } rows[] = {
        { "in range", 0.75f, 0.5f, 0.75f, 0.5f },
        { "friction -1, bounciness 1.5", -1.0f, 1.5f, 0.0f, 1.0f },
        { "friction 200000, bounciness -0.2", 200000.0f, -0.2f, 100000.0f, 0.0f },
        // Clamping lets a NaN through, and Box2D would mix it into every contact.
        { "NaN", nan, nan, 0.4f, 0.0f },
    };
    // Each row takes both ways in, through the setters and through stored bytes followed by the
    // consistency check, and both must end at the same values.
    for (const auto& row : rows)
    {
        PhysicsMaterial2D* material = MakeMaterial(row.friction, row.bounciness);
        EXPECT_EQ(material->GetFriction(), row.storedFriction) << row.name;
        EXPECT_EQ(material->GetBounciness(), row.storedBounciness) << row.name;

        for (bool bigEndian : { false, true })
        {
            // Hand-built: an empty name, then the two floats.
            std::vector<uint8_t> bytes;
            // An empty name is just its length of 0 with no padding, so the floats sit at bytes 4
            // and 8.
            ObjectTransferTest::AppendInt(bytes, 0, bigEndian);
            ObjectTransferTest::AppendFloat(bytes, row.friction, bigEndian);
            ObjectTransferTest::AppendFloat(bytes, row.bounciness, bigEndian);
            PhysicsMaterial2D* read = Make<PhysicsMaterial2D>(kPhysicsMaterial2DClassID);
            ASSERT_TRUE(bigEndian ? ObjectTransferTest::ReadObject<true>(*read, bytes) : ObjectTransferTest::ReadObject<false>(*read, bytes)) << row.name;
            read->CheckConsistency();
            EXPECT_EQ(read->GetFriction(), row.storedFriction) << row.name;
            EXPECT_EQ(read->GetBounciness(), row.storedBounciness) << row.name;
        }
    }

    PhysicsMaterial2D* stored = Make<PhysicsMaterial2D>(kPhysicsMaterial2DClassID);
    std::vector<uint8_t> bytes;
    // Shows that reading alone doesn't clamp: friction is over the maximum until the check runs,
    // while the bounciness of 0.25 is in range and passes through unchanged.
    ObjectTransferTest::AppendInt(bytes, 0);
    ObjectTransferTest::AppendFloat(bytes, 250000.0f);
    ObjectTransferTest::AppendFloat(bytes, 0.25f);
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*stored, bytes));
    EXPECT_EQ(stored->GetFriction(), 250000.0f) << "read as stored";
    stored->CheckConsistency();
    EXPECT_EQ(stored->GetFriction(), 100000.0f);
    EXPECT_EQ(stored->GetBounciness(), 0.25f);
}

TEST_F(PhysicsMaterial2DTest, TheStoredFormHoldsTheNameAndTwoFlaggedFloats)
{
    PhysicsMaterial2D* material = MakeMaterial(0.6f, 0.3f);
    material->SetName("Ice");
    std::vector<uint8_t> expected;
    // The name takes 8 bytes: a length of 3, three letters and one zero that pads to a multiple of
    // 4. The floats follow at bytes 8 and 12, 16 bytes in all.
    ObjectTransferTest::AppendInt(expected, 3);
    for (char letter : std::string("Ice"))
        expected.push_back((uint8_t)letter);
    expected.push_back(0);
    ObjectTransferTest::AppendFloat(expected, 0.6f);
    ObjectTransferTest::AppendFloat(expected, 0.3f);
    EXPECT_EQ(ObjectTransferTest::WriteObject<false>(*material), expected);

    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*material);
    // Counted because the loop skips other names: a renamed or missing field would otherwise go
    // unnoticed.
    int floats = 0;
    for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child)
    {
        const std::string name = child->m_Name.c_str();
        if (name != "friction" && name != "bounciness")
            continue;
        EXPECT_EQ(std::string(child->m_Type.c_str()), "float") << name;
        EXPECT_EQ(child->m_MetaFlag, 0x800) << name;
        ++floats;
    }
    EXPECT_EQ(floats, 2);

    // Exact comparison is right here, since the floats are stored and read back without any
    // arithmetic.
    RoundTripThroughEveryTransferFunction(*material, [](PhysicsMaterial2D& read, const std::string& what)
    {
        EXPECT_EQ(read.GetFriction(), 0.6f) << what;
        EXPECT_EQ(read.GetBounciness(), 0.3f) << what;
        EXPECT_EQ(std::string(read.GetName()), "Ice") << what;
    });
}

TEST_F(PhysicsMaterial2DTest, FixturesTakeTheCollidersMaterialElseTheDefaultMaterialElseFixedValues)
{
    // Neither a material of its own nor a default is set yet, so the fixed values apply.
    BoxCollider2D* plain = MakeBox("plain", Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(FixtureOf(*plain).GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(FixtureOf(*plain).GetRestitution(), 0.0f);
    EXPECT_FLOAT_EQ(FixtureOf(*plain).GetDensity(), 1.0f);

    PhysicsMaterial2D* rubber = MakeMaterial(0.9f, 0.8f);
    PhysicsMaterial2D* ice = MakeMaterial(0.02f, 0.1f);
    SetDefaultMaterial(ice);
    CircleCollider2D* own = MakeCircle("own", Vector3f(3.0f, 0.0f, 0.0f));
    own->SetMaterial(PPtr<PhysicsMaterial2D>(rubber));
    // Assigning the material builds nothing; changing the trigger flag does, and that build takes
    // rubber over the default ice.
    own->SetIsTrigger(true);
    EXPECT_FLOAT_EQ(FixtureOf(*own).GetFriction(), 0.9f);
    EXPECT_FLOAT_EQ(FixtureOf(*own).GetRestitution(), 0.8f);
    // Made after the default was set, so its first build already finds ice.
    BoxCollider2D* defaulted = MakeBox("defaulted", Vector3f(6.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(FixtureOf(*defaulted).GetFriction(), 0.02f);
    EXPECT_FLOAT_EQ(FixtureOf(*defaulted).GetRestitution(), 0.1f);
    EXPECT_FLOAT_EQ(FixtureOf(*defaulted).GetDensity(), 1.0f) << "density is always 1";

    // A reference that no longer resolves falls back to the default material, then to neither.
    const int rubberID = rubber->GetInstanceID();
    DestroySingleObject(rubber);
    // The collider still holds the old ID, so the fallback comes from a lookup that fails at build
    // time and not from a cleared reference.
    ASSERT_EQ(own->GetMaterial().GetInstanceID(), rubberID);
    // The flag is flipped before each check to force a build: first to ice at 0.02, then, with the
    // default gone, to the fixed 0.4.
    own->SetIsTrigger(false);
    EXPECT_FLOAT_EQ(FixtureOf(*own).GetFriction(), 0.02f);
    SetDefaultMaterial(nullptr);
    own->SetIsTrigger(true);
    EXPECT_FLOAT_EQ(FixtureOf(*own).GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(FixtureOf(*own).GetRestitution(), 0.0f);
}

TEST_F(PhysicsMaterial2DTest, AChangedMaterialReachesLiveFixturesOnlyAtTheirNextBuild)
{
    PhysicsMaterial2D* material = MakeMaterial(0.5f, 0.5f);
    BoxCollider2D* box = MakeBox("box", Vector3f(0.0f, 0.0f, 0.0f));
    box->SetMaterial(PPtr<PhysicsMaterial2D>(material));
    EXPECT_FLOAT_EQ(FixtureOf(*box).GetFriction(), 0.4f) << "assigning does not rebuild";
    // The size change rebuilds the box, which now picks up the material assigned earlier.
    box->SetSize(Vector2f(2.0f, 2.0f));
    EXPECT_FLOAT_EQ(FixtureOf(*box).GetFriction(), 0.5f);

    material->SetFriction(0.1f);
    material->SetBounciness(1.0f);
    EXPECT_FLOAT_EQ(FixtureOf(*box).GetFriction(), 0.5f);
    EXPECT_FLOAT_EQ(FixtureOf(*box).GetRestitution(), 0.5f);
    // Scaling the transform also rebuilds the collider, with no physics step in between, and the
    // new fixture takes both changed values.
    TransformOf(*box).SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(FixtureOf(*box).GetFriction(), 0.1f);
    EXPECT_FLOAT_EQ(FixtureOf(*box).GetRestitution(), 1.0f);
}
