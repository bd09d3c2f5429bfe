// Test support for the legacy Animation component: every class initialised (so the animation
// manager exists), the curve binder, a time manager stepping 0.1 s a frame, the world playing,
// and clips built in code whose transform curves hold given values.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Modules/ModuleRegistration.h"

class LegacyAnimationFixture : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        AnimationBinder::StaticInitialize();
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
        GetTimeManager().SetCaptureFramerate(10);
        m_WasWorldPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
        m_Root = MakeTransform("Root", Vector3f::zero);
        m_Arm = MakeTransform("Arm", Vector3f::zero, m_Root);
    }
    void TearDown() override
    {
        DestroyCreatedObjects();
        SetIsWorldPlaying(m_WasWorldPlaying);
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kTimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        AnimationBinder::StaticDestroy();
        GameObjectFixture::TearDown();
    }

    // A legacy clip over (0, length) whose position curve at path goes from `from` to `to`.
    AnimationClip* MakeClip(const char* name, float length, Vector3f from, Vector3f to, const char* path = "Arm", int wrapMode = 0)
    {
        AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
        clip->Reset();
        clip->SetName(name);
        clip->SetWrapMode(wrapMode);
        AddPosition(*clip, path, length, from, to);
        return clip;
    }
    // Two keys with flat slopes, at 0 and at length.
    template<class T>
    static AnimationCurveTpl<T> TwoKeys(float length, const T& from, const T& to)
    {
        AnimationCurveTpl<T> curve;
        const KeyframeTpl<T> keys[] = { KeyframeTpl<T>(0.0f, from), KeyframeTpl<T>(length, to) };
        curve.Assign(keys, keys + 2);
        return curve;
    }
    static void AddPosition(AnimationClip& clip, const char* path, float length, Vector3f from, Vector3f to)
    {
        clip.AddPositionCurve(TwoKeys(length, from, to), path);
        clip.ClipWasModified(false);
    }
    static void AddRotation(AnimationClip& clip, const char* path, float length, Quaternionf from, Quaternionf to)
    {
        clip.AddRotationCurve(TwoKeys(length, from, to), path);
        clip.ClipWasModified(false);
    }
    // A clip whose position at path stays at value.
    AnimationClip* MakeConstantClip(const char* name, float x, const char* path = "Arm")
    {
        return MakeClip(name, 1.0f, Vector3f(x, 0, 0), Vector3f(x, 0, 0), path);
    }

    // A component on the root with the clips, woken as a created one; it plays nothing by itself.
    Animation* MakeAnimation(std::initializer_list<AnimationClip*> clips, Transform* on = nullptr)
    {
        Animation* animation = Make<Animation>(kAnimationClassID);
        animation->Reset();
        animation->SetPlayAutomatically(false);
        Animation::Animations list;
        for (AnimationClip* clip : clips)
            list.push_back(PPtr<AnimationClip>(clip));
        animation->SetClips(list);
        (on != nullptr ? on : m_Root)->GetGameObjectPtr()->AddComponentInternal(animation);
        animation->AwakeFromLoad(kAwakeCreatedOrInstantiated);
        return animation;
    }

    static AnimationState& State(Animation& animation, const char* name)
    {
        AnimationState* state = animation.GetState(KorvaStr(name));
        EXPECT_NE(state, nullptr) << name;
        return *state;
    }
    // Enabled at a weight and layer, as a script sets them.
    static AnimationState& Playing(Animation& animation, const char* name, float weight, int layer = 0)
    {
        AnimationState& state = State(animation, name);
        state.SetEnabled(true);
        state.SetWeight(weight);
        state.SetLayer(layer);
        return state;
    }

    static void AdvanceFrames(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            GetTimeManager().Update();
    }

    Transform* m_Root = nullptr;
    Transform* m_Arm = nullptr;
    bool m_WasWorldPlaying = true;
};
