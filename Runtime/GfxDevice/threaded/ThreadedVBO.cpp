// The client's vertex buffers: the commands each change and draw writes, the CPU copy kept for
// mapping, and the dynamic buffer's chunk shipped with its draw.
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace gfxclient
{
// The command word comes first and the record pointer second. The pointer stands for the buffer
// because internalVBO may still be empty when the command is written; it is looked up when the
// command runs.
void WriteVBOCommand(ThreadedStreamBuffer& stream, GfxCommand command, ClientDeviceVBO* record)
{
    stream.WriteValueType<uint32_t>((uint32_t)command);
    stream.WriteValueType(record);
}

// Used for payloads behind a record: vertices, indices or an unmapped stream. Alignment and chunk
// size are the worker's own constants, so that writing and reading agree on how the bytes are laid
// out. Change them there, not here.
void Stream(ThreadedStreamBuffer& stream, const void* data, size_t size)
{
    stream.WriteStreamingData(data, (ThreadedStreamBuffer::size_type)size, GfxDeviceWorker::kStreamAlignment, GfxDeviceWorker::kStreamChunkSize);
}

// A stream in another mode, such as one that is being recorded, has no reader waiting for it, so
// no submit marker is written.
void Submit(ThreadedStreamBuffer& stream)
{
    if (stream.GetMode() == ThreadedStreamBuffer::kModeThreaded)
        stream.WriteSubmitData();
}
}

using namespace gfxclient;

ThreadedVBO::ThreadedVBO(GfxDeviceClient& client)
    : m_Client(client)
    , m_Record(KORVA_NEW(ClientDeviceVBO, kMemGfxThread)())
{
    // A buffer is made once, not at every replay of a display list: never into a recording.
    if (client.SendsToWorker())
    {
        // The main queue is named explicitly: GetCommandQueue() could return the stream of a
        // display list being recorded.
        ThreadedStreamBuffer& stream = client.GetMainCommandQueue();
        WriteVBOCommand(stream, kGfxCmd_VBO_Create, m_Record);
        Submit(stream);
        return;
    }
    // No render thread, or this thread holds the device (the worker runs nothing now): the
    // buffer is made here and now, so that direct calls and recorded commands find it.
    VBO* real = client.GetRealDevice() != nullptr ? client.GetRealDevice()->CreateVBO() : nullptr;
    // Without a real device this stays null. The direct paths below test the pointer first, so
    // such a buffer turns their calls into no-ops.
    m_Record->internalVBO = real;
    // In a threaded client m_DirectVBO stays null even when the buffer was made right here. The
    // device goes back to the worker later, and from then on the main thread must not question the
    // real buffer; the lost flags and byte counts of this object answer instead.
    if (!client.IsThreaded())
        m_DirectVBO = real;
}

ThreadedVBO::~ThreadedVBO()
{
    if (m_Client.IsThreaded())
    {
        // The worker deletes the real buffer and frees the record, after the commands before.
        WriteVBOCommand(m_Client.GetMainCommandQueue(), kGfxCmd_VBO_Delete, m_Record);
        // The record now belongs to the queued command. Freeing it here as well would leave the
        // worker with a dangling pointer in this command and in those still queued before it.
        return;
    }
    if (m_DirectVBO != nullptr && m_Client.GetRealDevice() != nullptr)
        m_Client.GetRealDevice()->DeleteVBO(m_DirectVBO);
    // Reached only without a render thread, where no worker shares the record. It is freed even if
    // no real buffer was ever made.
    KORVA_DELETE(m_Record, kMemGfxThread);
}

// Decides between the two paths of nearly every method: true means append to the current command
// stream, false means that this thread may call the real buffer now.
bool ThreadedVBO::IsWritingCommands() const
{
    return m_Client.IsSerializing();
}

// With a render thread the worker fills internalVBO when it runs the create command, so the
// methods here read it only after IsWritingCommands() has returned false.
VBO* ThreadedVBO::GetRealVBO() const
{
    return m_Record->internalVBO;
}

void ThreadedVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    if (IsWritingCommands())
    {
        ThreadedStreamBuffer& stream = *m_Client.GetCommandQueue();
        GfxCmdVertexBufferData record;
        // Copies sizeof(record) bytes straight from the caller's struct, so GfxCmdVertexBufferData
        // must keep the layout of VertexBufferData and must not grow beyond it.
        memcpy(&record, &buffer, sizeof(record));
        WriteVBOCommand(stream, kGfxCmd_VBO_UpdateVertexData, m_Record);
        stream.WriteValueType(record);
        // A layout without contents is allowed: with a null pointer, no bytes follow the record.
        if (buffer.buffer != nullptr)
            m_Client.WriteBufferData(buffer.buffer, buffer.bufferSize);
        // The render thread writes a buffer it skins: a copy here would go stale.
        if (m_MappedFromRenderThread)
            UnbufferVertexData();
        else
            BufferAccessibleVertexData(buffer);
    }
    else if (VBO* real = GetRealVBO())
    {
        real->UpdateVertexData(buffer);
    }
    // Noted on both paths. For a threaded client this is the vertex part of
    // GetRuntimeMemorySize().
    m_VertexBytes = buffer.bufferSize;
    // A fresh upload replaces the lost contents, so the flag set by MarkBuffersLost() or
    // ResetDynamicVB() ends here.
    m_VertexBufferLost = false;
}

void ThreadedVBO::UpdateIndexData(const IndexBufferData& buffer)
{
    // Without indices nothing follows the record, so the count sent is 0.
    const uint32_t count = buffer.indices != nullptr ? buffer.count : 0;
    if (IsWritingCommands())
    {
        ThreadedStreamBuffer& stream = *m_Client.GetCommandQueue();
        WriteVBOCommand(stream, kGfxCmd_VBO_UpdateIndexData, m_Record);
        // The count goes ahead of the data because it gives the length of what follows: 6 indices
        // mean 12 bytes.
        stream.WriteValueType<int32_t>((int32_t)count);
        stream.WriteValueType<uint32_t>(0);
        m_Client.WriteBufferData(buffer.indices, (size_t)count * sizeof(uint16_t));
    }
    else if (VBO* real = GetRealVBO())
    {
        // The direct path hands over the caller's struct unchanged; the count corrected for null
        // indices serves the command and the byte total.
        real->UpdateIndexData(buffer);
    }
    m_IndexBytes = count * (uint32_t)sizeof(uint16_t);
    m_IndexBufferLost = false;
}

void ThreadedVBO::DrawVBO(const ChannelAssigns& channels, unsigned int firstIndexByte, unsigned int indexCount, GfxPrimitiveType topology, unsigned int firstVertex, unsigned int vertexCount)
{
    // Runs ahead of the mode check so that both paths get it, and before the first word of the
    // draw is written: anything it appends must not land between the command and its record.
    m_Client.BeforeDrawCall(false);
    if (!IsWritingCommands())
    {
        if (VBO* real = GetRealVBO())
            real->DrawVBO(channels, firstIndexByte, indexCount, topology, firstVertex, vertexCount);
        return;
    }
    ThreadedStreamBuffer& stream = *m_Client.GetCommandQueue();
    GfxCmdDrawVBO record {};
    // This record carries the buffer pointer itself, which is why the command word is written
    // alone below and not through WriteVBOCommand().
    record.vbo = m_Record;
    memcpy(&record.channels, &channels, sizeof(record.channels));
    record.firstIndexByte = firstIndexByte;
    record.indexCount = indexCount;
    record.topology = (int32_t)topology;
    record.firstVertex = firstVertex;
    record.vertexCount = vertexCount;
    stream.WriteValueType<uint32_t>(kGfxCmd_VBO_DrawVBO);
    stream.WriteValueType(record);
    Submit(stream);
}

// Draws the buffer's vertices with indices supplied by the caller. On the command path the indices
// travel in the stream behind the record; on the direct path the real buffer reads the caller's
// array during the call.
void ThreadedVBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, unsigned int indexCount, GfxPrimitiveType topology, unsigned int vertexRangeBegin, unsigned int vertexRangeEnd, unsigned int drawVertexCount)
{
    m_Client.BeforeDrawCall(false);
    if (!IsWritingCommands())
    {
        if (VBO* real = GetRealVBO())
            real->DrawCustomIndexed(channels, indices, indexCount, topology, vertexRangeBegin, vertexRangeEnd, drawVertexCount);
        return;
    }
    // Null indices make the count 0 in the record and in the streamed size alike. If the two
    // differed, the reader would take the wrong number of bytes and misread the next command.
    const unsigned int count = indices != nullptr ? indexCount : 0;
    ThreadedStreamBuffer& stream = *m_Client.GetCommandQueue();
    GfxCmdDrawCustomIndexed record {};
    record.vbo = m_Record;
    memcpy(&record.channels, &channels, sizeof(record.channels));
    record.indexCount = count;
    record.topology = (int32_t)topology;
    record.vertexRangeBegin = vertexRangeBegin;
    record.vertexRangeEnd = vertexRangeEnd;
    record.drawVertexCount = drawVertexCount;
    stream.WriteValueType<uint32_t>(kGfxCmd_VBO_DrawCustomIndexed);
    stream.WriteValueType(record);
    Stream(stream, indices, (size_t)count * sizeof(uint16_t));
}

void ThreadedVBO::Recreate()
{
    if (!IsWritingCommands())
    {
        if (VBO* real = GetRealVBO())
            real->Recreate();
        return;
    }
    WriteVBOCommand(*m_Client.GetCommandQueue(), kGfxCmd_VBO_Recreate, m_Record);
}

// While commands are written, the base class maps the CPU copy, so the main thread need not wait
// for the render thread. This fails when there is no copy, for example after an upload made with
// m_MappedFromRenderThread set.
bool ThreadedVBO::MapVertexStream(VertexStreamData& outData, unsigned int stream)
{
    if (stream >= kMaxVertexStreams)
        return false;
    if (IsWritingCommands())
        return BufferedVBO::MapVertexStream(outData, stream);
    VBO* real = GetRealVBO();
    // The flag takes the result of the call, so a failed mapping leaves the stream marked as
    // unmapped.
    m_IsStreamMapped[stream] = real != nullptr && real->MapVertexStream(outData, stream);
    return m_IsStreamMapped[stream];
}

void ThreadedVBO::UnmapVertexStream(unsigned int stream)
{
    if (stream >= kMaxVertexStreams)
        return;
    if (!IsWritingCommands())
    {
        if (VBO* real = GetRealVBO())
            real->UnmapVertexStream(stream);
        m_IsStreamMapped[stream] = false;
        return;
    }
    // The base class ends the mapping of the CPU copy first; its bytes are then sent for the real
    // buffer to take over.
    BufferedVBO::UnmapVertexStream(stream);
    // The whole stream is sent, whatever part the caller changed: 4 vertices with a stride of 12
    // give 48 bytes. Without a CPU copy the size is 0 and the command goes out with no bytes.
    const uint32_t size = m_Data != nullptr ? (uint32_t)GetBufferedStream(stream).stride * m_VertexCount : 0;
    ThreadedStreamBuffer& commands = *m_Client.GetCommandQueue();
    commands.WriteValueType<uint32_t>(kGfxCmd_VBO_UnmapVertexStream);
    commands.WriteValueType(GfxCmdVBOUnmapVertexStream { m_Record, stream, size });
    Stream(commands, size != 0 ? GetStreamBuffer(stream) : nullptr, size);
}

// Asking the real buffer is possible only without a render thread. Otherwise the worker may be
// using it at this moment, so the flag kept on this side answers.
bool ThreadedVBO::IsVertexBufferLost() const
{
    return m_DirectVBO != nullptr ? m_DirectVBO->IsVertexBufferLost() : m_VertexBufferLost;
}

bool ThreadedVBO::IsIndexBufferLost() const
{
    return m_DirectVBO != nullptr ? m_DirectVBO->IsIndexBufferLost() : m_IndexBufferLost;
}

void ThreadedVBO::SetVertexStreamMode(unsigned int stream, StreamMode mode)
{
    // Setting the mode a stream already has costs no command. The range test must come first,
    // since it guards the array access after it.
    if (stream >= kMaxVertexStreams || m_StreamModes[stream] == (uint8_t)mode)
        return;
    // The base class stores the new mode, which the comparison above relies on at the next call.
    // It is stored on both paths so that this object and the real buffer stay in step.
    VBO::SetVertexStreamMode(stream, mode);
    if (!IsWritingCommands())
    {
        if (VBO* real = GetRealVBO())
            real->SetVertexStreamMode(stream, mode);
        return;
    }
    ThreadedStreamBuffer& commands = *m_Client.GetCommandQueue();
    commands.WriteValueType<uint32_t>(kGfxCmd_VBO_SetVertexStreamMode);
    commands.WriteValueType(GfxCmdVBOSetVertexStreamMode { m_Record, stream, (int32_t)mode });
}

void ThreadedVBO::SetIndicesDynamic(bool dynamic)
{
    if (m_IndicesDynamic == dynamic)
        return;
    // Stored before the path is chosen, so that a repeated call with the same value ends at the
    // check above.
    VBO::SetIndicesDynamic(dynamic);
    if (!IsWritingCommands())
    {
        if (VBO* real = GetRealVBO())
            real->SetIndicesDynamic(dynamic);
        return;
    }
    ThreadedStreamBuffer& commands = *m_Client.GetCommandQueue();
    commands.WriteValueType<uint32_t>(kGfxCmd_VBO_SetIndicesDynamic);
    commands.WriteValueType(GfxCmdVBOSetIndicesDynamic { m_Record, dynamic ? 1 : 0, {} });
}

int ThreadedVBO::GetRuntimeMemorySize() const
{
    // The render thread's buffer is not read from here: the bytes this proxy sent stand for it.
    if (m_DirectVBO != nullptr)
        return m_DirectVBO->GetRuntimeMemorySize();
    // For example, 4 vertices of 12 bytes and 6 indices count as 48 + 12 = 60 bytes.
    return (int)(m_VertexBytes + m_IndexBytes);
}

void ThreadedVBO::UseAsStreamOutput()
{
    if (!IsWritingCommands())
    {
        if (VBO* real = GetRealVBO())
            real->UseAsStreamOutput();
        return;
    }
    WriteVBOCommand(*m_Client.GetCommandQueue(), kGfxCmd_VBO_UseAsStreamOutput, m_Record);
}

// One dynamic stream is enough to mark the whole vertex buffer as lost, as there is one flag for
// all streams. The index flag is left alone.
void ThreadedVBO::ResetDynamicVB()
{
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        if (m_StreamModes[stream] == kStreamModeDynamic)
            m_VertexBufferLost = true;
}

// The flags stay set until UpdateVertexData() and UpdateIndexData() send new contents, each
// clearing its own.
void ThreadedVBO::MarkBuffersLost()
{
    m_VertexBufferLost = true;
    m_IndexBufferLost = true;
}

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client)
    : m_Client(client)
    , m_ChunkVertices(kMemDynamicArray)
    , m_ChunkIndices(kMemDynamicArray)
{
}

bool ThreadedDynamicVBO::GetChunk(unsigned int channelMask, unsigned int maxVertices, unsigned int maxIndices, RenderMode renderMode, void** outVertices, void** outIndices)
{
    m_IsChunkInProgress = true;
    m_LastChunkShaderChannelMask = channelMask;
    m_LastRenderMode = renderMode;
    // ReleaseChunk() uses this stride again for the byte count, so mask and stride must stay
    // unchanged between the two calls. A mask with only the position gives 12 bytes per vertex.
    m_LastChunkStride = (uint32_t)VBO::GetDefaultVertexStride(channelMask);
    m_MaxVertices = maxVertices;
    m_MaxIndices = maxIndices;
    // Resizing may move the arrays, so pointers from an earlier GetChunk() must not be used after
    // this. The contents are undefined until the caller fills them.
    m_ChunkVertices.resize_uninitialized((size_t)maxVertices * m_LastChunkStride);
    m_ChunkIndices.resize_uninitialized(maxIndices);
    if (outVertices != nullptr)
        *outVertices = m_ChunkVertices.data();
    if (outIndices != nullptr)
        *outIndices = m_ChunkIndices.data();
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(unsigned int actualVertices, unsigned int actualIndices)
{
    m_IsChunkInProgress = false;
    // Cleared first, so that each early return below leaves DrawChunk() with nothing to draw
    // instead of the previous chunk.
    m_ValidChunk = false;
    if (actualVertices > m_MaxVertices || actualIndices > m_MaxIndices)
    {
        ErrorString(Format("Dynamic chunk released with %u vertices and %u indices, but room for %u and %u was asked for; it is not drawn", actualVertices, actualIndices, m_MaxVertices, m_MaxIndices));
        return;
    }
    // A maximum of 0 indices marks a chunk drawn without them. So 4 vertices with 0 of 6 indices
    // are dropped, while 4 vertices with 0 of 0 indices go on.
    if (actualVertices == 0 || (actualIndices == 0 && m_MaxIndices != 0))
        return;
    m_ValidChunk = true;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    // Only the part that was filled is sent: room for 100 vertices with 4 released at 12 bytes
    // each makes 48 bytes.
    const size_t vertexBytes = (size_t)actualVertices * m_LastChunkStride;
    if (!m_Client.IsSerializing())
    {
        DynamicVBO& real = m_Client.GetRealDevice()->GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        // The real buffer is asked for the released counts, not the larger maximum, as the final
        // size is known by now.
        if (!real.GetChunk(m_LastChunkShaderChannelMask, actualVertices, actualIndices, m_LastRenderMode, &vertices, &indices))
        {
            // The real buffer has no new chunk, so a DrawChunk() that follows must do nothing.
            m_ValidChunk = false;
            return;
        }
        memcpy(vertices, m_ChunkVertices.data(), vertexBytes);
        if (actualIndices != 0)
            memcpy(indices, m_ChunkIndices.data(), (size_t)actualIndices * sizeof(uint16_t));
        real.ReleaseChunk(actualVertices, actualIndices);
        return;
    }
    ThreadedStreamBuffer& stream = *m_Client.GetCommandQueue();
    stream.WriteValueType<uint32_t>(kGfxCmd_DynamicVBO_ReleaseChunk);
    // Stride and counts precede the data, so the reader can work out both blocks: 4 vertices of 12
    // bytes and 6 indices are 48 and 12 bytes. A count of 0 indices means that no second block
    // follows.
    stream.WriteValueType(GfxCmdDynamicVBOChunk { m_LastChunkShaderChannelMask, m_LastChunkStride, actualVertices, actualIndices, (int32_t)m_LastRenderMode });
    Stream(stream, m_ChunkVertices.data(), vertexBytes);
    if (actualIndices != 0)
        Stream(stream, m_ChunkIndices.data(), (size_t)actualIndices * sizeof(uint16_t));
    Submit(stream);
}

// The chunk stays valid after a draw, so it can be drawn again with other channels until the next
// ReleaseChunk().
void ThreadedDynamicVBO::DrawChunk(const ChannelAssigns& channels)
{
    if (!m_ValidChunk)
        return;
    m_Client.BeforeDrawCall(false);
    if (!m_Client.IsSerializing())
    {
        m_Client.GetRealDevice()->GetDynamicVBO().DrawChunk(channels);
        return;
    }
    ThreadedStreamBuffer& stream = *m_Client.GetCommandQueue();
    GfxCmdChannelAssigns record;
    memcpy(&record, &channels, sizeof(record));
    stream.WriteValueType<uint32_t>(kGfxCmd_DynamicVBO_DrawChunk);
    stream.WriteValueType(record);
    Submit(stream);
}
