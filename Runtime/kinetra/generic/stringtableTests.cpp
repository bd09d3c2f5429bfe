// Name IDs against zlib's CRC-32: every keyword of the table, random texts and the standard check
// values; the keyword table filled once when many threads ask for it at the same time.
#include "Runtime/kinetra/generic/stringtable.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <latch>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/kinetra/generic/crc32.h"

namespace
{
// The reference value comes from zlib alone, so an error in the code under test cannot hide in it.
// It hashes text.size() bytes, whereas processCRC32 is handed a bare C string; the two agree only
// on texts without an embedded zero.
uint32_t ZlibCRC(const std::string& text)
{
    return (uint32_t)crc32(0L, reinterpret_cast<const Bytef*>(text.data()), (uInt)text.size());
}

// The keywords in their index order, as stored data names them.
const char* const kExpectedKeywords[] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W", "Result", "Min", "Max", "Value", "MinMin", "MinMax", "MaxMin",
    "MaxMax", "In", "Out", "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA", "WeightB", "WeightC", "WeightD", "WeightE",
    "OutA", "OutB", "OutC", "OutD", "OutE", "Num", "Den", "Rem", "DampTime", "DeltaTime", "PreviousValue", "GravityWeight",
    "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX", "RefWeight", "PivotWeight", "XI", "XO", "Condition", "StateTime",
    "StateSpeed", "StateExitTime", "DoTransition", "NextStateStartTime", "TransitionDuration", "TransitionOffset",
    "TransitionStartTime", "StateMachineWeight", "TransitionTime", "BlendWeight", "StateWeight", "StabilizeFeet", "RootX",
    "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT", "RightFoot.WeightR", "ComputeSource", "LookAt", "LeftFootX",
    "RightFootX", "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT", "RightFootSpeedQ", "LeftFootStableT",
    "LeftFootStableQ", "RightFootStableT", "RightFootStableQ", "RootSpeedT", "RootSpeedQ", "RootStableT", "RootStableQ",
    "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX", "RightFootSafeX", "PositionX", "PositionY", "PositionZ",
    "QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW", "ScaleX", "ScaleY", "ScaleZ", "DynamicCurve",
};
// A keyword dropped from or added to the list stops the build here, before a loop reads past its
// end.
static_assert(sizeof(kExpectedKeywords) / sizeof(kExpectedKeywords[0]) == 103, "the table holds 103 keywords");
}

TEST(KinetraKeywords, EveryKeywordIDIsTheCRCOfItsText)
{
    // ASSERT rather than EXPECT: with a larger eLastString the loop below would index past the 103
    // expected texts, so the test must stop here.
    ASSERT_EQ((int)kinetra::eLastString, 103);
    const kinetra::Keyword* table = kinetra::ReserveKeywordTable();
    for (int i = 0; i < kinetra::eLastString; ++i)
    {
        SCOPED_TRACE(kExpectedKeywords[i]);
        EXPECT_STREQ(table[i].m_Text, kExpectedKeywords[i]);
        EXPECT_EQ(table[i].m_ID, ZlibCRC(kExpectedKeywords[i]));
        EXPECT_EQ(kinetra::CRCKey((kinetra::eString)i), ZlibCRC(kExpectedKeywords[i]));
    }
    // The loop casts i to eString and so cannot notice an enumerator whose name belongs to another
    // index. These two go through the enumerator names.
    EXPECT_EQ(kinetra::CRCKey(kinetra::eGravityWeight), ZlibCRC("GravityWeight"));
    EXPECT_EQ(kinetra::CRCKey(kinetra::ePositionX), 0xF8D29E9Fu);
}

TEST(KinetraKeywords, NameIDsAreZlibsCRC32)
{
    // 0xCBF43926 is the published check value of CRC-32 for the digits 1 to 9.
    EXPECT_EQ(kinetra::processCRC32("123456789"), 0xCBF43926u);
    EXPECT_EQ(kinetra::processCRC32("PositionX"), 0xF8D29E9Fu);
    EXPECT_EQ(kinetra::processCRC32(""), 0u);
    // The fixed seed makes a failing text come back on the next run.
    std::mt19937 random(1142);
    std::uniform_int_distribution<int> length(0, 80);
    // Zero is left out because it would end the C string early. Bytes above 127 are included,
    // since a signed char widened carelessly would pick a wrong table entry.
    std::uniform_int_distribution<int> byte(1, 255);
    for (int iteration = 0; iteration < 1000; ++iteration)
    {
        std::string text(length(random), ' ');
        for (char& c : text)
            c = (char)byte(random);
        EXPECT_EQ(kinetra::processCRC32(text.c_str()), ZlibCRC(text));
    }
    // The table is the reflected one of 0x04C11DB7.
    const z_crc_t* zlibTable = get_crc_table();
    const kinetra::crc32_table_t<79764919> table;
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table[(uint8_t)i], (uint32_t)zlibTable[i]);
}

TEST(KinetraKeywords, TableFilledOnceForThreadsAskingAtOnce)
{
    const int kThreads = 8;
    // The latch counts down from 8 and releases the threads together, so its count must equal the
    // number of threads started; with fewer they would wait forever.
    std::latch start(kThreads);
    std::vector<const kinetra::Keyword*> tables(kThreads, nullptr);
    std::vector<int> complete(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t]() {
            start.arrive_and_wait();
            const kinetra::Keyword* table = kinetra::ReserveKeywordTable();
            // Whoever returns sees the whole table: the callers wait for the one fill.
            int filled = 0;
            for (int i = 0; i < kinetra::eLastString; ++i)
                if (table[i].m_Text != nullptr && table[i].m_ID == kinetra::processCRC32(kExpectedKeywords[i]))
                    ++filled;
            // Each thread writes only its own element of the two vectors, so no lock is needed.
            tables[t] = table;
            complete[t] = filled;
        });
    }
    // The results may be read only after the joins, which also make the threads' writes visible
    // here.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        // Equal addresses show that the threads were given one shared table and not a copy each.
        EXPECT_EQ(tables[t], tables[0]);
        EXPECT_EQ(complete[t], kinetra::eLastString);
    }
}
