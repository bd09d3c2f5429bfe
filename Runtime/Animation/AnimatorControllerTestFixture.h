// Test support for the controller assets: test access to a controller's constant, controllers
// made with the Kinetra Create functions, clips with a muscle clip, and users that record the
// notices they are sent.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipTestAccess.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorControllerTestAccess.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

namespace ControllerTest
{
// Every notice a recording user got, in order: the receiving object.
inline std::vector<const void*>& Notices()
{
    static std::vector<const void*> notices;
    return notices;
}

inline void RecordNotice(void* receiver, int, MessageData&)
{
    Notices().push_back(receiver);
}

class Fixture : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        Notices().clear();
        GameObjectFixture::SetUp();
    }
    void TearDown() override
    {
        m_Nodes.clear();
        GameObjectFixture::TearDown();
    }
    void RegisterHandlers() override
    {
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kDidModifyAnimatorController, &RecordNotice, kMessageParamNone);
    }

    // A user of the controller, as an Animator links itself.
    ProbeComponent* AddUser(RuntimeAnimatorController& controller)
    {
        ProbeComponent* probe = Make<ProbeComponent>(ProbeComponent::kTestClassID);
        m_Nodes.push_back(std::make_unique<UserListNode>(probe));
        controller.GetObjectUsers().AddUser(*m_Nodes.back());
        return probe;
    }
    UserListNode& NodeOf(size_t user) { return *m_Nodes[user]; }

    // A clip with an empty muscle clip, which is all a binding set needs.
    AnimationClip* MakeClip(const char* name)
    {
        AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
        clip->SetName(name);
        AnimationClipTestAccess::GiveMuscleClip(*clip, {});
        return clip;
    }

    // One layer whose machine has one single-clip state per clip.
    kinetra::animation::ControllerConstant* SimpleConstant(uint32_t clipCount)
    {
        std::vector<kinetra::statemachine::StateConstant*> states;
        for (uint32_t s = 0; s < clipCount; ++s)
        {
            kinetra::animation::BlendTreeConstant* tree = kinetra::animation::CreateBlendTreeConstant(s, m_Allocator);
            states.push_back(kinetra::statemachine::CreateStateConstant(nullptr, 0, 1.0f, true, false, 0.0f, &tree, 1, 100 + s, 200 + s, 0, false, m_Allocator));
        }
        kinetra::animation::LayerConstant* layer = kinetra::animation::CreateLayerConstant(0, 0, m_Allocator);
        layer->m_DefaultWeight = 1.0f;
        kinetra::statemachine::StateMachineConstant* machine = kinetra::statemachine::CreateStateMachineConstant(states.data(), (uint32_t)states.size(), 0, nullptr, 0, 1, m_Allocator);
        kinetra::ValueArrayConstant* values = kinetra::CreateValueArrayConstant(kinetra::kFloatType, 0, m_Allocator);
        return kinetra::animation::CreateControllerConstant(1, &layer, 1, &machine, values, kinetra::CreateValueArray(values, m_Allocator), m_Allocator);
    }

    // A woken controller over the clips.
    AnimatorController* MakeController(const std::vector<AnimationClip*>& clips)
    {
        AnimatorController* controller = Make<AnimatorController>(kAnimatorControllerClassID);
        controller->SetName("Controller");
        AnimatorControllerTestAccess::SetController(*controller, SimpleConstant((uint32_t)clips.size()), 0);
        for (AnimationClip* clip : clips)
            AnimatorControllerTestAccess::GetClips(*controller).push_back(PPtr<AnimationClip>(clip));
        controller->AwakeFromLoad(kAwakeLoadedFromDisk);
        return controller;
    }

    kinetra::memory::ChainedAllocator m_Allocator { 1 << 16 };
    std::vector<std::unique_ptr<UserListNode> > m_Nodes;
};
}
