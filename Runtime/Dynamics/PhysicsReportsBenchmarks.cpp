// One fixed step of 1000 boxes resting on a static floor, every box a BoxCollider on a Rigidbody
// whose game object has a component that counts "OnCollisionStay" (so every actor is in report
// group 2 and every resting pair is reported each step): through the physics manager (simulate,
// the contact recording, the write-back and the dispatch of 2000 messages) against the same
// boxes stepped with Bullet directly, without reports (one stepSimulation, reading the 1000
// transforms). The bodies never sleep, so that every iteration reports the same contacts.
#include "Runtime/Dynamics/PhysicsManager.h"

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <memory>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"

// Named, so that a batch of this folder's benchmarks keeps these apart from its neighbours'.
namespace PhysicsReportsBenchmark
{
const int kBoxCount = 1000;
const int kRowLength = 40;
const float kBoxStep = 0.02f;
const float kBoxHalfSize = 0.5f;
const Vector3f kFloorHalfSize(40.0f, 0.5f, 40.0f);

Vector3f BoxPosition(int index)
{
    // A grid with room between the boxes, each resting on the floor's top at y = 0.
    return Vector3f((float)(index % kRowLength) * 1.5f - 30.0f, kBoxHalfSize, (float)(index / kRowLength) * 1.5f - 20.0f);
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

// The engine's classes with the counter among them, its handler in the message tables (built
// again, as another benchmark may have built them without it).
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

template<class T>
T* AddComponent(Korva::GameObject& gameObject, int classID)
{
    T* component = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    component->Reset();
    gameObject.AddComponentInternal(component);
    return component;
}

Korva::GameObject* MakeGameObject(const Vector3f& position)
{
    Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    gameObject->Reset();
    AddComponent<Transform>(*gameObject, kTransformClassID);
    gameObject->Activate();
    gameObject->GetComponentT<Transform>()->SetPosition(position);
    return gameObject;
}

class ReportingWorldForBenchmark
{
public:
    ReportingWorldForBenchmark()
    {
        StartClassesWithCounter();
        if (GetTimeManagerPtr() == nullptr)
        {
            m_Time = static_cast<TimeManager*>(CreateGameManager(kTimeManagerClassID));
            SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        }
        GetTimeManager().SetFixedDeltaTime(kBoxStep);
        m_Physics = static_cast<PhysicsManager*>(CreateGameManager(kPhysicsManagerClassID));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Physics);
        m_Physics->AwakeFromLoad(kAwakeDefault);
        m_Physics->SetSleepVelocity(0.0f);
        m_Physics->SetSleepAngularVelocity(0.0f);

        Korva::GameObject* floor = MakeGameObject(Vector3f(0.0f, -kFloorHalfSize.y, 0.0f));
        AddComponent<BoxCollider>(*floor, kBoxColliderClassID)->SetSize(kFloorHalfSize * 2.0f);
        m_GameObjects.push_back(floor);
        for (int i = 0; i < kBoxCount; ++i)
        {
            Korva::GameObject* gameObject = MakeGameObject(BoxPosition(i));
            AddComponent<Rigidbody>(*gameObject, kRigidbodyClassID);
            AddComponent<BoxCollider>(*gameObject, kBoxColliderClassID);
            AddComponent<CollisionStayCounter>(*gameObject, CollisionStayCounter::kClassID);
            m_GameObjects.push_back(gameObject);
        }
    }

    ~ReportingWorldForBenchmark()
    {
        for (Korva::GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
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
    std::vector<Korva::GameObject*> m_GameObjects;
};

void PhysicsFixedStep1000ReportingBoxes_Manager(benchmark::State& state)
{
    ReportingWorldForBenchmark world;
    for (int i = 0; i < 10; ++i)
        world.Physics().FixedUpdate();
    CollisionStayCounter::s_Received = 0;
    for (auto _ : state)
        world.Physics().FixedUpdate();
    // Each resting box's pair reaches the box's counter once per step.
    state.counters["messages/step"] = state.iterations() != 0 ? (double)CollisionStayCounter::s_Received / (double)state.iterations() : 0.0;
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}
BENCHMARK(PhysicsFixedStep1000ReportingBoxes_Manager)->Unit(benchmark::kMicrosecond);

void PhysicsFixedStep1000ReportingBoxes_BulletDirect(benchmark::State& state)
{
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    world.getSolverInfo().m_numIterations = PhysicsManager::kDefaultSolverIterationCount;

    btBoxShape floorShape(btVector3(kFloorHalfSize.x, kFloorHalfSize.y, kFloorHalfSize.z));
    btRigidBody::btRigidBodyConstructionInfo floorInfo(0.0f, nullptr, &floorShape);
    floorInfo.m_startWorldTransform.setOrigin(btVector3(0.0f, -kFloorHalfSize.y, 0.0f));
    btRigidBody floor(floorInfo);
    world.addRigidBody(&floor);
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
    world.removeRigidBody(&floor);
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}
BENCHMARK(PhysicsFixedStep1000ReportingBoxes_BulletDirect)->Unit(benchmark::kMicrosecond);
}
