// Return records: an output flattened and restored comes back whole; damaged blocks are refused
// or restored with the damaged parts left out, always with a log line, never read past their end.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Allocator/AllocatorTestLog.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/threaded/GfxReturnStructs.h"

using Tintcraft::FastPropertyName;

namespace
{
// Copies the header out of the block's first 52 bytes without checking the size, so the block must
// already have been filled by Flatten. The result is a detached copy: changing it leaves the block
// alone until WriteHeader stores it back.
GfxRet_CreateGpuProgram ReadHeader(const GfxRetBlock& block)
{
    GfxRet_CreateGpuProgram header;
    memcpy(&header, block.data(), sizeof(header));
    return header;
}

void WriteHeader(GfxRetBlock& block, const GfxRet_CreateGpuProgram& header)
{
    memcpy(block.data(), &header, sizeof(header));
}

// Locates the area through the header instead of searching for it, and passes an explicit length
// to the string constructor. Built from the pointer alone, the result would stop at the first zero
// and hold just the first name.
std::string StringArea(const GfxRetBlock& block)
{
    const GfxRet_CreateGpuProgram header = ReadHeader(block);
    return std::string(reinterpret_cast<const char*>(block.data()) + header.stringAreaOffset, header.stringAreaSize);
}

// Every kind of section: two value entries with the same name, a texture, a buffer, channels
// and two errors.
void FillFullOutput(CreateGpuProgramOutput& output)
{
    // The values are picked so that mixed-up fields show. The two value entries share a name but
    // differ in index (3 and 7) and shape, the texture's index 1 differs from its sampler index 2,
    // and its dimension is a cube. Tests that count sections, entries or bytes depend on this
    // exact content.
    output.perFogModeParamsEnabled = true;
    GpuProgramParameters& params = output.CreateParams();
    params.AddVectorParam(3, kShaderParamFloat, 4, "_TintColor", 0, nullptr);
    params.AddMatrixParam(7, "_TintColor", 4, 4, 0, nullptr);
    params.AddTextureParam(1, 2, "_MainTex", kTexDimCUBE, nullptr);
    params.AddBufferParam(5, "_Particles", nullptr);
    ChannelAssigns& channels = output.CreateChannelAssigns();
    // The second binding pairs a channel and a component with different numbers in their names, so
    // a record that confused the two directions would not compare equal after the round trip.
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord0);
    // Has to follow the Bind calls, since it derives its result from them; the round-trip test
    // later compares that result between source and restored copy.
    channels.RecalculateIsDirectlyWired();
    ShaderErrors& errors = output.CreateShaderErrors();
    // The two errors carry opposite warning and program-error flags, so swapping the flag bytes
    // would be noticed. The second has empty details, which still take one byte, the terminating
    // zero, in the string area.
    errors.AddShaderError("undeclared identifier", "in main()", 12, false, true);
    errors.AddShaderError("implicit truncation", "", 30, true, false);
}

// Turns each error into one line of text, in list order, so that two lists compare with a single
// EXPECT_EQ and a mismatch prints readably. The second error of FillFullOutput becomes "implicit
// truncation||30|w-".
std::vector<std::string> ErrorLines(const ShaderErrors& errors)
{
    std::vector<std::string> lines;
    for (const ShaderErrors::ShaderError& error : errors.GetErrors())
        lines.push_back(std::string(error.message.c_str()) + "|" + error.messageDetails.c_str() + "|" + std::to_string(error.line) + "|" + (error.warning ? "w" : "-") + (error.programError ? "p" : "-"));
    return lines;
}
}

TEST(GfxReturnStructs, EveryKindOfSectionRoundTrips)
{
    CreateGpuProgramOutput source;
    FillFullOutput(source);
    GfxRetBlock block;
    GfxRet_CreateGpuProgram::Flatten(source, block);

    CreateGpuProgramOutput restored;
    // Created before the restore so that it sees what the restore logs. An undamaged block must
    // produce no line at all, not merely a true result.
    AllocatorTestLog log;
    ASSERT_TRUE(GfxRet_CreateGpuProgram::GetOutput(block.data(), block.size(), restored));
    EXPECT_TRUE(log.GetLines().empty());

    EXPECT_TRUE(restored.perFogModeParamsEnabled);
    ASSERT_NE(restored.params, nullptr);
    const auto& values = restored.params->GetValueParamsInBufferOrder();
    // ASSERT rather than EXPECT, because the lines below index into the list; with a wrong size
    // the test has to end here instead of reading outside it. The null checks on the restored
    // pointers are ASSERTs for the same reason.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_STREQ(values[0].m_Name.GetName(), "_TintColor");
    EXPECT_EQ(values[0].m_Index, 3);
    EXPECT_EQ(values[0].m_ColCount, 4);
    EXPECT_EQ(values[1].m_Index, 7);
    EXPECT_EQ(values[1].m_RowCount, 4);
    // The block has no field for the total value size, so equality here shows that re-adding the
    // entries arrives at the same total.
    EXPECT_EQ(restored.params->GetValuesSize(), source.params->GetValuesSize());
    const auto& textures = restored.params->GetTextureParams();
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_STREQ(textures[0].m_Name.GetName(), "_MainTex");
    EXPECT_EQ(textures[0].m_Index, 1);
    EXPECT_EQ(textures[0].m_SamplerIndex, 2);
    EXPECT_EQ(textures[0].m_Dim, kTexDimCUBE);
    // Buffers are restored too: a program without them would bind nothing to its buffer slots.
    const auto& buffers = restored.params->GetBufferParams();
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_STREQ(buffers[0].m_Name.GetName(), "_Particles");
    EXPECT_EQ(buffers[0].m_Index, 5);
    ASSERT_NE(restored.channelAssigns, nullptr);
    EXPECT_TRUE(*restored.channelAssigns == *source.channelAssigns);
    EXPECT_EQ(restored.channelAssigns->IsDirectlyWired(), source.channelAssigns->IsDirectlyWired());
    ASSERT_NE(restored.errors, nullptr);
    EXPECT_EQ(ErrorLines(*restored.errors), ErrorLines(*source.errors));
}

// Absent parts must come back as null pointers, not as empty objects, so zero counts and a zero
// channel flag may not create anything. The error's line of -1 also checks that the line number
// keeps its sign.
TEST(GfxReturnStructs, OutputWithOnlyErrorsRestoresNoParameterSet)
{
    CreateGpuProgramOutput source;
    source.CreateShaderErrors().AddShaderError("Empty program string", "", -1, false, true);
    GfxRetBlock block;
    GfxRet_CreateGpuProgram::Flatten(source, block);
    const GfxRet_CreateGpuProgram header = ReadHeader(block);
    EXPECT_EQ(header.params.valueCount + header.params.textureCount + header.params.bufferCount, 0u);
    EXPECT_EQ(header.hasChannelAssigns, 0u);
    EXPECT_EQ(header.leadingValue, 0u);

    CreateGpuProgramOutput restored;
    ASSERT_TRUE(GfxRet_CreateGpuProgram::GetOutput(block.data(), block.size(), restored));
    EXPECT_EQ(restored.params, nullptr);
    EXPECT_EQ(restored.channelAssigns, nullptr);
    ASSERT_NE(restored.errors, nullptr);
    EXPECT_EQ(ErrorLines(*restored.errors), ErrorLines(*source.errors));
}

// With the full output the offsets are 52 for values, 92 for the texture, 108 for the buffer, 116
// for channels, 156 for errors and 188 for strings. The strings take 95 bytes, so the block is 283
// bytes long.
TEST(GfxReturnStructs, LayoutIsHeaderSectionsThenStringsWithEveryNameStoredWhereItIsUsed)
{
    CreateGpuProgramOutput source;
    FillFullOutput(source);
    GfxRetBlock block;
    GfxRet_CreateGpuProgram::Flatten(source, block);
    const GfxRet_CreateGpuProgram header = ReadHeader(block);

    EXPECT_EQ(header.params.valueOffset, sizeof(GfxRet_CreateGpuProgram));
    EXPECT_EQ(header.params.textureOffset, header.params.valueOffset + 2 * sizeof(GfxRet_ValueParameter));
    EXPECT_EQ(header.params.bufferOffset, header.params.textureOffset + sizeof(GfxRet_TextureParameter));
    EXPECT_EQ(header.channelAssignsOffset, header.params.bufferOffset + sizeof(GfxRet_BufferParameter));
    EXPECT_EQ(header.errorOffset, header.channelAssignsOffset + sizeof(GfxRet_ChannelAssigns));
    EXPECT_EQ(header.stringAreaOffset, header.errorOffset + 2 * sizeof(GfxRet_ShaderError));
    // The string area is the last section and nothing follows it. The test that overwrites the
    // block's final byte to remove a terminator relies on this.
    EXPECT_EQ(block.size(), header.stringAreaOffset + header.stringAreaSize);
    // The shared name is there twice, once per entry; the empty details string keeps its zero.
    const std::string expected = std::string("_TintColor") + '\0' + "_TintColor" + '\0' + "_MainTex" + '\0' + "_Particles" + '\0' + "undeclared identifier" + '\0' + "in main()" + '\0' + "implicit truncation" + '\0' + '\0';
    EXPECT_EQ(StringArea(block), expected);
}

TEST(GfxReturnStructs, AppendStringReturnsWhereEachStringStarts)
{
    GfxRetStringArea area;
    // "ab" fills offsets 0 to 2 with its zero, the empty string takes offset 3, and the second
    // "ab" starts at 4 instead of reusing offset 0, which makes 7 bytes in all.
    EXPECT_EQ(AppendString(area, "ab"), 0u);
    EXPECT_EQ(AppendString(area, ""), 3u);
    EXPECT_EQ(AppendString(area, "ab"), 4u);
    EXPECT_EQ(area.size(), 7u);
    bool valid = true;
    EXPECT_STREQ(GetStringAtOffset(4, area.data(), (uint32_t)area.size(), &valid), "ab");
    EXPECT_STREQ(GetStringAtOffset(3, area.data(), (uint32_t)area.size(), &valid), "");
    EXPECT_TRUE(valid);
}

TEST(GfxReturnStructs, BadStringsAreLoggedAndRestoredEmptyWithoutReadingPastTheArea)
{
    struct Case
    {
        const char* name;
        std::function<void(GfxRetBlock&)> damage;
    };
    const std::vector<Case> cases = {
        { "name offset equal to the area size", [](GfxRetBlock& block) {
             GfxRet_ValueParameter entry;
             const GfxRet_CreateGpuProgram header = ReadHeader(block);
             memcpy(&entry, block.data() + header.params.valueOffset, sizeof(entry));
             // The size itself is the first offset outside the area. Here the area holds "_Color"
             // and "_MainTex" with their zeros, 7 + 9 = 16 bytes, so offsets 0 to 15 are inside
             // and 16 must be refused.
             entry.nameOffset = header.stringAreaSize;
             memcpy(block.data() + header.params.valueOffset, &entry, sizeof(entry));
         } },
        { "string area without its final zero", [](GfxRetBlock& block) {
             // The last string (the texture name) loses its terminator; the area is the block's end.
             block[block.size() - 1] = 'x';
         } },
    };
    for (const Case& test : cases)
    {
        // Source and block are built anew for each case, so one case's damage cannot carry over
        // into the next.
        CreateGpuProgramOutput source;
        source.CreateParams().AddVectorParam(0, kShaderParamFloat, 4, "_Color", 0, nullptr);
        source.params->AddTextureParam(0, 0, "_MainTex", kTexDim2D, nullptr);
        GfxRetBlock block;
        GfxRet_CreateGpuProgram::Flatten(source, block);
        test.damage(block);

        CreateGpuProgramOutput restored;
        AllocatorTestLog log;
        // A bad string makes the whole call return false even though both entries are restored, so
        // false does not mean that the output is empty.
        EXPECT_FALSE(GfxRet_CreateGpuProgram::GetOutput(block.data(), block.size(), restored)) << test.name;
        EXPECT_TRUE(log.Contains("Invalid offset in GetStringAtOffset()")) << test.name;
        // The entry is still restored, with the empty name, and so is the other one.
        ASSERT_NE(restored.params, nullptr) << test.name;
        EXPECT_EQ(restored.params->GetValueParamsInBufferOrder().size(), 1u) << test.name;
        EXPECT_EQ(restored.params->GetTextureParams().size(), 1u) << test.name;
    }
}

// Each case changes one header field of an otherwise good block, so the logged message can be tied
// to one section check.
TEST(GfxReturnStructs, BlocksWhoseSectionsLieOutsideAreRefusedBeforeAnythingIsRestored)
{
    struct Case
    {
        const char* name;
        std::function<void(GfxRet_CreateGpuProgram&)> damage;
        const char* message;
    };
    // Several values would pass a check done in 32 bits. Texture offset 0xfffffff0 plus one
    // 16-byte entry wraps to 0, and 0xffffffff errors of 16 bytes from offset 156 wrap to an end
    // of 140, inside the 283-byte block. The string size case is the tightest: 188 + 96 = 284, one
    // byte too far.
    const std::vector<Case> cases = {
        { "value count past the end", [](GfxRet_CreateGpuProgram& h) { h.params.valueCount = 0x10000000u; }, "parameter section" },
        { "texture offset past the end", [](GfxRet_CreateGpuProgram& h) { h.params.textureOffset = 0xfffffff0u; }, "parameter section" },
        { "buffer count one too many", [](GfxRet_CreateGpuProgram& h) { h.params.bufferCount += 1000; }, "parameter section" },
        { "channel offset at the end", [](GfxRet_CreateGpuProgram& h) { h.channelAssignsOffset = h.stringAreaOffset + h.stringAreaSize; }, "channel assignment section" },
        { "error count overflowing", [](GfxRet_CreateGpuProgram& h) { h.errorCount = 0xffffffffu; }, "error section" },
        { "string area longer than the block", [](GfxRet_CreateGpuProgram& h) { h.stringAreaSize += 1; }, "string area section" },
        { "string area offset wrapping", [](GfxRet_CreateGpuProgram& h) { h.stringAreaOffset = 0xffffffffu; }, "string area section" },
    };
    for (const Case& test : cases)
    {
        CreateGpuProgramOutput source;
        FillFullOutput(source);
        GfxRetBlock block;
        GfxRet_CreateGpuProgram::Flatten(source, block);
        GfxRet_CreateGpuProgram header = ReadHeader(block);
        test.damage(header);
        WriteHeader(block, header);

        CreateGpuProgramOutput restored;
        AllocatorTestLog log;
        EXPECT_FALSE(GfxRet_CreateGpuProgram::GetOutput(block.data(), block.size(), restored)) << test.name;
        // Exactly one line: the restore stops at the first section that does not fit.
        EXPECT_EQ(log.GetLines().size(), 1u) << test.name;
        EXPECT_TRUE(log.Contains(test.message)) << test.name;
        // The string area cases matter most here. Parameters, channels and errors all fit in them,
        // yet none may be created, so every section has to be checked before the first is
        // restored.
        EXPECT_EQ(restored.params, nullptr) << test.name;
        EXPECT_EQ(restored.channelAssigns, nullptr) << test.name;
        EXPECT_EQ(restored.errors, nullptr) << test.name;
    }

    // A block too small for its header.
    uint8_t tiny[sizeof(GfxRet_CreateGpuProgram) - 1] = {};
    CreateGpuProgramOutput restored;
    AllocatorTestLog log;
    // The array is 51 bytes, one short of the header, so the size must be tested before any header
    // field is read.
    EXPECT_FALSE(GfxRet_CreateGpuProgram::GetOutput(tiny, sizeof(tiny), restored));
    EXPECT_TRUE(log.Contains("smaller than its header"));
}

TEST(GfxReturnStructs, DamagedEntriesAreLeftOutAndTheRestRestored)
{
    CreateGpuProgramOutput source;
    FillFullOutput(source);
    GfxRetBlock block;
    GfxRet_CreateGpuProgram::Flatten(source, block);
    const GfxRet_CreateGpuProgram header = ReadHeader(block);

    // The first value entry asks for an array large enough to overflow the value size; the
    // texture names an unknown dimension; a channel names channel 9.
    GfxRet_ValueParameter value;
    memcpy(&value, block.data() + header.params.valueOffset, sizeof(value));
    // The entry's name stays intact, which lets the log line below name the parameter being
    // dropped.
    value.arraySize = 0x7fffffff;
    memcpy(block.data() + header.params.valueOffset, &value, sizeof(value));
    GfxRet_TextureParameter texture;
    memcpy(&texture, block.data() + header.params.textureOffset, sizeof(texture));
    texture.dimension = 77;
    memcpy(block.data() + header.params.textureOffset, &texture, sizeof(texture));
    GfxRet_ChannelAssigns channels;
    memcpy(&channels, block.data() + header.channelAssignsOffset, sizeof(channels));
    // The component's channel is stored in the byte at 8 plus the component's number, so this
    // edits the vertex binding alone.
    channels.bytes[8 + kVertexCompVertex] = 9;
    memcpy(block.data() + header.channelAssignsOffset, &channels, sizeof(channels));

    CreateGpuProgramOutput restored;
    AllocatorTestLog log;
    EXPECT_FALSE(GfxRet_CreateGpuProgram::GetOutput(block.data(), block.size(), restored));
    EXPECT_TRUE(log.Contains("value parameter '_TintColor' has an impossible size"));
    EXPECT_TRUE(log.Contains("unknown dimension 77"));
    EXPECT_TRUE(log.Contains("channel assignment names unknown channels"));
    ASSERT_NE(restored.params, nullptr);
    // The survivor is the second value entry, which follows the damaged one, so the restore must
    // go on past a bad entry instead of ending the section there.
    EXPECT_EQ(restored.params->GetValueParamsInBufferOrder().size(), 1u);
    EXPECT_TRUE(restored.params->GetTextureParams().empty());
    EXPECT_EQ(restored.params->GetBufferParams().size(), 1u);
    // Damaged channels differ from absent ones: the channel object exists but is empty, whereas a
    // block without channels gives a null pointer.
    ASSERT_NE(restored.channelAssigns, nullptr);
    EXPECT_TRUE(restored.channelAssigns->IsEmpty());
    ASSERT_NE(restored.errors, nullptr);
    EXPECT_EQ(restored.errors->GetErrors().size(), 2u);
}
