// VertexData: the vertex channels of a mesh in one block, grouped into up to four streams whose
// channels lie interleaved per vertex; its layout record (VertexDataInfo), the fixed stream and
// channel layouts, channel copies that convert formats, byte-order swapping and the stored form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Utilities/StrideIterator.h"

enum
{
    kVertexStreamCount = 4,
    kAllShaderChannelsMask = (1 << kShaderChannelCount) - 1
};

// Bytes of one component per VertexChannelFormat.
extern const uint8_t kVertexChannelFormatSizes[4];
// 0 for a format outside the table: stored data may hold any byte there.
int GetChannelFormatSize(unsigned int format);

// The compact formats: a signed byte v stands for (2v + 1) / 255, and a float in [-1, 1] is
// stored as (255x - 1) / 2 truncated toward zero.
float s8_to_f32(int8_t value);
int8_t f32_to_s8(float value);
// IEEE 754 half to single precision; every half has an exact single-precision value.
float HalfToFloat(uint16_t half);

// The channel mask each of the four streams holds.
struct VertexStreamsLayout
{
    uint32_t channelMasks[kVertexStreamCount];
};

// The format and dimension of each of the six channels.
struct VertexChannelsLayout
{
    struct Channel
    {
        uint8_t format;
        uint8_t dimension;
    };
    Channel channels[kShaderChannelCount];
};

class VertexDataInfo
{
public:
    static const VertexStreamsLayout kVertexStreamsDefault;
    // Skinning rewrites position, normal and tangent every frame: they go in stream 0, the
    // channels it only reads in stream 1.
    static const VertexStreamsLayout kVertexStreamsSkinnedHotColdSplit;
    static const VertexChannelsLayout kVertexChannelsDefault;
    static const VertexChannelsLayout kVertexChannelsCompressed;
    static const VertexChannelsLayout kVertexChannelsCompressedAggressive;

    VertexDataInfo();

    // Recomputes every channel and stream record and the sizes for the channels of the mask
    // that some stream of the layout holds; the block is left alone.
    void UpdateStreams(unsigned int channelMask, unsigned int vertexCount, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels);

    int GetActiveStreamCount() const;
    // The first stream holding the channel, else -1.
    int GetStreamIndex(ShaderChannel channel) const;
    VertexStreamsLayout GetStreamsLayout() const;
    VertexChannelsLayout GetChannelsLayout() const;
    bool ConformsToStreamsLayout(const VertexStreamsLayout& layout) const;
    // Absent channels are not compared.
    bool ConformsToChannelsLayout(const VertexChannelsLayout& layout) const;

    unsigned int GetChannelMask() const { return m_CurrentChannels; }
    unsigned int GetVertexCount() const { return m_VertexCount; }
    uint64_t GetVertexSize() const { return m_VertexSize; }
    unsigned int GetDataSize() const { return m_DataSize; }
    uint8_t* GetDataPtr() const { return m_Data; }
    bool HasChannel(ShaderChannel channel) const { return (m_CurrentChannels & (1u << channel)) != 0 && m_Channels[channel].dimension != 0; }

    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    const ChannelInfo& GetChannel(ShaderChannel channel) const { return m_Channels[channel]; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }

    // The channel's first element, null when the channel is absent or the block was released.
    uint8_t* GetChannelDataPtr(ShaderChannel channel) const;
    unsigned int GetChannelStride(ShaderChannel channel) const { return m_Streams[m_Channels[channel].stream].stride; }

    template<class T>
    StrideIterator<T> MakeStrideIterator(ShaderChannel channel) const { return StrideIterator<T>(GetChannelDataPtr(channel), GetChannelStride(channel)); }
    template<class T>
    StrideIterator<T> MakeEndIterator(ShaderChannel channel) const { return MakeStrideIterator<T>(channel) + m_VertexCount; }

protected:
    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_Streams[kVertexStreamCount];
    uint64_t m_VertexSize;
    uint8_t* m_Data;
    uint32_t m_CurrentChannels;
    uint32_t m_VertexCount;
    uint32_t m_DataSize;
};

// The stored records of the vertex layout; the stored stream record carries two fields the
// running layout always holds as 0.
struct StoredChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    uint8_t dimension;

    static const char* GetTypeString() { return "ChannelInfo"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};

struct StoredStreamInfo
{
    uint32_t channelMask;
    uint32_t offset;
    uint8_t stride;
    uint8_t dividerOp;
    uint16_t frequency;

    static const char* GetTypeString() { return "StreamInfo"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(channelMask, "channelMask");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(stride, "stride");
        transfer.Transfer(dividerOp, "dividerOp");
        transfer.Transfer(frequency, "frequency");
    }
};

// The stream record of the older layout, read only.
struct StoredStreamInfoOlder
{
    uint32_t channelMask;
    uint32_t offset;
    uint32_t stride;
    uint32_t align;

    static const char* GetTypeString() { return "StreamInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(channelMask, "channelMask");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(stride, "stride");
        transfer.Transfer(align, "align");
    }
};

class VertexData : public VertexDataInfo
{
public:
    VertexData() {}
    // The source's vertices in the given layouts; ask only for channels the source has.
    VertexData(const VertexData& source, unsigned int channelMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels);
    ~VertexData();

    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Keeps the channels present before and after for the vertices present before and after;
    // added vertices and channels hold whatever the block held.
    void Resize(unsigned int vertexCount, unsigned int channelMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels);
    // Frees the block; the layout stays, so counts and channels can still be asked.
    void Deallocate();
    void swap(VertexData& other);
    // Reverses the bytes of every multi-byte component; colours are four separate bytes.
    void SwapEndianess();

    static const char* GetTypeString() { return "VertexData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The transfer flags select the fixed layout of one older engine version's files.
    static bool ReadsOlderLayout(int32_t transferFlags);

private:
    template<class TransferFunction>
    void TransferOlderLayout(TransferFunction& transfer);

    static uint8_t* AllocateBlock(uint32_t dataSize);
    static void FreeBlock(uint8_t* block);
    void Clear();
    void GetStoredLayout(dynamic_array<StoredChannelInfo>& channels, dynamic_array<StoredStreamInfo>& streams) const;
    // Takes the stored records and recomputes the layout from them; false (logged, and the
    // vertex data left empty) when they describe no layout this engine can hold.
    bool ApplyStoredLayout(const StoredChannelInfo* channels, size_t channelCount, const StoredStreamInfo* streams, size_t streamCount);
    bool ApplyOlderStoredLayout(const StoredStreamInfoOlder* streams);
    // Refuses (logs, empties) a stored layout that does not fit, else lays the streams out.
    bool ApplyCheckedLayout(unsigned int mask, const VertexStreamsLayout& streamsLayout, const VertexChannelsLayout& channelsLayout);
    // The block the stored bytes go into, or null when they are to be skipped: the layout was
    // refused, or the byte count disagrees with it (logged, the vertex data left empty).
    uint8_t* PrepareStoredBlock(bool layoutValid, uint32_t storedByteCount);
};

inline void swap(VertexData& a, VertexData& b) { a.swap(b); }

// Copies the channels of the mask for the first vertexCount vertices from one layout into
// another; Float16 and Byte sources convert to Float, other format changes are refused (logged).
void CopyChannels(size_t vertexCount, unsigned int channelMask,
    const StreamInfo* sourceStreams, const ChannelInfo* sourceChannels, const uint8_t* sourceData,
    const StreamInfo* destStreams, const ChannelInfo* destChannels, uint8_t* destData);
void CopyVertexDataChannels(size_t vertexCount, unsigned int channelMask, const VertexData& source, VertexData& dest);

template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    // Vertex data holds no object references.
    if (transfer.IsRemapPPtrTransfer())
        return;
    if (transfer.IsReading() && ReadsOlderLayout(transfer.GetFlags()))
    {
        TransferOlderLayout(transfer);
        return;
    }

    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels");
    transfer.Transfer(m_VertexCount, "m_VertexCount");
    dynamic_array<StoredChannelInfo> channels(kMemTempAlloc);
    dynamic_array<StoredStreamInfo> streams(kMemTempAlloc);
    if (!transfer.IsReading())
        GetStoredLayout(channels, streams);
    transfer.Transfer(channels, "m_Channels");
    transfer.Transfer(streams, "m_Streams");

    if (transfer.IsReading())
    {
        const bool layoutValid = ApplyStoredLayout(channels.data(), channels.size(), streams.data(), streams.size());
        uint32_t byteCount = 0;
        transfer.TransferTypeless(&byteCount, "m_DataSize", kMetaHiddenField);
        transfer.TransferTypelessData(byteCount, PrepareStoredBlock(layoutValid, byteCount));
    }
    else
    {
        // A released block is stored as no bytes.
        uint32_t byteCount = m_Data != nullptr ? m_DataSize : 0;
        transfer.TransferTypeless(&byteCount, "m_DataSize", kMetaHiddenField);
        transfer.TransferTypelessData(byteCount, m_Data);
    }
}

template<class TransferFunction>
void VertexData::TransferOlderLayout(TransferFunction& transfer)
{
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels");
    transfer.Transfer(m_VertexCount, "m_VertexCount");
    StoredStreamInfoOlder streams[kVertexStreamCount] = {};
    transfer.Transfer(streams[0], "m_Streams[0]");
    transfer.Transfer(streams[1], "m_Streams[1]");
    transfer.Transfer(streams[2], "m_Streams[2]");
    transfer.Transfer(streams[3], "m_Streams[3]");
    const bool layoutValid = ApplyOlderStoredLayout(streams);
    uint32_t byteCount = 0;
    transfer.TransferTypeless(&byteCount, "m_DataSize", kMetaHiddenField);
    transfer.TransferTypelessData(byteCount, PrepareStoredBlock(layoutValid, byteCount));
}
