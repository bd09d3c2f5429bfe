// What the 2D physics benchmarks run in: the engine's classes (so the 2D world exists), a time
// manager with the fixed step and 2D settings, each made only where the run has none yet and
// taken down again with the benchmark that made it.
#pragma once

#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

class Physics2DBenchmarkEnvironment
{
public:
    explicit Physics2DBenchmarkEnvironment(float fixedStep)
    {
        if (Korva::GameObject::GetMessageHandlerPtr() == nullptr)
            StartEngineClasses();
        if (GetPhysics2DWorld() == nullptr)
            InitializePhysics2DManager();
        if (GetTimeManagerPtr() == nullptr)
        {
            m_Time = static_cast<TimeManager*>(CreateGameManager(kTimeManagerClassID));
            SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        }
        GetTimeManager().SetFixedDeltaTime(fixedStep);
        if (GetPhysics2DSettingsPtr() == nullptr)
        {
            m_Settings = static_cast<Physics2DSettings*>(CreateGameManager(kPhysics2DSettingsClassID));
            SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, m_Settings);
        }
    }

    ~Physics2DBenchmarkEnvironment()
    {
        if (m_Settings != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
            DestroySingleObject(m_Settings);
        }
        if (m_Time != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
            DestroySingleObject(m_Time);
        }
    }

    Physics2DBenchmarkEnvironment(const Physics2DBenchmarkEnvironment&) = delete;
    Physics2DBenchmarkEnvironment& operator=(const Physics2DBenchmarkEnvironment&) = delete;

private:
    TimeManager* m_Time = nullptr;
    Physics2DSettings* m_Settings = nullptr;
};

// An active game object at the position with a Rigidbody2D that never sleeps (set before its body
// is made), one fixture added by addFixture, and the mass policy applied to it.
template<class AddFixture>
Rigidbody2D* MakeNeverSleepingBody2D(const Vector3f& position, AddFixture addFixture)
{
    Korva::GameObject* gameObject = MakeActiveGameObjectForTest(position);
    Rigidbody2D* body = static_cast<Rigidbody2D*>(Object::Produce(kRigidbody2DClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    body->Reset();
    body->SetSleepMode(kNeverSleep2D);
    gameObject->AddComponentInternal(body);
    addFixture(*body->GetBody());
    body->CalculateColliderBodyMass();
    return body;
}
