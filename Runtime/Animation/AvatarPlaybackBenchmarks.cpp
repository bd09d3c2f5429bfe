// Recording one frame of a humanoid animator (two layers) into the recorder's ring: the blob copy
// of its avatar memory into a block of its own, beside memcpy of the same number of bytes into a
// buffer that already exists; read the two as a ratio.
#include "Runtime/Animation/AvatarPlayback.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorControllerTestAccess.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/HumanDescriptionTestUtility.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/animation/motionoutput.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/statemachine/statemachine.h"
#include "Tools/DataFolderBuilder/AnimationClipFixtures.h"

namespace AvatarPlaybackBenchmarks
{
// Times AvatarPlayback::RecordFrame against a plain memcpy of equally many bytes. A single
// animator is put together in code, from avatar to controller to component, and updated once so
// that there is evaluated memory to copy. Both benchmarks reach it through Humanoid(), which
// builds it on first use and keeps it for the rest of the run. Neither updates the animator again,
// so they copy the same state throughout.
template<class T>
T* Produce(int classID)
{
    // The cast is unchecked, so classID has to be the ID of T itself.
    T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    object->Reset();
    return object;
}

// One evaluated humanoid animator whose avatar memory is recorded.
struct RecordedHumanoid
{
    // Backs the layer, state machine and controller constants built in the constructor; as a
    // member it lives as long as the animator pointer beside it.
    kinetra::memory::ChainedAllocator allocator { 1 << 16 };
    Animator* animator = nullptr;

    RecordedHumanoid()
    {
        using namespace kinetra;
        StartEngineClassesOnce();
        // Created only when the context has none, so a time manager that is already set stays in
        // place.
        if (GetTimeManagerPtr() == nullptr)
            SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
        // Needed only during construction: the node hierarchy and the human description are both
        // derived from it.
        const humantest::Humanoid reference;
        HumanDescription description;
        // The callback makes one active game object per node and hands back its Transform.
        // nodes[0] is the top of the hierarchy: the avatar is built from its game object, and the
        // animator is added to that same object.
        const std::vector<Transform*> nodes = humandescriptiontest::MakeRestPoseNodes(reference, "Recorded", description, [](const char* name) {
            Korva::GameObject* gameObject = MakeActiveGameObjectForTest(Vector3f(0.0f, 0.0f, 0.0f));
            gameObject->SetName(name);
            return gameObject->GetComponentT<Transform>();
        });
        humandescriptiontest::AppendHumanBones(description, reference, false);
        Avatar* avatar = Produce<Avatar>(kAvatarClassID);
        avatar->SetName("Recorded");
        AvatarBuilder::BuildAvatar(*avatar, *nodes[0]->GetGameObject(), description, AvatarBuilder::Options { AvatarBuilder::kHumanoid, false, true });

        const uint32_t layerCount = 2;
        std::vector<animation::LayerConstant*> layers;
        std::vector<statemachine::StateMachineConstant*> machines;
        // Layers and machines are pushed in step, so entry l of one list belongs with entry l of
        // the other. Each machine has a single state with one blend tree and no transitions, which
        // keeps the animator in a fixed state.
        for (uint32_t l = 0; l < layerCount; ++l)
        {
            animation::BlendTreeConstant* tree = animation::CreateBlendTreeConstant(0, allocator);
            statemachine::StateConstant* state = statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, false, 0.0f, &tree, 1, 300 + l, 400 + l, 0, true, allocator);
            machines.push_back(statemachine::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, allocator));
            animation::LayerConstant* layer = animation::CreateLayerConstant(l, 0, allocator);
            layer->m_DefaultWeight = 1.0f;
            layers.push_back(layer);
        }
        ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 0, allocator);
        animation::ControllerConstant* constant =
            animation::CreateControllerConstant(layerCount, layers.data(), layerCount, machines.data(), values, CreateValueArray(values, allocator), allocator);
        AnimatorController* controller = Produce<AnimatorController>(kAnimatorControllerClassID);
        AnimatorControllerTestAccess::SetController(*controller, constant, 0);
        // One clip object per layer, all filled with the same sample content.
        for (uint32_t l = 0; l < layerCount; ++l)
        {
            AnimationClip* clip = Produce<AnimationClip>(kAnimationClipClassID);
            FillSampleAnimatorClip(*clip);
            AnimatorControllerTestAccess::GetClips(*controller).push_back(PPtr<AnimationClip>(clip));
        }
        // Called after the constant and the clips are in place, because waking the controller is
        // the step that stands in for loading a finished asset from disk.
        controller->AwakeFromLoad(kAwakeLoadedFromDisk);

        animator = Produce<Animator>(kAnimatorClassID);
        animator->SetAvatar(avatar);
        animator->SetRuntimeAnimatorController(controller);
        nodes[0]->GetGameObjectPtr()->AddComponentInternal(animator);
        // One step of a 60th of a second, run after the avatar, the controller and the game object
        // are all connected, so the recorded memory comes from an evaluated animator.
        animator->Update(1.0f / 60.0f);
    }
};

RecordedHumanoid& Humanoid()
{
    // A function-local static is built on the first call only. The benchmark library may call a
    // benchmark function several times while it settles on an iteration count, and this keeps
    // those calls from building the animator again.
    static RecordedHumanoid humanoid;
    return humanoid;
}

void BM_AvatarPlaybackRecordFrame(benchmark::State& state)
{
    // Fetched ahead of the loop, so building the animator on the first call is not timed.
    const kinetra::animation::AvatarMemory* memory = Humanoid().animator->GetDataSet().m_AvatarMemory;
    AvatarPlayback playback { MemLabelId(kMemAnimationId) };
    // The first 64 iterations only allocate. From the 65th on, the cursor meets the start slot and
    // each record also frees the oldest block, so a long run measures one allocation, one copy and
    // one release per frame while memory use stays bounded.
    playback.Init(64);
    for (auto _ : state)
        playback.RecordFrame(1.0f / 60.0f, memory);
    // RecordFrame does not report how large its block is, so one more copy is made after the timed
    // loop just to learn the size.
    kinetra::memory::ChainedAllocator scratch(1 << 16);
    size_t size = 0;
    CopyBlob(*const_cast<kinetra::animation::AvatarMemory*>(memory), scratch, size);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)size);
    state.counters["bytes"] = (double)size;
}

void BM_AvatarPlaybackRecordFrameMemcpyBaseline(benchmark::State& state)
{
    kinetra::animation::AvatarMemory* memory = Humanoid().animator->GetDataSet().m_AvatarMemory;
    kinetra::memory::ChainedAllocator scratch(1 << 16);
    size_t size = 0;
    // The source is a blob copy already, one contiguous block, which is what lets a single memcpy
    // cover the same bytes the recorder writes. The scratch allocator owns it and has to outlive
    // the loop.
    const void* block = CopyBlob(*memory, scratch, size);
    // Allocated and zeroed before timing starts, so the loop pays for neither an allocation nor
    // the first touch of the pages.
    std::vector<uint8_t> target(size);
    for (auto _ : state)
    {
        memcpy(target.data(), block, size);
        // Nothing reads the target, so without this call and the clobber below the compiler could
        // drop the memcpy.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)size);
    state.counters["bytes"] = (double)size;
}

// Registration only notes the functions; the engine start-up and the animator wait until one of
// them runs.
BENCHMARK(BM_AvatarPlaybackRecordFrame);
BENCHMARK(BM_AvatarPlaybackRecordFrameMemcpyBaseline);
}
