// Tests of the state packer: the plain wire forms (big-endian, pinned as bytes), the delta
// rules for floats, bools and strings, the state buffer layout and short inputs.
#include "Runtime/Network/BitStreamPacker.h"

#include "Runtime/Network/BitStreamTestSupport.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Makes a previous state of one float record by copying its bytes in host order, the same way
// WriteRecord stores it.
PackState FloatState(float value)
{
    PackState state(4);
    memcpy(state.data(), &value, 4);
    return state;
}

// Copying the bytes out avoids reading a float through a pointer that may not be aligned for it.
float StoredFloat(const PackState& state, size_t at = 0)
{
    float value;
    memcpy(&value, state.data() + at, 4);
    return value;
}
} // namespace

TEST(BitstreamPacker, PlainNumbersAreBigEndian)
{
    UDPTransport::BitStream stream;
    BitstreamPacker packer(stream, false);
    unsigned int one = 1;
    short minusTwo = -2;
    packer.Serialize(one);
    packer.Serialize(minusTwo);
    EXPECT_EQ((std::vector<uint8_t>{ 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFE }), StreamBytes(stream));
    // Plain writing has no base to compare with, so each value written marks a change.
    EXPECT_TRUE(packer.HasChanged());

    UDPTransport::BitStream vectorStream;
    BitstreamPacker vectorPacker(vectorStream, false);
    Vector3f position(1.0f, 2.0f, 3.0f);
    vectorPacker.Serialize(position, 0.0f);
    // Three floats of 32 bits and no change bits: the tolerance plays no part in plain mode.
    EXPECT_EQ(96u, vectorStream.GetNumberOfBitsUsed());
    EXPECT_EQ((std::vector<uint8_t>{ 0x3F, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00 }), StreamBytes(vectorStream));
}

TEST(BitstreamPacker, FloatWithinMaxDeltaKeepsTheOldBaseUntilTheDriftAddsUp)
{
    // The base lies about 0.000005 above the value sent next, half the tolerance, so a single 0
    // bit is expected.
    const PackState first = FloatState(1.000005f);
    PackState second;
    UDPTransport::BitStream stream;
    BitstreamPacker packer(stream, &second, first.data(), static_cast<int>(first.size()), false);
    float value = 1.0f;
    packer.Serialize(value, 0.00001f);
    EXPECT_EQ("0", StreamBits(stream));
    EXPECT_FALSE(packer.HasChanged());
    // The new buffer must hold the base and not the 1.0 that was passed in, because the receiver
    // still has the base.
    EXPECT_EQ(1.000005f, StoredFloat(second));

    PackState third;
    UDPTransport::BitStream next;
    BitstreamPacker nextPacker(next, &third, second.data(), static_cast<int>(second.size()), false);
    // The comparison is with the kept 1.000005, a gap of about 0.000015, which exceeds the
    // tolerance.
    value = 1.00002f;
    nextPacker.Serialize(value, 0.00001f);
    // One change bit and the 32 bits of the float.
    EXPECT_EQ(33u, next.GetNumberOfBitsUsed());
    EXPECT_EQ("1", StreamBits(next).substr(0, 1));
    EXPECT_TRUE(nextPacker.HasChanged());
    EXPECT_EQ(1.00002f, StoredFloat(third));
}

TEST(BitstreamPacker, FloatWithMaxDeltaZeroAndNaNAreAlwaysSent)
{
    const float values[] = { 2.5f, std::nanf("") };
    for (float same : values)
    {
        const PackState previous = FloatState(same);
        PackState state;
        UDPTransport::BitStream stream;
        BitstreamPacker packer(stream, &state, previous.data(), 4, false);
        float value = same;
        // For 2.5 the difference is 0, which a limit of 0 does not exceed. For NaN the difference
        // is NaN, and as a comparison with NaN is false, even the wide limit of 1 cannot hold the
        // value back.
        packer.Serialize(value, std::isnan(same) ? 1.0f : 0.0f);
        EXPECT_EQ(33u, stream.GetNumberOfBitsUsed()) << same;
        EXPECT_TRUE(packer.HasChanged());
    }
}

TEST(BitstreamPacker, BoolAlwaysWritesItsBitAndMarksOnlyAChange)
{
    struct Case { const char* name; bool old; bool changed; };
    // The value sent is true in both cases and just the base differs. The second case tells a
    // value bit from a change bit: an unchanged true still writes 1.
    const Case cases[] = { { "against false", false, true }, { "against true", true, false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Parentheses matter here: this is one byte holding 0 or 1, where braces would make a list
        // of two bytes.
        const PackState previous(1, c.old ? 1 : 0);
        PackState state;
        UDPTransport::BitStream stream;
        BitstreamPacker packer(stream, &state, previous.data(), 1, false);
        bool value = true;
        packer.Serialize(value);
        EXPECT_EQ("1", StreamBits(stream));
        EXPECT_EQ(c.changed, packer.HasChanged());
        EXPECT_EQ(PackState(1, 1), state);
    }
}

TEST(BitstreamPacker, EmptyPreviousStateReadsZeros)
{
    UDPTransport::BitStream stream;
    // Two change bits of 0, one for the number and one for the string.
    stream.Write0();
    stream.Write0();
    PackState state;
    BitstreamPacker packer(stream, &state, nullptr, 0, true);
    // The starting values differ from the expected ones, so the test notices a reader that leaves
    // its argument untouched.
    unsigned int number = 77;
    std::string text = "old";
    packer.Serialize(number);
    packer.Serialize(text);
    EXPECT_EQ(0u, number);
    EXPECT_EQ("", text);
    EXPECT_TRUE(packer.HasReadNoErrors());
    // Four bytes of the number and four of the empty string's length.
    EXPECT_EQ(PackState(8, 0), state);
}

TEST(BitstreamPacker, StateBufferHoldsRecordsBackToBack)
{
    PackState state;
    UDPTransport::BitStream stream;
    BitstreamPacker packer(stream, &state, nullptr, 0, false);
    float speed = 3.0f;
    std::string name = "ab";
    bool alive = true;
    packer.Serialize(speed, 0.1f);
    packer.Serialize(name);
    packer.Serialize(alive);
    // 4 bytes of float, 4 of length, 2 of text and 1 of bool.
    ASSERT_EQ(11u, state.size());
    EXPECT_EQ(3.0f, StoredFloat(state));
    // The length 2 appears low byte first because records keep host order; this expectation is for
    // a little-endian host, unlike the big-endian wire.
    EXPECT_EQ((std::vector<uint8_t>{ 2, 0, 0, 0, 'a', 'b', 1 }), std::vector<uint8_t>(state.begin() + 4, state.end()));
}

TEST(BitstreamPacker, StringIsTheSamePlainlyAndAfterAChangeBit)
{
    std::string text = "hello";
    UDPTransport::BitStream plain;
    BitstreamPacker plainPacker(plain, false);
    plainPacker.Serialize(text);

    PackState state;
    UDPTransport::BitStream delta;
    BitstreamPacker deltaPacker(delta, &state, nullptr, 0, false);
    deltaPacker.Serialize(text);
    // The encoded text follows the change bit directly, with no padding to a byte boundary, so
    // comparing bits works where comparing bytes would not.
    EXPECT_EQ("1" + StreamBits(plain), StreamBits(delta));
}

TEST(BitstreamPacker, DeltaRoundTripRebuildsTheSendersState)
{
    PackState senderState, receiverState;
    UDPTransport::BitStream stream;
    {
        // The writer and its values live in their own scope, so what the reader returns can come
        // from the stream alone.
        BitstreamPacker writer(stream, &senderState, nullptr, 0, false);
        unsigned char level = 9;
        short health = -300;
        // The y of 0 matches the zero base and costs one bit, so this vector covers changed and
        // unchanged components together: 33 + 1 + 33 bits.
        Vector3f position(1.0f, 0.0f, -4.5f);
        NetworkViewID owner;
        owner.SetAllocatedID(7000);
        std::string label = "crate";
        writer.Serialize(level);
        writer.Serialize(health);
        writer.Serialize(position, 0.01f);
        writer.Serialize(owner);
        writer.Serialize(label);
    }
    // The reader starts from the same empty previous state and repeats the writer's order of
    // calls; both are needed for the bits to line up.
    BitstreamPacker reader(stream, &receiverState, nullptr, 0, true);
    unsigned char level = 0;
    short health = 0;
    Vector3f position;
    NetworkViewID owner;
    std::string label;
    reader.Serialize(level);
    reader.Serialize(health);
    reader.Serialize(position, 0.01f);
    reader.Serialize(owner);
    reader.Serialize(label);
    EXPECT_TRUE(reader.HasReadNoErrors());
    EXPECT_EQ(9, level);
    EXPECT_EQ(-300, health);
    EXPECT_EQ(Vector3f(1.0f, 0.0f, -4.5f), position);
    EXPECT_EQ(7000u, owner.m_ID);
    EXPECT_EQ("crate", label);
    // Equal buffers are what allow each side to use its own as the previous state of the next
    // exchange.
    EXPECT_EQ(senderState, receiverState);
}

TEST(BitstreamPacker, ShortStreamClearsNoErrorsAndKeepsValues)
{
    UDPTransport::BitStream stream;
    // 16 bits are present where the number needs 32.
    stream.WriteUInt16(5);
    BitstreamPacker packer(stream, true);
    unsigned int number = 42;
    packer.Serialize(number);
    EXPECT_FALSE(packer.HasReadNoErrors());
    EXPECT_EQ(42u, number);

    UDPTransport::BitStream empty;
    PackState state;
    const PackState previous = FloatState(6.0f);
    // Here even the change bit is missing, so the result is the base 6.0 and not the 0.0 the
    // variable started with.
    BitstreamPacker delta(empty, &state, previous.data(), 4, true);
    float value = 0.0f;
    delta.Serialize(value, 0.1f);
    EXPECT_FALSE(delta.HasReadNoErrors());
    EXPECT_EQ(6.0f, value);
}

TEST(BitstreamPacker, PreviousStringWithAnOverlongLengthReadsEmptyAndSkipsIt)
{
    // Length 200 announced with two bytes behind it; the record after it lies past the end.
    const PackState previous = { 200, 0, 0, 0, 'x', 'y' };
    UDPTransport::BitStream stream;
    // Both change bits are 0, so both results come from the damaged previous state.
    stream.Write0();
    stream.Write0();
    PackState state;
    // Of the 6 bytes, 2 remain behind the length, and 200 > 2 rejects the string. The cursor goes
    // to 4 + 200 = 204, so the next number finds no record and reads as 0 instead of picking up
    // 'x' and 'y'.
    BitstreamPacker packer(stream, &state, previous.data(), static_cast<int>(previous.size()), true);
    std::string text = "keep";
    unsigned int after = 5;
    packer.Serialize(text);
    packer.Serialize(after);
    EXPECT_EQ("", text);
    EXPECT_EQ(0u, after);
    // The flag speaks of the stream, and both bits were there to read.
    EXPECT_TRUE(packer.HasReadNoErrors());
}
