// The typed units' sound processing. Delay lines are made by Prepare for the longest delay each
// effect's parameter range allows at the rate; Process clamps what the unit was told (a script
// may hand a unit any finite value) into that range, so that the mix never carries NaN.
#include "External/AudioKit/AudioKitEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "External/AudioKit/AudioKitMemory.h"

namespace AudioKit
{
namespace
{
const float kTwoPi = 6.28318530718f;

// Both comparisons in std::clamp are false for NaN, so it would hand the NaN back; the negated
// test here is what catches it. Infinities land on the matching bound.
float ClampValue(float value, float low, float high)
{
    // A NaN takes the lower bound.
    return !(value >= low) ? low : (value > high ? high : value);
}

// Millibels as a linear gain; -10000 and below are silence.
float MillibelGain(float millibels)
{
    // A millibel is a hundredth of a decibel, so an amplitude ratio is 10 to the millibels over
    // 2000: -600 gives about 0.5 and 2000 gives 10.
    return millibels <= -10000.0f ? 0.0f : std::pow(10.0f, millibels / 2000.0f);
}

// A ring of frames of interleaved channels, made once for its longest delay.
class DelayLine
{
public:
    DelayLine() = default;
    ~DelayLine() { Free(m_Data); }
    // The destructor frees m_Data, so a copied line would free the same block twice.
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    // Sizes the ring and empties it. The block is kept when the total sample count is unchanged,
    // and its contents are cleared in either case, so no old sound survives a second Prepare.
    bool Prepare(uint32_t frames, int channels)
    {
        const size_t samples = (size_t)frames * (size_t)channels;
        if (samples != m_Frames * (size_t)m_Channels)
        {
            Free(m_Data);
            m_Data = static_cast<float*>(Allocate(samples * sizeof(float)));
            if (m_Data == nullptr)
            {
                // Zero sizes make the next Prepare allocate again, and zero channels make the echo
                // and the chorus return early instead of reading through the null pointer.
                m_Frames = 0;
                m_Channels = 0;
                return false;
            }
        }
        m_Frames = frames;
        m_Channels = channels;
        memset(m_Data, 0, samples * sizeof(float));
        m_Write = 0;
        return true;
    }

    uint32_t Frames() const { return m_Frames; }
    int Channels() const { return m_Channels; }
    float* Frame(uint32_t index) const { return m_Data + (size_t)index * (size_t)m_Channels; }
    uint32_t Write() const { return m_Write; }
    // The modulo needs a prepared ring with at least one frame. Back adds m_Frames before it
    // subtracts so that the unsigned value cannot wrap: in a ring of 10 with the write position at
    // 3, a delay of 5 gives 8. A delay of 0 or of the whole ring gives the write position itself,
    // which holds the oldest frame until it is overwritten.
    void Advance(uint32_t frames) { m_Write = (m_Write + frames) % m_Frames; }
    // The frame written `delay` frames before the write position.
    uint32_t Back(uint32_t delay) const { return (m_Write + m_Frames - delay % m_Frames) % m_Frames; }

private:
    float* m_Data = nullptr;
    uint32_t m_Frames = 0;
    int m_Channels = 0;
    uint32_t m_Write = 0;
};

// A mono ring read at fractional delays.
class MonoLine
{
public:
    // At least two frames keep Frames() - 1, which the reverb uses as its longest delay, at 1 or
    // more; otherwise the clamp in its Frames helper would have its bounds reversed.
    bool Prepare(uint32_t frames) { return m_Line.Prepare(std::max<uint32_t>(frames, 2), 1); }
    uint32_t Frames() const { return m_Line.Frames(); }
    void Push(float value)
    {
        *m_Line.Frame(m_Line.Write()) = value;
        // Once the position has advanced, Tap(1) is the value just pushed. Tapping before or after
        // Push in the same frame therefore differs by one frame.
        m_Line.Advance(1);
    }
    // The value pushed `delay` frames ago (1: the last one).
    float Tap(uint32_t delay) const { return *m_Line.Frame(m_Line.Back(delay)); }

private:
    DelayLine m_Line;
};

// ---- biquads ---------------------------------------------------------------------------------

struct BiquadShape
{
    float cosine;
    float alpha;
    // Divides the other coefficients, so that Process can take the factor of the current output as
    // 1.
    float a0;
};

// The terms that the low-pass and the high-pass have in common. At a rate of 48000, a cutoff of
// 12000 and a q of 1, w0 is a quarter turn: cosine 0, alpha 0.5, a0 1.5.
BiquadShape Shape(float cutoff, float q, float rate)
{
    // Close to half the rate sin(w0) goes to 0 and the filter degenerates, so the cutoff stays
    // below 0.49 of the rate. At 44100 that limit is 21609 and takes the place of 22000. A rate of
    // zero or less counts as 48000.
    const float nyquistGuard = 0.49f * (rate > 0.0f ? rate : 48000.0f);
    const float frequency = ClampValue(cutoff, 10.0f, std::min(22000.0f, nyquistGuard));
    const float quality = ClampValue(q, 1.0f, 10.0f);
    const float w0 = kTwoPi * frequency / (rate > 0.0f ? rate : 48000.0f);
    BiquadShape shape;
    shape.cosine = std::cos(w0);
    shape.alpha = std::sin(w0) / (2.0f * quality);
    shape.a0 = 1.0f + shape.alpha;
    return shape;
}

// A second-order filter with two state values per channel. The states live on between blocks and
// through a change of cutoff, so a sweep does not restart the filter; only Prepare clears them.
class BiquadEffect : public Effect
{
public:
    explicit BiquadEffect(bool highPass) : m_HighPass(highPass) {}

    bool Prepare(int rate, int) override
    {
        m_Rate = (float)rate;
        m_Cutoff = -1.0f;
        memset(m_S1, 0, sizeof(m_S1));
        memset(m_S2, 0, sizeof(m_S2));
        return true;
    }

    void Process(const float* parameters, float* buffer, uint32_t frames, int channels) override
    {
        // The raw parameters are compared, before clamping. A NaN is unequal even to itself, so it
        // brings a new calculation on every block, and Shape still yields finite coefficients.
        if (parameters[0] != m_Cutoff || parameters[1] != m_Q)
        {
            m_Cutoff = parameters[0];
            m_Q = parameters[1];
            m_Coefficients = m_HighPass ? HighPassCoefficients(m_Cutoff, m_Q, m_Rate) : LowPassCoefficients(m_Cutoff, m_Q, m_Rate);
        }
        // A local copy, because a store through buffer might alias the member floats and force
        // them to be reloaded for each sample.
        const BiquadCoefficients c = m_Coefficients;
        // Channels past kMaxEffectChannels have no state to use and stay as they came.
        const int count = std::min(channels, (int)kMaxEffectChannels);
        if (channels == 2)
        {
            // The common stereo block: both channels' states stay in registers.
            float l1 = m_S1[0], l2 = m_S2[0], r1 = m_S1[1], r2 = m_S2[1];
            for (uint32_t i = 0; i < frames; ++i)
            {
                const float xl = buffer[i * 2], xr = buffer[i * 2 + 1];
                const float yl = c.b0 * xl + l1;
                const float yr = c.b0 * xr + r1;
                // The first state must be updated before the second, since it takes the second's
                // value from the previous frame. Swapping these steps would drop one frame of
                // delay from the filter.
                l1 = c.b1 * xl - c.a1 * yl + l2;
                r1 = c.b1 * xr - c.a1 * yr + r2;
                l2 = c.b2 * xl - c.a2 * yl;
                r2 = c.b2 * xr - c.a2 * yr;
                buffer[i * 2] = yl;
                buffer[i * 2 + 1] = yr;
            }
            // The next block continues from these values; without the write-back each block
            // boundary could click.
            m_S1[0] = l1, m_S2[0] = l2, m_S1[1] = r1, m_S2[1] = r2;
            return;
        }
        for (int channel = 0; channel < count; ++channel)
        {
            float s1 = m_S1[channel], s2 = m_S2[channel];
            for (uint32_t i = 0; i < frames; ++i)
            {
                float& sample = buffer[(size_t)i * channels + channel];
                const float x = sample;
                const float y = c.b0 * x + s1;
                s1 = c.b1 * x - c.a1 * y + s2;
                s2 = c.b2 * x - c.a2 * y;
                sample = y;
            }
            m_S1[channel] = s1;
            m_S2[channel] = s2;
        }
    }

private:
    bool m_HighPass;
    float m_Rate = 48000.0f;
    float m_Cutoff = -1.0f;
    float m_Q = -1.0f;
    BiquadCoefficients m_Coefficients = {};
    float m_S1[kMaxEffectChannels] = {};
    float m_S2[kMaxEffectChannels] = {};
};

// ---- echo ------------------------------------------------------------------------------------

// The line holds the input plus the echo heard at each frame; the echo is the decay ratio times
// the line one delay back, so tap k (k delays after the sound) has the decay ratio to the k.
class EchoEffect : public Effect
{
public:
    // The order is the layout of the parameter array handed to Process.
    enum { kDelay, kDecayRatio, kMaxChannels, kDryMix, kWetMix };

    bool Prepare(int rate, int channels) override
    {
        m_Rate = rate;
        // Five seconds is the longest delay Process accepts. The extra frame is needed because a
        // delay equal to the ring's length would fall on the write position: at 48000 the ring has
        // 240001 frames and the longest delay is 240000.
        return m_Line.Prepare((uint32_t)(5.0 * rate) + 1, std::min(channels, (int)kMaxEffectChannels));
    }

    void Process(const float* parameters, float* buffer, uint32_t frames, int channels) override
    {
        const int count = std::min(channels, m_Line.Channels());
        if (count <= 0)
            return;
        const uint32_t capacity = m_Line.Frames();
        const float delayFrames = ClampValue(parameters[kDelay], 1.0f, 5000.0f) * 0.001f * (float)m_Rate;
        // Milliseconds become whole frames, 500 ms at 48000 being 24000. The lower bound of 1
        // keeps the read position off the frame about to be written.
        const uint32_t delay = (uint32_t)std::clamp(std::lround(delayFrames), 1L, (long)capacity - 1);
        const float decay = ClampValue(parameters[kDecayRatio], 0.0f, 1.0f);
        const float dry = ClampValue(parameters[kDryMix], 0.0f, 1.0f);
        const float wet = ClampValue(parameters[kWetMix], 0.0f, 1.0f);
        // The line may hold fewer channels than the buffer, so the two are stepped through with
        // separate strides.
        const int stride = m_Line.Channels();
        uint32_t done = 0;
        while (done < frames)
        {
            // A run in which neither the read nor the write position wraps.
            const uint32_t write = m_Line.Write();
            const uint32_t read = m_Line.Back(delay);
            // With a capacity of 10, the write position at 7, a delay of 4 and 6 frames to do,
            // read is 3 and the first run is min(6, 3, 7) = 3. The next starts with write at 0 and
            // read at 6 and does the other 3.
            const uint32_t run = std::min({ frames - done, capacity - write, capacity - read });
            float* out = buffer + (size_t)done * channels;
            float* line = m_Line.Frame(write);
            const float* back = m_Line.Frame(read);
            if (channels == 2 && stride == 2)
            {
                // When the delay is shorter than the run, back reaches frames that this same loop
                // has just written to line. The samples must therefore be handled in ascending
                // order; reading the whole run ahead would lose the short echoes.
                for (uint32_t i = 0; i < run * 2; ++i)
                {
                    const float x = out[i];
                    const float echo = decay * back[i];
                    line[i] = x + echo;
                    // The wet mix scales the echo alone, while the line receives the unscaled
                    // input plus echo. Changing the mixes thus never alters what is already
                    // circulating.
                    out[i] = dry * x + wet * echo;
                }
            }
            else
            {
                for (uint32_t i = 0; i < run; ++i)
                    for (int c = 0; c < count; ++c)
                    {
                        float& sample = out[(size_t)i * channels + c];
                        const float x = sample;
                        const float echo = decay * back[(size_t)i * stride + c];
                        line[(size_t)i * stride + c] = x + echo;
                        sample = dry * x + wet * echo;
                    }
            }
            m_Line.Advance(run);
            done += run;
        }
    }

private:
    int m_Rate = 48000;
    DelayLine m_Line;
};

// ---- chorus ----------------------------------------------------------------------------------

// Three taps around the delay, each a quarter of the modulation's cycle after the one before,
// swing by depth × delay at the rate.
class ChorusEffect : public Effect
{
public:
    // The order is the layout of the parameter array handed to Process.
    enum { kDryMix, kWetMix1, kWetMix2, kWetMix3, kDelay, kRate, kDepth, kFeedback };

    bool Prepare(int rate, int channels) override
    {
        m_Rate = rate;
        m_Phase = 0.0;
        // The longest reach is 100 ms swung by a full depth, 200 ms in all; 210 ms and a few
        // frames leave room for the second point of the interpolation.
        return m_Line.Prepare((uint32_t)(0.21 * rate) + 4, std::min(channels, (int)kMaxEffectChannels));
    }

    void Process(const float* parameters, float* buffer, uint32_t frames, int channels) override
    {
        const int count = std::min(channels, m_Line.Channels());
        if (count <= 0)
            return;
        const float dry = ClampValue(parameters[kDryMix], 0.0f, 1.0f);
        const float wets[3] = { ClampValue(parameters[kWetMix1], 0.0f, 1.0f), ClampValue(parameters[kWetMix2], 0.0f, 1.0f), ClampValue(parameters[kWetMix3], 0.0f, 1.0f) };
        const float delay = ClampValue(parameters[kDelay], 0.1f, 100.0f) * 0.001f * (float)m_Rate;
        // Cycles per frame, so m_Phase runs from 0 to 1. It is kept in double because a slow rate
        // adds very little each time: 0.8 Hz at 48000 is about 0.0000167.
        const double step = ClampValue(parameters[kRate], 0.0f, 20.0f) / (double)m_Rate;
        const float depth = ClampValue(parameters[kDepth], 0.0f, 1.0f);
        const float feedback = ClampValue(parameters[kFeedback], 0.0f, 0.95f);
        const float longest = (float)m_Line.Frames() - 3.0f;
        for (uint32_t i = 0; i < frames; ++i)
        {
            uint32_t whole[3];
            float fraction[3];
            for (int k = 0; k < 3; ++k)
            {
                const float swing = std::sin(kTwoPi * (float)(m_Phase + 0.25 * k));
                // A delay of 1920 frames with a depth of 0.03 moves between 1862.4 and 1977.6. At
                // full depth the swing reaches 0, where the current frame is not yet written,
                // hence the lower bound of 1. The upper bound keeps whole + 1 inside the ring.
                const float at = std::clamp(delay * (1.0f + depth * swing), 1.0f, longest);
                whole[k] = (uint32_t)at;
                fraction[k] = at - (float)whole[k];
            }
            float* out = buffer + (size_t)i * channels;
            float* line = m_Line.Frame(m_Line.Write());
            for (int c = 0; c < count; ++c)
            {
                float wet = 0.0f;
                float sum = 0.0f;
                for (int k = 0; k < 3; ++k)
                {
                    const float a = m_Line.Frame(m_Line.Back(whole[k]))[c];
                    const float b = m_Line.Frame(m_Line.Back(whole[k] + 1))[c];
                    // Linear interpolation towards the frame one older: a delay of 1920.25 takes
                    // three quarters of a and one quarter of b. Whole-frame taps would make the
                    // sweep step audibly.
                    const float tap = a + (b - a) * fraction[k];
                    wet += wets[k] * tap;
                    sum += tap;
                }
                const float x = out[c];
                // The feedback is the plain average of the taps, independent of the wet mixes.
                // With the factor held to 0.95 the loop gain stays below 1 and the recirculating
                // sound dies away.
                line[c] = x + feedback * sum * (1.0f / 3.0f);
                out[c] = dry * x + wet;
            }
            m_Line.Advance(1);
            m_Phase += step;
            if (m_Phase >= 1.0)
                m_Phase -= 1.0;
        }
    }

private:
    int m_Rate = 48000;
    double m_Phase = 0.0;
    DelayLine m_Line;
};

// ---- distortion ------------------------------------------------------------------------------

// A soft clipper whose knee sharpens with the level: (1 + k) x / (1 + k |x|), k = 2 L / (1 - L);
// level 0 is the identity.
class DistortionEffect : public Effect
{
public:
    bool Prepare(int, int) override { return true; }

    void Process(const float* parameters, float* buffer, uint32_t frames, int channels) override
    {
        // The cap keeps 1 - level away from zero in the next division; at 0.99, k is 198.
        const float level = ClampValue(parameters[0], 0.0f, 0.99f);
        if (level == 0.0f)
            return;
        // At level 0.5, k is 2: an input of 0.5 becomes 1.5 / 2 = 0.75, and 1 stays 1. Larger
        // inputs approach (1 + k) / k, here 1.5, without reaching it.
        const float k = 2.0f * level / (1.0f - level);
        const size_t samples = (size_t)frames * (size_t)channels;
        for (size_t i = 0; i < samples; ++i)
            buffer[i] = (1.0f + k) * buffer[i] / (1.0f + k * std::fabs(buffer[i]));
    }
};

// ---- SFX reverb ------------------------------------------------------------------------------

// A one-pole low-pass whose gain at the given frequency is `gain` relative to its gain at 0 Hz:
// the coefficient a of (1 - a) / (1 - a z^-1). Gains above 1 give a negative a (a treble lift).
float OnePoleForGain(float gain, float frequency, float rate)
{
    // At a gain of 1 the quadratic below loses its leading term and the solution would divide by
    // zero; a = 0 is the flat filter.
    if (std::fabs(gain - 1.0f) < 1e-6f)
        return 0.0f;
    const double c = std::cos(kTwoPi * std::clamp(frequency, 1.0f, 0.49f * rate) / rate);
    const double r2 = (double)gain * gain;
    // r² (1 - 2 a c + a²) = (1 - a)², solved for a.
    const double qa = r2 - 1.0, qb = 2.0 - 2.0 * r2 * c;
    // A lift that no real coefficient can give at this frequency makes the discriminant negative;
    // zero then leaves -qb / (2 qa), the real part of both roots.
    const double discriminant = std::max(0.0, qb * qb - 4.0 * qa * qa);
    double a = (-qb + std::sqrt(discriminant)) / (2.0 * qa);
    // The first and last terms of the quadratic are equal, so the roots multiply to 1 and the
    // other one lies inside the unit circle, where the filter is stable. A gain of 0.5 at a
    // quarter of the rate gives a of about 0.45.
    if (std::fabs(a) >= 1.0)
        a = (-qb - std::sqrt(discriminant)) / (2.0 * qa);
    return (float)std::clamp(a, -0.95, 0.95);
}

// The mixing weight of one-pole smoothing at a corner frequency.
float CornerWeight(float frequency, float rate)
{
    // For 5000 Hz at 48000 the weight is about 0.48: each frame the state moves that share of the
    // way to its input.
    return 1.0f - std::exp(-kTwoPi * std::clamp(frequency, 1.0f, 0.49f * rate) / rate);
}

// The input is summed to mono, levelled and shelved, then written to the pre-delay. Short taps
// from it form the early reflections; a later tap passes two diffusers into eight feedback lines,
// whose outputs make the tail of each channel. Configure turns parameters into gains and frame
// counts and runs only when their bytes change.
class SfxReverbEffect : public Effect
{
public:
    enum { kLines = 8, kTaps = 6, kDiffusers = 2 };

    bool Prepare(int rate, int channels) override
    {
        m_Rate = rate;
        m_Channels = std::min(channels, (int)kMaxEffectChannels);
        // Makes the cached bytes differ from a parameter set that starts with an ordinary number,
        // so Configure runs again; its delays and weights depend on the rate.
        m_Cached[0] = NAN;
        memset(m_Damped, 0, sizeof(m_Damped));
        m_HFState = m_LFState = 0.0f;
        // The late tap lies at most 0.3 + 0.1 s back and the last early tap 0.3239 s, so both fit
        // in 0.45 s.
        bool ready = m_PreDelay.Prepare((uint32_t)(0.45 * rate) + 2);
        for (int i = 0; i < kLines; ++i)
            ready = ready && m_Lines[i].Prepare((uint32_t)(kLineMilliseconds[i] * 0.001f * rate) + 2);
        for (int i = 0; i < kDiffusers; ++i)
            ready = ready && m_Diffusers[i].Prepare((uint32_t)(kDiffuserMilliseconds[i] * 0.001f * rate) + 2);
        return ready;
    }

    void Process(const float* parameters, float* buffer, uint32_t frames, int channels) override
    {
        if (m_Channels <= 0)
            return;
        // The bytes are compared, so a NaN that stays the same does not cause a new calculation on
        // every block.
        if (memcmp(parameters, m_Cached, sizeof(m_Cached)) != 0)
            Configure(parameters);
        const int count = std::min(channels, m_Channels);
        for (uint32_t i = 0; i < frames; ++i)
        {
            float* frame = buffer + (size_t)i * channels;
            float mono = 0.0f;
            for (int c = 0; c < count; ++c)
                mono += frame[c];
            // Dividing by the channel count makes this an average: the same signal on two channels
            // drives the room as hard as on one.
            mono *= m_InputScale / (float)count;
            // The room's level and its high and low shelves.
            m_HFState += m_HFWeight * (mono - m_HFState);
            // What the low-pass lets through stays whole and only the rest is scaled, so a RoomHF
            // gain of 0 leaves just the low-passed signal.
            float x = m_HFState + (mono - m_HFState) * m_RoomHF;
            m_LFState += m_LFWeight * (x - m_LFState);
            // Adds or removes part of the low band: a RoomLF gain of 1 changes nothing, 0
            // subtracts the band.
            x += (m_RoomLF - 1.0f) * m_LFState;
            // Pushed before the taps are read, so a delay of 1 is the current sample and a zero
            // reflections delay is heard at once.
            m_PreDelay.Push(x);
            float early = 0.0f;
            for (int k = 0; k < kTaps; ++k)
                early += kTapGains[k] * m_PreDelay.Tap(m_TapDelays[k]);
            early *= m_ReflectionsGain;
            float late = m_PreDelay.Tap(m_LateDelay);
            for (int d = 0; d < kDiffusers; ++d)
            {
                const float delayed = m_Diffusers[d].Tap(m_DiffuserDelays[d]);
                // An all-pass: the delayed value is fed back with the gain and the new line value
                // is fed forward with its negative. Echoes are spread in time while each frequency
                // keeps its level.
                const float v = late + m_DiffuserGain * delayed;
                m_Diffusers[d].Push(v);
                late = delayed - m_DiffuserGain * v;
            }
            // The network: damped lines through a Householder mix, which loses nothing, so the
            // line gains alone set the decay.
            float sum = 0.0f;
            for (int l = 0; l < kLines; ++l)
            {
                // The tap is read before this frame's Push, so the loop delay is exactly
                // m_LineDelays. Since the mix needs the sum of the damped outputs, pushing has to
                // wait for a second loop.
                m_Damped[l] = m_LineInput[l] * m_Lines[l].Tap(m_LineDelays[l]) + m_LineDamping[l] * m_Damped[l];
                sum += m_Damped[l];
            }
            sum *= 2.0f / (float)kLines;
            for (int l = 0; l < kLines; ++l)
                m_Lines[l].Push(m_Damped[l] - sum + late);
            for (int c = 0; c < count; ++c)
            {
                float tail = 0.0f;
                for (int l = 0; l < kLines; ++l)
                    tail += kOutputSigns[c][l] * m_Damped[l];
                // Odd channels get the reflections inverted, which sets them apart from the even
                // ones.
                const float reflections = (c & 1) != 0 ? -early : early;
                frame[c] = m_Dry * frame[c] + reflections + m_ReverbGain * tail;
            }
        }
    }

private:
    static constexpr float kLineMilliseconds[kLines] = { 31.7f, 37.3f, 41.9f, 45.1f, 50.3f, 56.9f, 61.7f, 68.3f };
    static constexpr float kDiffuserMilliseconds[kDiffusers] = { 5.3f, 7.9f };
    static constexpr float kTapMilliseconds[kTaps] = { 0.0f, 4.3f, 9.1f, 13.7f, 19.3f, 23.9f };
    static constexpr float kTapGains[kTaps] = { 0.5f, 0.4f, 0.33f, 0.26f, 0.2f, 0.15f };
    // Rows of an 8 × 8 Hadamard matrix over the square root of 8: each output channel hears the
    // lines through its own signs, so the channels' tails are uncorrelated.
    static constexpr float kOutputSigns[kMaxEffectChannels][kLines] = {
        { 0.3536f, 0.3536f, 0.3536f, 0.3536f, 0.3536f, 0.3536f, 0.3536f, 0.3536f },
        { 0.3536f, -0.3536f, 0.3536f, -0.3536f, 0.3536f, -0.3536f, 0.3536f, -0.3536f },
        { 0.3536f, 0.3536f, -0.3536f, -0.3536f, 0.3536f, 0.3536f, -0.3536f, -0.3536f },
        { 0.3536f, -0.3536f, -0.3536f, 0.3536f, 0.3536f, -0.3536f, -0.3536f, 0.3536f },
        { 0.3536f, 0.3536f, 0.3536f, 0.3536f, -0.3536f, -0.3536f, -0.3536f, -0.3536f },
        { 0.3536f, -0.3536f, 0.3536f, -0.3536f, -0.3536f, 0.3536f, -0.3536f, 0.3536f },
        { 0.3536f, 0.3536f, -0.3536f, -0.3536f, -0.3536f, -0.3536f, 0.3536f, 0.3536f },
        { 0.3536f, -0.3536f, -0.3536f, 0.3536f, -0.3536f, 0.3536f, 0.3536f, -0.3536f },
    };

    // Seconds to whole frames, 4.3 ms at 48000 being 206. The result is at least 1, because a tap
    // at 0 would read the oldest value in the ring; longest must itself be 1 or more.
    uint32_t Frames(float seconds, uint32_t longest) const
    {
        return std::clamp<uint32_t>((uint32_t)std::lround(seconds * (float)m_Rate), 1u, longest);
    }

    // Needs the rings already prepared, as their lengths bound the delays. Sound already in the
    // lines is kept, so changed settings act on the running tail.
    void Configure(const float* parameters)
    {
        memcpy(m_Cached, parameters, sizeof(m_Cached));
        const float rate = (float)m_Rate;
        m_Dry = MillibelGain(ClampValue(parameters[kSfxDryLevel], -10000.0f, 0.0f));
        m_InputScale = MillibelGain(ClampValue(parameters[kSfxRoom], -10000.0f, 0.0f));
        m_RoomHF = MillibelGain(ClampValue(parameters[kSfxRoomHF], -10000.0f, 0.0f));
        m_RoomLF = MillibelGain(ClampValue(parameters[kSfxRoomLF], -10000.0f, 0.0f));
        m_HFWeight = CornerWeight(ClampValue(parameters[kSfxHFReference], 20.0f, 20000.0f), rate);
        m_LFWeight = CornerWeight(ClampValue(parameters[kSfxLFReference], 20.0f, 1000.0f), rate);
        m_ReflectionsGain = MillibelGain(ClampValue(parameters[kSfxReflectionsLevel], -10000.0f, 1000.0f));
        m_ReverbGain = MillibelGain(ClampValue(parameters[kSfxReverbLevel], -10000.0f, 2000.0f));
        const float reflectionsDelay = ClampValue(parameters[kSfxReflectionsDelay], 0.0f, 0.3f);
        const float reverbDelay = ClampValue(parameters[kSfxReverbDelay], 0.0f, 0.1f);
        const uint32_t preDelayFrames = m_PreDelay.Frames() - 1;
        for (int k = 0; k < kTaps; ++k)
            m_TapDelays[k] = Frames(reflectionsDelay + kTapMilliseconds[k] * 0.001f, preDelayFrames);
        m_LateDelay = Frames(reflectionsDelay + reverbDelay, preDelayFrames);
        // Full diffusion gives 0.6, well below the 1 at which a diffuser would ring forever; at 0
        // each diffuser is a plain delay.
        m_DiffuserGain = 0.6f * ClampValue(parameters[kSfxDiffusion], 0.0f, 100.0f) / 100.0f;
        for (int d = 0; d < kDiffusers; ++d)
            m_DiffuserDelays[d] = Frames(kDiffuserMilliseconds[d] * 0.001f, m_Diffusers[d].Frames() - 1);
        // Denser rooms have longer lines, more modes; the decay is set per line from its length.
        const float density = 0.5f + 0.5f * ClampValue(parameters[kSfxDensity], 0.0f, 100.0f) / 100.0f;
        const float decay = ClampValue(parameters[kSfxDecayTime], 0.1f, 20.0f);
        const float ratio = ClampValue(parameters[kSfxDecayHFRatio], 0.1f, 2.0f);
        const float hfReference = ClampValue(parameters[kSfxHFReference], 20.0f, 20000.0f);
        for (int l = 0; l < kLines; ++l)
        {
            // Density 0 halves the lines and 100 gives the full length: the first is 15.85 ms or
            // 31.7 ms.
            m_LineDelays[l] = Frames(kLineMilliseconds[l] * 0.001f * density, m_Lines[l].Frames() - 1);
            const float passes = (float)m_LineDelays[l] / rate;
            // The loss per pass that adds up to 60 dB over the decay time. A line of 50.3 ms with
            // a decay of 1 s gets about 0.707, and some 19.9 passes bring it to 0.001.
            const float gain = std::pow(10.0f, -3.0f * passes / decay);
            const float gainHF = std::pow(10.0f, -3.0f * passes / (decay * ratio));
            float a = OnePoleForGain(gainHF / gain, hfReference, rate);
            // A treble lift must keep the loop below unity at every frequency.
            if (a < 0.0f && gain * (1.0f - a) / (1.0f + a) > 0.999f)
                a = (gain - 0.999f) / (gain + 0.999f);
            // A negative a peaks at half the rate with gain (1 - a) / (1 + a). The limit above
            // solves that for 0.999: a gain of 0.7065 allows a down to about -0.17.
            m_LineDamping[l] = a;
            // The factor 1 - a cancels the filter's own gain at 0 Hz, so low frequencies lose
            // exactly gain per pass.
            m_LineInput[l] = gain * (1.0f - a);
        }
    }

    int m_Rate = 48000;
    int m_Channels = 0;
    float m_Cached[kSfxParameterCount] = {};
    float m_Dry = 1.0f;
    float m_InputScale = 1.0f;
    float m_RoomHF = 1.0f;
    float m_RoomLF = 1.0f;
    float m_HFWeight = 0.0f;
    float m_LFWeight = 0.0f;
    float m_HFState = 0.0f;
    float m_LFState = 0.0f;
    float m_ReflectionsGain = 0.0f;
    float m_ReverbGain = 0.0f;
    uint32_t m_TapDelays[kTaps] = {};
    uint32_t m_LateDelay = 1;
    float m_DiffuserGain = 0.0f;
    uint32_t m_DiffuserDelays[kDiffusers] = {};
    uint32_t m_LineDelays[kLines] = {};
    float m_LineInput[kLines] = {};
    float m_LineDamping[kLines] = {};
    // Both the state of each line's low-pass and the line's output, which feeds the mix and the
    // channels.
    float m_Damped[kLines] = {};
    MonoLine m_PreDelay;
    MonoLine m_Lines[kLines];
    MonoLine m_Diffusers[kDiffusers];
};
}

// With a cutoff of 12000, a q of 1 and a rate of 48000 the outer input factors are 1/3 and the
// middle one 2/3, giving a gain of 1 at 0 Hz.
BiquadCoefficients LowPassCoefficients(float cutoff, float q, float rate)
{
    const BiquadShape s = Shape(cutoff, q, rate);
    const float side = (1.0f - s.cosine) * 0.5f / s.a0;
    return { side, 2.0f * side, side, -2.0f * s.cosine / s.a0, (1.0f - s.alpha) / s.a0 };
}

BiquadCoefficients HighPassCoefficients(float cutoff, float q, float rate)
{
    const BiquadShape s = Shape(cutoff, q, rate);
    // The input factors, side, -2 side and side, sum to zero, so a constant offset is removed
    // entirely.
    const float side = (1.0f + s.cosine) * 0.5f / s.a0;
    return { side, -2.0f * side, side, -2.0f * s.cosine / s.a0, (1.0f - s.alpha) / s.a0 };
}

// Types without an effect here yield null. The caller runs Prepare before Process and gives the
// object back through DestroyEffect, which pairs Delete with this New.
Effect* CreateEffect(FMOD_DSP_TYPE type)
{
    switch (type)
    {
    case FMOD_DSP_TYPE_LOWPASS: return New<BiquadEffect>(false);
    case FMOD_DSP_TYPE_HIGHPASS: return New<BiquadEffect>(true);
    case FMOD_DSP_TYPE_ECHO: return New<EchoEffect>();
    case FMOD_DSP_TYPE_CHORUS: return New<ChorusEffect>();
    case FMOD_DSP_TYPE_DISTORTION: return New<DistortionEffect>();
    case FMOD_DSP_TYPE_SFXREVERB: return New<SfxReverbEffect>();
    default: return nullptr;
    }
}

void DestroyEffect(Effect* effect)
{
    Delete(effect);
}

void ReverbPropertiesToSfxParameters(const FMOD_REVERB_PROPERTIES& properties, float* parameters)
{
    // The dry level becomes a gain of 0, so the unit puts out only the reverb and the direct sound
    // is not added again.
    parameters[kSfxDryLevel] = -10000.0f;
    // Values are passed on unclamped, since Configure limits each one when it reads it.
    parameters[kSfxRoom] = (float)properties.Room;
    parameters[kSfxRoomHF] = (float)properties.RoomHF;
    parameters[kSfxDecayTime] = properties.DecayTime;
    parameters[kSfxDecayHFRatio] = properties.DecayHFRatio;
    parameters[kSfxReflectionsLevel] = (float)properties.Reflections;
    parameters[kSfxReflectionsDelay] = properties.ReflectionsDelay;
    parameters[kSfxReverbLevel] = (float)properties.Reverb;
    parameters[kSfxReverbDelay] = properties.ReverbDelay;
    parameters[kSfxDiffusion] = properties.Diffusion;
    parameters[kSfxDensity] = properties.Density;
    parameters[kSfxHFReference] = properties.HFReference;
    parameters[kSfxRoomLF] = (float)properties.RoomLF;
    parameters[kSfxLFReference] = properties.LFReference;
}
}
