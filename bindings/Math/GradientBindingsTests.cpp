// The Gradient members reached from script code: keys stored sorted and quantised, the key
// limits, evaluation outside the keys, a gradient without its native value, and owning the
// native gradient across repeated Init and Cleanup.
#include "bindings/Math/GradientBindings.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "bindings/Debug/ServiceScriptsTestUtility.h"

using namespace ServiceScripts;

namespace
{
// Runs the script class GradientCases and compares the flat float arrays it returns. Colour keys
// go in as four floats (r, g, b, time) and come back as five (r, g, b, a, time); alpha keys are
// pairs of alpha and time, and a -1 separates the two groups on the way back. Log entries are
// caught by a recorder that must exist before the call, and ownership is checked by counting
// allocations under the label the bindings use.
MonoArray* Floats(std::initializer_list<float> values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_single_class(), values.size());
    int i = 0;
    for (float value : values)
        mono_array_set(array, float, i++, value);
    return array;
}

std::vector<float> CallGradient(const char* method, std::initializer_list<void*> arguments)
{
    // The elements of an initializer_list are const, while Call is given a plain pointer to the
    // arguments, hence the copy.
    std::vector<void*> args(arguments);
    return ArrayOf<float>(Call("GradientCases", method, args.data(), (int)args.size()));
}

// Default keys as read back: opaque white at 0 and 1, then the alpha keys.
const std::vector<float> kDefaultKeys = { 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, -1, 1, 0, 1, 1 };
}

TEST(GradientBindings, KeysAreStoredSortedAndQuantised)
{
    // Red at 0.75 and blue at 0.25; the colours' own alpha is dropped.
    const std::vector<float> keys = CallGradient("KeysAfterSetting",
        { Floats({ 1, 0, 0, 0.75f, 0, 0, 1, 0.25f }), Floats({ 0.2f, 1.0f, 0.6f, 0.0f }) });
    // Both groups went in with the later time first and come back in time order. Times are rounded
    // to 16 bits: 0.25 * 65535 = 16383.75 gives 16384, and 0.75 * 65535 = 49151.25 gives 49151.
    // Alphas are rounded to 8 bits: 0.6 becomes 153 and 0.2 becomes 51.
    const std::vector<float> expected = { 0, 0, 1, 1, 16384 / 65535.0f, 1, 0, 0, 1, 49151 / 65535.0f, -1,
        153 / 255.0f, 0, 51 / 255.0f, 1 };
    ASSERT_EQ(expected.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_FLOAT_EQ(expected[i], keys[i]) << i;
}

TEST(GradientBindings, EvaluateHoldsTheEndKeysAndASingleKeyIsConstant)
{
    const std::vector<float> two = CallGradient("SetKeysThenEvaluate",
        { Floats({ 1, 0, 0, 0.75f, 0, 0, 1, 0.25f }), Floats({ -1.0f, 0.0f, 0.1f, 0.5f, 0.9f, 1.0f, 2.0f }) });
    // Two colour keys of 5 floats, the separator and two alpha keys of 2 make 10 + 1 + 4 = 15;
    // each evaluated time then adds four channels.
    const size_t first = 15; // after the keys and the alpha keys
    // Blue holds up to 0.25 and red from 0.75 on, so of the seven times only 0.5 gives a mixture,
    // halfway between them.
    const float blueThenRed[][3] = { { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 }, { 128 / 255.0f, 0, 127 / 255.0f }, { 1, 0, 0 }, { 1, 0, 0 }, { 1, 0, 0 } };
    // Alpha falls from 1 at time 0 to 0 at time 1, so 0.1 expects 0.9 * 255 = 229.5, rounded to
    // 230.
    const float alphas[] = { 1, 1, 230 / 255.0f, 128 / 255.0f, 26 / 255.0f, 0, 0 };
    ASSERT_EQ(first + 4 * 7, two.size());
    for (int i = 0; i < 7; ++i)
    {
        // The tolerance is just over one 8-bit step, so rounding a half such as 127.5 either way
        // passes.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(blueThenRed[i][c], two[first + 4 * i + c], 1.01f / 255.0f) << "time " << i << " channel " << c;
        EXPECT_NEAR(alphas[i], two[first + 4 * i + 3], 1.01f / 255.0f) << "time " << i;
    }

    const std::vector<float> one = CallGradient("SetKeysThenEvaluate", { Floats({ 0, 1, 0, 0.4f }), Floats({ 0.0f, 0.5f, 1.0f }) });
    // Repaired to two keys of the one colour over 0 to 1.
    EXPECT_EQ((std::vector<float> { 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, -1 }), std::vector<float>(one.begin(), one.begin() + 11));
    for (int i = 0; i < 3; ++i)
    {
        // Green at all three times, although the only key was set at 0.4; alpha is not checked
        // here.
        EXPECT_EQ(0.0f, one[15 + 4 * i]);
        EXPECT_EQ(1.0f, one[15 + 4 * i + 1]);
        EXPECT_EQ(0.0f, one[15 + 4 * i + 2]);
    }
}

TEST(GradientBindings, TooManyKeysOrNullArraysLogAndChangeNothing)
{
    ServiceLogRecorder recorder;
    const std::vector<float> all = CallGradient("TooManyKeys", {});
    // The script reads the keys back after each of five attempts, 15 floats a time, and every
    // block must still be the default keys.
    ASSERT_EQ(5 * kDefaultKeys.size(), all.size());
    for (int attempt = 0; attempt < 5; ++attempt)
        EXPECT_EQ(kDefaultKeys, std::vector<float>(all.begin() + attempt * kDefaultKeys.size(), all.begin() + (attempt + 1) * kDefaultKeys.size())) << attempt;
    for (const char* message : { "Max number of color keys is 8 (given 9)", "Max number of alpha keys is 8 (given 9)",
             "SetKeys: Invalid input ColorKey array", "SetKeys: Invalid input AlphaKey array" })
    {
        const LoggedEntry* entry = recorder.Find(message);
        ASSERT_NE(nullptr, entry) << message;
        EXPECT_EQ(1, entry->mode & 1) << message;
    }
}

TEST(GradientBindings, AMissingNativeGradientRaisesOnlyAfterTheKeysConvert)
{
    ServiceLogRecorder recorder;
    const std::vector<std::string> raised = StringArrayOf(Call("GradientCases", "MissingGradient"));
    // The six exceptions come from calls that got as far as looking up the native gradient.
    const std::vector<std::string> expected = { "", "", "", "System.NullReferenceException", "System.NullReferenceException",
        "System.NullReferenceException", "System.NullReferenceException", "System.NullReferenceException", "System.NullReferenceException" };
    EXPECT_EQ(expected, raised);
    // The two messages show that null arrays were examined and refused although there was no
    // gradient to write to.
    EXPECT_NE(nullptr, recorder.Find("SetKeys: Invalid input ColorKey array"));
    EXPECT_NE(nullptr, recorder.Find("SetKeys: Invalid input AlphaKey array"));
}

TEST(GradientBindings, InitTwiceKeepsOneGradientAndCleanupTwiceFreesOnce)
{
    Call("GradientCases", "Settle");
    // The baseline covers everything allocated under this label, so the checks below hold only if
    // nothing else allocates or frees under it meanwhile.
    const int before = GetMemoryManager().GetAllocCount(kMemNewDelete);
    MonoObject* gradient = Call("GradientCases", "Make");
    ASSERT_NE(nullptr, gradient);
    void* self[] = { gradient };
    EXPECT_EQ(before + 1, GetMemoryManager().GetAllocCount(kMemNewDelete));
    EXPECT_NE(0, Unbox<int64_t>(Call("GradientCases", "Pointer", self, 1)));

    Call("GradientCases", "Init", self, 1);
    // Init frees the old gradient and allocates a new one, so the count stays at one above the
    // baseline; a leak would make it two.
    EXPECT_EQ(before + 1, GetMemoryManager().GetAllocCount(kMemNewDelete));

    Call("GradientCases", "Cleanup", self, 1);
    EXPECT_EQ(before, GetMemoryManager().GetAllocCount(kMemNewDelete));
    // The cleared pointer is what lets the second Cleanup return early instead of freeing the same
    // memory again.
    EXPECT_EQ(0, Unbox<int64_t>(Call("GradientCases", "Pointer", self, 1)));
    Call("GradientCases", "Cleanup", self, 1);
    EXPECT_EQ(before, GetMemoryManager().GetAllocCount(kMemNewDelete));
}
