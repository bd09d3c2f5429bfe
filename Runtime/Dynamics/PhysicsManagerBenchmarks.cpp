// One fixed step of 250, 1000 and 4000 boxes resting on the ground, against the same boxes stepped
// with Bullet directly (one stepSimulation, reading every transform), without reports. The boxes
// come in two kinds of scene: bare kit shapes on a plane, and BoxColliders on a static BoxCollider
// floor, each game object with a component that counts "OnCollisionStay" (every actor in report
// group 2, every resting pair reported each step), which adds the contact recording and the
// dispatch of two messages per box. Each kind is stepped twice through the physics manager's
// simulate, fetch and write-back of the Transforms: once with the box's body, shape and counter
// alone, whose Transform change has no receiver but the body (the write-back's shortcut sends it
// no message), and once with a MeshFilter and a MeshRenderer on each box, as every box a player
// sees has, which hear the change message of every write-back. The bodies never sleep, so that
// every iteration steps the same resting contacts. Then one box spawned into each of those
// scenes and destroyed again. Each runs in a child process: the kit's block pools keep their
// peak, and the figures moved with what ran before.
#include "Runtime/Dynamics/PhysicsManager.h"

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <memory>
#include <vector>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxLibraryMemory.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace
{
const int kRowLength = 40;
const float kBoxStep = 0.02f;
const float kBoxHalfSize = 0.5f;
// The static floor under the whole grid of that many boxes, its top at y = 0.
Vector3f FloorCentre(int boxCount)
{
    const int rows = (boxCount + kRowLength - 1) / kRowLength;
    return Vector3f(30.0f, -0.5f, (float)(rows - 1) * 0.75f);
}
Vector3f FloorHalfSize(int boxCount)
{
    return Vector3f(40.0f, 0.5f, FloorCentre(boxCount).z + 12.0f);
}

Vector3f BoxPosition(int index)
{
    // A grid with room between the boxes, each resting on the ground at y = 0.
    return Vector3f((float)(index % kRowLength) * 1.5f, kBoxHalfSize, (float)(index / kRowLength) * 1.5f);
}

// Stands for a script that handles "OnCollisionStay": it asks for every contact message and
// counts what it receives. Class ID 37 is unused by the engine.
class CollisionStayCounter : public Korva::Component
{
public:
    enum { kClassID = 37 };
    typedef Korva::Component Super;
    static constexpr int GetClassIDStatic() { return kClassID; }

    CollisionStayCounter(MemLabelId label, ObjectCreationMode mode) : Korva::Component(label, mode) {}

    int CalculateSupportedMessages() override { return Korva::kSupportsCollisionStay | Korva::kSupportsCollisionEnterExit; }

    static void OnCollisionStay(void*, int, MessageData& data)
    {
        benchmark::DoNotOptimize(data.GetPointer<Collision>()->pointCount);
        ++s_Received;
    }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<CollisionStayCounter>(label, mode); }
    static void RegisterClass()
    {
        Object::RegisterClass(kClassID, kComponentClassID, "CollisionStayCounter", (int)sizeof(CollisionStayCounter), &PRODUCE, false);
    }

    static inline long s_Received = 0;

protected:
    int GetClassIDVirtualInternal() const override { return kClassID; }
};

// The engine's classes with the counter among them and its handler in the message tables, built
// again when another benchmark built them without it.
void StartClassesWithCounter()
{
    if (Object::ClassIDToRTTI(kGameObjectClassID) == nullptr)
        RegisterAllClasses();
    if (Object::ClassIDToRTTI(CollisionStayCounter::kClassID) == nullptr)
    {
        RegisterInitializeClassCallback(CollisionStayCounter::kClassID, &CollisionStayCounter::RegisterClass, nullptr, nullptr, nullptr);
        Object::InitializeAllClasses();
    }
    Korva::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Korva::GameObject::RegisterMessageHandler(CollisionStayCounter::kClassID, kStayContact, &CollisionStayCounter::OnCollisionStay, kMessageParamCollision);
    Korva::GameObject::InitializeMessageHandlers();
}

// The unit cube that every rendered box shows.
Mesh* MakeCubeMesh()
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    mesh->Reset();
    Vector3f corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f((i & 1) ? kBoxHalfSize : -kBoxHalfSize, (i & 2) ? kBoxHalfSize : -kBoxHalfSize, (i & 4) ? kBoxHalfSize : -kBoxHalfSize);
    const uint16_t indices[36] = { 0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5 };
    mesh->SetVertices(corners, 8);
    mesh->SetIndices(indices, 36, 0, kPrimitiveTriangles);
    return mesh;
}

// The engine's classes, a physics manager and a time manager, made for the run and taken down,
// and the boxes on the ground: bare kit shapes on a plane, or BoxColliders with a counter each
// on a BoxCollider floor; rendered boxes also have a MeshFilter and a MeshRenderer.
class PhysicsWorldForBenchmark
{
public:
    PhysicsWorldForBenchmark(bool colliders, int boxCount, bool rendered = false)
    {
        if (colliders)
            StartClassesWithCounter();
        else if (Korva::GameObject::GetMessageHandlerPtr() == nullptr)
            StartEngineClasses();
        if (GetTimeManagerPtr() == nullptr)
        {
            m_Time = static_cast<TimeManager*>(CreateGameManager(kTimeManagerClassID));
            SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        }
        GetTimeManager().SetFixedDeltaTime(kBoxStep);
        m_Physics = static_cast<PhysicsManager*>(CreateGameManager(kPhysicsManagerClassID));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Physics);
        m_Physics->AwakeFromLoad(kAwakeDefault);
        // No sleeping: every step is a step of resting contacts.
        m_Physics->SetSleepVelocity(0.0f);
        m_Physics->SetSleepAngularVelocity(0.0f);

        if (colliders)
        {
            Korva::GameObject* floor = MakeActiveGameObjectForTest(FloorCentre(boxCount));
            AddResetComponentForTest<BoxCollider>(*floor, kBoxColliderClassID)->SetSize(FloorHalfSize(boxCount) * 2.0f);
            m_GameObjects.push_back(floor);
        }
        else
        {
            NxPlaneShapeDesc plane;
            NxActorDesc ground;
            ground.shapes.push_back(&plane);
            m_Ground = GetDynamicsScene()->createActor(ground);
        }
        for (int i = 0; i < boxCount; ++i)
        {
            Korva::GameObject* gameObject = MakeActiveGameObjectForTest(BoxPosition(i));
            Rigidbody* body = AddResetComponentForTest<Rigidbody>(*gameObject, kRigidbodyClassID);
            if (colliders)
            {
                AddResetComponentForTest<BoxCollider>(*gameObject, kBoxColliderClassID);
                AddResetComponentForTest<CollisionStayCounter>(*gameObject, CollisionStayCounter::kClassID);
            }
            else
            {
                NxBoxShapeDesc box;
                box.dimensions = Vector3f(kBoxHalfSize, kBoxHalfSize, kBoxHalfSize);
                body->GetActor()->createShape(box);
                body->UpdateMassDistribution();
            }
            if (rendered)
            {
                if (m_Cube == nullptr)
                    m_Cube = MakeCubeMesh();
                AddResetComponentForTest<MeshFilter>(*gameObject, kMeshFilterClassID)->SetSharedMesh(m_Cube);
                AddResetComponentForTest<MeshRenderer>(*gameObject, kMeshRendererClassID);
            }
            m_GameObjects.push_back(gameObject);
        }
    }

    ~PhysicsWorldForBenchmark()
    {
        for (Korva::GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
        if (m_Cube != nullptr)
            DestroySingleObject(m_Cube);
        if (GetDynamicsScene() != nullptr && m_Ground != nullptr)
            GetDynamicsScene()->releaseActor(*m_Ground);
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        DestroySingleObject(m_Physics);
        if (m_Time != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
            DestroySingleObject(m_Time);
        }
    }

    PhysicsManager& Physics() { return *m_Physics; }

private:
    TimeManager* m_Time = nullptr;
    PhysicsManager* m_Physics = nullptr;
    NxActor* m_Ground = nullptr;
    Mesh* m_Cube = nullptr;
    std::vector<Korva::GameObject*> m_GameObjects;
};

void StepBoxesWithManager(benchmark::State& state, bool colliders, bool rendered = false)
{
    const int boxCount = (int)state.range(0);
    PhysicsWorldForBenchmark world(colliders, boxCount, rendered);
    for (int i = 0; i < 10; ++i)
        world.Physics().FixedUpdate();
    CollisionStayCounter::s_Received = 0;
    for (auto _ : state)
        world.Physics().FixedUpdate();
    // With the colliders each resting box's pair reaches the box's counter once per step.
    if (colliders)
        state.counters["messages/step"] = state.iterations() != 0 ? (double)CollisionStayCounter::s_Received / (double)state.iterations() : 0.0;
    state.SetItemsProcessed(state.iterations() * boxCount);
}

// The boxes on the ground in a world of Bullet's own, as a game calling Bullet directly makes
// them: one box shape for all, and the physical values the manager's bodies have, so that both
// worlds step the same motion: friction 0.6 where a box touches the ground (the manager's default
// material, whose frictions the kit averages; Bullet multiplies the two bodies' frictions) and
// angular damping 0.05 (a Rigidbody's default angular drag).
class BulletBoxes
{
public:
    BulletBoxes(int boxCount, btCollisionShape& groundShape, const btVector3& groundOrigin)
        : m_Dispatcher(&m_Configuration)
        , m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration)
        , m_Ground(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &groundShape))
        , m_BoxShape(btVector3(kBoxHalfSize, kBoxHalfSize, kBoxHalfSize))
    {
        m_World.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        // The manager's default solver iteration count, so that both solve alike.
        m_World.getSolverInfo().m_numIterations = PhysicsManager::kDefaultSolverIterationCount;
        m_Ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), groundOrigin));
        m_Ground.setFriction(1.0f);
        m_World.addRigidBody(&m_Ground);
        m_BoxShape.calculateLocalInertia(1.0f, m_Inertia);
        for (int i = 0; i < boxCount; ++i)
        {
            m_Boxes.emplace_back(MakeBox(BoxPosition(i)));
            m_World.addRigidBody(m_Boxes.back().get());
        }
    }

    ~BulletBoxes()
    {
        for (std::unique_ptr<btRigidBody>& box : m_Boxes)
            m_World.removeRigidBody(box.get());
        m_World.removeRigidBody(&m_Ground);
    }

    btRigidBody* MakeBox(const Vector3f& position)
    {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &m_BoxShape, m_Inertia);
        info.m_startWorldTransform.setOrigin(btVector3(position.x, position.y, position.z));
        info.m_friction = 0.6f;
        info.m_angularDamping = 0.05f;
        btRigidBody* box = new btRigidBody(info);
        box->setActivationState(DISABLE_DEACTIVATION);
        return box;
    }

    btSoftRigidDynamicsWorld& World() { return m_World; }
    const std::vector<std::unique_ptr<btRigidBody> >& Boxes() const { return m_Boxes; }

private:
    btSoftBodyRigidBodyCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btSoftRigidDynamicsWorld m_World;
    btRigidBody m_Ground;
    btBoxShape m_BoxShape;
    btVector3 m_Inertia;
    std::vector<std::unique_ptr<btRigidBody> > m_Boxes;
};

// The boxes on the ground stepped by Bullet alone, as the timed loop of a baseline. Bullet takes
// its memory from the C library, as a game using it directly does, whether or not the kit's SDK
// (which hands the library its own memory) was made by an earlier benchmark.
void StepBoxesWithBullet(benchmark::State& state, btCollisionShape& groundShape, const btVector3& groundOrigin)
{
    const NxLibraryOwnMemoryScope ownMemory;
    const int boxCount = (int)state.range(0);
    BulletBoxes boxes(boxCount, groundShape, groundOrigin);
    std::vector<btTransform> poses((size_t)boxCount);
    for (int i = 0; i < 10; ++i)
        boxes.World().stepSimulation(kBoxStep, 0, kBoxStep);
    for (auto _ : state)
    {
        boxes.World().stepSimulation(kBoxStep, 0, kBoxStep);
        for (int i = 0; i < boxCount; ++i)
            poses[(size_t)i] = boxes.Boxes()[(size_t)i]->getWorldTransform();
        benchmark::DoNotOptimize(poses.data());
    }
    state.SetItemsProcessed(state.iterations() * boxCount);
}

void PhysicsFixedStepBoxes_BulletDirect(benchmark::State& state)
{
    btStaticPlaneShape plane(btVector3(0.0f, 1.0f, 0.0f), 0.0f);
    StepBoxesWithBullet(state, plane, btVector3(0.0f, 0.0f, 0.0f));
}
benchmark::internal::Benchmark* const kPhysicsFixedStepBoxes_BulletDirectRegistration = BenchmarkIsolation::RegisterInChildProcess("PhysicsFixedStepBoxes_BulletDirect", &PhysicsFixedStepBoxes_BulletDirect, 1)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void PhysicsFixedStepBoxes_Manager(benchmark::State& state)
{
    StepBoxesWithManager(state, false);
}
benchmark::internal::Benchmark* const kPhysicsFixedStepBoxes_ManagerRegistration = BenchmarkIsolation::RegisterInChildProcess("PhysicsFixedStepBoxes_Manager", &PhysicsFixedStepBoxes_Manager, 1)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void PhysicsFixedStepReportingBoxes_Manager(benchmark::State& state)
{
    StepBoxesWithManager(state, true);
}
benchmark::internal::Benchmark* const kPhysicsFixedStepReportingBoxes_ManagerRegistration = BenchmarkIsolation::RegisterInChildProcess("PhysicsFixedStepReportingBoxes_Manager", &PhysicsFixedStepReportingBoxes_Manager, 1)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void PhysicsFixedStepRenderedBoxes_Manager(benchmark::State& state)
{
    StepBoxesWithManager(state, false, true);
}
benchmark::internal::Benchmark* const kPhysicsFixedStepRenderedBoxes_ManagerRegistration = BenchmarkIsolation::RegisterInChildProcess("PhysicsFixedStepRenderedBoxes_Manager", &PhysicsFixedStepRenderedBoxes_Manager, 1)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void PhysicsFixedStepRenderedReportingBoxes_Manager(benchmark::State& state)
{
    StepBoxesWithManager(state, true, true);
}
benchmark::internal::Benchmark* const kPhysicsFixedStepRenderedReportingBoxes_ManagerRegistration = BenchmarkIsolation::RegisterInChildProcess("PhysicsFixedStepRenderedReportingBoxes_Manager", &PhysicsFixedStepRenderedReportingBoxes_Manager, 1)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void PhysicsFixedStepReportingBoxes_BulletDirect(benchmark::State& state)
{
    const Vector3f halfSize = FloorHalfSize((int)state.range(0)), centre = FloorCentre((int)state.range(0));
    btBoxShape floor(btVector3(halfSize.x, halfSize.y, halfSize.z));
    StepBoxesWithBullet(state, floor, btVector3(centre.x, centre.y, centre.z));
}
benchmark::internal::Benchmark* const kPhysicsFixedStepReportingBoxes_BulletDirectRegistration = BenchmarkIsolation::RegisterInChildProcess("PhysicsFixedStepReportingBoxes_BulletDirect", &PhysicsFixedStepReportingBoxes_BulletDirect, 1)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// One box spawned into a scene of that many resting boxes, whose pairs hold contacts after a
// step, and destroyed again: a game object given a Rigidbody and a BoxCollider, against Bullet
// adding one body with the boxes' shape to a world of as many and removing it. Taking a body out
// costs Bullet a pass over the scene's pairs on both sides; the shapes given to a body while it
// is made should cost no more.
Vector3f SpawnPosition(int boxCount)
{
    return BoxPosition(boxCount + 2 * kRowLength);
}

void PhysicsSpawnBoxIntoScene_Manager(benchmark::State& state)
{
    const int boxCount = (int)state.range(0);
    PhysicsWorldForBenchmark world(false, boxCount);
    world.Physics().FixedUpdate();
    for (auto _ : state)
    {
        Korva::GameObject* gameObject = MakeActiveGameObjectForTest(SpawnPosition(boxCount));
        AddResetComponentForTest<Rigidbody>(*gameObject, kRigidbodyClassID);
        AddResetComponentForTest<BoxCollider>(*gameObject, kBoxColliderClassID);
        DestroyObjectHighLevel(gameObject);
    }
}
benchmark::internal::Benchmark* const kPhysicsSpawnBoxIntoScene_ManagerRegistration = BenchmarkIsolation::RegisterInChildProcess("PhysicsSpawnBoxIntoScene_Manager", &PhysicsSpawnBoxIntoScene_Manager, 1)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void PhysicsSpawnBoxIntoScene_BulletDirect(benchmark::State& state)
{
    const NxLibraryOwnMemoryScope ownMemory;
    const int boxCount = (int)state.range(0);
    btStaticPlaneShape plane(btVector3(0.0f, 1.0f, 0.0f), 0.0f);
    BulletBoxes boxes(boxCount, plane, btVector3(0.0f, 0.0f, 0.0f));
    boxes.World().stepSimulation(kBoxStep, 0, kBoxStep);
    for (auto _ : state)
    {
        std::unique_ptr<btRigidBody> box(boxes.MakeBox(SpawnPosition(boxCount)));
        boxes.World().addRigidBody(box.get());
        boxes.World().removeRigidBody(box.get());
    }
}
benchmark::internal::Benchmark* const kPhysicsSpawnBoxIntoScene_BulletDirectRegistration = BenchmarkIsolation::RegisterInChildProcess("PhysicsSpawnBoxIntoScene_BulletDirect", &PhysicsSpawnBoxIntoScene_BulletDirect, 1)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);
}
