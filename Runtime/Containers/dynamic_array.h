// dynamic_array: growable array with an element alignment and a memory label. The top bit of
// the capacity marks a buffer the array does not own (set by assign_external); such a buffer is
// never freed and is copied into an owned one before the array grows.
#pragma once

#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"

// Keeps its elements in one contiguous block whose slots past m_Size are unconstructed, so adding
// constructs in place and removing destroys. Members that add elements turn to grow for room, and
// grow calls reallocate when the block is too small or not owned. A reallocation moves the
// elements, so pointers, references and iterators taken earlier are dead afterwards. m_Label is
// swapped along with the block, because a block is freed under the label it was allocated with.
template<typename T, size_t Align = alignof(T)>
class dynamic_array
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef size_t size_type;

    // With a 64-bit size_t this is bit 63. An external buffer of 3 elements stores 3 with that bit
    // set: capacity() masks it off and answers 3, while owns_data() sees it and answers false.
    static constexpr size_t kExternalBit = (size_t)1 << (sizeof(size_t) * 8 - 1);

    dynamic_array() : m_Label(kMemDynamicArrayId, get_current_allocation_root_header_internal()) {}
    explicit dynamic_array(const MemLabelId& label) : m_Label(label) {}
    dynamic_array(size_t count, const MemLabelId& label) : m_Label(label) { resize_initialized(count); }
    dynamic_array(size_t count, const T& value, const MemLabelId& label) : m_Label(label) { resize_initialized(count, value); }
    dynamic_array(const dynamic_array& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }
    // Starts empty under the source's label and swaps, so the source is left empty and owning
    // nothing.
    dynamic_array(dynamic_array&& other) noexcept : m_Label(other.m_Label) { swap(other); }
    ~dynamic_array() { clear_dealloc(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            // Emptied before the swap, so the source receives an empty array together with this
            // array's former label.
            clear_dealloc();
            swap(other);
        }
        return *this;
    }

    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity & ~kExternalBit; }
    bool empty() const { return m_Size == 0; }
    bool owns_data() const { return (m_Capacity & kExternalBit) == 0; }
    const MemLabelId& get_memory_label() const { return m_Label; }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }
    T& operator[](size_t index) { return m_Data[index]; }
    const T& operator[](size_t index) const { return m_Data[index]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    void reserve(size_t count)
    {
        // Reserves exactly the count asked for, without doubling. An external buffer that is
        // already large enough is still replaced, by an owned one of the same capacity.
        if (count > capacity() || (!owns_data() && count > 0))
            reallocate(count > capacity() ? count : capacity());
    }

    void push_back(const T& value)
    {
        if (m_Size == capacity() || !owns_data())
        {
            T copy(value); // value may live inside the buffer that is about to move
            grow(m_Size + 1);
            new (m_Data + m_Size) T(std::move(copy));
        }
        else
            new (m_Data + m_Size) T(value);
        ++m_Size;
    }

    template<typename... Args>
    T& emplace_back(Args&&... args)
    {
        grow(m_Size + 1);
        T* slot = new (m_Data + m_Size) T(std::forward<Args>(args)...);
        ++m_Size;
        return *slot;
    }

    // Needs a non-empty array: at size 0 the decrement would wrap.
    void pop_back() { m_Data[--m_Size].~T(); }

    // Grows without constructing: only for element types that need no construction.
    void resize_uninitialized(size_t count)
    {
        static_assert(std::is_trivially_copyable<T>::value, "resize_uninitialized needs trivially copyable elements");
        grow(count);
        m_Size = count;
    }

    void resize_initialized(size_t count, const T& value = T())
    {
        if (count < m_Size)
        {
            destroy_range(m_Data + count, m_Data + m_Size);
            m_Size = count;
            return;
        }
        grow(count);
        // m_Size still holds the old count here, so only the added slots are constructed.
        for (size_t i = m_Size; i < count; ++i)
            new (m_Data + i) T(value);
        m_Size = count;
    }

    template<typename Iterator>
    void assign(Iterator first, Iterator last)
    {
        // An owned block is kept for reuse. An external one is let go, so grow allocates afresh
        // instead of the new elements landing in foreign memory.
        clear();
        size_t count = (size_t)std::distance(first, last);
        grow(count);
        for (size_t i = 0; first != last; ++first, ++i)
            new (m_Data + i) T(*first);
        m_Size = count;
    }

    // Uses memory the array does not own; it is copied before the array changes its size.
    void assign_external(T* first, T* last)
    {
        // Has to come first, since m_Data is the only record of the owned block that must be
        // freed.
        clear_dealloc();
        m_Data = first;
        m_Size = (size_t)(last - first);
        m_Capacity = m_Size | kExternalBit;
    }

    iterator insert(iterator where, const T& value)
    {
        // Kept as an index because grow may move the block and leave the iterator dangling.
        size_t index = (size_t)(where - m_Data);
        // Copied up front because value may refer to an element that the growth or the shift below
        // moves.
        T copy(value);
        grow(m_Size + 1);
        if (index == m_Size)
            new (m_Data + m_Size) T(std::move(copy));
        else
        {
            // The slot past the end is raw memory, so it is constructed, while the others are
            // assigned from the back. Inserting x at 1 into a b c constructs c in slot 3, assigns
            // b to slot 2 and then x to slot 1.
            new (m_Data + m_Size) T(std::move(m_Data[m_Size - 1]));
            for (size_t i = m_Size - 1; i > index; --i)
                m_Data[i] = std::move(m_Data[i - 1]);
            m_Data[index] = std::move(copy);
        }
        ++m_Size;
        return m_Data + index;
    }

    iterator erase(iterator where) { return erase(where, where + 1); }
    iterator erase(iterator first, iterator last)
    {
        size_t index = (size_t)(first - m_Data);
        size_t count = (size_t)(last - first);
        // A range past the end erases only what is there, so the size never wraps.
        if (index >= m_Size)
            return end();
        if (count > m_Size - index)
            count = m_Size - index;
        if (count == 0)
            return first;
        // The shift writes into the buffer, so an external one is first replaced by an owned copy.
        // The first iterator then points into the old buffer, hence the use of index below.
        if (!owns_data())
            reallocate(capacity());
        // Erasing 2 elements at index 1 of 6 moves elements 3, 4 and 5 into slots 1, 2 and 3, then
        // destroys slots 4 and 5 and leaves a size of 4.
        T* from = m_Data + index;
        for (size_t i = index + count; i < m_Size; ++i, ++from)
            *from = std::move(m_Data[i]);
        destroy_range(m_Data + m_Size - count, m_Data + m_Size);
        m_Size -= count;
        return m_Data + index;
    }

    void clear()
    {
        // External elements are only forgotten, not destroyed. Zeroing the capacity also drops the
        // external bit.
        if (!owns_data())
        {
            m_Data = nullptr;
            m_Capacity = 0;
        }
        else
            destroy_range(m_Data, m_Data + m_Size);
        m_Size = 0;
    }

    void clear_dealloc()
    {
        clear();
        // clear has already nulled an external pointer, so only an owned block gets here.
        if (m_Data != nullptr)
            free_alloc_internal(m_Data, m_Label);
        m_Data = nullptr;
        m_Capacity = 0;
    }

    void shrink_to_fit()
    {
        // For an empty array this reallocates to 0, which frees the block and leaves a null
        // pointer.
        if (owns_data() && m_Size < capacity())
            reallocate(m_Size);
    }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
        std::swap(m_Label, other.m_Label);
    }

private:
    static void destroy_range(T* first, T* last)
    {
        if (!std::is_trivially_destructible<T>::value)
            for (; first != last; ++first)
                first->~T();
    }

    void grow(size_t count)
    {
        if (count <= capacity() && owns_data())
            return;
        size_t doubled = capacity() * 2;
        // From empty, single pushes give capacities 1, 2, 4, 8. A request for 10 at capacity 4
        // gets 10, as doubling gives only 8; one push onto an external buffer of 3 gets 6.
        reallocate(count > doubled ? count : (doubled == 0 ? count : doubled));
    }

    void reallocate(size_t newCapacity)
    {
        T* newData = nullptr;
        if (newCapacity > 0)
            newData = static_cast<T*>(malloc_internal(newCapacity * sizeof(T), (int)Align, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        if (newCapacity > 0 && newData == nullptr)
            return;
        size_t kept = m_Size < newCapacity ? m_Size : newCapacity;
        if (std::is_trivially_copyable<T>::value)
        {
            // Skipped for an empty array, whose m_Data may be null: memcpy does not accept null
            // even for zero bytes.
            if (kept > 0)
                memcpy((void*)newData, (const void*)m_Data, kept * sizeof(T));
        }
        else
        {
            for (size_t i = 0; i < kept; ++i)
                new (newData + i) T(std::move(m_Data[i]));
        }
        if (owns_data())
        {
            // Moved-from elements are still objects and need their destructors. An external buffer
            // is left to its owner.
            destroy_range(m_Data, m_Data + m_Size);
            if (m_Data != nullptr)
                free_alloc_internal(m_Data, m_Label);
        }
        m_Data = newData;
        m_Size = kept;
        // Stored without the external bit, so the array owns its buffer from here on.
        m_Capacity = newCapacity;
    }

    T* m_Data = nullptr;
    MemLabelId m_Label;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};
