// Reading a stored AnimatorController of 4 layers, 200 states and 50 blend trees from memory
// (MemoryCacheReader) into a fresh controller, in bytes per second, beside memcpy of the same
// bytes; read the pair as a ratio. The engine allocations of one read (the blocks of the
// controller's allocator) are counted.
#include "Runtime/Animation/AnimatorController.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Animation/AnimatorControllerTestAccess.h"
#include "Runtime/Animation/AssetReadBenchmarkUtility.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

namespace
{
// Layers and states multiply out to 200 states. Those whose index divides by 4 get a tree, which
// is 13 of the 50 in a layer (0, 4, up to 48).
const uint32_t kLayers = 4;
const uint32_t kStatesPerLayer = 50;
// One state in four plays a 1D tree of this many leaves; the others a single clip.
const uint32_t kBlendLeaves = 4;
// The parameter ID that ties the constant together: the value array, the transition conditions and
// the tree roots must use the same one.
const uint32_t kSpeed = 0x5BEED001;

AnimatorController* ProduceController()
{
    return static_cast<AnimatorController*>(Object::Produce(kAnimatorControllerClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
}

// Builds from the leaves up, because the Create functions take pointers to finished children. The
// result lives in the given allocator and is valid only as long as that allocator is.
kinetra::animation::ControllerConstant* BuildConstant(kinetra::memory::Allocator& allocator)
{
    using namespace kinetra;
    ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 1, allocator);
    values->m_ValueArray[0].m_ID = kSpeed;
    std::vector<statemachine::StateMachineConstant*> machines;
    std::vector<animation::LayerConstant*> layers;
    // Runs on across layers, so no two leaves share a clip index. A layer uses 13 * 4 + 37 = 89
    // indices, the four layers 356.
    uint32_t clip = 0;
    for (uint32_t l = 0; l < kLayers; ++l)
    {
        std::vector<statemachine::StateConstant*> states;
        for (uint32_t s = 0; s < kStatesPerLayer; ++s)
        {
            statemachine::ConditionConstant* condition = statemachine::CreateConditionConstant(3, kSpeed, 0.5f, 0.0f, allocator);
            // The modulo closes the ring: state 49 leads back to state 0, so the destination stays
            // inside the machine.
            statemachine::TransitionConstant* transition =
                statemachine::CreateTransitionConstant(&condition, 1, (s + 1) % kStatesPerLayer, 0.25f, 0.0f, true, s, s, allocator);
            animation::BlendTreeConstant* tree = nullptr;
            if (s % 4 == 0)
            {
                std::vector<animation::BlendTreeNodeConstant*> nodes;
                std::vector<uint32_t> children;
                std::vector<float> thresholds;
                for (uint32_t k = 0; k < kBlendLeaves; ++k)
                {
                    // Child indices count from the root at node 0, so the four leaves are nodes 1
                    // to 4, with thresholds 0 to 3.
                    children.push_back(k + 1);
                    thresholds.push_back((float)k);
                }
                // The root must be pushed before the leaves, or the child indices above would
                // point at the wrong nodes.
                nodes.push_back(animation::CreateBlendTreeNodeConstant(kSpeed, kBlendLeaves, children.data(), thresholds.data(), allocator));
                for (uint32_t k = 0; k < kBlendLeaves; ++k)
                    nodes.push_back(animation::CreateBlendTreeNodeConstant(clip++, 1.0f, false, 0.0f, allocator));
                tree = animation::CreateBlendTreeConstant(nodes.data(), (uint32_t)nodes.size(), allocator);
            }
            else
                tree = animation::CreateBlendTreeConstant(clip++, allocator);
            // The factor 1000 keeps this ID distinct across layers, since s stays below 50: state
            // 7 of layer 2 gets 2007.
            states.push_back(statemachine::CreateStateConstant(&transition, 1, 1.0f, true, false, 0.0f, &tree, 1, s, 1000 * l + s, 0, true, allocator));
        }
        machines.push_back(statemachine::CreateStateMachineConstant(states.data(), (uint32_t)states.size(), 0, nullptr, 0, 1, allocator));
        // Layer l is given index l, the place its own machine has just taken in machines.
        animation::LayerConstant* layer = animation::CreateLayerConstant(l, 0, allocator);
        layer->m_DefaultWeight = 1.0f;
        layers.push_back(layer);
    }
    return animation::CreateControllerConstant(kLayers, layers.data(), kLayers, machines.data(), values, CreateValueArray(values, allocator), allocator);
}

struct ControllerReadBenchmarkData
{
    // Kept for the whole run: not temporary memory, which must go back in the order it came.
    dynamic_array<uint8_t> bytes { kMemAnimation };

    // Builds the constant, stores it once and keeps only the bytes. The constant itself goes away
    // with the local allocator.
    ControllerReadBenchmarkData()
    {
        StartEngineClassesOnce();
        kinetra::memory::ChainedAllocator allocator(1 << 20);
        AnimatorController* controller = ProduceController();
        controller->SetName("Benchmark");
        // Room for the whole constant in memory, which outgrows its stored bytes.
        AnimatorControllerTestAccess::SetController(*controller, BuildConstant(allocator), 1 << 20);
        AssetReadBenchmark::WriteStored(*controller, bytes);
        // The constant belongs to the local allocator, not to the controller, so it is detached
        // before the controller is destroyed.
        AnimatorControllerTestAccess::SetController(*controller, nullptr, 0);
        DestroySingleObject(controller);
    }
};

ControllerReadBenchmarkData& GetControllerReadBenchmarkData()
{
    // Made on the first call and then shared, so the read and the memcpy work on the same bytes.
    // Both benchmarks fetch it as a call argument, which puts the building before the measured
    // call starts.
    static ControllerReadBenchmarkData data;
    return data;
}

void AnimatorControllerRead_StreamedBinaryRead(benchmark::State& state)
{
    size_t blocks = 0;
    AssetReadBenchmark::ReadFromMemory<AnimatorController>(state, GetControllerReadBenchmarkData().bytes, kAnimatorControllerClassID,
        [&blocks](AnimatorController& controller) {
            // Overwritten on each call, so the counter reports the last checked read. The layer
            // count is tested as well because a constant that fails its checks leaves a null asset
            // behind.
            blocks = AnimatorControllerTestAccess::GetConstantBlockCount(controller);
            return controller.GetAsset() != nullptr && controller.GetAsset()->m_LayerCount == kLayers;
        });
    state.counters["constant blocks per read"] = (double)blocks;
}

void AnimatorControllerRead_MemcpyBaseline(benchmark::State& state)
{
    AssetReadBenchmark::MemcpyBaseline(state, GetControllerReadBenchmarkData().bytes);
}
}

BENCHMARK(AnimatorControllerRead_StreamedBinaryRead);
BENCHMARK(AnimatorControllerRead_MemcpyBaseline);
