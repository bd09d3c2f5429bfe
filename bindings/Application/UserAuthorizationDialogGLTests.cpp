// The engine assembly's user authorization dialog on Mono, drawn on the OpenGL device: a request
// for rights already granted makes none; a request for more makes the dialog object at the next
// GUI event, which then alone gets the GUI's events; Allow and Deny, clicked through queued
// events, answer the request and resume the waiting coroutine; the object goes at the next event.
#include <gtest/gtest.h>

#include "bindings/BindingTestEnvironment.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/IMGUI/GUIDrawingGLTestFixture.h"
#include "Runtime/IMGUI/GUIManagerTestSupport.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Mono/MonoScript.h"

namespace
{
// The screen the GUI lays out on; the 64-pixel frame shows its lower left corner, GUI pixel
// (x, y) at frame pixel (x, y - 136).
const float kScreenWidth = 400.0f;
const float kScreenHeight = 200.0f;
// The dialog is 320 x 120 in the middle; its buttons are 90 x 24, 10 from its lower right.
const Vector2f kAllow(300.0f, 138.0f);
const Vector2f kDeny(200.0f, 138.0f);

class Scripts : public GUIManagerTest::Fixture
{
public:
    void TestBody() override {}
    using GUIManagerTest::Fixture::FieldOf;
    using GUIManagerTest::Fixture::GetInt;
    using GUIManagerTest::Fixture::Participant;
    using GUIManagerTest::Fixture::SetInt;
    using GUIManagerTest::Fixture::SetUp;
    using GUIManagerTest::Fixture::TearDown;
    using GUIManagerTest::Fixture::Frame;
    using GUIManagerTest::Fixture::Loaded;
    using GUIManagerTest::Fixture::Script;
};

class UserAuthorizationDialogGL : public GUIDrawingGLTest
{
protected:
    UserAuthorizationDialogGL() : GUIDrawingGLTest(true, true) {}

    void SetUp() override
    {
        GUIDrawingGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        m_Scripts.SetUp();
        GetScreenManager().SetupScreenManagerEditor(kScreenWidth, kScreenHeight);
        GetUserAuthorizationManager().Reset();
    }

    void TearDown() override
    {
        if (!m_Skipped)
        {
            UserAuthorizationManager& manager = GetUserAuthorizationManager();
            manager.Reset();
            manager.GetAuthorizationDialog();
            m_Scripts.TearDown();
        }
        const bool started = !m_Skipped;
        GUIDrawingGLTest::TearDown();
        // The frame fixture's clean-up clears the engine the rest of the program runs on.
        if (started)
            BindingTestEnvironment::RestartEngine();
    }

    MonoBehaviour& Requester(int mode)
    {
        MonoBehaviour& requester = m_Scripts.Loaded("requester", m_Scripts.Script(GUIManagerTest::ScriptClass("AuthorizationRequester")));
        m_Scripts.SetInt(requester, "mode", mode);
        return requester;
    }

    static bool Flag(MonoBehaviour& behaviour, const char* field)
    {
        MonoBoolean value = 0;
        mono_field_get_value(behaviour.GetInstance(), Scripts::FieldOf(behaviour, field), &value);
        return value != 0;
    }

    // GUI pixel (50, 146) after a repaint: inside the dialog's box, clear of its text and buttons.
    Texel RepaintMiddle()
    {
        ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
        GetGUIManager().Repaint();
        return At(Frame(), 50, 10);
    }

    static void Click(const Vector2f& point)
    {
        GUIManagerTest::Send(InputEvent::kMouseDown, point);
        GUIManagerTest::Send(InputEvent::kMouseUp, point);
    }

    static bool IsClear(const Texel& texel) { return texel[0] < 10 && texel[1] < 10 && texel[2] > 245; }

    Scripts m_Scripts;
};

TEST_F(UserAuthorizationDialogGL, GrantedRightsMakeNoDialog)
{
    if (m_Skipped)
        GTEST_SKIP();
    MonoBehaviour& requester = Requester(UserAuthorizationManager::kWebCam);
    m_Scripts.Frame();
    ASSERT_TRUE(Flag(requester, "started"));
    EXPECT_TRUE(Flag(requester, "doneAtOnce"));
    EXPECT_TRUE(IsClear(RepaintMiddle()));
    EXPECT_EQ(0, GetUserAuthorizationManager().GetAuthorizationDialogID());
    m_Scripts.Frame();
    EXPECT_TRUE(Flag(requester, "resumed"));
}

TEST_F(UserAuthorizationDialogGL, AllowGrantsTheRequestAndResumesTheCoroutine)
{
    if (m_Skipped)
        GTEST_SKIP();
    MonoBehaviour& other = m_Scripts.Participant("other");
    MonoBehaviour& requester = Requester(4);
    m_Scripts.Frame();
    ASSERT_TRUE(Flag(requester, "started"));
    EXPECT_FALSE(Flag(requester, "doneAtOnce"));
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    EXPECT_EQ(0, manager.GetAuthorizationDialogID()) << "made at the next GUI event";
    GUIManagerTest::Seen();

    EXPECT_FALSE(IsClear(RepaintMiddle())) << "the dialog's box";
    const int dialogID = manager.GetAuthorizationDialogID();
    Korva::GameObject* dialog = dynamic_cast<Korva::GameObject*>(Object::IDToPointer(dialogID));
    ASSERT_NE(nullptr, dialog);
    EXPECT_STREQ("", dialog->GetName());
    EXPECT_EQ(1, dialog->GetHideFlags());
    ASSERT_EQ(2, dialog->GetComponentCount());
    EXPECT_EQ(kTransformClassID, dialog->GetComponentClassIDAtIndex(0));
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(dialog->GetComponentPtrAtIndex(1));
    ASSERT_NE(nullptr, behaviour);
    ASSERT_NE(nullptr, behaviour->GetScript().operator->());
    EXPECT_EQ("UserAuthorizationDialog", std::string(behaviour->GetScript()->GetScriptClassName().c_str()));
    EXPECT_EQ("", GUIManagerTest::Seen()) << "the dialog alone gets the events";

    Click(kAllow);
    EXPECT_TRUE(manager.HasUserAuthorization(4));
    EXPECT_EQ(0, manager.GetAuthorizationRequest());
    m_Scripts.Frame();
    EXPECT_TRUE(Flag(requester, "resumed"));
    EXPECT_TRUE(IsClear(RepaintMiddle()));
    EXPECT_EQ(nullptr, Object::IDToPointer(dialogID)) << "gone at the next event";
    EXPECT_NE("", GUIManagerTest::Seen()) << "the scripts get events again";
    (void)other;
}

TEST_F(UserAuthorizationDialogGL, DenyResumesWithoutGrantingAndKeepsEarlierRights)
{
    if (m_Skipped)
        GTEST_SKIP();
    MonoBehaviour& requester = Requester(4 | UserAuthorizationManager::kWebCam);
    m_Scripts.Frame();
    RepaintMiddle();
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    const int dialogID = manager.GetAuthorizationDialogID();
    ASSERT_NE(0, dialogID);
    Click(kDeny);
    m_Scripts.Frame();
    EXPECT_TRUE(Flag(requester, "resumed"));
    EXPECT_FALSE(manager.HasUserAuthorization(4));
    EXPECT_TRUE(manager.HasUserAuthorization(UserAuthorizationManager::kInitiallyGranted));
    RepaintMiddle();
    EXPECT_EQ(nullptr, Object::IDToPointer(dialogID));
}
}
