// The audio module's registration: its record in the module table and the 14 classes it
// queues when the engine registers all classes.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"

void RegisterClass_AudioManager();
void RegisterClass_AudioListener();
void RegisterClass_AudioSource();
void RegisterClass_AudioClip();
void RegisterClass_MovieTexture();
void RegisterClass_AudioReverbFilter();
void RegisterClass_AudioHighPassFilter();
void RegisterClass_AudioChorusFilter();
void RegisterClass_AudioReverbZone();
void RegisterClass_AudioEchoFilter();
void RegisterClass_AudioLowPassFilter();
void RegisterClass_AudioDistortionFilter();
void RegisterClass_AudioBehaviour();
void RegisterClass_AudioFilter();

void RegisterAudioClasses(ClassRegistrationContext&)
{
    RegisterClass_AudioManager();
    RegisterClass_AudioListener();
    RegisterClass_AudioSource();
    RegisterClass_AudioClip();
    RegisterClass_MovieTexture();
    RegisterClass_AudioReverbFilter();
    RegisterClass_AudioHighPassFilter();
    RegisterClass_AudioChorusFilter();
    RegisterClass_AudioReverbZone();
    RegisterClass_AudioEchoFilter();
    RegisterClass_AudioLowPassFilter();
    RegisterClass_AudioDistortionFilter();
    RegisterClass_AudioBehaviour();
    RegisterClass_AudioFilter();
}

void RegisterModule_Audio()
{
    ModuleRegistrationInfo info;
    info.registerClassList = &RegisterAudioClasses;
    info.registerBindings = nullptr;
    RegisterModuleInfo(info);
}
