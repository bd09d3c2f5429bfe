// The internal calls of KorvaEngine.Microphone: a device named by a script string becomes the
// audio manager's device index (a null or unknown name the first device), and recording, its
// state and position and the device's frequency range come from the manager, which logs every
// failure itself. GetPosition may run on any thread.
#include "bindings/Audio/AudioBindingFunctions.h"

#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
int DeviceIndex(AudioManager& manager, ICallString deviceName)
{
    return manager.GetMicrophoneDeviceIDFromName(std::string(deviceName.AsUTF8().c_str()));
}
}

ScriptingObjectPtr Microphone_CUSTOM_Start(ICallString deviceName, ScriptingBool loop, int lengthSec, int frequency)
{
    SCRIPTINGAPI_THREAD_CHECK("Start");
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const PPtr<AudioClip> clip = manager->StartRecord(DeviceIndex(*manager, deviceName), loop != 0, lengthSec, frequency);
    if (clip.GetInstanceID() == 0)
        return nullptr;
    return Scripting::ScriptingWrapperFor(static_cast<AudioClip*>(clip));
}

void Microphone_CUSTOM_End(ICallString deviceName)
{
    SCRIPTINGAPI_THREAD_CHECK("End");
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->EndRecord(DeviceIndex(*manager, deviceName));
}

MonoArray* Microphone_Get_Custom_PropDevices()
{
    SCRIPTINGAPI_THREAD_CHECK("get_devices");
    AudioManager* manager = GetAudioManagerPtr();
    return Scripting::StringVectorToMono(manager != nullptr ? manager->GetRecordDevices() : std::vector<std::string>());
}

ScriptingBool Microphone_CUSTOM_IsRecording(ICallString deviceName)
{
    SCRIPTINGAPI_THREAD_CHECK("IsRecording");
    AudioManager* manager = GetAudioManagerPtr();
    return AudioBindings::ToScript(manager != nullptr && manager->IsRecording(DeviceIndex(*manager, deviceName)));
}

int Microphone_CUSTOM_GetPosition(ICallString deviceName)
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? (int)manager->GetRecordPosition(DeviceIndex(*manager, deviceName)) : 0;
}

void Microphone_CUSTOM_GetDeviceCaps(ICallString deviceName, int* minFreq, int* maxFreq)
{
    SCRIPTINGAPI_THREAD_CHECK("GetDeviceCaps");
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetDeviceCaps(DeviceIndex(*manager, deviceName), minFreq, maxFreq);
}
