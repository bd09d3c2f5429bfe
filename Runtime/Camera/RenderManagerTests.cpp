// The render manager over cameras on a recording device: the lists in depth order and the move
// between them, changes scripts make while the lists are walked, the messages of a frame in
// order, the viewport the off-screen pass leaves, the render-queue renderables, and the manager's
// life with the graphics settings class.
#include "Runtime/Camera/RenderManager.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/CameraRenderingTestFixture.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Runs the real manager over named cameras whose script messages are logged as "name.message". A
// test makes cameras, optionally hooks a message to change cameras in the middle of a walk, calls
// RenderCameras or RenderOffscreenCameras, and then compares the log and the two lists with what
// it expects. Taking the messages between passes keeps one pass from showing up in the next check.
// The manager is global, so whatever a test registers by raw pointer must be taken out again
// before it ends.
class RenderManagerTest : public CameraRenderFixture
{
protected:
    RenderManager& Manager() { return GetRenderManager(); }

    // The cameras that reached OnPreRender, in order.
    static std::vector<std::string> Rendered(const std::vector<std::string>& messages)
    {
        std::vector<std::string> names;
        const std::string suffix = ".OnPreRender";
        // OnPreRender is the mark because a camera that disables itself in OnPreCull has logged
        // that message without rendering. "C.OnPreRender" gives "C"; the size check comes first so
        // that the subtraction cannot wrap on shorter messages.
        for (const std::string& message : messages)
            if (message.size() > suffix.size() && message.compare(message.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(message.substr(0, message.size() - suffix.size()));
        return names;
    }
};

// Drawing appends the name to a log shared by reference, so one vector shows the order across
// several renderables; it must outlive them.
class RecordedRenderable : public Renderable
{
public:
    RecordedRenderable(std::vector<std::string>& log, const char* name) : m_Log(log), m_Name(name) {}
    void RenderRenderable(const CullResults&) override { m_Log.push_back(m_Name); }

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
};
}

TEST_F(RenderManagerTest, CamerasRenderInDepthOrderAndEqualDepthsInTheOrderAdded)
{
    MakeCamera("A", 0.0f);
    MakeCamera("B", 0.0f);
    MakeCamera("C", -1.0f);
    // C goes before A, the first listed camera with a greater depth (0 over -1). B finds none
    // greater than its own 0 when it is added and goes to the end.
    EXPECT_EQ(Names(Manager().GetOnscreenCameras()), (std::vector<std::string>{ "C", "A", "B" }));

    Manager().RenderCameras();
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{
        "C.OnPreCull", "C.OnPreRender", "C.OnPostRender",
        "A.OnPreCull", "A.OnPreRender", "A.OnPostRender",
        "B.OnPreCull", "B.OnPreRender", "B.OnPostRender" }));
    // The walk sets the current camera at each entry and does not reset it at the end.
    EXPECT_STREQ(Manager().GetCurrentCameraPtr()->GetName(), "B") << "the last camera rendered stays current";
}

TEST_F(RenderManagerTest, ATargetTextureMovesACameraToTheOffscreenListAndBack)
{
    Camera* a = MakeCamera("A");
    Camera* b = MakeCamera("B", 2.0f);
    RenderTexture* texture = Make<RenderTexture>(kRenderTextureClassID);
    a->SetTargetTexture(texture);
    EXPECT_EQ(Names(Manager().GetOnscreenCameras()), (std::vector<std::string>{ "B" }));
    EXPECT_EQ(Names(Manager().GetOffscreenCameras()), (std::vector<std::string>{ "A" }));
    b->SetTargetTexture(texture);
    EXPECT_EQ(Names(Manager().GetOffscreenCameras()), (std::vector<std::string>{ "A", "B" }));

    Manager().RenderOffscreenCameras();
    EXPECT_EQ(Rendered(TakeMessages()), (std::vector<std::string>{ "A", "B" }));

    a->SetTargetTexture(nullptr);
    EXPECT_EQ(Names(Manager().GetOnscreenCameras()), (std::vector<std::string>{ "A" }));
    EXPECT_EQ(Names(Manager().GetOffscreenCameras()), (std::vector<std::string>{ "B" }));
}

TEST_F(RenderManagerTest, ChangesDuringRenderingWaitForTheEndOfTheLoop)
{
    Camera* a = MakeCamera("A");
    Camera* b = MakeCamera("B");
    Camera* c = MakeCamera("C");
    // Created inactive, so it is not listed until A's callback activates it. Its depth of -5 would
    // put it ahead of A, which makes an insertion during the walk easy to notice.
    Camera* d = MakeCamera("D", -5.0f, false);
    Camera* e = MakeCamera("E", 1.0f);

    // B turns itself off in OnPreCull; A brings in D during its render; C destroys E before E's
    // turn.
    Log(*b).onMessage = [b](const std::string& message) { if (message == "OnPreCull") b->SetEnabled(false); };
    Log(*a).onMessage = [d](const std::string& message) { if (message == "OnPostRender") d->GetGameObjectPtr()->Activate(); };
    Log(*c).onMessage = [this, e](const std::string& message) {
        if (message != "OnPreRender")
            return;
        EXPECT_TRUE(Manager().IsInsideRenderOrCull());
        // By now B has asked to leave and D to join, yet both requests are only queued.
        EXPECT_EQ(Names(Manager().GetOnscreenCameras()), (std::vector<std::string>{ "A", "B", "C", "E" })) << "the list does not change while it is walked";
        Korva::GameObject* gameObject = e->GetGameObjectPtr();
        // E's entry is still ahead in the walk. It no longer resolves when its turn comes, so the
        // loop sets the current camera to none instead of rendering.
        DestroyObjectHighLevel(gameObject);
    };

    Manager().RenderCameras();
    const std::vector<std::string> frame = TakeMessages();
    EXPECT_EQ(Rendered(frame), (std::vector<std::string>{ "A", "C" }));
    EXPECT_NE(std::find(frame.begin(), frame.end(), "B.OnPreCull"), frame.end()) << "a camera that turns itself off still hears OnPreCull";
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "D.OnPreCull"), 0) << "a camera added during the loop waits for the next frame";
    EXPECT_FALSE(Manager().IsInsideRenderOrCull());
    // The queue drops B and E, leaving A and C; D at depth -5 then goes in front.
    EXPECT_EQ(Names(Manager().GetOnscreenCameras()), (std::vector<std::string>{ "D", "A", "C" })) << "removals, then additions in their sorted place";
    EXPECT_EQ(Manager().GetCurrentCameraPtr(), nullptr) << "the destroyed camera's entry was the last one walked";

    // The hooks were for the first frame only; C's still holds a pointer to the destroyed E.
    Log(*a).onMessage = nullptr;
    Log(*c).onMessage = nullptr;
    Manager().RenderCameras();
    EXPECT_EQ(Rendered(TakeMessages()), (std::vector<std::string>{ "D", "A", "C" }));
}

TEST_F(RenderManagerTest, AddingAndRemovingInOneLoopKeepsTheLastRequest)
{
    Camera* a = MakeCamera("A");
    Camera* b = MakeCamera("B");
    Log(*a).onMessage = [b](const std::string& message) {
        if (message != "OnPreRender")
            return;
        // Disabling queues a removal; enabling cancels it and queues an addition. B's entry never
        // left the list, so B still renders in this walk, and the later addition erases that entry
        // before inserting the new one.
        b->SetEnabled(false);
        b->SetEnabled(true);
    };
    Manager().RenderCameras();
    EXPECT_EQ(Rendered(TakeMessages()), (std::vector<std::string>{ "A", "B" }));
    EXPECT_EQ(Names(Manager().GetOnscreenCameras()), (std::vector<std::string>{ "A", "B" })) << "listed once";
}

TEST_F(RenderManagerTest, OffscreenCamerasLeaveTheCurrentViewportAsTheyFoundIt)
{
    RenderTexture* texture = Make<RenderTexture>(kRenderTextureClassID);
    texture->SetWidth(16);
    texture->SetHeight(8);
    Camera* offscreen = MakeCamera("Offscreen");
    offscreen->SetTargetTexture(texture);
    // Half of 16 by 8 is a viewport of 8 by 4 pixels, which the off-screen pass must not leave
    // behind.
    offscreen->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 0.5f));
    Camera* onscreen = MakeCamera("Onscreen");
    onscreen->SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));

    // Copied, because the accessor points at the manager's live array and would otherwise be
    // compared with itself.
    const std::vector<int> before(Manager().GetCurrentViewPort(), Manager().GetCurrentViewPort() + 4);
    Manager().RenderOffscreenCameras();
    EXPECT_EQ(Rendered(TakeMessages()), (std::vector<std::string>{ "Offscreen" }));
    EXPECT_EQ(std::vector<int>(Manager().GetCurrentViewPort(), Manager().GetCurrentViewPort() + 4), before);

    Manager().RenderCameras();
    // On a target of 64 by 64, a start and width of 0.5 give 32 and 32, and the full height gives
    // 64.
    EXPECT_EQ(std::vector<int>(Manager().GetCurrentViewPort(), Manager().GetCurrentViewPort() + 4), (std::vector<int>{ 32, 0, 32, 64 })) << "the on-screen set-up writes it";
}

TEST_F(RenderManagerTest, RemovingTheCurrentCameraHandsItToTheFirstOnscreenCamera)
{
    Camera* a = MakeCamera("A");
    Camera* b = MakeCamera("B");
    Manager().SetCurrentCamera(b->GetInstanceID());
    Log(*a).onMessage = [this, b](const std::string& message) {
        if (message != "OnPostRender")
            return;
        // The walk has made A current by now, so B is selected again for its removal to matter.
        Manager().SetCurrentCamera(b->GetInstanceID());
        b->SetEnabled(false);
        EXPECT_STREQ(Manager().GetCurrentCameraPtr()->GetName(), "A") << "also when the removal waits";
    };
    Manager().RenderCameras();
    // B's entry is still visited after A, without rendering, and the queued removal is carried out
    // once the walk ends.
    EXPECT_EQ(Names(Manager().GetOnscreenCameras()), (std::vector<std::string>{ "A" }));
}

TEST_F(RenderManagerTest, WindowSizeReachesOnlyOnscreenCameras)
{
    Camera* onscreen = MakeCamera("On");
    Camera* offscreen = MakeCamera("Off");
    RenderTexture* texture = Make<RenderTexture>(kRenderTextureClassID);
    texture->SetWidth(16);
    texture->SetHeight(16);
    offscreen->SetTargetTexture(texture);
    const float offscreenAspect = offscreen->GetAspect();
    // 200 by 100 gives the on-screen camera an aspect of 2; the other keeps the one it had with
    // its texture.
    Manager().SetWindowRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f));
    EXPECT_FLOAT_EQ(onscreen->GetAspect(), 2.0f);
    EXPECT_FLOAT_EQ(offscreen->GetAspect(), offscreenAspect);
}

TEST_F(RenderManagerTest, RenderablesKeepQueueOrderAndInsertionOrderWithinAQueue)
{
    std::vector<std::string> drawn;
    RecordedRenderable halo(drawn, "halo"), first(drawn, "first"), second(drawn, "second");
    Manager().AddCameraRenderable(&halo, 3000);
    Manager().AddCameraRenderable(&first, 2450);
    Manager().AddCameraRenderable(&second, 2450);
    // A second entry for the same renderable, under another key, so that the removal below has two
    // to find.
    Manager().AddCameraRenderable(&first, 3000);
    CullResults results;
    for (const auto& entry : Manager().GetRenderables())
        entry.second->RenderRenderable(results);
    // Keys ascend, so both entries of 2450 come before those of 3000, each pair in the order
    // added.
    EXPECT_EQ(drawn, (std::vector<std::string>{ "first", "second", "halo", "first" }));

    Manager().RemoveCameraRenderable(&first);
    drawn.clear();
    for (const auto& entry : Manager().GetRenderables())
        entry.second->RenderRenderable(results);
    EXPECT_EQ(drawn, (std::vector<std::string>{ "second", "halo" })) << "every entry of the renderable goes";
    // The manager keeps raw pointers and these renderables are locals, so the remaining entries
    // must go before the test returns.
    Manager().RemoveCameraRenderable(&second);
    Manager().RemoveCameraRenderable(&halo);
}

TEST_F(RenderManagerTest, RenderFromTheCamerasOwnPostRenderWarnsAndReturns)
{
    Camera* camera = MakeCamera("A");
    TestLogCapture log;
    int nestedPreRenders = 0;
    Log(*camera).onMessage = [camera, &nestedPreRenders](const std::string& message) {
        if (message == "OnPreRender")
            ++nestedPreRenders;
        // A nested render that did go through would raise the count to 2; the second condition
        // then stops the callback from recursing without end.
        if (message != "OnPostRender" || nestedPreRenders > 1)
            return;
        CullResults results;
        camera->Render(results, Camera::kRenderFlagSetRenderTarget);
    };
    Manager().RenderCameras();
    EXPECT_EQ(1, log.Count("Attempting to render from a camera that is currently rendering. Create a copy of the camera (Camear.CopyFrom) if you wish to do this."));
    EXPECT_EQ(nestedPreRenders, 1);
    // The refused inner call must not leave the flag set once the outer render has finished.
    EXPECT_FALSE(camera->GetIsRendering());
}

TEST_F(RenderManagerTest, InvalidCamerasAreSkippedWithoutMessages)
{
    Camera* camera = MakeCamera("A");
    // Starting at the right edge, x = 1, the rectangle has no width left inside the target, and
    // not even OnPreCull is sent.
    camera->SetNormalizedViewportRect(Rectf(1.0f, 0.0f, 0.5f, 1.0f));
    Manager().RenderCameras();
    EXPECT_TRUE(TakeMessages().empty());
}

TEST(RenderManagerClass, TheGraphicsSettingsClassMakesAndFreesTheManager)
{
    // An earlier test may have left a manager behind, since GetRenderManager makes one on demand;
    // the test starts from none.
    RenderManager::CleanupClass();
    ASSERT_EQ(GetRenderManagerPtr(), nullptr);
    GraphicsSettings::InitializeClass();
    RenderManager* made = GetRenderManagerPtr();
    ASSERT_NE(made, nullptr);
    GraphicsSettings::InitializeClass();
    EXPECT_EQ(GetRenderManagerPtr(), made) << "made once";
    EXPECT_EQ(&GetRenderManager(), made);
    GraphicsSettings::CleanupClass();
    // Asked through the pointer accessor, as GetRenderManager would make a new manager here.
    EXPECT_EQ(GetRenderManagerPtr(), nullptr);
}
