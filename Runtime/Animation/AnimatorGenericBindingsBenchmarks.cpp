// The Animator's per-frame write-back of 1,000 bound values (250 bones under one root, each with
// a bound local position, rotation and scale and a bound light intensity), beside a plain loop
// that gives the same values to Transform::SetLocalTRS and Light::SetIntensity; read the pair as
// a ratio. The argument splits the frame: 0 every value, 1 the transforms only, 2 the
// intensities only (the light woken once per written object against its setter).
#include "Runtime/Animation/AnimatorGenericBindings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Tests/Framework/BenchmarkIsolation.h"

namespace
{
using namespace KorvaEngine::Animation;

const int kBoundBoneCount = 250;
enum { kEveryValue = 0, kTransformsOnly = 1, kFloatsOnly = 2 };

struct WriteBackRig
{
    BenchmarkIsolation::Scope isolation;
    kinetra::memory::ChainedAllocator allocator { 1 << 16 };
    Transform* root = nullptr;
    std::vector<Transform*> bones;
    std::vector<Light*> lights;
    kinetra::animation::AnimationSet animationSet;
    AnimationSetBindings set = {};
    kinetra::animation::AvatarConstant avatar;
    AnimatorGenericBindingConstant* bindings = nullptr;
    AvatarBindingConstant* avatarBinding = nullptr;
    kinetra::ValueArray* values = nullptr;

    WriteBackRig()
    {
        StartEngineClassesOnce();
        isolation.Begin();
        root = MakeActiveGameObjectForTest(Vector3f::zero)->GetComponentT<Transform>();
        std::vector<GenericBinding> floats;
        std::vector<TransformBinding> transforms;
        for (int bone = 0; bone < kBoundBoneCount; ++bone)
        {
            const std::string name = "Bone" + std::to_string(bone);
            Korva::GameObject* child = MakeActiveGameObjectForTest(Vector3f::zero);
            child->SetName(name.c_str());
            Transform* transform = child->GetComponentT<Transform>();
            transform->SetParent(root, 0);
            bones.push_back(transform);
            lights.push_back(AddResetComponentForTest<Light>(*child, kLightClassID));
            GenericBinding intensity;
            intensity.path = kinetra::processCRC32(name.c_str());
            intensity.classID = kLightClassID;
            intensity.attribute = kinetra::processCRC32("m_Intensity");
            floats.push_back(intensity);
        }
        // As a binding set orders them: the floats, then every position, rotation and scale.
        for (uint32_t attribute = 1; attribute <= 3; ++attribute)
            for (int bone = 0; bone < kBoundBoneCount; ++bone)
                transforms.push_back(TransformBinding { floats[(size_t)bone].path, attribute });
        std::vector<uint32_t> types(floats.size(), kinetra::kFloatType);
        for (const TransformBinding& binding : transforms)
            types.push_back(binding.attribute == 1 ? kinetra::kPositionType : binding.attribute == 2 ? kinetra::kQuaternionType : kinetra::kScaleType);
        kinetra::ValueArrayConstant* constant = kinetra::CreateValueArrayConstant(types.data(), (uint32_t)types.size(), allocator);
        for (size_t i = 0; i < floats.size(); ++i)
            constant->m_ValueArray[i].m_ID = floats[i].attribute;
        for (size_t i = 0; i < transforms.size(); ++i)
            constant->m_ValueArray[floats.size() + i].m_ID = transforms[i].path;
        animationSet.m_DynamicFullValuesConstant = constant;

        set.floatBindingCount = floats.size();
        set.floatBindings = floats.data();
        set.transformBindingCount = transforms.size();
        set.nonConstantTransformCount = transforms.size();
        set.transformBindings = transforms.data();
        set.animationSet = &animationSet;
        avatarBinding = CreateAvatarBindingConstant(*root, &avatar, allocator);
        bindings = CreateAnimatorGenericBindings(set, *root, &avatar, nullptr, allocator);
        values = kinetra::CreateValueArray(bindings->controllerBindingConstant->m_DynamicValuesConstant, allocator);
        // The set's lists are read only while binding.
        set.floatBindings = nullptr;
        set.transformBindings = nullptr;
    }

    // The values of one frame, the same for both runs.
    void Fill(float time)
    {
        for (int bone = 0; bone < kBoundBoneCount; ++bone)
        {
            const float phase = time + 0.01f * (float)bone;
            const float half = 0.5f * phase;
            values->m_PositionValues[bone] = math::float4(std::sin(phase), std::cos(phase), 0.1f * phase, 0.0f);
            values->m_QuaternionValues[bone] = math::float4(0.0f, std::sin(half), 0.0f, std::cos(half));
            values->m_ScaleValues[bone] = math::float4(1.0f + 0.1f * std::sin(phase), 1.0f, 1.0f, 1.0f);
            values->m_FloatValues[bone] = 1.0f + 0.5f * std::sin(phase);
        }
    }
};

// A rig of the run's own; each frame's values are filled outside the timing, then written back
// by write(rig, part), the part of the frame the argument names.
template<class WriteBack>
void TimeWriteBackFrames(benchmark::State& state, WriteBack write)
{
    WriteBackRig rig;
    const int part = (int)state.range(0);
    float time = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        time += 1.0f / 60.0f;
        rig.Fill(time);
        state.ResumeTiming();
        write(rig, part);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBoundBoneCount * (part == kEveryValue ? 4 : part == kTransformsOnly ? 3 : 1));
}

void AnimatorWriteBack1000Values_GenericBindings(benchmark::State& state)
{
    TimeWriteBackFrames(state, [](WriteBackRig& rig, int part) {
        // The write job's function, then the main thread's.
        if (part != kFloatsOnly)
        {
            SetGenericTransformPropertyValues(*rig.bindings, *rig.values, nullptr);
            SetTransformPropertyApplyMainThread(*rig.root, *rig.bindings, *rig.avatarBinding, false);
        }
        if (part != kTransformsOnly)
        {
            SetGenericFloatPropertyValues(*rig.bindings, *rig.values);
            SetGenericPPtrPropertyValues(*rig.bindings, *rig.values);
        }
    });
}
BENCHMARK(AnimatorWriteBack1000Values_GenericBindings)->Arg(kEveryValue)->Arg(kTransformsOnly)->Arg(kFloatsOnly)->Unit(benchmark::kMicrosecond);

// The baseline: each bone's three values through SetLocalTRS (which normalises and sends its
// message), its intensity through the light's setter.
void AnimatorWriteBack1000Values_PlainSetters(benchmark::State& state)
{
    TimeWriteBackFrames(state, [](WriteBackRig& rig, int part) {
        const kinetra::ValueArray& values = *rig.values;
        for (int bone = 0; bone < kBoundBoneCount; ++bone)
        {
            const math::float4& p = values.m_PositionValues[bone];
            const math::float4& q = values.m_QuaternionValues[bone];
            const math::float4& s = values.m_ScaleValues[bone];
            if (part != kFloatsOnly)
                rig.bones[(size_t)bone]->SetLocalTRS(Vector3f(p.x, p.y, p.z), Quaternionf(q.x, q.y, q.z, q.w), Vector3f(s.x, s.y, s.z));
            if (part != kTransformsOnly)
                rig.lights[(size_t)bone]->SetIntensity(values.m_FloatValues[bone]);
        }
    });
}
BENCHMARK(AnimatorWriteBack1000Values_PlainSetters)->Arg(kEveryValue)->Arg(kTransformsOnly)->Arg(kFloatsOnly)->Unit(benchmark::kMicrosecond);
}
