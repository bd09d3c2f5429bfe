// Vertex layouts and their blocks: offsets and strides from the stream and channel layouts,
// resizing with data kept, channel copies with format conversion, byte-order swapping, and the
// checks that the stored layout of a file describes a block this engine can address.
#include "Runtime/Filters/Mesh/VertexData.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Indexed by the format value of a channel record. A colour counts as one component of four bytes,
// which is why the layouts below give it dimension 1.
const uint8_t kVertexChannelFormatSizes[4] = { 4, 2, 4, 1 };

const VertexStreamsLayout VertexDataInfo::kVertexStreamsDefault = { { kAllShaderChannelsMask, 0, 0, 0 } };
// The two masks share no channel and together cover all six. With the default formats stream 0
// takes 12 + 12 + 16 = 40 bytes per vertex and stream 1 takes 4 + 8 + 8 = 20.
const VertexStreamsLayout VertexDataInfo::kVertexStreamsSkinnedHotColdSplit = { {
    (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent),
    (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1),
    0, 0 } };
// Channel order: vertex, normal, colour, texture coordinates 0 and 1, tangent. The compressed
// normals take four components so that each stays aligned to its component size.
const VertexChannelsLayout VertexDataInfo::kVertexChannelsDefault = { {
    { kChannelFormatFloat, 3 }, { kChannelFormatFloat, 3 }, { kChannelFormatColor, 1 },
    { kChannelFormatFloat, 2 }, { kChannelFormatFloat, 2 }, { kChannelFormatFloat, 4 } } };
// With all channels present a vertex takes 12 + 8 + 4 + 4 + 4 + 8 = 40 bytes here, against 60 in
// the default layout.
const VertexChannelsLayout VertexDataInfo::kVertexChannelsCompressed = { {
    { kChannelFormatFloat, 3 }, { kChannelFormatFloat16, 4 }, { kChannelFormatColor, 1 },
    { kChannelFormatFloat16, 2 }, { kChannelFormatFloat16, 2 }, { kChannelFormatFloat16, 4 } } };
// Normal and tangent shrink to four bytes each, so a full vertex takes 12 + 4 + 4 + 4 + 4 + 4 = 32
// bytes.
const VertexChannelsLayout VertexDataInfo::kVertexChannelsCompressedAggressive = { {
    { kChannelFormatFloat, 3 }, { kChannelFormatByte, 4 }, { kChannelFormatColor, 1 },
    { kChannelFormatFloat16, 2 }, { kChannelFormatFloat16, 2 }, { kChannelFormatByte, 4 } } };

namespace
{
// Indexed by channel number, so the order must follow the channel order of the layouts above.
const char* const kVertexDataChannelNames[kShaderChannelCount] = { "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT" };

// Stream starts are aligned for vector loads; the block itself to 32 bytes.
const uint32_t kVertexStreamAlign = 16;
// A multiple of kVertexStreamAlign: a stream offset that is a multiple of 16 therefore also gives
// an address that is one.
const size_t kVertexBlockAlign = 32;
// Readers may load a whole vector past the last vertex.
const uint32_t kVertexBlockPadding = 16;

// Rounds up to the next multiple of 16, which works because the alignment is a power of two: 60
// becomes 64 and 64 stays 64. The sum is 64 bits wide so that a layout too large for 32 bits can
// be noticed instead of wrapping.
uint64_t AlignStreamOffset(uint64_t offset)
{
    return (offset + kVertexStreamAlign - 1) & ~(uint64_t)(kVertexStreamAlign - 1);
}

// Absent channels compare equal because UpdateStreams zeroes their records.
bool SameChannelRecords(const ChannelInfo* a, const ChannelInfo* b)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (a[c].stream != b[c].stream || a[c].offset != b[c].offset || a[c].format != b[c].format || a[c].dimension != b[c].dimension)
            return false;
    }
    return true;
}

// Stream offsets depend on the vertex count, so a layout with several streams seldom compares
// equal after a resize: a 40-byte stream 0 puts stream 1 at 400 for 10 vertices and at 448 for 11.
// A single stream starts at 0 whatever the count.
bool SameStreamRecords(const StreamInfo* a, const StreamInfo* b)
{
    for (int s = 0; s < kVertexStreamCount; ++s)
    {
        if (a[s].channelMask != b[s].channelMask || a[s].offset != b[s].offset || a[s].stride != b[s].stride)
            return false;
    }
    return true;
}

// Why a stored layout cannot be held, or empty when it can: every channel a stream names must
// exist, lie in one stream only and have a known format and components, every stride must fit
// its byte, and the block must fit the 32-bit size with its padding.
std::string CheckStoredVertexLayout(const VertexStreamsLayout& streams, const VertexChannelsLayout& channels, uint32_t vertexCount)
{
    // Collects the channels of the streams visited so far, so that a channel named twice is caught
    // at the second stream.
    uint32_t seen = 0;
    uint64_t offset = 0;
    for (int s = 0; s < kVertexStreamCount; ++s)
    {
        const uint32_t mask = streams.channelMasks[s];
        if ((mask & ~(uint32_t)kAllShaderChannelsMask) != 0)
            return Format("stream %d names channels 0x%x that do not exist", s, mask);
        if ((mask & seen) != 0)
            return Format("stream %d names channels 0x%x that an earlier stream holds", s, mask & seen);
        seen |= mask;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            const VertexChannelsLayout::Channel& channel = channels.channels[c];
            if (GetChannelFormatSize(channel.format) == 0)
                return Format("channel %s has format %u, which is not a vertex format", kVertexDataChannelNames[c], channel.format);
            if (channel.dimension == 0)
                return Format("channel %s is stored with no components", kVertexDataChannelNames[c]);
            // Cannot overflow: six channels of at most 255 components of 4 bytes come to 6120.
            stride += (uint32_t)channel.dimension * (uint32_t)GetChannelFormatSize(channel.format);
        }
        // UpdateStreams narrows the stride, and each channel's offset within the vertex, to
        // uint8_t. An offset never exceeds its stride, so this one test covers both.
        if (stride > 255)
            return Format("stream %d takes %u bytes per vertex, more than a stream's stride can hold", s, stride);
        // The same arithmetic as in UpdateStreams, so a layout accepted here gets the same size
        // there and its narrowing to 32 bits loses nothing.
        if (mask != 0)
            offset = AlignStreamOffset(offset) + (uint64_t)vertexCount * stride;
    }
    // With 60-byte vertices in one stream the limit is 71582787 vertices, or 4294967220 bytes; one
    // more gives 4294967280, which is past 4294967279.
    if (offset > (uint64_t)UINT32_MAX - kVertexBlockPadding)
        return Format("%u vertices take more bytes than one vertex block can hold", vertexCount);
    return std::string();
}

// The reason is set into the middle of a sentence, so it must be a clause without a closing full
// stop.
void ReportRefusedVertexData(const std::string& reason)
{
    ErrorString(Format("The stored vertex data is refused: %s.", reason.c_str()));
}

// The size is a template argument, so memcpy gets a constant and can become a plain load and
// store. memcpy also puts no alignment demand on either side.
template<int Bytes>
void CopyComponentBytes(size_t vertexCount, const uint8_t* source, size_t sourceStride, uint8_t* dest, size_t destStride)
{
    for (size_t i = 0; i < vertexCount; ++i, source += sourceStride, dest += destStride)
        memcpy(dest, source, Bytes);
}

// copied + cleared is the full size of the destination channel. Three floats going into four give
// copied 12 and cleared 4, so the added component reads as 0.
void CopySameFormat(size_t vertexCount, size_t copied, size_t cleared, const uint8_t* source, size_t sourceStride, uint8_t* dest, size_t destStride)
{
    // Whole positions, texture coordinates and colours move as one word each.
    if (cleared == 0)
    {
        // Other sizes, such as the 6 bytes of three half floats, fall through to the general loop,
        // where clearing 0 bytes does nothing.
        switch (copied)
        {
        case 16: CopyComponentBytes<16>(vertexCount, source, sourceStride, dest, destStride); return;
        case 12: CopyComponentBytes<12>(vertexCount, source, sourceStride, dest, destStride); return;
        case 8: CopyComponentBytes<8>(vertexCount, source, sourceStride, dest, destStride); return;
        case 4: CopyComponentBytes<4>(vertexCount, source, sourceStride, dest, destStride); return;
        default: break;
        }
    }
    for (size_t i = 0; i < vertexCount; ++i, source += sourceStride, dest += destStride)
    {
        memcpy(dest, source, copied);
        memset(dest + copied, 0, cleared);
    }
}

// Convert is a template argument rather than a run-time pointer, so the call can be inlined in the
// loop. Components the source lacks become 0: two halves read into three floats give (x, y, 0).
template<class Component, float (*Convert)(Component)>
void ConvertToFloat(size_t vertexCount, unsigned int sourceDimension, unsigned int destDimension, const uint8_t* source, size_t sourceStride, uint8_t* dest, size_t destStride)
{
    const unsigned int converted = std::min(sourceDimension, destDimension);
    for (size_t i = 0; i < vertexCount; ++i, source += sourceStride, dest += destStride)
    {
        // Room for four components, so destDimension must not exceed 4; CopyChannels clamps it
        // before calling.
        float values[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        for (unsigned int k = 0; k < converted; ++k)
        {
            Component component;
            memcpy(&component, source + k * sizeof(Component), sizeof(Component));
            values[k] = Convert(component);
        }
        memcpy(dest, values, destDimension * sizeof(float));
    }
}
}

// The parameter is unsigned, so one comparison bounds the index, and sizeof equals the element
// count because the entries are single bytes.
int GetChannelFormatSize(unsigned int format)
{
    return format < sizeof(kVertexChannelFormatSizes) ? kVertexChannelFormatSizes[format] : 0;
}

// Maps -128 to exactly -1 and 127 to exactly 1. No byte stands for 0: the nearest are 0, giving
// 1/255, and -1, giving -1/255.
float s8_to_f32(int8_t value)
{
    return (float)(2 * (int)value + 1) / 255.0f;
}

// 1 gives 127, -1 gives -128 and 0.5 gives 63.25, stored as 63. Nothing is clamped, so the caller
// must keep the value within [-1, 1] for the result to fit the byte.
int8_t f32_to_s8(float value)
{
    return (int8_t)(int)((255.0f * value - 1.0f) / 2.0f);
}

// Moves sign, exponent and mantissa into their single-precision places and shifts the exponent
// bias from 15 to 127: 0x3C00 has exponent 15, which becomes 127, so the result is 1.0. Exponent
// 31 becomes 255 with the mantissa kept, so infinities stay infinite and NaNs stay NaNs.
float HalfToFloat(uint16_t half)
{
    const uint32_t sign = (uint32_t)(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    // Zero keeps its sign and must be taken out first: the normalising loop below would never end
    // on a zero mantissa.
    if (exponent == 0 && mantissa == 0)
        bits = sign;
    else if (exponent == 0)
    {
        // A subnormal half is a normal float: shift its leading one into the implicit bit.
        exponent = 127 - 15 + 1;
        // For 0x0001 the loop shifts ten times and the exponent drops from 113 to 103, giving
        // 2^-24, the smallest positive half.
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            --exponent;
        }
        // The mask drops the leading one, which single precision implies and does not store.
        bits = sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13);
    }
    else if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else
        bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// The null block matters as much as the zeroed records: the destructor, Resize and the accessors
// of VertexData take null to mean that there is no block.
VertexDataInfo::VertexDataInfo()
    : m_VertexSize(0)
    , m_Data(nullptr)
    , m_CurrentChannels(0)
    , m_VertexCount(0)
    , m_DataSize(0)
{
    memset(m_Channels, 0, sizeof(m_Channels));
    memset(m_Streams, 0, sizeof(m_Streams));
}

// Packs the channels of each stream without gaps in channel order, then places the streams one
// after another at aligned offsets. Three vertices in the skinned split with default formats:
// stream 0 fills bytes 0 to 119, stream 1 starts at 128 and takes 60, so m_VertexSize is 60 and
// m_DataSize 188. The old records are overwritten, so a caller that still needs to read the old
// block must save them first.
void VertexDataInfo::UpdateStreams(unsigned int channelMask, unsigned int vertexCount, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels)
{
    m_VertexCount = vertexCount;
    m_CurrentChannels = 0;
    m_VertexSize = 0;
    uint64_t offset = 0;
    for (int s = 0; s < kVertexStreamCount; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        // Done before the empty-mask test, so an unused stream is left with stride 0, which
        // SwapEndianess skips.
        memset(&stream, 0, sizeof(stream));
        // A requested channel that no stream of the layout names is dropped here and does not
        // reach m_CurrentChannels.
        const uint32_t mask = channelMask & streams.channelMasks[s] & kAllShaderChannelsMask;
        stream.channelMask = mask;
        if (mask == 0)
            continue;
        m_CurrentChannels |= mask;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            const VertexChannelsLayout::Channel& layout = channels.channels[c];
            m_Channels[c].stream = (uint8_t)s;
            // The running stride is the channel's offset from the start of its vertex; it must
            // stay within 255, which ApplyCheckedLayout ensures for stored layouts.
            m_Channels[c].offset = (uint8_t)stride;
            m_Channels[c].format = layout.format;
            m_Channels[c].dimension = layout.dimension;
            stride += (uint32_t)layout.dimension * (uint32_t)GetChannelFormatSize(layout.format);
        }
        stream.stride = (uint8_t)stride;
        // Aligning before each stream puts padding only between streams: the last one ends
        // unpadded.
        offset = AlignStreamOffset(offset);
        stream.offset = (uint32_t)offset;
        m_VertexSize += stride;
        offset += (uint64_t)vertexCount * stride;
    }
    // Runs after the stream loop because only then is m_CurrentChannels complete. Dimension 0 is
    // how HasChannel, ConformsToChannelsLayout and CopyChannels recognise an absent channel.
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((m_CurrentChannels & (1u << c)) == 0)
            memset(&m_Channels[c], 0, sizeof(m_Channels[c]));
    }
    // Leaves out the block padding, which AllocateBlock and Resize add themselves.
    m_DataSize = (uint32_t)offset;
}

int VertexDataInfo::GetActiveStreamCount() const
{
    int count = 0;
    for (int s = 0; s < kVertexStreamCount; ++s)
        count += m_Streams[s].channelMask != 0 ? 1 : 0;
    return count;
}

int VertexDataInfo::GetStreamIndex(ShaderChannel channel) const
{
    for (int s = 0; s < kVertexStreamCount; ++s)
    {
        if ((m_Streams[s].channelMask & (1u << channel)) != 0)
            return s;
    }
    return -1;
}

// Returned by value, so the result can be passed back to UpdateStreams, which overwrites the
// records it came from.
VertexStreamsLayout VertexDataInfo::GetStreamsLayout() const
{
    VertexStreamsLayout layout;
    for (int s = 0; s < kVertexStreamCount; ++s)
        layout.channelMasks[s] = m_Streams[s].channelMask;
    return layout;
}

// An absent channel comes out with dimension 0. Laying out further channels with this result gives
// them no bytes, and HasChannel stays false for them.
VertexChannelsLayout VertexDataInfo::GetChannelsLayout() const
{
    VertexChannelsLayout layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        layout.channels[c].format = m_Channels[c].format;
        layout.channels[c].dimension = m_Channels[c].dimension;
    }
    return layout;
}

// A subset test: each stream may hold fewer channels than the layout allows, but none that the
// layout puts elsewhere. Position and normal in stream 0 conform to both the default layout and
// the skinned split, and empty vertex data conforms to any layout.
bool VertexDataInfo::ConformsToStreamsLayout(const VertexStreamsLayout& layout) const
{
    for (int s = 0; s < kVertexStreamCount; ++s)
    {
        if ((m_Streams[s].channelMask & ~layout.channelMasks[s]) != 0)
            return false;
    }
    return true;
}

bool VertexDataInfo::ConformsToChannelsLayout(const VertexChannelsLayout& layout) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        if (channel.dimension == 0)
            continue;
        if (channel.format != layout.channels[c].format || channel.dimension != layout.channels[c].dimension)
            return false;
    }
    return true;
}

// Later elements follow at GetChannelStride steps. With three vertices in the skinned split and
// default formats, the first texture coordinate lies at 128 + 4 = 132 and the next at 152. Resize
// may move the block, so the pointer must be fetched again afterwards.
uint8_t* VertexDataInfo::GetChannelDataPtr(ShaderChannel channel) const
{
    if (m_Data == nullptr || !HasChannel(channel))
        return nullptr;
    const ChannelInfo& info = m_Channels[channel];
    return m_Data + m_Streams[info.stream].offset + info.offset;
}

VertexData::VertexData(const VertexData& source, unsigned int channelMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels)
{
    // Masking with the source's channels keeps a channel the source lacks from getting space that
    // nothing would fill.
    UpdateStreams(channelMask & source.m_CurrentChannels, source.m_VertexCount, streams, channels);
    m_Data = AllocateBlock(m_DataSize);
    // A source whose block was released still passes on its layout and count; the new block then
    // receives no data.
    if (source.m_Data == nullptr)
        return;
    // Equal sizes, masks and records mean every element has the same offset in both blocks, so one
    // memcpy does. Otherwise each channel is copied on its own, converting its format where
    // needed.
    if (m_DataSize == source.m_DataSize && m_CurrentChannels == source.m_CurrentChannels
        && SameChannelRecords(m_Channels, source.m_Channels) && SameStreamRecords(m_Streams, source.m_Streams))
        memcpy(m_Data, source.m_Data, m_DataSize);
    else
        CopyChannels(m_VertexCount, m_CurrentChannels, source.m_Streams, source.m_Channels, source.m_Data, m_Streams, m_Channels, m_Data);
}

VertexData::~VertexData()
{
    FreeBlock(m_Data);
}

// The padding is added as size_t and is requested even for a data size of 0, so the request is
// never for zero bytes.
uint8_t* VertexData::AllocateBlock(uint32_t dataSize)
{
    return static_cast<uint8_t*>(KORVA_MALLOC_ALIGNED(kMemVertexData, (size_t)dataSize + kVertexBlockPadding, kVertexBlockAlign));
}

void VertexData::FreeBlock(uint8_t* block)
{
    if (block != nullptr)
        KORVA_FREE(kMemVertexData, block);
}

// Either extends the block in place of its layout or builds a second block and copies the shared
// channels across. Pointers and iterators into the old block must not be used afterwards.
void VertexData::Resize(unsigned int vertexCount, unsigned int channelMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels)
{
    // UpdateStreams overwrites the records, while the old block can only be read through the old
    // ones, so they are saved first.
    ChannelInfo oldChannels[kShaderChannelCount];
    StreamInfo oldStreams[kVertexStreamCount];
    memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    uint8_t* oldData = m_Data;
    const uint32_t oldCount = m_VertexCount;
    const uint32_t oldMask = m_CurrentChannels;

    UpdateStreams(channelMask, vertexCount, streams, channels);

    // With the same records every vertex keeps its address: only the end moves.
    if (oldData != nullptr && SameChannelRecords(oldChannels, m_Channels) && SameStreamRecords(oldStreams, m_Streams))
    {
        // Typical for a single stream: going from 10 to 20 vertices of 60 bytes leaves offset 0
        // and stride 60 as they were, so no channel needs moving.
        m_Data = static_cast<uint8_t*>(KORVA_REALLOC_ALIGNED(kMemVertexData, oldData, (size_t)m_DataSize + kVertexBlockPadding, kVertexBlockAlign));
        return;
    }
    // The old and the new block exist together until the copy is done, so this path needs memory
    // for both.
    m_Data = AllocateBlock(m_DataSize);
    if (oldData != nullptr)
    {
        // The smaller count keeps the copy inside both blocks, and the common mask leaves out
        // channels that only one of them has.
        CopyChannels(std::min(oldCount, m_VertexCount), oldMask & m_CurrentChannels, oldStreams, oldChannels, oldData, m_Streams, m_Channels, m_Data);
        FreeBlock(oldData);
    }
}

void VertexData::Deallocate()
{
    FreeBlock(m_Data);
    // Without this the destructor would free the block again. GetDataSize still reports the size
    // of the layout, so test the pointer to learn whether there is data.
    m_Data = nullptr;
}

// Returns to the state the constructor leaves. Used when stored data is refused, so that no count
// or channel mask outlives the data it described.
void VertexData::Clear()
{
    FreeBlock(m_Data);
    m_Data = nullptr;
    memset(m_Channels, 0, sizeof(m_Channels));
    memset(m_Streams, 0, sizeof(m_Streams));
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    m_VertexCount = 0;
    m_DataSize = 0;
}

// Block and records change hands together, since the records are what gives the bytes meaning. No
// vertex is copied, and pointers into a block stay valid but now belong to the other object.
void VertexData::swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
}

// Works in place on the block alone, leaving the records as they are. Running it twice restores
// the original bytes.
void VertexData::SwapEndianess()
{
    if (m_Data == nullptr)
        return;
    for (int s = 0; s < kVertexStreamCount; ++s)
    {
        const StreamInfo& stream = m_Streams[s];
        if (stream.stride == 0)
            continue;
        uint8_t* vertex = m_Data + stream.offset;
        for (uint32_t i = 0; i < m_VertexCount; ++i, vertex += stream.stride)
        {
            for (int c = 0; c < kShaderChannelCount; ++c)
            {
                // A colour is skipped explicitly because its single component is four bytes wide:
                // the size test below would reverse it and reorder its colour channels.
                if ((stream.channelMask & (1u << c)) == 0 || c == kShaderChannelColor)
                    continue;
                const ChannelInfo& channel = m_Channels[c];
                const int size = GetChannelFormatSize(channel.format);
                uint8_t* component = vertex + channel.offset;
                for (int k = 0; k < channel.dimension; ++k, component += size)
                {
                    // The bytes 00 00 80 3F become 3F 80 00 00. Components of one byte match
                    // neither case and need no change.
                    if (size == 4)
                        std::reverse(component, component + 4);
                    else if (size == 2)
                        std::swap(component[0], component[1]);
                }
            }
        }
    }
}

// Writes a record for every channel and stream, zeroed for absent ones, because ApplyStoredLayout
// uses only arrays of exactly these lengths.
void VertexData::GetStoredLayout(dynamic_array<StoredChannelInfo>& channels, dynamic_array<StoredStreamInfo>& streams) const
{
    channels.resize_uninitialized(kShaderChannelCount);
    for (int c = 0; c < kShaderChannelCount; ++c)
        channels[c] = StoredChannelInfo { m_Channels[c].stream, m_Channels[c].offset, m_Channels[c].format, m_Channels[c].dimension };
    streams.resize_uninitialized(kVertexStreamCount);
    for (int s = 0; s < kVertexStreamCount; ++s)
        streams[s] = StoredStreamInfo { m_Streams[s].channelMask, m_Streams[s].offset, m_Streams[s].stride, 0, 0 };
}

// Expects m_CurrentChannels and m_VertexCount to have been read already, as Transfer does: the
// first serves as the fallback mask and the second goes into the size check.
bool VertexData::ApplyStoredLayout(const StoredChannelInfo* channels, size_t channelCount, const StoredStreamInfo* streams, size_t streamCount)
{
    // A record array of another length is not an error: the channels keep what they held and
    // the streams are recomputed from the channel mask.
    if (channelCount == kShaderChannelCount)
    {
        // Taken over unchecked: CheckStoredVertexLayout judges the formats and dimensions of the
        // channels in use, and UpdateStreams replaces stream and offset.
        for (int c = 0; c < kShaderChannelCount; ++c)
            m_Channels[c] = ChannelInfo { channels[c].stream, channels[c].offset, channels[c].format, channels[c].dimension };
    }
    // Starts at zero so that a stream array of another length leaves storedMask at 0 and leads to
    // the default layout below.
    VertexStreamsLayout streamsLayout = {};
    uint32_t storedMask = 0;
    if (streamCount == kVertexStreamCount)
    {
        for (int s = 0; s < kVertexStreamCount; ++s)
        {
            streamsLayout.channelMasks[s] = streams[s].channelMask;
            storedMask |= streams[s].channelMask;
        }
    }
    // Stored offsets and strides are never used: they are recomputed from the masks and formats.
    VertexChannelsLayout channelsLayout = GetChannelsLayout();
    // When the streams name channels, their masks win over the stored m_CurrentChannels, which
    // UpdateStreams then sets anew.
    unsigned int mask = storedMask;
    if (storedMask == 0)
    {
        // With no stream masks to go by, the block is read as one default stream of the channels
        // in m_CurrentChannels. The stored formats are dropped too: position and normal alone give
        // a stride of 24.
        streamsLayout = kVertexStreamsDefault;
        streamsLayout.channelMasks[0] &= m_CurrentChannels;
        channelsLayout = kVertexChannelsDefault;
        mask = m_CurrentChannels;
    }
    return ApplyCheckedLayout(mask, streamsLayout, channelsLayout);
}

// Of the older stream records only the masks are used, and only when vertices are present but
// m_CurrentChannels names no channel.
bool VertexData::ApplyOlderStoredLayout(const StoredStreamInfoOlder* streams)
{
    // The older form's block is always in the default single-stream layout.
    if (m_VertexCount != 0 && m_CurrentChannels == 0)
    {
        for (int s = 0; s < kVertexStreamCount; ++s)
            m_CurrentChannels |= streams[s].channelMask;
    }
    VertexStreamsLayout streamsLayout = kVertexStreamsDefault;
    streamsLayout.channelMasks[0] &= m_CurrentChannels;
    return ApplyCheckedLayout(m_CurrentChannels, streamsLayout, kVertexChannelsDefault);
}

// The check must come before UpdateStreams, which narrows strides to 8 bits and the size to 32
// without testing them.
bool VertexData::ApplyCheckedLayout(unsigned int mask, const VertexStreamsLayout& streamsLayout, const VertexChannelsLayout& channelsLayout)
{
    const std::string problem = CheckStoredVertexLayout(streamsLayout, channelsLayout, m_VertexCount);
    if (!problem.empty())
    {
        ReportRefusedVertexData(problem);
        Clear();
        return false;
    }
    UpdateStreams(mask, m_VertexCount, streamsLayout, channelsLayout);
    return true;
}

// Call it after the layout has been applied, because m_DataSize is compared and allocated here.
// The returned block is not filled yet: the caller transfers the stored bytes into it.
uint8_t* VertexData::PrepareStoredBlock(bool layoutValid, uint32_t storedByteCount)
{
    // A block from before the read belongs to a layout that has since been replaced.
    FreeBlock(m_Data);
    m_Data = nullptr;
    if (!layoutValid)
        return nullptr;
    // The caller goes on to read storedByteCount bytes into a block sized from m_DataSize, so the
    // two must match exactly. Three default vertices split into two streams need 188 bytes, for
    // example, not 180.
    if (storedByteCount != m_DataSize)
    {
        // The message is built before Clear, which resets the count and size it quotes.
        ReportRefusedVertexData(Format("it holds %u bytes where its layout of %u vertices takes %u", storedByteCount, m_VertexCount, m_DataSize));
        Clear();
        return nullptr;
    }
    m_Data = AllocateBlock(m_DataSize);
    return m_Data;
}

// Transfer asks this only when reading, so writing uses the current form whatever the flags say.
bool VertexData::ReadsOlderLayout(int32_t transferFlags)
{
    return (transferFlags & kSerializedFileMeshesOnFastPath) != 0;
}

// Takes one channel at a time, so source and destination may differ in streams, strides, offsets
// and dimensions. The blocks must not overlap and both must hold vertexCount vertices. An
// unsupported format pair is logged once per channel and leaves that destination channel
// untouched.
void CopyChannels(size_t vertexCount, unsigned int channelMask,
    const StreamInfo* sourceStreams, const ChannelInfo* sourceChannels, const uint8_t* sourceData,
    const StreamInfo* destStreams, const ChannelInfo* destChannels, uint8_t* destData)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& source = sourceChannels[c];
        const ChannelInfo& dest = destChannels[c];
        // A channel of the mask that either side lacks is passed over silently, so callers need
        // not narrow the mask first.
        if (source.dimension == 0 || dest.dimension == 0)
            continue;
        // The mask keeps the index within the four stream records.
        const StreamInfo& sourceStream = sourceStreams[source.stream & 3];
        const StreamInfo& destStream = destStreams[dest.stream & 3];
        const uint8_t* from = sourceData + sourceStream.offset + source.offset;
        uint8_t* to = destData + destStream.offset + dest.offset;
        if (source.format == dest.format)
        {
            // A wider source keeps only the components the destination has room for: more would
            // run into the next channel, or the next vertex.
            const size_t componentSize = (size_t)GetChannelFormatSize(source.format);
            // Four floats going into three give copied 12 and cleared 0; two going into three give
            // copied 8 and cleared 4.
            const size_t copied = std::min(source.dimension, dest.dimension) * componentSize;
            const size_t cleared = dest.dimension * componentSize - copied;
            CopySameFormat(vertexCount, copied, cleared, from, sourceStream.stride, to, destStream.stride);
        }
        else if (source.format == kChannelFormatFloat16 && dest.format == kChannelFormatFloat)
            ConvertToFloat<uint16_t, HalfToFloat>(vertexCount, source.dimension, std::min<unsigned int>(dest.dimension, 4), from, sourceStream.stride, to, destStream.stride);
        else if (source.format == kChannelFormatByte && dest.format == kChannelFormatFloat)
            ConvertToFloat<int8_t, s8_to_f32>(vertexCount, source.dimension, std::min<unsigned int>(dest.dimension, 4), from, sourceStream.stride, to, destStream.stride);
        else
            ErrorString("Unsupported conversion of vertex formats");
    }
}

// Does nothing when either block is absent. The count is cut to the smaller of the two vertex
// data, so asking for too many vertices is harmless.
void CopyVertexDataChannels(size_t vertexCount, unsigned int channelMask, const VertexData& source, VertexData& dest)
{
    if (source.GetDataPtr() == nullptr || dest.GetDataPtr() == nullptr)
        return;
    vertexCount = std::min<size_t>(vertexCount, std::min(source.GetVertexCount(), dest.GetVertexCount()));
    CopyChannels(vertexCount, channelMask, source.GetStreams(), source.GetChannels(), source.GetDataPtr(), dest.GetStreams(), dest.GetChannels(), dest.GetDataPtr());
}
