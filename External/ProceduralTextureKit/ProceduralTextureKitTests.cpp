// Tests of the procedural texture kit layer: packages from the writer link and generate pixels
// equal to the node definitions computed here, collisions are reported, damaged packages and
// linked data are refused, and callbacks carry allocation, images and budget overruns.
#include "External/ProceduralTextureKit/ProceduralTextureKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "External/ProceduralTextureKit/ProceduralPackage.h"
#include "External/ProceduralTextureKit/ProceduralPackageTestUtility.h"
#include "External/ProceduralTextureKit/ProceduralTextureGenerator.h"
#include "Runtime/Graphics/DXTCompression.h"

using namespace ProceduralPackageTest;

namespace
{
// One report of the collision callback: the kind of UID that clashed, the UID the pushed package
// used and the fresh one the linker gave it instead.
struct Collision
{
    SubstanceLinkerUIDCollisionType type;
    unsigned int previous;
    unsigned int next;
};

// What the callbacks saw; the kit calls them on the test's thread.
struct KitEvents
{
    std::vector<Collision> collisions;
    // Buffers taken out of the handle belong to the test from then on; TearDown gives them back
    // through OnFree so that they count as frees.
    std::vector<SubstanceTexture_> results;
    int allocations = 0;
    int frees = 0;
    int outOfMemory = 0;
    std::vector<SubstanceTextureInput_> wantedImages;
    int unlocks = 0;
    // The record OnImageLock stamps with the wanted size. While it is null the lock only records
    // the request.
    SubstanceTextureInput_* suppliedImage = nullptr;
};
// The callbacks are plain functions, so they reach the running test's events through this pointer.
// SetUp sets it before any callback is registered and TearDown clears it last, because OnFree
// still writes through it during the releases.
KitEvents* s_Events = nullptr;

void OnCollision(SubstanceLinkerHandle*, SubstanceLinkerUIDCollisionType type, unsigned int previous, unsigned int next)
{
    s_Events->collisions.push_back({ type, previous, next });
}

void* OnMalloc(size_t size, size_t alignment)
{
    ++s_Events->allocations;
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at alignment 16 become (100 + 15) / 16 * 16 = 112.
    return aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void OnFree(void* block)
{
    ++s_Events->frees;
    free(block);
}

// Turns the finished output's index into its UID through the descriptor, then takes the texture by
// that UID. A failed ASSERT leaves only this callback; the test itself notices through the number
// of results.
void OnOutputCompleted(SubstanceHandle* handle, unsigned int index, size_t)
{
    SubstanceOutputDesc_ desc;
    ASSERT_EQ(substanceHandleGetOutputDesc(handle, index, &desc), 0u);
    SubstanceTexture_ texture = {};
    ASSERT_EQ(substanceHandleGetOutputs(handle, kSubstancePushOutputs, desc.outputId, 1, &texture), 0u);
    s_Events->results.push_back(texture);
}

void OnOutOfMemory(SubstanceHandle*, int)
{
    ++s_Events->outOfMemory;
}

void OnImageLock(SubstanceHandle*, size_t, unsigned int, SubstanceTextureInput_**, const SubstanceTextureInput_* wanted)
{
    // A copy is kept, so the request can still be examined after the generation has ended.
    s_Events->wantedImages.push_back(*wanted);
    if (s_Events->suppliedImage != nullptr)
    {
        // The supplied record leaves its size open until here; the answer takes the size the kit
        // asks for, narrowed to the 16 bits the texture fields hold.
        s_Events->suppliedImage->mTexture.level0Width = (uint16_t)wanted->level0Width;
        s_Events->suppliedImage->mTexture.level0Height = (uint16_t)wanted->level0Height;
    }
}

void OnImageUnlock(SubstanceHandle*, size_t, unsigned int, SubstanceTextureInput_*)
{
    ++s_Events->unlocks;
}

// Owns one generation context and one linker for each test. A test pushes packages into the
// linker, links them, initialises the handle from the linked data, pushes inputs and outputs and
// starts it; the callbacks gather what happened in the events. Each test gets a new fixture, so
// the counters start at zero.
class ProceduralTextureKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Events = &events;
        ASSERT_EQ(substanceContextInitImpl(&context, &device, kSubstanceContextVersion, 0), 0u);
        substanceContextSetCallback(context, kSubstanceCallbackMalloc, (void*)&OnMalloc);
        substanceContextSetCallback(context, kSubstanceCallbackFree, (void*)&OnFree);
        substanceContextSetCallback(context, kSubstanceCallbackOutputCompleted, (void*)&OnOutputCompleted);
        substanceContextSetCallback(context, kSubstanceCallbackOutOfMemory, (void*)&OnOutOfMemory);
        substanceContextSetCallback(context, kSubstanceCallbackInputImageLock, (void*)&OnImageLock);
        substanceContextSetCallback(context, kSubstanceCallbackInputImageUnlock, (void*)&OnImageUnlock);
        // The linker has a context of its own, with a separate callback table; the collision
        // callback is registered there and not on the generation context.
        ASSERT_EQ(substanceLinkerContextInit(&linkerContext, kSubstanceLinkerVersion, kSubstanceEngineID), 0u);
        substanceLinkerContextSetCallback(linkerContext, kSubstanceLinkerCallbackUIDCollision, (void*)&OnCollision);
        ASSERT_EQ(substanceLinkerHandleInit(&linker, linkerContext), 0u);
    }

    // Releases run from the dependent object to its owner: result buffers, handle, linker, linker
    // context, context. Only after the last of them can the allocation balance be judged.
    void TearDown() override
    {
        for (SubstanceTexture_& result : events.results)
            OnFree(result.buffer);
        // Tests that only push or refuse data never initialise the handle, so it may still be null
        // here.
        if (handle != nullptr)
            substanceHandleRelease(handle);
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(linkerContext);
        substanceContextRelease(context);
        // Every block the kit took through OnMalloc must have come back through OnFree. A result
        // left out of the events, or a leak on one of the refusal paths, shows up here in
        // whichever test caused it.
        EXPECT_EQ(events.allocations, events.frees);
        s_Events = nullptr;
    }

    // Pushes all packages before the single link, so their outputs end up in one handle. The
    // linked bytes are handed out by the linker and are not freed by the test.
    void LinkAndInit(const std::vector<std::vector<uint8_t>>& packages)
    {
        for (const std::vector<uint8_t>& package : packages)
            ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), 0u);
        const void* linked = nullptr;
        size_t size = 0;
        ASSERT_EQ(substanceLinkerHandleLink(linker, &linked, &size), 0u);
        ASSERT_EQ(substanceHandleInit(&handle, context, linked, size, nullptr), 0u);
    }

    // Inputs are set by their position in the linked data, not by UID, so the position is looked
    // up. The walk ends at the first index without a descriptor.
    unsigned int InputIndex(uint32_t uid)
    {
        SubstanceInputDesc_ desc;
        for (unsigned int i = 0; substanceHandleGetInputDesc(handle, i, &desc) == 0; ++i)
            if (desc.inputId == uid)
                return i;
        ADD_FAILURE() << "no input " << uid;
        // The failure is already recorded; the largest unsigned value is returned so that a
        // missing input is not mistaken for input 0.
        return ~0u;
    }

    KitEvents events;
    SubstanceDevice_ device;
    SubstanceContext* context = nullptr;
    SubstanceLinkerContext* linkerContext = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    SubstanceHandle* handle = nullptr;
};

// The checker's definition: tile floor(x t / w) + floor(y t / h), even tiles the first colour.
std::vector<uint8_t> ExpectedChecker(int width, int height, int tiles, const uint8_t even[4], const uint8_t odd[4])
{
    std::vector<uint8_t> pixels((size_t)width * height * 4);
    // Integer division decides the tile: with width 256 and 8 tiles, x = 31 gives 248 / 256 = 0
    // and x = 32 gives 1, so tiles are 32 pixels wide. The parity of the two tile numbers added
    // together picks the colour.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            memcpy(&pixels[4 * ((size_t)y * width + x)], ((x * tiles / width + y * tiles / height) & 1) == 0 ? even : odd, 4);
    return pixels;
}
}

TEST_F(ProceduralTextureKit, CheckerOutputOfALinkedPackageMatchesItsDefinition)
{
    // The last argument is a power-of-two exponent: 4 makes the package's own size 16 by 16, which
    // differs from the size set below, so an ignored input would be noticed.
    LinkAndInit({ MakeCheckerPackage("checker", 0, 8, 4) });
    // Sizes are exponents too, so 8 and 8 ask for 2^8 = 256 pixels each way. The input is an
    // integer pair; only the first two values matter.
    const int32_t size[4] = { 8, 8, 0, 0 };
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, InputIndex(1), kProceduralInputInteger2, size, nullptr), 0u);
    const unsigned int output = 10;
    // Pushing only queues the work. Start runs it and has delivered the result through
    // OnOutputCompleted by the time it returns, which is why the events can be checked right after
    // it.
    ASSERT_EQ(substanceHandlePushOutputs(handle, kSubstancePushOutputs, &output, 1, nullptr), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);

    ASSERT_EQ(events.results.size(), 1u);
    const SubstanceTexture_& result = events.results[0];
    EXPECT_EQ(result.level0Width, 256);
    EXPECT_EQ(result.level0Height, 256);
    EXPECT_EQ(result.pixelFormat, Substance_PF_RGBA);
    EXPECT_EQ(result.mipmapCount, 1);
    const uint8_t white[4] = { 255, 255, 255, 255 }, black[4] = { 0, 0, 0, 255 };
    // The expected picture is computed apart from the generator. Pure black and white leave no
    // rounding, so the bytes can be compared exactly.
    const std::vector<uint8_t> expected = ExpectedChecker(256, 256, 8, white, black);
    EXPECT_EQ(memcmp(result.buffer, expected.data(), expected.size()), 0);
}

TEST_F(ProceduralTextureKit, ShuffledOutputTakesChannelsInDestinationOrderWithLevels)
{
    const std::vector<uint8_t> package = MakeCheckerPackage("checker", 0, 2, 2);
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), 0u);
    // Destination: alpha first (from the checker's red), then red inverted by levels (1, 0).
    SubstanceLinkerShuffle_ shuffle = {};
    // An entry holds the source output's UID, the source channel and the two ends of the levels.
    // Ends 0 and 1 keep a value; ends 1 and 0 in the second entry turn 255 into 0 and 0 into 255.
    shuffle.channels[0] = { 10, 0, 0, 1 };
    shuffle.channels[1] = { 10, 0, 1, 0 };
    shuffle.channels[2] = { 10, 1, 0, 1 };
    shuffle.channels[3] = { 10, 3, 0, 1 };
    shuffle.useLevels = 1;
    // The linker chooses the UID of the new output and writes it here; the later steps need it to
    // recognise and request that output.
    unsigned int created = 0;
    ASSERT_EQ(substanceLinkerHandleCreateOutput(linker, &created, Substance_PF_RGBA, 0, 2, &shuffle), 0u);
    // These two formats cannot be the target of a created output. The list of kept outputs further
    // down also shows that the refused attempts left no output behind.
    for (unsigned int refused : { (unsigned int)Substance_PF_PVRTC4, (unsigned int)Substance_PF_ETC1 })
    {
        unsigned int ignored = 0;
        EXPECT_NE(substanceLinkerHandleCreateOutput(linker, &ignored, refused, 0, 2, &shuffle), 0u) << refused;
    }
    // The selection is emptied first, so that selecting UID 10 leaves it as the only package
    // output chosen.
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectClear, 0), 0u);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectOne, 10), 0u);
    const void* linked = nullptr;
    size_t size = 0;
    ASSERT_EQ(substanceLinkerHandleLink(linker, &linked, &size), 0u);
    // The linked data carries its own length: size 0 reads it, a wrong size is refused.
    SubstanceHandle* refused = nullptr;
    EXPECT_NE(substanceHandleInit(&refused, context, linked, size - 4, nullptr), 0u);
    ASSERT_EQ(substanceHandleInit(&handle, context, linked, 0, nullptr), 0u);

    // The unselected noise output was dropped; the selected checker and the derived one stay.
    SubstanceOutputDesc_ desc;
    std::vector<uint32_t> kept;
    for (unsigned int i = 0; substanceHandleGetOutputDesc(handle, i, &desc) == 0; ++i)
        kept.push_back(desc.outputId);
    EXPECT_EQ(kept, (std::vector<uint32_t> { 10, created }));

    // Only the derived output is requested. The checker it reads is evaluated for it but not
    // delivered, hence a single result.
    ASSERT_EQ(substanceHandlePushOutputs(handle, kSubstancePushOutputs, &created, 1, nullptr), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);
    ASSERT_EQ(events.results.size(), 1u);
    // The size exponent 2 gives 4 pixels across. With 2 tiles, pixels 0 and 1 fall on the first
    // tile and pixel 2 on the second, since 2 * 2 / 4 = 1.
    ASSERT_EQ(events.results[0].level0Width, 4);
    const uint8_t* pixels = static_cast<const uint8_t*>(events.results[0].buffer);
    // Pixel 0 is on a white tile, pixel 2 on a black one.
    const uint8_t expectedWhite[4] = { 255, 0, 255, 255 }, expectedBlack[4] = { 0, 255, 0, 255 };
    EXPECT_EQ(memcmp(pixels, expectedWhite, 4), 0);
    // Pixel 2 starts at byte 8, at four bytes a pixel.
    EXPECT_EQ(memcmp(pixels + 8, expectedBlack, 4), 0);
}

TEST_F(ProceduralTextureKit, DXT5OutputIsTheCompressedRawOutput)
{
    const std::vector<uint8_t> package = MakeCheckerPackage("checker", 0, 8, 4);
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), 0u);
    SubstanceLinkerShuffle_ shuffle = {};
    // Each channel comes from the same channel of output 11 with levels 0 to 1, so the new output
    // differs from the noise output only in its format.
    for (uint32_t channel = 0; channel < 4; ++channel)
        shuffle.channels[channel] = { 11, channel, 0, 1 };
    unsigned int compressed = 0;
    ASSERT_EQ(substanceLinkerHandleCreateOutput(linker, &compressed, Substance_PF_DXT5, 0, 2, &shuffle), 0u);
    const void* linked = nullptr;
    size_t size = 0;
    ASSERT_EQ(substanceLinkerHandleLink(linker, &linked, &size), 0u);
    ASSERT_EQ(substanceHandleInit(&handle, context, linked, size, nullptr), 0u);
    // The raw output is pushed first and the comparison below relies on results arriving in that
    // order: result 0 is the raw picture, result 1 the compressed one.
    const unsigned int outputs[2] = { 11, compressed };
    ASSERT_EQ(substanceHandlePushOutputs(handle, kSubstancePushOutputs, outputs, 2, nullptr), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);

    ASSERT_EQ(events.results.size(), 2u);
    EXPECT_EQ(events.results[1].pixelFormat, Substance_PF_DXT5);
    // A 16 by 16 picture has 4 by 4 blocks, and a DXT5 block takes 16 bytes, 256 in all.
    std::vector<uint8_t> expected(4 * 4 * 16);
    // The expectation is made by running the compressor on the delivered raw pixels, so any change
    // in between, such as a swapped channel, breaks the byte comparison.
    FastCompressImage(16, 16, static_cast<const uint8_t*>(events.results[0].buffer), expected.data(), true, false);
    EXPECT_EQ(memcmp(events.results[1].buffer, expected.data(), expected.size()), 0);
}

TEST_F(ProceduralTextureKit, OverlappingUIDsOfTwoPackagesAreEachReportedAsACollision)
{
    const std::vector<uint8_t> first = MakeCheckerPackage("a", 0);
    // Both packages use UID base 0, so all four inputs and both outputs of the second one clash
    // with the first.
    const std::vector<uint8_t> second = MakeCheckerPackage("b", 0);
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, first.data(), first.size()), 0u);
    EXPECT_TRUE(events.collisions.empty());
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, second.data(), second.size()), 0u);

    ASSERT_EQ(events.collisions.size(), 6u);
    std::vector<unsigned int> inputs, outputs, fresh;
    for (const Collision& collision : events.collisions)
    {
        (collision.type == Substance_Linker_UIDCollision_Input ? inputs : outputs).push_back(collision.previous);
        // 11 is the highest UID in either package, so a replacement above it cannot hit a UID that
        // is already taken.
        EXPECT_GT(collision.next, 11u);
        fresh.push_back(collision.next);
    }
    EXPECT_EQ(inputs, (std::vector<unsigned int> { 1, 2, 3, 4 }));
    EXPECT_EQ(outputs, (std::vector<unsigned int> { 10, 11 }));
    // std::unique only compares neighbours, so the UIDs are sorted first; getting the end back
    // means that no two replacements are equal.
    std::sort(fresh.begin(), fresh.end());
    EXPECT_EQ(std::unique(fresh.begin(), fresh.end()), fresh.end());

    // The renamed outputs of the second package are reachable under their new UIDs.
    const void* linked = nullptr;
    size_t size = 0;
    ASSERT_EQ(substanceLinkerHandleLink(linker, &linked, &size), 0u);
    ASSERT_EQ(substanceHandleInit(&handle, context, linked, size, nullptr), 0u);
    // Reports are taken to come with the four inputs first, so index 4 is the first output report
    // and holds the new UID of the second package's output 10.
    const unsigned int renamed = events.collisions[4].next;
    ASSERT_EQ(substanceHandlePushOutputs(handle, kSubstancePushOutputs, &renamed, 1, nullptr), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);
    EXPECT_EQ(events.results.size(), 1u);
}

TEST_F(ProceduralTextureKit, EveryTruncatedOrDamagedPackageFailsItsPush)
{
    ProceduralPackage package;
    package.graphs.push_back(MakeCheckerGraph("checker", 0, 8));
    package.graphs.push_back(MakeCheckerGraph("second", 100, 4));
    const std::vector<uint8_t> bytes = WriteProceduralPackage(package);
    // Tries each shorter length, from no bytes at all to one byte missing, so a cut inside any
    // field has to be refused.
    for (size_t length = 0; length < bytes.size(); ++length)
        ASSERT_NE(substanceLinkerHandlePushAssemblyMemory(linker, bytes.data(), length), 0u) << "length " << length;

    // One 32-bit field of the intact bytes to overwrite: its byte offset and the value put there.
    struct Damage { const char* name; size_t offset; uint32_t value; };
    const Damage damages[] = {
        { "graph count past the bytes", 8, 0x7FFFFFFF },
        { "bad magic", 0, 0 },
        { "version 2", 4, 2 },
        { "prototype name past the bytes", 12, 0xFFFFFFF0 },
    };
    for (const Damage& damage : damages)
    {
        // Each row starts from a new copy of the intact bytes, so a refusal can only come from
        // that row's own damage.
        std::vector<uint8_t> damaged = bytes;
        memcpy(&damaged[damage.offset], &damage.value, 4);
        EXPECT_NE(substanceLinkerHandlePushAssemblyMemory(linker, damaged.data(), damaged.size()), 0u) << damage.name;
    }
    // Graphs that are well formed but inconsistent.
    struct Inconsistent { const char* name; void (*change)(ProceduralPackageGraph&); };
    // Each change breaks one rule between fields: a node reads only earlier nodes, references name
    // something that exists, UIDs are unique among the inputs, and types and kinds stay inside
    // their enumerations. The writer produces the bytes, so their lengths and layout are right and
    // only a check of the content can refuse them.
    const Inconsistent cases[] = {
        { "source names a later node", [](ProceduralPackageGraph& g) { g.nodes[0].sources[0] = 1; } },
        { "output names no node", [](ProceduralPackageGraph& g) { g.outputs[0].node = 9; } },
        { "node names no input", [](ProceduralPackageGraph& g) { g.nodes[0].inputUID = 77; } },
        { "repeated input UID", [](ProceduralPackageGraph& g) { g.inputs[1].uid = g.inputs[0].uid; } },
        { "unknown input type", [](ProceduralPackageGraph& g) { g.inputs[0].type = 6; } },
        { "unknown node kind", [](ProceduralPackageGraph& g) { g.nodes[0].kind = kProceduralNodeKindCount; } },
    };
    for (const Inconsistent& row : cases)
    {
        ProceduralPackage changed;
        changed.graphs.push_back(MakeCheckerGraph("checker", 0, 8));
        row.change(changed.graphs[0]);
        const std::vector<uint8_t> written = WriteProceduralPackage(changed);
        EXPECT_NE(substanceLinkerHandlePushAssemblyMemory(linker, written.data(), written.size()), 0u) << row.name;
    }
    // After all those refusals the same linker must still take the intact package, so a refused
    // push may not leave it unusable.
    EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, bytes.data(), bytes.size()), 0u);
}

TEST_F(ProceduralTextureKit, TruncatedLinkedDataIsRefused)
{
    const std::vector<uint8_t> package = MakeCheckerPackage("checker");
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), 0u);
    const void* linked = nullptr;
    size_t size = 0;
    ASSERT_EQ(substanceLinkerHandleLink(linker, &linked, &size), 0u);
    // The cuts below are edited, so they are made from a copy and the linker's own data stays as
    // it was.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(linked), static_cast<const uint8_t*>(linked) + size);
    // Starts at 8 because the stored length occupies bytes 4 to 7 and has to be present to be
    // rewritten. The step of 3 also produces cuts that are not on a four-byte boundary.
    for (size_t length = 8; length < size; length += 3)
    {
        // The stored length is made to agree, so only the bounds of the content can refuse it.
        std::vector<uint8_t> cut(copy.begin(), copy.begin() + length);
        const uint32_t stored = (uint32_t)length;
        memcpy(&cut[4], &stored, 4);
        SubstanceHandle* refused = nullptr;
        ASSERT_NE(substanceHandleInit(&refused, context, cut.data(), cut.size(), nullptr), 0u) << length;
    }
}

TEST_F(ProceduralTextureKit, GenerationOverItsBudgetReportsOutOfMemoryAndStillCompletes)
{
    LinkAndInit({ MakeCheckerPackage("checker", 0, 8, 6) });
    SubstanceHardResources_ resources = {};
    // A budget of 1 is below what any texture needs; one 64 by 64 RGBA output already takes 16384
    // bytes.
    resources.systemMemoryBudget = 1;
    ASSERT_EQ(substanceHandleSwitchHard(handle, 0, &resources, nullptr, nullptr), 0u);
    const unsigned int outputs[2] = { 10, 11 };
    ASSERT_EQ(substanceHandlePushOutputs(handle, kSubstancePushOutputs, outputs, 2, nullptr), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);
    // The overrun is reported once for the whole run, not once for each output, and both outputs
    // are still delivered.
    EXPECT_EQ(events.outOfMemory, 1);
    EXPECT_EQ(events.results.size(), 2u);

    // With the budget at 0 the same handle runs without another report, so 0 has to act as no
    // limit and not as the smallest budget.
    resources.systemMemoryBudget = 0;
    ASSERT_EQ(substanceHandleSwitchHard(handle, 0, &resources, nullptr, nullptr), 0u);
    ASSERT_EQ(substanceHandlePushOutputs(handle, kSubstancePushOutputs, outputs, 1, nullptr), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);
    EXPECT_EQ(events.outOfMemory, 1);
    // The three delivered textures account for three allocations; more than that shows that
    // working memory also goes through the callback.
    EXPECT_GT(events.allocations, 3);
}

TEST_F(ProceduralTextureKit, ImageInputIsAskedForInTheGraphShapeAndItsPixelsAreUsed)
{
    ProceduralPackage package;
    ProceduralPackageGraph graph;
    graph.prototypeName = "image";
    // The size exponents 1 and 1 make a graph of 2 by 2 pixels, the shape the image request must
    // have.
    graph.inputs.push_back(MakeInput(1, kProceduralInputInteger2, "$outputsize", { 1, 1 }));
    graph.inputs.push_back(MakeInput(2, kProceduralInputImage, "picture", {}));
    graph.nodes.push_back(MakeNode(kProceduralNodeImageInput, {}, -1, -1, -1, 2));
    // Node 1 reads node 0, the image, and stretches the range 0 to 0.5 over the full range. Output
    // 5 below reads node 1.
    graph.nodes.push_back(MakeNode(kProceduralNodeLevels, { 0, 0.5f }, 0));
    graph.outputs.push_back({ 5, 1 });
    package.graphs.push_back(graph);
    LinkAndInit({ WriteProceduralPackage(package) });

    uint8_t pixels[16] = { 10, 20, 30, 40, 100, 110, 120, 130, 200, 210, 220, 230, 0, 0, 0, 255 };
    // Width and height stay zero on purpose: OnImageLock fills them in from the request, so it has
    // to know this record before Start.
    SubstanceTextureInput_ record = {};
    record.mTexture.buffer = pixels;
    record.mTexture.pixelFormat = Substance_PF_RGBA;
    events.suppliedImage = &record;
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, InputIndex(2), kProceduralInputImage, &record, nullptr), 0u);
    // The same record under a type the input does not have is refused, and the image pushed just
    // before stays in force, as the result shows.
    EXPECT_NE(substanceHandlePushSetInput(handle, 0, InputIndex(2), kProceduralInputFloat4, &record, nullptr), 0u);
    const unsigned int output = 5;
    ASSERT_EQ(substanceHandlePushOutputs(handle, kSubstancePushOutputs, &output, 1, nullptr), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);

    ASSERT_EQ(events.wantedImages.size(), 1u);
    EXPECT_EQ(events.wantedImages[0].level0Width, 2u);
    EXPECT_EQ(events.wantedImages[0].level0Height, 2u);
    EXPECT_EQ(events.wantedImages[0].pixelFormat, Substance_PF_RGBA);
    EXPECT_EQ(events.unlocks, 1);
    ASSERT_EQ(events.results.size(), 1u);
    // Levels 0..0.5: each colour channel doubled and clamped, alpha as it was.
    const uint8_t* result = static_cast<const uint8_t*>(events.results[0].buffer);
    // In the third pixel, 200 doubled is 400 and clamps to 255, while its alpha stays 230.
    const uint8_t expected[16] = { 20, 40, 60, 40, 200, 220, 240, 130, 255, 255, 255, 230, 0, 0, 0, 255 };
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(result[i], expected[i], 1) << i;
}

TEST_F(ProceduralTextureKit, ConstantInputsLeaveTheDescriptorsAndHoldTheirValue)
{
    const std::vector<uint8_t> package = MakeCheckerPackage("checker", 0, 8, 8);
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), 0u);
    const int32_t size[4] = { 3, 2, 0, 0 };
    // The input is fixed in the linker, before the link, so the linked data is already made
    // without it. Exponents 3 and 2 stand for 8 by 4 pixels.
    ASSERT_EQ(substanceLinkerConstifyInput(linker, 1, size), 0u);
    EXPECT_NE(substanceLinkerConstifyInput(linker, 99, size), 0u);
    const void* linked = nullptr;
    size_t linkedSize = 0;
    ASSERT_EQ(substanceLinkerHandleLink(linker, &linked, &linkedSize), 0u);
    ASSERT_EQ(substanceHandleInit(&handle, context, linked, linkedSize, nullptr), 0u);
    SubstanceInputDesc_ desc;
    ASSERT_EQ(substanceHandleGetInputDesc(handle, 0, &desc), 0u);
    // Input 1 is gone, so the input with UID 2 has moved up to index 0. Code that keeps indices
    // across a link would reach the wrong input.
    EXPECT_EQ(desc.inputId, 2u);
    EXPECT_STREQ(desc.identifier, "$randomseed");
    // Three of the four inputs remain, at indices 0 to 2, so index 3 has no descriptor.
    EXPECT_NE(substanceHandleGetInputDesc(handle, 3, &desc), 0u);

    const unsigned int output = 10;
    ASSERT_EQ(substanceHandlePushOutputs(handle, kSubstancePushOutputs, &output, 1, nullptr), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);
    ASSERT_EQ(events.results.size(), 1u);
    // The fixed value rules, not the package's own exponent 8, which would have given 256.
    EXPECT_EQ(events.results[0].level0Width, 8);
    EXPECT_EQ(events.results[0].level0Height, 4);
}

// Drives the generator directly, without linker, handle or callbacks, so a failure here points at
// the noise itself.
TEST(ProceduralTextureGenerator, ValueNoiseFollowsItsDefinitionAndSeed)
{
    ProceduralPackageGraph graph = MakeCheckerGraph("noise", 0, 8, 3);
    // One row for each graph input, in order. The expectation below uses the 7 as the hash seed
    // and the 0.25 as a shift along x.
    float values[4][4] = { { 3, 3 }, { 7 }, { 0.25f }, { 1, 1, 1, 1 } };
    const ProceduralWorkAllocator allocator = {
        [](size_t size, size_t alignment, void*) -> void* { return aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment); },
        [](void* block, void*) { free(block); }, nullptr };
    const ProceduralTextureGenerator generator(graph, values, nullptr, allocator);
    std::vector<float> pixels(8 * 8 * 4);
    ASSERT_TRUE(generator.EvaluateNode(2, 8, 8, pixels.data()));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Samples sit at pixel centres and four lattice cells span the picture. For x = 0 that
            // is 0.5 / 8 * 4 + 0.25 = 0.5, halfway through cell 0.
            const float px = (x + 0.5f) / 8 * 4 + 0.25f, py = (y + 0.5f) / 8 * 4;
            const int ix = (int)std::floor(px), iy = (int)std::floor(py);
            const float fx = px - ix, fy = py - iy;
            // Smoothstep weights, flat at both ends of a cell so that no crease shows at the
            // lattice lines: 0.5 stays 0.5, while 0.25 becomes 0.15625.
            const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
            // The 32-bit hash of a lattice point is scaled to the range 0 to 1; the four corners
            // are then blended along x and after that along y.
            auto lattice = [](int lx, int ly) { return ProceduralTextureGenerator::Hash(lx, ly, 7) / 4294967295.0f; };
            const float top = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * sx;
            const float bottom = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * sx;
            EXPECT_NEAR(pixels[4 * (y * 8 + x)], top + (bottom - top) * sy, 1e-5f) << x << "," << y;
        }
    // The generator is not built again: it reads the caller's array at each evaluation, so that
    // array must outlive it and a changed seed takes effect at once.
    values[1][0] = 8;
    std::vector<float> reseeded(8 * 8 * 4);
    ASSERT_TRUE(generator.EvaluateNode(2, 8, 8, reseeded.data()));
    EXPECT_NE(pixels, reseeded);
}
