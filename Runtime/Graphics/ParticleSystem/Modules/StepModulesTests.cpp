// Tests of the modules that run in the simulation step: velocity over lifetime (stepped and in
// closed form), force, the wind zones of the external-forces module, the velocity clamp, and
// the two rotation modules; with the per-module seed constants and the spaces they convert
// between.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleModuleTestCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemTestFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Terrain/WindZone.h"

namespace
{
typedef AnimationCurve::Keyframe Key;

Matrix4x4f RotationAboutZ(float degrees)
{
    // A quaternion holds the sine and cosine of half the angle, hence 360 and not 180 in the
    // conversion to radians. For 90 degrees half is about 0.785, so z and w are both about 0.707.
    const float half = degrees * 3.14159265f / 360.0f;
    Matrix4x4f matrix;
    matrix.SetTR(Vector3f::zero, Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half)));
    return matrix;
}

// The tolerance applies to each axis on its own, not to the distance between the vectors. These
// are non-fatal expectations, so one call can report all three axes, each with the text of what.
void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The settings, run-time state and particles a module call is handed.
struct ModuleRun
{
    // The default transform is the identity, for which world and local space coincide. A test of
    // space conversion therefore has to pass a turned matrix, or a missing conversion would go
    // unnoticed.
    ModuleRun(bool worldSimulation, const Matrix4x4f& localToWorld = Matrix4x4f::identity)
    {
        // Simulating in the world is stored as its opposite: a system that moves with its
        // transform keeps its particles in local space.
        readOnly.moveWithTransform = !worldSimulation;
        state.localToWorld = localToWorld;
        // The two matrices must stay inverses of each other, because modules convert in either
        // direction: the velocity test needs local to world, the force test world to local. Code
        // that changes localToWorld later has to redo this line.
        InvertMatrix4x4_General3D(localToWorld.m_Data, state.worldToLocal.m_Data);
    }

    // A particle at position with velocity, age into a life of lifetime, of the given seed.
    size_t Add(const Vector3f& position, const Vector3f& velocity, float lifetime, float age, uint32_t seed)
    {
        ParticleSystemParticle particle = ParticleSystemParticle();
        particle.position = position;
        particle.velocity = velocity;
        particle.startLifetime = lifetime;
        // The lifetime field counts down the time that is left, so the age is startLifetime minus
        // lifetime. A life of 2 at age 0.5 stores 1.5, which gives a normalized age of (2 - 1.5) /
        // 2 = 0.25.
        particle.lifetime = lifetime - age;
        particle.randomSeed = seed;
        particle.size = 1.0f;
        particles.AddParticle(particle);
        // The new particle is the last one, so its index is the count less one. Tests that add
        // particles in a loop rely on this order to match entry i with its seed or speed.
        return particles.array_size() - 1;
    }

    size_t Count() const { return particles.array_size(); }

    ParticleSystemReadOnlyState readOnly;
    ParticleSystemState state;
    ParticleSystemParticles particles;
};

// A wind zone as another writer stores it: the behaviour's fields, then the six settings in
// order, with no alignment after them.
struct StoredWindZone
{
    // The order, types and names of these fields are the stored layout that the zone must read
    // back. The float values differ from each other and from a new zone's defaults, so a skipped
    // or swapped setting shows up, and they are exact in binary, so the test can compare with
    // equality.
    PPtr<Korva::GameObject> m_GameObject;
    uint8_t m_Enabled = 1;
    int32_t m_Mode = 1;
    float m_Radius = 7.5f;
    float m_WindMain = 3.0f;
    float m_WindTurbulence = 0.25f;
    float m_WindPulseMagnitude = 2.0f;
    float m_WindPulseFrequency = 0.125f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_GameObject);
        TRANSFER(m_Enabled);
        // The enabled flag takes a single byte, so the stream is padded here before the four-byte
        // mode. Without it the mode and everything after it would sit at other offsets than the
        // reader expects.
        transfer.Align();
        TRANSFER(m_Mode);
        TRANSFER(m_Radius);
        TRANSFER(m_WindMain);
        TRANSFER(m_WindTurbulence);
        TRANSFER(m_WindPulseMagnitude);
        TRANSFER(m_WindPulseFrequency);
    }
};

// The trapezoid rule over [0, t] of the keyframe curve, for curves without closed forms.
float Integrate(const MinMaxCurve& curve, float t)
{
    // The slices are narrow enough for the 2e-3 tolerance of the test that uses this. Each slice
    // adds the mean of its two end values times its width.
    const int steps = 4000;
    float sum = 0.0f;
    for (int i = 0; i < steps; ++i)
    {
        const float a = t * (float)i / steps, b = t * (float)(i + 1) / steps;
        sum += (curve.maxCurve.Evaluate(a) + curve.maxCurve.Evaluate(b)) * 0.5f * (b - a);
    }
    // The keyframes are summed unscaled and the curve's scalar is applied once at the end, which
    // is equal because it is a constant factor.
    return sum * curve.scalar;
}
}

// ---- velocity over lifetime ----

TEST(VelocityModule, ConstantCurvesAddTheirVectorEachStepTurnedIntoTheSimulationSpace)
{
    VelocityModule module;
    module.x = ConstantCurve(0.0f);
    module.y = ConstantCurve(1.0f);
    module.z = ConstantCurve(0.0f);

    // Equal spaces: exactly the vector, whatever the transform.
    ModuleRun equal(false, RotationAboutZ(30.0f));
    equal.Add(Vector3f::zero, Vector3f::zero, 2.0f, 0.5f, 7);
    module.Update(equal.readOnly, equal.state, equal.particles, 0, 1);
    // Exact equality is right here: with both spaces the same, the 30 degree transform must not
    // touch the vector at all. The turned case below goes through a matrix built from sines and
    // cosines and so needs a tolerance.
    EXPECT_EQ(equal.particles.animatedVelocity[0], Vector3f(0.0f, 1.0f, 0.0f));

    // A local module in a world-space system: the emitter's up vector, turned 90 degrees to -x.
    ModuleRun turned(true, RotationAboutZ(90.0f));
    turned.Add(Vector3f::zero, Vector3f::zero, 2.0f, 0.5f, 7);
    module.Update(turned.readOnly, turned.state, turned.particles, 0, 1);
    ExpectVectorNear(turned.particles.animatedVelocity[0], Vector3f(-1.0f, 0.0f, 0.0f), 1e-6f, "turned");
}

TEST(VelocityModule, RandomCurvesKeepEachParticlesFactorsForLifeAndManyKeysUseKeySearch)
{
    ModuleRun run(true);
    const uint32_t seeds[] = { 1, 99, 123456789u };
    for (uint32_t seed : seeds)
        run.Add(Vector3f::zero, Vector3f::zero, 2.0f, 0.25f, seed);
    VelocityModule module;
    // The first value is the curve at a factor of 1 and the second the curve at 0, so the expected
    // speed is 4 times the factor. Both curves are flat, which leaves the factor as the one thing
    // that could change the result as the particle ages.
    module.x = RandomFlatCurves(4.0f, 0.0f);
    module.y = RandomFlatCurves(4.0f, 0.0f);
    module.z = RandomFlatCurves(4.0f, 0.0f);
    // The three curves share one evaluation mode. All of them are random with an optimized form
    // here, so this pins the random polynomial path before its results are checked.
    ASSERT_EQ(GetCurveEvalMode(module.x, module.y, module.z), kCurveEvalPolynomialRandom);
    for (int step = 0; step < 2; ++step)
    {
        // Update adds into the animated velocity. Without clearing it, the second pass would see
        // twice the expected value.
        run.particles.animatedVelocity[0] = run.particles.animatedVelocity[1] = run.particles.animatedVelocity[2] = Vector3f::zero;
        // Older particles draw the same factors.
        for (size_t i = 0; i < run.Count(); ++i)
            run.particles.lifetime[i] -= 0.1f;
        module.Update(run.readOnly, run.state, run.particles, 0, run.Count());
        for (size_t i = 0; i < run.Count(); ++i)
        {
            // Draws 1, 2 and 3 of the particle seed plus 0xE0FBD834 blend x, y and z.
            Rand random(seeds[i] + 0xE0FBD834u);
            // The draws must come in the order x, y, z. Declarators in one declaration are
            // evaluated from left to right, so putting them on one line keeps that order; as
            // arguments of a single call they would have none.
            const float fx = Rand::GetFloatFromInt(random.Get()), fy = Rand::GetFloatFromInt(random.Get()), fz = Rand::GetFloatFromInt(random.Get());
            ExpectVectorNear(run.particles.animatedVelocity[i], Vector3f(4.0f * fx, 4.0f * fy, 4.0f * fz), 1e-5f, "random blend");
        }
    }

    // Four keys have no optimized form: key search in the step, the general form in closed form.
    const Key keys[4] = { Key(0.0f, 0.0f), Key(0.3f, 2.0f), Key(0.6f, -1.0f), Key(1.0f, 3.0f) };
    VelocityModule keyed;
    keyed.x.minMaxState = kMinMaxStateCurve;
    keyed.x.maxCurve.Assign(keys, keys + 4);
    keyed.x.BuildOptimizedCurves();
    keyed.y = ConstantCurve(0.0f);
    keyed.z = ConstantCurve(0.0f);
    ASSERT_FALSE(keyed.x.optimizedValid);
    // One curve without an optimized form moves all three axes to key search, even though y and z
    // are constants.
    ASSERT_EQ(GetCurveEvalMode(keyed.x, keyed.y, keyed.z), kCurveEvalKeyframes);
    ModuleRun one(true);
    one.Add(Vector3f::zero, Vector3f::zero, 2.0f, 0.9f, 5);
    // The normalized age of the particle added above: 0.9 s into a life of 2 s is 0.45.
    const float t = 0.45f;
    keyed.Update(one.readOnly, one.state, one.particles, 0, 1);
    EXPECT_FLOAT_EQ(one.particles.animatedVelocity[0].x, keyed.x.maxCurve.Evaluate(t));
    // The closed form adds the current curve value into the animated velocity too, so the value
    // left by the step has to go first.
    one.particles.animatedVelocity[0] = Vector3f::zero;
    keyed.UpdateProcedural(one.readOnly, one.state, one.particles);
    // The integral runs over normalized age, so it is multiplied by the lifetime of 2 to give a
    // distance. The tolerance covers the difference between the closed form and the numeric sum.
    EXPECT_NEAR(one.particles.position[0].x, 2.0f * Integrate(keyed.x, t), 2e-3f);
    EXPECT_FLOAT_EQ(one.particles.animatedVelocity[0].x, keyed.x.maxCurve.Evaluate(t));
}

TEST_F(ParticleSystemTest, ALinearVelocityCurveMovesByItsIntegralSteppedAndInClosedForm)
{
    // x = a + b·t over a life of L moves a particle by L·(a·t + b·t²/2).
    const float a = 1.0f, b = 2.0f, life = 2.0f;
    // Both systems are built by the same function, so they differ only in how they are advanced. A
    // single burst of one particle at time 0 with no start speed leaves the velocity module as the
    // source of its movement.
    const auto makeMoving = [&](const char* name) {
        ParticleSystem* system = MakePlainSystem(name);
        ParticleSystemEmissionData& emission = system->GetEmissionModule().emissionData;
        emission.m_BurstCount = 1;
        emission.time[0] = 0.0f;
        emission.cnt[0] = 1;
        system->SetStartSpeed(0.0f);
        system->SetStartLifeTime(life);
        VelocityModule& velocity = system->GetVelocityModule();
        velocity.enabled = true;
        velocity.x = LinearCurve(a, b);
        velocity.y = ConstantCurve(0.0f);
        velocity.z = ConstantCurve(0.0f);
        return system;
    };
    // With a = 1, b = 2 and a life of 2, an age of 1 gives t = 0.5 and a distance of 2 × (0.5 +
    // 0.25) = 1.5.
    const auto expected = [&](float age) { const float t = age / life; return life * (a * t + b * t * t * 0.5f); };

    ParticleSystem* closedForm = makeMoving("closed form");
    // Guards the premise of the test: if the system did not support the closed form, the tight
    // tolerance below would be applied to a stepped result.
    ASSERT_TRUE(closedForm->GetState().supportsProcedural);
    closedForm->Simulate(1.0f, true);
    ASSERT_EQ(closedForm->GetParticleCount(), 1);
    const ParticleSystemParticles& exact = closedForm->GetParticles();
    // The age is read back from the particle and not taken to be the simulated second, so the
    // expected distance fits the age it was really given.
    const float age = exact.startLifetime[0] - exact.lifetime[0];
    EXPECT_NEAR(exact.position[0].x, expected(age), 1e-4f);

    // Stepped, each step moves by the value at its start: off by at most the curve's rise over
    // one step for the whole age.
    ParticleSystem* stepped = makeMoving("stepped");
    // Clearing the flag before Simulate makes the same setup run step by step, through Update in
    // place of UpdateProcedural.
    stepped->GetState().supportsProcedural = false;
    stepped->Simulate(1.0f, true);
    ASSERT_EQ(stepped->GetParticleCount(), 1);
    const float h = GetTimeManager().GetFixedDeltaTime();
    // The velocity rises by b / life = 1 per second, so a step of 0.02 s, for example, allows an
    // error of 0.02 at age 1. Sampling at the start of each step falls short by about half of
    // that, which leaves room for rounding.
    EXPECT_NEAR(stepped->GetParticles().position[0].x, expected(age), b / life * h * age);
    EXPECT_NE(stepped->GetParticles().animatedVelocity[0], Vector3f::zero);

    // Switched off, nothing adds into the animated velocity, which every step clears.
    stepped->GetVelocityModule().enabled = false;
    // The particle is about 1.1 s into its life of 2 s after this, so entry 0 is still there to be
    // read.
    stepped->Simulate(0.1f, false);
    EXPECT_EQ(stepped->GetParticles().animatedVelocity[0], Vector3f::zero);
}

// ---- force ----

TEST(ForceModule, WorldForcesPushLocalSystemsInTheirOwnFrameAndModesFollowTheCurves)
{
    // (0, -10, 0) in the world on a system simulated locally, turned 180 degrees about z.
    ForceModule module;
    module.inWorldSpace = true;
    module.x = ConstantCurve(0.0f);
    module.y = ConstantCurve(-10.0f);
    module.z = ConstantCurve(0.0f);
    ModuleRun local(false, RotationAboutZ(180.0f));
    local.Add(Vector3f::zero, Vector3f::zero, 2.0f, 0.5f, 3);
    // The inverse of a 180 degree turn takes (0, -10, 0) to (0, 10, 0), and a step of 0.1 s turns
    // that into a velocity of 1 along +y.
    module.Update(local.readOnly, local.state, local.particles, 0, 1, 0.1f);
    ExpectVectorNear(local.particles.velocity[0], Vector3f(0.0f, 1.0f, 0.0f), 1e-5f, "towards local +y");

    // x and y random with z constant: the polynomial mode, so x and y take their max forms.
    ForceModule mixed;
    mixed.x = RandomFlatCurves(3.0f, 1.0f);
    mixed.y = RandomFlatCurves(5.0f, -5.0f);
    mixed.z = ConstantCurve(2.0f);
    // The constant z is not random, and the mode is shared, so the random blend is off for all
    // axes. The expected velocities are the maxima 3, 5 and 2 times the step of 0.5, the same for
    // both seeds.
    ASSERT_EQ(GetCurveEvalMode(mixed.x, mixed.y, mixed.z), kCurveEvalPolynomial);
    ModuleRun run(true);
    run.Add(Vector3f::zero, Vector3f::zero, 2.0f, 0.5f, 11);
    run.Add(Vector3f::zero, Vector3f::zero, 2.0f, 0.5f, 4242);
    mixed.Update(run.readOnly, run.state, run.particles, 0, 2, 0.5f);
    for (size_t i = 0; i < 2; ++i)
        ExpectVectorNear(run.particles.velocity[i], Vector3f(1.5f, 2.5f, 1.0f), 1e-5f, "max forms");

    // All random: each axis blends by its draw of the seed plus 0x12460F3B.
    ForceModule random;
    random.x = RandomFlatCurves(3.0f, 1.0f);
    random.y = RandomFlatCurves(5.0f, -5.0f);
    random.z = RandomFlatCurves(1.0f, 0.0f);
    ModuleRun drawn(true);
    drawn.Add(Vector3f::zero, Vector3f::zero, 2.0f, 0.5f, 77);
    // A step of 1 s makes the velocity gained equal to the force, so the drawn factors can be
    // checked directly: x runs from 1 to 3, y from -5 to 5 and z from 0 to 1.
    random.Update(drawn.readOnly, drawn.state, drawn.particles, 0, 1, 1.0f);
    const Vector3f factors = GenerateRandom3(77 + 0x12460F3Bu);
    ExpectVectorNear(drawn.particles.velocity[0], Vector3f(1.0f + 2.0f * factors.x, -5.0f + 10.0f * factors.y, factors.z), 1e-5f, "drawn");
}

TEST(ForceModule, TheClosedFormAddsTheIntegralTimesTheLifeAndTheDoubleIntegralTimesItsSquare)
{
    // These give t = 0.375, an x velocity of 4 × (-0.375 + 0.2109) = -0.656 and an x offset of 16
    // × (-0.0703 + 0.0264) = -0.703. Each integration over normalized age brings one factor of the
    // life, hence its square in the position.
    const float a = -1.0f, b = 3.0f, life = 4.0f, age = 1.5f;
    ForceModule module;
    module.x = LinearCurve(a, b);
    module.y = ConstantCurve(2.0f);
    module.z = ConstantCurve(0.0f);
    ModuleRun run(true);
    run.Add(Vector3f::zero, Vector3f::zero, life, age, 9);
    module.UpdateProcedural(run.readOnly, run.state, run.particles);
    const float t = age / life;
    EXPECT_NEAR(run.particles.velocity[0].x, life * (a * t + b * t * t / 2.0f), 1e-4f);
    EXPECT_NEAR(run.particles.position[0].x, life * life * (a * t * t / 2.0f + b * t * t * t / 6.0f), 1e-4f);
    EXPECT_NEAR(run.particles.velocity[0].y, 2.0f * age, 1e-4f);
    // Half the constant force of 2 times the age squared, so the 2 cancels: 1.5 × 1.5 = 2.25.
    EXPECT_NEAR(run.particles.position[0].y, age * age, 1e-4f);

    // The bounds reach the double integral over the whole life times its square.
    MinMaxAABB reach;
    module.CalculateProceduralBounds(reach, Matrix4x4f::identity, life);
    EXPECT_NEAR(reach.m_Max.y, 2.0f * 0.5f * life * life, 1e-3f);
    // The two terms cancel, -0.5 + 0.5, so the upper x bound is 0. The particle is pulled to
    // negative x during its life and is back at its start at the end, so 0 is also the largest x
    // it reaches.
    EXPECT_NEAR(reach.m_Max.x, life * life * (a / 2.0f + b / 6.0f), 1e-3f);
}

TEST(ForceModule, RandomizingPerFrameDrawsFromTheModulesOwnGenerator)
{
    ForceModule module;
    module.randomizePerFrame = true;
    module.x = RandomFlatCurves(1.0f, 0.0f);
    module.y = ConstantCurve(0.0f);
    module.z = ConstantCurve(0.0f);
    ModuleRun run(true);
    // Both particles have the same seed. Factors taken from the seed would be equal, so different
    // results show that they come from the running generator.
    run.Add(Vector3f::zero, Vector3f::zero, 2.0f, 0.5f, 1);
    run.Add(Vector3f::zero, Vector3f::zero, 2.0f, 0.5f, 1);
    // A default-constructed generator has to start in the same state as the one inside a new
    // module. That lets the test replay the module's draws.
    Rand expected;
    module.Update(run.readOnly, run.state, run.particles, 0, 2, 1.0f);
    // Three draws per particle, the generator running on from one particle to the next.
    for (size_t i = 0; i < 2; ++i)
    {
        const float fx = expected.GetFloat();
        // The draws for y and z are spent although those curves are constant. Leaving them out
        // would shift the x factor of the second particle. Unlike the mixed case without per-frame
        // randomizing, a random x next to constant axes is blended here.
        expected.GetFloat();
        expected.GetFloat();
        EXPECT_FLOAT_EQ(run.particles.velocity[i].x, fx) << i;
    }
}

// ---- wind ----

class ExternalForcesTest : public ParticleSystemTest
{
protected:
    WindZone& MakeZone(const Vector3f& position, int mode, float radius, float strength)
    {
        Korva::GameObject* gameObject = MakeGameObject("wind");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        WindZone* zone = Make<WindZone>(kWindZoneClassID);
        gameObject->AddComponentInternal(zone);
        transform->SetPosition(position);
        zone->m_Mode = mode;
        zone->m_Radius = radius;
        zone->m_WindMain = strength;
        // No pulse: the force is the main strength.
        zone->m_WindPulseMagnitude = 0.0f;
        // Being in the manager's list is what lets AllocateAndCache find the zone. The zone's
        // settings are taken when the cache is filled, so a test may still change them after this
        // call.
        zone->AddToManager();
        return *zone;
    }

    void TearDown() override
    {
        // The manager is a single instance shared by the tests, so zones left in its list would
        // act on the next one. The list-order test also asserts that it starts empty.
        WindManager::GetInstance().GetList().clear();
        ParticleSystemTest::TearDown();
    }
};

TEST_F(ExternalForcesTest, ASphericalZonePullsTowardsItsCentreFadingToNothingAtItsRadius)
{
    MakeZone(Vector3f::zero, kWindZoneSpherical, 10.0f, 2.0f);
    ModuleRun run(true);
    run.Add(Vector3f(5.0f, 0.0f, 0.0f), Vector3f::zero, 2.0f, 0.5f, 1);
    run.Add(Vector3f(0.0f, 10.0f, 0.0f), Vector3f::zero, 2.0f, 0.5f, 1);
    run.Add(Vector3f(0.0f, 0.0f, -12.0f), Vector3f::zero, 2.0f, 0.5f, 1);
    run.Add(Vector3f::zero, Vector3f::zero, 2.0f, 0.5f, 1);
    // ModuleRun does not work out bounds from the particles, so the test sets them. Update skips a
    // spherical zone that these bounds do not touch, whatever the particle positions are.
    run.state.minMaxAABB = MinMaxAABB(Vector3f(-12.0f, -12.0f, -12.0f), Vector3f(12.0f, 12.0f, 12.0f));
    ExternalForcesModule module;
    // The cache has to be filled before Update, which applies the cached zones and not the live
    // list. Each AllocateAndCache here is paired with a FreeCache.
    module.AllocateAndCache(run.readOnly, run.state);
    ASSERT_EQ(run.state.numCachedForces, 1);
    const float dt = 0.1f;
    module.Update(run.readOnly, run.state, run.particles, 0, run.Count(), dt);
    // At half the radius the strength is 1 - (5 / 10)² = 0.75 of the full 2, where a linear fade
    // would give 0.5. Over 0.1 s this is a velocity of -0.15, towards the centre.
    ExpectVectorNear(run.particles.velocity[0], Vector3f(-2.0f * 0.75f * dt, 0.0f, 0.0f), 1e-6f, "5 units out");
    EXPECT_EQ(run.particles.velocity[1], Vector3f::zero) << "at the radius";
    EXPECT_EQ(run.particles.velocity[2], Vector3f::zero) << "beyond the radius";
    EXPECT_EQ(run.particles.velocity[3], Vector3f::zero) << "at the centre";

    // Bounds that the sphere misses: the zone is skipped.
    run.state.minMaxAABB = MinMaxAABB(Vector3f(50.0f, 50.0f, 50.0f), Vector3f(60.0f, 60.0f, 60.0f));
    module.Update(run.readOnly, run.state, run.particles, 0, run.Count(), dt);
    // The velocity is the same as after the first update. Had the zone been applied again, it
    // would have doubled to -0.3.
    ExpectVectorNear(run.particles.velocity[0], Vector3f(-2.0f * 0.75f * dt, 0.0f, 0.0f), 1e-6f, "skipped");

    module.FreeCache(run.state);
    EXPECT_EQ(run.state.numCachedForces, 0);
    EXPECT_EQ(run.state.cachedForces, nullptr);
}

TEST_F(ExternalForcesTest, AZoneWithoutRadiusAppliesNothingAndDirectionalZonesBlowAlongTheirAxis)
{
    MakeZone(Vector3f::zero, kWindZoneSpherical, 0.0f, 2.0f);
    // The particle is 100 units away from a zone of radius 1 and is still pushed: position and
    // radius do not count for a directional zone.
    WindZone& directional = MakeZone(Vector3f(100.0f, 0.0f, 0.0f), kWindZoneDirectional, 1.0f, 3.0f);
    // Turned 90 degrees about y: its forward axis is +x.
    directional.GetGameObjectPtr()->GetComponentT<Transform>()->SetRotation(Quaternionf(0.0f, std::sin(3.14159265f / 4.0f), 0.0f, std::cos(3.14159265f / 4.0f)));
    ModuleRun run(true);
    run.Add(Vector3f::zero, Vector3f::zero, 2.0f, 0.5f, 1);
    ExternalForcesModule module;
    module.multiplier = 2.0f;
    module.AllocateAndCache(run.readOnly, run.state);
    // The zone with zero radius is cached like the other one, so it is left out when forces are
    // applied and not when zones are collected. The particle sits exactly at its centre, where
    // dividing distance by radius would be 0 / 0.
    ASSERT_EQ(run.state.numCachedForces, 2);
    module.Update(run.readOnly, run.state, run.particles, 0, 1, 0.5f);
    const Vector3f velocity = run.particles.velocity[0];
    EXPECT_FALSE(std::isnan(velocity.x) || std::isnan(velocity.y) || std::isnan(velocity.z));
    // Strength 3 times the multiplier 2 times the step of 0.5 s gives 3 along +x.
    ExpectVectorNear(velocity, Vector3f(3.0f * 2.0f * 0.5f, 0.0f, 0.0f), 1e-5f, "directional only");
    module.FreeCache(run.state);
}

TEST_F(ExternalForcesTest, AZoneEnabledDuringTheJobActsFromTheNextFrameAndThePulseFollowsTheTime)
{
    ModuleRun run(true);
    run.Add(Vector3f::zero, Vector3f::zero, 2.0f, 0.5f, 1);
    ExternalForcesModule module;
    module.AllocateAndCache(run.readOnly, run.state);
    EXPECT_EQ(run.state.numCachedForces, 0);
    WindZone& zone = MakeZone(Vector3f::zero, kWindZoneDirectional, 1.0f, 1.0f);
    module.Update(run.readOnly, run.state, run.particles, 0, 1, 1.0f);
    // The cache is a snapshot taken before the zone was enabled, so the update does not see it.
    // The live list already holds it at this point.
    EXPECT_EQ(run.particles.velocity[0], Vector3f::zero);
    module.FreeCache(run.state);

    // The next frame's cache holds it, with the strength pulsing: at level time 0 every cosine
    // is 1, so the pulse is 3 × 0.333 × magnitude + 1.
    zone.m_WindPulseMagnitude = 0.5f;
    // The expected pulse is valid at time 0 only, where all the cosines are 1. This assertion
    // keeps a changed clock from looking like a wrong force.
    ASSERT_EQ(GetTimeManager().GetTimeSinceLevelLoad(), 0.0);
    module.AllocateAndCache(run.readOnly, run.state);
    ASSERT_EQ(run.state.numCachedForces, 1);
    // The main strength is 1, so the cached force is the pulse itself: 3 × 0.333 × 0.5 + 1 =
    // 1.4995.
    EXPECT_FLOAT_EQ(run.state.cachedForces[0].force, 3.0f * 0.333f * 0.5f + 1.0f);
    module.Update(run.readOnly, run.state, run.particles, 0, 1, 1.0f);
    // The zone was not turned, so its forward axis is +z.
    ExpectVectorNear(run.particles.velocity[0], Vector3f(0.0f, 0.0f, 3.0f * 0.333f * 0.5f + 1.0f), 1e-5f, "next frame");
    module.FreeCache(run.state);

    // A disabled zone leaves the list.
    zone.RemoveFromManager();
    module.AllocateAndCache(run.readOnly, run.state);
    EXPECT_EQ(run.state.numCachedForces, 0);
    // FreeCache is called for an empty cache as well, so callers need not check the count first.
    module.FreeCache(run.state);
}

TEST_F(ExternalForcesTest, ZonesJoinTheManagersListInTheOrderEnabledAndLeaveItWhenDisabled)
{
    WindManager::WindZoneList& list = WindManager::GetInstance().GetList();
    ASSERT_TRUE(list.empty());
    WindZone& first = *Make<WindZone>(kWindZoneClassID);
    WindZone& second = *Make<WindZone>(kWindZoneClassID);
    EXPECT_EQ(first.m_Mode, kWindZoneDirectional);
    EXPECT_EQ(first.m_Radius, 20.0f);
    EXPECT_EQ(first.m_WindMain, 1.0f);
    EXPECT_EQ(first.m_WindTurbulence, 1.0f);
    EXPECT_EQ(first.m_WindPulseMagnitude, 0.5f);
    EXPECT_EQ(first.m_WindPulseFrequency, 0.01f);
    first.AddToManager();
    second.AddToManager();
    // Enabled again, the first goes to the end.
    first.AddToManager();
    // Enabling a zone twice moves its entry and does not add a second one, so a zone is applied
    // once per update.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.begin()->GetData(), &second);
    EXPECT_EQ(list.begin()->GetNext()->GetData(), &first);
    second.RemoveFromManager();
    // Removing a zone that is no longer in the list must leave the list as it is.
    second.RemoveFromManager();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.begin()->GetData(), &first);
}

TEST_F(ExternalForcesTest, ZonesReadTheirSixSettingsInBothByteOrders)
{
    for (bool bigEndian : { false, true })
    {
        DataFileOptions options;
        options.bigEndian = bigEndian;
        DataFileBuilder builder(options);
        StoredWindZone stored;
        builder.AddValue(1, kWindZoneClassID, "WindZone", stored);
        WindZone* zone = dynamic_cast<WindZone*>(m_Files.LoadFirst(builder));
        // The cast gives null if loading failed or made another type. The fatal assertion then
        // ends the test before the pointer is used.
        ASSERT_NE(zone, nullptr) << bigEndian;
        EXPECT_EQ(zone->m_Mode, 1);
        EXPECT_EQ(zone->m_Radius, 7.5f);
        EXPECT_EQ(zone->m_WindMain, 3.0f);
        EXPECT_EQ(zone->m_WindTurbulence, 0.25f);
        EXPECT_EQ(zone->m_WindPulseMagnitude, 2.0f);
        EXPECT_EQ(zone->m_WindPulseFrequency, 0.125f);
        // The loaded objects are dropped before the next pass, so the second byte order is read
        // from its own file.
        m_Files.Clear();
    }
}

// ---- velocity clamp ----

TEST(ClampVelocityModule, TheSpeedBeyondTheLimitIsDampedAwayStepByStep)
{
    struct Row
    {
        const char* name;
        float dampen;
        Vector3f velocity;
        Vector3f animatedVelocity;
        float limit;
        // The expected velocity after each successive step; the number of entries is also the
        // number of updates run. With dampen 0.5 and limit 2, a speed of 5 has an excess of 3,
        // which goes to 1.5 and then 0.75, giving 3.5 and 2.75.
        std::vector<Vector3f> velocities;
    };
    const Row rows[] = {
        { "dampen 1 ends at the limit", 1.0f, Vector3f(0.0f, 0.0f, 5.0f), Vector3f::zero, 2.0f, { Vector3f(0.0f, 0.0f, 2.0f) } },
        { "dampen 0.5 halves the excess", 0.5f, Vector3f(0.0f, 0.0f, 5.0f), Vector3f::zero, 2.0f, { Vector3f(0.0f, 0.0f, 3.5f), Vector3f(0.0f, 0.0f, 2.75f) } },
        { "dampen 0 keeps the speed", 0.0f, Vector3f(0.0f, 0.0f, 5.0f), Vector3f::zero, 2.0f, { Vector3f(0.0f, 0.0f, 5.0f) } },
        { "the animated velocity counts and stays", 1.0f, Vector3f(0.0f, 2.0f, 0.0f), Vector3f(0.0f, 3.0f, 0.0f), 4.0f, { Vector3f(0.0f, 1.0f, 0.0f) } },
        { "below the limit nothing changes", 1.0f, Vector3f(1.0f, 1.0f, 0.0f), Vector3f::zero, 2.0f, { Vector3f(1.0f, 1.0f, 0.0f) } },
    };
    for (const Row& row : rows)
    {
        ClampVelocityModule module;
        module.dampen = row.dampen;
        module.magnitude = ConstantCurve(row.limit);
        ModuleRun run(true);
        run.Add(Vector3f::zero, row.velocity, 2.0f, 0.5f, 1);
        for (const Vector3f& expected : row.velocities)
        {
            // The animated velocity is set anew for each step, while velocity carries over from
            // the last one. In the row that has both, the total 2 + 3 is cut to the limit 4, and
            // taking off the animated 3 leaves 1.
            run.particles.animatedVelocity[0] = row.animatedVelocity;
            module.Update(run.readOnly, run.state, run.particles, 0, 1);
            ExpectVectorNear(run.particles.velocity[0], expected, 1e-5f, row.name);
        }
    }
}

TEST(ClampVelocityModule, PerAxisLimitsHoldInTheModulesSpaceAndRandomLimitsUseItsConstant)
{
    // A local module on a world-space system turned 45 degrees about z: a world velocity of 5
    // along the emitter's local x is limited to 1 along it.
    ClampVelocityModule module;
    module.separateAxis = true;
    module.x = ConstantCurve(1.0f);
    module.y = ConstantCurve(100.0f);
    module.z = ConstantCurve(100.0f);
    const Matrix4x4f turned = RotationAboutZ(45.0f);
    ModuleRun run(true, turned);
    // In world space this velocity is about (3.54, 3.54, 0). Limits applied on the world axes
    // would give (1, 3.54, 0), while the right result is about (0.71, 0.71, 0), so the check tells
    // the two apart. Dampen stays at its default, which must remove the whole excess.
    run.Add(Vector3f::zero, turned.MultiplyVector3(Vector3f(5.0f, 0.0f, 0.0f)), 2.0f, 0.5f, 1);
    module.Update(run.readOnly, run.state, run.particles, 0, 1);
    ExpectVectorNear(run.particles.velocity[0], turned.MultiplyVector3(Vector3f(1.0f, 0.0f, 0.0f)), 1e-5f, "local x");

    // The speed limit blends by the first draw of the seed plus 0x13371337.
    ClampVelocityModule random;
    random.magnitude = RandomFlatCurves(4.0f, 0.0f);
    ModuleRun drawn(true);
    // A speed of 10 is above the largest limit the curves can give, which is 4. The particle is
    // therefore clamped for any factor, and its final speed is the drawn limit.
    drawn.Add(Vector3f::zero, Vector3f(0.0f, 0.0f, 10.0f), 2.0f, 0.5f, 31);
    random.Update(drawn.readOnly, drawn.state, drawn.particles, 0, 1);
    EXPECT_NEAR(drawn.particles.velocity[0].z, 4.0f * GenerateRandom(31 + 0x13371337u), 1e-5f);
}

// ---- rotation ----

TEST(RotationModule, RotationAddsIntoTheRotationalSpeedOnlyWithThatChannelAndInClosedFormAlways)
{
    RotationModule module;
    module.curve = ConstantCurve(2.0f);
    ModuleRun run(true);
    run.Add(Vector3f::zero, Vector3f::zero, 2.0f, 0.5f, 1);
    run.particles.rotation[0] = 0.25f;
    // Without the channel the step has nothing to add into.
    module.Update(run.readOnly, run.state, run.particles, 0, 1);
    EXPECT_EQ(run.particles.rotation[0], 0.25f);
    RotationBySpeedModule bySpeed;
    bySpeed.Update(run.readOnly, run.state, run.particles, 0, 1);
    EXPECT_EQ(run.particles.rotation[0], 0.25f);

    // Closed form: a constant 2 over the first 0.5 s of a 2 s life adds 2 × 0.25 × 2.
    module.UpdateProcedural(run.state, run.particles);
    // The 0.25 set at the start plus the 1 from the closed form. It writes to the rotation
    // directly, so it works without the rotational speed channel.
    EXPECT_NEAR(run.particles.rotation[0], 1.25f, 1e-5f);

    // This has to come before any access to rotationalSpeed, which the particles do not carry
    // until it is asked for. The exact 2 expected next also means that the channel starts at 0.
    run.particles.SetUsesRotationalSpeed();
    module.Update(run.readOnly, run.state, run.particles, 0, 1);
    EXPECT_EQ(run.particles.rotationalSpeed[0], 2.0f);

    // A random curve blends by the first draw of the seed plus 0x6AED452E.
    RotationModule random;
    random.curve = RandomFlatCurves(3.0f, 1.0f);
    // Update adds to the channel, so the 2 from the constant curve is cleared before the random
    // one is checked.
    run.particles.rotationalSpeed[0] = 0.0f;
    run.particles.randomSeed[0] = 500;
    random.Update(run.readOnly, run.state, run.particles, 0, 1);
    EXPECT_NEAR(run.particles.rotationalSpeed[0], 1.0f + 2.0f * GenerateRandom(500 + 0x6AED452Eu), 1e-5f);
}

TEST(RotationBySpeedModule, SpeedsMapOntoTheCurveThroughTheRangeClampedAtBothEnds)
{
    RotationBySpeedModule module;
    module.curve = LinearCurve(0.0f, 10.0f);
    // Speed maps to (speed - 2) / (4 - 2), clamped to 0 to 1. Speed 1 gives -0.5 and so 0, speed 3
    // gives 0.5 and a curve value of 5, and speed 9 gives 3.5 and so 1, a value of 10.
    module.range = Vector2f(2.0f, 4.0f);
    ModuleRun run(true);
    const float speeds[] = { 1.0f, 3.0f, 9.0f };
    const float expected[] = { 0.0f, 5.0f, 10.0f };
    for (float speed : speeds)
        run.Add(Vector3f::zero, Vector3f(0.0f, speed, 0.0f), 2.0f, 0.5f, 1);
    run.particles.SetUsesRotationalSpeed();
    // The animated velocity counts towards the speed.
    run.particles.velocity[1] = Vector3f(0.0f, 2.0f, 0.0f);
    // The total is still 3, now split into 2 and 1. If the velocity alone counted, this particle
    // would map to 0 and get no rotation in place of 5.
    run.particles.animatedVelocity[1] = Vector3f(0.0f, 1.0f, 0.0f);
    module.Update(run.readOnly, run.state, run.particles, 0, run.Count());
    for (size_t i = 0; i < run.Count(); ++i)
        EXPECT_NEAR(run.particles.rotationalSpeed[i], expected[i], 1e-4f) << "speed " << speeds[i];
}

// ---- a start lifetime of zero ----

TEST(ParticleModules, AParticleWithoutAStartLifetimeCountsAsAtTheEndOfItsLife)
{
    // 0 / 0 would be NaN, which reaches key searches and integer conversions.
    ModuleRun run(true);
    run.Add(Vector3f::zero, Vector3f::zero, 0.0f, 0.0f, 1);
    run.particles.SetUsesRotationalSpeed();
    // Four keys have no optimized form, so the x curve goes through key search, while the linear
    // curves cover the polynomial path.
    const Key keys[4] = { Key(0.0f, 0.0f), Key(0.3f, 2.0f), Key(0.6f, -1.0f), Key(1.0f, 3.0f) };
    VelocityModule velocity;
    velocity.x.minMaxState = kMinMaxStateCurve;
    velocity.x.maxCurve.Assign(keys, keys + 4);
    velocity.x.BuildOptimizedCurves();
    velocity.y = LinearCurve(1.0f, 1.0f);
    velocity.z = ConstantCurve(0.0f);
    velocity.Update(run.readOnly, run.state, run.particles, 0, 1);
    EXPECT_FLOAT_EQ(run.particles.animatedVelocity[0].x, 3.0f);
    EXPECT_FLOAT_EQ(run.particles.animatedVelocity[0].y, 2.0f);
    RotationModule rotation;
    rotation.curve = LinearCurve(1.0f, 1.0f);
    rotation.Update(run.readOnly, run.state, run.particles, 0, 1);
    EXPECT_FLOAT_EQ(run.particles.rotationalSpeed[0], 2.0f);
    // The closed forms scale by the lifetime, here 0, and also need a normalized age. Both modules
    // add to the same position, so one check for NaN after the second call covers the two of them.
    velocity.UpdateProcedural(run.readOnly, run.state, run.particles);
    ForceModule force;
    force.x = LinearCurve(1.0f, 1.0f);
    force.UpdateProcedural(run.readOnly, run.state, run.particles);
    const Vector3f position = run.particles.position[0];
    EXPECT_FALSE(std::isnan(position.x) || std::isnan(position.y) || std::isnan(position.z));
}
