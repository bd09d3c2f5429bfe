// The motion, held keys and button handler follow SDL's events through an event watch; the
// cursor, the displays and the modifier state are asked of SDL directly.
#include "PlatformDependent/Linux/InputEventServices.h"

#include <cstring>

#include <SDL2/SDL.h>

#include "PlatformDependent/Linux/VirtualKeyCodes.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// Guards everything below: the watch runs on the thread that sends each event.
Mutex gInputEventMutex;
int gWatchCount = 0;
int32_t gMotionX = 0;
int32_t gMotionY = 0;
uint8_t gHeldKeys[16];
MouseButtonHandler gMouseButtonHandler = nullptr;

// SDL numbers the middle button 2 and the secondary one 3; the handler wants them the other way.
int SDLButtonToHandlerButton(int button)
{
    if (button == SDL_BUTTON_MIDDLE)
        return 3;
    if (button == SDL_BUTTON_RIGHT)
        return 2;
    return button;
}

void SetHeldKey(int usage, bool down)
{
    const int virtualKeyCode = USBUsageToVirtualKey(usage);
    if (virtualKeyCode < 0 || virtualKeyCode >= kVirtualKeyCodeCount)
        return;
    const uint8_t bit = (uint8_t)(1u << (virtualKeyCode % 8));
    if (down)
        gHeldKeys[virtualKeyCode / 8] |= bit;
    else
        gHeldKeys[virtualKeyCode / 8] &= (uint8_t)~bit;
}

int WatchInputEvent(void*, SDL_Event* event)
{
    MouseButtonHandler handler = nullptr;
    int kind = 0;
    int button = 0;
    {
        Mutex::AutoLock lock(gInputEventMutex);
        switch (event->type)
        {
        case SDL_MOUSEMOTION:
            gMotionX += event->motion.xrel;
            gMotionY += event->motion.yrel;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            SetHeldKey(event->key.keysym.scancode, event->type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            handler = gMouseButtonHandler;
            kind = event->type == SDL_MOUSEBUTTONDOWN ? kEventMouseDown : kEventMouseUp;
            button = SDLButtonToHandlerButton(event->button.button);
            break;
        default:
            break;
        }
    }
    // Called outside the lock: the handler sets key state and may install or remove handlers.
    if (handler != nullptr)
        handler(kind, button);
    return 1;
}
}

void StartInputEventServices()
{
    {
        Mutex::AutoLock lock(gInputEventMutex);
        if (gWatchCount++ > 0)
            return;
        gMotionX = 0;
        gMotionY = 0;
        memset(gHeldKeys, 0, sizeof(gHeldKeys));
    }
    // Outside the lock: SDL holds its own lock of the watch list while it calls the watch.
    SDL_AddEventWatch(&WatchInputEvent, nullptr);
}

void StopInputEventServices()
{
    {
        Mutex::AutoLock lock(gInputEventMutex);
        if (gWatchCount == 0 || --gWatchCount > 0)
            return;
    }
    // Outside the lock, for the same reason.
    SDL_DelEventWatch(&WatchInputEvent, nullptr);
}

CGPoint GetGlobalCursorLocation()
{
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    CGPoint location = { (double)x, (double)y };
    return location;
}

void CGGetLastMouseDelta(int32_t* deltaX, int32_t* deltaY)
{
    Mutex::AutoLock lock(gInputEventMutex);
    *deltaX = gMotionX;
    *deltaY = gMotionY;
    gMotionX = 0;
    gMotionY = 0;
}

uint32_t GetCurrentKeyModifiers()
{
    const int held = SDL_GetModState();
    uint32_t modifiers = 0;
    if (held & KMOD_LALT)
        modifiers |= optionKey;
    if (held & KMOD_RALT)
        modifiers |= rightOptionKey;
    return modifiers;
}

uint64_t CocoaModifierFlagsFromSDL(int sdlModifiers)
{
    struct ModifierFlags
    {
        int sdlModifier;
        uint64_t flags;
    };
    const ModifierFlags kModifierFlags[] = {
        { KMOD_LCTRL, kCGEventFlagMaskControl | 0x0001 },
        { KMOD_LSHIFT, kCGEventFlagMaskShift | 0x0002 },
        { KMOD_RSHIFT, kCGEventFlagMaskShift | 0x0004 },
        { KMOD_LGUI, kCGEventFlagMaskCommand | 0x0008 },
        { KMOD_RGUI, kCGEventFlagMaskCommand | 0x0010 },
        { KMOD_LALT, kCGEventFlagMaskAlternate | 0x0020 },
        { KMOD_RALT, kCGEventFlagMaskAlternate | 0x0040 },
        { KMOD_RCTRL, kCGEventFlagMaskControl | 0x2000 },
        { KMOD_CAPS, kCGEventFlagMaskAlphaShift },
    };
    uint64_t flags = 0;
    for (const ModifierFlags& modifier : kModifierFlags)
    {
        if (sdlModifiers & modifier.sdlModifier)
            flags |= modifier.flags;
    }
    return flags;
}

uint64_t CGEventSourceFlagsState()
{
    return CocoaModifierFlagsFromSDL(SDL_GetModState());
}

void GetKeys(uint8_t keyMap[16])
{
    Mutex::AutoLock lock(gInputEventMutex);
    memcpy(keyMap, gHeldKeys, sizeof(gHeldKeys));
}

void InstallMouseButtonHandler(MouseButtonHandler handler)
{
    Mutex::AutoLock lock(gInputEventMutex);
    gMouseButtonHandler = handler;
}

void RemoveMouseButtonHandler()
{
    Mutex::AutoLock lock(gInputEventMutex);
    gMouseButtonHandler = nullptr;
}
