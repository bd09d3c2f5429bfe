// The HID device kit the joystick input reads, over SDL2's joysticks: a list of devices with
// their input elements, a 50-event queue per device, value scaling and usage names, and the
// device arrival and removal notifications of the device watch. SDL's element index is the
// cookie; axes report -32767 to 32767, hats the values 0 (up) to 7 clockwise and 8 (centred),
// buttons 0 and 1. Mice and keyboards come through SDL's window events, not through this kit.
#pragma once

#include <cstdint>

enum
{
    kIOHIDElementTypeInput_Misc = 1,
    kIOHIDElementTypeInput_Button = 2,
    kIOHIDElementTypeInput_Axis = 3,
    kIOHIDElementTypeInput_ScanCodes = 4,
    // Type mask of the element walk: input elements.
    kHIDElementTypeInput = 2
};

enum
{
    kHIDPage_GenericDesktop = 1,
    kHIDPage_Button = 9,
    kHIDUsage_GD_Mouse = 2,
    kHIDUsage_GD_Joystick = 4,
    kHIDUsage_GD_GamePad = 5,
    kHIDUsage_GD_Keyboard = 6,
    kHIDUsage_GD_X = 0x30,
    kHIDUsage_GD_Hatswitch = 0x39
};

enum { kHIDQueueDepth = 50, kHIDNameLength = 256 };

struct recElement
{
    uint32_t type;
    uint32_t usagePage;
    uint32_t usage;
    uint32_t cookie;
    int32_t min;
    int32_t max;
    char name[kHIDNameLength];
};

struct HIDDeviceData;

struct recDevice
{
    uint32_t usagePage;
    uint32_t usage;
    char manufacturer[kHIDNameLength];
    char product[kHIDNameLength];
    // The kit's own part: the SDL joystick, the elements and the queue.
    HIDDeviceData* data;
};

struct IOHIDEventStruct
{
    uint32_t elementCookie;
    int32_t value;
};

// Lists every device of the usage page (0 usage: any usage), releasing the previous list first;
// false when none was found. Call outside any lock the readers hold while calling the kit.
bool HIDBuildDeviceList(uint32_t usagePage, uint32_t usage);
// Closes every device and empties the list.
void HIDReleaseDeviceList();
recDevice* HIDGetFirstDevice();
recDevice* HIDGetNextDevice(const recDevice* device);
// The device's elements of the type mask in the kit's order; null at the end.
recElement* HIDGetFirstDeviceElement(recDevice* device, int typeMask);
recElement* HIDGetNextDeviceElement(const recDevice* device, const recElement* element, int typeMask);
// Starts the device's event queue; events while it holds 50 are lost.
void HIDQueueDevice(recDevice* device);
// The oldest queued event, without waiting; false when the queue is empty or not started.
bool HIDGetEvent(recDevice* device, IOHIDEventStruct* event);
// (value - min) / (max - min) * 2 - 1, unclamped; 0 for an element whose range is empty.
float HIDGetScaledFloatValue(int32_t value, const recElement* element);
// The usage's name after the USB HID usage tables ("X", "Hat switch", "Button 3"), written
// into a text of kHIDNameLength bytes.
void HIDGetUsageName(uint32_t usagePage, uint32_t usage, char* name);

// Lets SDL read its devices: value changes reach the queues and arrivals and removals the
// notification loop. Main thread, once per frame before the queues are read.
void HIDPollDevices();

// Start and end of the kit with the input layer (SDL's joystick subsystem), main thread.
void HIDStartKit();
void HIDStopKit();

// The device watch's wait, in place of a run loop with device notifications: calls onChange
// once at once, then after every device arrival or removal, until HIDStopDeviceNotifications.
// A stop made before the call makes it return right after the first call of onChange.
void HIDRunDeviceNotifications(void (*onChange)());
void HIDStopDeviceNotifications();
// Clears a stop, so that notifications can run again.
void HIDResetDeviceNotifications();
