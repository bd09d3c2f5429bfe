// The internal calls of the script Event class over the native event in its first field. An event
// made by Init or InitCopy is the object's own (the second field says so) and Cleanup frees only
// that; one set by InitPtr belongs elsewhere, like the GUI's master event. The four life-cycle
// members run on any thread (constructors on the loading thread, finalisers on theirs).
#include "bindings/IMGUI/IMGUIBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "bindings/IMGUI/ScriptObjectFields.h"

namespace
{
typedef ScriptingObjectWithIntPtrField<InputEvent> ScriptEvent;

bool OwnsNativeEvent(ScriptEvent self)
{
    return GUIScriptFields::Read<int32_t>(self.GetScriptingObject()) != 0;
}

// Frees the event the object owns, if any, and clears both fields.
void ReleaseNativeEvent(ScriptEvent self)
{
    InputEvent* native = self.GetPtr();
    if (native != nullptr && OwnsNativeEvent(self))
        KORVA_DELETE(native, kMemManager);
    self.SetPtr(nullptr);
    GUIScriptFields::Write<int32_t>(self.GetScriptingObject(), 0);
}

void AdoptNativeEvent(ScriptEvent self, InputEvent* native, bool owned)
{
    ReleaseNativeEvent(self);
    self.SetPtr(native);
    GUIScriptFields::Write<int32_t>(self.GetScriptingObject(), owned ? 1 : 0);
}

void Event_CUSTOM_Init(ScriptEvent self)
{
    if (self.IsNull())
        return;
    InputEvent* native = KORVA_NEW(InputEvent, kMemManager)();
    native->Init();
    AdoptNativeEvent(self, native, true);
}

void Event_CUSTOM_Cleanup(ScriptEvent self)
{
    if (!self.IsNull())
        ReleaseNativeEvent(self);
}

void Event_CUSTOM_InitCopy(ScriptEvent self, ScriptEvent other)
{
    const InputEvent* source = other.GetPtr();
    if (source == nullptr || self.IsNull())
        Scripting::RaiseNullException("%s", "");
    AdoptNativeEvent(self, KORVA_NEW(InputEvent, kMemManager)(*source), true);
}

void Event_CUSTOM_InitPtr(ScriptEvent self, InputEvent* native)
{
    if (!self.IsNull())
        AdoptNativeEvent(self, native, false);
}

int Event_Get_Custom_PropRawType(ScriptEvent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_rawType");
    return (int)self->type;
}

int Event_Get_Custom_PropType(ScriptEvent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_type");
    return IMGUI::GetEventType(GetGUIState(), *self);
}

void Event_Set_Custom_PropType(ScriptEvent self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_type");
    self->type = (uint64_t)(int64_t)value;
}

int Event_CUSTOM_GetTypeForControl(ScriptEvent self, int controlID)
{
    SCRIPTINGAPI_THREAD_CHECK("GetTypeForControl");
    return IMGUI::GetEventTypeForControl(GetGUIState(), *self, controlID);
}

void Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition(ScriptEvent self, const Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_SetMousePosition");
    self->mousePosition = *value;
}

void Event_CUSTOM_Internal_GetMousePosition(ScriptEvent self, Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetMousePosition");
    *value = self->mousePosition;
}

void Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta(ScriptEvent self, const Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_SetMouseDelta");
    self->delta = *value;
}

void Event_CUSTOM_Internal_GetMouseDelta(ScriptEvent self, Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetMouseDelta");
    *value = self->delta;
}

#define EVENT_FIELD(Prop, getName, setName, Type, field)                        \
    Type Event_Get_Custom_Prop##Prop(ScriptEvent self)                           \
    {                                                                           \
        SCRIPTINGAPI_THREAD_CHECK(getName);                                     \
        return self->field;                                                     \
    }                                                                           \
    void Event_Set_Custom_Prop##Prop(ScriptEvent self, Type value)               \
    {                                                                           \
        SCRIPTINGAPI_THREAD_CHECK(setName);                                     \
        self->field = value;                                                    \
    }

EVENT_FIELD(Button, "get_button", "set_button", int, button)
EVENT_FIELD(Modifiers, "get_modifiers", "set_modifiers", int, modifiers)
EVENT_FIELD(Pressure, "get_pressure", "set_pressure", float, pressure)
EVENT_FIELD(ClickCount, "get_clickCount", "set_clickCount", int, clickCount)
EVENT_FIELD(Character, "get_character", "set_character", uint16_t, character)

#undef EVENT_FIELD

ScriptingStringPtr Event_Get_Custom_PropCommandName(ScriptEvent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_commandName");
    const char* name = self->commandName;
    return scripting_string_new(name != nullptr ? name : "");
}

void Event_Set_Custom_PropCommandName(ScriptEvent self, ICallString value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_commandName");
    InputEvent& event = *self;
    if (value.IsNull())
    {
        event.SetCommandName(nullptr);
        return;
    }
    event.SetCommandName(value.AsUTF8().c_str());
}

int Event_Get_Custom_PropKeyCode(ScriptEvent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_keyCode");
    return self->keyCode;
}

void Event_Set_Custom_PropKeyCode(ScriptEvent self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_keyCode");
    self->keyCode = (uint16_t)value;
}

// A null event is refused: the GUI keeps working on its current one.
void Event_CUSTOM_Internal_SetNativeEvent(InputEvent* native)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetNativeEvent");
    if (native == nullptr)
        Scripting::RaiseArgumentException("%s", "Internal_SetNativeEvent: the native event is null");
    GetGUIState().Internal_SetManagedEvent(native);
}

void Event_CUSTOM_Use(ScriptEvent self)
{
    SCRIPTINGAPI_THREAD_CHECK("Use");
    self->type = InputEvent::kUsed;
}

const char* const s_EventBindings_IcallNames[] = {
    "KorvaEngine.Event::Init",
    "KorvaEngine.Event::Cleanup",
    "KorvaEngine.Event::InitCopy",
    "KorvaEngine.Event::InitPtr",
    "KorvaEngine.Event::get_rawType",
    "KorvaEngine.Event::get_type",
    "KorvaEngine.Event::set_type",
    "KorvaEngine.Event::GetTypeForControl",
    "KorvaEngine.Event::INTERNAL_CALL_Internal_SetMousePosition",
    "KorvaEngine.Event::Internal_GetMousePosition",
    "KorvaEngine.Event::INTERNAL_CALL_Internal_SetMouseDelta",
    "KorvaEngine.Event::Internal_GetMouseDelta",
    "KorvaEngine.Event::get_button",
    "KorvaEngine.Event::set_button",
    "KorvaEngine.Event::get_modifiers",
    "KorvaEngine.Event::set_modifiers",
    "KorvaEngine.Event::get_pressure",
    "KorvaEngine.Event::set_pressure",
    "KorvaEngine.Event::get_clickCount",
    "KorvaEngine.Event::set_clickCount",
    "KorvaEngine.Event::get_character",
    "KorvaEngine.Event::set_character",
    "KorvaEngine.Event::get_commandName",
    "KorvaEngine.Event::set_commandName",
    "KorvaEngine.Event::get_keyCode",
    "KorvaEngine.Event::set_keyCode",
    "KorvaEngine.Event::Internal_SetNativeEvent",
    "KorvaEngine.Event::Use",
};

const void* const s_EventBindings_IcallFunctions[] = {
    reinterpret_cast<const void*>(&Event_CUSTOM_Init),
    reinterpret_cast<const void*>(&Event_CUSTOM_Cleanup),
    reinterpret_cast<const void*>(&Event_CUSTOM_InitCopy),
    reinterpret_cast<const void*>(&Event_CUSTOM_InitPtr),
    reinterpret_cast<const void*>(&Event_Get_Custom_PropRawType),
    reinterpret_cast<const void*>(&Event_Get_Custom_PropType),
    reinterpret_cast<const void*>(&Event_Set_Custom_PropType),
    reinterpret_cast<const void*>(&Event_CUSTOM_GetTypeForControl),
    reinterpret_cast<const void*>(&Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition),
    reinterpret_cast<const void*>(&Event_CUSTOM_Internal_GetMousePosition),
    reinterpret_cast<const void*>(&Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta),
    reinterpret_cast<const void*>(&Event_CUSTOM_Internal_GetMouseDelta),
    reinterpret_cast<const void*>(&Event_Get_Custom_PropButton),
    reinterpret_cast<const void*>(&Event_Set_Custom_PropButton),
    reinterpret_cast<const void*>(&Event_Get_Custom_PropModifiers),
    reinterpret_cast<const void*>(&Event_Set_Custom_PropModifiers),
    reinterpret_cast<const void*>(&Event_Get_Custom_PropPressure),
    reinterpret_cast<const void*>(&Event_Set_Custom_PropPressure),
    reinterpret_cast<const void*>(&Event_Get_Custom_PropClickCount),
    reinterpret_cast<const void*>(&Event_Set_Custom_PropClickCount),
    reinterpret_cast<const void*>(&Event_Get_Custom_PropCharacter),
    reinterpret_cast<const void*>(&Event_Set_Custom_PropCharacter),
    reinterpret_cast<const void*>(&Event_Get_Custom_PropCommandName),
    reinterpret_cast<const void*>(&Event_Set_Custom_PropCommandName),
    reinterpret_cast<const void*>(&Event_Get_Custom_PropKeyCode),
    reinterpret_cast<const void*>(&Event_Set_Custom_PropKeyCode),
    reinterpret_cast<const void*>(&Event_CUSTOM_Internal_SetNativeEvent),
    reinterpret_cast<const void*>(&Event_CUSTOM_Use),
};
}

void ExportEventBindings()
{
    AddInternalCalls(s_EventBindings_IcallNames, s_EventBindings_IcallFunctions);
}
