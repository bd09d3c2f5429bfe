// MovieTexture: the texture asset (class ID 152, registered with Texture as its base) that plays
// an Ogg movie stored in the asset or arriving through a download. It embeds the movie's decoder
// and refers to the audio clip that plays the movie's sound through an audio source.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Runtime/Video/MoviePlayback.h"

class AudioClip;
class WWW;

class MovieTexture : public BaseVideoTexture
{
    REGISTER_DERIVED_CLASS(MovieTexture, BaseVideoTexture)
    DECLARE_OBJECT_SERIALIZE()
public:
    MovieTexture(MemLabelId label, ObjectCreationMode mode);
    ~MovieTexture() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return false; }
    int GetStorageMemorySize() const override { return (int)m_MovieData.size(); }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    void Update() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    bool IsPlaying() const override;

    bool ReadyToPlay();
    // The clip of m_AudioClip, loaded if need be, or null.
    AudioClip* GetMovieAudioClip() const;
    // Prepares a texture just made for a download: keeps the download and makes its clip.
    void InitStream(WWW* download);
    // Starts the decoder on the stored data or the download; the texture is sized when it opens.
    void TryLoadMovie();
    // Open: the decoder has found the movie's picture or sound.
    bool IsMovieOpen() const { return m_MoviePlayback.MovieHasAudio() || m_MoviePlayback.MovieHasVideo(); }

    void SetMovieData(const uint8_t* data, size_t size) { m_MovieData.assign(data, data + size); }
    const dynamic_array<uint8_t>& GetMovieData() const { return m_MovieData; }
    MoviePlayback& GetMoviePlayback() { return m_MoviePlayback; }
    void SetMovieAudioClipReference(AudioClip* clip);

private:
    dynamic_array<uint8_t> m_MovieData;
    MoviePlayback m_MoviePlayback;
    PPtr<AudioClip> m_AudioClip;
    WWW* m_WWW;
};

template<class TransferFunction>
void MovieTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    bool loop = m_MoviePlayback.GetLoop();
    transfer.Transfer(loop, "m_Loop");
    transfer.Align();
    if (!transfer.IsWriting())
        m_MoviePlayback.SetLoop(loop);
    transfer.Transfer(m_AudioClip, "m_AudioClip");
    transfer.Transfer(m_MovieData, "m_MovieData");
    transfer.Align();
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
}
