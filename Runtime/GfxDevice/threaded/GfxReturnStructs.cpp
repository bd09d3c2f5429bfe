/*
 * Packs the outcome of creating a GPU program into one contiguous byte block and rebuilds it from
 * such a block. Flatten reserves room for the header, appends the parameter, channel and error
 * entries, then the string area, and writes the header last, once the counts and offsets are
 * known. Entries hold no pointers: sections are found by offsets from the block's start, and names
 * and messages by offsets into the string area. GetOutput checks the bounds of the sections first,
 * because the entry readers below it check none. After that a bad entry is logged and makes the
 * result false, while the remaining entries are still restored.
 */
#include "Runtime/GfxDevice/threaded/GfxReturnStructs.h"

#include <cstring>
#include <type_traits>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Tintcraft::FastPropertyName;

namespace gfxreturn
{
// The channel record's fields end here; the rest of the entry is padding.
const size_t kChannelAssignsBytes = 38;
// Bounds that keep a damaged entry from overflowing the parameter set's value size.
const int32_t kMaxValueArraySize = 1 << 16;
// Together the bounds allow at most 65536 * 4 * 4 = 1048576 components for one parameter, far
// below the limit of a 32-bit int.
const uint8_t kMaxValueRowsOrColumns = 4;

static_assert(std::is_trivially_copyable<ChannelAssigns>::value, "channel records are copied as bytes");
// The copies below take the first 38 bytes of the record, so a smaller type would be read past its
// end. The constant has to follow the record's fields, since ToChannelAssigns takes byte 37 for
// the last of them.
static_assert(sizeof(ChannelAssigns) >= kChannelAssignsBytes, "channel record layout");

// The entry goes directly behind the bytes already present, without alignment padding, which is
// why ReadEntry copies entries out instead of casting into the block. Growing may move the
// storage, so the write address is formed only after the resize.
template<class Entry>
void AppendEntry(GfxRetBlock& block, const Entry& entry)
{
    const size_t at = block.size();
    block.resize_uninitialized(at + sizeof(Entry));
    memcpy(block.data() + at, &entry, sizeof(Entry));
}

// The caller must have checked the section with SectionFits; nothing here tests the position
// against the block.
template<class Entry>
Entry ReadEntry(const uint8_t* blockStart, uint32_t offset, uint32_t position)
{
    Entry entry;
    memcpy(&entry, blockStart + offset + (size_t)position * sizeof(Entry), sizeof(Entry));
    return entry;
}

// Dividing the remaining room avoids the product of count and entry size, which a damaged count
// could overflow. With a block of 100 bytes, offset 40 and entries of 24 bytes, 60 / 24 gives 2,
// so a count of 2 fits and 3 does not.
bool SectionFits(uint32_t count, uint32_t offset, size_t entrySize, size_t blockSize)
{
    // The offset of an empty section is never used to read an entry, so its value does not matter.
    if (count == 0)
        return true;
    // The offset is compared first because the unsigned subtraction would wrap to a huge size if
    // it lay beyond the block.
    return offset <= blockSize && count <= (blockSize - offset) / entrySize;
}

// Subtracting avoids a 32-bit sum that could wrap: offset 16 plus size 0xfffffff8 would come out
// as 8 and seem to fit. Unlike SectionFits, an empty range still needs an offset within the block,
// as GetOutput forms the string pointer from it regardless of the size.
bool BytesFit(uint32_t offset, uint32_t size, size_t blockSize)
{
    return offset <= blockSize && size <= blockSize - offset;
}
}

// Returns an offset and not a pointer, because later strings may move the area. The terminator is
// stored too, so "ab" followed by "c" gets offsets 0 and 3, and an empty string takes one byte.
// The text must not be null.
uint32_t AppendString(GfxRetStringArea& area, const char* text)
{
    const uint32_t offset = (uint32_t)area.size();
    const size_t length = strlen(text) + 1;
    area.resize_uninitialized(area.size() + length);
    memcpy(area.data() + offset, text, length);
    return offset;
}

// The flag is only ever cleared, not set, so one flag can gather the failures of many lookups; the
// caller starts it as true. On success the result points into the area and lives no longer than
// it.
const char* GetStringAtOffset(uint32_t offset, const char* area, uint32_t areaSize, bool* outValid)
{
    // The string must also end inside the area: a damaged area is never read past its end.
    if (offset >= areaSize || memchr(area + offset, 0, areaSize - offset) == nullptr)
    {
        ErrorString("Invalid offset in GetStringAtOffset()");
        if (outValid != nullptr)
            *outValid = false;
        return "";
    }
    return area + offset;
}

// Building an entry also appends its name to the string area, so the area has to be the one stored
// in the same block as the entry.
GfxRet_ValueParameter::GfxRet_ValueParameter(const GpuProgramParameters::ValueParameter& source, GfxRetStringArea& strings)
    : nameOffset(AppendString(strings, source.m_Name.GetName()))
    , index(source.m_Index)
    , arraySize(source.m_ArraySize)
    , type(source.m_Type)
    , rowCount(source.m_RowCount)
    , colCount(source.m_ColCount)
{
}

// Failure is reported in two ways. An impossible size returns false and leaves the target
// untouched, while a bad name offset only clears stringsValid and the parameter is restored with
// an empty name.
bool GfxRet_ValueParameter::ToValueParameter(GpuProgramParameters::ValueParameter& target, const char* strings, uint32_t stringsSize, bool& stringsValid) const
{
    const char* name = GetStringAtOffset(nameOffset, strings, stringsSize, &stringsValid);
    // The limits themselves are accepted, as is zero: an array size of 65536 passes and 65537 does
    // not. Index and type are taken over unchecked.
    if (arraySize < 0 || arraySize > gfxreturn::kMaxValueArraySize || rowCount > gfxreturn::kMaxValueRowsOrColumns || colCount > gfxreturn::kMaxValueRowsOrColumns)
    {
        ErrorString(Format("Return record: value parameter '%s' has an impossible size (%d x %d, array %d); it is left out", name, (int)rowCount, (int)colCount, arraySize));
        return false;
    }
    target.m_Name = FastPropertyName(name);
    target.m_Index = index;
    target.m_ArraySize = arraySize;
    target.m_Type = type;
    target.m_RowCount = rowCount;
    target.m_ColCount = colCount;
    return true;
}

GfxRet_TextureParameter::GfxRet_TextureParameter(const GpuProgramParameters::TextureParameter& source, GfxRetStringArea& strings)
    : nameOffset(AppendString(strings, source.m_Name.GetName()))
    , index(source.m_Index)
    , samplerIndex(source.m_SamplerIndex)
    , dimension(source.m_Dim)
{
}

bool GfxRet_TextureParameter::ToTextureParameter(GpuProgramParameters::TextureParameter& target, const char* strings, uint32_t stringsSize, bool& stringsValid) const
{
    const char* name = GetStringAtOffset(nameOffset, strings, stringsSize, &stringsValid);
    // The stored dimension is a plain integer, so its range is tested before the cast to the enum
    // below; both end values are accepted.
    if (dimension < kTexDimUnknown || dimension > kTexDimAny)
    {
        ErrorString(Format("Return record: texture parameter '%s' has an unknown dimension %d; it is left out", name, dimension));
        return false;
    }
    target.m_Name = FastPropertyName(name);
    target.m_Index = index;
    target.m_SamplerIndex = samplerIndex;
    target.m_Dim = (TextureDimension)dimension;
    return true;
}

GfxRet_BufferParameter::GfxRet_BufferParameter(const GpuProgramParameters::BufferParameter& source, GfxRetStringArea& strings)
    : nameOffset(AppendString(strings, source.m_Name.GetName()))
    , index(source.m_Index)
{
}

// No field here has a range to test, so the result is always true and a bad name shows only in
// stringsValid.
bool GfxRet_BufferParameter::ToBufferParameter(GpuProgramParameters::BufferParameter& target, const char* strings, uint32_t stringsSize, bool& stringsValid) const
{
    target.m_Name = FastPropertyName(GetStringAtOffset(nameOffset, strings, stringsSize, &stringsValid));
    target.m_Index = index;
    return true;
}

GfxRet_ChannelAssigns::GfxRet_ChannelAssigns(const ChannelAssigns& source)
{
    memcpy(bytes, &source, gfxreturn::kChannelAssignsBytes);
}

// The target is assigned only after all checks have passed, so a rejected record leaves it as the
// caller made it. The bool byte is tested before the copy because a bool object holding another
// bit pattern must not be read.
bool GfxRet_ChannelAssigns::ToChannelAssigns(ChannelAssigns& target) const
{
    // The last field is a bool: any byte but 0 or 1 is not one.
    bool valid = bytes[gfxreturn::kChannelAssignsBytes - 1] <= 1;
    ChannelAssigns restored;
    if (valid)
    {
        memcpy(static_cast<void*>(&restored), bytes, gfxreturn::kChannelAssignsBytes);
        for (int component = 0; component < kVertexCompCount && valid; ++component)
        {
            const int source = restored.GetSourceForTarget((VertexComponent)component);
            // kShaderChannelNone is accepted as a source, kShaderChannelCount is already out of
            // range. The first bad component ends the loop through its condition.
            valid = source >= kShaderChannelNone && source < kShaderChannelCount;
        }
    }
    if (!valid)
    {
        ErrorString("Return record: the channel assignment names unknown channels; it is left empty");
        return false;
    }
    target = restored;
    return true;
}

// The texts pass through c_str(), so one containing a zero byte is stored only up to that byte.
GfxRet_ShaderError::GfxRet_ShaderError(const ShaderErrors::ShaderError& source, GfxRetStringArea& strings)
    : messageOffset(AppendString(strings, source.message.c_str()))
    , messageDetailsOffset(AppendString(strings, source.messageDetails.c_str()))
    , line(source.line)
    , warning(source.warning ? 1 : 0)
    , programError(source.programError ? 1 : 0)
{
}

// An error whose text cannot be found is still added, with an empty string in its place, so the
// number of errors is kept. Any nonzero flag byte counts as true.
bool GfxRet_ShaderError::ToShaderError(ShaderErrors& target, const char* strings, uint32_t stringsSize, bool& stringsValid) const
{
    const char* message = GetStringAtOffset(messageOffset, strings, stringsSize, &stringsValid);
    const char* details = GetStringAtOffset(messageDetailsOffset, strings, stringsSize, &stringsValid);
    target.AddShaderError(message, details, line, warning != 0, programError != 0);
    return true;
}

// Each offset is taken just before its section's first entry is appended. The block must already
// contain the room for the header, otherwise the offsets would not count from the start of the
// finished block.
Gfx_GpuProgramParameters::Gfx_GpuProgramParameters(const GpuProgramParameters& params, GfxRetBlock& block, GfxRetStringArea& strings)
{
    // GetOutput adds the values back in the order written here, so the buffer order survives the
    // round trip.
    const dynamic_array<GpuProgramParameters::ValueParameter>& values = params.GetValueParamsInBufferOrder();
    valueCount = (uint32_t)values.size();
    valueOffset = (uint32_t)block.size();
    for (const GpuProgramParameters::ValueParameter& value : values)
        gfxreturn::AppendEntry(block, GfxRet_ValueParameter(value, strings));

    const dynamic_array<GpuProgramParameters::TextureParameter>& textures = params.GetTextureParams();
    textureCount = (uint32_t)textures.size();
    textureOffset = (uint32_t)block.size();
    for (const GpuProgramParameters::TextureParameter& texture : textures)
        gfxreturn::AppendEntry(block, GfxRet_TextureParameter(texture, strings));

    const dynamic_array<GpuProgramParameters::BufferParameter>& buffers = params.GetBufferParams();
    bufferCount = (uint32_t)buffers.size();
    bufferOffset = (uint32_t)block.size();
    for (const GpuProgramParameters::BufferParameter& buffer : buffers)
        gfxreturn::AppendEntry(block, GfxRet_BufferParameter(buffer, strings));
}

// Has to succeed before GetOutput is called, which trusts the counts and offsets as they stand.
bool Gfx_GpuProgramParameters::SectionsFit(size_t blockSize) const
{
    return gfxreturn::SectionFits(valueCount, valueOffset, sizeof(GfxRet_ValueParameter), blockSize)
        && gfxreturn::SectionFits(textureCount, textureOffset, sizeof(GfxRet_TextureParameter), blockSize)
        && gfxreturn::SectionFits(bufferCount, bufferOffset, sizeof(GfxRet_BufferParameter), blockSize);
}

bool Gfx_GpuProgramParameters::GetOutput(GpuProgramParameters& params, const uint8_t* blockStart, const char* strings, uint32_t stringsSize) const
{
    bool valid = true;
    for (uint32_t i = 0; i < valueCount; ++i)
    {
        GpuProgramParameters::ValueParameter value;
        // The flag is passed by reference, so a bad name clears it even when the conversion
        // returns true and the parameter is added.
        if (gfxreturn::ReadEntry<GfxRet_ValueParameter>(blockStart, valueOffset, i).ToValueParameter(value, strings, stringsSize, valid))
            params.AddValueParam(value);
        else
            valid = false;
    }
    for (uint32_t i = 0; i < textureCount; ++i)
    {
        GpuProgramParameters::TextureParameter texture;
        if (gfxreturn::ReadEntry<GfxRet_TextureParameter>(blockStart, textureOffset, i).ToTextureParameter(texture, strings, stringsSize, valid))
            params.AddTextureParam(texture);
        else
            valid = false;
    }
    // Buffers travel with the rest: a program restored without them would bind none.
    for (uint32_t i = 0; i < bufferCount; ++i)
    {
        GpuProgramParameters::BufferParameter buffer;
        gfxreturn::ReadEntry<GfxRet_BufferParameter>(blockStart, bufferOffset, i).ToBufferParameter(buffer, strings, stringsSize, valid);
        params.AddBufferParam(buffer.m_Index, buffer.m_Name.GetName(), nullptr);
    }
    return valid;
}

void GfxRet_CreateGpuProgram::Flatten(const CreateGpuProgramOutput& output, GfxRetBlock& block)
{
    GfxRet_CreateGpuProgram header;
    header.leadingValue = output.perFogModeParamsEnabled ? 1u : 0u;
    GfxRetStringArea strings;

    block.clear();
    // These bytes stay unset until the header is copied in at the end; reserving them now makes
    // every later block.size() a final offset.
    block.resize_uninitialized(sizeof(GfxRet_CreateGpuProgram));
    if (output.params != nullptr)
        header.params = Gfx_GpuProgramParameters(*output.params, block, strings);
    if (output.channelAssigns != nullptr)
    {
        header.hasChannelAssigns = 1;
        header.channelAssignsOffset = (uint32_t)block.size();
        gfxreturn::AppendEntry(block, GfxRet_ChannelAssigns(*output.channelAssigns));
    }
    // An error set that exists but is empty is not written, so restoring the block creates none.
    if (output.errors != nullptr && !output.errors->IsEmpty())
    {
        header.errorCount = (uint32_t)output.errors->GetErrors().size();
        header.errorOffset = (uint32_t)block.size();
        for (const ShaderErrors::ShaderError& error : output.errors->GetErrors())
            gfxreturn::AppendEntry(block, GfxRet_ShaderError(error, strings));
    }
    // The strings come after all entries because the area keeps growing while entries are built,
    // and its size is known only now.
    header.stringAreaOffset = (uint32_t)block.size();
    header.stringAreaSize = (uint32_t)strings.size();
    block.resize_uninitialized(block.size() + strings.size());
    if (!strings.empty())
        memcpy(block.data() + header.stringAreaOffset, strings.data(), strings.size());
    // The header was filled in a local copy because the block's storage may have moved with each
    // append.
    memcpy(block.data(), &header, sizeof(header));
}

// False covers two outcomes: a block rejected as a whole, with the output untouched, and one
// restored with some entries left out or some strings empty. The log tells them apart.
bool GfxRet_CreateGpuProgram::GetOutput(const uint8_t* block, size_t blockSize, CreateGpuProgramOutput& output)
{
    if (block == nullptr || blockSize < sizeof(GfxRet_CreateGpuProgram))
    {
        ErrorString(Format("Return record of %u bytes is smaller than its header; nothing is restored", (unsigned)blockSize));
        return false;
    }
    GfxRet_CreateGpuProgram header;
    memcpy(&header, block, sizeof(header));

    // Every section is checked before anything is made, so a damaged block restores nothing.
    const char* damaged = nullptr;
    // The chain stops at the first section that does not fit, so the message names only that one.
    if (!gfxreturn::BytesFit(header.stringAreaOffset, header.stringAreaSize, blockSize))
        damaged = "string area";
    else if (!header.params.SectionsFit(blockSize))
        damaged = "parameter";
    else if (header.hasChannelAssigns != 0 && !gfxreturn::SectionFits(1, header.channelAssignsOffset, sizeof(GfxRet_ChannelAssigns), blockSize))
        damaged = "channel assignment";
    else if (!gfxreturn::SectionFits(header.errorCount, header.errorOffset, sizeof(GfxRet_ShaderError), blockSize))
        damaged = "error";
    if (damaged != nullptr)
    {
        ErrorString(Format("Return record: its %s section lies outside the %u-byte block; nothing is restored", damaged, (unsigned)blockSize));
        return false;
    }

    const char* strings = reinterpret_cast<const char*>(block) + header.stringAreaOffset;
    bool valid = true;
    output.perFogModeParamsEnabled = header.leadingValue != 0;
    if (header.params.HasAny())
        valid = header.params.GetOutput(output.CreateParams(), block, strings, header.stringAreaSize) && valid;
    // The conversion stands left of the &&, so it runs even after a faulty parameter. If it fails,
    // the newly created channel assignment remains in the output as it was created.
    if (header.hasChannelAssigns != 0)
        valid = gfxreturn::ReadEntry<GfxRet_ChannelAssigns>(block, header.channelAssignsOffset, 0).ToChannelAssigns(output.CreateChannelAssigns()) && valid;
    if (header.errorCount > 0)
    {
        ShaderErrors& errors = output.CreateShaderErrors();
        for (uint32_t i = 0; i < header.errorCount; ++i)
            gfxreturn::ReadEntry<GfxRet_ShaderError>(block, header.errorOffset, i).ToShaderError(errors, strings, header.stringAreaSize, valid);
    }
    return valid;
}
