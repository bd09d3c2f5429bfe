// Tests of the legacy emitter hub: how many particles timed emission gives and reserves, the
// frames and emitters the driver skips, the velocity a moving emitter hands on, the script
// records, the reseeding of the four generators and the stored form.
#include "Runtime/Filters/Particles/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Particles/LegacyParticleTestFixture.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
const float kFrame60 = 1.0f / 60.0f;

// One row of the emission table. The count is a range because timed emission carries fractions of
// a particle from frame to frame, and rounding may shift one particle across the last frame.
struct EmissionCase
{
    const char* name;
    std::function<void(ParticleEmitter&)> setUp;
    int frames;
    float deltaTime;
    int expectedMin;
    int expectedMax;
    // Room the list must have reserved; 0 when not checked.
    size_t expectedCapacity;
};

// Fields not set here are zero, so a record has no velocity or rotation. The starting energy
// equals the energy, which makes it a particle at the start of its life.
SimpleParticle Record(const Vector3f& position, float energy)
{
    SimpleParticle record = {};
    record.position = position;
    record.energy = energy;
    record.startEnergy = energy;
    record.color = ColorRGBAf(1, 1, 1, 1);
    return record;
}
}

class ParticleEmitterTest : public LegacyParticleTest
{
};

TEST_F(ParticleEmitterTest, TimedEmissionEmitsAndReservesByItsRateAndLife)
{
    // The rows build on an emitter's defaults, a rate of 50 and a life of 3 s. The list then
    // reserves 50 * 3 + 1 = 151 places. In the row of 600 frames, 10 s pass, far more than one
    // life, so the list has filled up and stays at that number. The one-shot row of 30 frames
    // covers 0.5 s, in which no particle dies.
    const std::vector<EmissionCase> cases = {
        { "one-shot of 50, first update", [](ParticleEmitter& e) { e.SetOneShot(true); }, 1, kFrame60, 50, 50, 0 },
        { "one-shot of 50, no more while particles live", [](ParticleEmitter& e) { e.SetOneShot(true); }, 30, kFrame60, 50, 50, 0 },
        { "rate 50 for one second", [](ParticleEmitter&) {}, 60, kFrame60, 49, 51, 151 },
        { "rate 50 with life 3 fills its 151 places", [](ParticleEmitter&) {}, 600, kFrame60, 151, 151, 151 },
        { "a cap of 16250 reserves 16251",
            [](ParticleEmitter& e) {
                // 16250 particles a second with a life of 1 s reserve 16250 + 1 places. One frame
                // gives 16250 / 60 = 270.8 particles, hence 270 or 271.
                e.SetMinEmission(16250);
                e.SetMaxEmission(16250);
                e.SetMinEnergy(1);
                e.SetMaxEnergy(1);
            },
            1, kFrame60, 270, 271, 16251 },
        { "maxEmission 0 under minEmission 10",
            [](ParticleEmitter& e) {
                // The limits contradict each other on purpose: a maximum of 0 stops emission even
                // though the minimum asks for 10.
                e.SetMinEmission(10);
                e.SetMaxEmission(0);
            },
            60, kFrame60, 0, 0, 0 },
        { "maxEmission 0, one-shot",
            [](ParticleEmitter& e) {
                e.SetOneShot(true);
                e.SetMinEmission(10);
                e.SetMaxEmission(0);
            },
            5, kFrame60, 0, 0, 0 },
        { "frames of 0.00005 s run no update", [](ParticleEmitter& e) { e.SetOneShot(true); }, 10, 0.00005f, 0, 0, 0 },
        { "a disabled emitter is skipped", [](ParticleEmitter& e) { e.SetEnabled(false); e.SetOneShot(true); }, 10, kFrame60, 0, 0, 0 },
    };
    for (const EmissionCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        EllipsoidParticleEmitter* emitter = MakeEllipsoid();
        row.setUp(*emitter);
        for (int frame = 0; frame < row.frames; ++frame)
            Frame(row.deltaTime);
        EXPECT_GE(emitter->GetParticleCount(), row.expectedMin);
        EXPECT_LE(emitter->GetParticleCount(), row.expectedMax);
        if (row.expectedCapacity != 0)
        {
            // Compared exactly, so a list that grew by reallocation during the frames fails as
            // well as one that reserved too little.
            EXPECT_EQ(emitter->GetParticles().capacity(), row.expectedCapacity);
        }
        // Membership follows the game object only.
        EXPECT_TRUE(emitter->IsInActiveList());
        // Leaves the active list empty for the next row, whose frames would otherwise update this
        // emitter too.
        DestroySingleObject(emitter->GetGameObjectPtr());
    }
}

TEST_F(ParticleEmitterTest, AOneShotBurstsAgainOnceItsListIsEmpty)
{
    EllipsoidParticleEmitter* emitter = MakeEllipsoid();
    emitter->SetOneShot(true);
    Frame(kFrame60);
    // A second frame while all 50 particles are alive must add none; the count below covers both
    // frames.
    Frame(kFrame60);
    ASSERT_EQ(emitter->GetParticleCount(), 50);
    // Empties the list at once instead of running the 3 s of the particles' lives.
    emitter->ClearParticles();
    Frame(kFrame60);
    EXPECT_EQ(emitter->GetParticleCount(), 50);
}

TEST_F(ParticleEmitterTest, AMovingEmitterHandsOnItsScaledVelocityInWorldSpaceOnly)
{
    for (bool worldSpace : { true, false })
    {
        SCOPED_TRACE(worldSpace ? "world space" : "local space");
        EllipsoidParticleEmitter* emitter = MakeEllipsoid();
        emitter->SetUseWorldSpace(worldSpace);
        // With no extent, the shape adds neither offset nor direction, so any velocity seen comes
        // from the emitter's motion.
        emitter->SetEllipsoid(Vector3f::zero);
        // 600 a second gives 10 particles in each frame, so the measured frame is sure to add
        // some.
        emitter->SetMinEmission(600);
        emitter->SetMaxEmission(600);
        Transform& transform = TransformOf(*emitter);
        // Three frames of steady motion come first, so the frame that is measured has an earlier
        // place of the emitter to compare with.
        for (int frame = 1; frame <= 3; ++frame)
        {
            transform.SetPosition(Vector3f((float)frame, 0, 0));
            Frame(kFrame60);
        }
        // New particles are added at the end, and none dies in the few frames of this test, so
        // those from this index on belong to the last frame.
        const int before = emitter->GetParticleCount();
        transform.SetPosition(Vector3f(4, 0, 0));
        Frame(kFrame60);
        ASSERT_GT(emitter->GetParticleCount(), before);
        // 1 unit per frame at 60 frames per second, times 0.05.
        const float expected = worldSpace ? 3.0f : 0.0f;
        for (int i = before; i < emitter->GetParticleCount(); ++i)
        {
            EXPECT_NEAR(emitter->GetParticles()[(size_t)i].velocity.x, expected, 1e-3f);
            EXPECT_EQ(emitter->GetParticles()[(size_t)i].velocity.y, 0.0f);
        }
        DestroySingleObject(emitter->GetGameObjectPtr());
    }
}

TEST_F(ParticleEmitterTest, ABurstAfterATeleportStartsAtTheNewPlaceWithoutInheritedVelocity)
{
    EllipsoidParticleEmitter* emitter = MakeEllipsoid();
    emitter->SetEllipsoid(Vector3f::zero);
    emitter->SetEmit(false);
    // Leaves one particle from the old place in the list before the emitter jumps.
    emitter->Emit(1, 60.0f);
    TransformOf(*emitter).SetPosition(Vector3f(100, 0, 0));
    // The script burst.
    emitter->ResetEmitterPos();
    emitter->Emit(20, 0.0f);
    ASSERT_EQ(emitter->GetParticleCount(), 21);
    // Entry 0 is the particle from before the jump, so the checks begin at 1.
    for (int i = 1; i < 21; ++i)
    {
        EXPECT_EQ(emitter->GetParticles()[(size_t)i].position, Vector3f(100, 0, 0));
        EXPECT_EQ(emitter->GetParticles()[(size_t)i].velocity, Vector3f::zero);
    }
}

TEST_F(ParticleEmitterTest, SwitchingEmissionOnAgainDoesNotStreakFromTheOldPlace)
{
    EllipsoidParticleEmitter* emitter = MakeEllipsoid();
    emitter->SetEllipsoid(Vector3f::zero);
    // At 10 particles a frame, starts spread along the emitter's path would show up as a row of
    // different positions.
    emitter->SetMinEmission(600);
    emitter->SetMaxEmission(600);
    Frame(kFrame60);
    Frame(kFrame60);
    emitter->SetEmit(false);
    TransformOf(*emitter).SetPosition(Vector3f(50, 0, 0));
    // This frame runs after the move with emission still off. The emitter must not keep x = 0 as
    // the place it last emitted from.
    Frame(kFrame60);
    const int before = emitter->GetParticleCount();
    emitter->SetEmit(true);
    Frame(kFrame60);
    ASSERT_GT(emitter->GetParticleCount(), before);
    for (int i = before; i < emitter->GetParticleCount(); ++i)
    {
        // Had the old place been kept, the jump of 50 units would count as one frame's motion:
        // starts between 0 and 50, and an inherited speed of 50 * 60 * 0.05 = 150.
        EXPECT_EQ(emitter->GetParticles()[(size_t)i].position, Vector3f(50, 0, 0));
        EXPECT_EQ(emitter->GetParticles()[(size_t)i].velocity, Vector3f::zero);
    }
}

// A script's step of 1e-5 s or less inherits nothing: the inverse of so short a step counts as 0.
TEST_F(ParticleEmitterTest, AStepOfTenMicrosecondsOrLessInheritsNoEmitterVelocity)
{
    EllipsoidParticleEmitter* emitter = MakeEllipsoid();
    emitter->SetEllipsoid(Vector3f::zero);
    // A one-shot gives its 50 particles however short the step is; a rate would give none in 5
    // microseconds.
    emitter->SetOneShot(true);
    emitter->SetEmitterVelocityScale(1.0f);
    // Gives the emitter a first place at the origin, from which the later move would count as
    // motion.
    Frame(kFrame60);
    // A one-shot bursts again just when its list is empty, so the first burst has to go.
    emitter->ClearParticles();
    TransformOf(*emitter).SetPosition(Vector3f(1, 0, 0));
    // Dividing the move of 1 unit by this step would give a speed of 200000, passed on in full by
    // the scale of 1.
    emitter->UpdateParticleSystem(0.000005f);
    ASSERT_EQ(emitter->GetParticleCount(), 50);
    for (const Particle& particle : emitter->GetParticles())
        EXPECT_EQ(particle.velocity, Vector3f::zero);
}

TEST_F(ParticleEmitterTest, WritingParticlesDropsTheDeadAndKeepsAtMost16250)
{
    EllipsoidParticleEmitter* emitter = MakeEllipsoid();
    // Energies of 0 and -1 are both dead, and they stand between two live records, so the test
    // also shows that the survivors close up and keep their order.
    const SimpleParticle records[] = { Record(Vector3f(1, 0, 0), 1.0f), Record(Vector3f(-5, 0, 0), 0.0f), Record(Vector3f(2, 0, 0), -1.0f), Record(Vector3f(3, 0, 0), 2.0f) };
    emitter->WriteParticles(records, 4);
    ASSERT_EQ(emitter->GetParticleCount(), 2);
    EXPECT_EQ(emitter->GetParticles()[0].position, Vector3f(1, 0, 0));
    EXPECT_EQ(emitter->GetParticles()[1].position, Vector3f(3, 0, 0));
    // The dead records still count in the bounds.
    EXPECT_EQ(emitter->GetPrivateInfo().bounds.m_Min.x, -5.0f);

    std::vector<SimpleParticle> many(16300, Record(Vector3f::zero, 1.0f));
    // Marks the last record that still fits, index 16250 - 1. If the cut fell one place earlier or
    // took records from the front, the mark would be lost or would move.
    many[16249].position = Vector3f(7, 0, 0);
    TestLogCapture log;
    emitter->WriteParticles(many.data(), (int)many.size());
    EXPECT_TRUE(log.Contains("You are assigning more than 16250 particles"));
    ASSERT_EQ(emitter->GetParticleCount(), 16250);
    EXPECT_EQ(emitter->GetParticles()[16249].position, Vector3f(7, 0, 0));

    // A negative count from a script empties the list rather than growing it without bound.
    emitter->WriteParticles(records, -3);
    EXPECT_EQ(emitter->GetParticleCount(), 0);
}

TEST_F(ParticleEmitterTest, ReadingParticlesCopiesOnlyARangeInsideTheList)
{
    EllipsoidParticleEmitter* emitter = MakeEllipsoid();
    // Distinct values in each field make a swapped or skipped copy visible. The angles go in as
    // degrees.
    emitter->Emit(Vector3f(1, 2, 3), Vector3f(0, 1, 0), 0.5f, 2.0f, ColorRGBA32(255, 0, 51, 255), 90.0f, 180.0f);
    emitter->Emit(Vector3f(4, 5, 6), Vector3f(0, 0, 1), 0.5f, 3.0f, ColorRGBA32(0, 0, 0, 0), 0.0f, 0.0f);
    // Radians in the list, degrees in the records.
    EXPECT_FLOAT_EQ(emitter->GetParticles()[0].rotation, 3.14159265f / 2.0f);
    EXPECT_FLOAT_EQ(emitter->GetParticles()[0].angularVelocity, 3.14159265f);

    // Filled with values that no particle has, so a field left unwritten is noticed.
    std::vector<SimpleParticle> records(2, Record(Vector3f(-1, -1, -1), 9.0f));
    emitter->ReadParticles(records.data(), 0, 2);
    EXPECT_EQ(records[0].position, Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(records[0].rotation, 90.0f);
    EXPECT_FLOAT_EQ(records[0].angularVelocity, 180.0f);
    // The byte 51 becomes 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(records[0].color.b, 0.2f);
    EXPECT_EQ(records[1].energy, 3.0f);

    std::vector<SimpleParticle> untouched(2, Record(Vector3f(-1, -1, -1), 9.0f));
    TestLogCapture log;
    // Two records from index 1 would end at 3 in a list of 2. The whole request is refused: even
    // the record for index 1, which exists, is not copied.
    emitter->ReadParticles(untouched.data(), 1, 2);
    EXPECT_TRUE(log.Contains("Reading out of bounds particles"));
    EXPECT_EQ(untouched[0].position, Vector3f(-1, -1, -1));
    EXPECT_EQ(untouched[1].energy, 9.0f);

    // Written degrees come back as they went in.
    SimpleParticle turned = Record(Vector3f::zero, 1.0f);
    turned.rotation = 45.0f;
    // Two full turns backwards: the angle must come back as -720 and not be wrapped to 0.
    turned.angularVelocity = -720.0f;
    emitter->WriteParticles(&turned, 1);
    emitter->ReadParticles(records.data(), 0, 1);
    EXPECT_NEAR(records[0].rotation, 45.0f, 1e-4f);
    EXPECT_NEAR(records[0].angularVelocity, -720.0f, 1e-3f);
}

TEST_F(ParticleEmitterTest, EveryLevelLoadRestartsTheFourGenerators)
{
    // The order matters to the last four checks, which match each generator's first draw with a
    // fresh one of its seed: 5, 3, 4 and 2.
    Rand* generators[] = { &gEmitterRand, &gEllipsoidEmitterRand, &gMeshEmitterRand, &gParticleAnimRand };
    std::vector<uint32_t> firstDraws[2];
    for (std::vector<uint32_t>& draws : firstDraws)
    {
        GlobalCallbacks::Get().didLoadLevel.Invoke();
        for (Rand* generator : generators)
        {
            draws.push_back(generator->Get());
            // Draws once more, so the generators stand well past their first number. Without a
            // restart the second round would record later numbers, and the comparison of the two
            // rounds would fail.
            generator->Get();
        }
    }
    EXPECT_EQ(firstDraws[0], firstDraws[1]);
    // Each from its own seed.
    EXPECT_EQ(firstDraws[0][0], Rand(5).Get());
    EXPECT_EQ(firstDraws[0][1], Rand(3).Get());
    EXPECT_EQ(firstDraws[0][2], Rand(4).Get());
    EXPECT_EQ(firstDraws[0][3], Rand(2).Get());
}

TEST_F(ParticleEmitterTest, DeactivationLeavesTheListAndKeepsTheParticles)
{
    EllipsoidParticleEmitter* first = MakeEllipsoid();
    EllipsoidParticleEmitter* second = MakeEllipsoid();
    // Asserted because the next line reads the first entry; it also shows that no emitter was left
    // over from elsewhere.
    ASSERT_EQ(ParticleEmitter::GetActiveEmitters().size(), 2u);
    // Emitters are kept in the order in which they joined.
    EXPECT_EQ(ParticleEmitter::GetActiveEmitters().begin()->GetData(), first);
    second->SetOneShot(true);
    Frame(kFrame60);
    second->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    EXPECT_FALSE(second->IsInActiveList());
    EXPECT_EQ(second->GetParticleCount(), 50);
    // Forgetting that emission was on makes the emitter start afresh later instead of counting the
    // move since its last frame.
    EXPECT_FALSE(second->GetPrivateInfo().emitWasOn);
    // A one-shot starts empty again on activation.
    second->GetGameObjectPtr()->Activate();
    EXPECT_EQ(second->GetParticleCount(), 0);
    EXPECT_TRUE(second->IsInActiveList());
}

// minSize, maxSize, minEnergy, maxEnergy, minEmission, maxEmission, velocities, angularVelocity,
// rndAngularVelocity, then the three bools.
TEST_F(ParticleEmitterTest, StoredFormIsVersionTwoWithTheFieldsInOrder)
{
    // Fields are set to values that differ from their defaults or from their neighbours, so two
    // fields written in the wrong order change the bytes.
    EllipsoidParticleEmitter* emitter = MakeEllipsoid();
    emitter->SetEmit(false);
    emitter->SetMinSize(0.25f);
    emitter->SetWorldVelocity(Vector3f(1, 2, 3));
    emitter->SetEmitterVelocityScale(2.0f);
    emitter->SetRndRotation(true);
    emitter->SetOneShot(true);
    emitter->SetEllipsoid(Vector3f(4, 5, 6));
    emitter->SetMinEmitterRange(0.5f);

    // The enabled byte, the emission switch turned off, and two bytes of padding up to a multiple
    // of four.
    std::vector<uint8_t> expected = { 1, 0, 0, 0 };
    // 21 floats: six limits, three velocities of three floats, the velocity scale, the tangent
    // velocity and the two angular values. The minimum size of 0.25 lies above the maximum of 0.1
    // and is stored as it is.
    for (float value : { 0.25f, 0.1f, 3.0f, 3.0f, 50.0f, 50.0f, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f })
        ObjectTransferTest::AppendFloat(expected, value);
    // rndRotation, the world-space setting, one-shot; the subclass aligns.
    for (uint8_t value : { 1, 1, 1, 0 })
        expected.push_back(value);
    for (float value : { 4.0f, 5.0f, 6.0f, 0.5f })
        ObjectTransferTest::AppendFloat(expected, value);
    // The flag leaves out the link to the game object, whose ID would differ from run to run; the
    // data therefore begins with the enabled byte.
    EXPECT_EQ(ObjectTransferTest::WriteObject<false>(*emitter, kTransferSkipComponentLinks), expected);

    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*emitter, kTransferSkipComponentLinks);
    EXPECT_EQ(tree.m_Version, 2);
    std::vector<std::pair<std::string, int>> fields;
    for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child)
        fields.emplace_back(child->m_Name.c_str(), child->m_MetaFlag & ~kMetaCompactValue);
    const std::vector<std::pair<std::string, int>> expectedFields = { { "m_Enabled", 1 }, { "m_Emit", 0x800 | kMetaAlignAfter }, { "minSize", 0x800 },
        { "maxSize", 0x800 }, { "minEnergy", 0x800 }, { "maxEnergy", 0x800 }, { "minEmission", 0x800 }, { "maxEmission", 0x800 }, { "worldVelocity", 0x800 },
        { "localVelocity", 0x800 }, { "rndVelocity", 0x800 }, { "emitterVelocityScale", 0 }, { "tangentVelocity", 0 }, { "angularVelocity", 0x800 },
        { "rndAngularVelocity", 0x800 }, { "rndRotation", 0x800 }, { "Simulate in Worldspace?", 0 }, { "m_OneShot", kMetaAlignAfter },
        { "m_Ellipsoid", 0x800 }, { "m_MinEmitterRange", 0 } };
    EXPECT_EQ(fields, expectedFields);
}

TEST_F(ParticleEmitterTest, VersionOneDataStoresTheInheritedVelocityShareFortyTimesLarger)
{
    EllipsoidParticleEmitter* stored = MakeEllipsoid();
    stored->SetEmitterVelocityScale(2.0f);
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*stored, kTransferSkipComponentLinks);
    TypeTree tree = ObjectTransferTest::GenerateObjectTree(*stored, kTransferSkipComponentLinks);
    // Both passes read the same bytes, and just the version in the tree differs. Version 1 divides
    // the stored share by 40, so 2.0 becomes 0.05; version 2 takes it unchanged.
    for (int version : { 1, 2 })
    {
        tree.m_Version = version;
        // A new emitter for each pass, so no value is carried over from the pass before.
        EllipsoidParticleEmitter* loaded = MakeEllipsoid();
        ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*loaded, tree, bytes, kTransferSkipComponentLinks));
        EXPECT_FLOAT_EQ(loaded->GetEmitterVelocityScale(), version == 1 ? 0.05f : 2.0f) << version;
    }
}

// A script may step an emitter by any time: the count is bounded by the reserved room before it
// becomes an integer, and a step that is not a number emits nothing and leaves no remainder.
TEST_F(ParticleEmitterTest, AStepOfAnyLengthEmitsNoMoreThanTheReservedRoom)
{
    EllipsoidParticleEmitter* emitter = MakeEllipsoid();
    // 50 particles a second over 1e9 s make 5e10, far past the largest 32-bit integer, so the
    // limit of 151 must be applied while the count is still a float.
    emitter->UpdateParticleSystem(1e9f);
    EXPECT_EQ(emitter->GetParticleCount(), 151);
    emitter->ClearParticles();
    emitter->UpdateParticleSystem(std::nanf(""));
    EXPECT_EQ(emitter->GetParticleCount(), 0);
    // Shows that neither step before left a remainder: a NaN would spoil this count, and a
    // fraction could change it. One second at 50 a second gives exactly 50.
    emitter->UpdateParticleSystem(1.0f);
    EXPECT_EQ(emitter->GetParticleCount(), 50);
}

TEST_F(ParticleEmitterTest, TheMeshEmittersStoredFormAlignsAfterItsSwitchesAndEndsWithItsMesh)
{
    MeshParticleEmitter* emitter = MakeEmitter<MeshParticleEmitter>(kMeshParticleEmitterClassID);
    emitter->SetInterpolateTriangles(true);
    emitter->SetMinNormalVelocity(0.5f);
    emitter->SetMaxNormalVelocity(2.0f);
    Mesh* mesh = Make<Mesh>(kMeshClassID);
    emitter->SetMesh(mesh);

    // The enabled byte, emission on, and two bytes of padding.
    std::vector<uint8_t> expected = { 1, 1, 0, 0 };
    for (float value : { 0.1f, 0.1f, 3.0f, 3.0f, 50.0f, 50.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.05f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f })
        ObjectTransferTest::AppendFloat(expected, value);
    // rndRotation, the world-space setting, one-shot, then the two switches and the alignment.
    for (uint8_t value : { 0, 1, 0, 1, 0, 0, 0, 0 })
        expected.push_back(value);
    ObjectTransferTest::AppendFloat(expected, 0.5f);
    ObjectTransferTest::AppendFloat(expected, 2.0f);
    // The reference as an instance ID and a 0 outside files.
    ObjectTransferTest::AppendInt(expected, mesh->GetInstanceID());
    ObjectTransferTest::AppendInt(expected, 0);
    EXPECT_EQ(ObjectTransferTest::WriteObject<false>(*emitter, kTransferSkipComponentLinks), expected);

    // Read back into a reset emitter, in the other byte order too.
    MeshParticleEmitter* loaded = MakeEmitter<MeshParticleEmitter>(kMeshParticleEmitterClassID);
    // Writes and reads with the bytes swapped. A field that was transferred as raw bytes rather
    // than by its type would come back wrong here.
    ASSERT_TRUE(ObjectTransferTest::ReadObject<true>(*loaded, ObjectTransferTest::WriteObject<true>(*emitter, kTransferSkipComponentLinks), kTransferSkipComponentLinks));
    EXPECT_TRUE(loaded->GetInterpolateTriangles());
    EXPECT_EQ(loaded->GetMaxNormalVelocity(), 2.0f);
    EXPECT_EQ(loaded->GetMesh().GetInstanceID(), mesh->GetInstanceID());
}
