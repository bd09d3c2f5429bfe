// Return records: a program-creation output turned into one self-contained byte block, with
// offsets in place of pointers and every string in one string area, and back. They are for a
// worker that cannot share memory with its client; the in-process worker fills the client's
// output directly.
//
// Every offset counts from the start of the block, where the header sits; name and string
// offsets count from the start of the string area. Sections follow one another without
// alignment, so entries are copied in and out rather than read in place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderErrors.h"

class ChannelAssigns;
struct CreateGpuProgramOutput;

typedef dynamic_array<uint8_t> GfxRetBlock;
typedef dynamic_array<char> GfxRetStringArea;

// Appends the text with its terminating zero; returns the offset at which it starts.
uint32_t AppendString(GfxRetStringArea& area, const char* text);
// The zero-terminated string at the offset. An offset outside the area, or a string whose zero
// is not inside the area, logs an error and gives the empty string with *outValid false.
const char* GetStringAtOffset(uint32_t offset, const char* area, uint32_t areaSize, bool* outValid);

struct GfxRet_ValueParameter
{
    uint32_t nameOffset = 0;
    int32_t index = 0;
    int32_t arraySize = 0;
    int32_t type = 0;
    uint8_t rowCount = 0;
    uint8_t colCount = 0;
    uint8_t padding[2] = {};

    GfxRet_ValueParameter() = default;
    GfxRet_ValueParameter(const GpuProgramParameters::ValueParameter& source, GfxRetStringArea& strings);
    // The To functions give false (with a log line) for an entry that cannot be restored, here
    // one whose sizes are out of range. A string that cannot be found is logged, restored empty
    // and clears stringsValid.
    bool ToValueParameter(GpuProgramParameters::ValueParameter& target, const char* strings, uint32_t stringsSize, bool& stringsValid) const;
};

struct GfxRet_TextureParameter
{
    uint32_t nameOffset = 0;
    int32_t index = 0;
    int32_t samplerIndex = 0;
    int32_t dimension = 0;

    GfxRet_TextureParameter() = default;
    GfxRet_TextureParameter(const GpuProgramParameters::TextureParameter& source, GfxRetStringArea& strings);
    bool ToTextureParameter(GpuProgramParameters::TextureParameter& target, const char* strings, uint32_t stringsSize, bool& stringsValid) const;
};

struct GfxRet_BufferParameter
{
    uint32_t nameOffset = 0;
    int32_t index = 0;

    GfxRet_BufferParameter() = default;
    GfxRet_BufferParameter(const GpuProgramParameters::BufferParameter& source, GfxRetStringArea& strings);
    bool ToBufferParameter(GpuProgramParameters::BufferParameter& target, const char* strings, uint32_t stringsSize, bool& stringsValid) const;
};

// The channel record's bytes at their places in it; the last two bytes are padding.
struct GfxRet_ChannelAssigns
{
    uint8_t bytes[40] = {};

    GfxRet_ChannelAssigns() = default;
    explicit GfxRet_ChannelAssigns(const ChannelAssigns& source);
    // False (with a log line) when a component names no known channel.
    bool ToChannelAssigns(ChannelAssigns& target) const;
};

struct GfxRet_ShaderError
{
    uint32_t messageOffset = 0;
    uint32_t messageDetailsOffset = 0;
    int32_t line = 0;
    uint8_t warning = 0;
    uint8_t programError = 0;
    uint8_t padding[2] = {};

    GfxRet_ShaderError() = default;
    GfxRet_ShaderError(const ShaderErrors::ShaderError& source, GfxRetStringArea& strings);
    bool ToShaderError(ShaderErrors& target, const char* strings, uint32_t stringsSize, bool& stringsValid) const;
};

// The parameter part of the header: the three entry sections.
struct Gfx_GpuProgramParameters
{
    uint32_t valueCount = 0;
    uint32_t valueOffset = 0;
    uint32_t textureCount = 0;
    uint32_t textureOffset = 0;
    uint32_t bufferCount = 0;
    uint32_t bufferOffset = 0;

    Gfx_GpuProgramParameters() = default;
    // Appends the three sections at the block's end and their names to the string area.
    Gfx_GpuProgramParameters(const GpuProgramParameters& params, GfxRetBlock& block, GfxRetStringArea& strings);

    bool HasAny() const { return valueCount > 0 || textureCount > 0 || bufferCount > 0; }
    // False when a section does not lie inside the block.
    bool SectionsFit(size_t blockSize) const;
    // Adds every entry to the parameters; sections must fit (SectionsFit). False when an entry
    // is damaged; the entries before it stay added.
    bool GetOutput(GpuProgramParameters& params, const uint8_t* blockStart, const char* strings, uint32_t stringsSize) const;
};

struct GfxRet_CreateGpuProgram
{
    uint32_t leadingValue = 0;
    Gfx_GpuProgramParameters params;
    uint32_t hasChannelAssigns = 0;
    uint32_t channelAssignsOffset = 0;
    uint32_t errorCount = 0;
    uint32_t errorOffset = 0;
    uint32_t stringAreaSize = 0;
    uint32_t stringAreaOffset = 0;

    // Replaces the block's contents with the output's header, sections and string area.
    static void Flatten(const CreateGpuProgramOutput& output, GfxRetBlock& block);
    // Rebuilds the output from a block that starts with its header. A block whose header or
    // sections do not fit is refused before anything is added; a damaged entry or string is
    // logged, and the rest is still restored. False in both cases.
    static bool GetOutput(const uint8_t* block, size_t blockSize, CreateGpuProgramOutput& output);
};

static_assert(sizeof(GfxRet_ValueParameter) == 20, "value entry layout");
static_assert(sizeof(GfxRet_TextureParameter) == 16, "texture entry layout");
static_assert(sizeof(GfxRet_BufferParameter) == 8, "buffer entry layout");
static_assert(sizeof(GfxRet_ChannelAssigns) == 40, "channel entry layout");
static_assert(sizeof(GfxRet_ShaderError) == 16, "error entry layout");
static_assert(sizeof(GfxRet_CreateGpuProgram) == 52, "header layout");
