// Test support for the physics classes: every class started (so the physics manager's class has
// made its SDK and scenes), a physics manager in slot 9 and a time manager in slot 7 with a fixed
// step of 0.02 s, and game objects with a Transform and a Rigidbody, alone or in hierarchies,
// with colliders added as a game would add them, or kit shapes put straight onto the actors.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxShape.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/TimeManager.h"
#include "Tests/Framework/TestGameManagers.h"
#include "Tests/Framework/TestLogCapture.h"

inline void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectNear(const Vector2f& actual, const Vector2f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The physics manager in slot 9, woken as the player wakes it.
inline PhysicsManager* InstallPhysicsManagerForTest()
{
    PhysicsManager* physics = InstallGameManagerForTest<PhysicsManager>(ManagerContext::kPhysicsManager, kPhysicsManagerClassID);
    physics->AwakeFromLoad(kAwakeDefault);
    return physics;
}

class PhysicsFixture : public GameObjectFixture
{
protected:
    static constexpr float kFixedStep = 0.02f;

    void SetUp() override
    {
        GameObjectFixture::SetUp();
        m_Time = InstallTimeManagerForTest(kFixedStep);
        m_Physics = InstallPhysicsManagerForTest();
    }

    void TearDown() override
    {
        // Bodies leave their scenes before the manager and the kit go.
        DestroyCreatedObjects();
        RemoveGameManagerForTest(ManagerContext::kPhysicsManager, m_Physics);
        RemoveGameManagerForTest(ManagerContext::kTimeManager, m_Time);
        GameObjectFixture::TearDown();
    }

    Rigidbody* AddBody(Transform& transform)
    {
        return AddAsScript<Rigidbody>(transform, kRigidbodyClassID);
    }

    Rigidbody* MakeBody(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        return AddBody(*MakeTransform(name, position, parent));
    }

    // Stands for a script component: it wants the message groups the test gives it.
    static void WantMessages(Korva::GameObject& gameObject, ProbeComponent& probe, uint32_t messages)
    {
        probe.wantedMessages = messages;
        gameObject.SetSupportedMessagesDirty();
        gameObject.GetSupportedMessagesRecalculate();
    }

    template<class T>
    T* AddCollider(Transform& transform, int classID)
    {
        return AddAsScript<T>(transform, classID);
    }

    template<class T>
    T* MakeCollider(const char* name, int classID, const Vector3f& position, Transform* parent = nullptr)
    {
        return AddCollider<T>(*MakeTransform(name, position, parent), classID);
    }

    static Transform& TransformOf(Korva::Component& component) { return *component.GetGameObjectPtr()->GetComponentT<Transform>(); }

    static NxShape* AddBox(NxActor& actor, const Vector3f& halfSize, int group = 0)
    {
        NxBoxShapeDesc box;
        box.dimensions = halfSize;
        box.group = (NxCollisionGroup)group;
        return actor.createShape(box);
    }

    // A static plane at y = 0 in the main scene, as a static collider's actor.
    static NxActor* MakeGround()
    {
        NxPlaneShapeDesc plane;
        NxActorDesc desc;
        desc.shapes.push_back(&plane);
        return GetDynamicsScene()->createActor(desc);
    }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            m_Physics->FixedUpdate();
    }

    // Physic materials made and woken one after another until one has at least the kit index.
    PhysicMaterial* MakeMaterialOfIndex(int index)
    {
        PhysicMaterial* material = nullptr;
        for (int i = 0; i < 2 * index + 10 && (material == nullptr || material->GetMaterialIndex() < index); ++i)
        {
            material = Make<PhysicMaterial>(kPhysicMaterialClassID);
            material->Reset();
            material->AwakeFromLoad(kAwakeDefault);
        }
        return material;
    }

    TimeManager* m_Time = nullptr;
    PhysicsManager* m_Physics = nullptr;
};
