// Channels: playing a sound or a DSP unit on a slot of the pool, and every setting of a playing
// channel. A setting that changes what the channel sounds like works its gains out again at
// once, on the calling thread, so the mixer only reads them.
#include "External/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const FMOD_MODE kChannelModeBits = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI | FMOD_2D | FMOD_3D | FMOD_3D_HEADRELATIVE | FMOD_3D_WORLDRELATIVE
    | FMOD_3D_LOGROLLOFF | FMOD_3D_LINEARROLLOFF | FMOD_3D_CUSTOMROLLOFF;

// Reads one setting of a playing channel.
template <typename Member, typename Value>
FMOD_RESULT ReadSlot(const FMOD::Channel* handle, Member AudioKit::ChannelSlot::*member, Value* out)
{
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    AudioKit::ChannelRef ref(handle);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    *out = ref.Slot().*member;
    return FMOD_OK;
}

// Stores one setting of a playing channel once its check has passed (a gone channel is told
// first). A setting that changes what the channel sounds like works its gains out again.
enum class Gains
{
    Keep,
    Recompute
};

template <typename Member>
FMOD_RESULT WriteSlot(const FMOD::Channel* handle, Member AudioKit::ChannelSlot::*member, Member value, FMOD_RESULT check, Gains gains)
{
    AudioKit::ChannelRef ref(handle);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    if (check != FMOD_OK)
        return check;
    ref.Slot().*member = value;
    if (gains == Gains::Recompute)
        ref.GetKit().RecomputeGains(ref.Index());
    return FMOD_OK;
}

FMOD_RESULT FloatCheck(float value)
{
    return std::isfinite(value) ? FMOD_OK : FMOD_ERR_INVALID_FLOAT;
}

FMOD_RESULT RangeCheck(float value, float low, float high)
{
    return value >= low && value <= high ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

// The position within the sound of a stream channel: its stream frame less the start of the
// pass it is in.
uint64_t StreamPositionInSound(const AudioKit::StreamState& stream, uint64_t frame)
{
    for (int back = 0; back < AudioKit::StreamState::kPasses && back < stream.passCount; ++back)
    {
        const uint64_t start = stream.passStarts[(stream.passCount - 1 - back) % AudioKit::StreamState::kPasses];
        if (start <= frame)
            return frame - start;
    }
    return 0;
}

FMOD_RESULT StartSlot(AudioKit::Kit& kit, FMOD_CHANNELINDEX channelid, int priority, FMOD::Channel** channel, int& index)
{
    index = -1;
    if (!kit.initialised)
        return FMOD_ERR_UNINITIALIZED;
    if (channelid == FMOD_CHANNEL_REUSE && channel != nullptr && *channel != nullptr)
    {
        const uint64_t value = reinterpret_cast<uint64_t>(*channel);
        const int reused = (int)((value >> 4) & 0xFFFF) - 1;
        if (reused >= 0 && reused < kit.slotCount && (uint16_t)(value >> 48) == kit.id)
        {
            kit.EndSlot(reused);
            index = reused;
        }
    }
    else if (channelid >= 0)
    {
        if (channelid >= kit.slotCount)
            return FMOD_ERR_INVALID_PARAM;
        kit.EndSlot(channelid);
        index = channelid;
    }
    if (index < 0)
        index = kit.AllocateSlot(priority);
    return index >= 0 ? FMOD_OK : FMOD_ERR_CHANNEL_ALLOC;
}
}

namespace FMOD
{
using namespace AudioKit;

FMOD_RESULT System::playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (sound == nullptr || channel == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SoundObject* object = SoundOf(sound);
    if (object->kit != kit)
        return FMOD_ERR_INVALID_PARAM;
    if (object->data == nullptr && object->stream == nullptr)
        return FMOD_ERR_FORMAT;
    // A stream plays on one channel at a time: playing it again takes it over from the start.
    if (object->stream != nullptr && object->streamSlot >= 0)
        kit->EndSlot(object->streamSlot);
    int index = -1;
    const FMOD_RESULT result = StartSlot(*kit, channelid, object->defaultPriority, channel, index);
    if (result != FMOD_OK)
    {
        *channel = nullptr;
        return result;
    }
    ChannelSlot& slot = kit->slots[index];
    slot.inUse = true;
    slot.sound = object;
    slot.mode = object->mode & kChannelModeBits;
    slot.paused = paused;
    slot.volume = object->defaultVolume;
    slot.frequency = object->defaultFrequency;
    slot.pan = object->defaultPan;
    slot.priority = object->defaultPriority;
    if (object->stream != nullptr)
    {
        kit->ResetStreamForPlay(*object);
        object->streamSlot = index;
        object->stream->looping = (slot.mode & (FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI)) != 0;
        slot.position = object->stream->readFrame << 32;
    }
    kit->LinkSlot(index, kit->master);
    kit->RecomputeGains(index);
    *channel = kit->Handle(index);
    return FMOD_OK;
}

FMOD_RESULT System::playDSP(FMOD_CHANNELINDEX channelid, DSP* dsp, bool paused, Channel** channel)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (dsp == nullptr || channel == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DspObject* object = DspOf(dsp);
    if (object->kit != kit)
        return FMOD_ERR_INVALID_PARAM;
    if (object->headOf != nullptr)
        return FMOD_ERR_DSP_CONNECTION;
    if (object->playingSlot >= 0)
        kit->EndSlot(object->playingSlot);
    object->remove();
    int index = -1;
    const FMOD_RESULT result = StartSlot(*kit, channelid, kDefaultPriority, channel, index);
    if (result != FMOD_OK)
    {
        *channel = nullptr;
        return result;
    }
    ChannelSlot& slot = kit->slots[index];
    slot.inUse = true;
    slot.generator = object;
    slot.mode = FMOD_2D;
    slot.paused = paused;
    slot.frequency = (float)kit->sampleRate;
    object->playingSlot = index;
    kit->LinkSlot(index, kit->master);
    kit->RecomputeGains(index);
    *channel = kit->Handle(index);
    return FMOD_OK;
}

FMOD_RESULT Channel::stop()
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    ref.GetKit().EndSlot(ref.Index());
    return FMOD_OK;
}

FMOD_RESULT Channel::isPlaying(bool* isplaying)
{
    if (isplaying == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelRef ref(this);
    *isplaying = ref.IsValid();
    return ref.IsValid() ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT Channel::setPaused(bool paused)
{
    return WriteSlot(this, &ChannelSlot::paused, paused, FMOD_OK, Gains::Keep);
}

FMOD_RESULT Channel::getPaused(bool* paused)
{
    return ReadSlot(this, &ChannelSlot::paused, paused);
}

FMOD_RESULT Channel::setVolume(float volume)
{
    return WriteSlot(this, &ChannelSlot::volume, std::clamp(volume, 0.0f, 1.0f), FloatCheck(volume), Gains::Recompute);
}

FMOD_RESULT Channel::getVolume(float* volume)
{
    return ReadSlot(this, &ChannelSlot::volume, volume);
}

FMOD_RESULT Channel::setFrequency(float frequency)
{
    return WriteSlot(this, &ChannelSlot::frequency, std::max(frequency, 0.0f), FloatCheck(frequency), Gains::Keep);
}

FMOD_RESULT Channel::getFrequency(float* frequency)
{
    return ReadSlot(this, &ChannelSlot::frequency, frequency);
}

FMOD_RESULT Channel::setPan(float pan)
{
    return WriteSlot(this, &ChannelSlot::pan, std::clamp(pan, -1.0f, 1.0f), FloatCheck(pan), Gains::Recompute);
}

FMOD_RESULT Channel::getPan(float* pan)
{
    return ReadSlot(this, &ChannelSlot::pan, pan);
}

FMOD_RESULT Channel::setMute(bool mute)
{
    return WriteSlot(this, &ChannelSlot::mute, mute, FMOD_OK, Gains::Recompute);
}

FMOD_RESULT Channel::getMute(bool* mute)
{
    return ReadSlot(this, &ChannelSlot::mute, mute);
}

FMOD_RESULT Channel::setPriority(int priority)
{
    return WriteSlot(this, &ChannelSlot::priority, priority, priority >= 0 && priority <= 256 ? FMOD_OK : FMOD_ERR_INVALID_PARAM, Gains::Keep);
}

FMOD_RESULT Channel::getPriority(int* priority)
{
    return ReadSlot(this, &ChannelSlot::priority, priority);
}

FMOD_RESULT Channel::setMode(FMOD_MODE mode)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    ChannelSlot& slot = ref.Slot();
    const FMOD_MODE loopBits = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI;
    const FMOD_MODE dimensionBits = FMOD_2D | FMOD_3D;
    const FMOD_MODE rolloffBits = FMOD_3D_LOGROLLOFF | FMOD_3D_LINEARROLLOFF | FMOD_3D_CUSTOMROLLOFF;
    if ((mode & loopBits) != 0)
        slot.mode = (slot.mode & ~loopBits) | (mode & loopBits);
    if ((mode & dimensionBits) != 0)
        slot.mode = (slot.mode & ~dimensionBits) | (mode & dimensionBits);
    if ((mode & rolloffBits) != 0)
        slot.mode = (slot.mode & ~rolloffBits) | (mode & rolloffBits);
    if (slot.sound != nullptr && slot.sound->stream != nullptr)
        slot.sound->stream->looping = (slot.mode & (FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI)) != 0;
    ref.GetKit().RecomputeGains(ref.Index());
    return FMOD_OK;
}

FMOD_RESULT Channel::getMode(FMOD_MODE* mode)
{
    return ReadSlot(this, &ChannelSlot::mode, mode);
}

FMOD_RESULT Channel::setPosition(unsigned int position, FMOD_TIMEUNIT postype)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    ChannelSlot& slot = ref.Slot();
    if (slot.sound == nullptr)
        return FMOD_ERR_UNSUPPORTED;
    SoundObject& sound = *slot.sound;
    uint64_t frame = 0;
    const uint64_t frameBytes = (uint64_t)BytesPerSample(sound.format.format) * sound.format.channels;
    switch (postype)
    {
    case FMOD_TIMEUNIT_MS: frame = (uint64_t)position * (uint64_t)sound.format.frequency / 1000; break;
    case FMOD_TIMEUNIT_PCM: frame = position; break;
    case FMOD_TIMEUNIT_PCMBYTES: frame = frameBytes > 0 ? position / frameBytes : 0; break;
    default: return FMOD_ERR_INVALID_PARAM;
    }
    if (sound.format.lengthFrames != kUnknownLength && frame >= sound.format.lengthFrames && !(frame == 0 && sound.format.lengthFrames == 0))
        return FMOD_ERR_INVALID_POSITION;
    if (sound.stream != nullptr)
    {
        Kit& kit = ref.GetKit();
        const FMOD_RESULT result = kit.SeekStream(sound, frame, true);
        if (result != FMOD_OK)
            return result;
        kit.FillStream(sound, sound.stream->ringFrames);
        slot.position = sound.stream->readFrame << 32;
        return FMOD_OK;
    }
    slot.position = frame << 32;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPosition(unsigned int* position, FMOD_TIMEUNIT postype)
{
    if (position == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    const ChannelSlot& slot = ref.Slot();
    if (slot.sound == nullptr)
    {
        *position = 0;
        return FMOD_OK;
    }
    const SoundObject& sound = *slot.sound;
    uint64_t frame = slot.position >> 32;
    if (sound.stream != nullptr)
        frame = StreamPositionInSound(*sound.stream, frame);
    if (sound.format.lengthFrames != kUnknownLength && sound.format.lengthFrames > 0)
        frame = std::min(frame, sound.format.lengthFrames - 1);
    uint64_t value = 0;
    switch (postype)
    {
    case FMOD_TIMEUNIT_MS: value = sound.format.frequency > 0 ? frame * 1000 / (uint64_t)sound.format.frequency : 0; break;
    case FMOD_TIMEUNIT_PCM: value = frame; break;
    case FMOD_TIMEUNIT_PCMBYTES: value = frame * BytesPerSample(sound.format.format) * sound.format.channels; break;
    default: return FMOD_ERR_INVALID_PARAM;
    }
    *position = (unsigned int)std::min<uint64_t>(value, 0xFFFFFFFFu);
    return FMOD_OK;
}

FMOD_RESULT Channel::setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    const uint64_t clock = ((uint64_t)delayhi << 32) | delaylo;
    if (delaytype == FMOD_DELAYTYPE_DSPCLOCK_START)
        ref.Slot().startClock = clock;
    else if (delaytype == FMOD_DELAYTYPE_DSPCLOCK_END)
        ref.Slot().endClock = clock;
    else
        return FMOD_ERR_UNSUPPORTED;
    return FMOD_OK;
}

FMOD_RESULT Channel::getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    uint64_t clock = 0;
    if (delaytype == FMOD_DELAYTYPE_DSPCLOCK_START)
        clock = ref.Slot().startClock;
    else if (delaytype == FMOD_DELAYTYPE_DSPCLOCK_END)
        clock = ref.Slot().endClock;
    else
        return FMOD_ERR_UNSUPPORTED;
    Put(delayhi, (unsigned int)(clock >> 32));
    Put(delaylo, (unsigned int)clock);
    return FMOD_OK;
}

FMOD_RESULT Channel::setChannelGroup(ChannelGroup* channelgroup)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    Kit& kit = ref.GetKit();
    GroupObject* group = channelgroup != nullptr ? GroupOf(channelgroup) : kit.master;
    if (group != nullptr && group->kit != &kit)
        return FMOD_ERR_INVALID_PARAM;
    kit.LinkSlot(ref.Index(), group);
    return FMOD_OK;
}

FMOD_RESULT Channel::getChannelGroup(ChannelGroup** channelgroup)
{
    return ReadSlot(this, &ChannelSlot::group, channelgroup);
}

FMOD_RESULT Channel::getCurrentSound(Sound** sound)
{
    return ReadSlot(this, &ChannelSlot::sound, sound);
}

FMOD_RESULT Channel::setUserData(void* userdata)
{
    return WriteSlot(this, &ChannelSlot::userData, userdata, FMOD_OK, Gains::Keep);
}

FMOD_RESULT Channel::getUserData(void** userdata)
{
    return ReadSlot(this, &ChannelSlot::userData, userdata);
}

FMOD_RESULT Channel::getIndex(int* index)
{
    if (index == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    *index = ref.Index();
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    // Kept for a 2D channel too, for when its mode turns 3D.
    ChannelSlot& slot = ref.Slot();
    if (pos != nullptr)
        slot.position3D = *pos;
    if (vel != nullptr)
        slot.velocity3D = *vel;
    ref.GetKit().RecomputeGains(ref.Index());
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DAttributes(FMOD_VECTOR* pos, FMOD_VECTOR* vel)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    Put(pos, ref.Slot().position3D);
    Put(vel, ref.Slot().velocity3D);
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    if (!std::isfinite(mindistance) || !std::isfinite(maxdistance) || mindistance < 0.0f || maxdistance < mindistance)
        return FMOD_ERR_INVALID_PARAM;
    ref.Slot().minDistance = mindistance;
    ref.Slot().maxDistance = maxdistance;
    ref.GetKit().RecomputeGains(ref.Index());
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DMinMaxDistance(float* mindistance, float* maxdistance)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    Put(mindistance, ref.Slot().minDistance);
    Put(maxdistance, ref.Slot().maxDistance);
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    if (!(insideconeangle >= 0.0f && insideconeangle <= 360.0f) || !(outsideconeangle >= insideconeangle && outsideconeangle <= 360.0f) || !(outsidevolume >= 0.0f && outsidevolume <= 1.0f))
        return FMOD_ERR_INVALID_PARAM;
    ref.Slot().insideConeAngle = insideconeangle;
    ref.Slot().outsideConeAngle = outsideconeangle;
    ref.Slot().outsideConeVolume = outsidevolume;
    ref.GetKit().RecomputeGains(ref.Index());
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DConeSettings(float* insideconeangle, float* outsideconeangle, float* outsidevolume)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    Put(insideconeangle, ref.Slot().insideConeAngle);
    Put(outsideconeangle, ref.Slot().outsideConeAngle);
    Put(outsidevolume, ref.Slot().outsideConeVolume);
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    if (orientation == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WriteSlot(this, &ChannelSlot::coneOrientation, *orientation, FMOD_OK, Gains::Recompute);
}

FMOD_RESULT Channel::get3DConeOrientation(FMOD_VECTOR* orientation)
{
    return ReadSlot(this, &ChannelSlot::coneOrientation, orientation);
}

FMOD_RESULT Channel::set3DPanLevel(float level)
{
    return WriteSlot(this, &ChannelSlot::panLevel, level, RangeCheck(level, 0.0f, 1.0f), Gains::Recompute);
}

FMOD_RESULT Channel::get3DPanLevel(float* level)
{
    return ReadSlot(this, &ChannelSlot::panLevel, level);
}

FMOD_RESULT Channel::set3DSpread(float angle)
{
    return WriteSlot(this, &ChannelSlot::spread, angle, RangeCheck(angle, 0.0f, 360.0f), Gains::Recompute);
}

FMOD_RESULT Channel::get3DSpread(float* angle)
{
    return ReadSlot(this, &ChannelSlot::spread, angle);
}

FMOD_RESULT Channel::set3DDopplerLevel(float level)
{
    return WriteSlot(this, &ChannelSlot::dopplerLevel, level, RangeCheck(level, 0.0f, 5.0f), Gains::Recompute);
}

FMOD_RESULT Channel::get3DDopplerLevel(float* level)
{
    return ReadSlot(this, &ChannelSlot::dopplerLevel, level);
}

FMOD_RESULT Channel::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    if (prop == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WriteSlot(this, &ChannelSlot::reverb, *prop, FMOD_OK, Gains::Keep);
}

FMOD_RESULT Channel::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    return ReadSlot(this, &ChannelSlot::reverb, prop);
}

FMOD_RESULT Channel::getWaveData(float* wavearray, int numvalues, int channeloffset)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    if (wavearray == nullptr || numvalues <= 0 || numvalues > 16384)
        return FMOD_ERR_INVALID_PARAM;
    const ChannelSlot& slot = ref.Slot();
    const SoundObject* sound = slot.sound;
    if (sound == nullptr || channeloffset < 0 || channeloffset >= sound->format.channels)
        return FMOD_ERR_INVALID_PARAM;
    // The frames the channel has just played, taken from its sound and scaled by its volume.
    const float volume = slot.mute ? 0.0f : slot.volume;
    const uint64_t position = slot.position >> 32;
    for (int i = 0; i < numvalues; ++i)
    {
        const int64_t frame = (int64_t)position - numvalues + i;
        float value = 0.0f;
        if (frame >= 0)
        {
            if (sound->data != nullptr && (uint64_t)frame < sound->format.lengthFrames)
                ConvertToFloat(sound->data + ((size_t)frame * sound->format.channels + channeloffset) * BytesPerSample(sound->format.format), sound->format.format, &value, 1);
            else if (sound->stream != nullptr && (uint64_t)frame < sound->stream->writeFrame && (uint64_t)frame + sound->stream->ringFrames > sound->stream->writeFrame)
                ConvertToFloat(sound->stream->ring + ((size_t)(frame % sound->stream->ringFrames) * sound->format.channels + channeloffset) * BytesPerSample(sound->format.format), sound->format.format, &value, 1);
        }
        wavearray[i] = value * volume;
    }
    return FMOD_OK;
}

FMOD_RESULT Channel::getSpectrum(float* spectrumarray, int numvalues, int channeloffset, FMOD_DSP_FFT_WINDOW windowtype)
{
    return SpectrumOfWaveData(*this, spectrumarray, numvalues, channeloffset, windowtype);
}
}
