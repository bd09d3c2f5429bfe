// Clips against analytic curves: streamed curves read forward through the key cache (each key
// applied once, in the step that passes its frame), repeated and backward times, dense frames
// and their extrapolation before the begin time, memories that evaluate only part of a clip, the
// checks of clips from data, and the stored layout of the records.
#include "Runtime/kinetra/animation/curvedata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinetra/animation/streamedclipTestUtility.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/memory/allocatorTestUtility.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Tests/Framework/TestLogCapture.h"

using kinetra::animation::Clip;
using kinetra::animation::ClipInput;
using kinetra::animation::ClipMemory;
using kinetra::animation::ClipOutput;
using kinetra_test::CurveSegment;

// The stored layout: counts are 4 bytes and the offset pointer after them starts at the next 8.
static_assert(sizeof(kinetra::animation::StreamedClip) == 32, "data count, data, curveCount");
static_assert(sizeof(kinetra::animation::DenseClip) == 40, "four scalars, then the samples");
// 4 bytes of count, 4 of padding and 16 for the offset pointer.
static_assert(sizeof(kinetra::animation::ConstantClip) == 24, "data count, data");
// Each part starts where the one before it ends: 32, 32 + 40 = 72 and 72 + 24 = 96, and the
// binding's 16 bytes end the record at 112. A field added to one part would move everything behind
// it, and stored clips would no longer match.
static_assert(offsetof(Clip, m_DenseClip) == 32 && offsetof(Clip, m_ConstantClip) == 72 && offsetof(Clip, m_Binding) == 96 && sizeof(Clip) == 112,
    "the three parts, then the binding");
static_assert(sizeof(kinetra::animation::StreamedClipKeyCache) == 20, "a cache entry is a time and four coefficients");

namespace
{
// Piecewise cubic curves in double precision: before the first segment the first value, after
// the last the last one.
double EvaluateCurveSegments(const std::vector<CurveSegment>& segments, float time)
{
    // The segments must be in ascending time, since the last one that has started wins. With >=, a
    // time exactly on a breakpoint already belongs to the new segment.
    const CurveSegment* current = nullptr;
    for (const CurveSegment& segment : segments)
        if (time >= segment.time)
            current = &segment;
    // Needs at least one segment. The d coefficient is a segment's value at its own start.
    if (current == nullptr)
        return segments.front().d;
    // Subtracted in double, so that the reference's own rounding stays far below the tolerance of
    // the comparison.
    const double delta = (double)time - (double)current->time;
    // Horner's form of a·t³ + b·t² + c·t + d. With the coefficients 1, −1, 2, −7 and a delta of 1
    // it gives ((1 − 1) + 2) − 7 = −5.
    return ((current->a * delta + current->b) * delta + current->c) * delta + current->d;
}

// The keys of the frames from one byte offset of the stream up to another.
uint32_t CountKeysBetween(const std::vector<uint32_t>& words, int32_t fromByte, int32_t toByte, float after, float upTo)
{
    uint32_t keys = 0;
    // The offsets count bytes, the stream 4-byte words, hence the division. Both offsets must lie
    // on the start of a frame, or the walk would take coefficients for times and key counts.
    for (uint32_t position = (uint32_t)fromByte / 4; position < (uint32_t)toByte / 4;)
    {
        float frameTime;
        // The stream holds floats as raw bits in unsigned words. Copying the bytes gets the value
        // back without breaking the aliasing rules.
        memcpy(&frameTime, &words[position], sizeof(frameTime));
        // A step from one time to the next has to apply just the frames later than the first and
        // not later than the second.
        EXPECT_GT(frameTime, after) << "a frame applied again";
        EXPECT_LE(frameTime, upTo) << "a frame applied before its time";
        keys += words[position + 1];
        // A frame is a time word, a key count word and five words per key (a curve index and four
        // coefficients), so a frame with two keys is 12 words long.
        position += 2 + 5 * words[position + 1];
    }
    return keys;
}

// Holds the curves of a test, the key stream made from them and the allocator that its clips,
// memories and outputs come from, which is why the tests free nothing themselves. The test
// framework constructs a new fixture for each test, so the random numbers start from the same seed
// whichever tests run before.
class KinetraClip : public ::testing::Test
{
protected:
    kinetra::memory::ChainedAllocator m_Allocator { 1 << 16 };
    std::mt19937 m_Random { 1210 };
    std::vector<std::vector<CurveSegment> > m_Curves;
    std::vector<uint32_t> m_Words;

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_Random); }

    // count curves over 0 … 10 s, with random breakpoints, one at 4.5 s shared by every curve and
    // one exactly at 0 for curve 0, each ending in a constant segment.
    void MakeAnalyticCurves(uint32_t count)
    {
        m_Curves.assign(count, {});
        for (uint32_t c = 0; c < count; ++c)
        {
            std::vector<float> times { 4.5f, c == 0 ? 0.0f : Uniform(0.0f, 1.0f) };
            // Between 3 and 12 more breakpoints, so a curve has at most 14.
            const int breakpoints = 3 + (int)(m_Random() % 10);
            for (int i = 0; i < breakpoints; ++i)
                times.push_back(Uniform(0.0f, 10.0f));
            // Ascending order is what EvaluateCurveSegments relies on, and std::unique drops equal
            // times only when they are neighbours. A time left in twice would make a segment of no
            // length.
            std::sort(times.begin(), times.end());
            times.erase(std::unique(times.begin(), times.end()), times.end());
            // Every breakpoint but the last starts a cubic segment. The coefficients are drawn
            // independently, so a curve generally jumps from one segment to the next, and a key
            // applied too early or too late shows up as a clear error.
            for (size_t i = 0; i + 1 < times.size(); ++i)
                m_Curves[c].push_back(CurveSegment { times[i], Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-2, 2) });
            // Without a flat last segment the cubic would run away beyond the last breakpoint,
            // where the tests sample too.
            m_Curves[c].push_back(CurveSegment { times.back(), 0, 0, 0, Uniform(-2, 2) });
        }
        m_Words = kinetra_test::MakeKeyStream(m_Curves);
    }

    Clip* MakeStreamedClip() { return kinetra_test::BuildTestClip(m_Words, (uint32_t)m_Curves.size(), {}, {}, m_Allocator); }

    // The last two words are the end frame's time and key count, which is why the walk stops two
    // words short. The infinite bounds let any finite frame time pass the checks on the way.
    uint32_t StreamKeyCount() const { return CountKeysBetween(m_Words, 0, (int32_t)(m_Words.size() - 2) * 4, -INFINITY, INFINITY); }
};

// Plays from half a second before the curves to half a second past them in steps of a millisecond.
// The read offset of each step is kept, so that the keys applied since the step before can be
// counted.
TEST_F(KinetraClip, StreamedCurvesFollowAnalyticCurvesAppliedKeyByKey)
{
    // Seven curves: one four-lane batch and three evaluated one by one.
    MakeAnalyticCurves(7);
    Clip* clip = MakeStreamedClip();
    ASSERT_TRUE(kinetra::animation::ValidateClip(*clip, "analytic"));
    ClipMemory* memory = kinetra::animation::CreateClipMemory(*clip, m_Allocator);
    ClipOutput* output = kinetra::animation::CreateClipOutput(*clip, m_Allocator);
    ASSERT_TRUE(memory != nullptr && output != nullptr);
    // A new memory stands before every finite time, so its first evaluation counts as a forward
    // one.
    EXPECT_EQ(memory->m_StreamedClipCache.m_SeekTime, -std::numeric_limits<float>::infinity());

    uint32_t appliedKeys = 0;
    float previousTime = -INFINITY;
    int32_t previousOffset = 0;
    for (int step = -500; step <= 10500; ++step)
    {
        ClipInput input;
        // Computed from the step number rather than added up, so that no rounding error piles up
        // over the 11,001 steps.
        input.m_Time = 0.001f * (float)step;
        kinetra::animation::EvaluateClip(*clip, input, *memory, *output);
        const int32_t offset = memory->m_StreamedClipCache.m_ReadByteOffset;
        // Playing forward must not send the reader back to an earlier frame.
        ASSERT_GE(offset, previousOffset);
        // The words between the two offsets are the frames this step applied; their times are
        // checked against the step's interval while their keys are counted.
        appliedKeys += CountKeysBetween(m_Words, previousOffset, offset, previousTime, input.m_Time);
        for (uint32_t c = 0; c < m_Curves.size(); ++c)
        {
            // The tolerance leaves room for the clip's float arithmetic against the reference in
            // double.
            ASSERT_NEAR(output->m_Values[c], EvaluateCurveSegments(m_Curves[c], input.m_Time), 2e-5) << "curve " << c << " at " << input.m_Time;
            // The vector batch and the single curves evaluate the same formula.
            EXPECT_EQ(kinetra::animation::EvaluateClipAtIndex(*clip, input, *memory, c), output->m_Values[c]);
        }
        previousTime = input.m_Time;
        previousOffset = offset;
    }
    // Together with the interval checks, the equal total shows that no key was skipped and none
    // was applied twice.
    EXPECT_EQ(appliedKeys, StreamKeyCount());
    // The walk stops in front of the end frame.
    EXPECT_EQ(memory->m_StreamedClipCache.m_ReadByteOffset, (int32_t)(m_Words.size() - 2) * 4);
}

TEST_F(KinetraClip, SameTimeTwiceLeavesTheKeyCacheUntouched)
{
    MakeAnalyticCurves(5);
    Clip* clip = MakeStreamedClip();
    ClipMemory* memory = kinetra::animation::CreateClipMemory(*clip, m_Allocator);
    ClipOutput* output = kinetra::animation::CreateClipOutput(*clip, m_Allocator);
    ClipInput input;
    input.m_Time = 3.25f;
    kinetra::animation::EvaluateClip(*clip, input, *memory, *output);
    const int32_t offset = memory->m_StreamedClipCache.m_ReadByteOffset;
    // A marked entry survives a second evaluation at the same time: nothing was read again.
    memory->m_StreamedClipCache.m_KeyCache[2] = kinetra::animation::StreamedClipKeyCache { 3.25f, 0, 0, 0, 1234.5f };
    kinetra::animation::EvaluateClip(*clip, input, *memory, *output);
    // With a, b and c at zero the marked entry evaluates to exactly its d. Had the keys been read
    // again, curve 2's own value would be back.
    EXPECT_EQ(output->m_Values[2], 1234.5f);
    EXPECT_EQ(memory->m_StreamedClipCache.m_ReadByteOffset, offset);
}

TEST_F(KinetraClip, BackwardSeekGivesWhatAFreshMemoryGives)
{
    MakeAnalyticCurves(6);
    Clip* clip = MakeStreamedClip();
    ClipMemory* played = kinetra::animation::CreateClipMemory(*clip, m_Allocator);
    ClipMemory* fresh = kinetra::animation::CreateClipMemory(*clip, m_Allocator);
    ClipOutput* playedOutput = kinetra::animation::CreateClipOutput(*clip, m_Allocator);
    ClipOutput* freshOutput = kinetra::animation::CreateClipOutput(*clip, m_Allocator);
    ClipInput input;
    // Brings the played memory to 9.5 s, so that 2.75 s lies behind it, while the fresh one gets
    // there straight from its initial state.
    for (float time : { 1.0f, 6.0f, 9.5f })
    {
        input.m_Time = time;
        kinetra::animation::EvaluateClip(*clip, input, *played, *playedOutput);
    }
    input.m_Time = 2.75f;
    kinetra::animation::EvaluateClip(*clip, input, *played, *playedOutput);
    kinetra::animation::EvaluateClip(*clip, input, *fresh, *freshOutput);
    // Compared byte for byte: with the same keys in both caches the arithmetic is the same,
    // rounding included.
    EXPECT_EQ(memcmp(playedOutput->m_Values, freshOutput->m_Values, m_Curves.size() * sizeof(float)), 0);
    // Equal offsets mean that both memories would also go on from the same frame when played
    // further.
    EXPECT_EQ(played->m_StreamedClipCache.m_ReadByteOffset, fresh->m_StreamedClipCache.m_ReadByteOffset);
}

TEST_F(KinetraClip, TimeOfAFrameAppliesThatFramesKeys)
{
    // Curve 0 changes segment at 2 s; curve 1 has its only real key there too.
    m_Curves = {
        { CurveSegment { 0.0f, 0.5f, 0.25f, 1.0f, 3.0f }, CurveSegment { 2.0f, 1.0f, -1.0f, 2.0f, -7.0f }, CurveSegment { 4.0f, 0, 0, 0, 1.0f } },
        { CurveSegment { 2.0f, 0, 0, 2.0f, 5.0f }, CurveSegment { 3.0f, 0, 0, 0, 7.0f } },
    };
    m_Words = kinetra_test::MakeKeyStream(m_Curves);
    Clip* clip = MakeStreamedClip();
    ClipMemory* memory = kinetra::animation::CreateClipMemory(*clip, m_Allocator);
    ClipOutput* output = kinetra::animation::CreateClipOutput(*clip, m_Allocator);
    ClipInput input;
    // Before its second frame every curve holds its first value.
    input.m_Time = -1.0f;
    kinetra::animation::EvaluateClip(*clip, input, *memory, *output);
    EXPECT_EQ(output->m_Values[0], 3.0f);
    EXPECT_EQ(output->m_Values[1], 5.0f);
    input.m_Time = 2.0f;
    kinetra::animation::EvaluateClip(*clip, input, *memory, *output);
    // The first segment would have reached 0.5·8 + 0.25·4 + 1·2 + 3 = 10 at 2 s. The new segment
    // has a delta of 0 there, so just its d remains.
    EXPECT_EQ(output->m_Values[0], -7.0f);
    EXPECT_EQ(output->m_Values[1], 5.0f);
    // A cache entry keeps the time of its own key, from which the delta of the cubic is measured.
    EXPECT_EQ(memory->m_StreamedClipCache.m_KeyCache[0].time, 2.0f);
    EXPECT_EQ(memory->m_StreamedClipCache.m_KeyCache[1].time, 2.0f);
    // Past the last keys the constant closing segments hold.
    input.m_Time = 1e6f;
    // One seek has to pass all the remaining frames, and the last key of each curve must win.
    kinetra::animation::EvaluateClip(*clip, input, *memory, *output);
    EXPECT_EQ(output->m_Values[0], 1.0f);
    EXPECT_EQ(output->m_Values[1], 7.0f);
    // Even +infinity stops in front of the end frame, never past the stream.
    kinetra::animation::SeekClip(clip->m_StreamedClip, memory->m_StreamedClipCache, std::numeric_limits<float>::infinity());
    EXPECT_EQ(memory->m_StreamedClipCache.m_ReadByteOffset, (int32_t)(m_Words.size() - 2) * 4);
}

TEST(KinetraDenseClip, SamplesFramesAndExtrapolatesBeforeTheBeginTime)
{
    kinetra::memory::ChainedAllocator allocator(4096);
    // Two curves at 30 frames per second: frames 0, 1, 2, 3.
    kinetra_test::DenseCurves dense;
    dense.frameCount = 4;
    dense.curveCount = 2;
    dense.sampleRate = 30.0f;
    // Stored frame by frame with both curves side by side: (1, −2), (3, 2), (4, 0) and (8, 1).
    dense.samples = { 1.0f, -2.0f, 3.0f, 2.0f, 4.0f, 0.0f, 8.0f, 1.0f };
    struct Case
    {
        const char* name;
        float beginTime;
        float time;
        float expected[2];
    };
    // Time since the begin, times 30, is the position in frames. 2.25 / 30 s lies at 2.25, so
    // curve 0 gives 4 + 0.25·(8 − 4) = 5 and curve 1 gives 0.25. Half an interval before the
    // begin, the line through frames 0 and 1 is carried on backwards: 1 − 0.5·2 = 0 and −2 − 0.5·4
    // = −4. At one and a half intervals before, frame 0 itself is expected again. The rows at
    // ±1e12 s have positions far outside the 32-bit range and must still end on the last or the
    // first frame.
    const Case cases[] = {
        { "frame 0", 0.0f, 0.0f, { 1.0f, -2.0f } },
        { "midpoint of frames 0 and 1", 0.0f, 1.0f / 60.0f, { 2.0f, 0.0f } },
        { "a quarter into frames 2 and 3", 0.0f, 2.25f / 30.0f, { 5.0f, 0.25f } },
        { "the last frame", 0.0f, 3.0f / 30.0f, { 8.0f, 1.0f } },
        { "far past the end", 0.0f, 1e12f, { 8.0f, 1.0f } },
        { "half an interval before the begin time", 0.0f, -1.0f / 60.0f, { 1.0f - 0.5f * 2.0f, -2.0f - 0.5f * 4.0f } },
        { "one and a half intervals before", 0.0f, -1.5f / 30.0f, { 1.0f, -2.0f } },
        { "far before", 0.0f, -1e12f, { 1.0f, -2.0f } },
        { "half an interval before a later begin time", 2.0f, 2.0f - 1.0f / 60.0f, { 0.0f, -4.0f } },
        { "midpoint after a later begin time", 2.0f, 2.0f + 1.0f / 60.0f, { 2.0f, 0.0f } },
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // The begin time is stored in the clip, so each row builds its own.
        dense.beginTime = row.beginTime;
        Clip* clip = kinetra_test::BuildTestClip({}, 0, dense, {}, allocator);
        ASSERT_TRUE(kinetra::animation::ValidateClip(*clip, "dense"));
        ClipMemory* memory = kinetra::animation::CreateClipMemory(*clip, allocator);
        ClipOutput* output = kinetra::animation::CreateClipOutput(*clip, allocator);
        ClipInput input;
        input.m_Time = row.time;
        kinetra::animation::EvaluateClip(*clip, input, *memory, *output);
        for (uint32_t c = 0; c < 2; ++c)
        {
            EXPECT_NEAR(output->m_Values[c], row.expected[c], 1e-5f) << "curve " << c;
            // The sampling of a single curve must match the sampling of all of them exactly, so
            // there is no tolerance here.
            EXPECT_EQ(kinetra::animation::EvaluateClipAtIndex(*clip, input, *memory, c), output->m_Values[c]);
        }
    }
}

TEST_F(KinetraClip, MemoriesEvaluateTheirShareOfTheCurvesInOrder)
{
    // Two streamed curves, one dense, three constants: the output is streamed, dense, constant.
    m_Curves = { { CurveSegment { 0.0f, 0, 0, 1.0f, 0.0f }, CurveSegment { 5.0f, 0, 0, 0, 5.0f } }, { CurveSegment { 0.0f, 0, 0, 0, -1.0f } } };
    m_Words = kinetra_test::MakeKeyStream(m_Curves);
    kinetra_test::DenseCurves dense;
    dense.frameCount = 2;
    dense.curveCount = 1;
    dense.sampleRate = 1.0f;
    // One frame per second, so 0.5 s lies halfway between the two samples and gives 15.
    dense.samples = { 10.0f, 20.0f };
    const std::vector<float> constants { 100.0f, 200.0f, 300.0f };
    Clip* clip = kinetra_test::BuildTestClip(m_Words, 2, dense, constants, m_Allocator);
    ASSERT_TRUE(kinetra::animation::ValidateClip(*clip, "mixed"));
    ClipInput input;
    // At this time curve 0 has risen with slope 1 to 0.5, and curve 1 holds −1.
    input.m_Time = 0.5f;

    struct Case
    {
        const char* name;
        int32_t valueCount;
        std::vector<float> expected;
    };
    // Marks the slots that an evaluation did not write; no curve of this clip gives this value.
    const float kUntouched = -999.0f;
    // S + D is 3 here, so the rows ask for 6 − 3 = 3, 3 − 3 = 0, 4 − 3 = 1 and 9 − 3 = 6
    // constants, the last cut to the 3 that exist.
    const Case cases[] = {
        { "the whole clip", 6, { 0.5f, -1.0f, 15.0f, 100.0f, 200.0f, 300.0f } },
        { "S + D values: no constants", 3, { 0.5f, -1.0f, 15.0f, kUntouched, kUntouched, kUntouched } },
        { "S + D + 1", 4, { 0.5f, -1.0f, 15.0f, 100.0f, kUntouched, kUntouched } },
        { "beyond the clip: no more than its constants", 9, { 0.5f, -1.0f, 15.0f, 100.0f, 200.0f, 300.0f, kUntouched, kUntouched, kUntouched } },
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        ClipMemory* memory = kinetra::animation::CreateClipMemory(*clip, row.valueCount, m_Allocator);
        // Nine slots for a clip of six curves, so that a write past the last curve would hit a
        // marker instead of foreign memory.
        ClipOutput* output = kinetra::animation::CreateClipOutput(9, m_Allocator);
        for (int i = 0; i < 9; ++i)
            output->m_Values[i] = kUntouched;
        kinetra::animation::EvaluateClip(*clip, input, *memory, *output);
        for (size_t i = 0; i < row.expected.size(); ++i)
            EXPECT_EQ(output->m_Values[i], row.expected[i]) << "value " << i;
        // Every curve stays reachable by index.
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(kinetra::animation::EvaluateClipAtIndex(*clip, input, *memory, i), cases[0].expected[i]) << "curve " << i;
        // Several at once, in any order; an index below 0 leaves its value.
        const int32_t indices[] = { 5, -1, 0, 2, 1, 3 };
        float values[6] = { kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched };
        kinetra::animation::EvaluateClipAtIndices(*clip, input, *memory, indices, 6, values);
        // Slot i belongs to indices[i], not to curve i. Indices 5 and 3 are constants 2 and 0, so
        // they give 300 and 100, index 2 is the dense curve, and slot 1 keeps its marker. This
        // holds in the row without constants too, because evaluation by index ignores the memory's
        // constant count.
        EXPECT_EQ(std::vector<float>(values, values + 6), (std::vector<float> { 300.0f, kUntouched, 0.5f, 15.0f, -1.0f, 100.0f }));
    }

    // A clip of constants alone writes them from the first slot.
    Clip* constantsOnly = kinetra_test::BuildTestClip({}, 0, {}, constants, m_Allocator);
    ClipMemory* memory = kinetra::animation::CreateClipMemory(*constantsOnly, m_Allocator);
    ClipOutput* output = kinetra::animation::CreateClipOutput(*constantsOnly, m_Allocator);
    kinetra::animation::EvaluateClip(*constantsOnly, input, *memory, *output);
    EXPECT_EQ(std::vector<float>(output->m_Values, output->m_Values + 3), constants);
}

TEST(KinetraClipCreation, GivesEverythingBackWhenTheAllocatorFails)
{
    kinetra::memory::ChainedAllocator storage(4096);
    const std::vector<uint32_t> words = kinetra_test::MakeKeyStream({ { CurveSegment { 0, 0, 0, 0, 1 } }, { CurveSegment { 0, 0, 0, 0, 2 } } });
    // Built from a separate allocator, so that the budgets and live counts below cover just the
    // calls under test.
    const Clip* clip = kinetra_test::BuildTestClip(words, 2, {}, { 1.0f }, storage);
    // Each creation allocates its record first and then the array or cache inside it. A budget of
    // 0 fails the record, and 1 lets it through and fails what follows, the path on which the
    // record must be given back.
    for (int budget = 0; budget < 2; ++budget)
    {
        SCOPED_TRACE(budget);
        kinetra_test::BudgetAllocator allocator(budget);
        EXPECT_EQ(kinetra::animation::CreateClipMemory(*clip, allocator), nullptr);
        EXPECT_EQ(allocator.LiveCount(), 0u);
        kinetra_test::BudgetAllocator outputs(budget);
        EXPECT_EQ(kinetra::animation::CreateClipOutput(*clip, outputs), nullptr);
        EXPECT_EQ(outputs.LiveCount(), 0u);
    }
    kinetra_test::BudgetAllocator allocator(100);
    ClipMemory* memory = kinetra::animation::CreateClipMemory(*clip, allocator);
    ClipOutput* output = kinetra::animation::CreateClipOutput(*clip, allocator);
    Clip* empty = kinetra::animation::CreateClipSimple(3, allocator);
    ASSERT_TRUE(memory != nullptr && output != nullptr && empty != nullptr);
    EXPECT_EQ(kinetra::animation::GetClipCurveCount(*empty), 0u);
    EXPECT_TRUE(kinetra::animation::ValidateClip(*empty, "empty"));
    // Gives DestroyClip an array to free besides the record, so that a part left out there would
    // show in the live count.
    ASSERT_TRUE(kinetra::animation::CreateConstantClip(empty->m_ConstantClip, 4, allocator));
    kinetra::animation::DestroyClipMemory(memory, allocator);
    kinetra::animation::DestroyClipOutput(output, allocator);
    kinetra::animation::DestroyClip(empty, allocator);
    kinetra::animation::DestroyClip(nullptr, allocator);
    // Zero shows that each creation above was matched by its destruction through the same
    // allocator.
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

TEST_F(KinetraClip, ChecksOfClipsFromData)
{
    // Three curves make 0 to 2 the valid curve indices, so the 3 in the table below is the first
    // one out of range.
    MakeAnalyticCurves(3);
    const std::vector<uint32_t> good = m_Words;
    // Offsets into the stream: the first frame's header and its first key, the second frame.
    const uint32_t secondFrame = 2 + 5 * good[1];
    struct Case
    {
        const char* name;
        // Damages the good words or dense curves. It is a plain function pointer, so the lambdas
        // in the table cannot capture anything and get the second frame's position as an argument.
        void (*mutate)(std::vector<uint32_t>& words, kinetra_test::DenseCurves& dense, uint32_t secondFrame);
        // A text that the logged error must contain; null marks a clip that must pass.
        const char* message;
    };
    // Each expected text names the rule that has to refuse the clip, so a row cannot pass because
    // of some other error. In a frame, word 0 is the time, word 1 the key count and word 2 the
    // first key's curve index. In the wrapping row, 0xCCCCCCCD × 5 = 17179869185, which is 1 in 32
    // bits: a check done in 32 bits would take the frame for 3 words long and accept it. A NaN
    // compares false with everything, so a plain "less than the previous time" would let it
    // through.
    const Case cases[] = {
        { "a well-formed clip", [](std::vector<uint32_t>&, kinetra_test::DenseCurves&, uint32_t) {}, nullptr },
        { "a curve index of S", [](std::vector<uint32_t>& w, kinetra_test::DenseCurves&, uint32_t) { w[2] = 3; }, "names curve 3 of 3" },
        { "a curve index far beyond S", [](std::vector<uint32_t>& w, kinetra_test::DenseCurves&, uint32_t s) { w[s + 2] = 0x7FFFFFFF; },
            "names curve 2147483647" },
        { "no end frame", [](std::vector<uint32_t>& w, kinetra_test::DenseCurves&, uint32_t) { w.resize(w.size() - 2); }, "ends without its end frame" },
        { "half an end frame", [](std::vector<uint32_t>& w, kinetra_test::DenseCurves&, uint32_t) { w.pop_back(); }, "ends without its end frame" },
        { "keys past the words", [](std::vector<uint32_t>& w, kinetra_test::DenseCurves&, uint32_t s) { w[s + 1] = 1000; }, "run past the" },
        { "a key count that wraps", [](std::vector<uint32_t>& w, kinetra_test::DenseCurves&, uint32_t s) { w[s + 1] = 0xCCCCCCCD; }, "run past the" },
        { "time going back", [](std::vector<uint32_t>& w, kinetra_test::DenseCurves&, uint32_t s) { w[s] = kinetra_test::FloatWord(-INFINITY); },
            "goes back in time" },
        { "a NaN frame time", [](std::vector<uint32_t>& w, kinetra_test::DenseCurves&, uint32_t s) { w[s] = 0x7FC00000u; }, "goes back in time" },
        { "a frame without keys",
            [](std::vector<uint32_t>& w, kinetra_test::DenseCurves&, uint32_t s) {
                // Slips an empty frame in front of the second one, at a time before all
                // breakpoints, so that the missing keys are reported and not the order of times.
                w.insert(w.begin() + s, { kinetra_test::FloatWord(-1e30f), 0 });
            },
            "holds no key" },
        { "an end frame with keys",
            [](std::vector<uint32_t>& w, kinetra_test::DenseCurves&, uint32_t) {
                // The last word is the end frame's key count. With five words added behind it the
                // key is complete, so the length check passes and the rule for the end frame
                // decides. A later row leaves these words out and expects the length error.
                w.back() = 1;
                w.insert(w.end(), { 0, 0, 0, 0, 0 });
            },
            "the end frame holds keys" },
        { "an end frame with a key count past the words", [](std::vector<uint32_t>& w, kinetra_test::DenseCurves&, uint32_t) { w.back() = 1; },
            "run past the" },
        { "dense samples short of frames × curves", [](std::vector<uint32_t>&, kinetra_test::DenseCurves& d, uint32_t) { d.samples.pop_back(); },
            "5 samples for 3 frames of 2 curves" },
        { "dense curves without frames",
            [](std::vector<uint32_t>&, kinetra_test::DenseCurves& d, uint32_t) {
                // With the samples cleared as well, 0 frames × 2 curves matches the sample count,
                // so just the rule about missing frames can refuse the clip.
                d.frameCount = 0;
                d.samples.clear();
            },
            "2 curves without a frame" },
        { "a negative frame count", [](std::vector<uint32_t>&, kinetra_test::DenseCurves& d, uint32_t) { d.frameCount = -3; }, "-3 frames" },
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // A new copy for each row, so that the damage of one does not reach the next.
        std::vector<uint32_t> words = good;
        kinetra_test::DenseCurves dense;
        dense.frameCount = 3;
        dense.curveCount = 2;
        dense.sampleRate = 30.0f;
        // 3 frames × 2 curves need these six samples; the row that removes one expects to read of
        // five.
        dense.samples = { 1, 2, 3, 4, 5, 6 };
        row.mutate(words, dense, secondFrame);
        const Clip* clip = kinetra_test::BuildTestClip(words, 3, dense, { 1.0f }, m_Allocator);
        // A capture of its own per row keeps the errors of earlier rows out of the search.
        TestLogCapture log;
        EXPECT_EQ(kinetra::animation::ValidateClip(*clip, "Walk"), row.message == nullptr);
        if (row.message != nullptr)
        {
            EXPECT_TRUE(log.Contains("'Walk'")) << log.Text();
            EXPECT_TRUE(log.Contains(row.message)) << log.Text();
        }
    }

    // A clip with streamed curves needs a stream; a bad binding is refused too.
    Clip* streamless = kinetra_test::BuildTestClip({}, 2, {}, {}, m_Allocator);
    TestLogCapture log;
    EXPECT_FALSE(kinetra::animation::ValidateClip(*streamless, "Run"));
    kinetra::ValueArrayConstant* binding = kinetra::CreateValueArrayConstant(kinetra::kFloatType, 2, m_Allocator);
    // Two values leave 0 and 1 as indices, so 2 points past them.
    binding->m_ValueArray[1].m_Index = 2;
    Clip* clip = MakeStreamedClip();
    // The rows above changed copies, so the stream here is still the good one and the binding
    // alone causes the refusal.
    clip->m_Binding = binding;
    EXPECT_FALSE(kinetra::animation::ValidateClip(*clip, "Run"));
    // Two refused clips, one error each: a failed check must not be reported a second time on the
    // way out.
    EXPECT_EQ(log.Count("'Run'"), 2) << log.Text();
}

TEST_F(KinetraClip, ACopiedAndMovedClipEvaluatesAsTheOriginal)
{
    MakeAnalyticCurves(5);
    kinetra_test::DenseCurves dense;
    dense.frameCount = 3;
    dense.curveCount = 2;
    dense.sampleRate = 10.0f;
    dense.samples = { 1, 2, 3, 4, 5, 6 };
    Clip* clip = kinetra_test::BuildTestClip(m_Words, 5, dense, { 7.0f, 8.0f }, m_Allocator);
    // One entry for each of the 5 + 2 + 2 curves.
    clip->m_Binding = kinetra::CreateValueArrayConstant(kinetra::kFloatType, 9, m_Allocator);

    size_t size = 0;
    Clip* copy = CopyBlob(*clip, m_Allocator, size);
    ASSERT_NE(copy, nullptr);
    // Elements of 8 bytes keep the clip aligned. The size is rounded up to whole elements, so 100
    // bytes take 13, and two more make room for the shift by 16 bytes.
    std::vector<uint64_t> moved((size + 7) / 8 + 2);
    // Copies the bytes without adjusting any pointer. Offset pointers store a distance instead of
    // an address, so they stay right as long as everything they point to moves along in the same
    // block.
    memcpy(moved.data() + 2, copy, size);
    const Clip& relocated = *reinterpret_cast<const Clip*>(moved.data() + 2);
    ASSERT_TRUE(kinetra::animation::ValidateClip(relocated, "moved"));
    // Reads through the moved pointer, which shows that the binding was copied into the block and
    // is found at its new place.
    EXPECT_EQ(relocated.m_Binding->m_Count, 9u);

    ClipMemory* memory = kinetra::animation::CreateClipMemory(*clip, m_Allocator);
    ClipMemory* movedMemory = kinetra::animation::CreateClipMemory(relocated, m_Allocator);
    ClipOutput* output = kinetra::animation::CreateClipOutput(*clip, m_Allocator);
    ClipOutput* movedOutput = kinetra::animation::CreateClipOutput(relocated, m_Allocator);
    // From before the curves' range to beyond it, with 4.5 s on the breakpoint that all streamed
    // curves share.
    for (float time : { -1.0f, 0.05f, 4.5f, 7.25f, 11.0f })
    {
        ClipInput input;
        input.m_Time = time;
        kinetra::animation::EvaluateClip(*clip, input, *memory, *output);
        kinetra::animation::EvaluateClip(relocated, input, *movedMemory, *movedOutput);
        // All nine values, byte for byte, since both clips hold the same numbers and go through
        // the same arithmetic.
        EXPECT_EQ(memcmp(output->m_Values, movedOutput->m_Values, 9 * sizeof(float)), 0) << "at " << time;
    }
}
}
