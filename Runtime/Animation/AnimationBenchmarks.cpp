// One frame of 100 legacy Animation components, each blending two states of 60 curves (20
// bones × position, rotation, scale) through UpdateAnimation, beside the same curves evaluated
// and blended with the same weights by a plain loop into the same transforms through their
// setters; read the pair as a ratio.
#include "Runtime/Animation/Animation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Tests/Framework/BenchmarkIsolation.h"

namespace
{
const int kRigCount = 100;
const int kRigBoneCount = 20;
const int kRigKeyCount = 8;
const float kRigClipLength = 2.0f;

struct BlendedRig
{
    Animation* animation = nullptr;
    AnimationClip* clips[2] = {};
    std::vector<Transform*> bones;
};

AnimationClip* MakeRigClip(int seed)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(kAnimationClipClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    clip->Reset();
    clip->SetName(seed % 2 == 0 ? "Walk" : "Run");
    clip->SetWrapMode(AnimationState::kWrapLoop);
    for (int bone = 0; bone < kRigBoneCount; ++bone)
    {
        const std::string path = "Bone" + std::to_string(bone);
        std::vector<KeyframeTpl<Vector3f>> positions, scales;
        std::vector<KeyframeTpl<Quaternionf>> rotations;
        for (int key = 0; key < kRigKeyCount; ++key)
        {
            const float time = kRigClipLength * (float)key / (float)(kRigKeyCount - 1);
            const float phase = (float)(seed + bone + key) * 0.7f;
            positions.emplace_back(time, Vector3f(std::sin(phase), std::cos(phase), 0.1f * phase));
            scales.emplace_back(time, Vector3f(1.0f + 0.1f * std::sin(phase), 1.0f, 1.0f));
            const float half = 0.5f * phase;
            rotations.emplace_back(time, Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half)));
        }
        AnimationCurveTpl<Vector3f> position, scale;
        AnimationCurveTpl<Quaternionf> rotation;
        position.Assign(positions.data(), positions.data() + positions.size());
        scale.Assign(scales.data(), scales.data() + scales.size());
        rotation.Assign(rotations.data(), rotations.data() + rotations.size());
        clip->AddPositionCurve(position, path.c_str());
        clip->AddRotationCurve(rotation, path.c_str());
        clip->AddScaleCurve(scale, path.c_str());
    }
    clip->ClipWasModified(false);
    return clip;
}

struct BlendedRigs
{
    BenchmarkIsolation::Scope isolation;
    std::vector<BlendedRig> rigs;

    BlendedRigs()
    {
        StartEngineClassesOnce();
        AnimationBinder::StaticInitialize();
        if (GetTimeManagerPtr() == nullptr)
            SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
        isolation.Begin();
        for (int index = 0; index < kRigCount; ++index)
        {
            BlendedRig rig;
            Korva::GameObject* root = MakeActiveGameObjectForTest(Vector3f::zero);
            for (int bone = 0; bone < kRigBoneCount; ++bone)
            {
                Korva::GameObject* child = MakeActiveGameObjectForTest(Vector3f::zero);
                child->SetName(("Bone" + std::to_string(bone)).c_str());
                Transform* transform = child->GetComponentT<Transform>();
                transform->SetParent(root->GetComponentT<Transform>(), 0);
                rig.bones.push_back(transform);
            }
            rig.clips[0] = MakeRigClip(2 * index);
            rig.clips[1] = MakeRigClip(2 * index + 1);
            rig.animation = AddResetComponentForTest<Animation>(*root, kAnimationClassID);
            rig.animation->SetPlayAutomatically(false);
            Animation::Animations clips;
            clips.push_back(PPtr<AnimationClip>(rig.clips[0]));
            clips.push_back(PPtr<AnimationClip>(rig.clips[1]));
            rig.animation->SetClips(clips);
            rig.animation->AwakeFromLoad(kAwakeCreatedOrInstantiated);
            for (const char* name : { "Walk", "Run" })
            {
                AnimationState* state = rig.animation->GetState(KorvaStr(name));
                state->SetEnabled(true);
                state->SetWeight(0.5f);
            }
            rig.animation->UpdateAnimation(GetTimeManager().GetCurTime());
            rigs.push_back(rig);
        }
    }
};

void LegacyAnimationFrame_UpdateAnimation(benchmark::State& state)
{
    BlendedRigs data;
    double time = GetTimeManager().GetCurTime();
    for (auto _ : state)
    {
        time += 1.0 / 60.0;
        for (BlendedRig& rig : data.rigs)
            rig.animation->UpdateAnimation(time);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRigCount * kRigBoneCount * 3 * 2);
}
BENCHMARK(LegacyAnimationFrame_UpdateAnimation)->Unit(benchmark::kMicrosecond);

// The plain loop: both clips' curves at the wrapped time, weights 0.5 and 0.5, rotations along
// the short arc and normalised, each value given to the transform's setter.
void LegacyAnimationFrame_PlainCurveLoop(benchmark::State& state)
{
    BlendedRigs data;
    float time = 0.0f;
    for (auto _ : state)
    {
        time += 1.0f / 60.0f;
        const float wrapped = std::fmod(time, kRigClipLength);
        for (BlendedRig& rig : data.rigs)
        {
            AnimationClip& walk = *rig.clips[0];
            AnimationClip& run = *rig.clips[1];
            for (int bone = 0; bone < kRigBoneCount; ++bone)
            {
                Transform& transform = *rig.bones[(size_t)bone];
                const Vector3f position = walk.GetPositionCurves()[(size_t)bone].curve.EvaluateClamp(wrapped) * 0.5f +
                    run.GetPositionCurves()[(size_t)bone].curve.EvaluateClamp(wrapped) * 0.5f;
                const Quaternionf a = walk.GetRotationCurves()[(size_t)bone].curve.EvaluateClamp(wrapped);
                Quaternionf b = run.GetRotationCurves()[(size_t)bone].curve.EvaluateClamp(wrapped);
                if (Dot(a, b) < 0.0f)
                    b = b * -1.0f;
                const Quaternionf rotation = Normalize(a * 0.5f + b * 0.5f);
                const Vector3f scale = walk.GetScaleCurves()[(size_t)bone].curve.EvaluateClamp(wrapped) * 0.5f +
                    run.GetScaleCurves()[(size_t)bone].curve.EvaluateClamp(wrapped) * 0.5f;
                transform.SetLocalPosition(position);
                transform.SetLocalRotation(rotation);
                transform.SetLocalScale(scale);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRigCount * kRigBoneCount * 3 * 2);
}
BENCHMARK(LegacyAnimationFrame_PlainCurveLoop)->Unit(benchmark::kMicrosecond);
}
