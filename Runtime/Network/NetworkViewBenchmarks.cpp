// One state send of 1,000 network views whose Transforms move a little on one axis each
// frame: the views' delta packing against their last sent state, against packing every
// Transform plainly and compressing the lot with zlib's deflate. Counters give the bytes each
// side sends; the times are per send of all views.
#include "External/UDPTransport/BitStream.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

namespace NetworkViewBenchmarks
{
// IDs are assigned as i + 1, so they run from 1 to 1000 and each fits the 16-bit allocated form,
// whose limit is 16383.
const int kViews = 1000;

// The scene both benchmarks share. Index i means the same object in transforms, views and
// lastSent, and lastSent[i] is the state that view's next delta is taken against. The struct owns
// the objects in made and destroys them with itself.
struct MovingViews
{
    std::vector<Object*> made;
    std::vector<Transform*> transforms;
    std::vector<NetworkView*> views;
    std::vector<PackState> lastSent;
    int frame = 0;

    MovingViews()
    {
        StartEngineClassesOnce();
        for (int i = 0; i < kViews; ++i)
        {
            Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            gameObject->Reset();
            Transform* transform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            transform->Reset();
            gameObject->AddComponentInternal(transform);
            NetworkView* view = static_cast<NetworkView*>(Object::Produce(kNetworkViewClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            gameObject->AddComponentInternal(view);
            view->Reset();
            // Counting from 1 keeps the first view off ID 0, which is the unassigned view ID.
            NetworkViewID viewID;
            viewID.SetAllocatedID(static_cast<uint32_t>(i + 1));
            view->SetViewID(viewID);
            transform->SetLocalTRS(Vector3f(float(i), 1.0f, 2.0f), Quaternionf(0.0f, 0.6f, 0.0f, 0.8f), Vector3f(1.0f, 1.0f, 1.0f));
            // The destructor walks this list from the front, so a view and its transform are
            // destroyed before the game object that holds them.
            made.insert(made.end(), { view, transform, gameObject });
            transforms.push_back(transform);
            views.push_back(view);
            lastSent.emplace_back(stl_allocator<uint8_t, kMemNetworkId>{});
        }
        // Every view starts from its initial state, as after the first send.
        UDPTransport::BitStream stream;
        // With no previous state each view is packed plainly, and lastSent[i] receives the result.
        // Without this pass the first timed send would have no baseline to delta against. The
        // stream's contents are not used.
        for (int i = 0; i < kViews; ++i)
            views[i]->Pack(stream, &lastSent[i], nullptr, 0, kStateInitial);
    }
    ~MovingViews()
    {
        for (Object* object : made)
            DestroySingleObject(object);
    }
    // Only x changes; rotation and scale are written back as read. Near x = 1000 neighbouring
    // floats are about 0.00006 apart, so a step of 0.01 still alters the stored value.
    void Move()
    {
        ++frame;
        for (int i = 0; i < kViews; ++i)
        {
            Vector3f position = transforms[i]->GetLocalPosition();
            position.x += 0.01f;
            transforms[i]->SetLocalTRS(position, transforms[i]->GetLocalRotation(), transforms[i]->GetLocalScale());
        }
    }
};

void BM_NetworkViewStateSend_DeltaPacking(benchmark::State& state)
{
    MovingViews scene;
    UDPTransport::BitStream stream;
    PackState next(stl_allocator<uint8_t, kMemNetworkId>{});
    size_t bytes = 0;
    for (auto _ : state)
    {
        // Moving the transforms is scene work, not sending, so it is kept out of the measured
        // time.
        state.PauseTiming();
        scene.Move();
        state.ResumeTiming();
        // Restarting at zero makes the counter below the size of the last send rather than a sum
        // over all iterations.
        bytes = 0;
        for (int i = 0; i < kViews; ++i)
        {
            // After a swap, next holds the older baseline of the view before it, which must not
            // leak into this one.
            next.clear();
            // Pack reports whether anything changed. An unchanged view adds no bytes and keeps its
            // old baseline.
            if (scene.views[i]->Pack(stream, &next, scene.lastSent[i].data(), static_cast<int>(scene.lastSent[i].size()), kStateUpdate))
            {
                bytes += stream.GetNumberOfBytesUsed();
                // The state just packed becomes the baseline for the next send. Swapping exchanges
                // the two buffers without copying bytes.
                scene.lastSent[i].swap(next);
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_NetworkViewStateSend_DeltaPacking)->Unit(benchmark::kMicrosecond);

void BM_NetworkViewStateSend_PlainDeflate(benchmark::State& state)
{
    MovingViews scene;
    UDPTransport::BitStream stream;
    std::vector<uint8_t> plain;
    std::vector<uint8_t> compressed;
    uLongf compressedSize = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Move();
        state.ResumeTiming();
        plain.clear();
        for (int i = 0; i < kViews; ++i)
        {
            // Neither a previous state nor a place for the new one is given, so every view is
            // packed in full and no baseline is kept.
            scene.views[i]->Pack(stream, nullptr, nullptr, 0, kStateUpdate);
            plain.insert(plain.end(), stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
        }
        // compressBound gives zlib's worst-case output size for this input, so compress2 cannot
        // fail for lack of room.
        compressed.resize(compressBound(static_cast<uLong>(plain.size())));
        // compress2 reads this variable as the buffer's capacity and overwrites it with the
        // compressed length, so it has to be set again for each iteration.
        compressedSize = static_cast<uLongf>(compressed.size());
        if (compress2(compressed.data(), &compressedSize, plain.data(), static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        {
            state.SkipWithError("deflate failed");
            break;
        }
        benchmark::DoNotOptimize(compressedSize);
    }
    state.counters["bytes"] = static_cast<double>(compressedSize);
}
BENCHMARK(BM_NetworkViewStateSend_PlainDeflate)->Unit(benchmark::kMicrosecond);
} // namespace NetworkViewBenchmarks
