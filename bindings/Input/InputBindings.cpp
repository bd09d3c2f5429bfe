// The internal calls of KorvaEngine.Input and its neighbours: keys, buttons, axes, the mouse,
// typed and composed text, and the mobile services' desktop answers. Every member checks the
// main thread before it reads anything; key and mouse-button codes outside 0 to 569 raise.
#include "bindings/Input/InputBindings.h"

#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Input/DeviceMotion.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickInput.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Input/KeyboardMouseInput.h"
#include "Runtime/Input/LocationService.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Names which of the input manager's three key queries answers a call. The sets can overlap: a key
// pressed and released between two frames answers true to all three.
enum KeySet { kHeldOrDown, kDownOnly, kUpOnly };

// Expects a code that is already in range; KeyByCode checks its number first, and KeyByName passes
// on only what StringToKey returned. The last return serves kHeldOrDown and is also the fallback,
// so a new KeySet value without its own branch would be answered as a held key.
bool TestKey(int key, KeySet set)
{
    const InputManager& input = GetInputManager();
    if (set == kDownOnly)
        return input.GetKeyDown(key);
    if (set == kUpOnly)
        return input.GetKeyUp(key);
    // GetKey still answers true for a key that went down and up again within the frame, so a quick
    // tap is not lost to scripts that only ask for held keys.
    return input.GetKey(key);
}

// Code 0 is no key and answers false; the rest must name a key bit.
ScriptingBool KeyByCode(long long key, KeySet set)
{
    // The test runs on the 64-bit value, ahead of the cast to int below. Mouse button 2147483647
    // arrives as 2147483970 and is refused here; cast first, it would have wrapped to a negative
    // key. 569 is the last code that passes and 570 the first that raises.
    if (key < 0 || key >= kKeyCodeCount)
        Scripting::RaiseMonoException("Invalid KeyCode enum.");
    return TestKey((int)key, set) ? 1 : 0;
}

// Looks the name up and tests the key it stands for. A name without a key raises, whereas the
// number 0 given to KeyByCode quietly answers false.
ScriptingBool KeyByName(ICallString name, KeySet set)
{
    // Declared outside the inner block because the raise needs the name after the string object is
    // gone. A longer name is cut to 5119 characters and a terminator by snprintf.
    char unknown[5120];
    {
        // The string lives in this inner block so that its destructor has run before the raise.
        // The raise does not come back to this function, so nothing that still needs cleaning up
        // should be alive when it is called.
        const KorvaStr text = name.AsUTF8();
        const int key = StringToKey(text);
        // kKeyNone is the lookup's answer for a name it does not know, so it can't be used as a
        // real key here.
        if (key != kKeyNone)
            return TestKey(key, set) ? 1 : 0;
        snprintf(unknown, sizeof(unknown), "%s", text.c_str());
    }
    // The name goes in as an argument and not as part of the format, so a percent sign typed by a
    // script is printed as it stands.
    Scripting::RaiseMonoException("Input Key named: %s is unknown", unknown);
}

// Whether an address is an engine object that exists now; scripts pass any number.
bool IsLiveObject(const void* address)
{
    // Null can never be in the list, so this spares the walk over the objects.
    if (address == nullptr)
        return false;
    dynamic_array<Object*, alignof(Object*)> objects(kMemTempAlloc);
    // Object is the base class, so asking for its class ID gathers objects of every engine type.
    // Each call builds the list anew and then searches it linearly, so the cost grows with the
    // number of objects.
    Object::FindObjectsOfType(Object::GetClassIDStatic(), &objects, false);
    for (Object* object : objects)
    {
        // Only the addresses are compared; the candidate is never dereferenced, since a number
        // from a script may point at nothing readable. The match must be exact: an address 8 bytes
        // into an object is refused.
        if (object == address)
            return true;
    }
    return false;
}

// Turns a raw address from a script into the wrapper of the object found there, or null when
// IsLiveObject doesn't find it.
ScriptingObjectPtr Touch_CUSTOM_Internal_GetPtr(void* pointer)
{
    // The check is given the script member's name without its type, and that name opens the
    // message a script gets on another thread. It stands first in each call so that a refused call
    // neither reads nor changes input state.
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetPtr");
    if (!IsLiveObject(pointer))
        return nullptr;
    // The cast from void* is sound only after the search: the address has just been matched
    // against an Object pointer, so it names the start of an Object and not some other base or a
    // field.
    return Scripting::ScriptingWrapperFor(static_cast<Object*>(pointer));
}

// The Gyroscope calls hand the index on as it comes, with no range check here. What a bad index
// does is up to the device motion functions.
Vector3f Gyroscope_CUSTOM_rotationRate_Internal(int index)
{
    SCRIPTINGAPI_THREAD_CHECK("rotationRate_Internal");
    return GetGyroRotationRate(index);
}

Vector3f Gyroscope_CUSTOM_rotationRateUnbiased_Internal(int index)
{
    SCRIPTINGAPI_THREAD_CHECK("rotationRateUnbiased_Internal");
    return GetGyroRotationRateUnbiased(index);
}

Vector3f Gyroscope_CUSTOM_gravity_Internal(int index)
{
    SCRIPTINGAPI_THREAD_CHECK("gravity_Internal");
    return GetGravity(index);
}

Vector3f Gyroscope_CUSTOM_userAcceleration_Internal(int index)
{
    SCRIPTINGAPI_THREAD_CHECK("userAcceleration_Internal");
    return GetUserAcceleration(index);
}

Quaternionf Gyroscope_CUSTOM_attitude_Internal(int index)
{
    SCRIPTINGAPI_THREAD_CHECK("attitude_Internal");
    return GetAttitude(index);
}

ScriptingBool Gyroscope_CUSTOM_getEnabled_Internal(int index)
{
    SCRIPTINGAPI_THREAD_CHECK("getEnabled_Internal");
    // Script booleans cross the border as numbers: getters give exactly 1 or 0, and setters take
    // any nonzero value as true by comparing with 0.
    return IsGyroEnabled(index) ? 1 : 0;
}

void Gyroscope_CUSTOM_setEnabled_Internal(int index, ScriptingBool enabled)
{
    SCRIPTINGAPI_THREAD_CHECK("setEnabled_Internal");
    SetGyroEnabled(index, enabled != 0);
}

float Gyroscope_CUSTOM_getUpdateInterval_Internal(int index)
{
    SCRIPTINGAPI_THREAD_CHECK("getUpdateInterval_Internal");
    return GetGyroUpdateInterval(index);
}

// On the desktop the interval is not kept: a script that sets it reads 0 back, and the enabled
// flag behaves the same way.
void Gyroscope_CUSTOM_setUpdateInterval_Internal(int index, float interval)
{
    SCRIPTINGAPI_THREAD_CHECK("setUpdateInterval_Internal");
    SetGyroUpdateInterval(index, interval);
}

// The unnamed first parameter is the script object that Mono passes to an instance member's
// internal call. The service is global, so the object is not used, but the parameter has to stay
// or the arguments after it would no longer line up with what Mono passes.
ScriptingBool LocationService_Get_Custom_PropIsEnabledByUser(ScriptingObjectPtr)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isEnabledByUser");
    return LocationService::IsServiceEnabledByUser() ? 1 : 0;
}

int LocationService_Get_Custom_PropStatus(ScriptingObjectPtr)
{
    SCRIPTINGAPI_THREAD_CHECK("get_status");
    // The status enum goes out as a plain int, so its values have to agree with those of the
    // script's own enum.
    return LocationService::GetLocationStatus();
}

// Asking while the service isn't running is not an error: a notice is printed for each such query,
// and the last location is returned all the same. On the desktop that is zero data.
LocationInfo LocationService_Get_Custom_PropLastData(ScriptingObjectPtr)
{
    SCRIPTINGAPI_THREAD_CHECK("get_lastData");
    if (LocationService::GetLocationStatus() != LocationService::kLocationServiceRunning)
        printf_console("Location service updates are not enabled. Check Handheld.locationServiceStatus before querying last location.\n");
    return LocationService::GetLastLocation();
}

void LocationService_CUSTOM_Start(ScriptingObjectPtr, float desiredAccuracy, float updateDistance)
{
    SCRIPTINGAPI_THREAD_CHECK("Start");
    // Accuracy and distance filter are set ahead of the start, so updates never begin with the
    // values of an earlier Start.
    LocationService::SetDesiredAccuracy(desiredAccuracy);
    LocationService::SetDistanceFilter(updateDistance);
    LocationService::StartUpdatingLocation();
}

void LocationService_CUSTOM_Stop(ScriptingObjectPtr)
{
    SCRIPTINGAPI_THREAD_CHECK("Stop");
    LocationService::StopUpdatingLocation();
}

float Compass_Get_Custom_PropMagneticHeading(ScriptingObjectPtr)
{
    SCRIPTINGAPI_THREAD_CHECK("get_magneticHeading");
    return LocationService::GetLastHeading().magneticHeading;
}

float Compass_Get_Custom_PropTrueHeading(ScriptingObjectPtr)
{
    SCRIPTINGAPI_THREAD_CHECK("get_trueHeading");
    return LocationService::GetLastHeading().trueHeading;
}

Vector3f Compass_Get_Custom_PropRawVector(ScriptingObjectPtr)
{
    SCRIPTINGAPI_THREAD_CHECK("get_rawVector");
    // One heading is fetched and its three raw components are read from it, so the vector isn't
    // pieced together from separate queries.
    const HeadingInfo& heading = LocationService::GetLastHeading();
    return Vector3f(heading.raw[0], heading.raw[1], heading.raw[2]);
}

// Stays a double all the way to the script, unlike the headings: a float keeps only about seven
// significant digits, too few for a large time in seconds with a fraction.
double Compass_Get_Custom_PropTimestamp(ScriptingObjectPtr)
{
    SCRIPTINGAPI_THREAD_CHECK("get_timestamp");
    return LocationService::GetLastHeading().timestamp;
}

ScriptingBool Compass_Get_Custom_PropEnabled(ScriptingObjectPtr)
{
    SCRIPTINGAPI_THREAD_CHECK("get_enabled");
    return LocationService::IsHeadingUpdatesEnabled() ? 1 : 0;
}

// Accepted but not kept on the desktop, where get_enabled still answers false afterwards.
void Compass_Set_Custom_PropEnabled(ScriptingObjectPtr, ScriptingBool enabled)
{
    SCRIPTINGAPI_THREAD_CHECK("set_enabled");
    LocationService::SetHeadingUpdatesEnabled(enabled != 0);
}

int Input_CUSTOM_mainGyroIndex_Internal()
{
    SCRIPTINGAPI_THREAD_CHECK("mainGyroIndex_Internal");
    return GetGyro();
}

// The six key members differ only in the set they pick and in whether the key comes as a number or
// a name. The int widens to the 64-bit parameter of KeyByCode without loss, negative values
// included, so -1 is refused as -1.
ScriptingBool Input_CUSTOM_GetKeyInt(int key)
{
    SCRIPTINGAPI_THREAD_CHECK("GetKeyInt");
    return KeyByCode(key, kHeldOrDown);
}

// An unknown name raises instead of answering false, so a misspelt key shows up at once in the
// script.
ScriptingBool Input_CUSTOM_GetKeyString(ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("GetKeyString");
    return KeyByName(name, kHeldOrDown);
}

ScriptingBool Input_CUSTOM_GetKeyUpInt(int key)
{
    SCRIPTINGAPI_THREAD_CHECK("GetKeyUpInt");
    return KeyByCode(key, kUpOnly);
}

ScriptingBool Input_CUSTOM_GetKeyUpString(ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("GetKeyUpString");
    return KeyByName(name, kUpOnly);
}

ScriptingBool Input_CUSTOM_GetKeyDownInt(int key)
{
    SCRIPTINGAPI_THREAD_CHECK("GetKeyDownInt");
    return KeyByCode(key, kDownOnly);
}

ScriptingBool Input_CUSTOM_GetKeyDownString(ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("GetKeyDownString");
    return KeyByName(name, kDownOnly);
}

// Unlike a key name, an axis name that the manager doesn't know gives 0 and raises nothing; the
// button members answer false in the same case.
float Input_CUSTOM_GetAxis(ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("GetAxis");
    // The converted name is a temporary that lives until the end of this full expression, long
    // enough for the lookup.
    return GetInputManager().GetAxis(name.AsUTF8());
}

float Input_CUSTOM_GetAxisRaw(ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("GetAxisRaw");
    return GetInputManager().GetAxisRaw(name.AsUTF8());
}

ScriptingBool Input_CUSTOM_GetButton(ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("GetButton");
    return GetInputManager().GetButton(name.AsUTF8()) ? 1 : 0;
}

ScriptingBool Input_Get_Custom_PropCompensateSensors()
{
    SCRIPTINGAPI_THREAD_CHECK("get_compensateSensors");
    return IsCompensatingSensors() ? 1 : 0;
}

// The desktop takes the value but never switches the compensation on, so the getter goes on
// answering false.
void Input_Set_Custom_PropCompensateSensors(ScriptingBool compensate)
{
    SCRIPTINGAPI_THREAD_CHECK("set_compensateSensors");
    SetCompensatingSensors(compensate != 0);
}

ScriptingBool Input_Get_Custom_PropIsGyroAvailable()
{
    SCRIPTINGAPI_THREAD_CHECK("get_isGyroAvailable");
    return IsGyroAvailable() ? 1 : 0;
}

ScriptingBool Input_CUSTOM_GetButtonDown(ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("GetButtonDown");
    return GetInputManager().GetButtonDown(name.AsUTF8()) ? 1 : 0;
}

ScriptingBool Input_CUSTOM_GetButtonUp(ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("GetButtonUp");
    return GetInputManager().GetButtonUp(name.AsUTF8()) ? 1 : 0;
}

// The names are collected in a native vector first and then turned into a script array of strings;
// the vector is freed on return.
ScriptingArrayPtr Input_CUSTOM_GetJoystickNames()
{
    SCRIPTINGAPI_THREAD_CHECK("GetJoystickNames");
    std::vector<KorvaStr> names;
    GetJoystickNames(names);
    return Scripting::StringVectorToMono(names);
}

// Button b is key 323 + b, checked as key codes are: a large button would read past the sets.
ScriptingBool Input_CUSTOM_GetMouseButton(int button)
{
    SCRIPTINGAPI_THREAD_CHECK("GetMouseButton");
    // The cast comes before the sum, because 323 + 2147483647 would overflow an int. Button 1
    // becomes key 324, button 246 becomes 569, the last key, and button 247 becomes 570 and
    // raises.
    return KeyByCode((long long)kKeyMouse0 + button, kHeldOrDown);
}

ScriptingBool Input_CUSTOM_GetMouseButtonDown(int button)
{
    SCRIPTINGAPI_THREAD_CHECK("GetMouseButtonDown");
    return KeyByCode((long long)kKeyMouse0 + button, kDownOnly);
}

ScriptingBool Input_CUSTOM_GetMouseButtonUp(int button)
{
    SCRIPTINGAPI_THREAD_CHECK("GetMouseButtonUp");
    return KeyByCode((long long)kKeyMouse0 + button, kUpOnly);
}

// Clears more than axes: a key held before the call no longer reads as held after it.
void Input_CUSTOM_ResetInputAxes()
{
    SCRIPTINGAPI_THREAD_CHECK("ResetInputAxes");
    ResetInput();
}

Vector3f Input_Get_Custom_PropMousePosition()
{
    SCRIPTINGAPI_THREAD_CHECK("get_mousePosition");
    const Vector2f& position = GetInputManager().GetMousePosition();
    // The manager keeps two coordinates while the script property is a three-component vector, so
    // z is filled with 0.
    return Vector3f(position.x, position.y, 0.0f);
}

ScriptingBool Input_Get_Custom_PropMousePresent()
{
    SCRIPTINGAPI_THREAD_CHECK("get_mousePresent");
    // A constant: no device is asked, so a desktop without a mouse answers true as well.
    return 1;
}

ScriptingBool Input_Get_Custom_PropSimulateMouseWithTouches()
{
    SCRIPTINGAPI_THREAD_CHECK("get_simulateMouseWithTouches");
    return GetInputManager().GetSimulateMouseWithTouches() ? 1 : 0;
}

void Input_Set_Custom_PropSimulateMouseWithTouches(ScriptingBool simulate)
{
    SCRIPTINGAPI_THREAD_CHECK("set_simulateMouseWithTouches");
    GetInputManager().SetSimulateMouseWithTouches(simulate != 0);
}

ScriptingBool Input_Get_Custom_PropAnyKey()
{
    SCRIPTINGAPI_THREAD_CHECK("get_anyKey");
    return GetInputManager().GetAnyKey() ? 1 : 0;
}

ScriptingBool Input_Get_Custom_PropAnyKeyDown()
{
    SCRIPTINGAPI_THREAD_CHECK("get_anyKeyDown");
    return GetInputManager().GetAnyKeyThisFrame() ? 1 : 0;
}

// The manager's text is UTF-8 and becomes a new script string on each read, so a script that needs
// it several times in a frame does better to keep it.
ScriptingStringPtr Input_Get_Custom_PropInputString()
{
    SCRIPTINGAPI_THREAD_CHECK("get_inputString");
    return MonoStringNew(GetInputManager().GetInputString().c_str());
}

Vector3f Input_Get_Custom_PropAcceleration()
{
    SCRIPTINGAPI_THREAD_CHECK("get_acceleration");
    return GetAcceleration();
}

// Valid indices run from 0 to the count less one. With no events, as on the desktop, index 0
// raises too.
Acceleration Input_CUSTOM_GetAccelerationEvent(int index)
{
    SCRIPTINGAPI_THREAD_CHECK("GetAccelerationEvent");
    Acceleration acceleration;
    // Filled with zeros before anything else, so the struct never carries stray stack bytes to the
    // script.
    acceleration.acc = Vector3f(0.0f, 0.0f, 0.0f);
    acceleration.deltaTime = 0.0f;
    if (index < 0 || index >= GetAccelerationCount())
        Scripting::RaiseMonoException("Index out of bounds.");
    GetAcceleration(index, acceleration);
    return acceleration;
}

int Input_Get_Custom_PropAccelerationEventCount()
{
    SCRIPTINGAPI_THREAD_CHECK("get_accelerationEventCount");
    return GetAccelerationCount();
}

// Raises in two cases with different texts: an index outside the current touches, and a touch that
// is in range but could not be fetched.
Touch Input_CUSTOM_GetTouch(int index)
{
    SCRIPTINGAPI_THREAD_CHECK("GetTouch");
    Touch touch = {};
    if (index < 0 || index >= GetTouchCount())
        Scripting::RaiseMonoException("Index out of bounds.");
    // The fetch reports failure by returning false. Without this test the script would get the
    // zeroed touch as though a finger rested at the origin.
    if (!GetTouch(index, touch))
        Scripting::RaiseMonoException("Internal error.");
    return touch;
}

int Input_Get_Custom_PropTouchCount()
{
    SCRIPTINGAPI_THREAD_CHECK("get_touchCount");
    return GetTouchCount();
}

ScriptingBool Input_Get_Custom_PropEatKeyPressOnTextFieldFocus()
{
    SCRIPTINGAPI_THREAD_CHECK("get_eatKeyPressOnTextFieldFocus");
    return GetInputManager().GetEatKeyPressOnTextFieldFocus() ? 1 : 0;
}

void Input_Set_Custom_PropEatKeyPressOnTextFieldFocus(ScriptingBool eat)
{
    SCRIPTINGAPI_THREAD_CHECK("set_eatKeyPressOnTextFieldFocus");
    GetInputManager().SetEatKeyPressOnTextFieldFocus(eat != 0);
}

ScriptingBool Input_Get_Custom_PropMultiTouchEnabled()
{
    SCRIPTINGAPI_THREAD_CHECK("get_multiTouchEnabled");
    return IsMultiTouchEnabled() ? 1 : 0;
}

// Has no lasting effect on the desktop: the getter still answers false after it was set to true.
void Input_Set_Custom_PropMultiTouchEnabled(ScriptingBool enabled)
{
    SCRIPTINGAPI_THREAD_CHECK("set_multiTouchEnabled");
    SetMultiTouchEnabled(enabled != 0);
}

int Input_Get_Custom_PropDeviceOrientation()
{
    SCRIPTINGAPI_THREAD_CHECK("get_deviceOrientation");
    return GetOrientation();
}

int Input_Get_Custom_PropImeCompositionMode()
{
    SCRIPTINGAPI_THREAD_CHECK("get_imeCompositionMode");
    return GetInputManager().GetIMECompositionMode();
}

// The number is stored without a check against the known modes, so 7 reads back as 7; with that
// value IME composition counts as not enabled.
void Input_Set_Custom_PropImeCompositionMode(int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("set_imeCompositionMode");
    GetInputManager().SetIMECompositionMode(mode);
}

ScriptingStringPtr Input_Get_Custom_PropCompositionString()
{
    SCRIPTINGAPI_THREAD_CHECK("get_compositionString");
    return MonoStringNew(GetInputManager().GetCompositionString().c_str());
}

ScriptingBool Input_Get_Custom_PropImeIsSelected()
{
    SCRIPTINGAPI_THREAD_CHECK("get_imeIsSelected");
    return GetInputManager().GetIMEIsSelected() ? 1 : 0;
}

// The two cursor position calls pass the vector through a pointer instead of by value. The pointer
// is used unchecked, so it must name a real Vector2f.
void Input_CUSTOM_INTERNAL_get_compositionCursorPos(Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_compositionCursorPos");
    *value = GetInputManager().GetCompositionCursorPos();
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_compositionCursorPos");
    GetInputManager().SetCompositionCursorPos(*value);
}

// One row of the registration table: the script member and the native function that serves it.
struct ICall
{
    // The full name with namespace, type and member, such as "KorvaEngine.Input::GetKeyInt". It
    // has to match the script's declaration exactly.
    const char* name;
    // The address without its signature. The compiler can't compare the parameters with the
    // script's declaration, so a change to either side must be made to both by hand.
    const void* function;
};

// The neighbouring string literals are joined at compile time, so "Touch::Internal_GetPtr" becomes
// "KorvaEngine.Touch::Internal_GetPtr". The macro serves this table alone and is undefined right
// after it.
#define INPUT_ICALL(name, function) { "KorvaEngine." name, reinterpret_cast<const void*>(&function) }

// The order of the rows has no effect, since each is registered under its own name. A function
// without a row still compiles, but its script member would fail with a MissingMethodException
// when called.
const ICall kInputICalls[] = {
    INPUT_ICALL("Touch::Internal_GetPtr", Touch_CUSTOM_Internal_GetPtr),
    INPUT_ICALL("Gyroscope::rotationRate_Internal", Gyroscope_CUSTOM_rotationRate_Internal),
    INPUT_ICALL("Gyroscope::rotationRateUnbiased_Internal", Gyroscope_CUSTOM_rotationRateUnbiased_Internal),
    INPUT_ICALL("Gyroscope::gravity_Internal", Gyroscope_CUSTOM_gravity_Internal),
    INPUT_ICALL("Gyroscope::userAcceleration_Internal", Gyroscope_CUSTOM_userAcceleration_Internal),
    INPUT_ICALL("Gyroscope::attitude_Internal", Gyroscope_CUSTOM_attitude_Internal),
    INPUT_ICALL("Gyroscope::getEnabled_Internal", Gyroscope_CUSTOM_getEnabled_Internal),
    INPUT_ICALL("Gyroscope::setEnabled_Internal", Gyroscope_CUSTOM_setEnabled_Internal),
    INPUT_ICALL("Gyroscope::getUpdateInterval_Internal", Gyroscope_CUSTOM_getUpdateInterval_Internal),
    INPUT_ICALL("Gyroscope::setUpdateInterval_Internal", Gyroscope_CUSTOM_setUpdateInterval_Internal),
    INPUT_ICALL("LocationService::get_isEnabledByUser", LocationService_Get_Custom_PropIsEnabledByUser),
    INPUT_ICALL("LocationService::get_status", LocationService_Get_Custom_PropStatus),
    INPUT_ICALL("LocationService::get_lastData", LocationService_Get_Custom_PropLastData),
    INPUT_ICALL("LocationService::Start", LocationService_CUSTOM_Start),
    INPUT_ICALL("LocationService::Stop", LocationService_CUSTOM_Stop),
    INPUT_ICALL("Compass::get_magneticHeading", Compass_Get_Custom_PropMagneticHeading),
    INPUT_ICALL("Compass::get_trueHeading", Compass_Get_Custom_PropTrueHeading),
    INPUT_ICALL("Compass::get_rawVector", Compass_Get_Custom_PropRawVector),
    INPUT_ICALL("Compass::get_timestamp", Compass_Get_Custom_PropTimestamp),
    INPUT_ICALL("Compass::get_enabled", Compass_Get_Custom_PropEnabled),
    INPUT_ICALL("Compass::set_enabled", Compass_Set_Custom_PropEnabled),
    INPUT_ICALL("Input::mainGyroIndex_Internal", Input_CUSTOM_mainGyroIndex_Internal),
    INPUT_ICALL("Input::GetKeyInt", Input_CUSTOM_GetKeyInt),
    INPUT_ICALL("Input::GetKeyString", Input_CUSTOM_GetKeyString),
    INPUT_ICALL("Input::GetKeyUpInt", Input_CUSTOM_GetKeyUpInt),
    INPUT_ICALL("Input::GetKeyUpString", Input_CUSTOM_GetKeyUpString),
    INPUT_ICALL("Input::GetKeyDownInt", Input_CUSTOM_GetKeyDownInt),
    INPUT_ICALL("Input::GetKeyDownString", Input_CUSTOM_GetKeyDownString),
    INPUT_ICALL("Input::GetAxis", Input_CUSTOM_GetAxis),
    INPUT_ICALL("Input::GetAxisRaw", Input_CUSTOM_GetAxisRaw),
    INPUT_ICALL("Input::GetButton", Input_CUSTOM_GetButton),
    INPUT_ICALL("Input::get_compensateSensors", Input_Get_Custom_PropCompensateSensors),
    INPUT_ICALL("Input::set_compensateSensors", Input_Set_Custom_PropCompensateSensors),
    INPUT_ICALL("Input::get_isGyroAvailable", Input_Get_Custom_PropIsGyroAvailable),
    INPUT_ICALL("Input::GetButtonDown", Input_CUSTOM_GetButtonDown),
    INPUT_ICALL("Input::GetButtonUp", Input_CUSTOM_GetButtonUp),
    INPUT_ICALL("Input::GetJoystickNames", Input_CUSTOM_GetJoystickNames),
    INPUT_ICALL("Input::GetMouseButton", Input_CUSTOM_GetMouseButton),
    INPUT_ICALL("Input::GetMouseButtonDown", Input_CUSTOM_GetMouseButtonDown),
    INPUT_ICALL("Input::GetMouseButtonUp", Input_CUSTOM_GetMouseButtonUp),
    INPUT_ICALL("Input::ResetInputAxes", Input_CUSTOM_ResetInputAxes),
    INPUT_ICALL("Input::get_mousePosition", Input_Get_Custom_PropMousePosition),
    INPUT_ICALL("Input::get_mousePresent", Input_Get_Custom_PropMousePresent),
    INPUT_ICALL("Input::get_simulateMouseWithTouches", Input_Get_Custom_PropSimulateMouseWithTouches),
    INPUT_ICALL("Input::set_simulateMouseWithTouches", Input_Set_Custom_PropSimulateMouseWithTouches),
    INPUT_ICALL("Input::get_anyKey", Input_Get_Custom_PropAnyKey),
    INPUT_ICALL("Input::get_anyKeyDown", Input_Get_Custom_PropAnyKeyDown),
    INPUT_ICALL("Input::get_inputString", Input_Get_Custom_PropInputString),
    INPUT_ICALL("Input::get_acceleration", Input_Get_Custom_PropAcceleration),
    INPUT_ICALL("Input::GetAccelerationEvent", Input_CUSTOM_GetAccelerationEvent),
    INPUT_ICALL("Input::get_accelerationEventCount", Input_Get_Custom_PropAccelerationEventCount),
    INPUT_ICALL("Input::GetTouch", Input_CUSTOM_GetTouch),
    INPUT_ICALL("Input::get_touchCount", Input_Get_Custom_PropTouchCount),
    INPUT_ICALL("Input::get_eatKeyPressOnTextFieldFocus", Input_Get_Custom_PropEatKeyPressOnTextFieldFocus),
    INPUT_ICALL("Input::set_eatKeyPressOnTextFieldFocus", Input_Set_Custom_PropEatKeyPressOnTextFieldFocus),
    INPUT_ICALL("Input::get_multiTouchEnabled", Input_Get_Custom_PropMultiTouchEnabled),
    INPUT_ICALL("Input::set_multiTouchEnabled", Input_Set_Custom_PropMultiTouchEnabled),
    INPUT_ICALL("Input::get_deviceOrientation", Input_Get_Custom_PropDeviceOrientation),
    INPUT_ICALL("Input::get_imeCompositionMode", Input_Get_Custom_PropImeCompositionMode),
    INPUT_ICALL("Input::set_imeCompositionMode", Input_Set_Custom_PropImeCompositionMode),
    INPUT_ICALL("Input::get_compositionString", Input_Get_Custom_PropCompositionString),
    INPUT_ICALL("Input::get_imeIsSelected", Input_Get_Custom_PropImeIsSelected),
    INPUT_ICALL("Input::INTERNAL_get_compositionCursorPos", Input_CUSTOM_INTERNAL_get_compositionCursorPos),
    INPUT_ICALL("Input::INTERNAL_set_compositionCursorPos", Input_CUSTOM_INTERNAL_set_compositionCursorPos),
};

#undef INPUT_ICALL

// Guards against a row lost or added unnoticed. A new member needs this number raised, and the
// test that calls every member expects the same 64.
static_assert(sizeof(kInputICalls) / sizeof(kInputICalls[0]) == 64, "the input family has 64 members");
}

// Has to run before a script first calls one of these members, because Mono looks the function up
// by name when it binds the call.
void ExportKorvaEngineInput()
{
    for (const ICall& call : kInputICalls)
        mono_add_internal_call(call.name, call.function);
}
