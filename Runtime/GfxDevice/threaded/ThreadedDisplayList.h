// ThreadedDisplayList: a recorded block of graphics commands that the worker replays from a
// read-only stream, kept alive by a reference count that the main thread and the worker both
// change. The block always ends in the list's end command.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

class ThreadedStreamBuffer;

class ThreadedDisplayList
{
public:
    // Copies the recorded commands; the caller holds the first reference.
    ThreadedDisplayList(const void* data, size_t size);

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    // Deletes the list when the last reference goes.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Reads the values the list's patches need from the stream that called it. A list without
    // patches reads nothing.
    void Patch(ThreadedStreamBuffer& stream);

    const void* GetData() const { return m_Data.data(); }
    size_t GetSize() const { return m_Data.size(); }

    // Through Release only, so that no reference outlives the list.
    ~ThreadedDisplayList() = default;

private:
    std::atomic<int> m_RefCount { 1 };
    dynamic_array<uint8_t> m_Data;
};
