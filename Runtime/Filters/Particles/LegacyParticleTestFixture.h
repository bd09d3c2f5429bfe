// Test support for the legacy particle components: the time and delayed-call managers, emitters
// made on active game objects with a Transform, and frames of an exact length run through the
// per-frame driver.
#pragma once

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/MeshParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Modules/ModuleRegistration.h"

inline void ExpectNearVector(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

class LegacyParticleTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        m_WasWorldPlaying = IsWorldPlaying();
        SetIsWorldPlaying(false);
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, CreateGameManager(kDelayedCallManagerClassID));
    }

    void TearDown() override
    {
        DestroyCreatedObjects();
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kTimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        RendererFixture::TearDown();
        SetIsWorldPlaying(m_WasWorldPlaying);
        EXPECT_TRUE(ParticleEmitter::GetActiveEmitters().empty());
    }

    // An emitter of the class on an active game object at the position; an animator is added
    // first when asked.
    template<class T>
    T* MakeEmitter(int classID, const Vector3f& position = Vector3f::zero, bool withAnimator = false)
    {
        Korva::GameObject* gameObject = MakeGameObject("effect");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetLocalPosition(position);
        gameObject->AddComponentInternal(transform);
        T* emitter = Make<T>(classID);
        emitter->Reset();
        gameObject->AddComponentInternal(emitter);
        if (withAnimator)
        {
            ParticleAnimator* animator = Make<ParticleAnimator>(kParticleAnimatorClassID);
            animator->Reset();
            gameObject->AddComponentInternal(animator);
        }
        gameObject->Activate();
        return emitter;
    }

    EllipsoidParticleEmitter* MakeEllipsoid(const Vector3f& position = Vector3f::zero, bool withAnimator = false)
    {
        return MakeEmitter<EllipsoidParticleEmitter>(kEllipsoidParticleEmitterClassID, position, withAnimator);
    }

    static ParticleAnimator* AnimatorOf(ParticleEmitter& emitter)
    {
        return static_cast<ParticleAnimator*>(emitter.GetGameObjectPtr()->QueryComponentImplementation(kParticleAnimatorClassID));
    }

    static Transform& TransformOf(ParticleEmitter& emitter) { return *emitter.GetGameObjectPtr()->GetComponentT<Transform>(); }

    // The frame clock moves by exactly dt: one captured frame of a second, scaled.
    static void AdvanceClock(float dt)
    {
        TimeManager& time = GetTimeManager();
        time.SetCaptureFramerate(1);
        time.SetTimeScale(dt);
        time.Update();
    }

    // One frame of dt seconds through the driver.
    static void Frame(float dt)
    {
        AdvanceClock(dt);
        ParticleEmitter::UpdateAllParticleSystems();
    }

    bool m_WasWorldPlaying = false;
};
