// MovieTexture: opening, playing, pausing and stopping the movie, its per-frame update and
// uploads, the clip of a downloaded movie and whether a download can play yet.
#include "Runtime/Video/MovieTexture.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/GfxDevice/GfxDevice.h"

// Plays an Ogg movie from stored bytes or a download by passing calls to the embedded decoder and
// copying its pictures to the device texture. TryLoadMovie chooses the source, and the download
// wins whenever one is held. Until the decoder has found picture or sound, Pause, Stop, Update and
// the device upload do nothing, while Play and ReadyToPlay first try again to open the movie. The
// clip and the decoder are linked before opening, so the decoder knows where the sound goes.
MovieTexture::MovieTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_MovieData(kMemTexture)
    , m_WWW(nullptr)
{
    m_MoviePlayback.SetMovieTexture(this);
    m_MoviePlayback.SetMovieAudioClip(nullptr);
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

MovieTexture::~MovieTexture()
{
    // Gives up the hold on the download that InitStream took; the clip is a separate object and is
    // not destroyed here.
    RetainDownloadIn(m_WWW, nullptr);
}

void MovieTexture::AwakeFromLoad(AwakeFromLoadMode)
{
    // The texture part of waking does not apply: the device texture follows the movie.
    if (AudioClip* clip = GetMovieAudioClip())
    {
        // The link goes both ways, clip to decoder and decoder to clip, and has to stand before
        // TryLoadMovie opens the movie.
        clip->SetMoviePlayback(&m_MoviePlayback);
        m_MoviePlayback.SetMovieAudioClip(clip);
    }
    TryLoadMovie();
}

AudioClip* MovieTexture::GetMovieAudioClip() const
{
    return m_AudioClip;
}

void MovieTexture::SetMovieAudioClipReference(AudioClip* clip)
{
    m_AudioClip = clip;
}

void MovieTexture::TryLoadMovie()
{
    if (m_WWW != nullptr)
        m_MoviePlayback.LoadMovieData(m_WWW);
    else
        m_MoviePlayback.LoadMovieData(m_MovieData.data(), (int64_t)m_MovieData.size());
    // The picture size is known only once the decoder has opened, so a failed attempt leaves the
    // video memory untouched.
    if (IsMovieOpen())
        InitVideoMemory(m_MoviePlayback.GetMovieWidth(), m_MoviePlayback.GetMovieHeight());
}

void MovieTexture::InitStream(WWW* download)
{
    RetainDownloadIn(m_WWW, download);
    if (m_WWW == nullptr)
    {
        // Without a download there is no stream to play, so both references to the clip are
        // cleared together.
        m_AudioClip = nullptr;
        m_MoviePlayback.SetMovieAudioClip(nullptr);
        return;
    }
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(kAudioClipClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    if (clip == nullptr)
        return;
    clip->Reset();
    m_AudioClip = clip;
    clip->InitStream(nullptr, &m_MoviePlayback, false, FMOD_SOUND_TYPE_UNKNOWN);
    m_MoviePlayback.SetMovieAudioClip(clip);
}

void MovieTexture::Play()
{
    if (!IsMovieOpen())
        TryLoadMovie();
    if (!IsMovieOpen())
        return;
    m_MoviePlayback.Play();
    m_VideoPlaying = true;
}

void MovieTexture::Pause()
{
    if (!IsMovieOpen())
        return;
    m_MoviePlayback.Pause();
    m_VideoPlaying = false;
}

void MovieTexture::Stop()
{
    if (!IsMovieOpen())
        return;
    m_MoviePlayback.Stop();
    m_VideoPlaying = false;
}

bool MovieTexture::IsPlaying() const
{
    return IsMovieOpen() && m_MoviePlayback.IsPlaying();
}

void MovieTexture::Update()
{
    if (IsMovieOpen() && m_MoviePlayback.Update())
        UploadTextureData();
}

void MovieTexture::UploadToGfxDevice()
{
    if (!IsMovieOpen())
        return;
    // A buffer that already fits is kept and only its device texture is made again; a missing or
    // wrongly sized one is rebuilt.
    if (m_ImageBuffer != nullptr && m_VideoWidth == m_MoviePlayback.GetMovieWidth() && m_VideoHeight == m_MoviePlayback.GetMovieHeight())
        CreateGfxTextureAndUploadData(false);
    else
    {
        ReleaseVideoMemory();
        InitVideoMemory(m_MoviePlayback.GetMovieWidth(), m_MoviePlayback.GetMovieHeight());
    }
    UploadTextureData();
}

void MovieTexture::UnloadFromGfxDevice(bool)
{
    if (IsMovieOpen() && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TextureID);
}

bool MovieTexture::ReadyToPlay()
{
    if (!IsMovieOpen())
        TryLoadMovie();
    if (!IsMovieOpen())
        return false;
    if (m_WWW == nullptr)
        return true;
    double duration = m_MoviePlayback.m_Duration;
    if (duration <= 0.0)
    {
        // Estimated from the bytes the whole download will hold and the movie's bitrate.
        const int bitrate = m_MoviePlayback.GetMovieBitrate();
        // Progress and size are read under one lock so that both describe the same moment of the
        // download.
        m_WWW->LockPartialData();
        const float progress = m_WWW->GetProgress();
        const size_t arrived = m_WWW->GetPartialSize();
        m_WWW->UnlockPartialData();
        if (!(progress > 0.0f) || bitrate <= 0)
            return false;
        // With 20000 bytes at progress 0.25 the total is 80000 bytes; at 64000 bits per second
        // that is 8000 bytes per second, so 10 seconds.
        const double total = (double)(int64_t)((float)arrived / progress);
        duration = total / ((double)bitrate * 0.125);
    }
    // Ready when the duration plus a tenth exceeds the remaining download time: a 10 second movie
    // may start below 11 seconds.
    return duration * 1.1 > m_WWW->GetETA();
}

IMPLEMENT_CLASS(MovieTexture)
IMPLEMENT_OBJECT_SERIALIZE(MovieTexture)

IMPLEMENT_REGISTER_CLASS(MovieTexture, nullptr, nullptr, nullptr)
