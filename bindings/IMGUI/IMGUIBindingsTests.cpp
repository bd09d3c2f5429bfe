// The GUI's internal calls as script code calls them: events made, filtered, used, copied and
// wrapped; offsets added and removed; styles, their states and offsets (views that keep their
// style and are never freed by their wrappers, indices outside the lists, styles without their
// native style); the GUI settings, flags, control IDs and copy buffer; and the thread check of
// every member.
#include "bindings/BindingTestEnvironment.h"

#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "bindings/Graphics/GraphicsScriptsTestUtility.h"

namespace
{
MonoImage* GUIBindingImage()
{
    return MonoTestEnvironment::TestImage("GUIBindingScripts.dll");
}

MonoObject* GUICase(const char* method, std::vector<void*> arguments = {})
{
    MonoClass* klass = MonoTestEnvironment::TestClass(GUIBindingImage(), "GUIBindingScripts", "GUIBindingCases");
    return CallScriptCase(klass, "GUIBindingCases", method, std::move(arguments));
}

std::string GUICaseText(const char* method, std::vector<void*> arguments = {})
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(GUICase(method, std::move(arguments))));
}

class GUIBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GUIBindingImage());
        InitGUIState();
        GetGUIState().m_OnGUIState.m_Enabled = 1;
    }
    void TearDown() override { GetGUIState().m_OnGUIState.m_Enabled = 1; }

    Texture2D* MakeTexture()
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(kTexture2DClassID, 0, kMemBaseObject, kCreateOnMainThread));
        texture->Reset();
        texture->AwakeFromLoad(kAwakeDefault);
        return texture;
    }
};

TEST_F(GUIBindings, ANewEventIsAnIgnoredEventOfZerosAndAnEmptyCommandName)
{
    EXPECT_EQ("11 (0.0, 0.0) (0.0, 0.0) 0 0 0 0 0 0 ''", GUICaseText("NewEvent"));
}

TEST_F(GUIBindings, UseMarksTheEventUsedAndKeyCodesKeepTheirLow16Bits)
{
    EXPECT_EQ("12 1", GUICaseText("UsedAndKeyCodes"));
}

TEST_F(GUIBindings, ADisabledGUIReadsAMouseDownAsIgnoredButItsRawTypeStays)
{
    // The mouse inside the screen's clip, as in any OnGUI.
    GUIState& state = GetGUIState();
    state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
    EXPECT_EQ("0 0", GUICaseText("TypesOfAMouseDown"));
    state.m_OnGUIState.m_Enabled = 0;
    EXPECT_EQ("11 0", GUICaseText("TypesOfAMouseDown"));
    state.m_ClipState.EndThroughException();
}

TEST_F(GUIBindings, ACopiedEventHasACommandNameOfItsOwn)
{
    EXPECT_EQ("Copy Paste ''", GUICaseText("CopiesOwnTheirCommandNames"));
}

TEST_F(GUIBindings, AnEventWrappingANativeEventItDoesNotOwnNeverFreesIt)
{
    InputEvent* native = KORVA_NEW(InputEvent, kMemManager)();
    native->button = 42;
    void* pointer = native;
    EXPECT_EQ("cleared", GUICaseText("WrapAndCleanUp", { &pointer }));
    EXPECT_EQ(42, native->button);
    // Freed here once: a wrapper that had freed it would make this a double free.
    KORVA_DELETE(native, kMemManager);
}

TEST_F(GUIBindings, ANullNativeEventIsRefusedAndTheCurrentEventStays)
{
    InputEvent* current = GetGUIState().m_CurrentEvent;
    EXPECT_EQ("ArgumentException", GUICaseText("SetNullNativeEvent"));
    EXPECT_EQ(current, GetGUIState().m_CurrentEvent);
}

TEST_F(GUIBindings, AnEventWithoutItsNativeEventRaisesTheNullReferenceException)
{
    EXPECT_EQ("NullReferenceException NullReferenceException", GUICaseText("CopyOfANullEvent"));
}

TEST_F(GUIBindings, AnOffsetGrowsAndShrinksARectangleBySides)
{
    EXPECT_EQ("8 6 105 59 12 14 95 41 5 9", GUICaseText("AddAndRemove"));
}

TEST_F(GUIBindings, AStylesNativeStyleIsFreedOnceAndItsFieldCleared)
{
    EXPECT_EQ("cleared", GUICaseText("InitTwiceAndCleanUpTwice"));
}

TEST_F(GUIBindings, StatesAndOffsetsReadFromAStyleKeepItAliveAndAreNeverFreedByTheirWrappers)
{
    Texture2D* background = MakeTexture();
    EXPECT_EQ("7 True 0.5", GUICaseText("ViewsKeepTheirStyle", { Scripting::ScriptingWrapperFor(background) }));
    DestroySingleObject(background);
}

TEST_F(GUIBindings, StateAndOffsetIndicesOutsideTheirListsRaise)
{
    EXPECT_EQ("IndexOutOfRangeException IndexOutOfRangeException IndexOutOfRangeException none none", GUICaseText("IndicesOutsideTheStatesAndOffsets"));
}

TEST_F(GUIBindings, AStyleWithoutItsNativeStyleRaisesTheNullReferenceException)
{
    EXPECT_EQ("NullReferenceException NullReferenceException NullReferenceException NullReferenceException", GUICaseText("AStyleWithoutItsNativeStyle"));
}

TEST_F(GUIBindings, ADestroyedBackgroundIsStoredAsNone)
{
    Texture2D* texture = MakeTexture();
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(texture);
    DestroySingleObject(texture);
    EXPECT_EQ("none", GUICaseText("DestroyedBackground", { wrapper }));
}

TEST_F(GUIBindings, TheCursorBlinksTwiceASecondAndScrollBarsPageWithoutAPreference)
{
    EXPECT_EQ("2 2", GUICaseText("CursorFlashSpeeds"));
    MonoObject* paging = GUICase("UsePageScrollbars");
    ASSERT_NE(nullptr, paging);
    EXPECT_TRUE(*static_cast<MonoBoolean*>(mono_object_unbox(paging)));
}

TEST_F(GUIBindings, PermanentControlIDsAreConsecutiveAndNeverGivenToControls)
{
    MonoObject* result = GUICase("PermanentThenControlIDs");
    ASSERT_NE(nullptr, result);
    MonoArray* ids = reinterpret_cast<MonoArray*>(result);
    ASSERT_EQ(4u, mono_array_length(ids));
    const int first = mono_array_get(ids, int, 0);
    const int second = mono_array_get(ids, int, 1);
    EXPECT_EQ(first + 1, second);
    for (int i = 2; i < 4; ++i)
    {
        EXPECT_NE(first, mono_array_get(ids, int, i));
        EXPECT_NE(second, mono_array_get(ids, int, i));
    }
    // Inside an OnGUI the IDs come from the same counter, past both.
    ObjectGUIState object;
    GUIState& state = GetGUIState();
    state.GetCurrentEvent().type = InputEvent::kLayout;
    state.BeginOnGUI(object);
    const int inside = state.GetControlID(1, kFocusKeyboard);
    state.EndOnGUI();
    EXPECT_GT(inside, second);
}

TEST_F(GUIBindings, TheSystemCopyBufferGivesBackTheTextSetInIt)
{
    MonoString* text = MonoStringNew("copied \xC3\xA9");
    EXPECT_EQ("copied \xC3\xA9", GUICaseText("CopyBuffer", { text }));
}

TEST(GUIBindingsThreads, EveryMemberButTheLifeCycleOnesRefusesAnotherThreadNamingItself)
{
    ASSERT_NE(nullptr, GraphicsScripts::Image());
    LogRecorder log;
    // 35 + 20 + 14 + 3 + 1 + 28 + 51 + 6 + 14 members, less the 11 that run anywhere.
    const char* classes = "GUI GUIUtility GUIClip GUILayoutUtility GUISettings Event GUIStyle GUIStyleState RectOffset";
    const char* anyThread = "Event.Init,Event.Cleanup,Event.InitCopy,Event.InitPtr,GUIStyle.Init,GUIStyle.InitCopy,GUIStyle.Cleanup,"
                            "GUIStyleState.Init,GUIStyleState.Cleanup,RectOffset.Init,RectOffset.Cleanup";
    EXPECT_EQ("161 called", GraphicsScripts::CallText("ThreadCases", "OffMainThread", { MonoStringNew(classes), MonoStringNew(""), MonoStringNew(anyThread) }));
    int refusals = 0;
    for (const LogRecorder::Entry& entry : log.Entries())
        if (entry.message.find(" can only be called from the main thread.") != std::string::npos && (entry.mode & kError) != 0)
            ++refusals;
    EXPECT_EQ(161, refusals);
}
}
