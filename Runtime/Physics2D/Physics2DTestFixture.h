// Test support for 2D physics: every class started (so the 2D world and its manager exist), a
// time manager in slot 7 with a fixed step of 0.02 s and 2D settings in slot 16, game objects with
// a Transform and a Rigidbody2D (woken as an added component or as a loaded one), box, circle,
// edge and polygon colliders, fixtures put straight onto bodies, frames run through the player-loop slots as the
// player loop runs them, and stored forms taken through every transfer function and the data-file
// builder.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Framework/TestGameManagers.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/DataFileLoadTest.h"

class Physics2DFixture : public GameObjectFixture
{
protected:
    static constexpr float kFixedStep = 0.02f;

    void SetUp() override
    {
        GameObjectFixture::SetUp();
        m_Time = InstallTimeManagerForTest(kFixedStep);
        m_Settings = InstallGameManagerForTest<Physics2DSettings>(ManagerContext::kPhysics2DSettings, kPhysics2DSettingsClassID);
    }

    void TearDown() override
    {
        DestroyCreatedObjectsCollidersFirst();
        RemoveGameManagerForTest(ManagerContext::kPhysics2DSettings, m_Settings);
        RemoveGameManagerForTest(ManagerContext::kTimeManager, m_Time);
        GameObjectFixture::TearDown();
    }

    // Bodies leave the world before the classes clean up, colliders first: their game objects
    // are freed before them, and a touching pair must not ask a freed one whether it ended.
    void DestroyCreatedObjectsCollidersFirst()
    {
        for (const CreatedObject& created : m_Created)
            if (created.instanceID != 0 && Object::IDToPointerNoThreadCheck(created.instanceID) == created.object && IsDerivedFrom(created.object->GetClassID(), kCollider2DClassID))
                DestroySingleObject(created.object);
        DestroyCreatedObjects();
    }

    // Added to an active game object as a script's AddComponent adds it.
    Rigidbody2D* AddBody(Transform& transform)
    {
        return AddAsScript<Rigidbody2D>(transform, kRigidbody2DClassID);
    }

    Rigidbody2D* MakeBody(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        return AddBody(*MakeTransform(name, position, parent));
    }

    // As a scene loads it: the stored fields set first, then woken as loaded from disk.
    template<class Configure>
    Rigidbody2D* MakeLoadedBody(const char* name, const Vector3f& position, Configure configure)
    {
        Transform* transform = MakeTransform(name, position);
        Rigidbody2D* body = Make<Rigidbody2D>(kRigidbody2DClassID);
        body->Reset();
        configure(*body);
        Korva::GameObject::AddComponentInternal(*transform->GetGameObjectPtr(), *body);
        body->AwakeFromLoad(kAwakeLoadedFromDisk);
        return body;
    }

    BoxCollider2D* MakeBox(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        return AddAsScript<BoxCollider2D>(*MakeTransform(name, position, parent), kBoxCollider2DClassID);
    }

    CircleCollider2D* MakeCircle(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        return AddAsScript<CircleCollider2D>(*MakeTransform(name, position, parent), kCircleCollider2DClassID);
    }

    EdgeCollider2D* MakeEdge(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        return AddAsScript<EdgeCollider2D>(*MakeTransform(name, position, parent), kEdgeCollider2DClassID);
    }

    PolygonCollider2D* MakePolygon(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        return AddAsScript<PolygonCollider2D>(*MakeTransform(name, position, parent), kPolygonCollider2DClassID);
    }

    // Added as a script or the editor adds it (reset, fitted to the game object, woken), and kept
    // for the tear-down.
    template<class T>
    T* AddAsAdded(Korva::GameObject& gameObject, int classID)
    {
        std::string error;
        Korva::Component* component = AddComponent(gameObject, classID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error;
        if (component != nullptr)
            m_Created.push_back(component);
        return static_cast<T*>(component);
    }

    // A game object drawn by a mesh renderer over a mesh of these bounds, for added colliders to
    // fit themselves to.
    Korva::GameObject& MakeDrawnGameObject(const char* name, const AABB& bounds, const Vector3f& position)
    {
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        mesh->SetBounds(bounds);
        Korva::GameObject& drawn = *MakeTransform(name, position)->GetGameObjectPtr();
        static_cast<MeshFilter*>(AddNew(drawn, kMeshFilterClassID))->SetSharedMesh(mesh);
        AddAsAdded<Korva::Component>(drawn, kMeshRendererClassID);
        return drawn;
    }

    // Builds keep no fixture: every fixture of a rebuilt collider has the material's friction
    // again, while a live one keeps the mark.
    static constexpr float kLiveFixtureMark = 0.123f;
    static void MarkFixtures(const Collider2D& collider)
    {
        for (b2Fixture* fixture : collider.GetFixtures())
            fixture->SetFriction(kLiveFixtureMark);
    }
    static bool KeptMarkedFixtures(const Collider2D& collider)
    {
        if (collider.GetFixtures().empty())
            return false;
        for (b2Fixture* fixture : collider.GetFixtures())
            if (fixture->GetFriction() != kLiveFixtureMark)
                return false;
        return true;
    }

    // The stored fields every 2D collider begins with: no game object, enabled, no material, not a
    // trigger, each byte field padded to 4.
    static std::vector<uint8_t> StoredColliderBase(bool bigEndian)
    {
        std::vector<uint8_t> bytes;
        ObjectTransferTest::AppendInt(bytes, 0, bigEndian);
        ObjectTransferTest::AppendInt(bytes, 0, bigEndian);
        for (uint8_t value : { 1, 0, 0, 0 })
            bytes.push_back(value);
        ObjectTransferTest::AppendInt(bytes, 0, bigEndian);
        ObjectTransferTest::AppendInt(bytes, 0, bigEndian);
        for (uint8_t value : { 0, 0, 0, 0 })
            bytes.push_back(value);
        return bytes;
    }

    static Transform& TransformOf(Korva::Component& component) { return *component.GetGameObjectPtr()->GetComponentT<Transform>(); }

    static b2Fixture* AddBoxFixture(b2Body& body, float halfWidth, float halfHeight, float density = 1.0f, const b2Vec2& centre = b2Vec2(0.0f, 0.0f))
    {
        b2PolygonShape box;
        box.SetAsBox(halfWidth, halfHeight, centre, 0.0f);
        return body.CreateFixture(&box, density);
    }

    static b2Fixture* AddCircleFixture(b2Body& body, float radius, float density = 1.0f, const b2Vec2& centre = b2Vec2(0.0f, 0.0f))
    {
        b2CircleShape circle;
        circle.m_radius = radius;
        circle.m_p = centre;
        return body.CreateFixture(&circle, density);
    }

    static Physics2DManager& Manager() { return *GetPhysics2DManager(); }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            Manager().FixedUpdate();
    }

    // One frame of 1/framesPerSecond seconds through the 2D slots, in the player loop's order;
    // the number of fixed steps it ran.
    int RunFrame(int framesPerSecond)
    {
        m_Time->SetCaptureFramerate(framesPerSecond);
        m_Time->Update();
        int steps = 0;
        while (m_Time->StepFixedTime())
        {
            if (steps == 0)
                gPlayerLoopCallbacks.Physics2DResetInterpolatedTransformPosition();
            gPlayerLoopCallbacks.Physics2DFixedUpdate();
            ++steps;
        }
        gPlayerLoopCallbacks.Physics2DUpdate();
        return steps;
    }

    // Written and read back by the streamed reader (native and byte-swapped), by the tolerant
    // reader with the generated type tree, and through a data file in each byte order loaded by
    // the persistent manager; check sees each copy read.
    template<class T, class Check>
    void RoundTripThroughEveryTransferFunction(T& written, Check check)
    {
        const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(written);
        {
            T* read = Make<T>(T::GetClassIDStatic());
            EXPECT_TRUE(ObjectTransferTest::ReadObject<false>(*read, bytes));
            check(*read, "native");
        }
        {
            T* read = Make<T>(T::GetClassIDStatic());
            EXPECT_TRUE(ObjectTransferTest::ReadObject<true>(*read, ObjectTransferTest::WriteObject<true>(written)));
            check(*read, "byte-swapped");
        }
        {
            T* read = Make<T>(T::GetClassIDStatic());
            EXPECT_TRUE(ObjectTransferTest::ReadWithTree(*read, ObjectTransferTest::GenerateObjectTree(written), bytes));
            check(*read, "tolerant");
        }
        CheckLoadedFromDataFiles<T>(written, written.GetClassName(), [&](auto load, const std::string& byteOrder) {
            const std::string what = "data file, " + byteOrder;
            T* read = load();
            EXPECT_NE(read, nullptr) << what;
            if (read != nullptr)
                check(*read, what);
        });
    }

    TimeManager* m_Time = nullptr;
    Physics2DSettings* m_Settings = nullptr;
};
