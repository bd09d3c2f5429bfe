// Sending a message to a game object whose many components do not handle it: the dispatch tests
// one bit per component from the class IDs in the list, while the baseline loop calls a virtual
// function on every component, as asking each component would.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Times the sending of kDidModifyMesh to one game object against a plain virtual call on each of
// its components. Both benchmarks take the object from GetDispatchData before their timed loops,
// so building it is not measured. Both count 64 items per iteration, which makes their item rates
// directly comparable.
const int kComponentCount = 64;

struct DispatchData
{
    Korva::GameObject* gameObject = nullptr;
    std::vector<Korva::Component*> components;

    DispatchData()
    {
        // Comes first because Object::Produce below needs the engine's classes to be set up.
        StartEngineClassesOnce();
        const int classes[] = { kTransformClassID, kMeshFilterClassID, kCameraClassID, kLightClassID, kAudioSourceClassID, kRigidbodyClassID, kBoxColliderClassID, kSkyboxClassID };
        gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        for (int i = 0; i < kComponentCount; ++i)
        {
            // The 8 must match the length of the class list. With 64 components each class occurs
            // eight times, in turn: index 9 gives kMeshFilterClassID again.
            Object* object = Object::Produce(classes[i % 8], 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
            Korva::Component* component = static_cast<Korva::Component*>(object);
            gameObject->AddComponentInternal(component);
            components.push_back(component);
        }
    }
};

DispatchData& GetDispatchData()
{
    // Built on the first call and then shared, so whichever benchmark runs first pays for it ahead
    // of its loop.
    static DispatchData data;
    return data;
}

void MessageToUninterestedComponents_SendMessageAny(benchmark::State& state)
{
    Korva::GameObject& gameObject = *GetDispatchData().gameObject;
    MessageData data;
    for (auto _ : state)
    {
        gameObject.SendMessageAny(kDidModifyMesh, data);
        // Makes the compiler treat memory as read and written here, so it cannot drop or merge the
        // sends.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponentCount);
}
BENCHMARK(MessageToUninterestedComponents_SendMessageAny);

void MessageToUninterestedComponents_PlainVirtualLoop(benchmark::State& state)
{
    const std::vector<Korva::Component*>& components = GetDispatchData().components;
    for (auto _ : state)
    {
        // Combining the results uses every call's value, and DoNotOptimize then keeps the combined
        // mask from being discarded.
        uint32_t wanted = 0;
        for (Korva::Component* component : components)
            wanted |= (uint32_t)component->CalculateSupportedMessages();
        benchmark::DoNotOptimize(wanted);
    }
    state.SetItemsProcessed(state.iterations() * kComponentCount);
}
BENCHMARK(MessageToUninterestedComponents_PlainVirtualLoop);
}
