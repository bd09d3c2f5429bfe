// Sounds: samples decoded whole into memory at creation, streams that a decoder or the engine's
// PCM callback fills ahead of the channel that plays them, and user sounds. A sound is decoded
// outside the system's lock, so that a sound made on the loading thread does not hold up the
// mixer; only linking it into the system's table takes the lock.
#include "External/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cstring>

namespace
{
// Builds sounds from files, memory or callbacks, and keeps streams supplied with decoded frames.
// MakeSound opens the source and either decodes it whole into data or gives the sound a ring
// buffer, and createSound then links the result into the kit's list. FillStream tops up a ring
// from the decoder or PCM callback, SeekStream moves the source, and ServiceStreams does the
// topping up for each linked stream. Stream positions are running frame counts: writeFrame minus
// readFrame is what is buffered, and a count modulo ringFrames is its place in the ring. The sound
// owns its stream, data and file copy until Sound::release frees them.
const uint32_t kStreamMinimumRingFrames = 32768;
const uint32_t kStreamStagingFrames = 4096;
// A user sound's callback is asked for at most this many bytes at a time.
const uint32_t kUserChunkBytes = 16384;
// Used when the creation info gives no decodebuffersize.
const uint32_t kDefaultUserChunkFrames = 1024;
// How far a stream that cannot seek reads ahead for its length: as it is made (what a finished
// download holds, on the thread that makes it), and in each service of the streams, under the
// kit's lock.
const uint32_t kLengthBytesAtCreation = 16u << 20;
const uint32_t kLengthBytesPerService = 256u << 10;
// The first buffer of a sample whose stated length its source does not bound.
const uint64_t kUnboundedFirstBytes = 1u << 20;

struct StreamStaging
{
    uint8_t* bytes = nullptr;
};

// A sample in memory, decoded to its end; NOTREADY when the data has not all arrived. The length
// a header states is bounded by the bytes of a source that can seek, which tells its size; over
// one that cannot, the buffer grows towards that length only as the frames are decoded.
FMOD_RESULT DecodeWholeSound(AudioKit::Decoder& decoder, bool lengthIsBounded, uint8_t*& data, uint64_t& dataBytes)
{
    // Data is a reference to the sound's own field. On an error the buffer is simply left there,
    // and MakeSound frees it along with the other parts.
    const uint32_t frameBytes = decoder.FrameBytes();
    // A stated length is capped at kMaxSampleBytes and raised to at least one frame, so that 0 can
    // stand for an unknown length in the tests below.
    const uint64_t knownBytes = decoder.Format().lengthFrames != AudioKit::kUnknownLength
        ? std::max<uint64_t>(std::min<uint64_t>(decoder.Format().lengthFrames * frameBytes, AudioKit::kMaxSampleBytes), frameBytes)
        : 0;
    const uint64_t limit = knownBytes > 0 ? knownBytes : AudioKit::kMaxSampleBytes;
    // With an unknown length this starts at a single frame, and the first pass of the loop grows
    // it before anything is read.
    uint64_t capacity = std::max<uint64_t>(lengthIsBounded ? knownBytes : std::min<uint64_t>(knownBytes, kUnboundedFirstBytes), frameBytes);
    data = static_cast<uint8_t*>(AudioKit::Allocate((size_t)capacity));
    if (data == nullptr)
        return FMOD_ERR_MEMORY;
    dataBytes = 0;
    for (;;)
    {
        // A sound of known length is decoded into its exact size, and ends there.
        if (knownBytes > 0 && dataBytes >= knownBytes)
            break;
        // A known length needs room for just one more frame, while an unknown one grows as soon as
        // fewer than 1024 frames fit.
        if (capacity - dataBytes < (uint64_t)frameBytes * (knownBytes > 0 ? 1 : 1024))
        {
            // At the limit decoding stops with FMOD_OK, so a longer sound is cut short rather than
            // refused.
            if (capacity >= limit)
                break;
            // Doubling keeps the number of reallocations low. With 4-byte frames and an unknown
            // length, capacity goes from 4 to 4104 and then to 12304 bytes.
            const uint64_t grown = std::min<uint64_t>(capacity * 2 + (uint64_t)frameBytes * 1024, limit);
            uint8_t* larger = static_cast<uint8_t*>(AudioKit::Reallocate(data, (size_t)grown));
            // The old block is still in data at this point, so it is not lost when growing fails.
            if (larger == nullptr)
                return FMOD_ERR_MEMORY;
            data = larger;
            capacity = grown;
        }
        const uint32_t room = (uint32_t)std::min<uint64_t>((capacity - dataBytes) / frameBytes, 1u << 16);
        uint32_t frames = 0;
        const FMOD_RESULT result = decoder.Read(data + dataBytes, room, frames);
        // Frames that came along with an error are counted before the error is returned.
        dataBytes += (uint64_t)frames * frameBytes;
        if (result != FMOD_OK)
            return result;
        if (frames == 0)
            break;
    }
    return FMOD_OK;
}

// Also used on sounds that were only partly built. The decoder goes before the file it reads, and
// the file before the memory copy it may be reading from.
void FreeSoundParts(AudioKit::SoundObject& sound)
{
    if (sound.stream != nullptr)
    {
        AudioKit::DeleteDecoder(sound.stream->decoder);
        sound.stream->file.Close();
        AudioKit::Free(sound.stream->ring);
        AudioKit::Delete(sound.stream);
        sound.stream = nullptr;
    }
    AudioKit::Free(sound.data);
    AudioKit::Free(sound.fileCopy);
    sound.data = nullptr;
    sound.fileCopy = nullptr;
}

void SoundNameFromPath(AudioKit::SoundObject& sound, const char* path, bool unicode)
{
    if (path == nullptr || unicode)
        return;
    // Keeps what follows the last slash, so music/theme.ogg is named theme.ogg. Wide paths are
    // skipped above because they cannot be searched as plain chars.
    const char* slash = strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    strncpy(sound.name, name, sizeof(sound.name) - 1);
}

FMOD_RESULT CreateUserSound(AudioKit::SoundObject& sound, const FMOD_CREATESOUNDEXINFO* info, bool stream)
{
    if (info == nullptr || info->numchannels < 1 || info->numchannels > AudioKit::kMaxSoundChannels || info->defaultfrequency < 1 || AudioKit::BytesPerSample(info->format) == 0)
        return FMOD_ERR_INVALID_PARAM;
    sound.format.type = FMOD_SOUND_TYPE_USER;
    sound.format.format = info->format;
    sound.format.channels = info->numchannels;
    sound.format.frequency = info->defaultfrequency;
    sound.format.bits = AudioKit::BytesPerSample(info->format) * 8;
    const uint32_t frameBytes = (uint32_t)(AudioKit::BytesPerSample(info->format) * info->numchannels);
    // A trailing part of a frame is dropped: 1001 bytes of 4-byte frames give 250 frames. A length
    // of 0 means unknown, which is accepted for a stream but refused for a sample further down.
    sound.format.lengthFrames = info->length > 0 ? (uint64_t)(info->length / frameBytes) : (uint64_t)AudioKit::kUnknownLength;
    if (stream)
    {
        if (info->pcmreadcallback == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        sound.stream = AudioKit::New<AudioKit::StreamState>();
        if (sound.stream == nullptr)
            return FMOD_ERR_MEMORY;
        sound.stream->pcmRead = info->pcmreadcallback;
        sound.stream->pcmSetPosition = info->pcmsetposcallback;
        const uint32_t frames = info->decodebuffersize > 0 ? info->decodebuffersize : kDefaultUserChunkFrames;
        // The chunk is limited in bytes, then kept to at least one frame. With 16-bit stereo, a
        // decodebuffersize of 8000 becomes 16384 / 4 = 4096 frames.
        sound.stream->userChunkFrames = std::max<uint32_t>(1, std::min(frames, kUserChunkBytes / frameBytes));
        return FMOD_OK;
    }
    if (info->length == 0 || info->length > AudioKit::kMaxSampleBytes)
        return FMOD_ERR_INVALID_PARAM;
    sound.dataBytes = (uint64_t)sound.format.lengthFrames * frameBytes;
    // Asks for at least one byte, so a null result can only mean that memory ran out, even when
    // the length holds no whole frame.
    sound.data = static_cast<uint8_t*>(AudioKit::Allocate((size_t)std::max<uint64_t>(sound.dataBytes, 1)));
    if (sound.data == nullptr)
        return FMOD_ERR_MEMORY;
    // Gives silence to a sample without a callback, and to any part its callback leaves unwritten.
    memset(sound.data, 0, (size_t)sound.dataBytes);
    // A sample filled by its callback is filled now, on the creating thread.
    if (info->pcmreadcallback != nullptr)
    {
        // Rounded down to whole frames so that no callback is handed a split one. With 6-byte
        // frames, 16384 becomes 2730 * 6 = 16380 bytes.
        const uint32_t chunk = std::max<uint32_t>(frameBytes, kUserChunkBytes / frameBytes * frameBytes);
        for (uint64_t offset = 0; offset < sound.dataBytes; offset += chunk)
        {
            const uint32_t bytes = (uint32_t)std::min<uint64_t>(chunk, sound.dataBytes - offset);
            info->pcmreadcallback(reinterpret_cast<FMOD_SOUND*>(static_cast<FMOD::Sound*>(&sound)), sound.data + offset, bytes);
        }
    }
    return FMOD_OK;
}

FMOD_RESULT OpenSoundFile(AudioKit::SoundFile& file, const char* nameOrData, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* info, uint8_t*& copy)
{
    copy = nullptr;
    if ((mode & (FMOD_OPENMEMORY | FMOD_OPENMEMORY_POINT)) != 0)
    {
        if (info == nullptr || nameOrData == nullptr || info->length == 0)
            return FMOD_ERR_INVALID_PARAM;
        // A stream over memory the caller may free keeps its own copy.
        if ((mode & FMOD_OPENMEMORY) != 0 && (mode & FMOD_CREATESTREAM) != 0)
        {
            copy = static_cast<uint8_t*>(AudioKit::Allocate(info->length));
            if (copy == nullptr)
                return FMOD_ERR_MEMORY;
            memcpy(copy, nameOrData, info->length);
            return file.OpenMemory(copy, info->length);
        }
        // No copy is needed here. A sample is decoded before createSound returns, and a stream
        // opened with FMOD_OPENMEMORY_POINT reads the caller's memory, which must outlive it.
        return file.OpenMemory(nameOrData, info->length);
    }
    if (info != nullptr && info->useropen != nullptr)
        return file.OpenCallbacks(nameOrData, *info);
    return file.OpenPath(nameOrData, (mode & FMOD_UNICODE) != 0, info != nullptr ? info->fileoffset : 0, info != nullptr ? info->length : 0);
}

FMOD_RESULT MakeSound(AudioKit::Kit& kit, const char* nameOrData, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* info, AudioKit::SoundObject*& result)
{
    result = nullptr;
    // The caller states the size of its structure, and a mismatch is refused before any other
    // field is read.
    if (info != nullptr && info->cbsize != (int)sizeof(FMOD_CREATESOUNDEXINFO))
        return FMOD_ERR_INVALID_PARAM;
    AudioKit::SoundObject* sound = AudioKit::New<AudioKit::SoundObject>();
    if (sound == nullptr)
        return FMOD_ERR_MEMORY;
    // Set before any callback can run, since a PCM callback receives this sound and may call
    // methods that lock through its kit or read its user data.
    sound->kit = &kit;
    sound->mode = mode;
    sound->userData = info != nullptr ? info->userdata : nullptr;
    const bool stream = (mode & FMOD_CREATESTREAM) != 0;
    FMOD_RESULT status;
    if ((mode & FMOD_OPENUSER) != 0)
        status = CreateUserSound(*sound, info, stream);
    else
    {
        // A sample borrows a StreamState too, just to hold its file and decoder while it is
        // decoded.
        sound->stream = AudioKit::New<AudioKit::StreamState>();
        status = sound->stream != nullptr ? OpenSoundFile(sound->stream->file, nameOrData, mode, info, sound->fileCopy) : FMOD_ERR_MEMORY;
        if (status == FMOD_OK)
            status = AudioKit::OpenDecoder(sound->stream->file, mode, info, sound->stream->decoder);
        if (status == FMOD_OK)
        {
            // Has to come before the format is copied on the next step, so that a length found
            // here reaches the sound.
            if (stream)
                sound->stream->decoder->LearnLength(kLengthBytesAtCreation);
            sound->format = sound->stream->decoder->Format();
            if (!stream)
            {
                status = DecodeWholeSound(*sound->stream->decoder, sound->stream->file.IsSeekable(), sound->data, sound->dataBytes);
                // The length becomes what was really decoded, whatever the header stated, and
                // dataBytes is then cut to whole frames.
                sound->format.lengthFrames = sound->dataBytes / sound->stream->decoder->FrameBytes();
                sound->dataBytes = sound->format.lengthFrames * sound->stream->decoder->FrameBytes();
                // The decoder and its file are done with.
                AudioKit::DeleteDecoder(sound->stream->decoder);
                AudioKit::Delete(sound->stream);
                sound->stream = nullptr;
            }
        }
        // For memory sounds nameOrData is the sound's data, not a path, so no name is taken from
        // it.
        if ((mode & (FMOD_OPENMEMORY | FMOD_OPENMEMORY_POINT)) == 0)
            SoundNameFromPath(*sound, nameOrData, (mode & FMOD_UNICODE) != 0 || (info != nullptr && info->useropen != nullptr));
    }
    // User streams arrive here as well, which is why CreateUserSound allocates no ring itself.
    if (status == FMOD_OK && sound->stream != nullptr)
    {
        const uint32_t decodeFrames = info != nullptr ? info->decodebuffersize : 0;
        AudioKit::StreamState& state = *sound->stream;
        // Twice the requested decode buffer, but never under 32768 frames: a request of 20000
        // gives 40000, and none gives 32768. The request is capped at 1048576 frames before it is
        // doubled, so the sum cannot overflow.
        state.ringFrames = std::max(kStreamMinimumRingFrames, std::min(decodeFrames, 1u << 20) * 2);
        const uint32_t frameBytes = (uint32_t)(AudioKit::BytesPerSample(sound->format.format) * sound->format.channels);
        // One block holds the ring and, right behind it, the staging area that FillStream finds at
        // ringFrames.
        state.ring = static_cast<uint8_t*>(AudioKit::Allocate((size_t)(state.ringFrames + kStreamStagingFrames) * frameBytes));
        status = state.ring != nullptr ? FMOD_OK : FMOD_ERR_MEMORY;
        state.looping = (mode & (FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI)) != 0;
    }
    if (status != FMOD_OK)
    {
        FreeSoundParts(*sound);
        AudioKit::Delete(sound);
        return status;
    }
    sound->defaultFrequency = (float)sound->format.frequency;
    // Fills the ring without the kit's lock. No other thread can reach the sound yet, because
    // createSound links it only after this returns.
    if (sound->stream != nullptr)
        kit.FillStream(*sound, sound->stream->ringFrames);
    result = sound;
    return FMOD_OK;
}
}

namespace AudioKit
{
// The staging area behind a stream's ring holds one chunk; decoded frames go there first and
// are then copied into the ring, wrapping at its end.
FMOD_RESULT Kit::FillStream(SoundObject& sound, uint32_t maxFrames)
{
    StreamState& stream = *sound.stream;
    const uint32_t frameBytes = (uint32_t)(BytesPerSample(sound.format.format) * sound.format.channels);
    uint8_t* staging = stream.ring + (size_t)stream.ringFrames * frameBytes;
    uint32_t filled = 0;
    bool emptyPass = false;
    while (filled < maxFrames)
    {
        if (stream.ended)
        {
            // A stream that ended starts over when its channel loops, unless the pass it would
            // replace in the table is still to be played.
            const int passes = StreamState::kPasses;
            // Restarting overwrites the oldest entry of the table, so the pass after it must
            // already have begun to play. If kPasses were 4 and passCount 6, slot 2 would be
            // replaced and slot 3 is the one compared with readFrame.
            const bool passFree = stream.passCount < passes || stream.passStarts[(stream.passCount - passes + 1) % passes] <= stream.readFrame;
            if (!stream.looping || emptyPass || !passFree || SeekStream(sound, 0, false) != FMOD_OK)
                break;
            // Stays set until frames arrive. If the restarted pass ends without any, the loop
            // stops instead of rewinding an empty source forever.
            emptyPass = true;
        }
        const uint64_t buffered = stream.writeFrame - stream.readFrame;
        if (buffered >= stream.ringFrames)
            break;
        // The smallest of the free room in the ring, what the caller still wants and one staging
        // area.
        uint32_t want = (uint32_t)std::min<uint64_t>(stream.ringFrames - buffered, std::min(maxFrames - filled, kStreamStagingFrames));
        uint32_t got = 0;
        FMOD_RESULT result = FMOD_OK;
        if (stream.pcmRead != nullptr)
        {
            if (want < stream.userChunkFrames)
                break;
            want = stream.userChunkFrames;
            // The last chunk is shortened to the end of the sound. The inner min keeps the
            // subtraction from wrapping when decodePosition is already past the end.
            if (sound.format.lengthFrames != kUnknownLength)
                want = (uint32_t)std::min<uint64_t>(want, sound.format.lengthFrames - std::min(stream.decodePosition, sound.format.lengthFrames));
            if (want == 0)
            {
                stream.ended = true;
                // Returns to the top of the loop, where an ended stream either starts its next
                // pass or stops.
                continue;
            }
            result = stream.pcmRead(reinterpret_cast<FMOD_SOUND*>(static_cast<FMOD::Sound*>(&sound)), staging, want * frameBytes);
            got = result == FMOD_OK ? want : 0;
        }
        else
            result = stream.decoder->Read(staging, want, got);
        for (uint32_t done = 0; done < got;)
        {
            // A chunk that crosses the end of the ring is copied in two runs. With a ring of 32768
            // frames and writeFrame at 65000, a chunk of 4096 puts 536 frames at 32232 and the
            // other 3560 at 0.
            const uint32_t at = (uint32_t)(stream.writeFrame % stream.ringFrames);
            const uint32_t run = std::min(got - done, stream.ringFrames - at);
            memcpy(stream.ring + (size_t)at * frameBytes, staging + (size_t)done * frameBytes, (size_t)run * frameBytes);
            done += run;
            stream.writeFrame += run;
        }
        stream.decodePosition += got;
        filled += got;
        if (got > 0)
            emptyPass = false;
        // More data is still to come, so the stream is not marked as ended and the next service
        // tries again from here.
        if (result == FMOD_ERR_NOTREADY)
            break;
        if (got == 0)
        {
            // A failing callback is tried again at the next service, whereas a decoder that
            // returns no frames, with or without an error, has reached its end.
            if (result != FMOD_OK && stream.pcmRead != nullptr)
                break;
            stream.ended = true;
        }
    }
    return FMOD_OK;
}

FMOD_RESULT Kit::SeekStream(SoundObject& sound, uint64_t frame, bool dropBuffered)
{
    // The source is moved first, and if that fails the counters, table and buffered frames are
    // left as they were. A user stream without a position callback just has its counters reset.
    StreamState& stream = *sound.stream;
    FMOD_RESULT result = FMOD_OK;
    if (stream.decoder != nullptr)
        result = stream.decoder->Seek(frame);
    else if (stream.pcmSetPosition != nullptr)
        result = stream.pcmSetPosition(reinterpret_cast<FMOD_SOUND*>(static_cast<FMOD::Sound*>(&sound)), 0, (unsigned int)frame, FMOD_TIMEUNIT_PCM);
    if (result != FMOD_OK)
        return result;
    // A seek drops the frames decoded past the channel's position; a loop keeps them and starts
    // the next pass after them. Either way the stream's frame count goes on.
    // Frames are numbered on so that the sound's start stays at a stream frame.
    if (dropBuffered)
    {
        // Taking the larger of the two keeps writeFrame - frame from going below 0. Seeking to
        // 5000 with readFrame at 1000 moves both counts to 5000 and the start to 0; with readFrame
        // at 10000 they stay there and the start is 5000.
        stream.readFrame = stream.writeFrame = std::max(stream.readFrame, frame);
        stream.passCount = 0;
        stream.runStart = stream.writeFrame - frame;
    }
    // Records the stream frame at which frame 0 of this pass lies, so a stream frame minus this
    // start gives the position in the sound. Entries are reused in turn, which FillStream checks
    // before it loops.
    stream.passStarts[stream.passCount % StreamState::kPasses] = stream.writeFrame - frame;
    ++stream.passCount;
    stream.decodePosition = frame;
    stream.ended = false;
    return FMOD_OK;
}

void Kit::ResetStreamForPlay(SoundObject& sound)
{
    StreamState& stream = *sound.stream;
    // Untouched since it was made or last rewound: it plays from what is buffered, which a
    // stream that cannot seek (a download arriving) relies on.
    if (stream.readFrame == stream.runStart)
        return;
    // If the source cannot go back, the stream keeps its present position and buffer.
    if (SeekStream(sound, 0, true) == FMOD_OK)
        FillStream(sound, stream.ringFrames);
}

void Kit::ServiceStreams()
{
    for (SoundObject* sound = sounds; sound != nullptr; sound = sound->next)
    {
        if (sound->stream == nullptr)
            continue;
        // While a channel plays the stream, the channel's own loop mode decides. Sound::setMode
        // writes looping only when there is no such channel.
        if (sound->streamSlot >= 0)
            sound->stream->looping = (slots[sound->streamSlot].mode & (FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI)) != 0;
        if (sound->format.lengthFrames == kUnknownLength && sound->stream->decoder != nullptr)
        {
            sound->stream->decoder->LearnLength(kLengthBytesPerService);
            // The decoder may have found the length in the bytes just looked at, so it is copied
            // to the sound, where getLength and the seek logic read their format. Once known, this
            // step is skipped.
            sound->format.lengthFrames = sound->stream->decoder->Format().lengthFrames;
        }
        FillStream(*sound, sound->stream->ringFrames);
    }
}
}

namespace FMOD
{
using namespace AudioKit;

FMOD_RESULT System::createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound)
{
    Kit* kit = KitOf(this);
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    // A null name is fine only when callbacks supply the data, either as a user sound or through
    // useropen.
    if (name_or_data == nullptr && (mode & FMOD_OPENUSER) == 0 && (exinfo == nullptr || exinfo->useropen == nullptr))
        return FMOD_ERR_INVALID_PARAM;
    SoundObject* made = nullptr;
    const FMOD_RESULT result = MakeSound(*kit, name_or_data, mode, exinfo, made);
    if (result != FMOD_OK)
        return result;
    KitLock lock(kit->lock);
    // The new sound goes to the head of the list, so its previous link stays null, which release
    // uses to recognise the head.
    made->next = kit->sounds;
    if (kit->sounds != nullptr)
        kit->sounds->previous = made;
    kit->sounds = made;
    *sound = made;
    return FMOD_OK;
}

FMOD_RESULT System::createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound)
{
    return createSound(name_or_data, mode | FMOD_CREATESTREAM, exinfo, sound);
}

FMOD_RESULT Sound::release()
{
    SoundObject* sound = SoundOf(this);
    // Kept in a local because the sound is deleted before the lock is released at the end of the
    // method.
    Kit* kit = sound->kit;
    KitLock lock(kit->lock);
    // Channels and recordings that use the sound are ended first, since the mixer and
    // ServiceRecordings would otherwise go on using memory that is freed below.
    for (int i = 0; i < kit->slotCount; ++i)
        if (kit->slots[i].inUse && kit->slots[i].sound == sound)
            kit->EndSlot(i);
    for (int id = 0; id < Kit::kMaxRecordings; ++id)
        if (kit->recordings[id].sound == sound)
            kit->recordStop(id);
    if (sound->previous != nullptr)
        sound->previous->next = sound->next;
    else if (kit->sounds == sound)
        kit->sounds = sound->next;
    if (sound->next != nullptr)
        sound->next->previous = sound->previous;
    FreeSoundParts(*sound);
    Delete(sound);
    return FMOD_OK;
}

FMOD_RESULT Sound::getSystemObject(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = SoundOf(this)->kit;
    return FMOD_OK;
}

FMOD_RESULT Sound::getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits)
{
    SoundObject* sound = SoundOf(this);
    KitLock lock(sound->kit->lock);
    Put(type, sound->format.type);
    Put(format, sound->format.format);
    Put(channels, sound->format.channels);
    Put(bits, sound->format.bits);
    return FMOD_OK;
}

FMOD_RESULT Sound::getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype)
{
    SoundObject* sound = SoundOf(this);
    KitLock lock(sound->kit->lock);
    if (length == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    const uint64_t frames = sound->format.lengthFrames;
    // Checked before the unit, so a sound of unknown length reports 0xFFFFFFFF for whatever unit
    // is asked.
    if (frames == kUnknownLength)
    {
        *length = 0xFFFFFFFFu;
        return FMOD_OK;
    }
    const uint64_t frameBytes = (uint64_t)BytesPerSample(sound->format.format) * sound->format.channels;
    uint64_t value = 0;
    switch (lengthtype)
    {
    // The product is taken in 64 bits before dividing: 66150 frames at 44100 Hz give 1500 ms.
    case FMOD_TIMEUNIT_MS: value = sound->format.frequency > 0 ? frames * 1000 / (uint64_t)sound->format.frequency : 0; break;
    case FMOD_TIMEUNIT_PCM: value = frames; break;
    case FMOD_TIMEUNIT_PCMBYTES: value = frames * frameBytes; break;
    // A decoded stream reports the size of its source file. Samples have dropped their file by
    // now, so they report their decoded size instead.
    case FMOD_TIMEUNIT_RAWBYTES: value = sound->stream != nullptr && sound->stream->decoder != nullptr ? sound->stream->file.Size() : frames * frameBytes; break;
    default: return FMOD_ERR_INVALID_PARAM;
    }
    *length = (unsigned int)std::min<uint64_t>(value, 0xFFFFFFFFu);
    return FMOD_OK;
}

FMOD_RESULT Sound::setDefaults(float frequency, float volume, float pan, int priority)
{
    SoundObject* sound = SoundOf(this);
    KitLock lock(sound->kit->lock);
    // Written as negated comparisons so that NaN is refused as well. Nothing is stored unless all
    // four values pass.
    if (!(frequency >= 0.0f) || !(volume >= 0.0f) || !(pan >= -1.0f && pan <= 1.0f) || priority < 0 || priority > 256)
        return FMOD_ERR_INVALID_PARAM;
    sound->defaultFrequency = frequency;
    // A volume above 1 is accepted but stored as 1.
    sound->defaultVolume = std::min(volume, 1.0f);
    sound->defaultPan = pan;
    sound->defaultPriority = priority;
    return FMOD_OK;
}

FMOD_RESULT Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    SoundObject* sound = SoundOf(this);
    KitLock lock(sound->kit->lock);
    Put(frequency, sound->defaultFrequency);
    Put(volume, sound->defaultVolume);
    Put(pan, sound->defaultPan);
    Put(priority, sound->defaultPriority);
    return FMOD_OK;
}

FMOD_RESULT Sound::setMode(FMOD_MODE mode)
{
    SoundObject* sound = SoundOf(this);
    KitLock lock(sound->kit->lock);
    const FMOD_MODE loopBits = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI;
    const FMOD_MODE dimensionBits = FMOD_2D | FMOD_3D;
    // Each group changes only when the caller names one of its bits. Passing FMOD_3D alone keeps
    // the present loop setting, and bits outside the two groups are ignored.
    if ((mode & loopBits) != 0)
        sound->mode = (sound->mode & ~loopBits) | (mode & loopBits);
    if ((mode & dimensionBits) != 0)
        sound->mode = (sound->mode & ~dimensionBits) | (mode & dimensionBits);
    if (sound->stream != nullptr && sound->streamSlot < 0)
        sound->stream->looping = (sound->mode & (FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI)) != 0;
    return FMOD_OK;
}

FMOD_RESULT Sound::getMode(FMOD_MODE* mode)
{
    SoundObject* sound = SoundOf(this);
    KitLock lock(sound->kit->lock);
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mode = sound->mode;
    return FMOD_OK;
}

FMOD_RESULT Sound::setUserData(void* userdata)
{
    SoundObject* sound = SoundOf(this);
    KitLock lock(sound->kit->lock);
    sound->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Sound::getUserData(void** userdata)
{
    SoundObject* sound = SoundOf(this);
    KitLock lock(sound->kit->lock);
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = sound->userData;
    return FMOD_OK;
}

FMOD_RESULT Sound::getName(char* name, int namelen)
{
    SoundObject* sound = SoundOf(this);
    KitLock lock(sound->kit->lock);
    if (name == nullptr || namelen <= 0)
        return FMOD_ERR_INVALID_PARAM;
    CopyName(sound->name, name, namelen);
    return FMOD_OK;
}

// Fills in the sizes by kind, then clears the kinds the caller did not ask for, so the total and
// the details cover the same selection.
FMOD_RESULT Sound::getMemoryInfo(unsigned int memorybits, unsigned int, unsigned int* memoryused, FMOD_MEMORY_USAGE_DETAILS* details)
{
    SoundObject* sound = SoundOf(this);
    KitLock lock(sound->kit->lock);
    FMOD_MEMORY_USAGE_DETAILS usage = {};
    usage.values[FMOD_MEMORY_USAGE_DETAILS::kSounds] = (unsigned int)sizeof(SoundObject);
    usage.values[FMOD_MEMORY_USAGE_DETAILS::kSampleData] = (unsigned int)std::min<uint64_t>(sound->dataBytes, 0xFFFFFFFFu);
    if (sound->fileCopy != nullptr)
        usage.values[FMOD_MEMORY_USAGE_DETAILS::kFiles] = (unsigned int)AllocationSize(sound->fileCopy);
    if (sound->stream != nullptr && sound->stream->ring != nullptr)
        usage.values[FMOD_MEMORY_USAGE_DETAILS::kStreamBuffers] = (unsigned int)AllocationSize(sound->stream->ring);
    unsigned int total = 0;
    for (int i = 0; i < FMOD_MEMORY_USAGE_DETAILS::kCount; ++i)
    {
        // Bit i of memorybits selects entry i. The first test also avoids shifting a 32-bit value
        // by 32 or more, which is undefined.
        if (i >= 32 || (memorybits & (1u << i)) == 0)
            usage.values[i] = 0;
        total += usage.values[i];
    }
    Put(memoryused, total);
    Put(details, usage);
    return FMOD_OK;
}

// Hands out pointers straight into the sample, in two parts when the range runs past its end.
// Streams keep no whole sample and are refused.
FMOD_RESULT Sound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1, unsigned int* len2)
{
    SoundObject* sound = SoundOf(this);
    KitLock guard(sound->kit->lock);
    if (ptr1 == nullptr || ptr2 == nullptr || len1 == nullptr || len2 == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    if (sound->data == nullptr)
        return FMOD_ERR_UNSUPPORTED;
    // The length may not exceed the whole sample, which keeps the two parts from overlapping.
    if ((uint64_t)offset >= sound->dataBytes || (uint64_t)length > sound->dataBytes || length == 0)
        return FMOD_ERR_INVALID_PARAM;
    // In a sample of 1000 bytes, offset 900 with length 300 gives 100 bytes at 900 and 200 more
    // from the start.
    const uint32_t first = (uint32_t)std::min<uint64_t>(length, sound->dataBytes - offset);
    *ptr1 = sound->data + offset;
    *len1 = first;
    if (first < length)
    {
        *ptr2 = sound->data;
        *len2 = length - first;
    }
    return FMOD_OK;
}

// Nothing needs copying back, because the caller wrote directly into the sample's memory.
FMOD_RESULT Sound::unlock(void*, void*, unsigned int, unsigned int)
{
    return FMOD_OK;
}
}
