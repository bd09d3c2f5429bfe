// Tests of the GUI state with OnGUI scripts run through the script component's DoGUI: control IDs
// that stay the same from pass to pass, change from an inserted control on and survive a removed
// one, -1 during a used event, IDs outside any OnGUI, control names, focus by name, Tab order over
// the scripts' Tab stops, and the clip balance reported at the end of an OnGUI.
#include "Runtime/IMGUI/GUIState.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/MonoBehaviourLifecycleTestFixture.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// The IDs each script reported in its last OnGUI, by instance ID.
std::map<int, std::vector<int> > gReported;

// Runs on the same GUIState the tests read, so an ID a script receives can be compared with the
// names, focus and ID lists in that state.
int GetControlIDFromScript(int hint, int focusType)
{
    return GetGUIState().GetControlID(hint, focusType);
}

// The name stays pending until a control that may be named asks for its ID, so a script has to
// call this before that control's GetControlID.
void SetNextControlName(MonoString* name)
{
    GetGUIState().m_OnGUIState.SetNameOfNextKeyboardControl(MonoStringToCpp(name));
}

// Any non-zero managed boolean becomes exactly 1. The flag belongs to the shared OnGUI state and
// holds for the controls after it until it is set again.
void SetEnabled(MonoBoolean enabled)
{
    GetGUIState().m_OnGUIState.m_Enabled = enabled ? 1 : 0;
}

// Writes the type straight into the event being processed, so the controls that ask for an ID
// later in the same pass get -1.
void UseEvent()
{
    GetGUIState().GetCurrentEvent().type = InputEvent::kUsed;
}

// Pushes onto the shared clip stack, the one checked for balance when an OnGUI ends. A script that
// calls this more often than PopClip gets the error counted in the clip test below.
void PushClip(float x, float y, float width, float height)
{
    GUIState& state = GetGUIState();
    state.m_ClipState.Push(state.GetCurrentEvent(), Rectf(x, y, width, height), Vector2f(0, 0), Vector2f(0, 0), false);
}

void PopClip()
{
    GUIState& state = GetGUIState();
    state.m_ClipState.Pop(state.GetCurrentEvent());
}

// Appends in call order, so position i in the list is the i-th ID the script reported, -1
// included. Keying by instance ID keeps two scripts run in the same test apart.
void Report(MonoObject* script, int id)
{
    gReported[Scripting::GetInstanceIDFromScriptingWrapper(script)].push_back(id);
}

// Registers the native calls and opens the assembly once, then keeps the image for later tests. A
// failed open leaves the pointer null, so the next call tries again and SetUp's assertion reports
// it.
MonoImage* GUIStateImage()
{
    static MonoImage* s_Image = nullptr;
    if (s_Image == nullptr)
    {
        // Mono finds an internal call by its namespace, class and method name, so each string has
        // to match the extern declaration in the script assembly. Registration has to come before
        // a script first makes the call.
        const std::pair<const char*, const void*> calls[] = {
            { "GUIStateScripts.GUIStateNative::GetControlID", (const void*)&GetControlIDFromScript },
            { "GUIStateScripts.GUIStateNative::SetNextControlName", (const void*)&SetNextControlName },
            { "GUIStateScripts.GUIStateNative::SetEnabled", (const void*)&SetEnabled },
            { "GUIStateScripts.GUIStateNative::UseEvent", (const void*)&UseEvent },
            { "GUIStateScripts.GUIStateNative::PushClip", (const void*)&PushClip },
            { "GUIStateScripts.GUIStateNative::PopClip", (const void*)&PopClip },
            { "GUIStateScripts.GUIStateNative::Report", (const void*)&Report },
        };
        for (const auto& call : calls)
            mono_add_internal_call(call.first, call.second);
        s_Image = MonoTestEnvironment::OpenTestImage("GUIStateScripts.dll");
    }
    return s_Image;
}

class GUIStateScripting : public LifeCycleTest::Fixture
{
protected:
    // The GUI state is shared by the whole process, so focus, names and windows from an earlier
    // test would still be there. Reset deletes the windows and names but not the focused ID, which
    // is why that is cleared separately. A failed assertion here makes gtest skip the test body.
    void SetUp() override
    {
        LifeCycleTest::Fixture::SetUp();
        ASSERT_NE(nullptr, GUIStateImage());
        gReported.clear();
        GUIState& state = GetGUIState();
        state.m_MultiFrameGUIState.Reset();
        state.m_MultiFrameGUIState.m_KeyboardControl = 0;
    }

    // The script asks for one control ID per hint, in the order given; three hints therefore
    // report three IDs in a pass.
    MonoBehaviour& Controls(const char* name, const std::vector<int>& hints)
    {
        MonoBehaviour& behaviour = Loaded(name, Script(mono_class_from_name(GUIStateImage(), "GUIStateScripts", "ControlScript")));
        SetInts(behaviour, "hints", hints);
        return behaviour;
    }

    // Looks the field up on the instance's own class, so the same helpers serve both ControlScript
    // and ClipScript.
    static MonoClassField* FieldOf(MonoBehaviour& behaviour, const char* field)
    {
        return mono_class_get_field_from_name(mono_object_get_class(behaviour.GetInstance()), field);
    }

    // An array field holds a reference, so mono_field_set_value takes the array object itself,
    // unlike SetInt, which passes the address of its value. A new array replaces the old one,
    // which lets a test change the controls between passes.
    static void SetInts(MonoBehaviour& behaviour, const char* field, const std::vector<int>& values)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
        for (size_t i = 0; i < values.size(); ++i)
            mono_array_set(array, int32_t, i, values[i]);
        mono_field_set_value(behaviour.GetInstance(), FieldOf(behaviour, field), array);
    }

    // std::vector<bool> packs its values into bits while a managed boolean array has one byte for
    // each, so the elements have to be converted one at a time.
    static void SetBools(MonoBehaviour& behaviour, const char* field, const std::vector<bool>& values)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_boolean_class(), values.size());
        for (size_t i = 0; i < values.size(); ++i)
            mono_array_set(array, MonoBoolean, i, values[i] ? 1 : 0);
        mono_field_set_value(behaviour.GetInstance(), FieldOf(behaviour, field), array);
    }

    // Storing a reference needs mono_array_setref, which tells the garbage collector about the
    // write; a plain mono_array_set would not. A null entry means that no name is set before that
    // control.
    static void SetNames(MonoBehaviour& behaviour, const std::vector<const char*>& names)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), names.size());
        for (size_t i = 0; i < names.size(); ++i)
            mono_array_setref(array, i, names[i] != nullptr ? MonoStringNew(names[i]) : nullptr);
        mono_field_set_value(behaviour.GetInstance(), FieldOf(behaviour, "names"), array);
    }

    // An int is a value type, so Mono copies it from the address passed; the local parameter need
    // not outlive the call.
    static void SetInt(MonoBehaviour& behaviour, const char* field, int value)
    {
        mono_field_set_value(behaviour.GetInstance(), FieldOf(behaviour, field), &value);
    }

    // One OnGUI pass of the event type; the IDs the script asked for.
    static std::vector<int> Pass(MonoBehaviour& behaviour, int type)
    {
        // Without this the IDs of the previous pass would stay in front of the new ones. If the
        // script reports nothing, the lookup at the end creates and returns an empty list.
        gReported.erase(behaviour.GetInstanceID());
        GetGUIState().GetCurrentEvent().type = (uint64_t)type;
        behaviour.DoGUI(1, 0);
        return gReported[behaviour.GetInstanceID()];
    }

    static IDList& IDs(MonoBehaviour& behaviour) { return behaviour.GetObjectGUIState().m_IDList; }
};

// Compares every pair, so order and length do not matter. An empty list shares nothing and gives
// true, which is why a caller may need to check the length first.
bool NoneShared(const std::vector<int>& a, const std::vector<int>& b)
{
    for (int x : a)
        for (int y : b)
            if (x == y)
                return false;
    return true;
}
}

// The layout pass fills the script's ID list and the later passes find the same entries by hint.
// Comparing whole vectors checks the count and order as well as the values.
TEST_F(GUIStateScripting, TheLayoutPassAndThePassAfterItGiveEachControlTheSameID)
{
    MonoBehaviour& script = Controls("A", { 1, 2, 3 });
    const std::vector<int> layout = Pass(script, InputEvent::kLayout);
    ASSERT_EQ(3u, layout.size());
    EXPECT_EQ(layout, Pass(script, InputEvent::kMouseDown));
    EXPECT_EQ(layout, Pass(script, InputEvent::kRepaint));
    EXPECT_NE(layout[0], layout[1]);
    EXPECT_NE(layout[1], layout[2]);
    // Back at zero, so each OnGUI that the three passes opened was also closed.
    EXPECT_EQ(0, GetGUIState().m_OnGUIDepth);
}

// Inserting hint 4 into 1, 2, 3 keeps the ID of hint 1, which comes before it. Hints 2 and 3 are
// unchanged, yet they get new IDs along with 4, because they follow the insertion.
TEST_F(GUIStateScripting, AnInsertedControlRenumbersTheControlsFromItOnAndARemovedOneNone)
{
    MonoBehaviour& script = Controls("A", { 1, 2, 3 });
    const std::vector<int> before = Pass(script, InputEvent::kLayout);

    SetInts(script, "hints", { 1, 4, 2, 3 });
    const std::vector<int> inserted = Pass(script, InputEvent::kLayout);
    ASSERT_EQ(4u, inserted.size());
    EXPECT_EQ(before[0], inserted[0]);
    EXPECT_TRUE(NoneShared(before, { inserted[1], inserted[2], inserted[3] }));
    // From the next pass on the new order is found again.
    EXPECT_EQ(inserted, Pass(script, InputEvent::kMouseDown));
    // A second layout pass finds the new entries too, so the renumbering happens once and not in
    // each layout pass.
    EXPECT_EQ(inserted, Pass(script, InputEvent::kLayout));

    // The search moves past a control that is skipped.
    SetInts(script, "hints", { 1, 4, 3 });
    // The list now holds hints 1, 4, 2, 3. Asking for 1, 4, 3 matches entries 0, 1 and 3, stepping
    // over the entry for hint 2 without renumbering anything.
    EXPECT_EQ((std::vector<int> { inserted[0], inserted[1], inserted[3] }), Pass(script, InputEvent::kLayout));
    MonoBehaviour& other = Controls("B", { 1, 2, 3 });
    // Repeats the removal on a list that never had an insertion: hints 1 and 3 match entries 0 and
    // 2 of the first pass.
    const std::vector<int> full = Pass(other, InputEvent::kLayout);
    SetInts(other, "hints", { 1, 3 });
    EXPECT_EQ((std::vector<int> { full[0], full[2] }), Pass(other, InputEvent::kLayout));
}

// With useAt at 0 the script uses the event right after its first control. That control already
// has its ID; the two after it get -1.
TEST_F(GUIStateScripting, AUsedEventGivesMinusOneAndLeavesTheSearchWhereItWas)
{
    MonoBehaviour& script = Controls("A", { 1, 2, 3 });
    const std::vector<int> ids = Pass(script, InputEvent::kLayout);
    SetInt(script, "useAt", 0);
    EXPECT_EQ((std::vector<int> { ids[0], -1, -1 }), Pass(script, InputEvent::kMouseDown));
    // One match was made, so the next search would start at entry 1. The -1 answers neither moved
    // the index nor added to the three entries.
    EXPECT_EQ(1, IDs(script).GetSearchIndex());
    EXPECT_EQ(3u, IDs(script).GetIDs().size());
    // With -1 no control uses the event, and the full set of IDs comes back, so the interrupted
    // pass did no lasting harm to the list.
    SetInt(script, "useAt", -1);
    EXPECT_EQ(ids, Pass(script, InputEvent::kMouseDown));
}

// Asks before, between and after the scripts' first passes, since a clash could come from either
// side: an outside ID reused by a script, or a script's ID handed out later.
TEST_F(GUIStateScripting, AnIDAskedForOutsideAnyOnGUIIsNeverHandedOutAgain)
{
    const int outside = GetGUIState().GetControlID(1, kFocusKeyboard);
    MonoBehaviour& first = Controls("A", { 1, 2 });
    const std::vector<int> firstIDs = Pass(first, InputEvent::kLayout);
    const int permanent = GetGUIState().GetPermanentControlID();
    MonoBehaviour& second = Controls("B", { 1, 2 });
    const std::vector<int> secondIDs = Pass(second, InputEvent::kLayout);
    const int later = GetGUIState().GetControlID(1, kFocusKeyboard);
    EXPECT_TRUE(NoneShared({ outside, permanent, later }, firstIDs));
    EXPECT_TRUE(NoneShared({ outside, permanent, later }, secondIDs));
    EXPECT_TRUE(NoneShared(firstIDs, secondIDs));
    EXPECT_NE(outside, later);
    // Null once the passes are over, which is the condition that sends the last GetControlID call
    // down the outside path.
    EXPECT_EQ(nullptr, GetGUIState().m_ObjectGUIState);
}

// The name "first" is set before the passive control, which leaves it pending. The second control
// sets no name of its own and so takes "first", and the third takes "third".
TEST_F(GUIStateScripting, APendingNameGoesToTheNextControlThatMayBeNamed)
{
    MonoBehaviour& script = Controls("A", { 1, 2, 3 });
    SetInts(script, "focusTypes", { kFocusPassive, kFocusNative, kFocusKeyboard });
    SetNames(script, { "first", nullptr, "third" });
    const std::vector<int> ids = Pass(script, InputEvent::kLayout);
    GUIState& state = GetGUIState();
    // The passive control leaves the name for the next one.
    EXPECT_EQ(ids[1], state.GetIDOfNamedControl("first"));
    EXPECT_EQ(ids[2], state.GetIDOfNamedControl("third"));
    // No control was given this name, and an unknown name gives 0, the same value that stands for
    // no focused control.
    EXPECT_EQ(0, state.GetIDOfNamedControl("second"));
    // Nothing is left pending after the pass, so a name cannot leak into the next script's first
    // control.
    EXPECT_EQ(nullptr, state.m_OnGUIState.m_NameOfNextKeyboardControl);

    state.FocusKeyboardControl("third");
    EXPECT_EQ(ids[2], state.m_MultiFrameGUIState.m_KeyboardControl);
    EXPECT_EQ("third", state.GetNameOfFocusedControl());
}

// Needs no script: a window list and a name tied to window 7 are enough to see focus move to
// control 42 and its window, then leave both.
TEST_F(GUIStateScripting, FocusingAnUnknownNameClearsFocusAndUnfocusesEveryWindow)
{
    GUIState& state = GetGUIState();
    IMGUI::GUIWindowState* windows = KORVA_NEW(IMGUI::GUIWindowState, kMemManager)();
    // The state takes ownership here, so the test must not delete the list; the next Reset does.
    state.m_MultiFrameGUIState.m_Windows = windows;
    state.m_MultiFrameGUIState.AddNamedControl("inWindow", 42, 7);
    state.FocusKeyboardControl("inWindow");
    EXPECT_EQ(42, state.m_MultiFrameGUIState.m_KeyboardControl);
    EXPECT_EQ(7, windows->m_FocusedWindow);

    state.FocusKeyboardControl("nobody");
    EXPECT_EQ(0, state.m_MultiFrameGUIState.m_KeyboardControl);
    EXPECT_EQ(-1, windows->m_FocusedWindow);
    EXPECT_EQ("", state.GetNameOfFocusedControl());
}

// The stops form the ring f[0], f[2], b[0], b[1], which each case below enters at its focused ID
// and follows one step forward or back.
TEST_F(GUIStateScripting, TabMovesThroughAScriptsStopsThenToTheNextScriptAndShiftTabBack)
{
    MonoBehaviour& front = Controls("Front", { 1, 2, 3 });
    MonoBehaviour& back = Controls("Back", { 1, 2 });
    // The front script's second control is disabled: never a Tab stop.
    SetBools(front, "controlsEnabled", { true, false, true });
    const std::vector<int> f = Pass(front, InputEvent::kLayout);
    const std::vector<int> b = Pass(back, InputEvent::kLayout);
    // Zero means no focus: going forward enters the ring at f[0], going back at b[1]. The disabled
    // f[1] is treated the same way, so Tab from it leads to f[0] and not on to f[2].
    const struct
    {
        const char* name;
        bool bothScripts;
        int focused;
        bool forward;
        int expected;
    } cases[] = {
        { "to the next stop, past the disabled one", true, f[0], true, f[2] },
        { "from the last stop to the next script's first", true, f[2], true, b[0] },
        { "from the last script back to the first", true, b[1], true, f[0] },
        { "wrapping in a lone script", false, f[2], true, f[0] },
        { "without focus to the first script's first", true, 0, true, f[0] },
        { "back past the disabled one", true, f[2], false, f[0] },
        { "back to the previous script's last", true, b[0], false, f[2] },
        { "back wrapping in a lone script", false, f[0], false, f[2] },
        { "back without focus to the last script's last", true, 0, false, b[1] },
        { "a disabled control has no stop to leave", true, f[1], true, f[0] },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIState& state = GetGUIState();
        // Focus is set before the passes so that the scripts run with it in place, and
        // CycleKeyboardFocus then works on the lists those passes left.
        state.m_MultiFrameGUIState.m_KeyboardControl = c.focused;
        // The order of the lists is the Tab order between scripts, so the front script has to come
        // first.
        std::vector<IDList*> lists { &IDs(front) };
        Pass(front, InputEvent::kKeyDown);
        if (c.bothScripts)
        {
            Pass(back, InputEvent::kKeyDown);
            lists.push_back(&IDs(back));
        }
        state.CycleKeyboardFocus(lists, c.forward);
        EXPECT_EQ(c.expected, state.m_MultiFrameGUIState.m_KeyboardControl);
    }
}

// Each capture has its own scope, so messages from one step are not counted in the next.
TEST_F(GUIStateScripting, AnUnbalancedOnGUIIsReportedAtItsEndUnlessItsEventWasUsed)
{
    MonoBehaviour& script = Loaded("A", Script(mono_class_from_name(GUIStateImage(), "GUIStateScripts", "ClipScript")));
    const char kPushingMore[] = "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";
    {
        TestLogCapture log;
        Pass(script, InputEvent::kMouseDown);
        EXPECT_EQ(0, log.Count("GUI Error"));
    }
    // This stays set for the remaining steps, so the used and ignored events further down run the
    // same unbalanced script and still log nothing.
    SetInt(script, "extraPushes", 1);
    {
        TestLogCapture log;
        Pass(script, InputEvent::kMouseDown);
        EXPECT_EQ(1, log.Count(kPushingMore));
    }
    {
        TestLogCapture log;
        Pass(script, InputEvent::kUsed);
        Pass(script, InputEvent::kIgnore);
        EXPECT_EQ(0, log.Count("GUI Error"));
    }
}

// Uses the process-wide state without the scripting fixture, so it has to reset that state itself
// first and tidy it at the end.
TEST(GUIStateMoves, PushedStatesAndTheManagersKeyboardStateCarryFocusNamesAndWindows)
{
    GUIState& state = GetGUIState();
    state.m_MultiFrameGUIState.Reset();
    state.m_MultiFrameGUIState.m_KeyboardControl = 5;
    state.m_MultiFrameGUIState.AddNamedControl("field", 5, -1);
    IMGUI::GUIWindowState* windows = KORVA_NEW(IMGUI::GUIWindowState, kMemManager)();
    state.m_MultiFrameGUIState.m_Windows = windows;
    state.m_OnGUIState.m_Depth = 3;
    state.m_OnGUIState.SetMouseTooltip(UTF16String("tip"));
    InputEvent& event = state.GetCurrentEvent();
    event.type = InputEvent::kMouseDown;

    // Pointers move and plain values are copied: the pushed state gets the windows, names and
    // tooltip while the original's pointers become null, so each object has one owner at a time.
    GUIState* pushed = state.GetPushState();
    EXPECT_EQ(5, pushed->m_MultiFrameGUIState.m_KeyboardControl);
    EXPECT_EQ(windows, pushed->m_MultiFrameGUIState.m_Windows);
    EXPECT_EQ(nullptr, state.m_MultiFrameGUIState.m_Windows);
    EXPECT_EQ(nullptr, state.m_MultiFrameGUIState.m_NamedKeyControlList);
    EXPECT_EQ(nullptr, state.m_OnGUIState.m_MouseTooltip);
    EXPECT_EQ(3, pushed->m_OnGUIState.m_Depth);
    EXPECT_EQ(5, pushed->GetIDOfNamedControl("field"));
    // What runs meanwhile changes the event; popping gives the saved one back.
    event.type = InputEvent::kUsed;
    // Deletes the pushed state after moving its contents back, so the pointer must not be used
    // from here on.
    GUIState::PopAndDelete(pushed);
    EXPECT_EQ((uint64_t)InputEvent::kMouseDown, event.type);
    EXPECT_EQ(windows, state.m_MultiFrameGUIState.m_Windows);
    EXPECT_EQ(5, state.GetIDOfNamedControl("field"));
    ASSERT_NE(nullptr, state.m_OnGUIState.m_MouseTooltip);
    EXPECT_EQ(3, state.m_OnGUIState.m_MouseTooltip->length);

    // The manager's master copy: windows move in and out, the names stay shared meanwhile.
    GUIKeyboardState master;
    // Deliberately differs from the state's 5, so the check after SaveFromGUIState proves that the
    // master's value was overwritten.
    master.m_KeyboardControl = 9;
    master.m_ShowKeyboardControl = 0;
    master.SaveFromGUIState(state);
    EXPECT_EQ(5, master.m_KeyboardControl);
    EXPECT_EQ(windows, master.m_Windows);
    EXPECT_EQ(nullptr, state.m_MultiFrameGUIState.m_Windows);
    // Cleared so that the 5 seen after loading can only have come from the master.
    state.m_MultiFrameGUIState.m_KeyboardControl = 0;
    master.LoadIntoGUIState(state);
    EXPECT_EQ(5, state.m_MultiFrameGUIState.m_KeyboardControl);
    EXPECT_EQ(windows, state.m_MultiFrameGUIState.m_Windows);
    EXPECT_EQ(nullptr, master.m_Windows);
    EXPECT_EQ(master.m_NamedKeyControlList, state.m_MultiFrameGUIState.m_NamedKeyControlList);
    // Takes the names back from the state, so the list is not left shared when the master goes out
    // of scope and its destructor runs Reset.
    master.SaveFromGUIState(state);
    EXPECT_EQ(nullptr, state.m_MultiFrameGUIState.m_NamedKeyControlList);
    // Frees the tooltip set above. The depth is a plain value that this call is not documented to
    // restore, so it is put back by hand for the tests that follow.
    state.m_OnGUIState.EndOnGUI();
    state.m_OnGUIState.m_Depth = 0;
}
