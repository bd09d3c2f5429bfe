// Test and benchmark support: the per-instance records the animator makes for one animated
// object once its avatar and controller are bound, made and linked in the animator's order, and
// one frame of its first job.
#pragma once

#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/avatarevaluation.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/memory/allocator.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

namespace kinetra_test
{
struct AvatarInstance
{
    kinetra::animation::AvatarInput* m_Input = nullptr;
    kinetra::animation::AvatarOutput* m_Output = nullptr;
    kinetra::animation::AvatarMemory* m_Memory = nullptr;
    kinetra::animation::AvatarWorkspace* m_Workspace = nullptr;
    kinetra::animation::ControllerMemory* m_ControllerMemory = nullptr;
    kinetra::animation::ControllerWorkspace* m_ControllerWorkspace = nullptr;
    kinetra::animation::AnimationSetMemory* m_SetMemory = nullptr;

    // The avatar's records, then the controller's, linked; false when one could not be made.
    bool Create(const kinetra::animation::ControllerBindingConstant& binding, kinetra::memory::Allocator& allocator)
    {
        using namespace kinetra::animation;
        const AvatarConstant* avatar = binding.m_Avatar;
        const ControllerConstant* controller = binding.m_Controller;
        m_Memory = CreateAvatarMemory(avatar, allocator);
        m_Input = CreateAvatarInput(avatar, allocator);
        m_Workspace = CreateAvatarWorkspace(avatar, allocator);
        m_Output = CreateAvatarOutput(avatar, false, allocator);
        m_ControllerMemory = CreateControllerMemory(controller, avatar, binding.m_AnimationSet, binding.m_DynamicValuesConstant, allocator);
        m_SetMemory = CreateAnimationSetMemory(binding.m_AnimationSet, false, allocator);
        m_ControllerWorkspace = CreateControllerWorkspace(controller, avatar, binding.m_AnimationSet, binding.m_DynamicValuesConstant, allocator);
        if (!m_Memory || !m_Input || !m_Workspace || !m_Output || !m_ControllerMemory || !m_SetMemory || !m_ControllerWorkspace)
            return false;
        m_Memory->m_ControllerMemory = m_ControllerMemory;
        m_Workspace->m_ControllerWorkspace = m_ControllerWorkspace;
        m_Output->m_DynamicValuesOutput = kinetra::CreateValueArray(binding.m_DynamicValuesConstant, allocator);
        m_Input->m_GotoStateInfos = allocator.ConstructArray<kinetra::statemachine::GotoStateInfo>(controller->m_LayerCount, 4);
        UpdateLeafNodeDuration(*controller, *binding.m_AnimationSet, *m_ControllerMemory);
        return m_Output->m_DynamicValuesOutput != nullptr && m_Input->m_GotoStateInfos != nullptr;
    }

    // The state machines and layers; the caller's part, clearing the first evaluation flag after a
    // completed frame, included.
    void Frame(const kinetra::animation::ControllerBindingConstant& binding, float deltaTime)
    {
        m_Input->m_DeltaTime = deltaTime;
        kinetra::animation::EvaluateAvatarSM(binding.m_Avatar, m_Input, m_Output, m_Memory, m_Workspace, binding.m_Controller);
        kinetra::animation::EvaluateAvatarLayers(&binding, m_Input, m_Output, m_Memory, m_Workspace, m_SetMemory);
        m_Memory->m_FirstEval = false;
    }
};
}
