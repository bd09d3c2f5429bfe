// AnimationEvent: a clip's call of a script function at a time, with one parameter of each kind
// the function may take, its stored form, and FireEvent, which calls the function on every
// script component of the animated game object.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Serialize/SerializeUtility.h"

class AnimationState;
namespace Korva { class Component; }

struct AnimationEvent
{
    float time = 0.0f;
    KorvaStr functionName;
    KorvaStr data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    // Also given to enum parameters.
    int32_t intParameter = 0;
    // Stored and open to scripts; firing does not read it.
    int32_t messageOptions = 0;
    // The legacy state firing the event, only while its function runs; never stored.
    AnimationState* stateSender = nullptr;

    DECLARE_SERIALIZE(AnimationEvent)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(functionName);
        TRANSFER(data);
        TRANSFER(objectReferenceParameter);
        TRANSFER(floatParameter);
        TRANSFER(intParameter);
        TRANSFER(messageOptions);
    }
};

// Calls the event's function on every script component of the source's game object that has a
// method of that name, in component order, each with the parameter its signature asks for.
// False when the game object is not active in the hierarchy (nothing is called).
bool FireEvent(const AnimationEvent& event, AnimationState* state, Korva::Component& source);

// The script event object lent to the event function running now, or null.
MonoObject* GetManagedAnimationEvent();
