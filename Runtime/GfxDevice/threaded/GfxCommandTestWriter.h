// Test side of the graphics command stream: a writer that lays commands out as the client does
// (ids, records, buffer data inline or streamed, reply slots), so that tests can drive the
// worker without a client device.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

class GfxCommandTestWriter
{
public:
    // A recording writer puts every block inline, as a display list holds them.
    explicit GfxCommandTestWriter(ThreadedStreamBuffer& stream, bool recording = false) : m_Stream(stream), m_Recording(recording) {}

    void Command(int id) { m_Stream.WriteValueType<uint32_t>((uint32_t)id); }
    template<class T> void Value(const T& value) { m_Stream.WriteValueType(value); }
    void Bool(bool value) { Value<int32_t>(value ? 1 : 0); }
    // An inline array: one block aligned to 4, as the reader takes it.
    template<class T> void Array(const T* values, size_t count)
    {
        void* destination = m_Stream.GetWriteDataPointer((ThreadedStreamBuffer::size_type)(sizeof(T) * count), 4);
        if (destination != nullptr && count != 0)
            memcpy(destination, values, sizeof(T) * count);
    }
    // Bytes at the current position, not rounded.
    void Bytes(const void* data, size_t size)
    {
        void* destination = m_Stream.GetWriteDataPointer((ThreadedStreamBuffer::size_type)size, 1);
        if (destination != nullptr && size != 0)
            memcpy(destination, data, size);
    }
    void Streamed(const void* data, size_t size)
    {
        m_Stream.WriteStreamingData(data, (ThreadedStreamBuffer::size_type)size, GfxDeviceWorker::kStreamAlignment, GfxDeviceWorker::kStreamChunkSize);
    }
    // The client's rule: more than half the ring is streamed, the rest goes inline as one block.
    void BufferData(const void* data, size_t size)
    {
        if (!m_Recording && m_Stream.GetBufferSize() / 2 < size)
        {
            Streamed(data, size);
            return;
        }
        Submit();
        const size_t blockSize = (size + 3) & ~(size_t)3;
        uint8_t* block = static_cast<uint8_t*>(m_Stream.GetWriteDataPointer((ThreadedStreamBuffer::size_type)blockSize, 4));
        if (block != nullptr)
        {
            memcpy(block, data, size);
            memset(block + size, 0, blockSize - size);
        }
        Submit();
    }
    void Submit()
    {
        if (m_Stream.GetMode() == ThreadedStreamBuffer::kModeThreaded)
            m_Stream.WriteSubmitData();
    }

    // The client side of a reply: slots of maxChunk bytes until one comes back short.
    std::vector<uint8_t> ReadbackData(uint32_t maxChunk)
    {
        std::vector<uint8_t> reply;
        Value<uint32_t>(maxChunk);
        for (;;)
        {
            const size_t slotSize = sizeof(int32_t) + (((size_t)maxChunk + 3) & ~(size_t)3);
            uint8_t* slot = static_cast<uint8_t*>(m_Stream.GetWriteDataPointer((ThreadedStreamBuffer::size_type)slotSize, 4));
            std::atomic_ref<int32_t> count(*reinterpret_cast<int32_t*>(slot));
            count.store(-1, std::memory_order_relaxed);
            Submit();
            int32_t received;
            while ((received = count.load(std::memory_order_acquire)) == -1)
                ;
            if (received > 0 && (uint32_t)received <= maxChunk)
                reply.insert(reply.end(), slot + sizeof(int32_t), slot + sizeof(int32_t) + received);
            if (received < (int32_t)maxChunk)
                return reply;
        }
    }

    ThreadedStreamBuffer& GetStream() { return m_Stream; }

private:
    ThreadedStreamBuffer& m_Stream;
    bool m_Recording;
};
