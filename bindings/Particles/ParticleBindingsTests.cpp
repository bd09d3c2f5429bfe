// Tests of the KorvaEngine.ParticleEmitter, ParticleAnimator and ParticleRenderer internal calls
// as script code calls them, on an emitter, animator and renderer the test builds.
#include "bindings/Graphics/RenderingScriptsTestUtility.h"

#include <cmath>
#include <string>
#include <vector>

#include "bindings/Graphics/GraphicsScriptsTestUtility.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// Checks the legacy particle classes from the script side: a test passes component wrappers to a
// named C# case, which exercises the members and returns its findings as one line of text to
// compare. The fixture builds a fresh object with all three components for each test and destroys
// it afterwards. Several tests also look at the native emitter directly, to show that the script's
// view and the stored state agree. The thread test stands outside the fixture, because it hands
// the script only class names.
class ParticleBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Holder = &CreateGameObject("Particles", "Transform", "EllipsoidParticleEmitter", "ParticleAnimator", "ParticleRenderer", nullptr);
        m_Emitter = m_Holder->GetComponentT<EllipsoidParticleEmitter>();
        m_Animator = m_Holder->GetComponentT<ParticleAnimator>();
        m_Renderer = m_Holder->GetComponentT<ParticleRenderer>();
    }
    void TearDown() override
    {
        // Null when the test has destroyed the object itself, which must not happen a second time
        // here.
        if (m_Holder != nullptr)
            DestroyObjectHighLevel(m_Holder, true);
    }

    MonoObject* Emitter() { return Scripting::ScriptingWrapperFor(m_Emitter); }
    MonoObject* Animator() { return Scripting::ScriptingWrapperFor(m_Animator); }
    MonoObject* Renderer() { return Scripting::ScriptingWrapperFor(m_Renderer); }

    Korva::GameObject* m_Holder = nullptr;
    EllipsoidParticleEmitter* m_Emitter = nullptr;
    ParticleAnimator* m_Animator = nullptr;
    ParticleRenderer* m_Renderer = nullptr;
};
}

// Records of energy 0 drop out keeping the order; angles cross in degrees, colours clamp (NaN
// as 0), the start energy is at least the energy; 20000 records keep 16250; null empties.
TEST_F(ParticleBindings, ParticleRecordsCrossInDegreesAndFloatColoursAndKeepTheLiveOnesInOrder)
{
    // Must exist before the script runs, in order to catch the message logged during the call.
    LogRecorder log;
    // The 0.50196 is 128/255: a colour of 0.5 is stored as a byte and comes back as the nearest
    // step, not as 0.5.
    EXPECT_EQ("kept=2:1,3;rotation=true;angularVelocity=true;startEnergy=true;color=(1,0.50196,0,0);capped=16250;null=0:0",
        RenderingScripts::CallText("ParticleCases", "Records", { Emitter() }));
    const std::vector<std::string> messages = RenderingScripts::Messages(log);
    // Exactly one message: of the steps in this case, only the oversized assignment may log.
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("You are assigning more than 16250 particles", messages[0]);
    // The script's last step assigns null, so the native list must be empty as well.
    EXPECT_EQ(0, m_Emitter->GetParticleCount());
}

TEST_F(ParticleBindings, EmissionConvertsTheRecordAndAddsNothingToAFullEmitter)
{
    // The full=16250 part shows the count standing still at the limit when one more particle is
    // emitted.
    EXPECT_EQ("emitted=1:(1,2,3)(1,0,0,0):90,180;full=16250;emitZero=0;emitThree=3;cleared=0",
        RenderingScripts::CallText("ParticleCases", "Emission", { Emitter() }));
    m_Emitter->ClearParticles();
}

// Emit(0) emits nothing but moves the emitter's start point to where it stands: a later burst
// no longer spreads along the move.
TEST_F(ParticleBindings, EmittingNoParticlesStillResetsTheEmitterPosition)
{
    // With no ellipsoid and no random velocity, a particle's position depends on the emitter's
    // place alone, so the x values below can be compared exactly.
    m_Emitter->SetEllipsoid(Vector3f::zero);
    m_Emitter->SetRndVelocity(Vector3f::zero);
    m_Emitter->SetUseWorldSpace(true);
    m_Emitter->Emit(1u, 0.0f);
    m_Emitter->ClearParticles();
    Transform* transform = m_Holder->GetComponentT<Transform>();
    m_Emitter->UpdateParticleSystem(0.1f);
    m_Emitter->ClearParticles();
    transform->SetPosition(Vector3f(10, 0, 0));
    m_Emitter->Emit(1u, 0.0f);
    ASSERT_EQ(1, m_Emitter->GetParticleCount());
    // The emitter went from 0 to 10 without a reset, so this particle is placed along the move and
    // not at its end. This proves the spreading that the second half must then see vanish.
    EXPECT_NE(10.0f, m_Emitter->GetParticles()[0].position.x);
    m_Emitter->ClearParticles();

    transform->SetPosition(Vector3f(20, 0, 0));
    // Value arguments go to Mono by address, while wrappers are passed as they are.
    int none = 0;
    RenderingScripts::Call("ParticleCases", "EmitCount", { Emitter(), &none });
    EXPECT_EQ(0, m_Emitter->GetParticleCount());
    m_Emitter->Emit(1u, 0.0f);
    ASSERT_EQ(1, m_Emitter->GetParticleCount());
    // The script's empty burst made 20 the start point, so start and end coincide and the particle
    // lands at exactly 20.
    EXPECT_FLOAT_EQ(20.0f, m_Emitter->GetParticles()[0].position.x);
}

// The one particle of energy 2 after a step of 0.5 s, or untouched.
TEST_F(ParticleBindings, SimulateStepsOnlyAnActiveEmitterAndTakesANaNStepAsNone)
{
    struct Case
    {
        const char* name;
        bool active;
        float step;
        const char* expected;
    };
    // The expected text begins with the particle count and the energy: 2 - 0.5 = 1.5 when the step
    // is taken, and still 2 when it isn't.
    const Case cases[] = {
        { "active", true, 0.5f, "1:1.5:(0,0,0)" },
        { "inactive", false, 0.5f, "1:2:(0,0,0)" },
        { "NaN step", true, NAN, "1:2:(0,0,0)" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The object is switched before the script runs, since the activity of the emitter decides
        // whether the step counts.
        m_Holder->SetActiveRecursivelyDeprecated(c.active);
        float step = c.step;
        EXPECT_EQ(c.expected, RenderingScripts::CallText("ParticleCases", "Step", { Emitter(), &step }));
    }
    m_Holder->SetActiveRecursivelyDeprecated(true);
}

TEST_F(ParticleBindings, EmitterSettersClampOnlyTheirOwnValueAtZero)
{
    // Each value is clamped without regard to its partner: energies=0,7 keeps the maximum when the
    // minimum is clamped, and emission=50,0 lets the maximum lie below the minimum. Scales,
    // angular velocities and vectors keep their negative values.
    EXPECT_EQ("sizes=0,0;energies=0,7;emission=50,0;velocityScale=-0.5;angular=-90,0;velocities=(1,-2,3)(-1,0,0)(0,0,-7);"
              "flags=false,true;enabled=false;emit=false",
        RenderingScripts::CallText("ParticleCases", "Settings", { Emitter() }));
    EXPECT_EQ(0.0f, m_Emitter->GetMinSize());
    EXPECT_EQ(-90.0f, m_Emitter->GetAngularVelocity());
}

TEST_F(ParticleBindings, TheAnimatorStoresFiveColoursAsBytesAndRefusesOtherArraysUnchanged)
{
    // After the array of four and the null array have both been refused, unchanged=same shows that
    // the five colours set earlier are still there.
    EXPECT_EQ("plain=false,(0,1,0)(1,0,0),-0.5,(2,2,2)(0,-9,0),-3,true;"
              "colors=[(1,0,0,1),(0,1,0,1),(0,0,1,1),(0.50196,1,0,0),(1,1,1,1)];"
              "four=KorvaEngine.KorvaException( Array needs to contain exactly 5 Colors for colorAnimation.);"
              "null=System.NullReferenceException((null));unchanged=same",
        RenderingScripts::CallText("ParticleCases", "Animator", { Animator() }));
}

// Set frames read back as a copy and keep the tile counts; a changed tile count generates the
// grid again.
TEST_F(ParticleBindings, TheRendererClampsItsGridAndHandsOutCopiesOfItsFrames)
{
    // After the tile counts change to a 2 by 2 grid, each frame is 0.5 wide and high. The frames
    // go left to right, starting with the row at y = 0.5 and ending with the one at y = 0.
    EXPECT_EQ("plain=3,-2,0.25,3,0.1;tiles=1,2,0;copy=same,tiles 1x2;null=System.NullReferenceException((null));afterNull=3;"
              "generated=[(0,0.5,0.5,0.5),(0.5,0.5,0.5,0.5),(0,0,0.5,0.5),(0.5,0,0.5,0.5)];empty=0",
        RenderingScripts::CallText("ParticleCases", "Renderer", { Renderer() }));
}

TEST_F(ParticleBindings, OnDestroyedComponentsEveryMemberRaisesAnEmptyNullReferenceAndNullArraysTheirOwn)
{
    // The wrappers are fetched while the components still exist; afterwards the fixture's pointers
    // dangle and must not be used.
    MonoObject* emitter = Emitter();
    MonoObject* animator = Animator();
    MonoObject* renderer = Renderer();
    DestroyObjectHighLevel(m_Holder, true);
    m_Holder = nullptr;
    EXPECT_EQ("colors=System.NullReferenceException((null));frames=System.NullReferenceException((null))",
        RenderingScripts::CallText("ParticleCases", "NullArraysOnMissing", { animator, renderer }));
    EXPECT_EQ("75 called", RenderingScripts::CallText("ParticleCases", "EveryMemberOnDestroyed", { emitter, animator, renderer }));
}

TEST(ParticleBindingsThreads, EveryMemberRefusesAnotherThreadNamingItself)
{
    ASSERT_NE(nullptr, GraphicsScripts::Image());
    LogRecorder log;
    EXPECT_EQ("75 called", GraphicsScripts::CallText("ThreadCases", "OffMainThread", { MonoStringNew("ParticleEmitter ParticleAnimator ParticleRenderer") }));
    int refusals = 0;
    // The member's name stands at the front of the message, so only the common ending is searched
    // for, and only entries flagged as errors count.
    for (const LogRecorder::Entry& entry : log.Entries())
        if (entry.message.find(" can only be called from the main thread.") != std::string::npos && (entry.mode & kError) != 0)
            ++refusals;
    // As many refusals as calls, so no member got by without one.
    EXPECT_EQ(75, refusals);
}
