// The quit request: "OnApplicationQuit" reaches every game object, a script may cancel an
// unforced quit (the player then runs on, unpaused, with nothing torn down), a forced quit
// cannot be cancelled, and the screen gives the cursor back.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
// The counter and the switch live at file level because HandleQuit is registered as a plain
// function and has no fixture object to reach. SetUp must reset both, or one test's count would
// run into the next.
int gQuitMessages = 0;
bool gCancelQuit = false;

void HandleQuit(void*, int, MessageData&)
{
    // Counting comes before the cancel, so a cancelled quit still shows up as a delivered message.
    ++gQuitMessages;
    if (gCancelQuit)
        GetInputManager().CancelQuitApplication();
}

class PlayerQuit : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        gQuitMessages = 0;
        gCancelQuit = false;
        ManagerContextInitializeClasses();
        InitScreenManager();
        ResetPlayerLoopState();
        // One active listener is made, so each delivered quit notification adds exactly 1 to
        // gQuitMessages.
        Korva::GameObject* gameObject = MakeGameObject("listener");
        AddNew(*gameObject, ProbeComponent::kTestClassID);
        gameObject->Activate();
    }

    void TearDown() override
    {
        ReleaseScreenManager();
        ResetPlayerLoopState();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        {
            if (Object* manager = GetManagerPtrFromContext(slot))
                DestroySingleObject(manager);
        }
        GameObjectFixture::TearDown();
    }

    void RegisterHandlers() override
    {
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kPlayerQuit, &HandleQuit, 0);
    }

    // Creates just the player settings and the input manager, each from the class ID that the
    // context lists for its slot. SetUp leaves this out, so a test chooses whether the quit finds
    // them.
    void LoadSettings()
    {
        for (int slot : { (int)ManagerContext::kPlayerSettings, (int)ManagerContext::kInputManager })
            SetManagerPtrInContext(slot, CreateGameManager(GetManagerContext().m_ManagerClassIDs[slot]));
    }
};
}

TEST_F(PlayerQuit, BeforeAnythingIsLoadedTheQuitIsAcceptedWithoutMessages)
{
    EXPECT_TRUE(NotifyPlayerQuit(false));
    // The listener from SetUp is active here too, so a count of 0 means that no message was sent,
    // not that nobody was listening.
    EXPECT_EQ(gQuitMessages, 0);
}

TEST_F(PlayerQuit, AScriptCancelsAnUnforcedQuitButNotAForcedOne)
{
    LoadSettings();
    gCancelQuit = true;
    EXPECT_FALSE(NotifyPlayerQuit(false));
    EXPECT_EQ(gQuitMessages, 1);
    EXPECT_FALSE(GetInputManager().ShouldQuit());

    // gCancelQuit is still true, so the handler asks for a cancel again. The forced quit sends its
    // message, taking the count from 1 to 2, and returns true regardless.
    EXPECT_TRUE(NotifyPlayerQuit(true));
    EXPECT_EQ(gQuitMessages, 2);
}

TEST_F(PlayerQuit, AnAcceptedQuitGivesTheCursorBack)
{
    LoadSettings();
    ScreenManager& screen = GetScreenManager();
    // Each of the four cursor flags is first set to the reverse of what is checked after the quit,
    // so a quit that left one alone would fail.
    screen.SetShowCursor(false);
    screen.SetAllowCursorLock(true);
    screen.SetLockCursor(true);
    screen.SetCursorInsideWindow(true);
    EXPECT_TRUE(NotifyPlayerQuit(false));
    EXPECT_TRUE(GetInputManager().ShouldQuit());
    EXPECT_TRUE(screen.GetShowCursor());
    EXPECT_FALSE(screen.GetLockCursor());
    EXPECT_FALSE(screen.GetAllowCursorLock());
    EXPECT_FALSE(screen.GetCursorInsideWindow());
}

TEST_F(PlayerQuit, ACancelledShutdownRunsOnUnpausedWithNothingTornDown)
{
    LoadSettings();
    gCancelQuit = true;
    // The same cancel as above, now requested through PlayerCleanup. The checks that follow cover
    // what a partly run shutdown would have changed.
    EXPECT_FALSE(PlayerCleanup(true, false));
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_NE(GetPersistentManagerPtr(), nullptr);
    EXPECT_NE(GetScreenManagerPtr(), nullptr);
    EXPECT_EQ(gQuitMessages, 1);
}
