// The kit's mixer: one block of output frames at a time, through the group tree from the master
// group down. Each channel is resampled by linear interpolation from its sound (a sample in
// memory, a stream's decode ring or a DSP unit that plays as a sound), weighted by the gains its
// volume, pan and 3D placement give, and summed into its group; each group sums its children,
// runs its DSP chain and is weighted by its volume. It allocates nothing: every buffer was made
// at init.
#include "External/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{
// One source frame in 32.32 fixed point. The high half of a position is the frame and the low half
// the fraction towards the next: 2.5 frames is 2 << 32 plus 2147483648. Adding a step is exact, so
// a position does not lose precision late in a long sound, as a float would.
const uint64_t kFixedOne = 1ull << 32;
const float kFixedScale = 1.0f / 4294967296.0f;
const float kSpeedOfSound = 340.0f;

template<FMOD_SOUND_FORMAT Format>
inline float MixerSample(const uint8_t* data, size_t index);

template<>
inline float MixerSample<FMOD_SOUND_FORMAT_PCM8>(const uint8_t* data, size_t index)
{
    // PCM8 is signed here, so the byte 0xFF is -1 and reads -1/128, not nearly full level.
    return (float)(int8_t)data[index] * (1.0f / 128.0f);
}

template<>
inline float MixerSample<FMOD_SOUND_FORMAT_PCM16>(const uint8_t* data, size_t index)
{
    int16_t value;
    // Copied rather than read through a cast pointer, since the data need not be aligned for its
    // type.
    memcpy(&value, data + index * 2, 2);
    return (float)value * (1.0f / 32768.0f);
}

template<>
inline float MixerSample<FMOD_SOUND_FORMAT_PCM24>(const uint8_t* data, size_t index)
{
    const uint8_t* bytes = data + index * 3;
    // The three bytes go into the top of the word, so that the shift back down carries the sign
    // along. FF FF FF becomes 0xFFFFFF00 and then -1, where a plain join of the bytes would give
    // 16777215.
    const int32_t value = (int32_t)(((uint32_t)bytes[0] << 8) | ((uint32_t)bytes[1] << 16) | ((uint32_t)bytes[2] << 24)) >> 8;
    return (float)value * (1.0f / 8388608.0f);
}

template<>
inline float MixerSample<FMOD_SOUND_FORMAT_PCM32>(const uint8_t* data, size_t index)
{
    int32_t value;
    memcpy(&value, data + index * 4, 4);
    return (float)value * (1.0f / 2147483648.0f);
}

template<>
inline float MixerSample<FMOD_SOUND_FORMAT_PCMFLOAT>(const uint8_t* data, size_t index)
{
    float value;
    memcpy(&value, data + index * 4, 4);
    return value;
}

// Frames [begin, end) of one channel from a sample in memory. frames is the sound's length,
// loopFrames 0 for a sound that does not loop. Answers false when the sound ran out.
struct SampleRun
{
    const uint8_t* data;
    uint64_t frames;
    bool loop;
    int channels;
    int outputChannels;
    // gains[c][o] is the weight of source channel c in output o, taken from the slot as
    // RecomputeGains left it.
    const float (*gains)[AudioKit::kMaxOutputChannels];
};

// The general frame, for any channel counts. The caller picks both indices, so wrapping and the
// last frame are settled before this runs. It adds to out, because all channels of a group share
// one buffer.
template<FMOD_SOUND_FORMAT Format>
inline void MixerFrame(const SampleRun& run, uint64_t index, uint64_t nextIndex, float fraction, float* out)
{
    for (int c = 0; c < run.channels; ++c)
    {
        const float a = MixerSample<Format>(run.data, index * run.channels + c);
        const float b = MixerSample<Format>(run.data, nextIndex * run.channels + c);
        const float value = a + (b - a) * fraction;
        for (int o = 0; o < run.outputChannels; ++o)
            out[o] += value * run.gains[c][o];
    }
}

// The frames before the last one need no wrap or end test: the common path of every sample.
template<FMOD_SOUND_FORMAT Format, int Channels>
inline uint32_t MixerInteriorStereo(const SampleRun& run, uint64_t& position, uint64_t step, float* out, uint32_t count)
{
    // The start of the last frame. Before it, index + 1 is always inside the sound. The sound must
    // have at least one frame, or the subtraction would wrap; MixChannelInto sees to that.
    const uint64_t last = (run.frames - 1) << 32;
    if (position >= last)
        return 0;
    // Rounded up, the number of steps that start before the last frame. With 4 frames, position 0
    // and a step of 1.5 it is 3 / 1.5 = 2, for positions 0 and 1.5; the third, at 3.0, is left to
    // the general path. A step of 0 never gets there and would divide by zero, so it takes the
    // whole count.
    const uint64_t fit = step == 0 ? count : (last - position + step - 1) / step;
    const uint32_t n = (uint32_t)std::min<uint64_t>(fit, count);
    const float g00 = run.gains[0][0], g01 = run.gains[0][1];
    const float g10 = Channels == 2 ? run.gains[1][0] : 0.0f, g11 = Channels == 2 ? run.gains[1][1] : 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        const size_t index = (size_t)(position >> 32);
        const float fraction = (float)(uint32_t)position * kFixedScale;
        const float a0 = MixerSample<Format>(run.data, index * Channels);
        const float b0 = MixerSample<Format>(run.data, (index + 1) * Channels);
        const float v0 = a0 + (b0 - a0) * fraction;
        if (Channels == 1)
        {
            out[i * 2] += v0 * g00;
            out[i * 2 + 1] += v0 * g01;
        }
        else
        {
            const float a1 = MixerSample<Format>(run.data, index * Channels + 1);
            const float b1 = MixerSample<Format>(run.data, (index + 1) * Channels + 1);
            const float v1 = a1 + (b1 - a1) * fraction;
            out[i * 2] += v0 * g00 + v1 * g10;
            out[i * 2 + 1] += v0 * g01 + v1 * g11;
        }
        position += step;
    }
    return n;
}

// Alternates between the fast path, where it applies, and single frames at the end of the sound.
// For a loop the single frame blends the last sample into the first, and the fast path takes over
// again. Position is left where the next block goes on, and for a loop it may lie past the end
// until then.
template<FMOD_SOUND_FORMAT Format>
bool MixerSampleRun(const SampleRun& run, uint64_t& position, uint64_t step, float* out, uint32_t count)
{
    uint32_t i = 0;
    while (i < count)
    {
        if (run.outputChannels == 2 && run.channels <= 2)
        {
            const uint32_t done = run.channels == 1 ? MixerInteriorStereo<Format, 1>(run, position, step, out + i * 2, count - i)
                                                    : MixerInteriorStereo<Format, 2>(run, position, step, out + i * 2, count - i);
            i += done;
            if (i >= count)
                break;
        }
        uint64_t index = position >> 32;
        if (index >= run.frames)
        {
            if (!run.loop)
                return false;
            // Takes off whole lengths and keeps the fraction. With 100 frames and index 250, 200
            // frames come off and 50 remain, so a step longer than the sound also lands inside it.
            position -= (index / run.frames) * run.frames << 32;
            index = position >> 32;
        }
        // A loop blends its last frame towards frame 0, so that the seam does not click. A sound
        // that ends has nothing after its last frame and holds that value.
        const uint64_t next = index + 1 < run.frames ? index + 1 : (run.loop ? 0 : index);
        MixerFrame<Format>(run, index, next, (float)(uint32_t)position * kFixedScale, out + (size_t)i * run.outputChannels);
        position += step;
        ++i;
    }
    // A sound that does not loop ends when its last frame has been passed.
    return run.loop || (position >> 32) < run.frames;
}

// Picks the format once for the run rather than for each sample, which lets the inner loops be
// compiled for one format.
bool MixSampleFrames(const AudioKit::SoundObject& sound, const SampleRun& run, uint64_t& position, uint64_t step, float* out, uint32_t count)
{
    switch (sound.format.format)
    {
    case FMOD_SOUND_FORMAT_PCM8: return MixerSampleRun<FMOD_SOUND_FORMAT_PCM8>(run, position, step, out, count);
    case FMOD_SOUND_FORMAT_PCM16: return MixerSampleRun<FMOD_SOUND_FORMAT_PCM16>(run, position, step, out, count);
    case FMOD_SOUND_FORMAT_PCM24: return MixerSampleRun<FMOD_SOUND_FORMAT_PCM24>(run, position, step, out, count);
    case FMOD_SOUND_FORMAT_PCM32: return MixerSampleRun<FMOD_SOUND_FORMAT_PCM32>(run, position, step, out, count);
    case FMOD_SOUND_FORMAT_PCMFLOAT: return MixerSampleRun<FMOD_SOUND_FORMAT_PCMFLOAT>(run, position, step, out, count);
    default: return false;
    }
}

float MixerStreamSample(const AudioKit::StreamState& stream, const AudioKit::DecodedFormat& format, uint64_t frame, int channel)
{
    // Stream frames are numbered from the start and never wrapped by the mixer; only the place in
    // the ring is. With a ring of 1000 frames, frame 2300 lies at 300.
    const size_t index = (size_t)(frame % stream.ringFrames) * format.channels + channel;
    switch (format.format)
    {
    case FMOD_SOUND_FORMAT_PCM8: return MixerSample<FMOD_SOUND_FORMAT_PCM8>(stream.ring, index);
    case FMOD_SOUND_FORMAT_PCM16: return MixerSample<FMOD_SOUND_FORMAT_PCM16>(stream.ring, index);
    case FMOD_SOUND_FORMAT_PCM24: return MixerSample<FMOD_SOUND_FORMAT_PCM24>(stream.ring, index);
    case FMOD_SOUND_FORMAT_PCM32: return MixerSample<FMOD_SOUND_FORMAT_PCM32>(stream.ring, index);
    case FMOD_SOUND_FORMAT_PCMFLOAT: return MixerSample<FMOD_SOUND_FORMAT_PCMFLOAT>(stream.ring, index);
    default: return 0.0f;
    }
}

// Frames of a stream as far as its ring holds them; answers false when the stream has ended
// and been played to its end. A stream the streamer has not caught up with stays silent.
bool MixStreamFrames(AudioKit::SoundObject& sound, const AudioKit::ChannelSlot& slot, uint64_t& position, uint64_t step, float* out, uint32_t count, int outputChannels)
{
    AudioKit::StreamState& stream = *sound.stream;
    const int channels = sound.format.channels;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint64_t index = position >> 32;
        if (index >= stream.writeFrame)
        {
            if (stream.ended)
                return false;
            break;
        }
        // Interpolation needs the following frame as well. While more may come, the loop below
        // stops one frame short and waits; once the stream has ended, the last frame is blended
        // with itself.
        const uint64_t next = index + 1 < stream.writeFrame ? index + 1 : index;
        if (index + 1 >= stream.writeFrame && !stream.ended)
            break;
        const float fraction = (float)(uint32_t)position * kFixedScale;
        for (int c = 0; c < channels; ++c)
        {
            const float a = MixerStreamSample(stream, sound.format, index, c);
            const float b = MixerStreamSample(stream, sound.format, next, c);
            const float value = a + (b - a) * fraction;
            for (int o = 0; o < outputChannels; ++o)
                out[(size_t)i * outputChannels + o] += value * slot.gains[c][o];
        }
        position += step;
    }
    // Tells how far the ring has been played. It stops at writeFrame, because a step above 1 can
    // carry the position beyond what has been written. A stream that ran dry keeps its position,
    // so it goes on from the same place without skipping sound.
    stream.readFrame = std::min(position >> 32, stream.writeFrame);
    return true;
}

float Dot(const FMOD_VECTOR& a, const FMOD_VECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

FMOD_VECTOR Subtract(const FMOD_VECTOR& a, const FMOD_VECTOR& b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}

FMOD_VECTOR Cross(const FMOD_VECTOR& a, const FMOD_VECTOR& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

float Length(const FMOD_VECTOR& v)
{
    return std::sqrt(Dot(v, v));
}

// Balance panning: the far side drops linearly, the near side keeps full level, so a centred
// sound reaches both speakers unchanged.
void PanGains(float pan, float& left, float& right)
{
    // At a pan of 0.5 the left side gets 0.5 and the right side 1. NaN would pass through clamp,
    // so it is taken as centre first.
    pan = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    left = std::min(1.0f, 1.0f - pan);
    right = std::min(1.0f, 1.0f + pan);
}

// Which output a source channel of a multichannel sound feeds when there are more outputs than
// two: the same index where it exists, else the front pair.
void SpreadToOutputs(int channel, int channels, int outputChannels, float left, float right, float gain, float* row)
{
    if (outputChannels == 1)
    {
        // A single output gets the average of the channels: each of two gives a half, and the sum
        // cannot exceed full level.
        row[0] += gain / (float)channels;
        return;
    }
    if (channels == 1)
    {
        row[0] += gain * left;
        row[1] += gain * right;
        return;
    }
    if (channel == 0)
        row[0] += gain * left;
    else if (channel == 1)
        row[1] += gain * right;
    else if (channel < outputChannels)
        row[channel] += gain;
    else
    {
        // A channel without an output of its own goes to both front outputs at 0.707, the square
        // root of a half, which keeps its power about the same.
        row[0] += gain * 0.70710678f;
        row[1] += gain * 0.70710678f;
    }
}

// Decaying filter and reverb states would otherwise end in denormal floats, which cost the
// processor many times a normal one; the mixer treats them as zero while it mixes a block.
class DenormalsAsZero
{
public:
#if defined(__SSE__)
    // Bit 15 of the SSE control register turns denormal results into zero and bit 6 reads denormal
    // inputs as zero. The other bits, such as the rounding mode, are kept, and the destructor
    // restores the register for whatever the thread does next. Without SSE the class does nothing.
    DenormalsAsZero() : m_Saved(_mm_getcsr()) { _mm_setcsr(m_Saved | 0x8040); }
    ~DenormalsAsZero() { _mm_setcsr(m_Saved); }

private:
    unsigned int m_Saved;
#endif
};

double MixerNow()
{
    // The monotonic clock does not jump when the system time is set, so the difference of two
    // readings is a real duration.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + now.tv_nsec * 1e-9;
}
}

namespace AudioKit
{
// Works out what the mixer needs to know of a channel, so that mixing only multiplies: the gain of
// each source channel in each output, the Doppler factor for its rate, and its audibility. It must
// run again after a change to anything it reads. A slot not in use is left with zero gains.
void Kit::RecomputeGains(int index)
{
    ChannelSlot& slot = slots[index];
    for (auto& row : slot.gains)
        for (float& gain : row)
            gain = 0.0f;
    slot.doppler = 1.0f;
    slot.audibility = 0.0f;
    if (!slot.inUse)
        return;
    const int channels = slot.sound != nullptr ? slot.sound->format.channels : outputChannels;
    const float volume = slot.mute ? 0.0f : slot.volume;
    if (slot.generator != nullptr)
    {
        // A DSP unit makes its sound in the output's own channels, so each goes straight to its
        // output. MixChannelInto reads only this diagonal for it, and pan and 3D placement have no
        // effect.
        for (int c = 0; c < channels && c < kMaxSoundChannels; ++c)
            slot.gains[c][c] = volume;
        slot.audibility = volume;
        return;
    }
    float left2D, right2D;
    PanGains(slot.pan, left2D, right2D);
    float gain3D = 1.0f;
    float pan3D = 0.0f;
    float panLevel = 0.0f;
    if ((slot.mode & FMOD_3D) != 0)
    {
        panLevel = std::clamp(slot.panLevel, 0.0f, 1.0f);
        const FMOD_VECTOR relative = Subtract(slot.position3D, listenerPosition);
        const float distance = Length(relative);
        // Puts the two distances in order, so that the rolloff below never divides by a negative
        // range.
        const float minDistance = std::max(slot.minDistance, 0.0f);
        const float maxDistance = std::max(slot.maxDistance, minDistance);
        // A place that is not finite, or so far from the listener that the distance overflows,
        // is out of hearing: silent, with no direction and no Doppler shift.
        if (!std::isfinite(distance))
            gain3D = 0.0f;
        else if ((slot.mode & FMOD_3D_CUSTOMROLLOFF) != 0 && rolloffCallback != nullptr)
            gain3D = rolloffCallback(reinterpret_cast<FMOD_CHANNEL*>(Handle(index)), distance);
        else if ((slot.mode & FMOD_3D_LINEARROLLOFF) != 0)
            gain3D = maxDistance > minDistance ? (maxDistance - std::min(distance, maxDistance)) / (maxDistance - minDistance) : 1.0f;
        else
        {
            // The level falls with the inverse of the distance and stops falling at the maximum. A
            // minimum of 2 and a distance of 10 give 2 / 10 = 0.2; a rolloff scale of 0.5 counts
            // only half of the 8 beyond the minimum and gives 2 / 6 = 0.33.
            const float clamped = std::min(distance, maxDistance);
            const float scaled = clamped > minDistance ? minDistance + (clamped - minDistance) * rolloffScale : minDistance;
            gain3D = scaled > 0.0f ? minDistance / scaled : 1.0f;
        }
        // Written as a negation so that it also catches NaN, which the game's rolloff callback may
        // return.
        if (!(gain3D >= 0.0f))
            gain3D = 0.0f;
        gain3D = std::min(gain3D, 1.0f);
        // The cone: full level inside, the outside volume beyond, a blend between.
        if (slot.insideConeAngle < 360.0f || slot.outsideConeAngle < 360.0f)
        {
            const float orientationLength = Length(slot.coneOrientation);
            if (orientationLength > 0.0f && distance > 0.0f)
            {
                const FMOD_VECTOR toListener = { -relative.x, -relative.y, -relative.z };
                // Dividing by both lengths means the orientation need not be a unit vector.
                // Rounding can carry the cosine just past 1, where acos gives NaN, so it is
                // clamped.
                const float cosine = std::clamp(Dot(toListener, slot.coneOrientation) / (distance * orientationLength), -1.0f, 1.0f);
                // Cone angles are full widths, so the angle off the axis is doubled: a listener 45
                // degrees to the side is at 90. With an inside of 60, an outside of 120 and an
                // outside volume of 0.5 that is halfway, and the level is 0.75.
                const float angle = std::acos(cosine) * 2.0f * 57.29578f;
                const float inside = slot.insideConeAngle, outside = std::max(slot.outsideConeAngle, inside);
                float cone = 1.0f;
                if (angle > outside)
                    cone = slot.outsideConeVolume;
                else if (angle > inside)
                    cone = 1.0f + (slot.outsideConeVolume - 1.0f) * (angle - inside) / std::max(outside - inside, 1e-6f);
                gain3D *= cone;
            }
        }
        // A source at the listener has no direction to divide by, so it stays centred and
        // unshifted.
        if (distance > 1e-6f && std::isfinite(distance))
        {
            // Up crossed with forward points right in this left-handed space: (0,1,0) and (0,0,1)
            // give (1,0,0).
            const FMOD_VECTOR right = Cross(listenerUp, listenerForward);
            const float x = Dot(relative, right), z = Dot(relative, listenerForward);
            const float planar = std::sqrt(x * x + z * z);
            // Height is left out, so only the direction in the listener's plane pans. A source 3
            // to the right and 4 ahead gives 3 / 5 = 0.6, and so does one 4 behind. One straight
            // above stays centred.
            pan3D = planar > 1e-6f ? x / planar : 0.0f;
            const float dopplerAmount = dopplerScale * slot.dopplerLevel;
            if (dopplerAmount > 0.0f)
            {
                const float speed = kSpeedOfSound * distanceFactor;
                const FMOD_VECTOR direction = { relative.x / distance, relative.y / distance, relative.z / distance };
                // The direction runs from the listener to the source, so a positive value here
                // raises the pitch, while a positive one for the source lowers it. With sound at
                // 340, a source that leaves at 34 gives 340 / 374 = 0.91, and one that approaches
                // at 34 gives 340 / 306 = 1.11.
                const float listenerToward = Dot(listenerVelocity, direction) * dopplerAmount;
                const float sourceAway = Dot(slot.velocity3D, direction) * dopplerAmount;
                // A source that approaches at the speed of sound or faster would make this zero or
                // negative; it is kept at one hundredth of the speed.
                const float denominator = std::max(speed + sourceAway, speed * 0.01f);
                // A velocity or scale that is not finite gives no shift rather than a NaN rate.
                const float doppler = (speed + listenerToward) / denominator;
                slot.doppler = std::isfinite(doppler) ? std::clamp(doppler, 0.01f, 8.0f) : 1.0f;
            }
        }
    }
    const float spread = std::clamp(slot.spread, 0.0f, 360.0f) / 360.0f;
    for (int c = 0; c < channels && c < kMaxSoundChannels; ++c)
    {
        float* row = slot.gains[c];
        float twoD[kMaxOutputChannels] = {};
        SpreadToOutputs(c, channels, outputChannels, left2D, right2D, 1.0f, twoD);
        float threeD[kMaxOutputChannels] = {};
        if (panLevel > 0.0f)
        {
            // A sound's channels fan out around its direction as far as the spread reaches.
            const float offset = channels == 1 ? 0.0f : (c == 0 ? -1.0f : (c == 1 ? 1.0f : 0.0f));
            float left3D, right3D;
            // Spread trades the direction for fixed sides. At half the full spread and a direction
            // of 0.6, the first channel pans to 0.3 - 0.5 = -0.2 and the second to 0.8. At full
            // spread the direction no longer counts.
            PanGains(pan3D * (1.0f - spread) + offset * spread, left3D, right3D);
            if (channels == 2 && c < 2)
            {
                // Each channel of a stereo sound is placed as a mono source of its own, so that
                // both can reach both front outputs. As a stereo pair the first would feed only
                // the left, and a source on the right would lose it.
                float single[kMaxOutputChannels] = {};
                SpreadToOutputs(0, 1, outputChannels, left3D, right3D, 1.0f, single);
                for (int o = 0; o < outputChannels; ++o)
                    threeD[o] = single[o];
            }
            else
                SpreadToOutputs(c, channels, outputChannels, left3D, right3D, 1.0f, threeD);
        }
        for (int o = 0; o < outputChannels; ++o)
            row[o] = volume * gain3D * ((1.0f - panLevel) * twoD[o] + panLevel * threeD[o]);
    }
    // The loudness before pan and before the volumes of the groups above.
    slot.audibility = volume * gain3D;
}

// Runs the gains again for the 3D channels, which depend on the listener and the 3D settings as
// well as on their own values. 2D channels do not, so they are passed over.
void Kit::Update3D()
{
    for (int i = 0; i < slotCount; ++i)
        if (slots[i].inUse && (slots[i].mode & FMOD_3D) != 0)
            RecomputeGains(i);
}

namespace
{
struct MixContext
{
    Kit& kit;
    uint32_t frames;
    int outputChannels;
    uint64_t clock;
    // Whether any 3D reverb plays: only then do the channels feed the reverb send.
    bool reverbs;
};

// A channel's reverb send: its room level in millibels as a gain, none at -10000 and below.
float ReverbSendGain(const ChannelSlot& slot)
{
    // 2000 millibels are a factor of ten in amplitude, so a room level of -2000 sends 0.1. Levels
    // above 0 count as 0, so the send never amplifies.
    return slot.reverb.Room <= -10000 ? 0.0f : std::pow(10.0f, (float)std::min(slot.reverb.Room, 0) / 2000.0f);
}

void MixChannelInto(MixContext& context, int index, float* out);

// gain is what the groups above the channel make of its sound on the way to the master group.
void MixChannel(MixContext& context, int index, float* out, float gain)
{
    ChannelSlot& slot = context.kit.slots[index];
    // A group that is muted or disconnected passes a gain of 0, so its channels send nothing to
    // the reverb either.
    const float send = context.reverbs ? ReverbSendGain(slot) * gain : 0.0f;
    if (send <= 0.0f)
    {
        MixChannelInto(context, index, out);
        return;
    }
    const size_t samples = (size_t)context.frames * context.outputChannels;
    // The channel must be heard alone to be sent at its own level, so it is mixed into a cleared
    // scratch buffer and then added to both the group and the send. One scratch buffer serves all
    // channels, as they are mixed one after another.
    float* own = context.kit.scratch.Data();
    memset(own, 0, samples * sizeof(float));
    MixChannelInto(context, index, own);
    float* reverbSend = context.kit.reverbSend.Data();
    for (size_t i = 0; i < samples; ++i)
    {
        out[i] += own[i];
        reverbSend[i] += own[i] * send;
    }
}

void MixChannelInto(MixContext& context, int index, float* out)
{
    Kit& kit = context.kit;
    ChannelSlot& slot = kit.slots[index];
    // Position stays put while paused. An end clock that passes meanwhile takes effect in the
    // first block after the pause.
    if (slot.paused)
        return;
    uint32_t begin = 0, end = context.frames;
    // A delayed start falls on its exact frame. With the clock at 1000 and blocks of 512, a start
    // at 1100 leaves the first 100 frames untouched, and a start at 1512 or later waits for
    // another block.
    if (slot.startClock > context.clock)
    {
        if (slot.startClock >= context.clock + context.frames)
            return;
        begin = (uint32_t)(slot.startClock - context.clock);
    }
    bool endsHere = false;
    // An end clock of 0 means none. One that falls exactly on the end of the block is handled in
    // the next, where end comes out as 0: nothing more is mixed and the slot ends.
    if (slot.endClock != 0 && slot.endClock < context.clock + context.frames)
    {
        end = slot.endClock > context.clock ? (uint32_t)(slot.endClock - context.clock) : 0;
        endsHere = true;
    }
    bool playing = true;
    if (begin < end)
    {
        float* target = out + (size_t)begin * context.outputChannels;
        const uint32_t count = end - begin;
        if (slot.generator != nullptr)
        {
            DspObject& dsp = *slot.generator;
            float* generated = kit.generatorBuffer.Data();
            // Cleared first, so a unit that is bypassed adds silence and its channel goes on
            // playing.
            memset(generated, 0, sizeof(float) * count * context.outputChannels);
            if (dsp.custom && dsp.description.read != nullptr && !dsp.bypass)
            {
                float* silence = kit.chainBuffer.Data();
                memset(silence, 0, sizeof(float) * count * context.outputChannels);
                dsp.description.read(&dsp.state, silence, generated, count, context.outputChannels, context.outputChannels);
            }
            for (uint32_t i = 0; i < count; ++i)
                for (int o = 0; o < context.outputChannels; ++o)
                    target[(size_t)i * context.outputChannels + o] += generated[(size_t)i * context.outputChannels + o] * slot.gains[o][o];
        }
        else if (slot.sound != nullptr)
        {
            SoundObject& sound = *slot.sound;
            // The last guard before the integer step: a rate that is not a number holds still.
            const double ratio = (double)slot.frequency * slot.doppler / kit.sampleRate;
            // The comparison is false for NaN, which gives a step of 0. The upper bound keeps the
            // conversion to an integer in range, even for an infinite rate.
            const double bounded = ratio > 0.0 ? std::min(ratio, (double)kMaxResampleStep) : 0.0;
            const uint64_t step = (uint64_t)(bounded * (double)kFixedOne);
            if (sound.stream != nullptr)
                playing = MixStreamFrames(sound, slot, slot.position, step, target, count, context.outputChannels);
            else if (sound.data != nullptr && sound.format.lengthFrames > 0)
            {
                const SampleRun run { sound.data, sound.format.lengthFrames, (slot.mode & (FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI)) != 0, sound.format.channels, context.outputChannels, slot.gains };
                playing = MixSampleFrames(sound, run, slot.position, step, target, count);
            }
            else
                playing = false;
        }
    }
    // Last, because the slot's sound, gains and position are in use until here.
    if (endsHere || !playing)
        kit.EndSlot(index);
}

// Runs the group's units in order on the same buffer, each hearing what the one before it made.
// Bypassed and inactive units are skipped and leave the sound as it is.
void RunChain(MixContext& context, GroupObject& group, float* buffer)
{
    const size_t samples = (size_t)context.frames * context.outputChannels;
    float* scratch = context.kit.chainBuffer.Data();
    for (DspObject* dsp : group.chain)
    {
        if (dsp->bypass || !dsp->active)
            continue;
        if (dsp->effect != nullptr)
            dsp->effect->Process(dsp->parameters, buffer, context.frames, context.outputChannels);
        else if (dsp->custom && dsp->description.read != nullptr)
        {
            // A custom read callback takes separate input and output, so the input is copied away
            // first. The kit's own effects work in place.
            memcpy(scratch, buffer, samples * sizeof(float));
            dsp->description.read(&dsp->state, scratch, buffer, context.frames, context.outputChannels, context.outputChannels);
        }
    }
}

// gain: the product of the volumes from this group up to (not including) the master group.
void MixGroup(MixContext& context, GroupObject& group, int depth, bool paused, float gain)
{
    float* buffer = context.kit.groupBuffers[depth].Data();
    const size_t samples = (size_t)context.frames * context.outputChannels;
    // Cleared even when the group is paused: the chain then runs on silence, and echoes or reverbs
    // in it can die away.
    memset(buffer, 0, samples * sizeof(float));
    paused = paused || group.paused;
    if (!paused)
    {
        for (int index = group.firstSlot; index >= 0;)
        {
            // Taken before the channel is mixed, since the channel may end there and its slot
            // leave the list.
            const int next = context.kit.slots[index].nextInGroup;
            MixChannel(context, index, buffer, gain);
            index = next;
        }
    }
    // There is one buffer for each depth, and groups below the last one are not mixed.
    if (depth + 1 < kMaxGroupDepth)
    {
        const float* childBuffer = context.kit.groupBuffers[depth + 1].Data();
        for (GroupObject* child : group.children)
        {
            const float childGain = child->outputConnected && !child->mute ? gain * child->volume : 0.0f;
            // Siblings share the child buffer, so each child must be added to the sum before the
            // next one is mixed. A muted or disconnected child is mixed all the same, so that its
            // channels keep their time and come back at the right place.
            MixGroup(context, *child, depth + 1, paused, childGain);
            if (!child->outputConnected || child->mute)
                continue;
            const float volume = child->volume;
            for (size_t i = 0; i < samples; ++i)
                buffer[i] += childBuffer[i] * volume;
        }
    }
    RunChain(context, group, buffer);
}
}

// The order matters: the sends are cleared, the tree fills them, the reverbs are mixed into the
// master group's buffer, and only then does the master volume apply. So that volume scales the
// reverbs too, while the master's DSP chain has already run and does not hear them.
void Kit::MixBlock(float* out)
{
    const double started = MixerNow();
    DenormalsAsZero flushed;
    bool reverbsPlay = false;
    for (const ReverbObject* reverb = reverbs; reverb != nullptr && !reverbsPlay; reverb = reverb->next)
        reverbsPlay = reverb->active;
    // The clock is read once, so every channel in the block measures its start and end against the
    // same first frame.
    MixContext context { *this, blockFrames, outputChannels, dspClock.load(std::memory_order_relaxed), reverbsPlay };
    const size_t samples = (size_t)blockFrames * outputChannels;
    if (master != nullptr)
    {
        if (reverbsPlay)
            memset(reverbSend.Data(), 0, samples * sizeof(float));
        MixGroup(context, *master, 0, false, 1.0f);
        if (reverbsPlay)
            MixReverbs(groupBuffers[0].Data(), blockFrames);
        const float volume = master->mute ? 0.0f : master->volume;
        // The master group is at depth 0, so its sound is in the first buffer.
        const float* mixed = groupBuffers[0].Data();
        for (size_t i = 0; i < samples; ++i)
            out[i] = mixed[i] * volume;
    }
    else
        memset(out, 0, samples * sizeof(float));
    // The last frames of the master output, for the master group's wave data and spectrum.
    const uint32_t historyFrames = (uint32_t)(history.Size() / outputChannels);
    // A ring of whole frames: after each write historyWrite points at the oldest one. An empty
    // history skips the loop, which would otherwise take a remainder by zero.
    for (uint32_t i = 0; i < blockFrames && historyFrames > 0; ++i)
    {
        memcpy(history.Data() + (size_t)historyWrite * outputChannels, out + (size_t)i * outputChannels, sizeof(float) * outputChannels);
        historyWrite = (historyWrite + 1) % historyFrames;
    }
    // Moved on after the mixing, even when nothing plays, so delays count in output time.
    dspClock.store(context.clock + blockFrames, std::memory_order_relaxed);
    const double blockSeconds = (double)blockFrames / sampleRate;
    // The share of the block's playing time that mixing took. 480 frames at 48000 Hz last 10 ms,
    // so 1 ms of work is 10 percent. Each block adds a tenth of its value to the average, which
    // smooths single peaks.
    const float usage = (float)((MixerNow() - started) / blockSeconds * 100.0);
    cpuUsage = cpuUsage * 0.9f + usage * 0.1f;
    // Raised once the channels have taken their frames, when the streams' rings have room again.
    streamsWanted.store(true, std::memory_order_relaxed);
}

int SpeakerModeChannels(FMOD_SPEAKERMODE mode, int rawChannels)
{
    switch (mode)
    {
    case FMOD_SPEAKERMODE_MONO: return 1;
    case FMOD_SPEAKERMODE_STEREO: return 2;
    case FMOD_SPEAKERMODE_QUAD: return 4;
    case FMOD_SPEAKERMODE_SURROUND: return 5;
    case FMOD_SPEAKERMODE_5POINT1: return 6;
    case FMOD_SPEAKERMODE_7POINT1: return 8;
    // A raw count of 0 or less means stereo, and a larger one is held to the outputs the gain
    // tables have room for.
    case FMOD_SPEAKERMODE_RAW: return std::clamp(rawChannels > 0 ? rawChannels : 2, 1, (int)kMaxOutputChannels);
    default: return 2;
    }
}

// count is in samples, not frames: 100 stereo frames are 200. An unknown format gives silence, so
// the destination is always filled.
void ConvertToFloat(const uint8_t* source, FMOD_SOUND_FORMAT format, float* destination, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        switch (format)
        {
        case FMOD_SOUND_FORMAT_PCM8: destination[i] = MixerSample<FMOD_SOUND_FORMAT_PCM8>(source, i); break;
        case FMOD_SOUND_FORMAT_PCM16: destination[i] = MixerSample<FMOD_SOUND_FORMAT_PCM16>(source, i); break;
        case FMOD_SOUND_FORMAT_PCM24: destination[i] = MixerSample<FMOD_SOUND_FORMAT_PCM24>(source, i); break;
        case FMOD_SOUND_FORMAT_PCM32: destination[i] = MixerSample<FMOD_SOUND_FORMAT_PCM32>(source, i); break;
        case FMOD_SOUND_FORMAT_PCMFLOAT: destination[i] = MixerSample<FMOD_SOUND_FORMAT_PCMFLOAT>(source, i); break;
        default: destination[i] = 0.0f; break;
        }
    }
}

void ConvertFromFloat(const float* source, FMOD_SOUND_FORMAT format, uint8_t* destination, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // A sample that is not a number (a script filter may write one) is silence here.
        const float value = std::isnan(source[i]) ? 0.0f : std::clamp(source[i], -1.0f, 1.0f);
        switch (format)
        {
        case FMOD_SOUND_FORMAT_PCM8:
            destination[i] = (uint8_t)(int8_t)std::lrint(std::clamp(value * 128.0f, -128.0f, 127.0f));
            break;
        case FMOD_SOUND_FORMAT_PCM16:
        {
            // Full level would be 32768, one more than the type holds, so the positive side stops
            // at 32767. A value of 0.5 gives 16384 and -1 gives -32768.
            const int16_t sample = (int16_t)std::lrint(std::clamp(value * 32768.0f, -32768.0f, 32767.0f));
            memcpy(destination + i * 2, &sample, 2);
            break;
        }
        case FMOD_SOUND_FORMAT_PCM24:
        {
            const int32_t sample = (int32_t)std::lrint(std::clamp(value * 8388608.0f, -8388608.0f, 8388607.0f));
            // Written low byte first, the order MixerSample reads.
            destination[i * 3] = (uint8_t)sample;
            destination[i * 3 + 1] = (uint8_t)(sample >> 8);
            destination[i * 3 + 2] = (uint8_t)(sample >> 16);
            break;
        }
        case FMOD_SOUND_FORMAT_PCM32:
        {
            // Computed in double, since a float cannot hold 2147483647: it would round up to
            // 2147483648, which does not fit the integer.
            const int32_t sample = (int32_t)std::clamp((double)value * 2147483648.0, -2147483648.0, 2147483647.0);
            memcpy(destination + i * 4, &sample, 4);
            break;
        }
        case FMOD_SOUND_FORMAT_PCMFLOAT:
            memcpy(destination + i * 4, &value, 4);
            break;
        default:
            break;
        }
    }
}

// count must be a power of two and at least 2, and spectrum must have room for half of it.
void ComputeSpectrum(const float* values, int count, FMOD_DSP_FFT_WINDOW window, float* spectrum)
{
    // In-place radix-2 transform over the windowed values, magnitudes of the first half scaled
    // so that a full-scale sine reads 1. count is at most 16384, so the buffers live here.
    float real[16384];
    float imaginary[16384];
    for (int i = 0; i < count; ++i)
    {
        // Runs from 0 at the first value to 1 at the last, so the windows are symmetric. The
        // Hanning weight is 0 at both ends and 1 in the middle.
        const float phase = (float)i / (float)(count - 1);
        float weight = 1.0f;
        switch (window)
        {
        case FMOD_DSP_FFT_WINDOW_TRIANGLE: weight = 1.0f - std::fabs(2.0f * phase - 1.0f); break;
        case FMOD_DSP_FFT_WINDOW_HAMMING: weight = 0.54f - 0.46f * std::cos(6.2831853f * phase); break;
        case FMOD_DSP_FFT_WINDOW_HANNING: weight = 0.5f - 0.5f * std::cos(6.2831853f * phase); break;
        case FMOD_DSP_FFT_WINDOW_BLACKMAN: weight = 0.42f - 0.5f * std::cos(6.2831853f * phase) + 0.08f * std::cos(12.566371f * phase); break;
        case FMOD_DSP_FFT_WINDOW_BLACKMANHARRIS: weight = 0.35875f - 0.48829f * std::cos(6.2831853f * phase) + 0.14128f * std::cos(12.566371f * phase) - 0.01168f * std::cos(18.849556f * phase); break;
        default: break;
        }
        real[i] = values[i] * weight;
        imaginary[i] = 0.0f;
    }
    // Puts the values in bit-reversed order, which the passes below need. j counts upwards with
    // its bits mirrored: for a count of 8, 1 goes with 4 and 3 with 6. Swapping only when i is
    // below j keeps a pair from being swapped back.
    for (int i = 1, j = 0; i < count; ++i)
    {
        int bit = count >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
        {
            std::swap(real[i], real[j]);
            std::swap(imaginary[i], imaginary[j]);
        }
    }
    // Each pass joins neighbouring transforms into ones of twice the length, so 1024 values take
    // 10 passes.
    for (int length = 2; length <= count; length <<= 1)
    {
        const float angle = -6.2831853f / (float)length;
        for (int start = 0; start < count; start += length)
        {
            for (int k = 0; k < length / 2; ++k)
            {
                const float wr = std::cos(angle * k), wi = std::sin(angle * k);
                const int a = start + k, b = start + k + length / 2;
                const float tr = real[b] * wr - imaginary[b] * wi;
                const float ti = real[b] * wi + imaginary[b] * wr;
                // The lower half is written first, because it needs the old value of the upper
                // half, which then changes in place.
                real[b] = real[a] - tr;
                imaginary[b] = imaginary[a] - ti;
                real[a] += tr;
                imaginary[a] += ti;
            }
        }
    }
    // For real input the second half mirrors the first. A sine of level 1 puts half the count into
    // its bin, hence the factor of 2 over the count. A constant level puts the whole count into
    // bin 0 and would read 2, so the result is capped.
    for (int i = 0; i < count / 2; ++i)
        spectrum[i] = std::min(1.0f, 2.0f * std::sqrt(real[i] * real[i] + imaginary[i] * imaginary[i]) / (float)count);
}
}
