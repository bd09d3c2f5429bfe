// The cloth base and the interactive cloth: welding and the render buffers, the parameters and
// their kit values, pausing and sleep, the random accelerations, hanging, draping and tearing.
#include <gtest/gtest.h>

#include <cmath>

#include "External/PhysicsKit/NxClothMesh.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/ClothTestFixture.h"
#include "Runtime/Dynamics/SphereCollider.h"

namespace
{
// Slots still free in a callback array, found by filling it with a probe and emptying it again.
void ClothProbeCallback() {}
// Counts Register calls until one returns kMaxCallback, and that refused call is not counted. The
// single Unregister has to take out all the copies of the probe, or the array would stay full for
// the callbacks registered after it.
int FreeSlots(CallbackArray& callbacks)
{
    int free = 0;
    while (callbacks.Register(&ClothProbeCallback) != CallbackArray::kMaxCallback)
        ++free;
    callbacks.Unregister(&ClothProbeCallback);
    return free;
}
}

// An alias gives the tests their own suite name while they go on sharing the ClothFixture helpers,
// since TEST_F takes the suite name as the fixture class.
typedef ClothFixture ClothTest;

// Builds the same two quads twice and changes only the texture coordinate of the second quad's
// seam vertices. Welding goes by position, so both cloths simulate 6 vertices, but only the first
// can also draw from those 6.
TEST_F(ClothTest, SeamVerticesRenderFromTheSimulationBuffersOnlyWhenTheirAttributesAgree)
{
    // Two quads side by side whose shared edge is stored twice.
    const std::vector<Vector3f> positions = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1),
        Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(1, 0, 1), Vector3f(2, 0, 1) };
    const std::vector<Vector3f> normals(8, Vector3f(0, 1, 0));
    struct Case
    {
        const char* name;
        float seamU;
        bool fromSimulation;
    };
    // The left quad gives its right edge u = 1. A seamU of 1 makes vertices 4 and 6 full
    // duplicates of 1 and 3, while 0 leaves them equal in position and normal only.
    const Case cases[] = { { "equal seam coordinates", 1.0f, true }, { "a texture seam", 0.0f, false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Vector2f> uvs = { Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1),
            Vector2f(c.seamU, 0), Vector2f(2, 0), Vector2f(c.seamU, 1), Vector2f(2, 1) };
        Mesh* mesh = MakeMesh(positions, { { { 0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7 } } }, uvs);
        mesh->SetNormals(normals.data(), normals.size());
        InteractiveCloth* cloth = MakeCloth(mesh, Vector3f(0, 0, 0));
        ASSERT_NE(nullptr, cloth->GetKitCloth());
        // 8 stored vertices less the 2 repeated on the seam leave 6, whatever the texture
        // coordinates are.
        EXPECT_EQ(6u, cloth->GetNumVertices());
        EXPECT_EQ(c.fromSimulation, cloth->RendersFromSimulationBuffers());
        EXPECT_EQ(c.fromSimulation ? 6u : 8u, cloth->GetNumRenderVertices());
        // The addresses are compared, so a separate buffer that happened to hold equal values
        // would not pass as the simulation buffer.
        EXPECT_EQ(c.fromSimulation, &cloth->GetDrawnVertices() == &cloth->GetSimulationVertices());
        if (!c.fromSimulation)
        {
            // Each render vertex keeps its own coordinates and follows its welded vertex.
            StepCloth(*cloth);
            // The drawn buffer has to be brought up to date after the step, before it is compared
            // with the simulated vertices.
            cloth->ProcessMeshForRenderer();
            // Vertex 4 is welded to vertex 1, whose u is 1. Reading 0 here shows that welding did
            // not replace the render vertex's own coordinate.
            EXPECT_EQ(0.0f, cloth->GetUV0()[4].x);
            for (int i = 0; i < 8; ++i)
                ExpectNear(cloth->GetDrawnVertices()[i], cloth->GetSimulationVertices()[cloth->GetRenderToSimulationMap()[i]]);
        }
    }
}

// Two cloths from equal 5 × 5 grids differ only in tear factor. The sizes compared are those of
// the buffers with their reserve: 25 vertices without tearing, 50 with it. Parent indices exist
// only where tearing can add vertices.
TEST_F(ClothTest, ATearMultiplierOfTwoLeavesRoomForTwiceTheWeldedVertices)
{
    InteractiveCloth* untearable = MakeCloth(MakeGrid(5, 1.0f), Vector3f(0, 0, 0));
    InteractiveCloth* tearable = MakeCloth(MakeGrid(5, 1.0f), Vector3f(0, 0, 0), 0.5f);
    EXPECT_EQ(25u, untearable->GetSimulationVertices().size());
    EXPECT_TRUE(untearable->GetParentIndices().empty());
    EXPECT_EQ(50u, tearable->GetSimulationVertices().size());
    EXPECT_EQ(50u, tearable->GetSimulationNormals().size());
    EXPECT_EQ(50u, tearable->GetParentIndices().size());
    // A 5 × 5 grid has 4 × 4 × 2 = 32 triangles and so 96 indices. The check is relative: it asks
    // for twice the other cloth's buffer, not for a fixed count.
    EXPECT_EQ(2 * untearable->GetSimulationIndices().size(), tearable->GetSimulationIndices().size());
}

// Each row drives one setter with a bad value and checks the stored value and the logged message.
// The kit's values are read afterwards, because a stored 0 and the value the kit receives differ
// on purpose.
TEST_F(ClothTest, OutOfRangeParametersAreLoggedStoredClampedAndNeverReachTheKitAsZero)
{
    InteractiveCloth* cloth = MakeCloth(MakeGrid(3, 1.0f), Vector3f(0, 0, 0));
    struct Case
    {
        const char* name;
        // Member pointers of the base class let one loop exercise different parameters; they are
        // called through the InteractiveCloth pointer.
        void (Cloth::*set)(float);
        float (Cloth::*get)() const;
        float value;
        float stored;
        const char* message;
    };
    const Case cases[] = {
        { "thickness 0", &Cloth::SetThickness, &Cloth::GetThickness, 0.0f, 0.0f, "value must be greater than 0" },
        { "thickness -1", &Cloth::SetThickness, &Cloth::GetThickness, -1.0f, 0.0f, "value must be greater than 0" },
        { "stretching 0", &Cloth::SetStretchingStiffness, &Cloth::GetStretchingStiffness, 0.0f, 0.0f, "value must be greater than 0" },
        { "stretching 2", &Cloth::SetStretchingStiffness, &Cloth::GetStretchingStiffness, 2.0f, 1.0f, "value must be smaller than or equal to 1" },
        { "bending 2", &Cloth::SetBendingStiffness, &Cloth::GetBendingStiffness, 2.0f, 1.0f, "value must be smaller than or equal to 1" },
        { "damping -1", &Cloth::SetDamping, &Cloth::GetDamping, -1.0f, 0.0f, "value must be greater than or equal to 0" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log is emptied for each row, so the count of 1 below belongs to this call alone. Two
        // thickness rows share a message, and the second must log again although the stored value
        // is already 0.
        m_Log.Clear();
        (cloth->*c.set)(c.value);
        EXPECT_EQ(c.stored, (cloth->*c.get)());
        EXPECT_EQ(1, m_Log.Count(c.message));
    }
    // The kit is handed a small positive value where 0 is stored.
    EXPECT_FLOAT_EQ(1e-5f, cloth->GetKitCloth()->getThickness());
    // The rows left the stretching stiffness at 1 (from 2, clamped), so 0 has to be set again
    // before the kit's value is read. Thickness needed no such step: its last row left it at 0.
    cloth->SetStretchingStiffness(0.0f);
    EXPECT_FLOAT_EQ(1e-5f, cloth->GetKitCloth()->getStretchingStiffness());
    cloth->SetDensity(0.0f);
    EXPECT_EQ(0.0f, cloth->GetDensity());
    // The kit cloth is fetched again after the density change and must still exist before its
    // density is read.
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    EXPECT_FLOAT_EQ(1e-5f, cloth->GetKitCloth()->getDensity());
}

// Sleep is used as the probe: the kit cloth is put to sleep by hand, and whether it is still
// asleep after FixedUpdate tells if a setter counted as a change.
TEST_F(ClothTest, SettingTheSameValueAgainWakesNothingAndAnotherValueWakesTheCloth)
{
    InteractiveCloth* cloth = MakeCloth(MakeGrid(3, 1.0f), Vector3f(0, 0, 0));
    // FixedUpdate takes the changed flag down, so a step first makes sure that a flag left over
    // from building the cloth is not mistaken for one raised by the setters below.
    StepCloth(*cloth);
    cloth->GetKitCloth()->putToSleep();
    cloth->SetThickness(cloth->GetThickness());
    cloth->SetDamping(cloth->GetDamping());
    cloth->SetUseGravity(cloth->GetUseGravity());
    cloth->SetExternalAcceleration(cloth->GetExternalAcceleration());
    cloth->SetFriction(cloth->GetFriction());
    EXPECT_FALSE(cloth->GetParametersChanged());
    // Only the cloth's own step runs here, not the physics step, so nothing but the cloth's
    // handling of its parameters can wake it.
    cloth->FixedUpdate();
    EXPECT_TRUE(cloth->GetKitCloth()->isSleeping());

    // A different value raises the flag at once, and it stays up until the next FixedUpdate, after
    // which the cloth is awake and the flag is down again.
    cloth->SetThickness(0.3f);
    EXPECT_TRUE(cloth->GetParametersChanged());
    cloth->FixedUpdate();
    EXPECT_FALSE(cloth->GetKitCloth()->isSleeping());
    EXPECT_FALSE(cloth->GetParametersChanged());
}

// Separates two reasons for a sleeping kit cloth: the kit's own sleep, which disabling and
// enabling must leave as it was, and a pause made by disabling, which enabling must undo.
TEST_F(ClothTest, AClothTheKitPutToSleepIsNotMarkedPausedAndStaysAsleepOnResume)
{
    InteractiveCloth* cloth = MakeCloth(MakeGrid(3, 1.0f), Vector3f(0, 0, 0));
    cloth->GetKitCloth()->putToSleep();
    cloth->SetEnabled(false);
    // The suspension is still counted although the cloth is not marked paused. The mark records
    // that disabling is what stopped it, so enabling knows whether to wake it.
    EXPECT_FALSE(cloth->IsPaused());
    EXPECT_EQ(1, cloth->GetSuspendCount());
    cloth->SetEnabled(true);
    EXPECT_TRUE(cloth->GetKitCloth()->isSleeping());

    // An awake cloth is paused by disabling and woken by enabling.
    cloth->GetKitCloth()->wakeUp();
    cloth->SetEnabled(false);
    EXPECT_TRUE(cloth->IsPaused());
    EXPECT_TRUE(cloth->GetKitCloth()->isSleeping());
    // A paused cloth is also made static, so sleep is not the only thing holding it still.
    // Resuming has to clear that flag as well as wake the cloth.
    EXPECT_NE(0u, cloth->GetKitCloth()->getFlags() & NX_CLF_STATIC);
    cloth->SetEnabled(true);
    EXPECT_FALSE(cloth->GetKitCloth()->isSleeping());
    EXPECT_EQ(0u, cloth->GetKitCloth()->getFlags() & (NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION));
}

TEST_F(ClothTest, AMeshWithoutNormalsWarnsAndSimulatesWithZeroNormals)
{
    InteractiveCloth* cloth = MakeCloth(MakeGrid(3, 1.0f, false), Vector3f(0, 0, 0));
    EXPECT_EQ(1, m_Log.Count("Cloth simulation requires normals!"));
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    // Index 4 is the middle vertex of the 3 × 3 grid (1 × 3 + 1). Its normal is zero rather than
    // left unset, and the cloth is still built.
    ExpectNear(cloth->GetSimulationNormals()[4], Vector3f(0, 0, 0));
}

// Computes the first six words independently and expects them after each level load, which proves
// that the load callback puts all four state words back, not only some of them.
TEST_F(ClothTest, TheRandomAccelerationsStartFromTheSeedAgainAfterEveryLevelLoad)
{
    // The xorshift-128 generator from the words (1, 1812433254, 1900727103, 3690981084).
    uint32_t x = 1, y = 1812433254u, z = 1900727103u, w = 3690981084u;
    uint32_t expected[6];
    for (uint32_t& word : expected)
    {
        // Unsigned shifts drop the bits past 32. In the first round x = 1 gives t = 1 ^ 2048 =
        // 2049, and t ^ (t >> 8) = 2049 ^ 8 = 2057; with w >> 19 = 7039 the first word comes out
        // as 3690984874.
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        word = w;
    }
    for (int load = 0; load < 2; ++load)
    {
        SCOPED_TRACE(load);
        // One word is drawn first to move the generator off its seed. Without it the first pass
        // could succeed even if the level load did nothing.
        Cloth::RandomWord();
        GlobalCallbacks::Get().didLoadLevel.Invoke();
        for (uint32_t word : expected)
            EXPECT_EQ(word, Cloth::RandomWord());
    }
}

// Measures registrations by the slots they take. The first count is made with the class already
// initialised, so two more calls must leave it unchanged and one cleanup must free exactly one
// slot.
TEST_F(ClothTest, InitialisingTheClassesAgainLeavesOneLevelLoadRegistration)
{
    CallbackArray& callbacks = GlobalCallbacks::Get().didLoadLevel;
    const int free = FreeSlots(callbacks);
    Cloth::InitializeClass();
    Cloth::InitializeClass();
    EXPECT_EQ(free, FreeSlots(callbacks));
    Cloth::CleanupClass();
    EXPECT_EQ(free + 1, FreeSlots(callbacks));
    // Puts the registration back, as the class is shared by the whole test run and reseeding on a
    // level load depends on it.
    Cloth::InitializeClass();
}

TEST_F(ClothTest, AccelerationsThatAreNotFiniteReachTheKitAsZeroWithOneError)
{
    InteractiveCloth* cloth = MakeCloth(MakeGrid(3, 1.0f), Vector3f(0, 0, 0));
    cloth->SetExternalAcceleration(Vector3f(NAN, 0, 0));
    cloth->FixedUpdate();
    // The second step meets the same bad vector again, yet only one error may be logged in total.
    cloth->FixedUpdate();
    ExpectNear(cloth->GetKitCloth()->getExternalAcceleration(), Vector3f(0, 0, 0));
    EXPECT_EQ(1, m_Log.Count("not a finite vector"));
    // A finite value set later must get through, so the earlier rejection does not stick.
    cloth->SetExternalAcceleration(Vector3f(0, 5, 0));
    cloth->FixedUpdate();
    ExpectNear(cloth->GetKitCloth()->getExternalAcceleration(), Vector3f(0, 5, 0));
}

TEST_F(ClothTest, MeshesPastSixteenBitIndicesAreRefusedTheTearReserveIncluded)
{
    // 200 × 200 welded vertices fit; with room for tearing they do not.
    Mesh* mesh = MakeGrid(200, 10.0f);
    // 200 × 200 = 40000 vertices can be numbered with 16 bits. The tear reserve doubles that to
    // 80000, past the 65536 values an index can take, so the second cloth from the same mesh gets
    // no kit cloth.
    InteractiveCloth* plain = MakeCloth(mesh, Vector3f(0, 0, 0));
    EXPECT_NE(nullptr, plain->GetKitCloth());
    m_Log.Clear();
    InteractiveCloth* tearable = MakeCloth(mesh, Vector3f(0, 0, 0), 0.5f);
    EXPECT_EQ(nullptr, tearable->GetKitCloth());
    EXPECT_EQ(1, m_Log.Count("too many vertices"));
}

typedef ClothFixture InteractiveClothTest;

// Two small static boxes sit on the corners of the near edge. After 150 steps the corner vertices
// must still be where they began, while the rest has swung down.
TEST_F(InteractiveClothTest, AClothAttachedAtTwoCornersHangsFromThemWithThoseVerticesFixed)
{
    const float y = 2.0f;
    BoxCollider* left = MakeCollider<BoxCollider>("left", kBoxColliderClassID, Vector3f(-1.0f, y, -1.0f));
    BoxCollider* right = MakeCollider<BoxCollider>("right", kBoxColliderClassID, Vector3f(1.0f, y, -1.0f));
    left->SetSize(Vector3f(0.05f, 0.05f, 0.05f));
    right->SetSize(Vector3f(0.05f, 0.05f, 0.05f));
    // The cloth is put together by hand instead of with MakeCloth, because the attachments have to
    // be in the list before SetMesh builds the kit cloth.
    InteractiveCloth* cloth = AddReset<InteractiveCloth>(*MakeTransform("cloth", Vector3f(0, y, 0)), kInteractiveClothClassID);
    for (Collider* collider : { static_cast<Collider*>(left), static_cast<Collider*>(right) })
    {
        ClothAttachment attachment;
        attachment.m_Collider = collider;
        cloth->GetAttachedColliders().push_back(attachment);
    }
    // Neighbouring vertices are 2 / 19, about 0.105, apart, and the boxes are only 0.05 wide, so
    // each box holds its corner vertex and not the ones beside it.
    cloth->SetMesh(PPtr<Mesh>(MakeGrid(20, 2.0f)));
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    StepCloth(*cloth, 150);
    // The vertices are compared with world positions: vertex 0 is the grid's (-1, 0, -1) raised by
    // the Transform's height, and vertex 19 ends the same row.
    const dynamic_array<Vector3f>& vertices = cloth->GetSimulationVertices();
    ExpectNear(vertices[0], Vector3f(-1.0f, y, -1.0f), 1e-3f);
    ExpectNear(vertices[19], Vector3f(1.0f, y, -1.0f), 1e-3f);
    // The far edge has swung down below the corners.
    EXPECT_LT(vertices[399].y, y - 1.0f);
    // Row 19 is the far edge: 19 × 20 + 19 = 399 is its corner and 19 × 20 + 10 = 390 lies near
    // its middle, so both the end and the middle must have dropped.
    EXPECT_LT(vertices[390].y, y - 1.0f);
}

TEST_F(InteractiveClothTest, AClothDroppedOnASphereDrapesOverItWithoutPassingThrough)
{
    SphereCollider* sphere = MakeCollider<SphereCollider>("ball", kSphereColliderClassID, Vector3f(0, 0, 0));
    sphere->SetRadius(0.5f);
    InteractiveCloth* cloth = MakeCloth(MakeGrid(20, 2.0f), Vector3f(0, 1.0f, 0));
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    StepCloth(*cloth, 150);
    const dynamic_array<Vector3f>& vertices = cloth->GetSimulationVertices();
    // The sphere is centred on the origin, so a vertex's length is its distance from the centre.
    // The bound of 0.45 allows it to sink 0.05 into the radius of 0.5.
    for (uint32_t i = 0; i < cloth->GetNumVertices(); ++i)
        EXPECT_GT(Magnitude(vertices[i]), 0.45f) << i;
    // The middle rests on top; the corners hang below the sphere's top.
    float highest = -1e9f;
    for (uint32_t i = 0; i < cloth->GetNumVertices(); ++i)
        highest = std::max(highest, vertices[i].y);
    // The highest vertex may lie between 0.2 and 0.8, which rules out both a cloth that fell past
    // the sphere and one still up at its starting height of 1.
    EXPECT_NEAR(highest, 0.5f, 0.3f);
    EXPECT_LT(vertices[0].y, 0.2f);
}

// A strong downward pull on a cloth fixed along one edge stretches it until it tears. Vertices
// past the welded count are then the new ones, and pressure must be off and stay off.
TEST_F(InteractiveClothTest, AStretchedTearableClothTearsItsNewVerticesNamingTheirParents)
{
    InteractiveCloth* cloth = MakeClothOnABar(MakeGrid(8, 1.0f), 0.2f);
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    cloth->SetPressure(1.0f);
    EXPECT_NE(0u, cloth->GetKitCloth()->getFlags() & NX_CLF_PRESSURE);
    cloth->SetExternalAcceleration(Vector3f(0, -3000.0f, 0));
    // Taken before the first step, since the count grows with each vertex a tear adds.
    const uint32_t welded = cloth->GetNumVertices();
    // Stops at the first tear, with a limit of 100 steps so that a cloth that never tears fails
    // the assertion below instead of looping for ever.
    for (int i = 0; i < 100 && !cloth->GetIsTeared(); ++i)
        StepCloth(*cloth);
    ASSERT_TRUE(cloth->GetIsTeared());
    cloth->ProcessMeshForRenderer();
    EXPECT_GT(cloth->GetNumVertices(), welded);
    // The parent is checked against the full count, as a vertex made by a tear could be split
    // again and be a parent itself.
    for (uint32_t i = welded; i < cloth->GetNumVertices(); ++i)
        EXPECT_LT(cloth->GetParentIndices()[i], cloth->GetNumVertices()) << i;
    EXPECT_EQ(0u, cloth->GetKitCloth()->getFlags() & NX_CLF_PRESSURE);
    cloth->SetPressure(2.0f);
    EXPECT_EQ(0u, cloth->GetKitCloth()->getFlags() & NX_CLF_PRESSURE);
}

TEST_F(InteractiveClothTest, TearFactorZeroCooksATearableMeshWithTheFlagOffAndALaterFactorRebuilds)
{
    InteractiveCloth* cloth = MakeCloth(MakeGrid(4, 1.0f), Vector3f(0, 0, 0));
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    // Whether the mesh can tear is fixed when it is cooked, while the flag belongs to the cloth.
    // The mesh is tearable here although the cloth's flag is off and no reserve was made: 16
    // vertices for a 4 × 4 grid.
    EXPECT_TRUE(KitMesh(*cloth)->isTearable());
    EXPECT_EQ(0u, cloth->GetKitCloth()->getFlags() & NX_CLF_TEARABLE);
    EXPECT_EQ(16u, cloth->GetSimulationVertices().size());
    cloth->SetTearFactor(0.5f);
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    EXPECT_NE(0u, cloth->GetKitCloth()->getFlags() & NX_CLF_TEARABLE);
    // The kit's factor is the stored one plus 1: 0.5 becomes 1.5. The buffers doubling from 16 to
    // 32 shows the rebuild.
    EXPECT_FLOAT_EQ(1.5f, cloth->GetKitCloth()->getTearFactor());
    EXPECT_EQ(32u, cloth->GetSimulationVertices().size());
}

TEST_F(InteractiveClothTest, AStoredAttachmentTearFactorOfZeroReachesTheKitAsOne)
{
    // MakeCloth would build the kit cloth at once; here the factor of 0 has to be stored before
    // SetMesh so that it goes through creation and not through the setter of a live cloth.
    InteractiveCloth* cloth = AddReset<InteractiveCloth>(*MakeTransform("cloth", Vector3f(0, 0, 0)), kInteractiveClothClassID);
    cloth->SetAttachmentTearFactor(0.0f);
    cloth->SetMesh(PPtr<Mesh>(MakeGrid(3, 1.0f)));
    EXPECT_FLOAT_EQ(1.0f, cloth->GetKitCloth()->getAttachmentTearFactor());
    // The setter hands nothing for 0 to a live cloth.
    cloth->SetAttachmentTearFactor(0.5f);
    EXPECT_FLOAT_EQ(1.5f, cloth->GetKitCloth()->getAttachmentTearFactor());
    cloth->SetAttachmentTearFactor(0.0f);
    EXPECT_FLOAT_EQ(1.5f, cloth->GetKitCloth()->getAttachmentTearFactor());
}

// The same call is made on a cloth that merely sleeps and on one that is paused. The state is read
// straight after it, with no step between, so the call itself must do the waking.
TEST_F(InteractiveClothTest, AForceAtAPositionWakesASleepingClothUnlessItIsPaused)
{
    InteractiveCloth* cloth = MakeCloth(MakeGrid(3, 1.0f), Vector3f(0, 0, 0));
    cloth->GetKitCloth()->putToSleep();
    cloth->AddForceAtPosition(Vector3f(0, 1, 0), Vector3f(0, 0, 0), 1.0f, 0);
    EXPECT_FALSE(cloth->GetKitCloth()->isSleeping());
    cloth->SetEnabled(false);
    ASSERT_TRUE(cloth->IsPaused());
    cloth->AddForceAtPosition(Vector3f(0, 1, 0), Vector3f(0, 0, 0), 1.0f, 0);
    EXPECT_TRUE(cloth->GetKitCloth()->isSleeping());
}

TEST_F(InteractiveClothTest, SettingTheSameMeshAgainDoesNotRebuildTheCloth)
{
    Mesh* mesh = MakeGrid(3, 1.0f);
    InteractiveCloth* cloth = MakeCloth(mesh, Vector3f(0, 0, 0));
    // A value only the live kit cloth holds shows whether it was made again.
    cloth->GetKitCloth()->setFriction(0.123f);
    cloth->SetMesh(PPtr<Mesh>(mesh));
    EXPECT_FLOAT_EQ(0.123f, cloth->GetKitCloth()->getFriction());
    cloth->SetMesh(PPtr<Mesh>(MakeGrid(4, 1.0f)));
    EXPECT_FLOAT_EQ(0.5f, cloth->GetKitCloth()->getFriction());
    EXPECT_EQ(16u, cloth->GetNumVertices());
}

// Builds a cloth that cannot draw from its simulation buffers, tears it, and checks that the
// render indices still describe the same triangles as the kit's.
TEST_F(InteractiveClothTest, AfterATearSeparateRenderVerticesFollowEveryKitTriangleThroughTheMap)
{
    // An 8 × 8 grid whose middle column is stored twice with texture coordinates of its own side.
    const int n = 8, seam = 4;
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    // Two slots for each grid point, one for each side of the seam; -1 marks a vertex not made
    // yet.
    std::vector<int> index(n * n * 2, -1);
    // Makes a vertex the first time a triangle asks for it and returns the same one afterwards.
    // Only column 4 is asked for from both sides, so the mesh has 64 + 8 = 72 vertices.
    auto vertex = [&](int x, int z, int side) {
        int& slot = index[(z * n + x) * 2 + side];
        if (slot < 0)
        {
            slot = (int)positions.size();
            positions.push_back(Vector3f((float)x / (n - 1) - 0.5f, 0.0f, (float)z / (n - 1) - 0.5f));
            normals.push_back(Vector3f(0, 1, 0));
            // The two sides use ranges that never meet: at the seam the left copy has u = 4 and
            // the right copy 14, so the pair cannot share a render vertex.
            uvs.push_back(Vector2f(side == 0 ? (float)x : 10.0f + x, (float)z));
        }
        return (uint16_t)slot;
    };
    Submesh triangles;
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x)
        {
            const int side = x < seam ? 0 : 1;
            const uint16_t a = vertex(x, z, side), b = vertex(x + 1, z, side), c = vertex(x, z + 1, side), d = vertex(x + 1, z + 1, side);
            triangles.indices.insert(triangles.indices.end(), { a, c, b, b, c, d });
        }
    Mesh* mesh = MakeMesh(positions, { triangles }, uvs);
    mesh->SetNormals(normals.data(), normals.size());

    InteractiveCloth* cloth = MakeClothOnABar(mesh, 0.2f);
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    // If the cloth drew from the simulation buffers, the map would not be put to the test below.
    ASSERT_FALSE(cloth->RendersFromSimulationBuffers());
    cloth->SetExternalAcceleration(Vector3f(0, -3000.0f, 0));
    for (int i = 0; i < 100 && !cloth->GetIsTeared(); ++i)
        StepCloth(*cloth);
    ASSERT_TRUE(cloth->GetIsTeared());
    cloth->ProcessMeshForRenderer();
    const dynamic_array<uint16_t>& render = cloth->GetDrawnIndices();
    const dynamic_array<uint16_t>& map = cloth->GetRenderToSimulationMap();
    ASSERT_EQ(cloth->GetNumIndicesFromPhysics(), cloth->GetNumRenderIndices());
    for (uint32_t j = 0; j < cloth->GetNumRenderIndices(); ++j)
    {
        ASSERT_LT(render[j], cloth->GetNumRenderVertices()) << j;
        // For each corner, the render vertex taken through the map must give the simulation vertex
        // the kit uses there, so both index lists name the same triangles in the same order.
        EXPECT_EQ(cloth->GetSimulationIndices()[j], map[render[j]]) << j;
    }
    // A torn vertex drawn on the right of the seam keeps the right side's coordinates.
    for (uint32_t r = (uint32_t)positions.size(); r < cloth->GetNumRenderVertices(); ++r)
        ExpectNear(cloth->GetDrawnVertices()[r], cloth->GetSimulationVertices()[map[r]]);
}

