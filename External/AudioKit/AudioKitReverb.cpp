// Reverbs placed in the scene: where they are, how far they reach and their properties. Each
// plays its properties through an SFX reverb of its own, fed by every channel's send (its
// reverb room level); the listener's place between a reverb's inner and outer radius weighs
// that reverb's return in the mix.
#include "External/AudioKit/AudioKitInternal.h"

#include <cmath>
#include <cstring>

namespace
{
// The properties of a new reverb: no reverb at all.
const FMOD_REVERB_PROPERTIES kReverbOff = { 0, -1, 1.0f, -10000, -10000, 0, 1.0f, 1.0f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 0.0f, 0.0f, 0x33F };
}

namespace AudioKit
{
namespace
{
// How much of a reverb the listener hears: all of it inside the inner radius, none beyond the
// outer one, and a straight blend between.
float ReverbWeight(const ReverbObject& reverb, const FMOD_VECTOR& listener)
{
    const float dx = listener.x - reverb.position.x, dy = listener.y - reverb.position.y, dz = listener.z - reverb.position.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (distance <= reverb.minDistance)
        return 1.0f;
    if (distance >= reverb.maxDistance)
        return 0.0f;
    return (reverb.maxDistance - distance) / (reverb.maxDistance - reverb.minDistance);
}
}

void Kit::MixReverbs(float* out, uint32_t frames)
{
    const size_t samples = (size_t)frames * outputChannels;
    const float* send = reverbSend.Data();
    float* wet = reverbReturn.Data();
    for (ReverbObject* reverb = reverbs; reverb != nullptr; reverb = reverb->next)
    {
        if (!reverb->active || reverb->effect == nullptr)
            continue;
        // Every active reverb runs, so that its tail goes on while the listener walks out.
        memcpy(wet, send, samples * sizeof(float));
        reverb->effect->Process(reverb->parameters, wet, frames, outputChannels);
        const float weight = ReverbWeight(*reverb, listenerPosition);
        if (weight <= 0.0f)
            continue;
        for (size_t i = 0; i < samples; ++i)
            out[i] += weight * wet[i];
    }
}
}

namespace FMOD
{
using namespace AudioKit;

FMOD_RESULT System::createReverb(Reverb** reverb)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (reverb == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *reverb = nullptr;
    ReverbObject* made = New<ReverbObject>();
    if (made == nullptr)
        return FMOD_ERR_MEMORY;
    made->kit = kit;
    made->properties = kReverbOff;
    ReverbPropertiesToSfxParameters(made->properties, made->parameters);
    made->effect = CreateEffect(FMOD_DSP_TYPE_SFXREVERB);
    if (made->effect == nullptr || !kit->PrepareEffect(*made->effect))
    {
        DestroyEffect(made->effect);
        Delete(made);
        return FMOD_ERR_MEMORY;
    }
    made->next = kit->reverbs;
    if (kit->reverbs != nullptr)
        kit->reverbs->previous = made;
    kit->reverbs = made;
    *reverb = made;
    return FMOD_OK;
}

FMOD_RESULT Reverb::release()
{
    ReverbObject* reverb = ReverbOf(this);
    Kit* kit = reverb->kit;
    KitLock lock(kit->lock);
    if (reverb->previous != nullptr)
        reverb->previous->next = reverb->next;
    else if (kit->reverbs == reverb)
        kit->reverbs = reverb->next;
    if (reverb->next != nullptr)
        reverb->next->previous = reverb->previous;
    DestroyEffect(reverb->effect);
    Delete(reverb);
    return FMOD_OK;
}

FMOD_RESULT Reverb::set3DAttributes(const FMOD_VECTOR* position, float mindistance, float maxdistance)
{
    ReverbObject* reverb = ReverbOf(this);
    KitLock lock(reverb->kit->lock);
    if (!(mindistance >= 0.0f) || !(maxdistance >= mindistance))
        return FMOD_ERR_INVALID_PARAM;
    if (position != nullptr)
        reverb->position = *position;
    reverb->minDistance = mindistance;
    reverb->maxDistance = maxdistance;
    return FMOD_OK;
}

FMOD_RESULT Reverb::get3DAttributes(FMOD_VECTOR* position, float* mindistance, float* maxdistance)
{
    ReverbObject* reverb = ReverbOf(this);
    KitLock lock(reverb->kit->lock);
    Put(position, reverb->position);
    Put(mindistance, reverb->minDistance);
    Put(maxdistance, reverb->maxDistance);
    return FMOD_OK;
}

FMOD_RESULT Reverb::setProperties(const FMOD_REVERB_PROPERTIES* properties)
{
    ReverbObject* reverb = ReverbOf(this);
    KitLock lock(reverb->kit->lock);
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    reverb->properties = *properties;
    ReverbPropertiesToSfxParameters(reverb->properties, reverb->parameters);
    return FMOD_OK;
}

FMOD_RESULT Reverb::getProperties(FMOD_REVERB_PROPERTIES* properties)
{
    ReverbObject* reverb = ReverbOf(this);
    KitLock lock(reverb->kit->lock);
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *properties = reverb->properties;
    return FMOD_OK;
}

FMOD_RESULT Reverb::setActive(bool active)
{
    ReverbObject* reverb = ReverbOf(this);
    KitLock lock(reverb->kit->lock);
    reverb->active = active;
    return FMOD_OK;
}

FMOD_RESULT Reverb::getActive(bool* active)
{
    ReverbObject* reverb = ReverbOf(this);
    KitLock lock(reverb->kit->lock);
    if (active == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *active = reverb->active;
    return FMOD_OK;
}

FMOD_RESULT Reverb::setUserData(void* userdata)
{
    ReverbObject* reverb = ReverbOf(this);
    KitLock lock(reverb->kit->lock);
    reverb->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Reverb::getUserData(void** userdata)
{
    ReverbObject* reverb = ReverbOf(this);
    KitLock lock(reverb->kit->lock);
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = reverb->userData;
    return FMOD_OK;
}
}
