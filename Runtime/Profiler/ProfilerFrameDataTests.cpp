// Tests of the stored frame record: texts as words, the exact words of a small frame, round
// trips in both byte orders, and refusal of short or damaged records.
#include "Runtime/Profiler/ProfilerFrameData.h"

#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/SerializationUtility.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
ProfilerInformation gPhysics("Physics.Simulate", kProfilerPhysics);
ProfilerInformation gCollider("Static Collider.Create (Expensive delayed cost)", kProfilerPhysics, true);
ProfilerInformation gScript("Hero.Update()", kProfilerScripts, 1, false);

dynamic_array<int> Words() { return dynamic_array<int>(MemLabelId(kMemProfilerId)); }

dynamic_array<int> Record(const ProfilerFrameData& frame)
{
    dynamic_array<int> record = Words();
    KorvaProfiler::SerializeFrameData(frame, record);
    return record;
}

bool SameWords(const dynamic_array<int>& a, const dynamic_array<int>& b)
{
    return a.size() == b.size() && (a.empty() || memcmp(a.data(), b.data(), a.size() * 4) == 0);
}

bool HasZeroByte(int word)
{
    const uint32_t value = (uint32_t)word;
    return (value & 0xFF) == 0 || (value & 0xFF00) == 0 || (value & 0xFF0000) == 0 || (value & 0xFF000000) == 0;
}

// Where the parts of a native frame record lie, found by walking it as the format says; used
// to build the other byte order's twin and to damage single words.
struct RecordLayout
{
    std::vector<std::pair<size_t, size_t> > texts;
    size_t threadCount = 0;
    size_t classListCount = 0;
    std::vector<size_t> sampleCounts, gpuCounts, allocationCounts, warningCounts;
};

RecordLayout Walk(const dynamic_array<int>& words)
{
    RecordLayout layout;
    size_t position = 4 + 3 + 15 + 14;
    layout.classListCount = position++;
    while (words[position] != -1)
        position += 2;
    position += 1 + 24 + 5 + 19 + 3 + 57 + 14 + 14;
    layout.threadCount = position;
    const int threads = words[position++];
    auto text = [&] {
        size_t length = 0;
        while (!HasZeroByte(words[position + length]))
            ++length;
        layout.texts.emplace_back(position, length + 1);
        position += length + 1;
    };
    for (int thread = 0; thread < threads; ++thread)
    {
        text();
        layout.sampleCounts.push_back(position);
        const int samples = words[position];
        position += 1 + 3 * (size_t)samples;
        layout.gpuCounts.push_back(position);
        position += 1 + 3 * (size_t)words[position];
        layout.allocationCounts.push_back(position);
        position += 1 + 2 * (size_t)words[position];
        for (int sample = 0; sample < samples; ++sample)
            if (words[position++] != 0)
            {
                text();
                ++position;
            }
        layout.warningCounts.push_back(position);
        position += 1 + (size_t)words[position];
    }
    return layout;
}

// The record as a writer of the other byte order makes it: every word swapped except the
// bytes of texts, and 0 as the byte-order word.
dynamic_array<int> ForeignTwin(const dynamic_array<int>& record)
{
    dynamic_array<int> twin = record;
    SwapEndianWords(twin.data(), twin.size());
    for (const std::pair<size_t, size_t>& text : Walk(record).texts)
        SwapEndianWords(twin.data() + text.first, text.second);
    twin[0] = 0;
    return twin;
}

// A profiler with its main-thread recorder, through which read descriptions are resolved.
class ProfilerFrameDataTest : public ::testing::Test
{
protected:
    void SetUp() override { KorvaProfiler::Initialize(); }
    void TearDown() override { KorvaProfiler::Cleanup(); }

    // Two threads with nested samples, descriptions shared by name, a warning sample, GPU
    // samples with and without a result, script allocations and statistics.
    static void Fill(ProfilerFrameData& frame)
    {
        frame.m_StartTimeUS = 3000000;
        frame.m_TotalCPUTimeInMicroSec = 16000;
        frame.m_TotalGPUTimeInMicroSec = 35;
        frame.allStats.memoryStats.bytesUsedTotal = 40 << 20;
        frame.allStats.memoryStats.meshCount = 17;
        frame.allStats.memoryStats.classCount.resize_initialized(30, 0);
        frame.allStats.memoryStats.classCount[1] = 4;
        frame.allStats.memoryStats.classCount[28] = 9;
        frame.allStats.drawStats.calls = 12;
        frame.allStats.physics2DStats.solveTimeOfImpact = 6;
        frame.allStats.audioStats.audioMemDetails[47] = 3;

        ProfilerFrameData::ThreadData& main = frame.m_ThreadData[0];
        main.m_ThreadName = "Main Thread";
        main.m_AllSamples.push_back(ProfilerSample{3000000, 16000, nullptr, 2});
        main.m_AllSamples.push_back(ProfilerSample{3000010, 9000, &gPhysics, 1});
        main.m_AllSamples.push_back(ProfilerSample{3000020, 200, &gCollider, 0});
        main.m_AllSamples.push_back(ProfilerSample{3009010, 500, &gScript, 0});
        main.m_GPUTimeSamples.push_back(ProfilerData::GPUTime{1, nullptr, -1, 1});
        main.m_GPUTimeSamples.push_back(ProfilerData::GPUTime{3, nullptr, 35, 3});
        main.m_AllocatedGCMemorySamples.push_back(ProfilerData::AllocatedGCMemory{3, 64});
        main.m_AllocatedGCMemorySamples.push_back(ProfilerData::AllocatedGCMemory{3, 128});
        main.m_WarningSamples.push_back(2);
        main.m_InstanceIDSamples.push_back(ProfilerData::InstanceID{1, 1234});

        ProfilerFrameData::ThreadData& worker = frame.m_ThreadData[1];
        worker.m_ThreadName = "Loading";
        worker.m_AllSamples.push_back(ProfilerSample{3000000, 16000, nullptr, 1});
        worker.m_AllSamples.push_back(ProfilerSample{3000100, 800, &gPhysics, 0});
    }
};

struct TextCase
{
    const char* text;
    size_t words;
};

TEST(ProfilerTextWords, TextTakesItsLengthDividedByFourPlusOneWords)
{
    const TextCase cases[] = {{"", 1}, {"abc", 1}, {"abcd", 2}, {"abcde", 2}, {"Main Thread", 3}, {"Physics.Simulate", 5}};
    for (const TextCase& row : cases)
    {
        SCOPED_TRACE(row.text);
        dynamic_array<int> words = Words();
        words.push_back(7);
        WriteString(words, row.text);
        words.push_back(9);
        ASSERT_EQ(row.words + 2, words.size());
        const char* bytes = reinterpret_cast<const char*>(words.data() + 1);
        const size_t length = strlen(row.text);
        EXPECT_EQ(0, memcmp(bytes, row.text, length));
        for (size_t i = length; i < row.words * 4; ++i)
            EXPECT_EQ(0, bytes[i]);

        IntArrayReader cursor(words.data() + 1, words.data() + words.size());
        EXPECT_EQ(std::string(row.text), DeserializeString(cursor, false).c_str());
        EXPECT_FALSE(cursor.failed);
        EXPECT_EQ(9, cursor.ReadInt());
    }
}

TEST(ProfilerTextWords, TextWithoutItsZeroBeforeTheEndIsRefused)
{
    dynamic_array<int> words = Words();
    WriteString(words, "abcdefgh");
    words.pop_back();
    IntArrayReader cursor(words.data(), words.data() + words.size());
    EXPECT_EQ(std::string(), DeserializeString(cursor, false).c_str());
    EXPECT_TRUE(cursor.failed);
}

TEST_F(ProfilerFrameDataTest, FrameWithOnlyTheRootWritesItsThreadBlockExactly)
{
    ProfilerFrameData frame(1, 2);
    frame.m_ThreadData[0].m_ThreadName = "Main";
    frame.m_ThreadData[0].m_AllSamples.push_back(ProfilerSample{77, 1234, nullptr, 0});
    const dynamic_array<int> record = Record(frame);

    ASSERT_GE(record.size(), 4u);
    EXPECT_EQ(1, record[0]);
    EXPECT_EQ(0x20122123, record[1]);
    EXPECT_EQ(0, record[2]);
    EXPECT_EQ(0, record[3]);
    const RecordLayout layout = Walk(record);
    EXPECT_EQ(1, record[layout.threadCount]);
    const int expected[] = {
        'M' | 'a' << 8 | 'i' << 16 | 'n' << 24, 0,  // "Main" and its word of zeros
        1, 1234, 77, 0,                             // one sample: duration, start, children
        0,                                          // GPU samples
        0,                                          // script allocations
        0,                                          // the root has no description
        0,                                          // warning samples
        (int)0xAFAFAFAF};
    ASSERT_EQ(layout.threadCount + 1 + sizeof(expected) / sizeof(int), record.size());
    for (size_t i = 0; i < sizeof(expected) / sizeof(int); ++i)
        EXPECT_EQ(expected[i], record[layout.threadCount + 1 + i]) << "word " << i;
}

TEST_F(ProfilerFrameDataTest, RecordReadsBackToTheSameFrame)
{
    ProfilerFrameData written(2, 5);
    Fill(written);
    const dynamic_array<int> record = Record(written);

    ProfilerFrameData read(1, 77);
    ASSERT_TRUE(KorvaProfiler::DeserializeFrameData(read, record.data(), record.size() * 4));

    EXPECT_EQ(77u, read.m_FrameID);
    ASSERT_EQ(2, read.m_ThreadCount);
    EXPECT_EQ(3000000u, read.m_StartTimeUS);
    EXPECT_EQ(16000u, read.m_TotalCPUTimeInMicroSec);
    EXPECT_EQ(35u, read.m_TotalGPUTimeInMicroSec);
    EXPECT_EQ(40 << 20, read.allStats.memoryStats.bytesUsedTotal);
    EXPECT_EQ(9, read.allStats.memoryStats.classCount[28]);
    EXPECT_EQ(6, read.allStats.physics2DStats.solveTimeOfImpact);

    const ProfilerFrameData::ThreadData& main = read.m_ThreadData[0];
    EXPECT_EQ(std::string("Main Thread"), main.m_ThreadName.c_str());
    ASSERT_EQ(4u, main.m_AllSamples.size());
    EXPECT_EQ(nullptr, main.m_AllSamples[0].information);
    const ProfilerInformation* physics = main.m_AllSamples[1].information;
    ASSERT_NE(nullptr, physics);
    EXPECT_STREQ("Physics.Simulate", physics->name);
    EXPECT_EQ(gPhysics.GetPackedFlags(), physics->GetPackedFlags());
    EXPECT_EQ(gCollider.GetPackedFlags(), main.m_AllSamples[2].information->GetPackedFlags());
    EXPECT_EQ(gScript.GetPackedFlags(), main.m_AllSamples[3].information->GetPackedFlags());
    // Equal names share one description.
    EXPECT_EQ(physics, read.m_ThreadData[1].m_AllSamples[1].information);
    EXPECT_EQ(9000u, main.m_AllSamples[1].timeUS);
    EXPECT_EQ(3009010u, main.m_AllSamples[3].startTimeUS);
    ASSERT_EQ(2u, main.m_GPUTimeSamples.size());
    EXPECT_EQ(-1, main.m_GPUTimeSamples[0].gpuTimeInMicroSec);
    EXPECT_EQ(nullptr, main.m_GPUTimeSamples[1].timerQuery);
    EXPECT_EQ(3, main.m_GPUTimeSamples[1].gpuSection);
    EXPECT_EQ(128u, main.m_AllocatedGCMemorySamples[1].allocatedGCMemory);
    ASSERT_EQ(1u, main.m_WarningSamples.size());
    // Object samples stay in the frame and are not stored.
    EXPECT_TRUE(main.m_InstanceIDSamples.empty());

    EXPECT_TRUE(SameWords(record, Record(read)));
}

TEST_F(ProfilerFrameDataTest, RecordOfTheOtherByteOrderReadsBackEqual)
{
    ProfilerFrameData written(2, 5);
    Fill(written);
    const dynamic_array<int> record = Record(written);
    const dynamic_array<int> twin = ForeignTwin(record);
    ASSERT_FALSE(SameWords(record, twin));

    ProfilerFrameData native(2, 8);
    ProfilerFrameData foreign(2, 9);
    ASSERT_TRUE(KorvaProfiler::DeserializeFrameData(native, record.data(), record.size() * 4));
    ASSERT_TRUE(KorvaProfiler::DeserializeFrameData(foreign, twin.data(), twin.size() * 4));
    EXPECT_EQ(std::string("Main Thread"), foreign.m_ThreadData[0].m_ThreadName.c_str());
    EXPECT_EQ(native.m_ThreadData[0].m_AllSamples[2].information, foreign.m_ThreadData[0].m_AllSamples[2].information);
    EXPECT_TRUE(SameWords(Record(native), Record(foreign)));
    EXPECT_TRUE(SameWords(record, Record(foreign)));
}

TEST_F(ProfilerFrameDataTest, RecordWithoutTheFrameMagicIsRefused)
{
    ProfilerFrameData written(2, 5);
    Fill(written);
    dynamic_array<int> record = Record(written);
    record[1] = 0x20122124;

    ProfilerFrameData target(1, 3);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(KorvaProfiler::DeserializeFrameData(target, record.data(), record.size() * 4));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, target.m_ThreadCount);
    EXPECT_EQ(std::string("<no data this frame>"), target.m_ThreadData[0].m_ThreadName.c_str());
}

TEST_F(ProfilerFrameDataTest, TruncatedRecordIsRefusedAndTheFrameIsUnchanged)
{
    ProfilerFrameData written(2, 5);
    Fill(written);
    const dynamic_array<int> record = Record(written);
    const size_t fullBytes = record.size() * 4;

    ProfilerFrameData target(2, 3);
    Fill(target);
    target.m_ThreadData[1].m_ThreadName = "Before";
    const dynamic_array<int> before = Record(target);

    // Only the end magic may be missing: it is not read.
    testing::internal::CaptureStdout();
    for (size_t bytes = 0; bytes < fullBytes - 4; ++bytes)
    {
        ASSERT_FALSE(KorvaProfiler::DeserializeFrameData(target, record.data(), bytes)) << bytes << " bytes";
        ASSERT_TRUE(SameWords(before, Record(target))) << bytes << " bytes";
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find("Profiler frame refused"));
    EXPECT_TRUE(KorvaProfiler::DeserializeFrameData(target, record.data(), fullBytes - 4));
}

struct DamageCase
{
    const char* name;
    std::function<size_t(const RecordLayout&)> word;
    int value;
};

TEST_F(ProfilerFrameDataTest, CountsAndIndicesBeyondTheRecordAreRefused)
{
    const DamageCase cases[] = {
        {"huge thread count", [](const RecordLayout& l) { return l.threadCount; }, 0x7FFFFFFF},
        {"negative thread count", [](const RecordLayout& l) { return l.threadCount; }, -1},
        {"huge sample count", [](const RecordLayout& l) { return l.sampleCounts[0]; }, 0x40000000},
        {"negative sample count", [](const RecordLayout& l) { return l.sampleCounts[1]; }, -5},
        {"huge GPU sample count", [](const RecordLayout& l) { return l.gpuCounts[0]; }, 0x20000000},
        {"huge allocation count", [](const RecordLayout& l) { return l.allocationCounts[0]; }, 0x7FFFFFF0},
        {"huge warning count", [](const RecordLayout& l) { return l.warningCounts[1]; }, 1 << 30},
        {"huge per-class list", [](const RecordLayout& l) { return l.classListCount; }, 0x7FFFFFFF},
        {"negative per-class list", [](const RecordLayout& l) { return l.classListCount; }, -3},
        {"class ID outside its list", [](const RecordLayout& l) { return l.classListCount + 1; }, 30},
        {"root claims more children", [](const RecordLayout& l) { return l.sampleCounts[0] + 3; }, 5},
        {"negative child count", [](const RecordLayout& l) { return l.sampleCounts[0] + 6; }, -1},
        {"samples outside the root", [](const RecordLayout& l) { return l.sampleCounts[0] + 3; }, 1},
        {"GPU sample of no sample", [](const RecordLayout& l) { return l.gpuCounts[0] + 2; }, 4},
        {"allocation of no sample", [](const RecordLayout& l) { return l.allocationCounts[0] + 1; }, 99},
        {"warning of no sample", [](const RecordLayout& l) { return l.warningCounts[0] + 1; }, 4},
    };

    ProfilerFrameData written(2, 5);
    Fill(written);
    const dynamic_array<int> record = Record(written);
    const RecordLayout layout = Walk(record);

    ProfilerFrameData target(2, 3);
    const dynamic_array<int> before = Record(target);
    for (const DamageCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        dynamic_array<int> damaged = record;
        damaged[row.word(layout)] = row.value;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(KorvaProfiler::DeserializeFrameData(target, damaged.data(), damaged.size() * 4));
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, log.find("Profiler frame refused"));
        EXPECT_TRUE(SameWords(before, Record(target)));
    }
}

TEST(ProfilerFrameDataChildren, ExtractAllChildSamplesStepsOverSubtrees)
{
    ProfilerFrameData frame(1, 1);
    dynamic_array<ProfilerSample>& samples = frame.m_ThreadData[0].m_AllSamples;
    // root(a(b(c), d), e)
    const int children[] = {2, 2, 1, 0, 0, 0};
    for (int count : children)
        samples.push_back(ProfilerSample{0, 0, nullptr, count});

    const std::vector<std::pair<uint32_t, std::vector<int> > > cases = {
        {0, {1, 5}}, {1, {2, 4}}, {2, {3}}, {3, {}}, {5, {}}, {9, {}}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.first);
        dynamic_array<int> out = Words();
        frame.m_ThreadData[0].ExtractAllChildSamples(row.first, out);
        EXPECT_EQ(row.second, std::vector<int>(out.begin(), out.end()));
    }
}
}
