// The input event record: the empty and command records, copies that own their command names,
// assignment (also onto itself), and the debug text of mouse, key and other events.
#include "Runtime/Input/InputEvent.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
std::string gLogged;

bool RecordLine(LogType, const char* format, va_list args)
{
    char line[2048];
    vsnprintf(line, sizeof(line), format, args);
    gLogged += line;
    return false;
}

std::string DebugText(const InputEvent& event)
{
    gLogged.clear();
    SetLogEntryHandler(&RecordLine);
    event.Debug();
    SetLogEntryHandler(nullptr);
    return gLogged;
}

int StringBlocks()
{
    return GetMemoryManager().GetAllocCount(kMemString);
}
}

TEST(InputEvent, NewRecordIsEmptyAndCommandEventsOwnTheirName)
{
    InputEvent empty;
    EXPECT_EQ(empty.type, (uint64_t)InputEvent::kIgnore);
    EXPECT_EQ(empty.commandName, nullptr);
    EXPECT_EQ(empty.keyCode, 0);
    EXPECT_EQ(empty.mousePosition, Vector2f(0.0f, 0.0f));

    InputEvent query;
    query.mousePosition = Vector2f(4.0f, 5.0f);
    query.CommandStringEvent("Copy", false);
    EXPECT_EQ(query.type, (uint64_t)InputEvent::kCommandQuery);
    EXPECT_STREQ(query.commandName, "Copy");
    EXPECT_EQ(query.mousePosition, Vector2f(0.0f, 0.0f));
    InputEvent invoke;
    EXPECT_EQ(invoke.CommandStringEvent("Paste", true).type, (uint64_t)InputEvent::kCommandInvoke);
}

TEST(InputEvent, CopiesAndAssignmentsNeverShareTheCommandName)
{
    const int blocksBefore = StringBlocks();
    {
        std::optional<InputEvent> original(std::in_place);
        original->CommandStringEvent("SelectAll", true);
        original->keyCode = 97;
        InputEvent copy(*original);
        EXPECT_NE(copy.commandName, original->commandName);
        original.reset();
        // The copy's name outlives the record it came from.
        EXPECT_STREQ(copy.commandName, "SelectAll");
        EXPECT_EQ(copy.keyCode, 97);

        InputEvent plain;
        plain.type = InputEvent::kKeyDown;
        copy = plain;
        EXPECT_EQ(copy.commandName, nullptr);
        EXPECT_EQ(copy.type, (uint64_t)InputEvent::kKeyDown);

        InputEvent named;
        named.CommandStringEvent("Cut", false);
        plain = named;
        EXPECT_STREQ(plain.commandName, "Cut");
        EXPECT_NE(plain.commandName, named.commandName);
        // Onto itself: the name survives.
        InputEvent& same = plain;
        plain = same;
        EXPECT_STREQ(plain.commandName, "Cut");
        // A record made into another command, or emptied, gives its old name back.
        plain.CommandStringEvent("Delete", true);
        named.Init();
        EXPECT_EQ(named.commandName, nullptr);
    }
    EXPECT_EQ(StringBlocks(), blocksBefore);
}

TEST(InputEvent, DebugTextByKindOfEvent)
{
    struct Row
    {
        const char* name;
        InputEvent::Type type;
        uint16_t character;
        int modifiers;
        const char* expected;
    };
    const Row rows[] = {
        { "line feed prints as a number", InputEvent::kKeyDown, 10, 0,
          "Event: kKeyDown\n  character: code 10\n  keycode: '13'\n  Mod: none \n" },
        { "a letter prints quoted", InputEvent::kKeyUp, 'a', InputEvent::kModCtrl | InputEvent::kModFKey,
          "Event: kKeyUp\n  character: 'a'\n  keycode: '13'\n  Mod: ctrl fkey \n" },
        { "a repaint has only its modifiers", InputEvent::kRepaint, 'a', InputEvent::kModCapsLock,
          "Event: kRepaint\n  Mod: capslock \n" },
    };
    for (const Row& row : rows)
    {
        InputEvent event;
        event.type = row.type;
        event.character = row.character;
        event.keyCode = 13;
        event.modifiers = row.modifiers;
        EXPECT_EQ(DebugText(event), row.expected) << row.name;
    }

    InputEvent press;
    press.type = InputEvent::kMouseDown;
    press.mousePosition = Vector2f(10.0f, 20.5f);
    press.delta = Vector2f(-1.0f, 2.0f);
    press.clickCount = 1;
    press.modifiers = InputEvent::kModShift;
    EXPECT_EQ(DebugText(press),
        "Event: kMouseDown\n"
        "  Pos (10.000000, 20.500000) \t   Delta: (-1.000000, 2.000000)\n"
        "  Button: 0  Click count: 1  Mod: shift \n");
}
