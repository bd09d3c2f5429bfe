// Tests of Rigidbody and ConstantForce as scripts use them: a destroyed body's sweeps and members,
// the constraint bits, waking by force, refused inertia tensors and force modes, the collision
// detection mode's re-creation of colliders, the constant force's vectors from the next fixed
// step, and a wrapper of a component not loaded yet.
#include "bindings/Physics/PhysicsBindingTestFixture.h"

#include <cstdio>
#include <unistd.h>

#include "External/PhysicsKit/NxShape.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/GameCode/BehaviourManager.h"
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

    // The behaviours' fixed update and then the physics step, as the player loop runs them.
    void FixedFrame()
    {
        GetFixedBehaviourManager().Update();
        m_Physics->FixedUpdate();
    }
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
