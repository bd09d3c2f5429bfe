// SDL joysticks as HID devices. Value changes arrive as SDL events on the thread that polls the
// joysticks and go into the device queues through an event watch; arrivals and removals wake
// the notification loop. The kit's lock is never held while SDL is called, since SDL holds its
// own joystick lock while it calls the watch.
#include "PlatformDependent/Linux/HIDUtilities.h"

#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <vector>

#include <SDL2/SDL.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Threads/Mutex.h"

// Hangs off recDevice::data, is created by MakeDevice and deleted by FreeDevice. The elements stay
// as MakeDevice left them; the queue changes under gKitMutex.
struct HIDDeviceData
{
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;
    std::vector<recElement, stl_allocator<recElement, kMemUtilityId> > elements;
    // A ring: queueHead is the oldest event's slot (0 to 49) and queueCount the number waiting (0
    // to 50).
    IOHIDEventStruct queue[kHIDQueueDepth];
    int queueHead = 0;
    int queueCount = 0;
    bool queued = false;
};

namespace
{
// Guards the list, the devices' elements and their queues.
Mutex gKitMutex;
// Owns the devices. The pointers handed to callers die when the list is released or rebuilt.
std::vector<recDevice*, stl_allocator<recDevice*, kMemUtilityId> > gKitDevices;

// Plain POSIX objects without destructors: a process that exits without stopping the watch
// must not wait at exit for the waiting thread (a condition variable's destruction would).
pthread_mutex_t gNotifyMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t gNotifyCondition = PTHREAD_COND_INITIALIZER;
bool gNotifyStop = false;
// A flag and not a count, so several arrivals before the loop wakes lead to one onChange.
bool gNotifyChanged = false;

// SDL's hat bits to the 0-to-8 values: 0 up, going clockwise, 8 centred.
int32_t HatBitsToValue(uint8_t bits)
{
    switch (bits)
    {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 1;
    case SDL_HAT_RIGHT: return 2;
    case SDL_HAT_RIGHTDOWN: return 3;
    case SDL_HAT_DOWN: return 4;
    case SDL_HAT_LEFTDOWN: return 5;
    case SDL_HAT_LEFT: return 6;
    case SDL_HAT_LEFTUP: return 7;
    default: return 8;
    }
}

// The cookie is taken from the size before the push, so it equals the element's index in the
// vector. The cookies QueueValue computes depend on that.
void AddElement(HIDDeviceData& data, uint32_t type, uint32_t usagePage, uint32_t usage, int32_t min, int32_t max)
{
    recElement element = {};
    element.type = type;
    element.usagePage = usagePage;
    element.usage = usage;
    element.cookie = (uint32_t)data.elements.size();
    element.min = min;
    element.max = max;
    data.elements.push_back(element);
}

// Axes first (X, Y, Z, Rx, Ry, Rz, slider, dial, wheel by SDL's axis order), then hats, then
// buttons; the position in that order is the element's cookie.
recDevice* MakeDevice(SDL_Joystick* joystick)
{
    recDevice* device = KORVA_NEW(recDevice, kMemUtility)();
    // Has to come before data is set, or it would wipe the pointer.
    memset(device, 0, sizeof(*device));
    device->data = KORVA_NEW(HIDDeviceData, kMemUtility)();
    HIDDeviceData& data = *device->data;
    data.joystick = joystick;
    // Joystick events carry the instance id, not the index the joystick was opened by, so this is
    // what FindKitDevice compares.
    data.instance = SDL_JoystickInstanceID(joystick);
    device->usagePage = kHIDPage_GenericDesktop;
    device->usage = SDL_JoystickGetType(joystick) == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? kHIDUsage_GD_GamePad : kHIDUsage_GD_Joystick;
    const char* name = SDL_JoystickName(joystick);
    snprintf(device->product, sizeof(device->product), "%s", name != nullptr ? name : "");
    // SDL knows no manufacturer names.
    device->manufacturer[0] = 0;

    const int axes = SDL_JoystickNumAxes(joystick);
    // Usages run on from X: axis 0 is 0x30 and axis 8 is 0x38. Axis 9 would land on 0x39, the hat
    // switch, so from there on the usage is 0.
    for (int axis = 0; axis < axes; ++axis)
        AddElement(data, kIOHIDElementTypeInput_Axis, kHIDPage_GenericDesktop, axis < 9 ? kHIDUsage_GD_X + axis : 0, -32767, 32767);
    const int hats = SDL_JoystickNumHats(joystick);
    // The centred value 8 lies outside the declared range 0 to 7, so it does not scale into -1 to
    // 1.
    for (int hat = 0; hat < hats; ++hat)
        AddElement(data, kIOHIDElementTypeInput_Misc, kHIDPage_GenericDesktop, kHIDUsage_GD_Hatswitch, 0, 7);
    const int buttons = SDL_JoystickNumButtons(joystick);
    // Button usages count from 1: SDL's button 0 has usage 1 and is named "Button 1".
    for (int button = 0; button < buttons; ++button)
        AddElement(data, kIOHIDElementTypeInput_Button, kHIDPage_Button, button + 1, 0, 1);
    return device;
}

// Leaves the SDL joystick open; the caller closes it.
void FreeDevice(recDevice* device)
{
    KORVA_DELETE(device->data, kMemUtility);
    KORVA_DELETE(device, kMemUtility);
}

// Caller holds gKitMutex.
recDevice* FindKitDevice(SDL_JoystickID instance)
{
    for (recDevice* device : gKitDevices)
    {
        if (device->data->instance == instance)
            return device;
    }
    return nullptr;
}

// Turns an index within one kind of element into a cookie. With 6 axes and 1 hat, button 2 arrives
// as firstCookie 7 and index 2, giving cookie 9. Events of devices that are not listed, or whose
// queue was not started, are dropped.
void QueueValue(SDL_JoystickID instance, int firstCookie, int index, int32_t value)
{
    Mutex::AutoLock lock(gKitMutex);
    recDevice* device = FindKitDevice(instance);
    if (device == nullptr || !device->data->queued)
        return;
    HIDDeviceData& data = *device->data;
    // A full queue keeps its 50 oldest events and drops the new one, so the last value read from
    // it may not be the current one.
    if (data.queueCount == kHIDQueueDepth)
        return;
    // The first free slot, wrapped: head 48 with 5 waiting gives 53 % 50 = slot 3.
    IOHIDEventStruct& slot = data.queue[(data.queueHead + data.queueCount) % kHIDQueueDepth];
    slot.elementCookie = (uint32_t)(firstCookie + index);
    slot.value = value;
    ++data.queueCount;
}

// The flag is set under the mutex, so a change cannot slip in between the loop's test and its
// wait.
void NotifyDeviceChange()
{
    pthread_mutex_lock(&gNotifyMutex);
    gNotifyChanged = true;
    pthread_cond_broadcast(&gNotifyCondition);
    pthread_mutex_unlock(&gNotifyMutex);
}

int WatchJoystickEvent(void*, SDL_Event* event)
{
    switch (event->type)
    {
    case SDL_JOYAXISMOTION:
        QueueValue(event->jaxis.which, 0, event->jaxis.axis, event->jaxis.value);
        break;
    case SDL_JOYHATMOTION:
    {
        // The counts are asked of SDL here, before QueueValue takes gKitMutex.
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(event->jhat.which);
        const int axes = joystick != nullptr ? SDL_JoystickNumAxes(joystick) : 0;
        QueueValue(event->jhat.which, axes, event->jhat.hat, HatBitsToValue(event->jhat.value));
        break;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    {
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(event->jbutton.which);
        // Buttons follow axes and hats, the order in which MakeDevice adds them; change both
        // places together.
        const int first = joystick != nullptr ? SDL_JoystickNumAxes(joystick) + SDL_JoystickNumHats(joystick) : 0;
        QueueValue(event->jbutton.which, first, event->jbutton.button, event->jbutton.state == SDL_PRESSED ? 1 : 0);
        break;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
        NotifyDeviceChange();
        break;
    default:
        break;
    }
    // SDL ignores what a watch returns, so this does not filter anything.
    return 1;
}
}

void HIDStartKit()
{
    // The watch reads devices whether or not a window has the focus; the input layer decides.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    // Without joystick events enabled, SDL_JoystickUpdate would send the watch nothing.
    SDL_JoystickEventState(SDL_ENABLE);
    SDL_AddEventWatch(&WatchJoystickEvent, nullptr);
}

void HIDStopKit()
{
    // The watch goes first so that no event arrives during teardown, and the joysticks are closed
    // while their subsystem is still up.
    SDL_DelEventWatch(&WatchJoystickEvent, nullptr);
    HIDReleaseDeviceList();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool HIDBuildDeviceList(uint32_t usagePage, uint32_t usage)
{
    // Happens before the page is checked, so even a call that returns false invalidates every
    // recDevice pointer handed out before.
    HIDReleaseDeviceList();
    if (usagePage != kHIDPage_GenericDesktop)
        return false;
    // Gathered without the lock because opening and describing joysticks calls SDL; the swap below
    // then publishes the finished list in one step.
    std::vector<recDevice*, stl_allocator<recDevice*, kMemUtilityId> > devices;
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index)
    {
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        if (joystick == nullptr)
            continue;
        recDevice* device = MakeDevice(joystick);
        if (usage != 0 && device->usage != usage)
        {
            FreeDevice(device);
            SDL_JoystickClose(joystick);
            continue;
        }
        devices.push_back(device);
    }
    Mutex::AutoLock lock(gKitMutex);
    gKitDevices.swap(devices);
    return !gKitDevices.empty();
}

void HIDReleaseDeviceList()
{
    std::vector<recDevice*, stl_allocator<recDevice*, kMemUtilityId> > devices;
    {
        // QueueValue holds this lock for as long as it uses a device. Once the list is swapped
        // out, later events find no device, so closing and freeing can go on outside the lock.
        Mutex::AutoLock lock(gKitMutex);
        devices.swap(gKitDevices);
    }
    for (recDevice* device : devices)
    {
        // Before FreeDevice, which deletes the data holding this pointer.
        SDL_JoystickClose(device->data->joystick);
        FreeDevice(device);
    }
}

recDevice* HIDGetFirstDevice()
{
    Mutex::AutoLock lock(gKitMutex);
    return gKitDevices.empty() ? nullptr : gKitDevices.front();
}

recDevice* HIDGetNextDevice(const recDevice* device)
{
    Mutex::AutoLock lock(gKitMutex);
    // Written as index + 1 because size() - 1 would wrap around on an empty list. The last device
    // and an unlisted pointer both give null; the argument is compared, not dereferenced.
    for (size_t index = 0; index + 1 < gKitDevices.size(); ++index)
    {
        if (gKitDevices[index] == device)
            return gKitDevices[index + 1];
    }
    return nullptr;
}

recElement* HIDGetFirstDeviceElement(recDevice* device, int typeMask)
{
    if (device == nullptr || typeMask != kHIDElementTypeInput || device->data->elements.empty())
        return nullptr;
    return &device->data->elements.front();
}

recElement* HIDGetNextDeviceElement(const recDevice* device, const recElement* element, int typeMask)
{
    if (device == nullptr || element == nullptr || typeMask != kHIDElementTypeInput)
        return nullptr;
    const auto& elements = device->data->elements;
    // The position comes from pointer arithmetic, so element must point into this device's own
    // vector; a copied recElement would not work.
    const size_t next = (size_t)(element - elements.data()) + 1;
    return next < elements.size() ? const_cast<recElement*>(&elements[next]) : nullptr;
}

// Starting again discards whatever is waiting. Rebuilding the list makes new devices, whose queues
// must be started anew.
void HIDQueueDevice(recDevice* device)
{
    if (device == nullptr)
        return;
    Mutex::AutoLock lock(gKitMutex);
    device->data->queued = true;
    device->data->queueHead = 0;
    device->data->queueCount = 0;
}

bool HIDGetEvent(recDevice* device, IOHIDEventStruct* event)
{
    if (device == nullptr)
        return false;
    Mutex::AutoLock lock(gKitMutex);
    HIDDeviceData& data = *device->data;
    if (!data.queued || data.queueCount == 0)
        return false;
    *event = data.queue[data.queueHead];
    // Slot 49 is followed by slot 0.
    data.queueHead = (data.queueHead + 1) % kHIDQueueDepth;
    --data.queueCount;
    return true;
}

// Axis value 0 gives 32767 / 65534 * 2 - 1 = 0, a pressed button 1, and a centred hat 8 / 7 * 2 -
// 1, about 1.29. The range is taken in double so that wide limits cannot overflow an int32_t.
float HIDGetScaledFloatValue(int32_t value, const recElement* element)
{
    const double range = (double)element->max - (double)element->min;
    if (range == 0.0)
        return 0.0f;
    return (float)(((double)value - element->min) / range * 2.0 - 1.0);
}

// The table has one name for each usage from 0x30 to 0x39, so 0x39 picks entry 9, "Hat switch". An
// axis with usage 0 falls through to "Page 0x0001 Usage 0x0000".
void HIDGetUsageName(uint32_t usagePage, uint32_t usage, char* name)
{
    static const char* const kDesktopNames[] = { "X", "Y", "Z", "Rx", "Ry", "Rz", "Slider", "Dial", "Wheel", "Hat switch" };
    if (usagePage == kHIDPage_GenericDesktop && usage >= kHIDUsage_GD_X && usage <= kHIDUsage_GD_Hatswitch)
        snprintf(name, kHIDNameLength, "%s", kDesktopNames[usage - kHIDUsage_GD_X]);
    else if (usagePage == kHIDPage_Button && usage > 0)
        snprintf(name, kHIDNameLength, "Button %u", usage);
    else
        snprintf(name, kHIDNameLength, "Page 0x%04X Usage 0x%04X", usagePage, usage);
}

void HIDPollDevices()
{
    // Calls the watch before it returns, so the queues are up to date afterwards. The caller must
    // not hold gKitMutex, which QueueValue takes.
    SDL_JoystickUpdate();
    // The values went to the queues through the watch; SDL's own queue need not keep them.
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBATTERYUPDATED);
}

void HIDRunDeviceNotifications(void (*onChange)())
{
    // Covers the devices already connected, for which no later event need come.
    onChange();
    pthread_mutex_lock(&gNotifyMutex);
    while (!gNotifyStop)
    {
        // Looped because a condition wait can wake without a signal.
        while (!gNotifyStop && !gNotifyChanged)
            pthread_cond_wait(&gNotifyCondition, &gNotifyMutex);
        if (gNotifyStop)
            break;
        // Cleared before the call, so a change during onChange brings another round.
        gNotifyChanged = false;
        // Released so that onChange may itself stop the notifications, and so that the watch does
        // not block on it.
        pthread_mutex_unlock(&gNotifyMutex);
        onChange();
        pthread_mutex_lock(&gNotifyMutex);
    }
    pthread_mutex_unlock(&gNotifyMutex);
}

// Does not wait for the loop to end: an onChange already running finishes first.
void HIDStopDeviceNotifications()
{
    pthread_mutex_lock(&gNotifyMutex);
    gNotifyStop = true;
    pthread_cond_broadcast(&gNotifyCondition);
    pthread_mutex_unlock(&gNotifyMutex);
}

// Call it once the previous loop has returned. A waiter that has not yet seen the stop would find
// it cleared and go on waiting. A pending change is dropped too, which the next run's first
// onChange makes up for.
void HIDResetDeviceNotifications()
{
    pthread_mutex_lock(&gNotifyMutex);
    gNotifyStop = false;
    gNotifyChanged = false;
    pthread_mutex_unlock(&gNotifyMutex);
}
