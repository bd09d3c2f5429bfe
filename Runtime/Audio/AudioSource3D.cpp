// AudioSource in 3D: the settings that place a channel, the per-update step that tells the kit
// where each channel is and how fast it moves and sets its pan level, spread and distance
// low-pass, the three roll-off modes the kit's callback answers with, and the conversion of the
// oldest stored roll-off into a custom curve.
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
// A curve of one key is read directly; any other is evaluated inside its key range.
float CurveValueClamped(const AnimationCurve& curve, float x)
{
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    const std::pair<float, float> range = curve.GetRange();
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    // Outside the keys the curve holds its end values: with keys from 0 to 1, an x of 1.5 is read
    // at 1.
    return curve.Evaluate(std::clamp(x, range.first, range.second));
}

// Leaves one key at time 0. CurveValueClamped returns the value of a lone key whatever x is, so
// the setting becomes the same at every distance and the keys that were there are lost.
void ReplaceByOneKey(AnimationCurve& curve, float value)
{
    curve.RemoveKeys(0, curve.GetKeyCount());
    curve.AddKey(KeyframeFloat(0.0f, value));
}

FMOD_VECTOR ToKit(const Vector3f& value)
{
    return { value.x, value.y, value.z };
}
}

// ---- settings --------------------------------------------------------------------------------

void AudioSource::SetDopplerLevel(float level)
{
    m_AudioParameters.dopplerLevel = std::clamp(level, 0.0f, 5.0f);
    // The value is stored even while no channel exists. The main channel and the channels of the
    // one-shots are told at once, so sounds already playing change too.
    if (m_Channel != nullptr)
        m_Channel->set3DDopplerLevel(m_AudioParameters.dopplerLevel);
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel->set3DDopplerLevel(m_AudioParameters.dopplerLevel);
}

void AudioSource::SetMinDistance(float distance)
{
    m_AudioParameters.minDistance = std::max(distance, 0.0f);
    // The minimum wins here and pushes the maximum up: a minimum of 10 with a maximum of 5 leaves
    // both at 10. The linear roll-off relies on the maximum not being the smaller one.
    m_AudioParameters.maxDistance = std::max(m_AudioParameters.maxDistance, m_AudioParameters.minDistance);
    if (m_Channel != nullptr)
        m_Channel->set3DMinMaxDistance(m_AudioParameters.minDistance, m_AudioParameters.maxDistance);
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel->set3DMinMaxDistance(m_AudioParameters.minDistance, m_AudioParameters.maxDistance);
}

void AudioSource::SetMaxDistance(float distance)
{
    // Here the minimum stays and the new maximum gives way: with a minimum of 10, asking for 5
    // stores 10.
    m_AudioParameters.maxDistance = std::max(distance, m_AudioParameters.minDistance);
    if (m_Channel != nullptr)
        m_Channel->set3DMinMaxDistance(m_AudioParameters.minDistance, m_AudioParameters.maxDistance);
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel->set3DMinMaxDistance(m_AudioParameters.minDistance, m_AudioParameters.maxDistance);
}

void AudioSource::SetPan(float pan)
{
    m_AudioParameters.pan = std::clamp(pan, -1.0f, 1.0f);
    if (m_Channel != nullptr)
        m_Channel->setPan(m_AudioParameters.pan);
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel->setPan(m_AudioParameters.pan);
}

// No channel is touched here. UpdateParameters reads the curve at its next step and passes the
// level on then.
void AudioSource::SetPanLevel(float level)
{
    ReplaceByOneKey(m_AudioParameters.panLevelCustomCurve, std::clamp(level, 0.0f, 1.0f));
}

float AudioSource::GetPanLevel() const
{
    const AnimationCurve& curve = m_AudioParameters.panLevelCustomCurve;
    // Reads the first key only. That is the whole setting after SetPanLevel, but just the starting
    // value of a curve with several keys.
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

void AudioSource::SetSpread(float degrees)
{
    // The curve holds the spread as a fraction of a full circle, so 90 degrees is stored as 0.25.
    // GetSpread and UpdateParameters multiply by 360 to get degrees back.
    ReplaceByOneKey(m_AudioParameters.spreadCustomCurve, std::clamp(degrees, 0.0f, 360.0f) / 360.0f);
}

float AudioSource::GetSpread() const
{
    const AnimationCurve& curve = m_AudioParameters.spreadCustomCurve;
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value * 360.0f : 0.0f;
}

void AudioSource::SetInsideConeAngle(float angle)
{
    m_AudioParameters.insideConeAngle = angle;
    AssignProps();
}

void AudioSource::SetOutsideConeAngle(float angle)
{
    m_AudioParameters.outsideConeAngle = angle;
    AssignProps();
}

void AudioSource::SetOutsideConeVolume(float volume)
{
    m_AudioParameters.outsideConeVolume = std::clamp(volume, 0.0f, 1.0f);
    AssignProps();
}

// ---- the 3D step -----------------------------------------------------------------------------

bool AudioSource::UpdateParameters(FMOD::Channel* channel)
{
    if (channel == nullptr)
        return false;
    bool playing = false;
    // Only the result code decides; the playing flag is not looked at, so a valid channel that has
    // stopped is still updated.
    if (channel->isPlaying(&playing) == FMOD_ERR_INVALID_HANDLE)
        return false;
    Korva::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
    const Vector3f position = GetSoundPosition();

    Vector3f velocity(0.0f, 0.0f, 0.0f);
    Korva::Component* body = gameObject != nullptr ? gameObject->QueryComponentImplementation(kRigidbodyClassID) : nullptr;
    // A rigid body's own velocity is preferred; the change of position since the last step serves
    // for objects without one.
    if (body != nullptr && GetIPhysics() != nullptr)
        velocity = GetIPhysics()->GetRigidBodyVelocity(*reinterpret_cast<Rigidbody*>(body));
    else if (const TimeManager* time = GetTimeManagerPtr())
    {
        // A step of no time moves nothing: no velocity rather than an infinite one.
        const float inverseDelta = time->GetInvDeltaTime();
        // Moving 0.5 units in a step of 0.02 s gives 0.5 * 50 = 25 units per second.
        if (time->GetDeltaTime() > 0.0f && std::isfinite(inverseDelta))
            velocity = (position - m_LastUpdatePosition) * inverseDelta;
    }
    // A jump between two far places overflows, and a body's velocity may not be finite either.
    if (!IsFinite(velocity))
        velocity = Vector3f(0.0f, 0.0f, 0.0f);

    Vector3f orientation(0.0f, 0.0f, 0.0f);
    if (transform != nullptr)
    {
        const Vector3f euler = QuaternionToEuler(transform->GetRotation());
        const float length = Magnitude(euler);
        if (length > Vector3f::epsilon)
            orientation = euler / length;
    }
    FMOD_VECTOR kitOrientation = ToKit(orientation);
    channel->set3DConeOrientation(&kitOrientation);
    const FMOD_VECTOR kitPosition = ToKit(position);
    const FMOD_VECTOR kitVelocity = ToKit(velocity);
    channel->set3DAttributes(&kitPosition, &kitVelocity);

    AudioManager* manager = GetAudioManagerPtr();
    FMOD_VECTOR listener = {};
    // NaN stands for "no distance known". The one finite test further down then covers a missing
    // listener, a failed query and an overflowed distance alike.
    float x = std::numeric_limits<float>::quiet_NaN();
    if (manager != nullptr && manager->GetAudioListener() != nullptr && manager->GetFMODSystem() != nullptr
        && manager->GetFMODSystem()->get3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr) == FMOD_OK)
    {
        const float distance = Magnitude(position - Vector3f(listener.x, listener.y, listener.z));
        // The curves run over the distance as a fraction of the maximum: 25 units away with a
        // maximum of 100 reads them at 0.25. A maximum of zero reads them at their start instead
        // of dividing by zero.
        x = m_AudioParameters.maxDistance > 0.0f ? distance / m_AudioParameters.maxDistance : 0.0f;
    }
    // Without a listener, or past the distances a float holds, the curves keep their last values.
    if (std::isfinite(x))
    {
        channel->set3DPanLevel(std::clamp(CurveValueClamped(m_AudioParameters.panLevelCustomCurve, x), 0.0f, 1.0f));
        if (GetAudioClip() != nullptr)
            channel->set3DSpread(std::clamp(CurveValueClamped(m_AudioParameters.spreadCustomCurve, x) * 360.0f, 0.0f, 360.0f));
        Korva::Component* filter = gameObject != nullptr ? gameObject->QueryComponentImplementation(kAudioLowPassFilterClassID) : nullptr;
        if (filter != nullptr)
        {
            AudioLowPassFilter& lowPass = *static_cast<AudioLowPassFilter*>(filter);
            const AnimationCurve& curve = lowPass.GetCustomLowpassLevelCurve();
            // With fewer than two keys there is no curve over distance to follow, and the filter
            // keeps the cutoff it already has.
            if (curve.GetKeyCount() >= 2)
            {
                const float level = CurveValueClamped(curve, x);
                // Level 0 opens the filter to 22000 Hz, level 1 closes it to 10 Hz, and 0.5 gives
                // 11005 Hz.
                lowPass.SetCutoffFrequency(22000.0f - 21990.0f * level);
            }
        }
    }
    // Has to come after the velocity, which is measured from the old value. It is also the
    // position GetSoundPosition falls back on when the transform's is not finite.
    m_LastUpdatePosition = position;
    return true;
}

Vector3f AudioSource::GetSoundPosition() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
    if (transform == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    // The kit would make NaN of the distance, the Doppler shift and the resampling rate.
    const Vector3f position = transform->GetPosition();
    return IsFinite(position) ? position : m_LastUpdatePosition;
}

// ---- roll-off --------------------------------------------------------------------------------

AudioSource* AudioSource::GetAudioSourceFromChannel(FMOD::Channel* channel)
{
    void* data = nullptr;
    if (channel == nullptr || channel->getUserData(&data) != FMOD_OK || data == nullptr)
        return nullptr;
    const uintptr_t value = reinterpret_cast<uintptr_t>(data);
    if ((value & 1) != 0)
        return reinterpret_cast<OneShot*>(value & ~(uintptr_t)1)->audioSource;
    return static_cast<AudioSource*>(data);
}

float AudioSource::rolloffCallback(FMOD_CHANNEL* channel, float distance)
{
    const AudioSource* source = GetAudioSourceFromChannel(reinterpret_cast<FMOD::Channel*>(channel));
    // A channel that leads to no source is silent rather than at full gain.
    return source != nullptr ? source->CalculateVolumeModifierForDistance(distance) : 0.0f;
}

// Gives the gain for a distance, within 0 to 1 in each mode. A mode not listed in the switch
// leaves the gain at 1.
float AudioSource::CalculateVolumeModifierForDistance(float distance) const
{
    const float minDistance = m_AudioParameters.minDistance;
    const float maxDistance = m_AudioParameters.maxDistance;
    float gain = 1.0f;
    switch (m_AudioParameters.rolloffMode)
    {
    case kRolloffLogarithmic:
    {
        const AudioManager* manager = GetAudioManagerPtr();
        const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
        // The scale stretches only the part beyond the minimum distance, so the gain stays
        // continuous there. With a minimum of 1, a distance of 5 and a scale of 2, the distance
        // becomes 9 and the gain 1/9 instead of 1/5.
        if (distance > minDistance && scale != 1.0f)
            distance = (distance - minDistance) * scale + minDistance;
        // The lower bound keeps a distance of zero from dividing by zero. Inside the minimum
        // distance the quotient exceeds 1 and the final clamp brings it to full gain; a minimum of
        // zero gives silence everywhere.
        gain = minDistance / std::max(distance, 0.000001f);
        break;
    }
    case kRolloffLinear:
        // From 10 to 110, a distance of 60 gives 50 / 100 = 0.5. When the two distances are equal
        // there is no slope to divide by, and the gain is 1 at any distance.
        gain = maxDistance - minDistance <= 0.0f ? 1.0f : (maxDistance - distance) / (maxDistance - minDistance);
        break;
    case kRolloffCustom:
        gain = maxDistance > 0.0f ? m_AudioParameters.rolloffCustomCurve.Evaluate(distance / maxDistance) : 1.0f;
        break;
    default:
        break;
    }
    // NaN is tested first because std::clamp would let it through.
    return std::isnan(gain) ? 0.0f : std::clamp(gain, 0.0f, 1.0f);
}

// Rebuilds the custom curve from an inverse-distance formula with the source's volume worked into
// it. The roll-off mode is left as it is. Keys are laid out in units of distance and squeezed into
// 0 to 1 at the end.
void AudioSource::CreateOpenALRolloff(float rolloffFactor, float minVolume, float maxVolume)
{
    AnimationCurve& curve = m_AudioParameters.rolloffCustomCurve;
    curve.RemoveKeys(0, curve.GetKeyCount());
    const float volume = m_AudioParameters.volume;
    auto gain = [&](float x) {
        const float distance = (x - 1.0f) * rolloffFactor + 1.0f;
        // Close to the source a factor above 1 makes the divisor zero or negative: factor 2 at x =
        // 0 gives -1. The plain volume is used there.
        const float value = distance > 0.0f ? volume / distance : volume;
        return std::max(std::min(value, maxVolume), minVolume);
    };
    const float maxDistance = m_AudioParameters.maxDistance;
    curve.AddKey(KeyframeFloat(0.0f, gain(0.0f)));
    if (maxDistance > 0.1f)
    {
        // Doubling the step puts the keys close together near the source, where the gain changes
        // fastest: a maximum of 1 gives 0.1, 0.2, 0.4 and 0.8. The end point gets its own key
        // after the loop.
        for (float x = 0.1f; x < maxDistance; x *= 2.0f)
        {
            KeyframeFloat key(x, gain(x));
            // Each slope is a one-sided difference over a tenth of x: at 0.4 the gain is compared
            // with those at 0.36 and 0.44. Where a volume limit cuts in, the two sides can then
            // differ.
            key.inSlope = (gain(x) - gain(0.9f * x)) / (0.1f * x);
            key.outSlope = (gain(1.1f * x) - gain(x)) / (0.1f * x);
            curve.AddKey(key);
        }
    }
    curve.AddKey(KeyframeFloat(maxDistance, gain(maxDistance)));
    // The custom roll-off evaluates at distance / maxDistance, so the key at the maximum has to
    // end up at time 1. This must follow the last AddKey, since the keys are placed by distance.
    if (maxDistance > 0.0f)
        ScaleCurveTime(curve, 1.0f / maxDistance);
}
