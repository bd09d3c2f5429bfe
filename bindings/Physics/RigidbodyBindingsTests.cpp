// Tests of Rigidbody and ConstantForce as scripts use them: a destroyed body's sweeps and members,
// the constraint bits, waking by force, refused inertia tensors and force modes, the collision
// detection mode's re-creation of colliders, the constant force's vectors from the next fixed
// step, a wrapper of a component not loaded yet, and sleeping bodies whose support a script
// takes away.
#include "bindings/Physics/PhysicsBindingTestFixture.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "External/PhysicsKit/NxShape.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
class RigidbodyBindings : public PhysicsBindingFixture
{
protected:
    Rigidbody* MakeBody(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        return Add<Rigidbody>(MakeGameObject(name, position), kRigidbodyClassID);
    }

    // The behaviours' fixed update, the physics step and the delayed calls after it (a script's
    // Destroy among them), as the player loop runs them.
    void FixedFrame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            GetFixedBehaviourManager().Update();
            m_Physics->FixedUpdate();
            GetDelayedCallManager().Update(DelayedCallManager::kCallAfterFixedStep);
        }
    }

    // A box of 1 m, collider added before the body as a script adds them.
    Rigidbody* MakeCrate(const char* name, const Vector3f& position)
    {
        Korva::GameObject& gameObject = MakeGameObject(name, position);
        Add<BoxCollider>(gameObject, kBoxColliderClassID);
        return Add<Rigidbody>(gameObject, kRigidbodyClassID);
    }

    // A floor of 4 x 1 x 4 m, its top at the height: static, or a slab with a body of its own
    // lying on a static floor.
    Korva::GameObject& MakeFloor(const char* name, const Vector3f& topCentre, bool slab = false)
    {
        Korva::GameObject& gameObject = MakeGameObject(name, topCentre - Vector3f(0.0f, 0.5f, 0.0f));
        Add<BoxCollider>(gameObject, kBoxColliderClassID)->SetSize(Vector3f(4.0f, 1.0f, 4.0f));
        if (slab)
        {
            Add<Rigidbody>(gameObject, kRigidbodyClassID);
            MakeFloor("Base", topCentre - Vector3f(0.0f, 1.0f, 0.0f));
        }
        return gameObject;
    }

    // Steps until every body sleeps, at most the steps given; false when one never did.
    bool SleepAll(const std::vector<Rigidbody*>& bodies, int steps = 200)
    {
        for (int i = 0; i < steps; ++i)
        {
            if (std::all_of(bodies.begin(), bodies.end(), [](Rigidbody* body) { return body->IsSleeping(); }))
                return true;
            FixedFrame();
        }
        return false;
    }

    // A game object and its components that a script's Destroy takes: the test no longer owns them.
    void Disown(Korva::GameObject& gameObject)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            m_Made.erase(std::remove(m_Made.begin(), m_Made.end(), gameObject.GetComponentPtrAtIndex(i)), m_Made.end());
        m_Made.erase(std::remove(m_Made.begin(), m_Made.end(), &gameObject), m_Made.end());
    }

    // What a script does to take the game object away (RigidbodyCases.TakeAway).
    void TakeAway(Korva::GameObject& gameObject, int how)
    {
        if (how == 0)
            Disown(gameObject);
        EXPECT_EQ(std::to_string(how), CallText("RigidbodyCases", "TakeAway", { WrapperOf(&gameObject), &how }));
    }

    static float Height(Rigidbody& body) { return body.GetGameObjectPtr()->GetComponentT<Transform>()->GetPosition().y; }

    void SetUp() override
    {
        PhysicsBindingFixture::SetUp();
        m_WasWorldPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
    }

    void TearDown() override
    {
        SetIsWorldPlaying(m_WasWorldPlaying);
        PhysicsBindingFixture::TearDown();
    }

    bool m_WasWorldPlaying = false;
};
}

TEST_F(RigidbodyBindings, ADestroyedBodyRaisesAnEmptyNullReferenceButAZeroSweepAsksNothing)
{
    Rigidbody* body = MakeBody("Gone");
    MonoObject* wrapper = WrapperOf(body);
    DestroyNow(body);
    LogRecorder log;
    EXPECT_EQ("sweepZero=no exception;swept=false;sweepAhead=System.NullReferenceException();sweepAllZero=no exception;count=0;"
              "sweepAllAhead=System.NullReferenceException();velocity=System.NullReferenceException();addForce=System.NullReferenceException()",
        CallText("RigidbodyCases", "OnDestroyedBody", { wrapper }));
    EXPECT_TRUE(log.ErrorLines().empty());
}

TEST_F(RigidbodyBindings, ConstraintsKeepTheirFreezeBitsAndFreezeRotationIsTheirRotationPart)
{
    Rigidbody* body = MakeBody("Frozen");
    EXPECT_EQ("freezeRotation=true;afterRelease=14;all=126", CallText("RigidbodyCases", "Constraints", { WrapperOf(body) }));
}

TEST_F(RigidbodyBindings, AForceWakesASleepingBody)
{
    Rigidbody* body = MakeBody("Sleeper");
    body->Sleep();
    EXPECT_EQ("before=true;after=false", CallText("RigidbodyCases", "WakeByForce", { WrapperOf(body) }));
}

TEST_F(RigidbodyBindings, AnInertiaTensorWithAZeroComponentIsLoggedAndTheTensorKept)
{
    Rigidbody* body = MakeBody("Spinner");
    body->SetInertiaTensor(Vector3f(2.0f, 3.0f, 4.0f));
    Vector3f tensor(1.0f, 0.0f, 1.0f);
    LogRecorder log;
    EXPECT_EQ("(2,3,4)", CallText("RigidbodyCases", "SetInertiaTensor", { WrapperOf(body), &tensor }));
    const std::vector<std::string> expected { "Inertia tensor must be larger then zero in all coordinates." };
    EXPECT_EQ(log.ErrorLines(), expected);
    EXPECT_EQ(log.Entries()[0].instanceID, body->GetInstanceID());
}

TEST_F(RigidbodyBindings, AForceModeOutsideTheKitsNumberingIsRefusedWithAnError)
{
    Rigidbody* body = MakeBody("Pushed");
    body->SetUseGravity(false);
    Vector3f force(1.0f, 0.0f, 0.0f);
    int mode = 7;
    LogRecorder log;
    EXPECT_EQ("no exception", CallText("RigidbodyCases", "AddForce", { WrapperOf(body), &force, &mode }));
    EXPECT_EQ(log.ErrorLines().size(), 1u);
    m_Physics->FixedUpdate();
    EXPECT_EQ(body->GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    // A mode of the kit's numbering (an impulse) moves it.
    mode = 1;
    EXPECT_EQ("no exception", CallText("RigidbodyCases", "AddForce", { WrapperOf(body), &force, &mode }));
    m_Physics->FixedUpdate();
    EXPECT_NEAR(body->GetVelocity().x, 1.0f, 1e-5f);
}

TEST_F(RigidbodyBindings, SettingTheSameCollisionDetectionModeAgainRecreatesNoCollider)
{
    Korva::GameObject& gameObject = MakeGameObject("Fast");
    Rigidbody* body = Add<Rigidbody>(gameObject, kRigidbodyClassID);
    BoxCollider* box = Add<BoxCollider>(gameObject, kBoxColliderClassID);
    int mode = 2;
    EXPECT_EQ("2", CallText("RigidbodyCases", "SetCollisionDetectionMode", { WrapperOf(body), &mode }));
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_TRUE(box->GetShape()->getFlag(NX_SF_DYNAMIC_DYNAMIC_CCD)) << "mode 2 made the shape anew, continuous against moving bodies";
    EXPECT_NE(box->GetShape()->getCCDSkeleton(), nullptr);
    // A shape made anew would have the flag again.
    box->GetShape()->setFlag(NX_SF_DYNAMIC_DYNAMIC_CCD, false);
    EXPECT_EQ("2", CallText("RigidbodyCases", "SetCollisionDetectionMode", { WrapperOf(body), &mode }));
    EXPECT_FALSE(box->GetShape()->getFlag(NX_SF_DYNAMIC_DYNAMIC_CCD));
}

TEST_F(RigidbodyBindings, ConstantForceVectorsActFromTheNextFixedStep)
{
    Korva::GameObject& gameObject = MakeGameObject("Pushed");
    Rigidbody* body = Add<Rigidbody>(gameObject, kRigidbodyClassID);
    body->SetUseGravity(false);
    ConstantForce* constant = Add<ConstantForce>(gameObject, kConstantForceClassID);
    Vector3f force(2.0f, 0.0f, 0.0f);
    EXPECT_EQ("(2,0,0) (2,0,0)", CallText("RigidbodyCases", "SetForces", { WrapperOf(constant), &force }));
    EXPECT_EQ(body->GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    FixedFrame();
    // The world and the relative force, 2 each on a mass of 1, for one step of the fixed time.
    const float step = GetTimeManager().GetFixedDeltaTime();
    EXPECT_NEAR(body->GetVelocity().x, 4.0f * step, 1e-5f);
}

TEST_F(RigidbodyBindings, AWrapperOfAComponentNotLoadedYetLoadsIt)
{
    ConstantForce* stored = static_cast<ConstantForce*>(Object::Produce(kConstantForceClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    stored->Reset();
    DataFileBuilder builder;
    builder.AddObject(1, *stored);
    DestroySingleObject(stored);
    const std::string pathText = testing::TempDir() + "RigidbodyBindings_" + std::to_string(getpid()) + ".assets";
    ASSERT_TRUE(builder.WriteToFile(pathText));
    const KorvaStr path(pathText.c_str());
    const int instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 1);
    ASSERT_EQ(Object::IDToPointerNoThreadCheck(instanceID), nullptr);

    Vector3f force(1.0f, 2.0f, 3.0f);
    EXPECT_EQ("(1,2,3) (1,2,3)", CallText("RigidbodyCases", "SetForces", { UnboundWrapper("ConstantForce", instanceID), &force }));
    ConstantForce* loaded = static_cast<ConstantForce*>(Object::IDToPointerNoThreadCheck(instanceID));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetForce(), force);
    UnloadObject(loaded);
    GetPersistentManager().UnloadStream(path);
    std::remove(pathText.c_str());
}

TEST_F(RigidbodyBindings, ASleepingBodyFallsAsAnAwakeOneWhenAScriptTakesItsFloorAway)
{
    const struct
    {
        const char* name;
        int how;
        bool slab;
    } rows[] = {
        { "Destroy(floor)", 0, false },
        { "floor.SetActive(false)", 1, false },
        { "floor's collider.enabled = false", 2, false },
        // The shape leaves a body's actor rather than taking a static actor with it.
        { "a sleeping slab's collider.enabled = false", 2, true },
    };
    float z = 0.0f;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row on floors of its own, far from the others.
        z += 10.0f;
        Korva::GameObject& floor = MakeFloor("Floor", Vector3f(0.0f, 0.0f, z), row.slab);
        Korva::GameObject& twinFloor = MakeFloor("Twin floor", Vector3f(10.0f, 0.0f, z), row.slab);
        Rigidbody* sleeper = MakeCrate("Sleeper", Vector3f(0.0f, 0.5f, z));
        Rigidbody* twin = MakeCrate("Twin", Vector3f(10.0f, 0.5f, z));
        ASSERT_TRUE(SleepAll({ sleeper, twin }));
        twin->WakeUp();
        TakeAway(floor, row.how);
        TakeAway(twinFloor, row.how);
        FixedFrame();
        EXPECT_FALSE(sleeper->IsSleeping());
        // Half a second of falling from rest: 1.2 m.
        FixedFrame(24);
        EXPECT_LT(Height(*twin), -0.5f);
        EXPECT_NEAR(Height(*sleeper), Height(*twin), 0.01f);
    }
}

TEST_F(RigidbodyBindings, DestroyingTheBottomCrateOfASleepingStackLetsTheOthersFall)
{
    MakeFloor("Floor", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody* crates[3];
    for (int i = 0; i < 3; ++i)
        crates[i] = MakeCrate("Crate", Vector3f(0.0f, 0.5f + (float)i, 0.0f));
    ASSERT_TRUE(SleepAll({ crates[0], crates[1], crates[2] }));
    // Destroyed after the next step; the crate on it wakes, and the one above with it in the step after.
    TakeAway(*crates[0]->GetGameObjectPtr(), 0);
    FixedFrame(2);
    EXPECT_FALSE(crates[1]->IsSleeping());
    EXPECT_FALSE(crates[2]->IsSleeping());
    // A fall of 1 m takes 0.45 s: after 0.6 s both rest a crate lower.
    FixedFrame(28);
    EXPECT_NEAR(Height(*crates[1]), 0.5f, 0.05f);
    EXPECT_NEAR(Height(*crates[2]), 1.5f, 0.05f);
}
