// Test support for the GUI manager and the windows: the "GUIManagerScripts" assembly, whose
// participants log what they and their windows see; a fixture of script components that take
// part in the GUI, with their fields set from the test, events queued and sent through the real
// manager, and the manager's window list.
#pragma once

#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/MonoBehaviourLifecycleTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace GUIManagerTest
{
inline MonoImage* Image()
{
    return MonoTestEnvironment::TestImage("GUIManagerScripts.dll");
}

inline MonoClass* ScriptClass(const char* name)
{
    return MonoTestEnvironment::TestClass(Image(), "GUIManagerScripts", name);
}

// What the participants and their windows logged since the last call.
inline std::string Seen()
{
    MonoMethod* take = mono_class_get_method_from_name(ScriptClass("Seen"), "Take", 0);
    MonoObject* exception = nullptr;
    MonoObject* lines = mono_runtime_invoke(take, nullptr, nullptr, &exception);
    return exception == nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(lines)) : "exception";
}

inline InputEvent MakeEvent(InputEvent::Type type, const Vector2f& mouse, uint16_t character = 0, int modifiers = 0)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = mouse;
    event.character = character;
    event.modifiers = modifiers;
    if (type == InputEvent::kMouseDown || type == InputEvent::kMouseUp)
        event.clickCount = 1;
    return event;
}

// Queued and sent at once, as one frame's events are.
inline void Send(InputEvent::Type type, const Vector2f& mouse, uint16_t character = 0, int modifiers = 0)
{
    GetGUIManager().QueueEvent(MakeEvent(type, mouse, character, modifiers));
    GetGUIManager().SendQueuedEvents();
}

class Fixture : public LifeCycleTest::Fixture
{
protected:
    void SetUp() override
    {
        LifeCycleTest::Fixture::SetUp();
        ASSERT_NE(nullptr, Image());
        GetEternalGUIState()->m_HotControl = 0;
        Seen();
    }

    void TearDown() override
    {
        GetEternalGUIState()->m_HotControl = 0;
        LifeCycleTest::Fixture::TearDown();
    }

    // A participant with its label, set to the depth.
    MonoBehaviour& Participant(const char* label, int depth = 1)
    {
        MonoBehaviour& behaviour = Loaded(label, Script(GUIManagerTest::ScriptClass("Participant")));
        SetString(behaviour, "label", label);
        SetInt(behaviour, "depth", depth);
        return behaviour;
    }

    static MonoClassField* FieldOf(MonoBehaviour& behaviour, const char* field)
    {
        MonoClassField* found = mono_class_get_field_from_name(mono_object_get_class(behaviour.GetInstance()), field);
        EXPECT_NE(nullptr, found) << field;
        return found;
    }

    static void SetString(MonoBehaviour& behaviour, const char* field, const char* value)
    {
        mono_field_set_value(behaviour.GetInstance(), FieldOf(behaviour, field), MonoStringNew(value));
    }

    template<class T>
    static void SetValue(MonoBehaviour& behaviour, const char* field, T value)
    {
        mono_field_set_value(behaviour.GetInstance(), FieldOf(behaviour, field), &value);
    }
    static void SetInt(MonoBehaviour& behaviour, const char* field, int value) { SetValue<int32_t>(behaviour, field, value); }
    static void SetBool(MonoBehaviour& behaviour, const char* field, bool value) { SetValue<MonoBoolean>(behaviour, field, value ? 1 : 0); }
    static void SetRect(MonoBehaviour& behaviour, const char* field, const Rectf& value) { SetValue<Rectf>(behaviour, field, value); }

    static void SetObject(MonoBehaviour& behaviour, const char* field, MonoObject* value)
    {
        mono_field_set_value(behaviour.GetInstance(), FieldOf(behaviour, field), value);
    }

    static int GetInt(MonoBehaviour& behaviour, const char* field)
    {
        int32_t value = 0;
        mono_field_get_value(behaviour.GetInstance(), FieldOf(behaviour, field), &value);
        return value;
    }

    template<class T>
    static void SetArray(MonoBehaviour& behaviour, const char* field, MonoClass* elementClass, const std::vector<T>& values)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), elementClass, values.size());
        for (size_t i = 0; i < values.size(); ++i)
            mono_array_set(array, T, i, values[i]);
        mono_field_set_value(behaviour.GetInstance(), FieldOf(behaviour, field), array);
    }
    static void SetRects(MonoBehaviour& behaviour, const char* field, const std::vector<Rectf>& values)
    {
        SetArray(behaviour, field, MonoTestEnvironment::Manager().GetCommonClasses().rect, values);
    }

    // Windows of these IDs and rectangles (modal where asked) declared in every OnGUI.
    static void SetWindows(MonoBehaviour& behaviour, const std::vector<int>& ids, const std::vector<Rectf>& rects, const std::vector<MonoBoolean>& modal = {})
    {
        SetArray(behaviour, "windowIDs", mono_get_int32_class(), ids);
        SetRects(behaviour, "windowRects", rects);
        SetArray(behaviour, "modal", mono_get_boolean_class(), modal);
    }

    // What the window declarations of the participant's last pass returned.
    static std::vector<Rectf> Declared(MonoBehaviour& behaviour)
    {
        MonoArray* array = nullptr;
        mono_field_get_value(behaviour.GetInstance(), FieldOf(behaviour, "declared"), &array);
        std::vector<Rectf> rects;
        for (uintptr_t i = 0; array != nullptr && i < mono_array_length(array); ++i)
            rects.push_back(mono_array_get(array, Rectf, i));
        return rects;
    }

    static IMGUI::GUIWindowState* Windows() { return GetGUIManager().GetMasterGUIState().m_Windows; }

    // The window IDs front to back.
    static std::vector<int> WindowOrder()
    {
        std::vector<int> ids;
        if (const IMGUI::GUIWindowState* windows = Windows())
            for (const IMGUI::GUIWindow* window : windows->m_WindowList)
                ids.push_back(window->m_ID);
        return ids;
    }

    static int KeyboardControl() { return GetGUIManager().GetMasterGUIState().m_KeyboardControl; }
};
}
