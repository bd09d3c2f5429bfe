// Test support for particle systems: a fixture with the time manager, systems made on active
// game objects, frames run through the time manager's capture frame rate, gravity from a test
// physics interface, and systems reduced to one behaviour (no shape, no emission of their own).
#pragma once

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Camera/LightingTestFiles.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Tests/Framework/TestPhysics.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

#include <vector>

class ParticleSystemTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        m_WasWorldPlaying = IsWorldPlaying();
        m_SavedPhysics = GetIPhysics();
        SetIPhysics(nullptr);
        SetIsWorldPlaying(false);
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
        GetTimeManager().SetCaptureFramerate(10);
    }

    void TearDown() override
    {
        // A test that stopped between the stages leaves no job group open.
        ParticleSystem::SyncJobs();
        m_Files.Clear();
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kTimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        RendererFixture::TearDown();
        SetIsWorldPlaying(m_WasWorldPlaying);
        SetIPhysics(m_SavedPhysics);
        EXPECT_TRUE(GetParticleSystemManager().activeEmitters.empty());
    }

    // A system on an active game object with a transform; it plays on awake only while the world
    // is playing.
    ParticleSystem* MakeSystem(const char* name = "effect")
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        ParticleSystem* system = Make<ParticleSystem>(kParticleSystemClassID);
        system->Reset();
        gameObject->AddComponentInternal(system);
        gameObject->Activate();
        return system;
    }

    // A system that emits nothing on its own and starts its particles at the emitter heading
    // along +z, with a fixed seed and lifetimes long enough to outlive the test.
    ParticleSystem* MakePlainSystem(const char* name = "plain")
    {
        ParticleSystem* system = MakeSystem(name);
        system->GetShapeModule().enabled = false;
        system->GetEmissionModule().emissionData.rate.scalar = 0.0f;
        system->GetInitialModule().startLifetime.scalar = 100.0f;
        system->SetRandomSeed(131);
        system->GetInitialModule().ResetSeed(system->GetReadOnlyState());
        return system;
    }

    // A particle at rest at the origin that lives for lifetime seconds.
    static ParticleSystemParticle RestingParticle(float lifetime = 100.0f)
    {
        ParticleSystemParticle particle = ParticleSystemParticle();
        particle.lifetime = lifetime;
        particle.startLifetime = lifetime;
        particle.size = 1.0f;
        return particle;
    }

    static Transform& TransformOf(ParticleSystem& system) { return *system.GetGameObjectPtr()->GetComponentT<Transform>(); }

    // Gravity of the test physics, times the systems' modifiers.
    TestPhysics& InstallGravity(const Vector3f& gravity)
    {
        m_Physics.gravity = gravity;
        SetIPhysics(&m_Physics);
        return m_Physics;
    }

    // One frame of dt seconds: the clock, then the particle update from its begin to its end.
    void Frame(float dt)
    {
        AdvanceClock(dt);
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }

    // The frame clock moves by exactly dt: one captured frame of a second, scaled.
    static void AdvanceClock(float dt)
    {
        TimeManager& time = GetTimeManager();
        time.SetCaptureFramerate(1);
        time.SetTimeScale(dt);
        time.Update();
    }

    ParticleSystem* LoadFromFile(const DataFileBuilder& builder)
    {
        ParticleSystem* system = dynamic_cast<ParticleSystem*>(m_Files.LoadFirst(builder));
        EXPECT_NE(system, nullptr);
        return system;
    }

    // A readable mesh with one submesh of the topology over the given positions (and colours,
    // when given).
    Mesh* MakeMesh(const char* name, const std::vector<Vector3f>& positions, const std::vector<uint16_t>& indices, GfxPrimitiveType topology = kPrimitiveTriangles,
        const std::vector<ColorRGBA32>& colors = {})
    {
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        mesh->SetName(name);
        mesh->SetVertices(positions.data(), positions.size());
        if (!colors.empty())
            mesh->SetColors(colors.data(), colors.size());
        mesh->SetIndices(indices.data(), (unsigned int)indices.size(), 0, topology);
        return mesh;
    }

    const dynamic_array<ParticleSystem*>& Listed() const { return GetParticleSystemManager().activeEmitters; }

    LightingTestFiles m_Files { "ParticleSystem" };
    bool m_WasWorldPlaying = false;
    IPhysics* m_SavedPhysics = nullptr;
    TestPhysics m_Physics;
};
