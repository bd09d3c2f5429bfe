// One state write of 1,000 views whose script writes a Transform's position, rotation and scale
// in OnSerializeNetworkView through the script BitStream, against the native Transform
// serializer packing 1,000 Transforms holding the same values, in the same run. Counters give
// the bytes each side writes; the times are per write of all views.
#include "External/UDPTransport/BitStream.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Network/BitStreamPacker.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/PackStateSpecialized.h"
#include "Tests/Framework/BenchmarkScriptRuntime.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace NetworkingBindingsBenchmarks
{
// Both benchmarks loop over this many objects and report the same item count per iteration, so
// their times and byte counters compare directly.
const int kViews = 1000;

// Only x varies with the index, so view 7 sits at (7, 1, 2). Script fields and native Transforms
// both take their position from here, which keeps the two sides' values equal.
Vector3f PositionOf(int i)
{
    return Vector3f(float(i), 1.0f, 2.0f);
}

// A unit quaternion: 0.6 squared plus 0.8 squared is 0.36 + 0.64 = 1.
const Quaternionf kRotation(0.0f, 0.6f, 0.0f, 0.8f);
const Vector3f kScale(1.0f, 1.0f, 1.0f);

// Active game objects with a Transform each, and with the state script when asked.
struct StateObjects
{
    // Kept in destruction order, front to back. Components go in ahead of their game object, and
    // the shared MonoScript, pushed first, ends up last, so it outlives each behaviour made from
    // it.
    std::vector<Object*> made;
    std::vector<Transform*> transforms;
    std::vector<MonoBehaviour*> scripts;
    // Set only at the end of the constructor. An early return leaves it false, and the benchmarks
    // then report an error instead of timing a partial set.
    bool ready = false;

    explicit StateObjects(bool withScripts)
    {
        // Looked up even when no scripts are asked for, so without the assemblies both benchmarks
        // skip together and no baseline appears without its counterpart.
        MonoManager* manager = BenchmarkScripts::ScriptManager();
        MonoClass* klass = BenchmarkScripts::AssemblyClass("NetworkBindingScripts.dll", "NetworkBindingScripts", "TransformStateScript");
        if (manager == nullptr || klass == nullptr)
            return;
        MonoScript* script = nullptr;
        if (withScripts)
        {
            script = static_cast<MonoScript*>(Object::Produce(kMonoScriptClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            script->Reset();
            script->Init(klass);
            script->Rebuild(klass);
            made.push_back(script);
        }
        for (int i = 0; i < kViews; ++i)
        {
            Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            gameObject->Reset();
            Transform* transform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            transform->Reset();
            gameObject->AddComponentInternal(transform);
            gameObject->Activate();
            transform->SetLocalTRS(PositionOf(i), kRotation, kScale);
            // Inserting at the front gives transform, game object, then everything made earlier.
            // The behaviour is later put ahead of these two, so each object's components are
            // destroyed before the object itself.
            made.insert(made.begin(), { transform, gameObject });
            transforms.push_back(transform);
            if (!withScripts)
                continue;
            std::string error;
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(AddComponent(*gameObject, kMonoBehaviourClassID, script, &error));
            if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
                return;
            made.insert(made.begin(), behaviour);
            MonoObject* instance = behaviour->GetInstance();
            // Mutable copies, because mono_field_set_value takes a non-const pointer to the value
            // and copies the struct from it into the instance's field.
            Vector3f position = PositionOf(i);
            Quaternionf rotation = kRotation;
            Vector3f scale = kScale;
            mono_field_set_value(instance, mono_class_get_field_from_name(klass, "position"), &position);
            mono_field_set_value(instance, mono_class_get_field_from_name(klass, "rotation"), &rotation);
            mono_field_set_value(instance, mono_class_get_field_from_name(klass, "scale"), &scale);
            scripts.push_back(behaviour);
        }
        ready = true;
    }

    ~StateObjects()
    {
        for (Object* object : made)
            DestroySingleObject(object);
    }
};

void NetworkViewState1000_ScriptBitStream(benchmark::State& state)
{
    // Objects and scripts are built before the timing loop, so their creation is not part of the
    // measured time.
    StateObjects objects(true);
    if (!objects.ready)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state)
    {
        // A fresh stream and packer for each iteration: the byte count read after the loop over
        // the scripts is that of one write of all views, not a running total.
        UDPTransport::BitStream stream;
        BitstreamPacker packer(stream, false);
        NetworkMessageInfo info;
        for (MonoBehaviour* script : objects.scripts)
            SerializeMono(*script, packer, info);
        bytes = stream.GetNumberOfBytesUsed();
        // Keeps the optimiser from discarding the packed data, which nothing else reads.
        benchmark::DoNotOptimize(stream.GetData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * kViews);
}
BENCHMARK(NetworkViewState1000_ScriptBitStream)->Unit(benchmark::kMicrosecond);

void NetworkViewState1000_NativeTransformBaseline(benchmark::State& state)
{
    // No script instances are made here, but the Transforms get the same position, rotation and
    // scale that the other benchmark sets in its script fields.
    StateObjects objects(false);
    if (!objects.ready)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state)
    {
        UDPTransport::BitStream stream;
        BitstreamPacker packer(stream, false);
        for (Transform* transform : objects.transforms)
            PackTransform(*transform, packer);
        // Overwritten on each iteration with the size of one complete write, so the counter does
        // not grow with the iteration count.
        bytes = stream.GetNumberOfBytesUsed();
        benchmark::DoNotOptimize(stream.GetData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * kViews);
}
BENCHMARK(NetworkViewState1000_NativeTransformBaseline)->Unit(benchmark::kMicrosecond);
} // namespace NetworkingBindingsBenchmarks
