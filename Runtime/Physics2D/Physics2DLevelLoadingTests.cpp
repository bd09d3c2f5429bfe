// 2D physics over a data folder written by the data-file builder: the settings read from
// "mainData" give the world its gravity, a stored rigid body wakes with a body in the one world
// (asleep when stored so), and a replacing level load keeps the world while the old scene's bodies
// leave it.
#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "Runtime/Misc/LevelLoadingTestFixture.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
class Physics2DLevelLoading : public LoadingFixture
{
protected:
    // A root game object with a Transform at the position and a Rigidbody2D in the sleep mode,
    // stored at firstPathID and the two IDs after it.
    void AddBodyRoot(DataFileBuilder& builder, int firstPathID, const char* name, const Vector3f& position, int sleepMode)
    {
        Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Produce(kGameObjectClassID));
        gameObject->Reset();
        gameObject->SetName(name);
        Transform* transform = static_cast<Transform*>(Produce(kTransformClassID));
        transform->Reset();
        transform->SetLocalPosition(position);
        Rigidbody2D* body = static_cast<Rigidbody2D*>(Produce(kRigidbody2DClassID));
        body->Reset();
        body->SetSleepMode(sleepMode);
        Korva::GameObject::AddComponentInternal(*gameObject, *transform);
        Korva::GameObject::AddComponentInternal(*gameObject, *body);
        // Stored active; the body it makes meanwhile goes with it.
        gameObject->Activate();
        builder.MapInstanceID(gameObject->GetInstanceID(), 0, firstPathID);
        builder.MapInstanceID(transform->GetInstanceID(), 0, firstPathID + 1);
        builder.MapInstanceID(body->GetInstanceID(), 0, firstPathID + 2);
        builder.AddObject(firstPathID, *gameObject);
        builder.AddObject(firstPathID + 1, *transform);
        builder.AddObject(firstPathID + 2, *body);
        DestroyObjectHighLevel(gameObject, true);
    }

    // mainData (build settings naming two levels, 2D settings with a gravity of (0, -5), level
    // 0 with a body stored asleep) and level0 (one stored awake).
    void WriteGame()
    {
        {
            DataFileBuilder builder;
            AddStartSettings(builder, { "Assets/Start.scene", "Assets/Falling.scene" });
            Physics2DSettings* settings = static_cast<Physics2DSettings*>(Produce(kPhysics2DSettingsClassID));
            settings->Reset();
            settings->SetGravity(Vector2f(0.0f, -5.0f));
            builder.AddObject(3, *settings);
            DestroySingleObject(settings);
            AddBodyRoot(builder, 10, "Start Body", Vector3f(1.0f, 2.0f, 0.0f), kStartAsleep2D);
            ASSERT_TRUE(builder.WriteToFile("mainData"));
        }
        DataFileBuilder builder;
        AddBodyRoot(builder, 10, "Falling Body", Vector3f(3.0f, 4.0f, 0.0f), kStartAwake2D);
        ASSERT_TRUE(builder.WriteToFile("level0"));
    }

    static Rigidbody2D* OnlyRigidbody()
    {
        dynamic_array<Object*, alignof(Object*)> found(kMemTempAlloc);
        Object::FindObjectsOfType(kRigidbody2DClassID, &found, false);
        return found.size() == 1 ? static_cast<Rigidbody2D*>(found[0]) : nullptr;
    }
};
}

TEST_F(Physics2DLevelLoading, StoredBodiesLiveInTheOneWorldAcrossLevelLoads)
{
    b2World* world = GetPhysics2DWorld();
    ASSERT_NE(world, nullptr);
    WriteGame();
    ASSERT_EQ("", PlayerLoadGlobalManagers("mainData"));
    ASSERT_NE(GetPhysics2DSettingsPtr(), nullptr);
    EXPECT_EQ(GetPhysics2DSettingsPtr()->GetGravity(), Vector2f(0.0f, -5.0f));
    EXPECT_EQ(world->GetGravity(), b2Vec2(0.0f, -5.0f));

    ASSERT_TRUE(PlayerLoadFirstLevel());
    Rigidbody2D* asleep = OnlyRigidbody();
    ASSERT_NE(asleep, nullptr);
    ASSERT_NE(asleep->GetBody(), nullptr);
    EXPECT_EQ(asleep->GetBody()->GetPosition(), b2Vec2(1.0f, 2.0f));
    EXPECT_TRUE(asleep->IsSleeping()) << "stored to start asleep";
    EXPECT_EQ(world->GetBodyCount(), 2);

    LoadLevelNamed("Falling");

    EXPECT_EQ(GetPhysics2DWorld(), world);
    EXPECT_EQ(world->GetGravity(), b2Vec2(0.0f, -5.0f));
    Rigidbody2D* awake = OnlyRigidbody();
    ASSERT_NE(awake, nullptr);
    ASSERT_NE(awake->GetBody(), nullptr);
    EXPECT_EQ(awake->GetBody()->GetPosition(), b2Vec2(3.0f, 4.0f));
    EXPECT_FALSE(awake->IsSleeping());
    EXPECT_EQ(world->GetBodyCount(), 2) << "the old scene's body left the world";
}
