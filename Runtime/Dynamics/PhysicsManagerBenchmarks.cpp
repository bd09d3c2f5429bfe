// One fixed step of 1000 boxes resting on a plane: through the physics manager (simulate,
// fetch, and the write-back of 1000 Transforms with their change messages) against the same
// boxes stepped with Bullet directly (one stepSimulation, reading the 1000 transforms). The
// bodies never sleep, so that every iteration steps the same resting contacts.
#include "Runtime/Dynamics/PhysicsManager.h"

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <memory>
#include <vector>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
const int kBoxCount = 1000;
const int kRowLength = 40;
const float kBoxStep = 0.02f;
const float kBoxHalfSize = 0.5f;

Vector3f BoxPosition(int index)
{
    // A grid with room between the boxes, each resting on the plane at y = 0.
    return Vector3f((float)(index % kRowLength) * 1.5f, kBoxHalfSize, (float)(index / kRowLength) * 1.5f);
}

// The engine's classes, a physics manager and a time manager, made for the run and taken down.
class PhysicsWorldForBenchmark
{
public:
    PhysicsWorldForBenchmark()
    {
        if (Korva::GameObject::GetMessageHandlerPtr() == nullptr)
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

        NxPlaneShapeDesc plane;
        NxActorDesc ground;
        ground.shapes.push_back(&plane);
        m_Ground = GetDynamicsScene()->createActor(ground);
        for (int i = 0; i < kBoxCount; ++i)
        {
            Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            gameObject->Reset();
            Transform* transform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            transform->Reset();
            gameObject->AddComponentInternal(transform);
            gameObject->Activate();
            transform->SetPosition(BoxPosition(i));
            Rigidbody* body = static_cast<Rigidbody*>(Object::Produce(kRigidbodyClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            body->Reset();
            gameObject->AddComponentInternal(body);
            NxBoxShapeDesc box;
            box.dimensions = Vector3f(kBoxHalfSize, kBoxHalfSize, kBoxHalfSize);
            body->GetActor()->createShape(box);
            body->UpdateMassDistribution();
            m_GameObjects.push_back(gameObject);
        }
    }

    ~PhysicsWorldForBenchmark()
    {
        for (Korva::GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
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
    std::vector<Korva::GameObject*> m_GameObjects;
};

void PhysicsFixedStep1000Boxes_Manager(benchmark::State& state)
{
    PhysicsWorldForBenchmark world;
    for (int i = 0; i < 10; ++i)
        world.Physics().FixedUpdate();
    for (auto _ : state)
        world.Physics().FixedUpdate();
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}
BENCHMARK(PhysicsFixedStep1000Boxes_Manager)->Unit(benchmark::kMicrosecond);

void PhysicsFixedStep1000Boxes_BulletDirect(benchmark::State& state)
{
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    // The manager's default solver iteration count, so that both solve alike.
    world.getSolverInfo().m_numIterations = PhysicsManager::kDefaultSolverIterationCount;

    btStaticPlaneShape planeShape(btVector3(0.0f, 1.0f, 0.0f), 0.0f);
    btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &planeShape));
    world.addRigidBody(&ground);
    btBoxShape boxShape(btVector3(kBoxHalfSize, kBoxHalfSize, kBoxHalfSize));
    btVector3 inertia;
    boxShape.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody> > boxes;
    for (int i = 0; i < kBoxCount; ++i)
    {
        const Vector3f position = BoxPosition(i);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
        info.m_startWorldTransform.setOrigin(btVector3(position.x, position.y, position.z));
        boxes.emplace_back(new btRigidBody(info));
        boxes.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(boxes.back().get());
    }
    std::vector<btTransform> poses(kBoxCount);
    for (int i = 0; i < 10; ++i)
        world.stepSimulation(kBoxStep, 0, kBoxStep);
    for (auto _ : state)
    {
        world.stepSimulation(kBoxStep, 0, kBoxStep);
        for (int i = 0; i < kBoxCount; ++i)
            poses[(size_t)i] = boxes[(size_t)i]->getWorldTransform();
        benchmark::DoNotOptimize(poses.data());
    }
    for (std::unique_ptr<btRigidBody>& box : boxes)
        world.removeRigidBody(box.get());
    world.removeRigidBody(&ground);
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}
BENCHMARK(PhysicsFixedStep1000Boxes_BulletDirect)->Unit(benchmark::kMicrosecond);
}
