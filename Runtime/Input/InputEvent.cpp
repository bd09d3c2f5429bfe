// The input event's life cycle (its owned command name) and its debug text.
#include "Runtime/Input/InputEvent.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kTypeNames[InputEvent::kTypeCount] = {
    "kMouseDown", "kMouseUp", "kMouseMove", "kMouseDrag", "kKeyDown", "kKeyUp", "kScrollWheel",
    "kRepaint", "kLayout", "kDragUpdated", "kDragPerform", "kIgnore", "kUsed",
    "kCommandQuery", "kCommandInvoke",
};

// In ascending bit order.
const char* const kModifierWords[] = { "shift ", "ctrl ", "alt ", "cmd ", "num ", "capslock ", "fkey " };

// Appends to a fixed buffer; text past its end is cut.
class DebugText
{
public:
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (m_Length >= sizeof(m_Text) - 1)
            return;
        va_list args;
        va_start(args, format);
        const int written = vsnprintf(m_Text + m_Length, sizeof(m_Text) - m_Length, format, args);
        va_end(args);
        if (written > 0)
            m_Length = std::min(m_Length + (size_t)written, sizeof(m_Text) - 1);
    }
    const char* Get() const { return m_Text; }

private:
    char m_Text[1024] = {};
    size_t m_Length = 0;
};
}

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type)
    , mousePosition(other.mousePosition)
    , delta(other.delta)
    , button(other.button)
    , modifiers(other.modifiers)
    , pressure(other.pressure)
    , clickCount(other.clickCount)
    , character(other.character)
    , keyCode(other.keyCode)
    , commandName(nullptr)
{
    if (other.commandName != nullptr)
        CopyCommandName(other.commandName, strlen(other.commandName));
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    // Releasing first would free the name that is about to be copied.
    if (this == &other)
        return *this;
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    ReleaseCommandName();
    if (other.commandName != nullptr)
        CopyCommandName(other.commandName, strlen(other.commandName));
    return *this;
}

InputEvent::~InputEvent()
{
    ReleaseCommandName();
}

void InputEvent::Init()
{
    // Every record is made through Init, so a name held here is owned and must go.
    ReleaseCommandName();
    type = kIgnore;
    mousePosition = Vector2f(0.0f, 0.0f);
    delta = Vector2f(0.0f, 0.0f);
    button = 0;
    modifiers = 0;
    pressure = 0.0f;
    clickCount = 0;
    character = 0;
    keyCode = 0;
}

InputEvent& InputEvent::CommandStringEvent(std::string_view name, bool invoke)
{
    Init();
    type = invoke ? kCommandInvoke : kCommandQuery;
    CopyCommandName(name.data(), name.size());
    return *this;
}

void InputEvent::SetCommandName(const char* name)
{
    ReleaseCommandName();
    if (name != nullptr)
        CopyCommandName(name, strlen(name));
}

void InputEvent::ReleaseCommandName()
{
    if (commandName != nullptr)
        KORVA_FREE(kMemString, commandName);
    commandName = nullptr;
}

void InputEvent::CopyCommandName(const char* name, size_t length)
{
    commandName = static_cast<char*>(KORVA_MALLOC(kMemString, length + 1));
    memcpy(commandName, name, length);
    commandName[length] = '\0';
}

void InputEvent::Debug() const
{
    DebugText text;
    if (type < kTypeCount)
        text.Append("Event: %s\n", kTypeNames[type]);
    else
        text.Append("Event: %llu\n", (unsigned long long)type);
    if (type <= kMouseDrag)
    {
        text.Append("  Pos (%f, %f) \t   Delta: (%f, %f)\n", mousePosition.x, mousePosition.y, delta.x, delta.y);
        text.Append("  Button: %d", button);
        text.Append("  Click count: %d", clickCount);
    }
    else if (type <= kScrollWheel)
    {
        if (character >= 32 && character <= 127)
            text.Append("  character: '%c'\n", (char)character);
        else
            text.Append("  character: code %d\n", (int)character);
        text.Append("  keycode: '%d'\n", (int)keyCode);
    }
    text.Append("  Mod: ");
    bool anyModifier = false;
    for (size_t bit = 0; bit < sizeof(kModifierWords) / sizeof(kModifierWords[0]); ++bit)
    {
        if ((modifiers & (1 << bit)) != 0)
        {
            text.Append("%s", kModifierWords[bit]);
            anyModifier = true;
        }
    }
    if (!anyModifier)
        text.Append("none ");
    text.Append("\n");
    printf_console("%s", text.Get());
}
