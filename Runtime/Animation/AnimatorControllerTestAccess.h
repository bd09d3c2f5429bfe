// Test access to a controller's constant, names and clips, which otherwise only the stored
// form's readers fill.
#pragma once

#include "Runtime/Animation/AnimatorController.h"

struct AnimatorControllerTestAccess
{
    static void SetController(AnimatorController& controller, kinetra::animation::ControllerConstant* constant, uint32_t size)
    {
        controller.m_Controller = constant;
        controller.m_ControllerSize = size;
    }
    static TOSVector& GetTOS(AnimatorController& controller) { return controller.m_TOS; }
    static AnimationClipVector& GetClips(AnimatorController& controller) { return controller.m_AnimationClips; }
    static void SetControllerSize(AnimatorController& controller, uint32_t size) { controller.m_ControllerSize = size; }
    static size_t GetConstantBlockCount(const AnimatorController& controller) { return controller.m_Allocator.GetBlockCount(); }
};
