// The records of one controller layer in an Animator's data set, looked up with every index
// checked: shared by the parameter and state queries and by target matching.
#pragma once

#include <cstdint>

#include "Runtime/Animation/Animator.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

// Null members for a layer outside the controller or one whose machine index names none.
struct AnimatorLayerRefs
{
    const kinetra::animation::LayerConstant* layer = nullptr;
    const kinetra::statemachine::StateMachineConstant* machine = nullptr;
    kinetra::statemachine::StateMachineMemory* memory = nullptr;
    uint32_t machineIndex = 0;
};

// The set must be initialised.
inline AnimatorLayerRefs GetAnimatorLayerRefs(const KinetraDataSet& set, int layerIndex)
{
    AnimatorLayerRefs refs;
    const kinetra::animation::ControllerConstant& controller = *set.m_ControllerConstant;
    if (layerIndex < 0 || (uint32_t)layerIndex >= controller.m_LayerCount)
        return refs;
    const kinetra::animation::LayerConstant* layer = controller.m_LayerArray[(size_t)layerIndex].Get();
    const uint32_t machineIndex = layer->m_StateMachineIndex;
    if (machineIndex >= controller.m_StateMachineCount || machineIndex >= set.m_ControllerMemory->m_StateMachineCount)
        return refs;
    refs.layer = layer;
    refs.machine = controller.m_StateMachineArray[machineIndex].Get();
    refs.memory = set.m_ControllerMemory->m_StateMachineMemory[machineIndex].Get();
    refs.machineIndex = machineIndex;
    return refs;
}

// The current state's index, or with current false the next one while in transition; false
// when there is none or it lies past the machine's states.
inline bool SelectAnimatorStateIndex(const AnimatorLayerRefs& refs, bool current, uint32_t& index)
{
    if (current)
        index = refs.memory->m_CurrentStateIndex;
    else if (refs.memory->m_InTransition)
        index = refs.memory->m_NextStateIndex;
    else
        return false;
    return index < refs.memory->m_StateMemoryCount && index < refs.machine->m_StateConstantCount;
}
