// The device list is rebuilt whole on every arrival or removal, so joystick numbers are handed
// out again from 1; the next joystick read then resets all input, since stale keys and axes of
// a removed device, or of a renumbered one, would otherwise stay set.
#include "Runtime/Input/JoystickInput.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "PlatformDependent/Linux/HIDUtilities.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Input/KeyboardMouseInput.h"
#include "Runtime/Threads/Thread.h"

// Turns HID events into joystick axis positions and button keys, and looks up display names for
// both. The watch thread calls RebuildHIDDeviceList, which empties gHIDDevices, releases the kit's
// list, builds and numbers the devices afresh and then raises gInputForceReset. InputReadJoysticks
// polls the kit, acts on that flag, and under gHIDListMutex first lets finished presses go and
// then drains the event queues. The name lookups walk the same list under the same lock. The watch
// has to be stopped before a final ReleaseHIDDevices, or a late rebuild could fill the lists
// again.
HIDDeviceList gHIDDevices;
Mutex gHIDListMutex;

namespace
{
Thread gHIDDeviceUpdateThread;
std::atomic<bool> gInputForceReset { false };
// Read and written by the start and stop calls without a lock, so both belong on one thread.
bool gHIDDeviceWatchStarted = false;

const int kMaxJoystickButtons = 20;
// Has to be above 0, the key of plain axes, so that the sort puts hats last and they take the
// numbers after the axes.
const int kHatSortKey = 10;

bool IsJoystickUsage(uint32_t usage)
{
    return usage == kHIDUsage_GD_Joystick || usage == kHIDUsage_GD_GamePad;
}

bool IsListedUsage(uint32_t usage)
{
    return IsJoystickUsage(usage) || usage == kHIDUsage_GD_Mouse || usage == kHIDUsage_GD_Keyboard;
}

void SetJoystickButtonKeys(InputManager& input, int joystick, int button, bool down)
{
    char name[64];
    // One button drives two keys, for instance "joystick 2 button 5" and "joystick button 5"; the
    // second is shared by all joysticks.
    snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    input.SetKeyState(StringToKey(name), down);
    snprintf(name, sizeof(name), "joystick button %d", button);
    input.SetKeyState(StringToKey(name), down);
}

void SetHatAxes(InputManager& input, int joystick, int axis, int value)
{
    static const int kHatX[] = { 0, 1, 1, 1, 0, -1, -1, -1, 0 };
    static const int kHatY[] = { -1, -1, 0, 1, 1, 1, 0, -1, 0 };
    // Values run clockwise from 0, up: 2 is right (1, 0) and 3 is down right (1, 1). A negative
    // value leaves both axes as they were, while anything above 8 counts as 8, the centre.
    if (value < 0)
        return;
    const int index = value > 8 ? 8 : value;
    input.SetJoystickPosition(joystick, axis, (float)kHatX[index]);
    input.SetJoystickPosition(joystick, axis + 1, (float)kHatY[index]);
}

// The element's own name, else its usage's, then a space and the product.
KorvaStr ElementDisplayName(const tHIDDevice& device, const tHIDElement& element)
{
    // Declared outside the if because name may still point into it when the result is put
    // together.
    char usageName[kHIDNameLength];
    const char* name = element.hidElement->name;
    if (name[0] == 0)
    {
        HIDGetUsageName(element.hidElement->usagePage, element.hidElement->usage, usageName);
        name = usageName;
    }
    KorvaStr result(name);
    result += ' ';
    result += device.hidDevice->product;
    return result;
}

void NumberDeviceElements(tHIDDevice& device, bool joystick)
{
    int buttonCounter = 0;
    for (recElement* element = HIDGetFirstDeviceElement(device.hidDevice, kHIDElementTypeInput); element != nullptr;
         element = HIDGetNextDeviceElement(device.hidDevice, element, kHIDElementTypeInput))
    {
        tHIDElement record = { element, -1, -1, false, 0 };
        if (joystick)
        {
            // Tested before IsAxis, which would also accept a hat switch whose element type is
            // axis.
            if (IsHatswitch(element))
                record.axisNumber = kHatSortKey;
            else if (IsAxis(element))
                record.axisNumber = 0;
            // Buttons are counted in the kit's element order. From the twenty-first on they keep
            // -1, and the read passes over their events.
            if (IsButton(element) && buttonCounter < kMaxJoystickButtons)
                record.buttonNumber = buttonCounter++;
        }
        device.elements.push_back(record);
    }
    if (!joystick)
        return;
    // Stable, so plain axes, which share the key 0, are numbered in the kit's order. Four axes and
    // a hat become 0 to 3 and 4, with 5 left to the hat's y.
    std::stable_sort(device.elements.begin(), device.elements.end(), &SortByAxisID);
    int axis = 0;
    for (tHIDElement& element : device.elements)
    {
        // The loop visits an element once, so an axis given number 10 here is not mistaken for a
        // hat later.
        if (element.axisNumber == 0)
            element.axisNumber = axis++;
        else if (element.axisNumber == kHatSortKey)
        {
            // A hat needs two axes below 20.
            if (axis <= 18)
            {
                element.axisNumber = axis;
                axis += 2;
            }
            else
                element.axisNumber = -1;
        }
    }
}
}

bool IsAxis(const recElement* element)
{
    return element->type == kIOHIDElementTypeInput_Axis
        || (element->usagePage == kHIDPage_GenericDesktop && element->usage >= kHIDUsage_GD_X && element->usage <= 0x38);
}

bool IsHatswitch(const recElement* element)
{
    return element->usagePage == kHIDPage_GenericDesktop && element->usage == kHIDUsage_GD_Hatswitch;
}

bool IsButton(const recElement* element)
{
    return element->type == kIOHIDElementTypeInput_Button;
}

bool SortByAxisID(const tHIDElement& first, const tHIDElement& second)
{
    return first.axisNumber < second.axisNumber;
}

void InputInitHID()
{
    // On failure the engine's list stays as it was, which is empty when ReleaseHIDDevices ran just
    // before.
    if (!HIDBuildDeviceList(kHIDPage_GenericDesktop, 0))
        return;
    Mutex::AutoLock lock(gHIDListMutex);
    int joystickCounter = 1;
    for (recDevice* kitDevice = HIDGetFirstDevice(); kitDevice != nullptr; kitDevice = HIDGetNextDevice(kitDevice))
    {
        if (!IsListedUsage(kitDevice->usage))
            continue;
        const bool joystick = IsJoystickUsage(kitDevice->usage);
        tHIDDevice device;
        device.hidDevice = kitDevice;
        NumberDeviceElements(device, joystick);
        // Mice and keyboards use up no number: a mouse, a pad, a keyboard and a pad get -1, 1, -1
        // and 2.
        device.joystickNumber = joystick ? joystickCounter++ : -1;
        gHIDDevices.push_back(device);
        HIDQueueDevice(kitDevice);
    }
}

void ReleaseHIDDevices()
{
    {
        Mutex::AutoLock lock(gHIDListMutex);
        gHIDDevices.clear();
    }
    // Outside the lock: the engine's list is empty, so no reader reaches a kit device.
    HIDReleaseDeviceList();
}

void RebuildHIDDeviceList()
{
    // InputInitHID appends to the list, so without this the devices would be listed twice, the old
    // entries pointing at kit data that is no longer current.
    ReleaseHIDDevices();
    InputInitHID();
    // Raised last. A read that used up the flag earlier could still apply events from the old list
    // afterwards, and nothing would clear them.
    gInputForceReset.store(true);
}

void* LookForNewDevices(void*)
{
    HIDRunDeviceNotifications(&RebuildHIDDeviceList);
    return nullptr;
}

void StartHIDDeviceWatch()
{
    if (gHIDDeviceWatchStarted)
        return;
    // Done before the thread runs, so it cannot come after a StopHIDDeviceWatch that follows this
    // call.
    HIDResetDeviceNotifications();
    // A reset asked for by a rebuild of an earlier watch is stale: the first build asks again.
    gInputForceReset.store(false);
    gHIDDeviceUpdateThread.SetName("KorvaLookForNewInputDevices");
    // If the thread fails to start, the flag stays false: a stop then waits for nothing and a
    // later start tries again.
    gHIDDeviceWatchStarted = gHIDDeviceUpdateThread.Run(&LookForNewDevices, nullptr, 0, -1);
}

void StopHIDDeviceWatch()
{
    HIDStopDeviceNotifications();
    if (gHIDDeviceWatchStarted)
        gHIDDeviceUpdateThread.WaitForExit();
    gHIDDeviceWatchStarted = false;
}

void InputReadJoysticks()
{
    HIDPollDevices();
    // An exchange, so that a rebuild finishing at this moment cannot have its request overwritten.
    // The reset comes before the events are applied, or it would wipe them.
    if (gInputForceReset.exchange(false))
        ResetInput();
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;

    // Held to the end of the read. ReleaseHIDDevices needs this lock before it frees the kit's
    // devices, so the pointers used below stay valid.
    Mutex::AutoLock lock(gHIDListMutex);
    for (tHIDDevice& device : gHIDDevices)
    {
        if (!IsJoystickUsage(device.hidDevice->usage))
            continue;
        for (tHIDElement& element : device.elements)
        {
            // Lets a button go one read after its release was taken from the queue. This pass
            // covers all joysticks before any event is applied; in a single loop, joystick 2's
            // release could clear the shared key that joystick 1 had just pressed.
            if (element.latched && element.lastValue == 0)
            {
                element.latched = false;
                SetJoystickButtonKeys(*input, device.joystickNumber, element.buttonNumber, false);
            }
        }
    }

    for (tHIDDevice& device : gHIDDevices)
    {
        if (!IsJoystickUsage(device.hidDevice->usage))
            continue;
        IOHIDEventStruct event;
        while (HIDGetEvent(device.hidDevice, &event))
        {
            auto found = std::find_if(device.elements.begin(), device.elements.end(),
                [&event](const tHIDElement& element) { return element.hidElement->cookie == event.elementCookie; });
            if (found == device.elements.end())
                continue;
            tHIDElement& element = *found;
            // Stored even while the button is latched, since this is how the next read's first
            // pass learns of the release.
            element.lastValue = event.value;
            if (element.axisNumber == -1)
            {
                // With press and release queued together, 1 sets the keys and the latch, and 0
                // changes lastValue alone, so the press is seen for a frame. A held button stays
                // latched because its lastValue is not 0.
                if (element.buttonNumber != -1 && !element.latched)
                {
                    SetJoystickButtonKeys(*input, device.joystickNumber, element.buttonNumber, event.value != 0);
                    element.latched = true;
                }
            }
            else if (IsHatswitch(element.hidElement))
                SetHatAxes(*input, device.joystickNumber, element.axisNumber, event.value);
            else
                input->SetJoystickPosition(device.joystickNumber, element.axisNumber, HIDGetScaledFloatValue(event.value, element.hidElement));
        }
    }
}

void GetJoystickNames(std::vector<KorvaStr>& names)
{
    names.clear();
    Mutex::AutoLock lock(gHIDListMutex);
    for (const tHIDDevice& device : gHIDDevices)
    {
        if (device.joystickNumber < 0)
            continue;
        // The kit may know no manufacturer; the name then is the product alone.
        KorvaStr name(device.hidDevice->manufacturer);
        if (!name.empty())
            name += ' ';
        name += device.hidDevice->product;
        names.push_back(name);
    }
}

KorvaStr GetJoystickAxisName(int joystick, int axis)
{
    {
        Mutex::AutoLock lock(gHIDListMutex);
        for (const tHIDDevice& device : gHIDDevices)
        {
            if (device.joystickNumber != joystick)
                continue;
            for (const tHIDElement& element : device.elements)
            {
                // Without the check for a negative axis, -1 would match the first element that has
                // no axis number.
                if (axis >= 0 && element.axisNumber == axis)
                    return ElementDisplayName(device, element);
            }
            break;
        }
    }
    char name[64];
    if (joystick != 0)
        snprintf(name, sizeof(name), "joystick %d axis %d", joystick, axis);
    else
        snprintf(name, sizeof(name), "joystick axis %d", axis);
    return KorvaStr(name);
}

KorvaStr GetNiceKeyname(int key)
{
    if (key >= kKeyJoystickButton0 && key < kKeyCodeCount)
    {
        // Keys of joystick 0 stand for any joystick; no device has that number, so they end at
        // KeyToString.
        const int joystick = (key - kKeyJoystickButton0) / kJoystickButtonsPerJoystick;
        const int button = (key - kKeyJoystickButton0) % kJoystickButtonsPerJoystick;
        Mutex::AutoLock lock(gHIDListMutex);
        for (const tHIDDevice& device : gHIDDevices)
        {
            if (device.joystickNumber != joystick)
                continue;
            for (const tHIDElement& element : device.elements)
            {
                if (element.buttonNumber == button)
                    return ElementDisplayName(device, element);
            }
            break;
        }
    }
    else if (key == kKeyMouse0)
        return KorvaStr("Left Mouse");
    else if (key == kKeyMouse0 + 1)
        return KorvaStr("Right Mouse");
    else if (key == kKeyMouse0 + 2)
        return KorvaStr("Middle Mouse");
    return KeyToString(key);
}
