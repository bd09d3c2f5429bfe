// The internal calls of the static script class Screen: display modes, the current resolution
// and the requests that change it, the cursor's visibility and lock, the screen size, and the
// handheld members (dpi, orientation, automatic rotation, sleep timeout) that this player only
// stores or answers with fixed values. Every member but the size reads checks that it runs on
// the main thread; without a screen manager getters answer zeros and setters do nothing.
#include "bindings/Graphics/ScreenBindings.h"

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBindings.h"

#include <cstring>

// The script Resolution is the engine's, three ints.
static_assert(sizeof(ScreenManager::Resolution) == 12, "Resolution is width, height and refresh rate");

namespace ScreenBindings
{
namespace
{
// Builds a new managed array on each call, so a script that edits its result changes nothing in
// the engine. With no screen manager, or no modes, the script gets an empty array; null comes back
// only when the script class can't be had or the allocation gives none.
ScriptingArrayPtr Screen_Get_Custom_PropResolutions()
{
    SCRIPTINGAPI_THREAD_CHECK("get_resolutions");
    const ScreenManager* screen = GetScreenManagerPtr();
    MonoManager* manager = GetMonoManagerPtr();
    // The element class comes from the script manager, so it is tested before any mode is fetched:
    // without it no array can be made.
    MonoClass* resolutionClass = manager != nullptr ? manager->GetCommonClasses().resolution : nullptr;
    if (resolutionClass == nullptr)
        return nullptr;
    // Held by value, so the modes stay put while the managed array is allocated and are still
    // there for the copy below.
    const ScreenManager::Resolutions modes = screen != nullptr ? screen->GetResolutions(0, false) : ScreenManager::Resolutions();
    // The array's length is fixed here from the same list that is copied next, so the two sizes
    // can't differ.
    MonoArray* array = InScriptRunningState([&] { return mono_array_new(mono_domain_get(), resolutionClass, modes.size()); });
    // The modes go over as one block, which works because the elements are plain structs of three
    // ints with no object references: 3 modes are 3 * 12 = 36 bytes. An empty list is skipped, as
    // the array then has no element 0 to take the address of.
    if (array != nullptr && !modes.empty())
        memcpy(mono_array_addr_with_size(array, sizeof(ScreenManager::Resolution), 0), modes.data(), modes.size() * sizeof(ScreenManager::Resolution));
    return array;
}

// The struct is returned by value, so its layout has to stay the one the script side declares; a
// field added on one side only would shift what scripts read.
ScreenManager::Resolution Screen_Get_Custom_PropCurrentResolution()
{
    SCRIPTINGAPI_THREAD_CHECK("get_currentResolution");
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetCurrentResolution() : ScreenManager::Resolution();
}

// Applied by the player loop at the end of the frame; the values reach the screen manager as
// they are.
void Screen_CUSTOM_SetResolution(int width, int height, ScriptingBool fullscreen, int preferredRefreshRate)
{
    SCRIPTINGAPI_THREAD_CHECK("SetResolution");
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(width, height, fullscreen != 0, preferredRefreshRate);
}

// The condition groups as (manager present and cursor shown) ? 1 : 0, so a missing manager reads
// as a hidden cursor and is never dereferenced. The other boolean getters here follow the same
// form.
ScriptingBool Screen_Get_Custom_PropShowCursor()
{
    SCRIPTINGAPI_THREAD_CHECK("get_showCursor");
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->GetShowCursor() ? 1 : 0;
}

// Any nonzero script value counts as true. Visibility and lock are passed on separately: neither
// setter here touches the other's state.
void Screen_Set_Custom_PropShowCursor(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_showCursor");
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetShowCursor(value != 0);
}

ScriptingBool Screen_Get_Custom_PropLockCursor()
{
    SCRIPTINGAPI_THREAD_CHECK("get_lockCursor");
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->GetLockCursor() ? 1 : 0;
}

void Screen_Set_Custom_PropLockCursor(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_lockCursor");
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetLockCursor(value != 0);
}

// Any thread: two integers read without a lock, as a size changes only between frames.
int Screen_Get_Custom_PropWidth()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetWidth() : 0;
}

// Read without a lock, like the width. Each is a call of its own, so a thread other than the main
// one that reads both around a size change can pair the old width with the new height.
int Screen_Get_Custom_PropHeight()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
}

// A result of 0 can mean that there is no screen manager, so a script has to test it before
// dividing by it.
float Screen_Get_Custom_PropDpi()
{
    SCRIPTINGAPI_THREAD_CHECK("get_dpi");
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

// Reads the same state that the setter below compares with, so a request that is still pending
// doesn't show here.
ScriptingBool Screen_Get_Custom_PropFullScreen()
{
    SCRIPTINGAPI_THREAD_CHECK("get_fullScreen");
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsFullScreen() ? 1 : 0;
}

// Compared with the state the player is in, not with a request still pending.
void Screen_Set_Custom_PropFullScreen(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_fullScreen");
    ScreenManager* screen = GetScreenManagerPtr();
    // The value is reduced to a bool before the comparison, so 2 and 1 both match a full-screen
    // player. Example: the player is windowed with a switch to full screen pending, and a script
    // sets false; false equals the current state, so no request is made and this call leaves the
    // pending one alone.
    if (screen != nullptr && screen->IsFullScreen() != (value != 0))
        screen->RequestSetFullscreen(value != 0);
}

// Shared by the four automatic rotation getters. It makes no thread check itself: each caller does
// so first, under its own member's name, and a new caller must too.
ScriptingBool IsOrientationEnabled(EnabledOrientation orientation)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->GetIsOrientationEnabled(orientation) ? 1 : 0;
}

// The setters' counterpart, with the same duty on the caller to check the thread first. One
// orientation is passed per call, and no check is made here that any orientation stays enabled.
void SetOrientationEnabled(EnabledOrientation orientation, ScriptingBool enabled)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetIsOrientationEnabled(orientation, enabled != 0);
}

ScriptingBool Screen_Get_Custom_PropAutorotateToPortrait()
{
    SCRIPTINGAPI_THREAD_CHECK("get_autorotateToPortrait");
    return IsOrientationEnabled(kAutorotateToPortrait);
}

void Screen_Set_Custom_PropAutorotateToPortrait(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_autorotateToPortrait");
    SetOrientationEnabled(kAutorotateToPortrait, value);
}

ScriptingBool Screen_Get_Custom_PropAutorotateToPortraitUpsideDown()
{
    SCRIPTINGAPI_THREAD_CHECK("get_autorotateToPortraitUpsideDown");
    return IsOrientationEnabled(kAutorotateToPortraitUpsideDown);
}

void Screen_Set_Custom_PropAutorotateToPortraitUpsideDown(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_autorotateToPortraitUpsideDown");
    SetOrientationEnabled(kAutorotateToPortraitUpsideDown, value);
}

ScriptingBool Screen_Get_Custom_PropAutorotateToLandscapeLeft()
{
    SCRIPTINGAPI_THREAD_CHECK("get_autorotateToLandscapeLeft");
    return IsOrientationEnabled(kAutorotateToLandscapeLeft);
}

void Screen_Set_Custom_PropAutorotateToLandscapeLeft(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_autorotateToLandscapeLeft");
    SetOrientationEnabled(kAutorotateToLandscapeLeft, value);
}

ScriptingBool Screen_Get_Custom_PropAutorotateToLandscapeRight()
{
    SCRIPTINGAPI_THREAD_CHECK("get_autorotateToLandscapeRight");
    return IsOrientationEnabled(kAutorotateToLandscapeRight);
}

void Screen_Set_Custom_PropAutorotateToLandscapeRight(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_autorotateToLandscapeRight");
    SetOrientationEnabled(kAutorotateToLandscapeRight, value);
}

// Without a screen manager the answer is kPortrait, named explicitly so that scripts get a real
// orientation value. The enum crosses to scripts as a plain int, so its numbers must agree with
// the script side's.
int Screen_Get_Custom_PropOrientation()
{
    SCRIPTINGAPI_THREAD_CHECK("get_orientation");
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? (int)screen->GetScreenOrientation() : (int)kPortrait;
}

// Only the request is stored: the orientation read back is the screen's, which stays.
void Screen_Set_Custom_PropOrientation(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_orientation");
    // The int is passed on without a range check or a cast to the enum.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetRequestedOrientation(value);
}

// The fallback is -1 rather than 0, so a script can't tell a missing screen manager from a stored
// timeout of -1.
int Screen_Get_Custom_PropSleepTimeout()
{
    SCRIPTINGAPI_THREAD_CHECK("get_sleepTimeout");
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetScreenTimeout() : -1;
}

void Screen_Set_Custom_PropSleepTimeout(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_sleepTimeout");
    // Negative values are passed on as they are, too.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetScreenTimeout(value);
}

// Paired by position with the function table below: entry i names the function at entry i, 24 in
// each. A member has to be added, removed or moved in both at the same place. The names carry no
// parameter list, so an overload of SetResolution on the script side would need a name of its own.
const char* const s_Screen_IcallNames[] = {
    "KorvaEngine.Screen::get_resolutions",
    "KorvaEngine.Screen::get_currentResolution",
    "KorvaEngine.Screen::SetResolution",
    "KorvaEngine.Screen::get_showCursor",
    "KorvaEngine.Screen::set_showCursor",
    "KorvaEngine.Screen::get_lockCursor",
    "KorvaEngine.Screen::set_lockCursor",
    "KorvaEngine.Screen::get_width",
    "KorvaEngine.Screen::get_height",
    "KorvaEngine.Screen::get_dpi",
    "KorvaEngine.Screen::get_fullScreen",
    "KorvaEngine.Screen::set_fullScreen",
    "KorvaEngine.Screen::get_autorotateToPortrait",
    "KorvaEngine.Screen::set_autorotateToPortrait",
    "KorvaEngine.Screen::get_autorotateToPortraitUpsideDown",
    "KorvaEngine.Screen::set_autorotateToPortraitUpsideDown",
    "KorvaEngine.Screen::get_autorotateToLandscapeLeft",
    "KorvaEngine.Screen::set_autorotateToLandscapeLeft",
    "KorvaEngine.Screen::get_autorotateToLandscapeRight",
    "KorvaEngine.Screen::set_autorotateToLandscapeRight",
    "KorvaEngine.Screen::get_orientation",
    "KorvaEngine.Screen::set_orientation",
    "KorvaEngine.Screen::get_sleepTimeout",
    "KorvaEngine.Screen::set_sleepTimeout",
};

// The casts drop the signatures, so the compiler can't notice a wrong pairing. If the get_height
// and get_dpi entries changed places in one table only, scripts would call a function returning
// float as one returning int. Parameter and return types must likewise match the script
// declarations by hand.
const void* const s_Screen_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Screen_Get_Custom_PropResolutions),
    reinterpret_cast<const void*>(&Screen_Get_Custom_PropCurrentResolution),
    reinterpret_cast<const void*>(&Screen_CUSTOM_SetResolution),
    reinterpret_cast<const void*>(&Screen_Get_Custom_PropShowCursor),
    reinterpret_cast<const void*>(&Screen_Set_Custom_PropShowCursor),
    reinterpret_cast<const void*>(&Screen_Get_Custom_PropLockCursor),
    reinterpret_cast<const void*>(&Screen_Set_Custom_PropLockCursor),
    reinterpret_cast<const void*>(&Screen_Get_Custom_PropWidth),
    reinterpret_cast<const void*>(&Screen_Get_Custom_PropHeight),
    reinterpret_cast<const void*>(&Screen_Get_Custom_PropDpi),
    reinterpret_cast<const void*>(&Screen_Get_Custom_PropFullScreen),
    reinterpret_cast<const void*>(&Screen_Set_Custom_PropFullScreen),
    reinterpret_cast<const void*>(&Screen_Get_Custom_PropAutorotateToPortrait),
    reinterpret_cast<const void*>(&Screen_Set_Custom_PropAutorotateToPortrait),
    reinterpret_cast<const void*>(&Screen_Get_Custom_PropAutorotateToPortraitUpsideDown),
    reinterpret_cast<const void*>(&Screen_Set_Custom_PropAutorotateToPortraitUpsideDown),
    reinterpret_cast<const void*>(&Screen_Get_Custom_PropAutorotateToLandscapeLeft),
    reinterpret_cast<const void*>(&Screen_Set_Custom_PropAutorotateToLandscapeLeft),
    reinterpret_cast<const void*>(&Screen_Get_Custom_PropAutorotateToLandscapeRight),
    reinterpret_cast<const void*>(&Screen_Set_Custom_PropAutorotateToLandscapeRight),
    reinterpret_cast<const void*>(&Screen_Get_Custom_PropOrientation),
    reinterpret_cast<const void*>(&Screen_Set_Custom_PropOrientation),
    reinterpret_cast<const void*>(&Screen_Get_Custom_PropSleepTimeout),
    reinterpret_cast<const void*>(&Screen_Set_Custom_PropSleepTimeout),
};
}
}

// The one function here with external linkage; the tables are reachable because they are in the
// same translation unit. It has to run before a script first calls a Screen member, as Mono raises
// an exception for an internal call it can't resolve.
void AddScreenInternalCalls()
{
    // No count is passed along with the two tables, one more reason to keep them equally long.
    AddInternalCalls(ScreenBindings::s_Screen_IcallNames, ScreenBindings::s_Screen_IcallFuncs);
}
