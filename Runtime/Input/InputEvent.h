// InputEvent: one user-interface event (mouse, key, scroll, a GUI pass or a named command) as the
// platform layer builds it and the GUI queues it and hands it to scripts. A plain value that owns
// its command name; copies never share it.
#pragma once

#include <cstdint>
#include <string_view>

#include "Runtime/Math/Vector2.h"

struct NSEvent;
struct NSView;

struct InputEvent
{
    // The names are those of the debug text.
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kDragUpdated = 9,
        kDragPerform = 10,
        kIgnore = 11,
        kUsed = 12,
        kCommandQuery = 13,
        kCommandInvoke = 14,
        kTypeCount = 15
    };

    enum Modifiers
    {
        kModShift = 1,
        kModCtrl = 2,
        kModAlt = 4,
        kModCmd = 8,
        kModNum = 16,
        kModCapsLock = 32,
        kModFKey = 64
    };

    uint64_t type;
    // In the view's pixels, y downward from the top.
    Vector2f mousePosition;
    // Pointer movement of a move or drag; the scroll amounts of a scroll.
    Vector2f delta;
    int32_t button;
    int32_t modifiers;
    float pressure;
    // 1 for a release, the clicks of a press, 0 otherwise.
    int32_t clickCount;
    // One UTF-16 code unit.
    uint16_t character;
    uint16_t keyCode;
    // Zero-terminated, owned; null for every type but the command types.
    char* commandName;

    InputEvent() : commandName(nullptr) { Init(); }
    // From a window event (PlatformDependent/OSX/CocoaInputEvent.cpp). Without a view the
    // position is the input manager's mouse position; with one, the event's own place in the
    // view. With ignoreAboveView a press above the view's top edge becomes kIgnore.
    explicit InputEvent(const NSEvent& event);
    InputEvent(const NSEvent& event, const NSView* view, bool ignoreAboveView);
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // The empty record: type kIgnore, every other field 0 or null.
    void Init();
    // Replaces the command name with a copy of the text; null leaves none.
    void SetCommandName(const char* name);
    // A command event of the given name: kCommandInvoke when invoke is set, else kCommandQuery.
    InputEvent& CommandStringEvent(std::string_view name, bool invoke);
    // The common body of the window-event constructors.
    void Init(const NSEvent& event, const NSView* view, bool ignoreAboveView);
    // Clears the pointer fields and takes the input manager's mouse position against the view's
    // (or, without one, the screen's) height; the event is not read.
    void GetImmediateMousePosition(const NSEvent& event, const NSView* view);

    // Writes the record's debug text to the console.
    void Debug() const;

private:
    void ReleaseCommandName();
    void CopyCommandName(const char* name, size_t length);
};

// A target of drag-and-drop; the player makes no object of it.
class InputInterface
{
public:
    virtual ~InputInterface() {}
    virtual bool ProcessInputEvent(InputEvent& event) = 0;
    virtual bool PerformDrag(InputEvent&) { return false; }
    virtual bool UpdateDrag(InputEvent&) { return false; }
};
