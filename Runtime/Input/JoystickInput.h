// Joysticks and game pads read through the HID device kit: the engine's list of HID devices
// with their numbered axes and buttons, the device watch thread that rebuilds the list when a
// device arrives or leaves, the per-frame read into the input manager, and joystick names.
#pragma once

#include <vector>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Threads/Mutex.h"

struct recDevice;
struct recElement;

struct tHIDElement
{
    recElement* hidElement;
    // During the build a sort key (0 axis, 10 hat switch, -1 neither); then the axis number
    // (a hat switch has this one and the next), -1 for none.
    int axisNumber;
    // 0 to 19, -1 for none.
    int buttonNumber;
    // A change was applied since the last read began; later changes wait for the next read.
    bool latched;
    int lastValue;
};

struct tHIDDevice
{
    recDevice* hidDevice;
    // 1, 2, 3 ... for joysticks and game pads in list order; -1 for mice and keyboards.
    int joystickNumber;
    std::vector<tHIDElement, stl_allocator<tHIDElement, kMemUtilityId> > elements;
};

typedef std::vector<tHIDDevice, stl_allocator<tHIDDevice, kMemUtilityId> > HIDDeviceList;
// Rebuilt by the watch thread, read by the main thread; every access holds gHIDListMutex.
extern HIDDeviceList gHIDDevices;
extern Mutex gHIDListMutex;

// Once per frame: the joysticks' events into axis positions and button keys.
void InputReadJoysticks();
// Builds the engine's list from the kit's devices.
void InputInitHID();
// Empties both lists, builds them again and asks the next joystick read to reset input.
void RebuildHIDDeviceList();
// The watch thread's body.
void* LookForNewDevices(void* context);
// Starts and stops the watch thread; stopping works before the thread has got going, and
// when it never started.
void StartHIDDeviceWatch();
void StopHIDDeviceWatch();
// Empties the engine's list under the lock and releases the kit's.
void ReleaseHIDDevices();

// One "manufacturer product" name per joystick; entry i is joystick i + 1.
void GetJoystickNames(std::vector<KorvaStr>& names);
KorvaStr GetJoystickAxisName(int joystick, int axis);
KorvaStr GetNiceKeyname(int key);

bool IsAxis(const recElement* element);
bool IsHatswitch(const recElement* element);
bool IsButton(const recElement* element);
bool SortByAxisID(const tHIDElement& first, const tHIDElement& second);
