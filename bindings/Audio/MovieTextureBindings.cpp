// The internal calls of KorvaEngine.MovieTexture. Play, Stop and Pause reach the texture through
// its virtual operations; the loop flag and the duration are the playback's. A movie that cannot
// be opened plays nothing and reads as not playing, not ready and of duration -1.
#include "bindings/Audio/AudioBindingFunctions.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Video/MovieTexture.h"

void MovieTexture_CUSTOM_INTERNAL_CALL_Play(ScriptMovieTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Play");
    self->Play();
}

void MovieTexture_CUSTOM_INTERNAL_CALL_Stop(ScriptMovieTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Stop");
    self->Stop();
}

void MovieTexture_CUSTOM_INTERNAL_CALL_Pause(ScriptMovieTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Pause");
    self->Pause();
}

ScriptingObjectPtr MovieTexture_Get_Custom_PropAudioClip(ScriptMovieTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_audioClip");
    return Scripting::ScriptingWrapperFor(self->GetMovieAudioClip());
}

ScriptingBool MovieTexture_Get_Custom_PropLoop(ScriptMovieTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_loop");
    return AudioBindings::ToScript(self->GetMoviePlayback().GetLoop());
}

// A playing movie's sound channel loops, or stops looping, at once.
void MovieTexture_Set_Custom_PropLoop(ScriptMovieTexture self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_loop");
    self->GetMoviePlayback().SetLoop(value != 0);
}

ScriptingBool MovieTexture_Get_Custom_PropIsPlaying(ScriptMovieTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isPlaying");
    return AudioBindings::ToScript(self->IsPlaying());
}

// Opens the movie if need be; a download too short to open tries again on the next call.
ScriptingBool MovieTexture_Get_Custom_PropIsReadyToPlay(ScriptMovieTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isReadyToPlay");
    return AudioBindings::ToScript(self->ReadyToPlay());
}

float MovieTexture_Get_Custom_PropDuration(ScriptMovieTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_duration");
    return self->GetMoviePlayback().m_Duration;
}
