// 300 fixed steps of a hanging chain of 100 links, each hinged to the one before and the first
// to the world: built through Rigidbody2D and HingeJoint2D components and stepped by the 2D
// manager (the Box2D step and the write-back of 100 Transforms), against the same chain of
// revolute joints made with Box2D directly and stepped with b2World::Step. Every iteration starts
// from a freshly built, horizontal chain; the building is not timed.
#include "Runtime/Physics2D/HingeJoint2D.h"

#include <benchmark/benchmark.h>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>

#include <optional>
#include <vector>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/Physics2DBenchmarkEnvironment.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// Times the same hanging chain twice, once through engine components and once on bare Box2D, so
// the difference shows what the component layer costs. Both builders take positions from
// LinkPosition2D and the box from AddLink, and any change to one chain's setup has to be matched
// in the other for the comparison to hold. Building and teardown happen with the timer paused,
// inside std::optional objects that let each iteration choose when its chain dies.
const int kLinkCount2D = 100;
// 300 steps of 0.02 seconds simulate 6 seconds per iteration.
const int kChainSteps2D = 300;
const float kChainFixedStep2D = 0.02f;
// Half sizes, as SetAsBox takes them: a link is 1 by 0.25, an area of 0.25, so a density of 4
// gives the mass of 1.
const float kLinkHalfLength2D = 0.5f;
const float kLinkHalfWidth2D = 0.125f;
// The density that gives each link the rigid body's default mass of 1.
const float kLinkDensity2D = 1.0f / (4.0f * kLinkHalfLength2D * kLinkHalfWidth2D);
const float kLinkAngularDrag2D = 0.05f;
const int kChainVelocityIterations2D = 8;
const int kChainPositionIterations2D = 3;

// Centres lie at 0.5, 1.5, 2.5 and so on, so neighbouring ends meet and the first link's left end
// is at the origin. The joints start with no gap to correct.
b2Vec2 LinkPosition2D(int index)
{
    return b2Vec2((2.0f * (float)index + 1.0f) * kLinkHalfLength2D, 0.0f);
}

// Also passed as a callback to MakeNeverSleepingBody2D, so the signature has to suit both uses.
b2Fixture* AddLink(b2Body& body)
{
    b2PolygonShape box;
    box.SetAsBox(kLinkHalfLength2D, kLinkHalfWidth2D);
    return body.CreateFixture(&box, kLinkDensity2D);
}

class ComponentChain2D
{
public:
    ComponentChain2D()
    {
        Rigidbody2D* previous = nullptr;
        for (int i = 0; i < kLinkCount2D; ++i)
        {
            const b2Vec2 position = LinkPosition2D(i);
            Rigidbody2D* body = MakeNeverSleepingBody2D(Vector3f(position.x, position.y, 0.0f), AddLink);
            Korva::GameObject* gameObject = body->GetGameObjectPtr();
            HingeJoint2D* hinge = static_cast<HingeJoint2D*>(Object::Produce(kHingeJoint2DClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            // Reset comes before the setters, since it would clear the anchors and the connection.
            hinge->Reset();
            hinge->SetAnchor(Vector2f(-kLinkHalfLength2D, 0.0f));
            // The first link hangs from the world origin.
            hinge->SetConnectedAnchor(previous != nullptr ? Vector2f(kLinkHalfLength2D, 0.0f) : Vector2f(0.0f, 0.0f));
            hinge->SetConnectedBody(PPtr<Rigidbody2D>(previous));
            // Added last, when the hinge is fully set up. Until then it has no game object, so
            // SetConnectedBody's rebuild creates nothing.
            gameObject->AddComponentInternal(hinge);
            previous = body;
            m_GameObjects.push_back(gameObject);
        }
    }

    ~ComponentChain2D()
    {
        for (Korva::GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
    }

    // Counts the joints of the whole world, so any left over from an earlier iteration would show
    // up as well.
    int JointCount() const { return GetPhysics2DWorld()->GetJointCount(); }

private:
    std::vector<Korva::GameObject*> m_GameObjects;
};

void BuildBox2DChain(b2World& world)
{
    // A default definition gives a static body at the origin, the counterpart of the shared ground
    // body that the first component hinge uses.
    b2BodyDef groundDefinition;
    b2Body* previous = world.CreateBody(&groundDefinition);
    for (int i = 0; i < kLinkCount2D; ++i)
    {
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position = LinkPosition2D(i);
        // A sleeping chain would drop out of the solver and make later steps cheaper.
        definition.allowSleep = false;
        definition.angularDamping = kLinkAngularDrag2D;
        b2Body* body = world.CreateBody(&definition);
        AddLink(*body);
        b2RevoluteJointDef joint;
        // The link is body A and its predecessor body B, the same roles as in the component chain.
        joint.bodyA = body;
        joint.bodyB = previous;
        joint.localAnchorA.Set(-kLinkHalfLength2D, 0.0f);
        joint.localAnchorB = i == 0 ? b2Vec2(0.0f, 0.0f) : b2Vec2(kLinkHalfLength2D, 0.0f);
        // The motor stays off, so this does not move the chain; it equals the default torque
        // HingeJoint2D puts in its definition.
        joint.maxMotorTorque = 10000.0f;
        world.CreateJoint(&joint);
        previous = body;
    }
}

void Physics2DHingeChain100_Box2DDirect(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        std::optional<b2World> world;
        world.emplace(b2Vec2(0.0f, -9.81f));
        BuildBox2DChain(*world);
        state.ResumeTiming();
        for (int step = 0; step < kChainSteps2D; ++step)
            world->Step(kChainFixedStep2D, kChainVelocityIterations2D, kChainPositionIterations2D);
        // Makes the compiler treat the simulation's memory writes as observed.
        benchmark::ClobberMemory();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    // An item is one step, so the reported rate is steps per second, not chains.
    state.SetItemsProcessed(state.iterations() * kChainSteps2D);
}
BENCHMARK(Physics2DHingeChain100_Box2DDirect)->Unit(benchmark::kMillisecond);

void Physics2DHingeChain100_Components(benchmark::State& state)
{
    // Set up once, before the manager is fetched, and kept for all iterations; only the chain is
    // rebuilt.
    Physics2DBenchmarkEnvironment environment(kChainFixedStep2D);
    Physics2DManager& manager = *GetPhysics2DManager();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::optional<ComponentChain2D> chain;
        chain.emplace();
        // A joint that could not be created leaves its link loose without stopping the build, and
        // a shorter chain would give a misleading time.
        if (chain->JointCount() != kLinkCount2D)
            state.SkipWithError("the chain has not every joint");
        state.ResumeTiming();
        for (int step = 0; step < kChainSteps2D; ++step)
            manager.FixedUpdate();
        state.PauseTiming();
        chain.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kChainSteps2D);
}
BENCHMARK(Physics2DHingeChain100_Components)->Unit(benchmark::kMillisecond);
}
