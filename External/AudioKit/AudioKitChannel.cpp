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

bool ChannelValid(float value)
{
    return std::isfinite(value);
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
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    ref.Slot().paused = paused;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPaused(bool* paused)
{
    if (paused == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    *paused = ref.Slot().paused;
    return FMOD_OK;
}

FMOD_RESULT Channel::setVolume(float volume)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    if (!ChannelValid(volume))
        return FMOD_ERR_INVALID_FLOAT;
    ref.Slot().volume = std::clamp(volume, 0.0f, 1.0f);
    ref.GetKit().RecomputeGains(ref.Index());
    return FMOD_OK;
}

FMOD_RESULT Channel::getVolume(float* volume)
{
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    *volume = ref.Slot().volume;
    return FMOD_OK;
}

FMOD_RESULT Channel::setFrequency(float frequency)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    if (!ChannelValid(frequency))
        return FMOD_ERR_INVALID_FLOAT;
    ref.Slot().frequency = std::max(frequency, 0.0f);
    return FMOD_OK;
}

FMOD_RESULT Channel::getFrequency(float* frequency)
{
    if (frequency == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    *frequency = ref.Slot().frequency;
    return FMOD_OK;
}

FMOD_RESULT Channel::setPan(float pan)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    if (!ChannelValid(pan))
        return FMOD_ERR_INVALID_FLOAT;
    ref.Slot().pan = std::clamp(pan, -1.0f, 1.0f);
    ref.GetKit().RecomputeGains(ref.Index());
    return FMOD_OK;
}

FMOD_RESULT Channel::getPan(float* pan)
{
    if (pan == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    *pan = ref.Slot().pan;
    return FMOD_OK;
}

FMOD_RESULT Channel::setMute(bool mute)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    ref.Slot().mute = mute;
    ref.GetKit().RecomputeGains(ref.Index());
    return FMOD_OK;
}

FMOD_RESULT Channel::getMute(bool* mute)
{
    if (mute == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    *mute = ref.Slot().mute;
    return FMOD_OK;
}

FMOD_RESULT Channel::setPriority(int priority)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    if (priority < 0 || priority > 256)
        return FMOD_ERR_INVALID_PARAM;
    ref.Slot().priority = priority;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPriority(int* priority)
{
    if (priority == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    *priority = ref.Slot().priority;
    return FMOD_OK;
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
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    *mode = ref.Slot().mode;
    return FMOD_OK;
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
    if (delayhi != nullptr)
        *delayhi = (unsigned int)(clock >> 32);
    if (delaylo != nullptr)
        *delaylo = (unsigned int)clock;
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
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    *channelgroup = ref.Slot().group;
    return FMOD_OK;
}

FMOD_RESULT Channel::getCurrentSound(Sound** sound)
{
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    *sound = ref.Slot().sound;
    return FMOD_OK;
}

FMOD_RESULT Channel::setUserData(void* userdata)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    ref.Slot().userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Channel::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    *userdata = ref.Slot().userData;
    return FMOD_OK;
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
    if (pos != nullptr)
        *pos = ref.Slot().position3D;
    if (vel != nullptr)
        *vel = ref.Slot().velocity3D;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    if (!ChannelValid(mindistance) || !ChannelValid(maxdistance) || mindistance < 0.0f || maxdistance < mindistance)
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
    if (mindistance != nullptr)
        *mindistance = ref.Slot().minDistance;
    if (maxdistance != nullptr)
        *maxdistance = ref.Slot().maxDistance;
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
    if (insideconeangle != nullptr)
        *insideconeangle = ref.Slot().insideConeAngle;
    if (outsideconeangle != nullptr)
        *outsideconeangle = ref.Slot().outsideConeAngle;
    if (outsidevolume != nullptr)
        *outsidevolume = ref.Slot().outsideConeVolume;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    if (orientation == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ref.Slot().coneOrientation = *orientation;
    ref.GetKit().RecomputeGains(ref.Index());
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DConeOrientation(FMOD_VECTOR* orientation)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    if (orientation == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *orientation = ref.Slot().coneOrientation;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DPanLevel(float level)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    if (!(level >= 0.0f && level <= 1.0f))
        return FMOD_ERR_INVALID_PARAM;
    ref.Slot().panLevel = level;
    ref.GetKit().RecomputeGains(ref.Index());
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DPanLevel(float* level)
{
    if (level == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    *level = ref.Slot().panLevel;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DSpread(float angle)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    if (!(angle >= 0.0f && angle <= 360.0f))
        return FMOD_ERR_INVALID_PARAM;
    ref.Slot().spread = angle;
    ref.GetKit().RecomputeGains(ref.Index());
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DSpread(float* angle)
{
    if (angle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    *angle = ref.Slot().spread;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DDopplerLevel(float level)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    if (!(level >= 0.0f && level <= 5.0f))
        return FMOD_ERR_INVALID_PARAM;
    ref.Slot().dopplerLevel = level;
    ref.GetKit().RecomputeGains(ref.Index());
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DDopplerLevel(float* level)
{
    if (level == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    *level = ref.Slot().dopplerLevel;
    return FMOD_OK;
}

FMOD_RESULT Channel::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    if (prop == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ref.Slot().reverb = *prop;
    return FMOD_OK;
}

FMOD_RESULT Channel::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    ChannelRef ref(this);
    if (!ref.IsValid())
        return FMOD_ERR_INVALID_HANDLE;
    if (prop == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *prop = ref.Slot().reverb;
    return FMOD_OK;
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
    if (spectrumarray == nullptr || numvalues < 64 || numvalues > 8192 || (numvalues & (numvalues - 1)) != 0)
        return FMOD_ERR_INVALID_PARAM;
    // The transform spans twice the values asked for; its first half is the spectrum.
    float wave[16384];
    const FMOD_RESULT result = getWaveData(wave, numvalues * 2, channeloffset);
    if (result != FMOD_OK)
        return result;
    ComputeSpectrum(wave, numvalues * 2, windowtype, spectrumarray);
    return FMOD_OK;
}
}
