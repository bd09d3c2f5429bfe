// Tests of the 2D physics settings: the layer matrix and its refusals, the iteration counts, what
// Reset keeps, stored matrices of other lengths, the contact filter on layers and disabled
// colliders, the iteration counts reaching the step, and the stored form through every transfer
// function and the data-file builder.
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DTestFixture.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// The text LogLayerRange builds with kLayerCount at 32; the refusal test counts log entries by it.
const char kLayerRangeMessage[] = "layer numbers must be between 0 and 32";

class Physics2DSettingsTest : public Physics2DFixture
{
protected:
    // Gravity (1, -2), no material, iterations 5 and 6, triggers off, then the matrix entries.
    static std::vector<uint8_t> StoredSettings(const std::vector<uint32_t>& matrix, bool bigEndian = false)
    {
        // The bytes follow the order of Physics2DSettings::Transfer: gravity at 0, the material
        // reference at 8, velocity iterations at 16, position iterations at 20, the flag and its
        // padding at 24, the entry count at 28 and the entries from 32. A field added to Transfer
        // must be added here too, and the offsets used in the tests moved.
        std::vector<uint8_t> bytes;
        for (float value : { 1.0f, -2.0f })
        {
            // Copies the bit pattern of the float, so that AppendInt can write it in the requested
            // byte order.
            int32_t bits;
            std::memcpy(&bits, &value, sizeof(bits));
            ObjectTransferTest::AppendInt(bytes, bits, bigEndian);
        }
        for (int32_t value : { 0, 0, 5, 6 })
            ObjectTransferTest::AppendInt(bytes, value, bigEndian);
        // One byte for the trigger flag, then three that stand for the padding made by
        // transfer.Align().
        for (uint8_t value : { 0, 0, 0, 0 })
            bytes.push_back(value);
        ObjectTransferTest::AppendInt(bytes, (int32_t)matrix.size(), bigEndian);
        for (uint32_t entry : matrix)
            ObjectTransferTest::AppendInt(bytes, (int32_t)entry, bigEndian);
        return bytes;
    }

    // A settings object apart from m_Settings, for reading odd bytes into without disturbing the
    // one the contact filter consults. Waking it still hands its gravity to the shared world.
    Physics2DSettings* MakeSettings()
    {
        Physics2DSettings* settings = static_cast<Physics2DSettings*>(CreateGameManager(kPhysics2DSettingsClassID));
        m_Created.push_back(settings);
        return settings;
    }

    // The fixture of a box collider on a game object of the layer, on the shared static body.
    b2Fixture* MakeLayeredFixture(const char* name, int layer, float x)
    {
        Transform* transform = MakeTransform(name, Vector3f(x, 0.0f, 0.0f));
        // The layer is set before the collider is added, so the fixture is on its final layer from
        // the start.
        transform->GetGameObjectPtr()->SetLayer(layer);
        BoxCollider2D* collider = Make<BoxCollider2D>(kBoxCollider2DClassID);
        collider->Reset();
        transform->GetGameObjectPtr()->AddComponentInternal(collider);
        // One box should give one fixture. If it gives none, the failure is recorded under the
        // name and null is returned, so indexing an empty list is avoided.
        EXPECT_EQ(collider->GetFixtures().size(), 1u) << name;
        return collider->GetFixtures().empty() ? nullptr : collider->GetFixtures()[0];
    }

    // The reverse of the user data link: the fixture stores its collider's address, the same one
    // the contact filter reads.
    static Collider2D& ColliderOf(b2Fixture& fixture) { return *reinterpret_cast<Collider2D*>(fixture.GetUserData().pointer); }
};
}

TEST_F(Physics2DSettingsTest, IgnoringALayerPairIsAnsweredEitherWayRound)
{
    m_Settings->IgnoreCollision(3, 5, true);
    EXPECT_TRUE(m_Settings->GetIgnoreCollision(3, 5));
    EXPECT_TRUE(m_Settings->GetIgnoreCollision(5, 3));
    EXPECT_FALSE(m_Settings->GetIgnoreCollision(3, 4));
    // Checks the raw rows as well, since the filter reads those and not GetIgnoreCollision.
    EXPECT_EQ(m_Settings->GetLayerCollisionMatrix()[3], ~(1u << 5));
    EXPECT_EQ(m_Settings->GetLayerCollisionMatrix()[5], ~(1u << 3));
    // A layer can ignore itself. That bit is separate from the pair 3, 5, so allowing the pair
    // again below, with the layers swapped, must leave it clear.
    m_Settings->IgnoreCollision(3, 3, true);
    EXPECT_TRUE(m_Settings->GetIgnoreCollision(3, 3));
    m_Settings->IgnoreCollision(5, 3, false);
    EXPECT_FALSE(m_Settings->GetIgnoreCollision(3, 5));
    EXPECT_TRUE(m_Settings->GetIgnoreCollision(3, 3));
}

TEST_F(Physics2DSettingsTest, LayersOutsideTheRangeAreReportedAndChangeNothing)
{
    const struct
    {
        // One past the end on either side, and a negative number.
        int layerA, layerB;
    } rows[] = { { 32, 0 }, { 0, 32 }, { -1, 4 } };
    for (const auto& row : rows)
    {
        TestLogCapture log;
        m_Settings->IgnoreCollision(row.layerA, row.layerB, true);
        EXPECT_EQ(log.Count(kLayerRangeMessage), 1) << row.layerA << ", " << row.layerB;
        // The query refuses as well: it answers false and logs a second time, which makes the
        // count 2.
        EXPECT_FALSE(m_Settings->GetIgnoreCollision(row.layerA, row.layerB));
        EXPECT_EQ(log.Count(kLayerRangeMessage), 2);
        for (uint32_t entry : m_Settings->GetLayerCollisionMatrix())
            EXPECT_EQ(entry, 0xFFFFFFFFu);
    }
}

TEST_F(Physics2DSettingsTest, IterationCountsAreAtLeastOneAndTheSameValueChangesNothing)
{
    m_Settings->SetVelocityIterations(0);
    EXPECT_EQ(m_Settings->GetVelocityIterations(), 1);
    m_Settings->SetPositionIterations(-4);
    EXPECT_EQ(m_Settings->GetPositionIterations(), 1);
    m_Settings->SetPositionIterations(7);
    EXPECT_EQ(m_Settings->GetPositionIterations(), 7);

    // A stored 0 is left to the consistency check: setting the same 0 again changes nothing.
    Physics2DSettings* stored = MakeSettings();
    std::vector<uint8_t> bytes = StoredSettings(std::vector<uint32_t>(32, 0xFFFFFFFFu));
    // Offset 16 is the velocity count, after 8 bytes of gravity and 8 of material reference.
    std::memset(bytes.data() + 16, 0, 4);
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*stored, bytes));
    // Reading does not clamp; the 0 stays until the consistency check or the checks made on
    // waking.
    ASSERT_EQ(stored->GetVelocityIterations(), 0);
    stored->SetVelocityIterations(0);
    EXPECT_EQ(stored->GetVelocityIterations(), 0);
    stored->CheckConsistency();
    EXPECT_EQ(stored->GetVelocityIterations(), 1);
    // The stored 6 is within range, so the check leaves it alone.
    EXPECT_EQ(stored->GetPositionIterations(), 6);
}

TEST_F(Physics2DSettingsTest, ResetKeepsTheTriggerSwitchAndTheDefaultMaterial)
{
    // The material is named the way instantiation and loading remap references.
    PhysicsMaterial2D* material = Make<PhysicsMaterial2D>(kPhysicsMaterial2DClassID);
    // The settings have no setter for the default material, so a remap transfer puts it in place.
    // The functor answers every reference with the material's ID, which works because the settings
    // hold a single reference.
    struct NameMaterial : GenerateIDFunctor
    {
        int32_t material = 0;
        int32_t GenerateInstanceID(int32_t, TransferMetaFlags) override { return material; }
    } naming;
    naming.material = material->GetInstanceID();
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&naming);
    m_Settings->VirtualRedirectTransfer(remap);
    ASSERT_EQ(m_Settings->GetDefaultPhysicsMaterial(), material);
    // These values differ from the defaults, so what Reset restores and what it keeps can be told
    // apart.
    m_Settings->SetRaycastsHitTriggers(false);
    m_Settings->SetGravity(Vector2f(4.0f, 4.0f));
    m_Settings->SetVelocityIterations(30);
    m_Settings->IgnoreCollision(1, 2, true);

    m_Settings->Reset();
    EXPECT_EQ(m_Settings->GetDefaultPhysicsMaterial(), material);
    EXPECT_FALSE(m_Settings->GetRaycastsHitTriggers());
    EXPECT_EQ(m_Settings->GetGravity(), Vector2f(0.0f, -9.81f));
    EXPECT_EQ(m_Settings->GetVelocityIterations(), 8);
    EXPECT_EQ(m_Settings->GetPositionIterations(), 3);
    ASSERT_EQ(m_Settings->GetLayerCollisionMatrix().size(), 32u);
    // Fails if Reset merely resizes the matrix, because the ignored pair 1, 2 would survive in
    // rows 1 and 2.
    for (uint32_t entry : m_Settings->GetLayerCollisionMatrix())
        EXPECT_EQ(entry, 0xFFFFFFFFu);
}

TEST_F(Physics2DSettingsTest, TheReferenceTransferVisitsOnlyTheDefaultMaterial)
{
    struct Visits : GenerateIDFunctor
    {
        int count = 0;
        int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
        {
            ++count;
            return oldInstanceID;
        }
    } visits;
    RemapPPtrTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(&visits);
    m_Settings->VirtualRedirectTransfer(transfer);
    // One visit, for m_DefaultMaterial; a reference added to the transfer would raise the count.
    EXPECT_EQ(visits.count, 1);
}

TEST_F(Physics2DSettingsTest, AStoredMatrixOfAnotherLengthIsBroughtToThirtyTwoEntriesWithAWarning)
{
    const struct
    {
        const char* name;
        size_t length;
        // The short, empty and long matrices each warn once, and the exact length not at all.
        int warnings;
    } rows[] = { { "five entries", 5, 1 }, { "none", 0, 1 }, { "forty entries", 40, 1 }, { "thirty-two", 32, 0 } };
    for (const auto& row : rows)
    {
        // Layer 1 ignores layer 2 in what is stored; every stored entry lacks bit 31.
        std::vector<uint32_t> matrix(row.length, 0x7FFFFFFFu);
        // Both rows of the pair must be stored before their bits can be cleared. With no entries,
        // the pair 1, 2 therefore collides after loading.
        if (row.length > 2)
        {
            matrix[1] &= ~(1u << 2);
            matrix[2] &= ~(1u << 1);
        }
        Physics2DSettings* settings = MakeSettings();
        // A new capture for each row, so the counts start from zero.
        TestLogCapture log;
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*settings, StoredSettings(matrix))) << row.name;
        settings->AwakeFromLoad(kAwakeLoadedFromDisk);
        // No file name is expected for an object read from bytes in memory, so the message uses
        // its general wording.
        EXPECT_EQ(log.Count("The 2D layer collision matrix in the stored 2D physics settings has"), row.warnings) << row.name;
        if (row.warnings != 0)
        {
            EXPECT_TRUE(log.Contains("has " + std::to_string(row.length) + " entries instead of 32")) << row.name;
        }
        ASSERT_EQ(settings->GetLayerCollisionMatrix().size(), 32u) << row.name;
        // Rows 1 and 2 survive both growing and cutting, so the stored pair is still ignored with
        // 5, 32 and 40 entries.
        EXPECT_EQ(settings->GetIgnoreCollision(1, 2), row.length > 2) << row.name;
        // Layer 31 reads the stored entry where there is one, a colliding one where there is not.
        EXPECT_EQ(settings->GetIgnoreCollision(31, 31), row.length >= 32) << row.name;
        // Row 0 is taken from the stored data whenever there is any. With 5 entries it lacks bit
        // 31, so 0, 31 is ignored, although row 31 was filled in as colliding with every layer.
        EXPECT_EQ(settings->GetIgnoreCollision(0, 31), row.length > 0) << row.name;
        // The second waking must not warn again, since the first one cleared the noted length.
        settings->AwakeFromLoad(kAwakeDefault);
        EXPECT_EQ(log.Count("The 2D layer collision matrix"), row.warnings) << row.name << ": once";
    }
}

TEST_F(Physics2DSettingsTest, TheContactFilterFollowsTheLayerMatrixAndDisabledColliders)
{
    b2Fixture* layer3 = MakeLayeredFixture("layer 3", 3, 0.0f);
    b2Fixture* layer5 = MakeLayeredFixture("layer 5", 5, 10.0f);
    b2Fixture* otherLayer3 = MakeLayeredFixture("layer 3 again", 3, 20.0f);
    b2Fixture* layer31 = MakeLayeredFixture("layer 31", 31, 30.0f);
    ContactFilter2D filter;
    EXPECT_TRUE(filter.ShouldCollide(layer3, layer5));

    // The layers are given in the opposite order to the fixtures, and the filter is then asked
    // both ways round.
    m_Settings->IgnoreCollision(5, 3, true);
    m_Settings->IgnoreCollision(31, 31, true);
    EXPECT_FALSE(filter.ShouldCollide(layer3, layer5));
    EXPECT_FALSE(filter.ShouldCollide(layer5, layer3));
    // Two fixtures on layer 3 still collide: ignoring 5 leaves bit 3 of row 3 set.
    EXPECT_TRUE(filter.ShouldCollide(layer3, otherLayer3));
    EXPECT_TRUE(filter.ShouldCollide(layer31, layer3));
    // The same fixture on both sides is enough to reach bit 31 of row 31, the highest bit in the
    // matrix.
    EXPECT_FALSE(filter.ShouldCollide(layer31, layer31));

    // Disabling takes a collider's fixtures away; a fixture that still names a disabled
    // collider (as one made straight on a body may) collides with nothing.
    Collider2D& disabled = ColliderOf(*otherLayer3);
    disabled.SetEnabled(false);
    EXPECT_TRUE(disabled.GetFixtures().empty());
    b2BodyDef definition;
    b2Body* straight = GetPhysics2DWorld()->CreateBody(&definition);
    b2Fixture* stale = AddBoxFixture(*straight, 0.5f, 0.5f);
    // Points the new fixture at the disabled collider by hand, which gives the filter a fixture it
    // has to refuse whichever side it is passed on.
    stale->GetUserData().pointer = reinterpret_cast<uintptr_t>(&disabled);
    EXPECT_FALSE(filter.ShouldCollide(layer3, stale));
    EXPECT_FALSE(filter.ShouldCollide(stale, layer31));
    // Removes the hand-made fixture before the test ends, so none in the world still names that
    // collider.
    GetPhysics2DWorld()->DestroyBody(straight);
}

TEST_F(Physics2DSettingsTest, TheWorldsFilterKeepsIgnoredLayersFromTouching)
{
    // A dynamic box resting on a static one, on layers that do not collide: it falls through.
    ASSERT_NE(MakeLayeredFixture("floor", 8, 0.0f), nullptr);
    Rigidbody2D* body = MakeBody("box", Vector3f(0.0f, 1.0f, 0.0f));
    body->GetGameObjectPtr()->SetLayer(9);
    BoxCollider2D* collider = Make<BoxCollider2D>(kBoxCollider2DClassID);
    collider->Reset();
    body->GetGameObjectPtr()->AddComponentInternal(collider);
    // Makes sure the collider belongs to the dynamic body; otherwise the box could fall without
    // its collider taking part.
    ASSERT_EQ(collider->GetRigidbody(), body);

    // Set before the first step, so the filter already refuses the pair when Box2D first looks for
    // contacts.
    m_Settings->IgnoreCollision(8, 9, true);
    Step(30);
    // The box starts at height 1, so a position below 0 puts it past the centre of the floor.
    EXPECT_LT(body->GetBody()->GetPosition().y, 0.0f);
    // Box2D asks the filter before it creates a contact, so an ignored pair has no contact at all,
    // not just one that is not touching.
    EXPECT_EQ(GetPhysics2DWorld()->GetContactCount(), 0);
}

TEST_F(Physics2DSettingsTest, TheStoredFormRoundTripsThroughEveryTransferFunction)
{
    Physics2DSettings* written = MakeSettings();
    // Each value differs from its default, so a field that a transfer function skipped would show
    // up in the comparison.
    written->SetGravity(Vector2f(1.5f, -3.0f));
    written->SetVelocityIterations(12);
    written->SetPositionIterations(4);
    written->SetRaycastsHitTriggers(false);
    written->IgnoreCollision(2, 7, true);
    // Covers both ends of the matrix: bit 0 of row 31 and bit 31 of row 0.
    written->IgnoreCollision(31, 0, true);
    const auto expectSame = [&](const Physics2DSettings& read, const std::string& what)
    {
        EXPECT_EQ(read.GetGravity(), Vector2f(1.5f, -3.0f)) << what;
        EXPECT_EQ(read.GetVelocityIterations(), 12) << what;
        EXPECT_EQ(read.GetPositionIterations(), 4) << what;
        EXPECT_FALSE(read.GetRaycastsHitTriggers()) << what;
        // An ASSERT inside the lambda leaves the lambda alone, but it still keeps the loop below
        // from indexing a shorter matrix.
        ASSERT_EQ(read.GetLayerCollisionMatrix().size(), 32u) << what;
        for (size_t i = 0; i < 32; ++i)
            EXPECT_EQ(read.GetLayerCollisionMatrix()[i], written->GetLayerCollisionMatrix()[i]) << what << " entry " << i;
    };

    // Gravity, the reference (file and path ID), two counts, the flag padded to 4, the matrix.
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*written);
    // 160 bytes in all; the last 128 are 32 entries of 4 bytes.
    ASSERT_EQ(bytes.size(), 8u + 8u + 8u + 4u + 4u + 128u);
    // The flag was set to false, so its byte and the three padding bytes are all 0.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 28), (std::vector<uint8_t>{ 0, 0, 0, 0 }));
    int32_t count = 0;
    // The entry count comes right after the padded flag, at offset 28.
    std::memcpy(&count, bytes.data() + 28, 4);
    EXPECT_EQ(count, 32);

    RoundTripThroughEveryTransferFunction(*written, expectSame);
    // Hand-built bytes of another engine read the same way, in either byte order.
    for (bool bigEndian : { false, true })
    {
        Physics2DSettings* read = MakeSettings();
        // 0x0000FFFF sets bits 0 to 15, so layer 0 collides with 15 but ignores 16. The two halves
        // differ, so entries read in the wrong byte order would swap those answers.
        const std::vector<uint8_t> stored = StoredSettings(std::vector<uint32_t>(32, 0x0000FFFFu), bigEndian);
        ASSERT_TRUE(bigEndian ? ObjectTransferTest::ReadObject<true>(*read, stored) : ObjectTransferTest::ReadObject<false>(*read, stored));
        EXPECT_EQ(read->GetGravity(), Vector2f(1.0f, -2.0f));
        EXPECT_EQ(read->GetVelocityIterations(), 5);
        EXPECT_EQ(read->GetPositionIterations(), 6);
        EXPECT_TRUE(read->GetIgnoreCollision(0, 16));
        EXPECT_FALSE(read->GetIgnoreCollision(0, 15));
    }
}

TEST_F(Physics2DSettingsTest, TheStepReadsTheIterationCountsEveryTime)
{
    // A box sinking into the floor is pushed out faster with more position iterations.
    const auto penetrationAfterLanding = [&](int positionIterations)
    {
        m_Settings->SetPositionIterations(positionIterations);
        b2BodyDef floorDefinition;
        // The floor's place depends on the count, so the two runs stand at x = 100 and x = 2000
        // and cannot touch each other in the shared world.
        floorDefinition.position.Set(100.0f * (float)positionIterations, 0.0f);
        AddBoxFixture(*GetPhysics2DWorld()->CreateBody(&floorDefinition), 5.0f, 0.5f);
        // The floor's top is at 0.5 and the box reaches 0.5 below its centre, so starting at 0.9
        // sinks it 0.1 into the floor.
        Rigidbody2D* box = MakeBody("box", Vector3f(100.0f * (float)positionIterations, 0.9f, 0.0f));
        AddBoxFixture(*box->GetBody(), 0.5f, 0.5f);
        // The fixture was put straight on the body and not through a collider component, so the
        // mass is worked out explicitly.
        box->CalculateColliderBodyMass();
        // Two steps keep the difference visible; after many, even one iteration per step could
        // have pushed the box out.
        Step(2);
        // At rest the box's centre would be at 1.0, so what is missing from that is the depth
        // still left.
        return 1.0f - box->GetBody()->GetPosition().y;
    };
    const float fewIterations = penetrationAfterLanding(1);
    const float manyIterations = penetrationAfterLanding(20);
    // The margin of 0.01 asks for a real difference, not rounding. If the step used a count read
    // once at the start, both runs would end at about the same depth.
    EXPECT_GT(fewIterations, manyIterations + 0.01f);
}
