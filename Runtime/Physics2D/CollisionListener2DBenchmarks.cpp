// 300 fixed steps of a pile of 500 boxes dropped onto a floor and settling there: through the 2D
// manager, with the boxes as game objects with a Rigidbody2D and a BoxCollider2D (the step, the
// write-back, the contact filter and the listener's pair records with their messages after every
// step), against the same pile in a Box2D world without listener or filter. Both piles are built
// again, untimed, for every iteration, with the same bodies, mass data and fixture values; the
// counters show that both came to rest and how much of each run Box2D's step took.
#include "Runtime/Physics2D/CollisionListener2D.h"

#include <benchmark/benchmark.h>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <optional>
#include <vector>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DBenchmarkEnvironment.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
const int kPileColumns2D = 25;
const int kPileRows2D = 20;
const int kPileSteps2D = 300;
const float kPileStep2D = 0.02f;
const float kPileFloorHalfWidth2D = 30.0f;

// Columns apart from each other, boxes a little apart so that they fall into place.
b2Vec2 PileBoxPosition(int column, int row)
{
    return b2Vec2(((float)column - kPileColumns2D * 0.5f) * 1.5f, 0.5f + (float)row * 1.05f);
}

// How many of the pile's boxes are still moving at the end.
int AwakeBodies(const b2World& world)
{
    int awake = 0;
    for (const b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        awake += body->GetType() == b2_dynamicBody && body->IsAwake() ? 1 : 0;
    return awake;
}

// The engine's pile: a static floor collider and one game object per box.
class EnginePile
{
public:
    EnginePile()
    {
        m_Floor = MakeActiveGameObjectForTest(Vector3f(0.0f, -0.5f, 0.0f));
        AddResetComponentForTest<BoxCollider2D>(*m_Floor, kBoxCollider2DClassID)->SetSize(Vector2f(kPileFloorHalfWidth2D * 2.0f, 1.0f));
        for (int column = 0; column < kPileColumns2D; ++column)
            for (int row = 0; row < kPileRows2D; ++row)
            {
                const b2Vec2 position = PileBoxPosition(column, row);
                Korva::GameObject* box = MakeActiveGameObjectForTest(Vector3f(position.x, position.y, 0.0f));
                AddResetComponentForTest<Rigidbody2D>(*box, kRigidbody2DClassID);
                AddResetComponentForTest<BoxCollider2D>(*box, kBoxCollider2DClassID);
                m_Boxes.push_back(box);
            }
    }

    ~EnginePile()
    {
        for (Korva::GameObject* box : m_Boxes)
            DestroyObjectHighLevel(box);
        DestroyObjectHighLevel(m_Floor);
    }

    // What the engine gives each box's body, for the plain pile to copy.
    b2MassData BoxMassData() const
    {
        b2MassData data;
        m_Boxes.front()->GetComponentT<Rigidbody2D>()->GetBody()->GetMassData(&data);
        return data;
    }

private:
    Korva::GameObject* m_Floor;
    std::vector<Korva::GameObject*> m_Boxes;
};

// The plain pile: the same floor and boxes, the same body and fixture values.
class Box2DPile
{
public:
    explicit Box2DPile(const b2MassData& boxMass)
        : m_World(b2Vec2(0.0f, -9.81f))
    {
        b2BodyDef floorDefinition;
        floorDefinition.position.Set(0.0f, -0.5f);
        b2PolygonShape floor;
        floor.SetAsBox(kPileFloorHalfWidth2D, 0.5f);
        b2FixtureDef floorFixture;
        floorFixture.shape = &floor;
        floorFixture.friction = 0.4f;
        m_World.CreateBody(&floorDefinition)->CreateFixture(&floorFixture);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        b2FixtureDef boxFixture;
        boxFixture.shape = &box;
        boxFixture.friction = 0.4f;
        boxFixture.density = 1.0f;
        for (int column = 0; column < kPileColumns2D; ++column)
            for (int row = 0; row < kPileRows2D; ++row)
            {
                b2BodyDef definition;
                definition.type = b2_dynamicBody;
                definition.position = PileBoxPosition(column, row);
                definition.angularDamping = 0.05f;
                b2Body* body = m_World.CreateBody(&definition);
                body->CreateFixture(&boxFixture);
                body->SetMassData(&boxMass);
            }
    }

    b2World& World() { return m_World; }

private:
    b2World m_World;
};

void Physics2DPileOf500BoxesFor300Steps_Box2DDirect(benchmark::State& state)
{
    int awake = 0;
    double stepMilliseconds = 0.0;
    b2MassData boxMass;
    {
        Physics2DBenchmarkEnvironment environment(kPileStep2D);
        EnginePile pile;
        boxMass = pile.BoxMassData();
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        std::optional<Box2DPile> pile(std::in_place, boxMass);
        state.ResumeTiming();
        for (int i = 0; i < kPileSteps2D; ++i)
        {
            pile->World().Step(kPileStep2D, Physics2DSettings::kDefaultVelocityIterations, Physics2DSettings::kDefaultPositionIterations);
            stepMilliseconds += pile->World().GetProfile().step;
        }
        benchmark::ClobberMemory();
        state.PauseTiming();
        awake = AwakeBodies(pile->World());
        pile.reset();
        state.ResumeTiming();
    }
    state.counters["awake"] = (double)awake;
    state.counters["box2dStepMs"] = stepMilliseconds / (double)state.iterations();
    state.SetItemsProcessed(state.iterations() * kPileSteps2D);
}
BENCHMARK(Physics2DPileOf500BoxesFor300Steps_Box2DDirect)->Unit(benchmark::kMillisecond);

void Physics2DPileOf500BoxesFor300Steps_Manager(benchmark::State& state)
{
    Physics2DBenchmarkEnvironment environment(kPileStep2D);
    Physics2DManager& manager = *GetPhysics2DManager();
    size_t pairs = 0;
    int awake = 0;
    double stepMilliseconds = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::optional<EnginePile> pile(std::in_place);
        state.ResumeTiming();
        for (int i = 0; i < kPileSteps2D; ++i)
        {
            manager.FixedUpdate();
            stepMilliseconds += GetPhysics2DWorld()->GetProfile().step;
        }
        benchmark::ClobberMemory();
        state.PauseTiming();
        pairs = GetCollisionListener2D().GetPairs().size();
        awake = AwakeBodies(*GetPhysics2DWorld());
        pile.reset();
        state.ResumeTiming();
    }
    state.counters["pairs"] = (double)pairs;
    state.counters["awake"] = (double)awake;
    state.counters["box2dStepMs"] = stepMilliseconds / (double)state.iterations();
    state.SetItemsProcessed(state.iterations() * kPileSteps2D);
}
BENCHMARK(Physics2DPileOf500BoxesFor300Steps_Manager)->Unit(benchmark::kMillisecond);
}
