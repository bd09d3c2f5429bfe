// The audio module's registration: its record in the module table with the 14 classes it queues
// when the engine registers all classes and its internal calls, and the module object that the
// core reaches audio through.
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "bindings/Audio/AudioBindings.h"

void RegisterClass_AudioManager();
void RegisterClass_AudioListener();
void RegisterClass_AudioSource();
void RegisterClass_AudioClip();
void RegisterClass_AudioBehaviour();
void RegisterClass_AudioReverbFilter();
void RegisterClass_AudioHighPassFilter();
void RegisterClass_AudioChorusFilter();
void RegisterClass_AudioReverbZone();
void RegisterClass_AudioEchoFilter();
void RegisterClass_AudioLowPassFilter();
void RegisterClass_AudioDistortionFilter();
void RegisterClass_AudioFilter();
void RegisterClass_MovieTexture();

void RegisterAudioClasses(ClassRegistrationContext&)
{
    RegisterClass_AudioManager();
    RegisterClass_AudioListener();
    RegisterClass_AudioSource();
    RegisterClass_AudioClip();
    RegisterClass_AudioBehaviour();
    RegisterClass_AudioReverbFilter();
    RegisterClass_AudioHighPassFilter();
    RegisterClass_AudioChorusFilter();
    RegisterClass_AudioReverbZone();
    RegisterClass_AudioEchoFilter();
    RegisterClass_AudioLowPassFilter();
    RegisterClass_AudioDistortionFilter();
    RegisterClass_AudioFilter();
    RegisterClass_MovieTexture();
}

// The movie texture's calls come right after the audio table.
void RegisterAudioICallModule()
{
    ExportAudioBindings();
    ExportMovieTextureBindings();
}

void RegisterModule_Audio()
{
    ModuleRegistrationInfo info;
    info.registerClassList = &RegisterAudioClasses;
    info.registerBindings = &RegisterAudioICallModule;
    RegisterModuleInfo(info);
    SetIAudio(CreateAudioModule());
}
