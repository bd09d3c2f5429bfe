// One fixed step of 1000 boxes resting on a floor, through the 2D manager's FixedUpdate (the
// Box2D step and the write-back of 1000 Transforms with their change messages), against
// b2World::Step on an identical world built with Box2D directly. The boxes never sleep, so that
// every iteration steps the same resting contacts, and each has the mass and inertia that the
// rigid body's mass policy gives it.
#include "Runtime/Physics2D/Physics2DManager.h"

#include <benchmark/benchmark.h>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <vector>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/Physics2DBenchmarkEnvironment.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
const int kBoxCount2D = 1000;
const float kStep2D = 0.02f;
const float kBoxHalfSize2D = 0.5f;
const int kVelocityIterations2D = 8;
const int kPositionIterations2D = 3;

b2Vec2 BoxPosition2D(int index)
{
    // A row with room between the boxes, each resting on the floor's top at y = 0.
    return b2Vec2((float)index * 1.5f, kBoxHalfSize2D);
}

b2Fixture* AddFloor(b2Body& body)
{
    b2PolygonShape floor;
    floor.SetAsBox(kBoxCount2D * 0.75f + 1.0f, 0.5f, b2Vec2(kBoxCount2D * 0.75f, -0.5f), 0.0f);
    return body.CreateFixture(&floor, 0.0f);
}

b2Fixture* AddBox(b2Body& body)
{
    b2PolygonShape box;
    box.SetAsBox(kBoxHalfSize2D, kBoxHalfSize2D);
    return body.CreateFixture(&box, 1.0f);
}

// The engine's classes, a time manager and 2D settings, and the boxes as game objects with a
// Transform and a never-sleeping Rigidbody2D each, their box fixtures put straight on the bodies
// (on the shared static body for the floor).
class Physics2DWorldForBenchmark
{
public:
    Physics2DWorldForBenchmark()
        : m_Environment(kStep2D)
    {
        m_Floor = AddFloor(*GetPhysicsGroundBody());
        for (int i = 0; i < kBoxCount2D; ++i)
        {
            const b2Vec2 position = BoxPosition2D(i);
            Rigidbody2D* body = MakeNeverSleepingBody2D(Vector3f(position.x, position.y, 0.0f), AddBox);
            m_GameObjects.push_back(body->GetGameObjectPtr());
        }
    }

    ~Physics2DWorldForBenchmark()
    {
        for (Korva::GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
        if (GetPhysicsGroundBody() != nullptr && m_Floor != nullptr)
            GetPhysicsGroundBody()->DestroyFixture(m_Floor);
    }

private:
    Physics2DBenchmarkEnvironment m_Environment;
    b2Fixture* m_Floor = nullptr;
    std::vector<Korva::GameObject*> m_GameObjects;
};

void Physics2DFixedStep1000Boxes_Box2DDirect(benchmark::State& state)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2BodyDef groundDefinition;
    AddFloor(*world.CreateBody(&groundDefinition));
    for (int i = 0; i < kBoxCount2D; ++i)
    {
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position = BoxPosition2D(i);
        definition.allowSleep = false;
        definition.angularDamping = 0.05f;
        AddBox(*world.CreateBody(&definition));
    }
    for (int i = 0; i < 10; ++i)
        world.Step(kStep2D, kVelocityIterations2D, kPositionIterations2D);
    for (auto _ : state)
    {
        world.Step(kStep2D, kVelocityIterations2D, kPositionIterations2D);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBoxCount2D);
}
BENCHMARK(Physics2DFixedStep1000Boxes_Box2DDirect)->Unit(benchmark::kMicrosecond);

void Physics2DFixedStep1000Boxes_Manager(benchmark::State& state)
{
    Physics2DWorldForBenchmark world;
    Physics2DManager& manager = *GetPhysics2DManager();
    for (int i = 0; i < 10; ++i)
        manager.FixedUpdate();
    for (auto _ : state)
        manager.FixedUpdate();
    state.SetItemsProcessed(state.iterations() * kBoxCount2D);
}
BENCHMARK(Physics2DFixedStep1000Boxes_Manager)->Unit(benchmark::kMicrosecond);
}
