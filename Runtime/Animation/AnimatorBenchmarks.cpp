// One frame of 16, 64 and 256 humanoid animators (two layers, IK on the second) through Animator::UpdateAvatars
// on a job scheduler with workers, beside the same passes on a scheduler without workers (every
// job on the calling thread) and the same per-animator steps spread by oneTBB's parallel_for;
// read the three as ratios.
#include "Runtime/Animation/Animator.h"

#include <benchmark/benchmark.h>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorControllerTestAccess.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/HumanDescriptionTestUtility.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/PhysicalCores.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/statemachine/statemachine.h"
#include "Tools/DataFolderBuilder/AnimationClipFixtures.h"
#include "Tests/Framework/BenchmarkIsolation.h"

namespace
{
// The crowd is built before the timing loop, so each benchmark times frame evaluation and not the
// making of assets or hierarchies. One controller and one humanoid avatar are shared by the whole
// crowd, while every animator drives its own node hierarchy. Two loops hand the animator array to
// Animator::UpdateAvatars and differ only in the scheduler's worker count; the third calls the
// step methods itself and has to keep their order. Nothing resets the animators between
// iterations, so each iteration continues from the frame before.
const uint32_t kLayerCount = 2;
const float kFrameStep = 1.0f / 60.0f;

// T and classID have to name the same class, because the static_cast is unchecked. Reset runs
// before the caller sets anything, so it cannot undo a caller's values.
template<class T>
T* ProduceForBenchmark(int classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    object->Reset();
    return object;
}

Transform* MakeNode(const char* name, Transform* parent, const math::float4& position)
{
    Korva::GameObject* gameObject = MakeActiveGameObjectForTest(Vector3f(0.0f, 0.0f, 0.0f));
    gameObject->SetName(name);
    Transform* transform = gameObject->GetComponentT<Transform>();
    if (parent != nullptr)
        transform->SetParent(parent, 0);
    // Set after parenting because the position comes from the reference's global rest pose: under
    // an unrotated parent at height 1.0, a node given 1.5 ends up with a local offset of 0.5.
    transform->SetPosition(Vector3f(position.x, position.y, position.z));
    return transform;
}

// One run's crowd: every object it makes goes with it.
struct AnimatorCrowd
{
    BenchmarkIsolation::Scope isolation;
    kinetra::memory::ChainedAllocator allocator { 1 << 16 };
    std::vector<Animator*> animators;

    explicit AnimatorCrowd(int count)
    {
        StartEngineClassesOnce();
        // Made before isolation.Begin, so outside the scope, and only when absent: a benchmark
        // function runs several times in one process and later crowds reuse the manager.
        if (GetTimeManagerPtr() == nullptr)
            SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
        isolation.Begin();
        const humantest::Humanoid reference;
        AnimatorController* controller = MakeController();
        Avatar* avatar = nullptr;
        for (int i = 0; i < count; ++i)
        {
            HumanDescription description;
            std::vector<Transform*> nodes;
            for (int32_t n = 0; n < reference.NodeCount(); ++n)
            {
                // Parents must precede their children in the skeleton: nodes holds n entries at
                // this point, so a parent index of n or more would read past its end. The root's
                // -1 becomes a null parent.
                const int32_t parent = reference.m_Skeleton->m_Node[n].m_ParentId;
                nodes.push_back(MakeNode(n == 0 ? "Hero" : reference.m_Names[(size_t)n].c_str(), parent == -1 ? nullptr : nodes[(size_t)parent],
                    reference.m_GlobalRest->m_X[n].t));
                humandescriptiontest::AppendSkeletonBone(description, *nodes.back());
            }
            // Built once, when the first hierarchy is complete. The later hierarchies repeat its
            // names and rest positions, so the same avatar fits them.
            if (avatar == nullptr)
            {
                humandescriptiontest::AppendHumanBones(description, reference, false);
                avatar = ProduceForBenchmark<Avatar>(kAvatarClassID);
                avatar->SetName("Hero");
                AvatarBuilder::BuildAvatar(*avatar, *nodes[0]->GetGameObject(), description, AvatarBuilder::Options { AvatarBuilder::kHumanoid, false, true });
            }
            Animator* animator = ProduceForBenchmark<Animator>(kAnimatorClassID);
            animator->SetAvatar(avatar);
            animator->SetRuntimeAnimatorController(controller);
            // Speeds run from 0.8 for animator 0 to 3.35 for animator 255, so the animators drift
            // apart in clip time instead of all sampling the same moment.
            animator->SetSpeed(0.8f + 0.01f * (float)i);
            nodes[0]->GetGameObjectPtr()->AddComponentInternal(animator);
            animators.push_back(animator);
        }
    }

    // Gives each layer its own state machine with a single state and no transitions, so the
    // measured load stays the same from frame to frame. The constants live in the crowd's
    // allocator and must outlast every evaluation of the controller.
    AnimatorController* MakeController()
    {
        using namespace kinetra;
        std::vector<animation::LayerConstant*> layers;
        std::vector<statemachine::StateMachineConstant*> machines;
        for (uint32_t l = 0; l < kLayerCount; ++l)
        {
            animation::BlendTreeConstant* tree = animation::CreateBlendTreeConstant(0, allocator);
            statemachine::StateConstant* state = statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, false, 0.0f, &tree, 1, 300 + l, 400 + l, 0, true, allocator);
            machines.push_back(statemachine::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, allocator));
            animation::LayerConstant* layer = animation::CreateLayerConstant(l, 0, allocator);
            layer->m_DefaultWeight = 1.0f;
            // True for layer 1 alone; the hand-written step loop reads this flag back to decide
            // which layer gets an IK pass.
            layer->m_IKPass = l == 1;
            layers.push_back(layer);
        }
        // A count of 0 means a controller without parameters, yet the controller constant is still
        // given both the empty description and its default values.
        ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 0, allocator);
        animation::ControllerConstant* constant =
            animation::CreateControllerConstant(kLayerCount, layers.data(), kLayerCount, machines.data(), values, CreateValueArray(values, allocator), allocator);
        AnimatorController* controller = ProduceForBenchmark<AnimatorController>(kAnimatorControllerClassID);
        AnimatorControllerTestAccess::SetController(*controller, constant, 0);
        for (uint32_t l = 0; l < kLayerCount; ++l)
        {
            AnimationClip* clip = ProduceForBenchmark<AnimationClip>(kAnimationClipClassID);
            FillSampleAnimatorClip(*clip);
            AnimatorControllerTestAccess::GetClips(*controller).push_back(PPtr<AnimationClip>(clip));
        }
        // Comes last, so that the controller awakes with its constant and both clips in place.
        controller->AwakeFromLoad(kAwakeLoadedFromDisk);
        return controller;
    }
};

// At least 1, so the run with workers never turns into the run without them. The calling thread is
// added separately by the users of this count.
int WorkerCount()
{
    return std::max(1, GetJobWorkerCount(GetPhysicalCoreCount()));
}

void BM_AnimatorUpdateAvatarsOnWorkers(benchmark::State& state)
{
    AnimatorCrowd crowd((int)state.range(0));
    // Built outside the loop, so starting threads is not timed, and declared after the crowd, so
    // it is destroyed before the animators its jobs work on.
    JobScheduler scheduler(WorkerCount(), JobScheduler::kPlayerGroupCount, -1);
    for (auto _ : state)
        Animator::UpdateAvatars(crowd.animators.data(), (int)crowd.animators.size(), kFrameStep, true, true, &scheduler);
    // Counts animators, not frames: 100 iterations over 64 animators give 6400 items, which makes
    // rates comparable between crowd sizes.
    state.SetItemsProcessed((int64_t)state.iterations() * state.range(0));
    state.counters["threads"] = WorkerCount() + 1;
}

void BM_AnimatorUpdateAvatarsWithoutWorkers(benchmark::State& state)
{
    AnimatorCrowd crowd((int)state.range(0));
    JobScheduler scheduler(0, JobScheduler::kPlayerGroupCount, -1);
    for (auto _ : state)
        Animator::UpdateAvatars(crowd.animators.data(), (int)crowd.animators.size(), kFrameStep, true, true, &scheduler);
    state.SetItemsProcessed((int64_t)state.iterations() * state.range(0));
}

// The same steps in the same order, each step's batch spread by parallel_for, the main-thread
// work between them on this thread.
void BM_AnimatorStepsWithTbbParallelFor(benchmark::State& state)
{
    AnimatorCrowd crowd((int)state.range(0));
    std::vector<Animator*>& animators = crowd.animators;
    // The arena's slots include one for the calling thread, so 7 workers give 8 slots, the same
    // total as the scheduler run reports.
    oneapi::tbb::task_arena arena(WorkerCount() + 1);
    // Returns only when every animator has finished the step, which is the barrier that keeps one
    // step's batch from overlapping the next.
    const auto each = [&](void (Animator::*step)()) {
        arena.execute([&] {
            oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<size_t>(0, animators.size()), [&](const oneapi::tbb::blocked_range<size_t>& range) {
                for (size_t i = range.begin(); i != range.end(); ++i)
                    (animators[i]->*step)();
            });
        });
    };
    for (auto _ : state)
    {
        for (Animator* animator : animators)
            animator->InitStep(kFrameStep);
        each(&Animator::FKStep);
        // Kept on this thread between two batches: event receivers may change anything, so no job
        // may be running meanwhile.
        for (Animator* animator : animators)
        {
            animator->FireAnimationEvents();
            animator->ApplyOnAnimatorMove();
        }
        for (Animator* animator : animators)
        {
            // The steps take no arguments, so these flags tell them which passes to do and must be
            // set before the batch starts. This first round has both on for every animator,
            // whatever its layers say.
            kinetra::animation::ControllerWorkspace& workspace = *animator->GetDataSet().m_AvatarWorkspace->m_ControllerWorkspace;
            workspace.m_IKAndEndPass = true;
            workspace.m_WritePass = true;
        }
        each(&Animator::RetargetStep);
        each(&Animator::AvatarIKAndEndStep);
        each(&Animator::AvatarWriteStep);
        for (uint32_t layer = 0; layer < kLayerCount; ++layer)
        {
            for (Animator* animator : animators)
            {
                // Layer 0 has no IK pass, so its two batches run with both flags off; layer 1
                // turns them on again.
                const bool passOn = animator->GetDataSet().m_ControllerConstant->m_LayerArray[layer]->m_IKPass;
                kinetra::animation::ControllerWorkspace& workspace = *animator->GetDataSet().m_AvatarWorkspace->m_ControllerWorkspace;
                workspace.m_IKAndEndPass = passOn;
                workspace.m_WritePass = passOn;
            }
            each(&Animator::AvatarIKAndEndStep);
            each(&Animator::AvatarWriteStep);
        }
        // Uses the flags as the last layer left them; layer 1 has its IK pass, so m_WritePass is
        // still true here.
        each(&Animator::AvatarWriteStep);
        for (Animator* animator : animators)
            animator->SendTransformChangesMainThread(kFrameStep);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * state.range(0));
}
} // namespace

// Wall-clock time is needed because the work is spread over threads, and the main thread's CPU
// time would leave out the workers' share.
BENCHMARK(BM_AnimatorUpdateAvatarsOnWorkers)->Arg(16)->Arg(64)->Arg(256)->UseRealTime();
BENCHMARK(BM_AnimatorUpdateAvatarsWithoutWorkers)->Arg(16)->Arg(64)->Arg(256)->UseRealTime();
BENCHMARK(BM_AnimatorStepsWithTbbParallelFor)->Arg(16)->Arg(64)->Arg(256)->UseRealTime();
