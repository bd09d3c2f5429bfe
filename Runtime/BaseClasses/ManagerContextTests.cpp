// The manager context's slots: managers leave them when destroyed, and managers created from
// code are ready but not stored.
#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"

namespace
{
// Checks how the lifetime of managers and the contents of the slots depend on each other. The
// context is one global object shared by the tests, so the fixture looks up the expected classes
// before each test and empties the slots after it. Tests create managers from class IDs, store
// them by hand where a filled slot is needed, and destroy them with DestroySingleObject.
class ManagerSlots : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        ManagerContextInitializeClasses();
    }
    void TearDown() override
    {
        // Done before the base teardown, so that no slot still points to an object of this test
        // when the next one starts.
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
        ObjectRegistryFixture::TearDown();
    }
};
}

TEST_F(ManagerSlots, ADestroyedManagerLeavesEverySlotThatHeldItAndNoOther)
{
    GameManager* time = CreateGameManager(kTimeManagerClassID);
    GameManager* tags = CreateGameManager(kTagManagerClassID);
    GameManager* render = CreateGameManager(kRenderSettingsClassID);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    // The same object in a second slot leaves that one too.
    SetManagerPtrInContext(ManagerContext::kHaloManager, time);
    SetManagerPtrInContext(ManagerContext::kTagManager, tags);
    SetManagerPtrInContext(ManagerContext::kRenderSettings, render);

    // Nothing here sets a slot to null, so both slots that held this object must be emptied by its
    // destruction.
    DestroySingleObject(time);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kTimeManager), nullptr);
    EXPECT_EQ(GetGameManagerIfExists(ManagerContext::kHaloManager), nullptr);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kTagManager), tags);
    // Level managers clear their slots the same way.
    DestroySingleObject(render);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kRenderSettings), nullptr);
    EXPECT_EQ(&GetManagerFromContext(ManagerContext::kTagManager), tags);
    DestroySingleObject(tags);
}

TEST_F(ManagerSlots, AManagerCreatedFromCodeIsNamedForItsClassAndNotStored)
{
    GameManager* physics = CreateGameManager(kPhysicsManagerClassID);
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->GetClassID(), kPhysicsManagerClassID);
    EXPECT_STREQ(physics->GetName(), "PhysicsManager");
    EXPECT_LT(physics->GetInstanceID(), 0);
    EXPECT_EQ(Object::IDToPointer(physics->GetInstanceID()), physics);
    // Storing is a separate step: a manager becomes reachable through its slot once
    // SetManagerPtrInContext is called.
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kPhysicsManager), nullptr);
    DestroySingleObject(physics);
}

TEST_F(ManagerSlots, ClassesThatProduceNothingGiveNoManager)
{
    // The result is null for these IDs, so a caller has to test it before use.
    EXPECT_EQ(CreateGameManager(kGameManagerClassID), nullptr);
    EXPECT_EQ(CreateGameManager(kGlobalGameManagerClassID), nullptr);
    EXPECT_EQ(CreateGameManager(4000), nullptr);
}
