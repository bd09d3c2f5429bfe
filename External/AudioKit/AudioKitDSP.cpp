// DSP units: custom units whose read callback processes the sound that passes them (the
// engine's script filters), and units by type, which keep their parameters and process the
// sound through their effect (AudioKitEffects.cpp); the types without one pass it unchanged.
#include "External/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Makes DSP units, keeps their settings and takes them out of the sound again. A custom unit
// carries the caller's description and callbacks; a typed unit takes its parameters from the table
// below and may have an effect object. Both kinds join the kit's list only once they are complete,
// so a failed creation leaves nothing to unlink. Later a unit either sits in one group's chain or
// plays in a slot, and remove ends both states without destroying it. release goes through remove
// first, then frees what the unit holds.
struct DspTypeDefaults
{
    FMOD_DSP_TYPE type;
    int count;
    // Entries a row does not list are zero by aggregate initialisation, so copying the whole array
    // also clears the parameters past count.
    float values[AudioKit::DspObject::kMaxParameters];
};

// Each typed unit's parameters and their values when it is made.
const DspTypeDefaults kDspTypeDefaults[] = {
    { FMOD_DSP_TYPE_OSCILLATOR, 2, { 0.0f, 220.0f } },
    { FMOD_DSP_TYPE_LOWPASS, 2, { 5000.0f, 1.0f } },
    { FMOD_DSP_TYPE_ITLOWPASS, 2, { 5000.0f, 1.0f } },
    { FMOD_DSP_TYPE_HIGHPASS, 2, { 5000.0f, 1.0f } },
    { FMOD_DSP_TYPE_ECHO, 5, { 500.0f, 0.5f, 0.0f, 1.0f, 1.0f } },
    { FMOD_DSP_TYPE_FLANGE, 4, { 0.45f, 0.55f, 1.0f, 0.1f } },
    { FMOD_DSP_TYPE_DISTORTION, 1, { 0.5f } },
    { FMOD_DSP_TYPE_NORMALIZE, 3, { 5000.0f, 0.1f, 20.0f } },
    { FMOD_DSP_TYPE_PARAMEQ, 3, { 8000.0f, 1.0f, 1.0f } },
    { FMOD_DSP_TYPE_PITCHSHIFT, 4, { 1.0f, 1024.0f, 4.0f, 0.0f } },
    { FMOD_DSP_TYPE_CHORUS, 8, { 0.5f, 0.5f, 0.5f, 0.5f, 40.0f, 0.8f, 0.03f, 0.0f } },
    { FMOD_DSP_TYPE_REVERB, 6, { 0.5f, 0.5f, 0.66f, 0.0f, 1.0f, 0.0f } },
    { FMOD_DSP_TYPE_ITECHO, 5, { 50.0f, 50.0f, 500.0f, 500.0f, 0.0f } },
    { FMOD_DSP_TYPE_COMPRESSOR, 4, { 0.0f, 50.0f, 50.0f, 0.0f } },
    { FMOD_DSP_TYPE_SFXREVERB, 14, { 0.0f, -10000.0f, 0.0f, 1.0f, 0.5f, -10000.0f, 0.02f, 0.0f, 0.04f, 100.0f, 100.0f, 5000.0f, 0.0f, 250.0f } },
    { FMOD_DSP_TYPE_LOWPASS_SIMPLE, 1, { 5000.0f } },
    { FMOD_DSP_TYPE_DELAY, 2, { 0.0f, 10.0f } },
    { FMOD_DSP_TYPE_TREMOLO, 2, { 5.0f, 1.0f } },
};

// Inserts at the front of the kit's list. The caller must hold the kit's lock, as both creation
// functions do.
void LinkDsp(AudioKit::Kit& kit, AudioKit::DspObject& dsp)
{
    dsp.next = kit.dsps;
    if (kit.dsps != nullptr)
        kit.dsps->previous = &dsp;
    kit.dsps = &dsp;
}
}

namespace AudioKit
{
// Before the kit is initialised outputChannels is not used; the count is worked out from the
// chosen speaker mode instead, so an effect can be prepared early.
bool Kit::PrepareEffect(Effect& effect) const
{
    return effect.Prepare(sampleRate, initialised ? outputChannels : SpeakerModeChannels(speakerMode, softwareOutputChannels));
}
}

namespace FMOD
{
using namespace AudioKit;

FMOD_RESULT System::createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    // Zero channels is accepted; a negative count or one above the kit's output limit is not.
    if (description == nullptr || dsp == nullptr || description->channels < 0 || description->channels > kMaxOutputChannels)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = nullptr;
    DspObject* unit = New<DspObject>();
    if (unit == nullptr)
        return FMOD_ERR_MEMORY;
    unit->kit = kit;
    unit->custom = true;
    // The description is stored by value, so the caller's structure is not needed after this call,
    // though the callbacks it names are.
    unit->description = *description;
    unit->userData = description->userdata;
    // The callbacks see the user data through plugindata. setUserData changes the unit's own copy
    // and leaves this one as it is.
    unit->state.plugindata = description->userdata;
    // The cast goes through FMOD::DSP first, so the C handle holds the address of that base, which
    // is what a callback gets when it casts the handle back.
    unit->state.instance = reinterpret_cast<FMOD_DSP*>(static_cast<FMOD::DSP*>(unit));
    // The create callback runs with the kit's lock held and before the unit is listed. If it
    // fails, its error is passed on and the release callback is not run.
    if (description->create != nullptr)
    {
        const FMOD_RESULT result = description->create(&unit->state);
        if (result != FMOD_OK)
        {
            Delete(unit);
            return result;
        }
    }
    LinkDsp(*kit, *unit);
    *dsp = unit;
    return FMOD_OK;
}

FMOD_RESULT System::createDSPByType(FMOD_DSP_TYPE type, DSP** dsp)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = nullptr;
    const DspTypeDefaults* defaults = nullptr;
    // The search has no early exit, so a later row would win over an earlier one of the same type;
    // the types in the table are all different.
    for (const DspTypeDefaults& entry : kDspTypeDefaults)
        if (entry.type == type)
            defaults = &entry;
    if (defaults == nullptr)
        return FMOD_ERR_UNSUPPORTED;
    DspObject* unit = New<DspObject>();
    if (unit == nullptr)
        return FMOD_ERR_MEMORY;
    unit->kit = kit;
    unit->type = type;
    unit->parameterCount = defaults->count;
    memcpy(unit->parameters, defaults->values, sizeof(unit->parameters));
    unit->effect = CreateEffect(type);
    // A type without an effect object is fine and skips preparation. If preparing fails, the
    // effect has to be destroyed before the unit that points to it.
    if (unit->effect != nullptr && !kit->PrepareEffect(*unit->effect))
    {
        DestroyEffect(unit->effect);
        Delete(unit);
        return FMOD_ERR_MEMORY;
    }
    unit->state.instance = reinterpret_cast<FMOD_DSP*>(static_cast<FMOD::DSP*>(unit));
    LinkDsp(*kit, *unit);
    *dsp = unit;
    return FMOD_OK;
}

// The order matters: the unit leaves its chain or slot first, so that it is out of use when its
// release callback runs and its effect is destroyed. The unit's memory goes last.
FMOD_RESULT DSP::release()
{
    DspObject* unit = DspOf(this);
    Kit* kit = unit->kit;
    KitLock lock(kit->lock);
    // A head is part of its group's memory and goes with it.
    if (unit->headOf != nullptr)
        return FMOD_ERR_INVALID_PARAM;
    remove();
    if (unit->custom && unit->description.release != nullptr)
        unit->description.release(&unit->state);
    DestroyEffect(unit->effect);
    if (unit->previous != nullptr)
        unit->previous->next = unit->next;
    else if (kit->dsps == unit)
        kit->dsps = unit->next;
    if (unit->next != nullptr)
        unit->next->previous = unit->previous;
    Delete(unit);
    return FMOD_OK;
}

FMOD_RESULT DSP::getSystemObject(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = DspOf(this)->kit;
    return FMOD_OK;
}

// Takes the unit out of the sound but leaves it alive and in the kit's list, so it can be added to
// a chain again. A unit that is in use nowhere succeeds without change.
FMOD_RESULT DSP::remove()
{
    DspObject* unit = DspOf(this);
    Kit* kit = unit->kit;
    KitLock lock(kit->lock);
    if (unit->headOf != nullptr)
        return FMOD_ERR_DSP_CONNECTION;
    if (unit->chainOwner != nullptr)
    {
        KitArray<DspObject*>& chain = unit->chainOwner->chain;
        // The qualified name picks the standard algorithm, not this method. The other units keep
        // their order, and so their order of processing.
        chain.erase(std::remove(chain.begin(), chain.end(), unit), chain.end());
        unit->chainOwner = nullptr;
    }
    if (unit->playingSlot >= 0)
        kit->EndSlot(unit->playingSlot);
    return FMOD_OK;
}

// A unit has no separate input and output connections, so either flag removes it entirely. For a
// group's head, outputs silences the group until addGroup reconnects it, and inputs alone does
// nothing.
FMOD_RESULT DSP::disconnectAll(bool inputs, bool outputs)
{
    DspObject* unit = DspOf(this);
    KitLock lock(unit->kit->lock);
    if (unit->headOf != nullptr)
    {
        // A group's head without outputs takes its group out of the mix.
        if (outputs)
            unit->headOf->outputConnected = false;
        return FMOD_OK;
    }
    if (inputs || outputs)
        return remove();
    return FMOD_OK;
}

// Bypass and active are separate flags; setting one leaves the other as it was.
FMOD_RESULT DSP::setBypass(bool bypass)
{
    DspObject* unit = DspOf(this);
    KitLock lock(unit->kit->lock);
    unit->bypass = bypass;
    return FMOD_OK;
}

FMOD_RESULT DSP::getBypass(bool* bypass)
{
    DspObject* unit = DspOf(this);
    KitLock lock(unit->kit->lock);
    if (bypass == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *bypass = unit->bypass;
    return FMOD_OK;
}

FMOD_RESULT DSP::setActive(bool active)
{
    DspObject* unit = DspOf(this);
    KitLock lock(unit->kit->lock);
    unit->active = active;
    return FMOD_OK;
}

FMOD_RESULT DSP::getActive(bool* active)
{
    DspObject* unit = DspOf(this);
    KitLock lock(unit->kit->lock);
    if (active == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *active = unit->active;
    return FMOD_OK;
}

// createDSP does not set the type, so a custom unit reports the value the field was constructed
// with.
FMOD_RESULT DSP::getType(FMOD_DSP_TYPE* type)
{
    DspObject* unit = DspOf(this);
    KitLock lock(unit->kit->lock);
    if (type == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *type = unit->type;
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumParameters(int* numparams)
{
    DspObject* unit = DspOf(this);
    KitLock lock(unit->kit->lock);
    if (numparams == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *numparams = unit->parameterCount;
    return FMOD_OK;
}

// Infinity and NaN get an error of their own and leave the old value in place. No range is applied
// to finite values here.
FMOD_RESULT DSP::setParameter(int index, float value)
{
    DspObject* unit = DspOf(this);
    KitLock lock(unit->kit->lock);
    if (index < 0 || index >= unit->parameterCount)
        return FMOD_ERR_INVALID_PARAM;
    if (!std::isfinite(value))
        return FMOD_ERR_INVALID_FLOAT;
    unit->parameters[index] = value;
    return FMOD_OK;
}

FMOD_RESULT DSP::getParameter(int index, float* value, char* valuestr, int valuestrlen)
{
    DspObject* unit = DspOf(this);
    KitLock lock(unit->kit->lock);
    if (index < 0 || index >= unit->parameterCount)
        return FMOD_ERR_INVALID_PARAM;
    Put(value, unit->parameters[index]);
    // Two decimals are written, cut to the buffer: 5000 becomes "5000.00", or "5000" when
    // valuestrlen is 5, as the terminator takes one place.
    if (valuestr != nullptr && valuestrlen > 0)
        snprintf(valuestr, (size_t)valuestrlen, "%.2f", unit->parameters[index]);
    return FMOD_OK;
}

FMOD_RESULT DSP::setUserData(void* userdata)
{
    DspObject* unit = DspOf(this);
    KitLock lock(unit->kit->lock);
    unit->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT DSP::getUserData(void** userdata)
{
    DspObject* unit = DspOf(this);
    KitLock lock(unit->kit->lock);
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = unit->userData;
    return FMOD_OK;
}
}
