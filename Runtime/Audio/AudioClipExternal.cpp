// AudioClip fed from outside: binding a download or a movie, the sounds made for them, the kit's
// file callbacks over a download that is still arriving, and the byte queue through which a
// movie hands its decoded sound to the kit's stream thread.
#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <cstring>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Video/MoviePlayback.h"

namespace
{
// One kit file opened on a download; made by the open callback, deleted by the close callback.
struct WWWCursor
{
    uint8_t flag;
    WWW* download;
    uint32_t position;
    uint32_t size;
};

bool IsTrackerType(int type)
{
    return type == FMOD_SOUND_TYPE_IT || type == FMOD_SOUND_TYPE_MOD || type == FMOD_SOUND_TYPE_S3M || type == FMOD_SOUND_TYPE_XM;
}

// The extension of the URL's path: a query or fragment is not part of the file name.
std::string ExtensionOfURL(const char* url)
{
    std::string path = url != nullptr ? url : "";
    const size_t end = path.find_first_of("?#");
    if (end != std::string::npos)
        path.erase(end);
    std::string extension = GetPathNameExtension(path);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return extension;
}

}

bool AudioClip::InitStream(WWW* download, MoviePlayback* movie, bool stream, FMOD_SOUND_TYPE type)
{
    if (download != nullptr)
    {
        const std::string extension = ExtensionOfURL(download->GetUrl());
        m_Type = type != FMOD_SOUND_TYPE_UNKNOWN ? (int)type : (int)GetFormatFromExtension(extension);
        if (m_Type == FMOD_SOUND_TYPE_UNKNOWN)
        {
            ErrorStringObject(Format("Unable to determine the audio type from the URL (%s) . Please specify the type.", download->GetUrl()), this);
            return false;
        }
        if (stream && IsTrackerType(m_Type))
        {
            ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play.", this);
            return false;
        }
        if (m_Type == FMOD_SOUND_TYPE_MPEG)
        {
            ErrorStringObject(Format("Streaming of '%s' on this platform is not supported", extension.c_str()), this);
            return false;
        }
        if (download != m_WWW)
        {
            UnbindWWW();
            download->Retain();
            m_WWW = download;
            WWWPartialDataLock lock(download);
            download->SetAudioClip(this);
        }
        m_ExternalStream = true;
        m_WWWStreamed = stream;
        m_WWWUnplayable = false;
        {
            Mutex::AutoLock lock(m_AudioQueueMutex);
            m_AudioQueue.reserve(kAudioQueueLimit);
        }
        // A download whose sound cannot be made yet is made when it is played.
        LoadSound();
    }
    m_MoviePlayback = movie;
    if (movie != nullptr)
    {
        m_ExternalStream = true;
        LoadSound();
    }
    return true;
}

void AudioClip::SetMoviePlayback(MoviePlayback* movie)
{
    m_MoviePlayback = movie;
    if (movie == nullptr)
        return;
    m_ExternalStream = true;
    UnbindWWW();
    m_Channels = movie->GetMovieAudioChannelCount();
    m_Frequency = movie->GetMovieAudioRate();
    m_Format = FMOD_SOUND_FORMAT_PCM16;
    m_Type = FMOD_SOUND_TYPE_RAW;
    m_BitsPerSample = 16;
    m_OpenState = 3;
}

void AudioClip::UnbindWWW()
{
    if (m_WWW == nullptr)
        return;
    {
        WWWPartialDataLock lock(m_WWW);
        if (m_WWW->GetAudioClip() == this)
            m_WWW->SetAudioClip(nullptr);
    }
    m_WWW->Release();
    m_WWW = nullptr;
}

FMOD::Sound* AudioClip::CreateExternalSound()
{
    AudioManager& manager = GetAudioManager();
    if (m_WWW != nullptr)
    {
        // A download that does not play while it arrives is decoded once it is complete.
        if (m_WWWUnplayable || (!m_WWWStreamed && m_WWW->GetProgress() != 1.0f))
            return nullptr;
        // Bytes still to come may yet make a sound; a download the kit cannot read, or one that
        // was done before the kit found too little, never will: it says why once and is not
        // tried again.
        const bool wasDone = m_WWW->IsDone();
        FMOD_RESULT result = FMOD_OK;
        m_Sound = manager.CreateFMODSoundFromWWW(m_WWW, m_3D, (FMOD_SOUND_TYPE)m_Type, (FMOD_SOUND_FORMAT)m_Format, m_Frequency, m_Channels, m_WWWStreamed, &result);
        if (m_Sound == nullptr && result != FMOD_OK && (result != FMOD_ERR_NOTREADY || wasDone))
        {
            m_WWWUnplayable = true;
            const char* downloadError = m_WWW->GetError();
            const char* cause = downloadError != nullptr ? downloadError : (result == FMOD_ERR_NOTREADY ? "the download holds no data" : FMOD_ErrorString(result));
            ErrorStringObject(Format("The sound of %s cannot be played: %s", m_WWW->GetUrl(), cause), this);
        }
        return m_Sound;
    }
    if (m_MoviePlayback != nullptr)
    {
        m_Frequency = m_MoviePlayback->GetMovieAudioRate();
        m_Channels = m_MoviePlayback->GetMovieAudioChannelCount();
        if (m_Frequency > 0 && m_Channels > 0)
            m_Sound = manager.CreateFMODSoundFromMovie(this, m_3D);
    }
    return m_Sound;
}

// ---- the movie queue -------------------------------------------------------------------------

bool AudioClip::QueueAudioData(const void* data, uint32_t count)
{
    Mutex::AutoLock lock(m_AudioQueueMutex);
    if ((data == nullptr && count > 0) || (uint64_t)m_AudioQueue.size() + count >= kAudioQueueLimit)
        return false;
    const size_t queued = m_AudioQueue.size();
    m_AudioQueue.resize_uninitialized(queued + count);
    if (count > 0)
        memcpy(m_AudioQueue.data() + queued, data, count);
    return true;
}

bool AudioClip::GetQueuedAudioData(void* destination, uint32_t count)
{
    Mutex::AutoLock lock(m_AudioQueueMutex);
    if ((destination == nullptr && count > 0) || m_AudioQueue.size() < count)
        return false;
    if (count > 0)
        memcpy(destination, m_AudioQueue.data(), count);
    const size_t rest = m_AudioQueue.size() - count;
    memmove(m_AudioQueue.data(), m_AudioQueue.data() + count, rest);
    m_AudioQueue.resize_uninitialized(rest);
    return true;
}

void AudioClip::ClearQueue()
{
    Mutex::AutoLock lock(m_AudioQueueMutex);
    m_AudioQueue.clear();
}

uint32_t AudioClip::GetQueuedAudioSize()
{
    Mutex::AutoLock lock(m_AudioQueueMutex);
    return (uint32_t)m_AudioQueue.size();
}

FMOD_RESULT AudioClip::pcmread(FMOD_SOUND* sound, void* data, unsigned int dataLength)
{
    void* user = nullptr;
    if (sound == nullptr || reinterpret_cast<FMOD::Sound*>(sound)->getUserData(&user) != FMOD_OK || user == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return static_cast<AudioClip*>(user)->GetQueuedAudioData(data, dataLength) ? FMOD_OK : FMOD_ERR_NOTREADY;
}

// ---- the download callbacks, on the kit's threads -------------------------------------------

FMOD_RESULT AudioClip::WWWOpen(const char* name, int, unsigned int* fileSize, void** handle, void** userData)
{
    WWW* download = reinterpret_cast<WWW*>(const_cast<char*>(name));
    if (download == nullptr || fileSize == nullptr || handle == nullptr || userData == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    WWWPartialDataLock lock(download);
    const size_t arrived = download->GetPartialSize();
    const float progress = download->GetProgress();
    // The size is estimated from the share that has arrived, which tells nothing until some has.
    if (arrived == 0 || !(progress > 0.0f))
        return FMOD_ERR_NOTREADY;
    const double estimate = (1.0 / (double)progress) * (double)arrived;
    WWWCursor* cursor = KORVA_NEW(WWWCursor, kMemAudio)();
    cursor->flag = 0;
    cursor->download = download;
    cursor->position = 0;
    cursor->size = estimate >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)estimate;
    *fileSize = cursor->size;
    *handle = download;
    *userData = cursor;
    return FMOD_OK;
}

FMOD_RESULT AudioClip::WWWRead(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void* userData)
{
    WWWCursor* cursor = static_cast<WWWCursor*>(userData);
    if (handle == nullptr || cursor == nullptr || bytesRead == nullptr || (buffer == nullptr && sizeBytes > 0))
        return FMOD_ERR_INVALID_PARAM;
    *bytesRead = 0;
    WWW& download = *static_cast<WWW*>(handle);
    WWWPartialDataLock lock(&download);
    const size_t available = download.GetPartialSize();
    if (cursor->position > available)
        return FMOD_ERR_NOTREADY;
    const uint32_t count = (uint32_t)std::min<size_t>(available - cursor->position, sizeBytes);
    if (count > 0)
        memcpy(buffer, download.GetPartialData() + cursor->position, count);
    cursor->position += count;
    *bytesRead = count;
    if (count == sizeBytes)
        return FMOD_OK;
    // The end of what has arrived is the end of the file only once nothing more will come.
    return download.IsDone() ? FMOD_ERR_FILE_EOF : FMOD_ERR_NOTREADY;
}

FMOD_RESULT AudioClip::WWWSeek(void* handle, unsigned int position, void* userData)
{
    WWWCursor* cursor = static_cast<WWWCursor*>(userData);
    if (handle == nullptr || cursor == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    WWW& download = *static_cast<WWW*>(handle);
    bool streamed = true;
    {
        WWWPartialDataLock lock(&download);
        const AudioClip* clip = download.GetAudioClip();
        streamed = clip == nullptr || clip->m_WWWStreamed;
    }
    if (streamed || position > cursor->size)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    cursor->position = position;
    return FMOD_OK;
}

FMOD_RESULT AudioClip::WWWClose(void* handle, void* userData)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    WWWCursor* cursor = static_cast<WWWCursor*>(userData);
    if (cursor != nullptr)
        KORVA_DELETE(cursor, kMemAudio);
    return FMOD_OK;
}
