// Test support for the Animator: animated game objects with an Animator, controllers of one to
// three layers made with the Kinetra Create functions (each layer its own machine and clip),
// generic and humanoid avatars (the humanoid built by the avatar builder from the synthetic
// T-pose hierarchy), and probes that record the animator messages they get, in order.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerTestFixture.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/AvatarConstantTestUtility.h"
#include "Runtime/Animation/HumanDescriptionTestUtility.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Tools/DataFolderBuilder/AnimationClipFixtures.h"

namespace AnimatorTest
{
// One animator message a probe got: the message, the probe's game object name and the int
// parameter (layer of "OnAnimatorIK").
struct Received
{
    std::string message;
    std::string object;
    int value;
    bool operator==(const Received&) const = default;
};

inline std::vector<Received>& Log()
{
    static std::vector<Received> log;
    return log;
}

// Run inside a handler, after it is logged; a test sets them to act from a callback.
inline std::function<void(ProbeComponent&, const std::string&, int)>& OnMessage()
{
    static std::function<void(ProbeComponent&, const std::string&, int)> action;
    return action;
}

inline void RecordAnimatorMessage(ProbeComponent& probe, const char* message, int value)
{
    Log().push_back(Received { message, probe.GetName(), value });
    if (OnMessage())
        OnMessage()(probe, message, value);
}

inline void OnAnimatorMoveHandler(void* receiver, int, MessageData&)
{
    RecordAnimatorMessage(Korva::MessageReceiver<ProbeComponent>(receiver), "OnAnimatorMove", 0);
}

inline void OnAnimatorIKHandler(void* receiver, int, MessageData& data)
{
    RecordAnimatorMessage(Korva::MessageReceiver<ProbeComponent>(receiver), "OnAnimatorIK", (int)data.data);
}

// Stands for a body: applies the motion when its probe is told to.
inline bool& ProbeAppliesRootMotion()
{
    static bool applies = false;
    return applies;
}

inline void OnAnimatorMoveBuiltinHandler(void* receiver, int, MessageData& data)
{
    RecordAnimatorMessage(Korva::MessageReceiver<ProbeComponent>(receiver), "OnAnimatorMoveBuiltin", 0);
    if (RootMotionData* motion = data.GetPointer<RootMotionData>())
        if (ProbeAppliesRootMotion())
            motion->didApply = true;
}

class AnimatorFixture : public ControllerTest::Fixture
{
protected:
    void SetUp() override
    {
        Log().clear();
        OnMessage() = nullptr;
        ProbeAppliesRootMotion() = false;
        ControllerTest::Fixture::SetUp();
        ManagerContextInitializeClasses();
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(GetManagerContext().m_ManagerClassIDs[ManagerContext::kTimeManager]));
    }
    void TearDown() override
    {
        OnMessage() = nullptr;
        DestroyCreatedObjects();
        if (Object* manager = GetManagerPtrFromContext(ManagerContext::kTimeManager))
            DestroySingleObject(manager);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        ControllerTest::Fixture::TearDown();
    }
    void RegisterHandlers() override
    {
        ControllerTest::Fixture::RegisterHandlers();
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kAnimatorMove, &OnAnimatorMoveHandler, kMessageParamNone);
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kAnimatorIK, &OnAnimatorIKHandler, kMessageParamInt);
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kAnimatorMoveBuiltin, &OnAnimatorMoveBuiltinHandler,
            kAnimatorMoveBuiltin.parameterType);
    }

    Transform* Node(const char* name, Transform* parent = nullptr, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        return MakeTransform(name, position, parent);
    }

    // Reset and added to the transform's game object, which wakes it.
    Animator* AddAnimator(Transform& transform, RuntimeAnimatorController* controller = nullptr, Avatar* avatar = nullptr, bool animatePhysics = false)
    {
        Animator* animator = Make<Animator>(kAnimatorClassID);
        animator->Reset();
        animator->SetAvatar(avatar);
        animator->SetRuntimeAnimatorController(controller);
        animator->SetAnimatePhysics(animatePhysics);
        transform.GetGameObjectPtr()->AddComponentInternal(animator);
        return animator;
    }

    // A probe that asks for the given messages (kSupportsOnAnimatorMove, kSupportsOnAnimatorIK).
    ProbeComponent* AddProbe(Transform& transform, uint32_t wanted)
    {
        ProbeComponent* probe = Make<ProbeComponent>(ProbeComponent::kTestClassID);
        probe->wantedMessages = wanted;
        transform.GetGameObjectPtr()->AddComponentInternal(probe);
        return probe;
    }

    // A one-second clip of generic curves and one event, at 0.5 s.
    AnimationClip* MakeSampleClip(const char* name = "Walk")
    {
        AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
        clip->SetName(name);
        FillSampleAnimatorClip(*clip);
        return clip;
    }

    // A controller of layerCount layers, layer l playing clip l in a machine of its own; ikLayers
    // has bit l set for the layers whose IK pass is on.
    AnimatorController* MakeLayeredController(uint32_t layerCount, uint32_t ikLayers = 0)
    {
        using namespace kinetra;
        std::vector<animation::LayerConstant*> layers;
        std::vector<statemachine::StateMachineConstant*> machines;
        for (uint32_t l = 0; l < layerCount; ++l)
        {
            animation::BlendTreeConstant* tree = animation::CreateBlendTreeConstant(0, m_Allocator);
            statemachine::StateConstant* state = statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, false, 0.0f, &tree, 1, 300 + l, 400 + l, 0, true, m_Allocator);
            machines.push_back(statemachine::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, m_Allocator));
            animation::LayerConstant* layer = animation::CreateLayerConstant(l, 0, m_Allocator);
            layer->m_DefaultWeight = 1.0f;
            layer->m_IKPass = (ikLayers >> l & 1u) != 0;
            layers.push_back(layer);
        }
        ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 0, m_Allocator);
        animation::ControllerConstant* constant = animation::CreateControllerConstant(layerCount, layers.data(), layerCount, machines.data(), values,
            CreateValueArray(values, m_Allocator), m_Allocator);
        AnimatorController* controller = Make<AnimatorController>(kAnimatorControllerClassID);
        controller->SetName("Layered");
        AnimatorControllerTestAccess::SetController(*controller, constant, 0);
        for (uint32_t l = 0; l < layerCount; ++l)
            AnimatorControllerTestAccess::GetClips(*controller).push_back(PPtr<AnimationClip>(MakeSampleClip("Clip")));
        controller->AwakeFromLoad(kAwakeLoadedFromDisk);
        return controller;
    }

    // The generic avatar of nodes Hips, Hips/Spine, Hips/Spine/Chest, with root motion on Hips.
    Avatar* MakeGenericAvatar(bool rootMotion = true)
    {
        avatarasset::GenericConstant source(rootMotion);
        Avatar* avatar = Make<Avatar>(kAvatarClassID);
        avatar->SetName("Crate");
        avatar->SetAsset(source.constant, source.names);
        return avatar;
    }
    // The hierarchy the generic avatar names, under root.
    void AddGenericBones(Transform& root)
    {
        Node("Chest", Node("Spine", Node("Hips", &root)));
    }

    // The synthetic T-pose humanoid as a hierarchy under a top object of that name, and an avatar
    // built from it.
    Transform* MakeHumanoid(const char* topName, Avatar*& avatar)
    {
        const humantest::Humanoid reference;
        HumanDescription description;
        std::vector<Transform*> nodes;
        for (int32_t i = 0; i < reference.NodeCount(); ++i)
        {
            const math::float4 p = reference.m_GlobalRest->m_X[i].t;
            const int32_t parent = reference.m_Skeleton->m_Node[i].m_ParentId;
            nodes.push_back(Node(i == 0 ? topName : reference.m_Names[(size_t)i].c_str(), parent == -1 ? nullptr : nodes[(size_t)parent], Vector3f(p.x, p.y, p.z)));
            humandescriptiontest::AppendSkeletonBone(description, *nodes.back());
        }
        humandescriptiontest::AppendHumanBones(description, reference, false);
        avatar = Make<Avatar>(kAvatarClassID);
        avatar->SetName("Hero");
        const AvatarBuilder::Options options { AvatarBuilder::kHumanoid, false, true };
        EXPECT_EQ("", std::string(AvatarBuilder::BuildAvatar(*avatar, *nodes[0]->GetGameObject(), description, options).c_str()));
        return nodes[0];
    }

    static kinetra::animation::ControllerWorkspace& ControllerWorkspaceOf(Animator& animator)
    {
        return *animator.GetDataSet().m_AvatarWorkspace->m_ControllerWorkspace;
    }
    // The clip time of the animator's first evaluated clip, -1 before any.
    static float ClipTime(Animator& animator)
    {
        if (!animator.IsInitialize())
            return -1.0f;
        const kinetra::animation::ControllerWorkspace& workspace = ControllerWorkspaceOf(animator);
        return workspace.m_ClipInfoCount > 0 ? workspace.m_ClipInfoArray[0].m_Time : -1.0f;
    }
};
}
