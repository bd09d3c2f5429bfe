// The procedural texture kit layer: linker contexts and handles that merge packages, resolve UID
// collisions, derive shuffled outputs and write the linked data; render contexts and handles that
// read linked data back (bounded), take input values and output requests, and generate outputs
// with ProceduralTextureGenerator, calling the context's callbacks on the calling thread.
#include "External/ProceduralTextureKit/ProceduralTextureKit.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "External/ProceduralTextureKit/ProceduralPackage.h"
#include "External/ProceduralTextureKit/ProceduralTextureGenerator.h"
#include "External/ProceduralTextureKit/ProceduralTextureKitFaults.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/DXTCompression.h"

// The merged form of linked packages, shared by the linker and the render handles.
namespace ProceduralKitLayout
{
const unsigned int kOk = 0;
const unsigned int kFailed = 1;
const uint32_t kLinkedMagic = 0x4B4C504B; // "KPLK"
// Six 32-bit fields and four constant components: 6 * 4 + 4 * 4 = 40 bytes. It has to follow what
// WriteLinked writes for an input.
const size_t kLinkedInputSize = 40;
// Six fields, four shuffle channels of 16 bytes and the useLevels word: 24 + 64 + 4 = 92 bytes. It
// changes together with the output loops of WriteLinked and ReadLinked.
const size_t kLinkedOutputSize = 6 * 4 + 4 * 16 + 4;

// Per kind of call, how many of the next calls are still to fail.
std::atomic<int> s_PlannedFailures[kSubstanceKitCallCount];

// One input or output of the merged packages, located by package, graph and index in the graph.
struct KitInput
{
    // Unique among the merged packages after renumbering, so it can differ from the UID inside the
    // package. Node evaluation looks inputs up by the package's own UID, which is left as it was.
    uint32_t uid = 0;
    uint32_t type = 0;
    uint32_t package = 0;
    uint32_t graph = 0;
    uint32_t local = 0;
    // Nonzero once the input is fixed at link time. constantValue then replaces the package's
    // default and the input can no longer be set on a render handle.
    uint32_t constant = 0;
    int32_t constantValue[4] = {};
};

// A created output copies package, graph and local from the source of its first channel, which
// gives it a graph to take its size from. Its pixels come from the shuffle, which package outputs
// don't use.
struct KitOutput
{
    uint32_t uid = 0;
    uint32_t created = 0;
    uint32_t package = 0;
    uint32_t graph = 0;
    uint32_t local = 0;
    uint32_t format = Substance_PF_RGBA;
    SubstanceLinkerShuffle_ shuffle = {};
};

// packages[i] is the parsed form of packageBytes[i], so both lists grow together. The raw bytes
// are kept because linking writes them out again unchanged.
struct KitLayout
{
    std::vector<std::vector<uint8_t>> packageBytes;
    std::vector<ProceduralPackage> packages;
    std::vector<KitInput> inputs;
    std::vector<KitOutput> outputs;

    // The pointer leads into the outputs vector and is invalid after the next push_back.
    const KitOutput* FindOutput(uint32_t uid) const
    {
        for (const KitOutput& output : outputs)
            if (output.uid == uid)
                return &output;
        return nullptr;
    }
    // The indices aren't checked here; for data that was read back, IsLayoutConsistent checks them
    // first.
    const ProceduralPackageGraph& Graph(uint32_t package, uint32_t graph) const { return packages[package].graphs[graph]; }
};

// Writes magic, total length, packages, inputs and the kept outputs, in the order ReadLinked
// expects. Packages and inputs are written in full whatever the selection, so the package indices
// in the records stay valid.
void WriteLinked(const KitLayout& layout, const std::vector<size_t>& keptOutputs, std::vector<uint8_t>& result)
{
    ProceduralByteWriter writer;
    writer.WriteU32(kLinkedMagic);
    // Holds the place of the total length, which is known only at the end.
    writer.WriteU32(0);
    writer.WriteU32((uint32_t)layout.packageBytes.size());
    for (const std::vector<uint8_t>& bytes : layout.packageBytes)
    {
        writer.WriteU32((uint32_t)bytes.size());
        writer.WriteBytes(bytes.data(), bytes.size());
        const uint8_t padding[3] = {};
        // Pads the package to a multiple of four bytes: 10 bytes get 2 more, 12 bytes get none
        // because of the outer remainder.
        writer.WriteBytes(padding, (4 - bytes.size() % 4) % 4);
    }
    writer.WriteU32((uint32_t)layout.inputs.size());
    for (const KitInput& input : layout.inputs)
    {
        for (uint32_t field : { input.uid, input.type, input.package, input.graph, input.local, input.constant })
            writer.WriteU32(field);
        for (int32_t component : input.constantValue)
            writer.WriteI32(component);
    }
    writer.WriteU32((uint32_t)keptOutputs.size());
    for (size_t index : keptOutputs)
    {
        const KitOutput& output = layout.outputs[index];
        for (uint32_t field : { output.uid, output.created, output.package, output.graph, output.local, output.format })
            writer.WriteU32(field);
        for (const SubstanceLinkerShuffle_::Channel& channel : output.shuffle.channels)
        {
            writer.WriteU32(channel.outputUID);
            writer.WriteU32(channel.channelIndex);
            writer.WriteF32(channel.levelMin);
            writer.WriteF32(channel.levelMax);
        }
        writer.WriteU32(output.shuffle.useLevels);
    }
    // The length covers the whole block, header included, and replaces the zero written at offset
    // 4.
    writer.PatchU32(4, (uint32_t)writer.Bytes().size());
    result = std::move(writer.Bytes());
}

// Checks the cross references that later code follows without testing: package, graph and local
// indices, and the sources of created outputs.
bool IsLayoutConsistent(const KitLayout& layout)
{
    auto locates = [&layout](uint32_t package, uint32_t graph) {
        return package < layout.packages.size() && graph < layout.packages[package].graphs.size();
    };
    for (const KitInput& input : layout.inputs)
    {
        if (!locates(input.package, input.graph) || input.local >= layout.Graph(input.package, input.graph).inputs.size())
            return false;
        // Setting an input checks the caller's type against this copy, while evaluation goes by
        // the type in the graph, so the two must agree.
        if (input.type != layout.Graph(input.package, input.graph).inputs[input.local].type)
            return false;
    }
    for (const KitOutput& output : layout.outputs)
    {
        if (!locates(output.package, output.graph) || output.local >= layout.Graph(output.package, output.graph).outputs.size())
            return false;
        // Format and shuffle are checked for created outputs only.
        if (!output.created)
            continue;
        if (output.format != Substance_PF_RGBA && output.format != Substance_PF_DXT5)
            return false;
        for (const SubstanceLinkerShuffle_::Channel& channel : output.shuffle.channels)
        {
            const KitOutput* source = layout.FindOutput(channel.outputUID);
            // A source has to be an output of a package, not another created one, so derived
            // outputs never chain. This is also what lets GenerateOutput use the result of
            // FindOutput without a null test.
            if (source == nullptr || source->created || channel.channelIndex > 3)
                return false;
        }
    }
    return true;
}

// Fills the layout as it reads, so after false it may be partly filled and is to be thrown away,
// as substanceHandleInit does with the whole handle.
bool ReadLinked(const uint8_t* bytes, size_t size, KitLayout& layout)
{
    if (bytes == nullptr)
        return false;
    uint32_t magic = 0, length = 0, count = 0;
    {
        ProceduralByteReader header(bytes, 8);
        if (!header.ReadU32(magic) || magic != kLinkedMagic || !header.ReadU32(length))
            return false;
    }
    // Without a size the data's own length is trusted: it comes from the caller's own store.
    if (size == 0)
        size = length;
    if (length != size || size < 8)
        return false;
    ProceduralByteReader reader(bytes + 8, size - 8);
    if (!reader.ReadCount(count, 4))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t byteCount = 0;
        const uint8_t* packageBytes = nullptr;
        const uint8_t* padding = nullptr;
        // The padding is read only to move past it, with the same formula WriteLinked uses.
        if (!reader.ReadCount(byteCount, 1) || !reader.ReadBytes(packageBytes, byteCount) || !reader.ReadBytes(padding, (4 - byteCount % 4) % 4))
            return false;
        layout.packageBytes.emplace_back(packageBytes, packageBytes + byteCount);
        layout.packages.emplace_back();
        // A package that can't be parsed rejects the whole linked block.
        if (!ReadProceduralPackage(packageBytes, byteCount, layout.packages.back()))
            return false;
    }
    if (!reader.ReadCount(count, kLinkedInputSize))
        return false;
    // The count was read against the size of one record first, and the resize relies on that to
    // stay in proportion to the data.
    layout.inputs.resize(count);
    for (KitInput& input : layout.inputs)
    {
        for (uint32_t* field : { &input.uid, &input.type, &input.package, &input.graph, &input.local, &input.constant })
            if (!reader.ReadU32(*field))
                return false;
        for (int32_t& component : input.constantValue)
            if (!reader.ReadI32(component))
                return false;
    }
    if (!reader.ReadCount(count, kLinkedOutputSize))
        return false;
    layout.outputs.resize(count);
    for (KitOutput& output : layout.outputs)
    {
        for (uint32_t* field : { &output.uid, &output.created, &output.package, &output.graph, &output.local, &output.format })
            if (!reader.ReadU32(*field))
                return false;
        for (SubstanceLinkerShuffle_::Channel& channel : output.shuffle.channels)
            if (!reader.ReadU32(channel.outputUID) || !reader.ReadU32(channel.channelIndex) || !reader.ReadF32(channel.levelMin) || !reader.ReadF32(channel.levelMax))
                return false;
        if (!reader.ReadU32(output.shuffle.useLevels))
            return false;
    }
    // Leftover bytes are an error too: they mean that writer and reader disagree about the layout.
    return reader.Remaining() == 0 && IsLayoutConsistent(layout);
}
}
using namespace ProceduralKitLayout;

struct SubstanceLinkerContext
{
    SubstanceLinkerCallbackUIDCollision onCollision = nullptr;
};

// The context is borrowed and must outlive the handle. The bytes that linking hands out live in
// linked.
struct SubstanceLinkerHandle
{
    SubstanceLinkerContext* context = nullptr;
    KitLayout layout;
    // UIDs of the chosen package outputs. They count only while selectionActive is set; without it
    // every output is linked.
    std::vector<uint32_t> selected;
    bool selectionActive = false;
    std::vector<uint8_t> linked;

    // One above the highest UID of inputs and outputs together, so a new UID is distinct from both
    // kinds. An empty handle starts at 1.
    uint32_t NextUID() const
    {
        uint32_t highest = 0;
        for (const KitInput& input : layout.inputs)
            highest = std::max(highest, input.uid);
        for (const KitOutput& output : layout.outputs)
            highest = std::max(highest, output.uid);
        return highest + 1;
    }
};

struct SubstanceContext
{
    SubstanceCallbackOutputCompleted onOutputCompleted = nullptr;
    SubstanceCallbackOutOfMemory onOutOfMemory = nullptr;
    SubstanceCallbackMalloc onMalloc = nullptr;
    SubstanceCallbackFree onFree = nullptr;
    SubstanceCallbackInputImageLock onImageLock = nullptr;
    SubstanceCallbackInputImageUnlock onImageUnlock = nullptr;

    // Working buffers and results both come from here. The malloc and free callbacks belong
    // together: with just one of them set, a block would be returned to a different allocator than
    // the one it came from.
    void* Allocate(size_t size, size_t alignment) const
    {
        return onMalloc != nullptr ? onMalloc(size, alignment) : KORVA_MALLOC_ALIGNED(kMemSubstance, size, (int)alignment);
    }
    void Free(void* block) const
    {
        if (onFree != nullptr)
            onFree(block);
        else
            KORVA_FREE(kMemSubstance, block);
    }
};

struct SubstanceHandle_
{
    // A value waiting for the next start. index counts in settable, not in layout.inputs; image is
    // used for image inputs and value for the others.
    struct PendingInput
    {
        uint32_t index;
        float value[4];
        SubstanceTextureInput_* image;
    };

    SubstanceContext* context = nullptr;
    KitLayout layout;
    // Indices into layout.inputs of the inputs that can be set, in descriptor order.
    std::vector<uint32_t> settable;
    // Per package and graph: the current value of each input and the image of each image input.
    std::vector<std::vector<std::vector<std::array<float, 4>>>> values;
    // Borrowed records. They stay in use over later starts until another one is set, so the caller
    // must keep them alive.
    std::vector<std::vector<std::vector<SubstanceTextureInput_*>>> images;
    // Kept in push order; when an input is pushed twice, the later value wins.
    std::vector<PendingInput> pendingInputs;
    std::vector<uint32_t> pushedOutputs;
    // The result of the output whose completion is being reported, until fetched.
    SubstanceTexture_ pendingResult = {};
    uint32_t pendingResultUID = 0;
    bool hasPendingResult = false;
    SubstanceHardResources_ resources = {};
};

// A second way to plan a failure: the number of calls up to and including the one that fails, or 0
// when none is planned.
static std::atomic<int> s_SkipsBeforeFailure[kSubstanceKitCallCount];
static std::atomic<int> s_LiveLinkerObjects { 0 };

void substanceKitFailCallAfter(SubstanceKitCall call, int skip)
{
    // Stored one higher so that 0 can mean "off". A skip of 2 stores 3: two calls pass and bring
    // it down to 1, and the third fails.
    s_SkipsBeforeFailure[call].store(skip + 1);
}

int substanceKitLiveLinkerObjects()
{
    return s_LiveLinkerObjects.load();
}

void substanceKitFailNextCalls(SubstanceKitCall call, int count)
{
    // Replaces the earlier count instead of adding to it.
    s_PlannedFailures[call].store(count);
}

void substanceKitClearFailures()
{
    for (std::atomic<int>& planned : s_PlannedFailures)
        planned.store(0);
    for (std::atomic<int>& skips : s_SkipsBeforeFailure)
        skips.store(0);
}

// Uses up one planned failure and returns true when the current call has to fail. Callers test it
// last in their conditions, so a call with invalid handles doesn't use up a plan.
bool substanceKitConsumeFailure(SubstanceKitCall call)
{
    // 1 means the next call fails; 0 means no failure is planned this way.
    if (s_SkipsBeforeFailure[call].load() > 0 && s_SkipsBeforeFailure[call].fetch_sub(1) == 1)
        return true;
    int planned = s_PlannedFailures[call].load();
    // A failed exchange reloads planned, so the loop tries again with the current count and ends
    // once it reaches 0. Concurrent calls therefore can't share one planned failure.
    while (planned > 0)
    {
        if (s_PlannedFailures[call].compare_exchange_weak(planned, planned - 1))
            return true;
    }
    return false;
}

// ---- Linking ----

unsigned int substanceLinkerContextInit(SubstanceLinkerContext** context, unsigned int apiVersion, unsigned int engineID)
{
    // Version and engine must match the constants exactly; on a mismatch *context is left
    // untouched.
    if (context == nullptr || apiVersion != kSubstanceLinkerVersion || engineID != kSubstanceEngineID)
        return kFailed;
    *context = KORVA_NEW(SubstanceLinkerContext, kMemSubstance)();
    s_LiveLinkerObjects.fetch_add(1);
    return kOk;
}

unsigned int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, unsigned int kind, void* function)
{
    if (context == nullptr || kind != kSubstanceLinkerCallbackUIDCollision)
        return kFailed;
    // The function arrives as an untyped pointer, so the caller has to pass one with exactly this
    // signature.
    context->onCollision = reinterpret_cast<SubstanceLinkerCallbackUIDCollision>(function);
    return kOk;
}

unsigned int substanceLinkerContextRelease(SubstanceLinkerContext* context)
{
    if (context == nullptr)
        return kFailed;
    KORVA_DELETE(context, kMemSubstance);
    s_LiveLinkerObjects.fetch_sub(1);
    return kOk;
}

// The handle keeps a pointer to the context, so the context has to be released after its handles.
unsigned int substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context)
{
    if (handle == nullptr || context == nullptr || substanceKitConsumeFailure(kSubstanceKitLinkerHandleInit))
        return kFailed;
    s_LiveLinkerObjects.fetch_add(1);
    *handle = KORVA_NEW(SubstanceLinkerHandle, kMemSubstance)();
    (*handle)->context = context;
    return kOk;
}

// Parses the package, copies its bytes and appends its inputs and outputs to the merged layout.
// Parsing goes into a local package first, so a package that can't be read leaves the handle as it
// was.
unsigned int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* bytes, size_t size)
{
    if (handle == nullptr || substanceKitConsumeFailure(kSubstanceKitLinkerPush))
        return kFailed;
    ProceduralPackage package;
    if (!ReadProceduralPackage(static_cast<const uint8_t*>(bytes), size, package))
        return kFailed;

    // A UID already used by the handle gets the next free one; the caller hears of each change.
    KitLayout& layout = handle->layout;
    const uint32_t packageIndex = (uint32_t)layout.packages.size();
    // The first replacement UID lies above those of the handle and of the new package. Starting
    // from the handle alone could give an input a UID that a later entry of this package already
    // has.
    uint32_t nextUID = handle->NextUID();
    for (const ProceduralPackageGraph& graph : package.graphs)
        for (const ProceduralPackageInput& input : graph.inputs)
            nextUID = std::max(nextUID, input.uid + 1);
    for (const ProceduralPackageGraph& graph : package.graphs)
        for (const ProceduralPackageOutput& output : graph.outputs)
            nextUID = std::max(nextUID, output.uid + 1);

    std::vector<std::pair<SubstanceLinkerUIDCollisionType, std::pair<uint32_t, uint32_t>>> collisions;
    // Only entries of earlier packages count as collisions, so the search stops at the sizes from
    // before this push.
    const size_t firstInput = layout.inputs.size();
    const size_t firstOutput = layout.outputs.size();
    for (uint32_t g = 0; g < package.graphs.size(); ++g)
    {
        const ProceduralPackageGraph& graph = package.graphs[g];
        for (uint32_t i = 0; i < graph.inputs.size(); ++i)
        {
            KitInput input;
            input.uid = graph.inputs[i].uid;
            input.type = graph.inputs[i].type;
            input.package = packageIndex;
            input.graph = g;
            input.local = i;
            for (size_t k = 0; k < firstInput; ++k)
                if (layout.inputs[k].uid == input.uid)
                {
                    // Pushing the same package twice shows the numbering: with inputs 1 to 4 and
                    // outputs 10 and 11, nextUID starts at 12, the inputs become 12 to 15 and the
                    // outputs 16 and 17.
                    collisions.push_back({ Substance_Linker_UIDCollision_Input, { input.uid, nextUID } });
                    input.uid = nextUID++;
                    break;
                }
            layout.inputs.push_back(input);
        }
        for (uint32_t o = 0; o < graph.outputs.size(); ++o)
        {
            KitOutput output;
            output.uid = graph.outputs[o].uid;
            output.package = packageIndex;
            output.graph = g;
            output.local = o;
            for (size_t k = 0; k < firstOutput; ++k)
                if (layout.outputs[k].uid == output.uid)
                {
                    collisions.push_back({ Substance_Linker_UIDCollision_Output, { output.uid, nextUID } });
                    output.uid = nextUID++;
                    break;
                }
            layout.outputs.push_back(output);
        }
    }
    // The bytes are copied, so the caller may free its own once the call returns.
    layout.packageBytes.emplace_back(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    layout.packages.push_back(std::move(package));
    // Reported after the layout is complete, so a callback that uses the handle finds the new
    // package in place.
    if (handle->context->onCollision != nullptr)
        for (const auto& collision : collisions)
            handle->context->onCollision(handle, collision.first, collision.second.first, collision.second.second);
    return kOk;
}

// Adds an output whose four channels are picked from outputs of the pushed packages. The two
// unnamed arguments are ignored.
unsigned int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle* handle, unsigned int* newUid, unsigned int format, unsigned int, unsigned int, const SubstanceLinkerShuffle_* shuffle)
{
    if (handle == nullptr || newUid == nullptr || shuffle == nullptr)
        return kFailed;
    if (format != Substance_PF_RGBA && format != Substance_PF_DXT5)
        return kFailed;
    const KitOutput* first = nullptr;
    for (const SubstanceLinkerShuffle_::Channel& channel : shuffle->channels)
    {
        const KitOutput* source = handle->layout.FindOutput(channel.outputUID);
        // All four channels need a valid source; an unused channel can't be left empty.
        // IsLayoutConsistent repeats this rule when the linked data is read.
        if (source == nullptr || source->created || channel.channelIndex > 3)
            return kFailed;
        if (first == nullptr)
            first = source;
    }
    KitOutput output;
    output.uid = handle->NextUID();
    output.created = 1;
    // The graph of the first channel's source decides the output's size. Channels from other
    // graphs are evaluated at that size as well.
    output.package = first->package;
    output.graph = first->graph;
    output.local = first->local;
    output.format = format;
    output.shuffle = *shuffle;
    // May move the vector's storage, after which first no longer points at a valid output.
    handle->layout.outputs.push_back(output);
    *newUid = output.uid;
    return kOk;
}

// Fixes an input to a value at link time, which removes it from the settable inputs of the render
// handles made from the linked data.
unsigned int substanceLinkerConstifyInput(SubstanceLinkerHandle* handle, unsigned int uid, const int32_t* value)
{
    if (handle == nullptr || value == nullptr)
        return kFailed;
    for (KitInput& input : handle->layout.inputs)
    {
        // An input that is already constant is passed over, so fixing the same one again fails and
        // keeps the first value.
        if (input.uid != uid || input.constant)
            continue;
        input.constant = 1;
        // Four integers are copied whatever the input's type, so the caller must supply four even
        // for a single component.
        memcpy(input.constantValue, value, sizeof(input.constantValue));
        return kOk;
    }
    return kFailed;
}

// Narrows what the next link keeps: clear starts an empty selection, then one call per output adds
// to it.
unsigned int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, unsigned int mode, unsigned int uid)
{
    if (handle == nullptr)
        return kFailed;
    if (mode == kSubstanceSelectClear)
    {
        handle->selected.clear();
        // Clearing also turns the selection on. Linking straight after a clear therefore keeps no
        // outputs at all, not all of them.
        handle->selectionActive = true;
        return kOk;
    }
    const KitOutput* output = handle->layout.FindOutput(uid);
    // Created outputs can't be selected directly; they follow from the selection of their sources.
    if (mode != kSubstanceSelectOne || output == nullptr || output->created || substanceKitConsumeFailure(kSubstanceKitSelectOne))
        return kFailed;
    handle->selected.push_back(uid);
    handle->selectionActive = true;
    return kOk;
}

// Builds the linked block in the handle's own buffer. The returned pointer is valid until the next
// link or the release of the handle, so the caller copies what it wants to keep.
unsigned int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** bytes, size_t* size)
{
    if (handle == nullptr || bytes == nullptr || size == nullptr || substanceKitConsumeFailure(kSubstanceKitLink))
        return kFailed;
    if (handle->layout.packages.empty())
        return kFailed;
    // With a selection, the selected outputs and the outputs derived only from them are kept.
    auto isSelected = [handle](uint32_t uid) {
        return std::find(handle->selected.begin(), handle->selected.end(), uid) != handle->selected.end();
    };
    std::vector<size_t> kept;
    for (size_t i = 0; i < handle->layout.outputs.size(); ++i)
    {
        const KitOutput& output = handle->layout.outputs[i];
        bool keep = !handle->selectionActive;
        if (!keep && !output.created)
            keep = isSelected(output.uid);
        if (!keep && output.created)
        {
            // Every source must be selected. A created output kept without one of them would name
            // a UID absent from the linked data, and ReadLinked would reject the block.
            keep = true;
            for (const SubstanceLinkerShuffle_::Channel& channel : output.shuffle.channels)
                keep = keep && isSelected(channel.outputUID);
        }
        if (keep)
            kept.push_back(i);
    }
    WriteLinked(handle->layout, kept, handle->linked);
    *bytes = handle->linked.data();
    *size = handle->linked.size();
    return kOk;
}

unsigned int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle)
{
    if (handle == nullptr)
        return kFailed;
    // Also frees the linked bytes returned by substanceLinkerHandleLink; the context is left
    // alone.
    KORVA_DELETE(handle, kMemSubstance);
    s_LiveLinkerObjects.fetch_sub(1);
    return kOk;
}

// ---- Rendering ----

unsigned int substanceContextInitImpl(SubstanceContext** context, SubstanceDevice_* device, unsigned int apiVersion, unsigned int platform)
{
    // The device has to be given but isn't used further. Platform 0 is the one accepted.
    if (context == nullptr || device == nullptr || apiVersion != kSubstanceContextVersion || platform != 0)
        return kFailed;
    *context = KORVA_NEW(SubstanceContext, kMemSubstance)();
    return kOk;
}

// An unknown kind is an error and changes nothing. Each callback is optional: memory falls back to
// the engine's allocator, and the others are skipped when null.
unsigned int substanceContextSetCallback(SubstanceContext* context, unsigned int kind, void* function)
{
    if (context == nullptr)
        return kFailed;
    switch (kind)
    {
        case kSubstanceCallbackOutputCompleted: context->onOutputCompleted = reinterpret_cast<SubstanceCallbackOutputCompleted>(function); return kOk;
        case kSubstanceCallbackOutOfMemory: context->onOutOfMemory = reinterpret_cast<SubstanceCallbackOutOfMemory>(function); return kOk;
        case kSubstanceCallbackMalloc: context->onMalloc = reinterpret_cast<SubstanceCallbackMalloc>(function); return kOk;
        case kSubstanceCallbackFree: context->onFree = reinterpret_cast<SubstanceCallbackFree>(function); return kOk;
        case kSubstanceCallbackInputImageLock: context->onImageLock = reinterpret_cast<SubstanceCallbackInputImageLock>(function); return kOk;
        case kSubstanceCallbackInputImageUnlock: context->onImageUnlock = reinterpret_cast<SubstanceCallbackInputImageUnlock>(function); return kOk;
        default: return kFailed;
    }
}

unsigned int substanceContextRelease(SubstanceContext* context)
{
    if (context == nullptr)
        return kFailed;
    KORVA_DELETE(context, kMemSubstance);
    s_LiveLinkerObjects.fetch_sub(1);
    return kOk;
}

// Reads the linked data into a new handle and sets up the current input values. *handle is written
// only on success.
unsigned int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* bytes, size_t size, void*)
{
    if (handle == nullptr || context == nullptr || substanceKitConsumeFailure(kSubstanceKitHandleInit))
        return kFailed;
    SubstanceHandle* created = KORVA_NEW(SubstanceHandle, kMemSubstance)();
    created->context = context;
    // The layout keeps its own copy of the data, so the caller's bytes aren't needed after this
    // call.
    if (!ReadLinked(static_cast<const uint8_t*>(bytes), size, created->layout))
    {
        KORVA_DELETE(created, kMemSubstance);
        return kFailed;
    }
    KitLayout& layout = created->layout;
    // values and images follow the shape of package, graph and input, so that a generator can take
    // one graph's row directly and index it by the position of the input in the graph.
    created->values.resize(layout.packages.size());
    created->images.resize(layout.packages.size());
    for (size_t p = 0; p < layout.packages.size(); ++p)
    {
        created->values[p].resize(layout.packages[p].graphs.size());
        created->images[p].resize(layout.packages[p].graphs.size());
        for (size_t g = 0; g < layout.packages[p].graphs.size(); ++g)
        {
            const ProceduralPackageGraph& graph = layout.packages[p].graphs[g];
            created->values[p][g].resize(graph.inputs.size());
            created->images[p][g].assign(graph.inputs.size(), nullptr);
            for (size_t i = 0; i < graph.inputs.size(); ++i)
                memcpy(created->values[p][g][i].data(), graph.inputs[i].defaultValue, 4 * sizeof(float));
        }
    }
    // Runs after the defaults are in place, because a constant overwrites the default.
    for (uint32_t i = 0; i < layout.inputs.size(); ++i)
    {
        const KitInput& input = layout.inputs[i];
        if (!input.constant)
        {
            // Order of appearance gives the public index. Constants leave no gap: if input 1 of 0
            // to 3 is constant, settable holds 0, 2, 3 and public index 1 means input 2.
            created->settable.push_back(i);
            continue;
        }
        for (int c = 0; c < 4; ++c)
            created->values[input.package][input.graph][input.local][c] = (float)input.constantValue[c];
    }
    *handle = created;
    return kOk;
}

unsigned int substanceHandleRelease(SubstanceHandle* handle)
{
    if (handle == nullptr)
        return kFailed;
    // Image records set on the handle belong to the caller and aren't freed.
    KORVA_DELETE(handle, kMemSubstance);
    return kOk;
}

unsigned int substanceHandleGetInputDesc(SubstanceHandle* handle, unsigned int index, SubstanceInputDesc_* desc)
{
    if (handle == nullptr || desc == nullptr || index >= handle->settable.size())
        return kFailed;
    const KitInput& input = handle->layout.inputs[handle->settable[index]];
    desc->inputId = input.uid;
    desc->inputType = input.type;
    // Points into the handle's own package data, so the text is valid until the handle is
    // released.
    desc->identifier = handle->layout.Graph(input.package, input.graph).inputs[input.local].identifier.c_str();
    return kOk;
}

// The index is the one the completion callback reports, and it covers package outputs and created
// ones alike.
unsigned int substanceHandleGetOutputDesc(SubstanceHandle* handle, unsigned int index, SubstanceOutputDesc_* desc)
{
    if (handle == nullptr || desc == nullptr || index >= handle->layout.outputs.size())
        return kFailed;
    desc->outputId = handle->layout.outputs[index].uid;
    desc->format = handle->layout.outputs[index].format;
    return kOk;
}

unsigned int substanceHandleSwitchHard(SubstanceHandle* handle, unsigned int, const SubstanceHardResources_* resources, void*, void*)
{
    if (handle == nullptr || resources == nullptr || substanceKitConsumeFailure(kSubstanceKitSwitchHard))
        return kFailed;
    // Copied, so the caller's record may go away. A new memory budget takes effect at the next
    // start.
    handle->resources = *resources;
    return kOk;
}

// Queues a value for the next start; the current values stay as they are until then. index is the
// one used by substanceHandleGetInputDesc.
unsigned int substanceHandlePushSetInput(SubstanceHandle* handle, unsigned int flags, unsigned int index, unsigned int type, const void* value, void*)
{
    if (handle == nullptr || index >= handle->settable.size() || substanceKitConsumeFailure(kSubstanceKitPushSetInput))
        return kFailed;
    const KitInput& input = handle->layout.inputs[handle->settable[index]];
    // A hint announces a change without making one, so it succeeds before type and value are
    // looked at.
    if (flags == kSubstancePushHint)
        return kOk;
    if (flags != 0 || value == nullptr || type != input.type)
        return kFailed;
    // Components the type doesn't have stay 0, since the start copies all four.
    SubstanceHandle::PendingInput pending = { index, {}, nullptr };
    // Only the pointer is stored. The cast drops const because the lock callback takes a record it
    // may change.
    if (type == kProceduralInputImage)
        pending.image = const_cast<SubstanceTextureInput_*>(static_cast<const SubstanceTextureInput_*>(value));
    else if (GetProceduralInputComponentCount(type) > 0 && (type == kProceduralInputFloat1 || type == kProceduralInputFloat2 || type == kProceduralInputFloat3 || type == kProceduralInputFloat4))
        memcpy(pending.value, value, GetProceduralInputComponentCount(type) * sizeof(float));
    else
    {
        const int32_t* integers = static_cast<const int32_t*>(value);
        // Evaluation works on floats throughout, so integers are converted here; floats hold
        // integers exactly up to 16777216.
        for (int c = 0; c < GetProceduralInputComponentCount(type); ++c)
            pending.value[c] = (float)integers[c];
    }
    handle->pendingInputs.push_back(pending);
    return kOk;
}

// Adds outputs to the request for the next start, after those already queued.
unsigned int substanceHandlePushOutputs(SubstanceHandle* handle, unsigned int flags, const unsigned int* uids, unsigned int count, void*)
{
    if (handle == nullptr || (count > 0 && uids == nullptr) || substanceKitConsumeFailure(kSubstanceKitPushOutputs))
        return kFailed;
    if (flags == kSubstancePushOutputsHint)
        return kOk;
    if (flags != kSubstancePushOutputs)
        return kFailed;
    // All UIDs are checked before the first is added, so a failing call leaves the request
    // unchanged. substanceHandleStart relies on this and uses FindOutput without a null test.
    for (unsigned int i = 0; i < count; ++i)
        if (handle->layout.FindOutput(uids[i]) == nullptr)
            return kFailed;
    for (unsigned int i = 0; i < count; ++i)
        if (std::find(handle->pushedOutputs.begin(), handle->pushedOutputs.end(), uids[i]) == handle->pushedOutputs.end())
            handle->pushedOutputs.push_back(uids[i]);
    return kOk;
}

namespace
{
// user is the SubstanceContext the allocator records were filled with, which routes the
// generator's buffers through the context's callbacks.
void* AllocateWork(size_t size, size_t alignment, void* user)
{
    return static_cast<const SubstanceContext*>(user)->Allocate(size, alignment);
}

void ReleaseWork(void* block, void* user)
{
    static_cast<const SubstanceContext*>(user)->Free(block);
}

// The image an image input's record describes, when the generator can read its format.
ProceduralImageView ViewOfRecord(const SubstanceTextureInput_* record)
{
    ProceduralImageView view;
    // The empty view has null pixels, which the image node turns into transparent black, so a
    // missing image doesn't fail the output.
    if (record == nullptr || record->mTexture.buffer == nullptr)
        return view;
    switch (record->mTexture.pixelFormat)
    {
        case Substance_PF_RGBA: view.channels = 4; break;
        case Substance_PF_RGB: view.channels = 3; break;
        case Substance_PF_RGBA16: view.channels = 4; view.sixteenBit = true; break;
        case Substance_PF_RGB16: view.channels = 3; view.sixteenBit = true; break;
        // Returns before pixels is set, so an unknown format counts as no image.
        default: return view;
    }
    view.pixels = record->mTexture.buffer;
    // The view reads the first mip level only.
    view.width = record->mTexture.level0Width;
    view.height = record->mTexture.level0Height;
    return view;
}

// Generates one kept output into a buffer from the malloc callback; null when that fails.
void* GenerateOutput(SubstanceHandle* handle, const KitOutput& output, const std::vector<std::vector<std::vector<ProceduralImageView>>>& views, int& width, int& height)
{
    const SubstanceContext& context = *handle->context;
    const ProceduralWorkAllocator allocator = { &AllocateWork, &ReleaseWork, handle->context };
    // Each graph has its own values and image views, so a generator is made per source. The cast
    // is possible because the vector stores its four-float arrays one after another.
    auto generatorFor = [&](const KitOutput& base) {
        const ProceduralPackageGraph& graph = handle->layout.Graph(base.package, base.graph);
        return ProceduralTextureGenerator(graph, reinterpret_cast<const float(*)[4]>(handle->values[base.package][base.graph].data()), views[base.package][base.graph].data(), allocator);
    };
    // For a created output this is the graph of its first channel's source, and its size holds for
    // all four channels.
    const ProceduralTextureGenerator sizing = generatorFor(output);
    sizing.GetOutputSize(width, height);
    const size_t pixelCount = (size_t)width * height;

    uint8_t* rgba = static_cast<uint8_t*>(context.Allocate(pixelCount * 4, 16));
    if (rgba == nullptr)
        return nullptr;
    if (!output.created)
    {
        const ProceduralPackageGraph& graph = handle->layout.Graph(output.package, output.graph);
        // A failed evaluation gives transparent black, not a failed output; null is left for the
        // buffers allocated in this function.
        if (!sizing.GenerateRGBA8(graph.outputs[output.local].node, rgba))
            memset(rgba, 0, pixelCount * 4);
    }
    else
    {
        float* channelSource = static_cast<float*>(context.Allocate(pixelCount * 4 * sizeof(float), 16));
        if (channelSource == nullptr)
        {
            // Each early exit has to free what was allocated before it, since these buffers have
            // no owning object.
            context.Free(rgba);
            return nullptr;
        }
        uint32_t evaluatedUID = 0;
        bool evaluated = false;
        for (int destination = 0; destination < 4; ++destination)
        {
            const SubstanceLinkerShuffle_::Channel& channel = output.shuffle.channels[destination];
            // Channels usually share one source: it is evaluated once for them.
            if (!evaluated || channel.outputUID != evaluatedUID)
            {
                // The source may belong to another package or graph than the output itself, so its
                // own graph and values are used, at the size found above.
                const KitOutput& base = *handle->layout.FindOutput(channel.outputUID);
                const ProceduralPackageGraph& graph = handle->layout.Graph(base.package, base.graph);
                if (!generatorFor(base).EvaluateNode(graph.outputs[base.local].node, width, height, channelSource))
                    memset(channelSource, 0, pixelCount * 4 * sizeof(float));
                // Only the last source is remembered: channels from A, A, B, A evaluate A twice.
                evaluatedUID = channel.outputUID;
                evaluated = true;
            }
            for (size_t i = 0; i < pixelCount; ++i)
            {
                float value = channelSource[4 * i + channel.channelIndex];
                // Levels remap 0..1 to levelMin..levelMax. A minimum of 1 and a maximum of 0
                // invert the channel: 0.25 becomes 1 + 0.25 * (0 - 1) = 0.75.
                if (output.shuffle.useLevels)
                    value = channel.levelMin + value * (channel.levelMax - channel.levelMin);
                rgba[4 * i + destination] = (uint8_t)(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        }
        context.Free(channelSource);
    }
    if (output.format != Substance_PF_DXT5)
        return rgba;
    // DXT5 stores each 4 x 4 block in 16 bytes, and partial blocks count as whole: 256 x 256 takes
    // 64 * 64 * 16 = 65536 bytes, 2 x 2 takes 16.
    const size_t blockBytes = (size_t)((width + 3) / 4) * ((height + 3) / 4) * 16;
    uint8_t* compressed = static_cast<uint8_t*>(context.Allocate(blockBytes, 16));
    if (compressed != nullptr)
        FastCompressImage(width, height, rgba, compressed, true, false);
    // The uncompressed pixels are freed whether or not the second buffer was obtained; null then
    // tells the caller that the output failed.
    context.Free(rgba);
    return compressed;
}
}

// Applies the queued inputs, locks the images, generates the requested outputs in push order with
// one completion callback each, then unlocks. All of it has finished when the call returns.
unsigned int substanceHandleStart(SubstanceHandle* handle, unsigned int)
{
    if (handle == nullptr || substanceKitConsumeFailure(kSubstanceKitStart))
        return kFailed;
    SubstanceContext& context = *handle->context;
    std::vector<uint32_t> lockedImages;
    // Values come first because "$outputsize" may be among them, and both the memory estimate and
    // the preferred image size depend on it.
    for (const SubstanceHandle::PendingInput& pending : handle->pendingInputs)
    {
        const KitInput& input = handle->layout.inputs[handle->settable[pending.index]];
        if (input.type == kProceduralInputImage)
        {
            handle->images[input.package][input.graph][input.local] = pending.image;
            // Collects public input indices without duplicates, so that an image pushed twice is
            // locked and unlocked once.
            if (std::find(lockedImages.begin(), lockedImages.end(), pending.index) == lockedImages.end())
                lockedImages.push_back(pending.index);
        }
        else
            memcpy(handle->values[input.package][input.graph][input.local].data(), pending.value, sizeof(pending.value));
    }
    handle->pendingInputs.clear();
    std::vector<uint32_t> outputs;
    // The request is emptied before any callback runs, so outputs pushed from inside a callback
    // wait for the next start.
    outputs.swap(handle->pushedOutputs);

    // Working memory beyond the budget is reported once; the generation goes on.
    size_t workingBytes = 0;
    for (uint32_t uid : outputs)
    {
        const KitOutput& output = *handle->layout.FindOutput(uid);
        const ProceduralPackageGraph& graph = handle->layout.Graph(output.package, output.graph);
        const ProceduralWorkAllocator allocator = { &AllocateWork, &ReleaseWork, handle->context };
        const ProceduralTextureGenerator generator(graph, reinterpret_cast<const float(*)[4]>(handle->values[output.package][output.graph].data()), nullptr, allocator);
        int width = 0, height = 0;
        generator.GetOutputSize(width, height);
        // Node buffers plus the RGBA8 result, added up over all outputs. A checker over one
        // constant colour at 256 x 256 adds 2097152 + 262144 = 2359296 bytes.
        workingBytes += generator.GetWorkingBytes(graph.outputs[output.local].node, width, height) + (size_t)width * height * 4;
    }
    // A budget of 0 turns the check off.
    if (!outputs.empty() && handle->resources.systemMemoryBudget > 0 && workingBytes > handle->resources.systemMemoryBudget && context.onOutOfMemory != nullptr)
        context.onOutOfMemory(handle, 0);

    // Images are asked for in the shape of their graph's output, RGBA8, one level.
    std::vector<std::vector<std::vector<ProceduralImageView>>> views(handle->layout.packages.size());
    for (size_t p = 0; p < views.size(); ++p)
    {
        // Laid out like values, one view per graph input. Views that aren't filled below stay
        // empty.
        views[p].resize(handle->layout.packages[p].graphs.size());
        for (size_t g = 0; g < views[p].size(); ++g)
            views[p][g].resize(handle->layout.packages[p].graphs[g].inputs.size());
    }
    // Images set before an earlier start are still in use, so they are locked again even when
    // nothing new was pushed for them.
    for (uint32_t index = 0; index < handle->settable.size(); ++index)
    {
        const KitInput& input = handle->layout.inputs[handle->settable[index]];
        SubstanceTextureInput_* record = handle->images[input.package][input.graph][input.local];
        if (input.type != kProceduralInputImage || record == nullptr)
            continue;
        if (std::find(lockedImages.begin(), lockedImages.end(), index) == lockedImages.end())
            lockedImages.push_back(index);
    }
    for (uint32_t index : lockedImages)
    {
        const KitInput& input = handle->layout.inputs[handle->settable[index]];
        SubstanceTextureInput_* record = handle->images[input.package][input.graph][input.local];
        // Finding the output size allocates nothing, so an empty allocator is enough here.
        const ProceduralWorkAllocator allocator = {};
        int width = 0, height = 0;
        ProceduralTextureGenerator(handle->layout.Graph(input.package, input.graph), reinterpret_cast<const float(*)[4]>(handle->values[input.package][input.graph].data()), nullptr, allocator).GetOutputSize(width, height);
        SubstanceTextureInput_ preferred = {};
        preferred.level0Width = (uint32_t)width;
        preferred.level0Height = (uint32_t)height;
        preferred.pixelFormat = Substance_PF_RGBA;
        preferred.mipmapCount = 1;
        if (context.onImageLock != nullptr)
            context.onImageLock(handle, 0, index, &record, &preferred);
        // Taken after the callback, which may fill in the record or point to another one. Without
        // a lock callback the record is read as it stands.
        views[input.package][input.graph][input.local] = ViewOfRecord(record);
    }

    unsigned int result = kOk;
    for (uint32_t uid : outputs)
    {
        const KitOutput* output = nullptr;
        unsigned int outputIndex = 0;
        // The position is needed as well as the output, because the completion callback identifies
        // the output by its index.
        for (; outputIndex < handle->layout.outputs.size(); ++outputIndex)
            if (handle->layout.outputs[outputIndex].uid == uid)
            {
                output = &handle->layout.outputs[outputIndex];
                break;
            }
        int width = 0, height = 0;
        void* buffer = GenerateOutput(handle, *output, views, width, height);
        if (buffer == nullptr)
        {
            // One failed output doesn't stop the others. The start reports failure at the end, and
            // the failed output gets no completion callback.
            result = kFailed;
            continue;
        }
        // The sides are at most 4096, so they fit the 16-bit fields.
        handle->pendingResult = { buffer, (uint16_t)width, (uint16_t)height, (uint8_t)output->format, 0, 1 };
        handle->pendingResultUID = uid;
        // Opens the window in which substanceHandleGetOutputs can succeed: the time of the
        // completion callback below.
        handle->hasPendingResult = true;
        if (context.onOutputCompleted != nullptr)
            context.onOutputCompleted(handle, outputIndex, 0);
        // A result nobody fetched while its completion was reported is dropped.
        if (handle->hasPendingResult)
            context.Free(handle->pendingResult.buffer);
        handle->hasPendingResult = false;
    }
    // Comes after the last output because the views point straight into the locked image buffers.
    for (uint32_t index : lockedImages)
    {
        const KitInput& input = handle->layout.inputs[handle->settable[index]];
        if (context.onImageUnlock != nullptr)
            context.onImageUnlock(handle, 0, index, handle->images[input.package][input.graph][input.local]);
    }
    return result;
}

// Drops queued inputs and requests. Values that an earlier start already applied remain.
unsigned int substanceHandleFlush(SubstanceHandle* handle)
{
    if (handle == nullptr)
        return kFailed;
    handle->pendingInputs.clear();
    handle->pushedOutputs.clear();
    return kOk;
}

// Meant to be called from the completion callback, for the output being reported, one at a time.
unsigned int substanceHandleGetOutputs(SubstanceHandle* handle, unsigned int flags, unsigned int uid, unsigned int count, SubstanceTexture_* texture)
{
    if (handle == nullptr || texture == nullptr || flags != kSubstancePushOutputs || count != 1 || substanceKitConsumeFailure(kSubstanceKitGetOutputs))
        return kFailed;
    if (!handle->hasPendingResult || handle->pendingResultUID != uid)
        return kFailed;
    *texture = handle->pendingResult;
    // Clearing the flag hands the buffer to the caller: the start no longer frees it, and a second
    // fetch of the same output fails.
    handle->hasPendingResult = false;
    return kOk;
}

uint64_t substanceHandleGetMemoryBudget(const SubstanceHandle* handle)
{
    // A null handle gives 0, the same as a handle without a budget.
    return handle != nullptr ? handle->resources.systemMemoryBudget : 0;
}

void substanceHandleGetProcessorUsage(const SubstanceHandle* handle, uint8_t processors[32])
{
    memcpy(processors, handle->resources.processorsUsage, 32);
}

// Gives back the shuffle and format a created output was made with; the UID of a package output is
// refused.
unsigned int substanceLinkerHandleGetCreatedOutput(const SubstanceLinkerHandle* handle, unsigned int uid, SubstanceLinkerShuffle_* shuffle, unsigned int* format)
{
    const KitOutput* output = handle != nullptr ? handle->layout.FindOutput(uid) : nullptr;
    if (output == nullptr || !output->created || shuffle == nullptr || format == nullptr)
        return kFailed;
    *shuffle = output->shuffle;
    *format = output->format;
    return kOk;
}
