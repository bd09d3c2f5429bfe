// ConstantString sharing and release. Holder counts change atomically, so copies may be made
// and released on any thread.
#include "Runtime/Containers/ConstantString.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/ConstantStringManager.h"

#include <atomic>
#include <cstring>

namespace
{
const uint32_t kRefCountMask = 0xFFFF;
const size_t kHeaderSize = sizeof(AllocatedStringHeader);

// A heap copy with one holder; answers the tagged word.
const char* CreateHeapCopy(const char* text, const MemLabelId& label)
{
    const size_t length = strlen(text);
    // Room for the header, the text and its terminator: "Self" takes 4 + 4 + 1 = 9 bytes. With the
    // block on a 16-byte boundary the characters start at offset 4, an even address, which leaves
    // the lowest bit free for the tag.
    char* block = static_cast<char*>(KORVA_MALLOC_ALIGNED(label, kHeaderSize + length + 1, 16));
    AllocatedStringHeader* header = reinterpret_cast<AllocatedStringHeader*>(block);
    // Has to come before SetLabel, which keeps the low 16 bits it finds and would otherwise keep
    // uninitialised memory as the count.
    header->bits = 1;
    SetLabel(*header, label);
    memcpy(block + kHeaderSize, text, length + 1);
    return block + kHeaderSize + 1;
}
}

void SetLabel(AllocatedStringHeader& header, const MemLabelId& label)
{
    // A plain read and write, not an atomic one, so it suits only a block that no other thread can
    // reach yet.
    header.bits = (header.bits & kRefCountMask) | (static_cast<uint32_t>(label.label) << 16);
}

MemLabelId GetLabel(const AllocatedStringHeader& header)
{
    return MemLabelId(static_cast<MemLabelIdentifier>(header.bits >> 16));
}

int GetRefCount(const AllocatedStringHeader& header)
{
    return static_cast<int>(std::atomic_ref<uint32_t>(const_cast<uint32_t&>(header.bits)).load() & kRefCountMask);
}

AllocatedStringHeader* ConstantString::GetHeader() const
{
    // Takes off the tag and then the header size. Meaningful only while owns_string() holds.
    return reinterpret_cast<AllocatedStringHeader*>(const_cast<char*>(m_Buffer - 1 - kHeaderSize));
}

const char* ConstantString::c_str() const
{
    if (m_Buffer == nullptr)
        return "";
    return owns_string() ? m_Buffer - 1 : m_Buffer;
}

bool ConstantString::operator==(const char* text) const
{
    return strcmp(c_str(), text) == 0;
}

void ConstantString::assign(const char* text, const MemLabelId& label)
{
    // The new value is made before the old is released: the text may be the old value's own.
    const ConstantStringManager* manager = GetConstantStringManagerPtr();
    const char* common = manager != nullptr ? manager->GetConstantString(text) : nullptr;
    const char* buffer = common != nullptr ? common : CreateHeapCopy(text, label);
    // Releases through m_Buffer, so it must run before the new word is stored.
    cleanup();
    m_Buffer = buffer;
}

void ConstantString::assign(const ConstantString& other)
{
    // Self-assignment and two holders of the same block end here with the count untouched.
    if (other.m_Buffer == m_Buffer)
        return;
    if (!other.owns_string())
    {
        // Table entries and null have no count, so copying the word is enough.
        cleanup();
        m_Buffer = other.m_Buffer;
        return;
    }

    std::atomic_ref<uint32_t> bits(other.GetHeader()->bits);
    uint32_t current = bits.load();
    for (;;)
    {
        if ((current & kRefCountMask) >= kMaxRefCount)
        {
            // A shared count would wrap to 0 and free the block under its other holders.
            const MemLabelId label = GetLabel(*other.GetHeader());
            const char* copy = CreateHeapCopy(other.c_str(), label);
            cleanup();
            m_Buffer = copy;
            return;
        }
        // Adds 1 to the whole word; below the limit this can't carry into the label bits. A failed
        // exchange reloads current, so the limit is tested again on the fresh count.
        if (bits.compare_exchange_weak(current, current + 1))
            break;
    }
    cleanup();
    m_Buffer = other.m_Buffer;
}

void ConstantString::create_empty()
{
    cleanup();
    const ConstantStringManager* manager = GetConstantStringManagerPtr();
    // Without a manager the empty string is a counted heap copy like any other text.
    m_Buffer = manager != nullptr ? manager->GetEmptyString() : CreateHeapCopy("", kMemString);
}

void ConstantString::cleanup()
{
    if (owns_string())
    {
        AllocatedStringHeader* header = GetHeader();
        std::atomic_ref<uint32_t> bits(header->bits);
        // Answers the word before the subtraction, so a count of 1 there marks the last holder,
        // and just one thread can see it.
        const uint32_t previous = bits.fetch_sub(1);
        if ((previous & kRefCountMask) == 1)
            KORVA_FREE(GetLabel(*header), header);
    }
    // Null has no tag bit, so a second cleanup, such as the destructor's after an explicit call,
    // releases nothing.
    m_Buffer = nullptr;
}
