// The point room of the 2D colliders' builds, its size checked before anything is allocated.
#include "Runtime/Physics2D/PointBuffer2D.h"

#include <box2d/b2_math.h>

#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

PointBuffer2D::~PointBuffer2D()
{
    Release();
}

void PointBuffer2D::Release()
{
    if (m_Heap != nullptr)
        KORVA_FREE(kMemTempAlloc, m_Heap);
    // Cleared so that a later Release, the destructor's included, does not free the block twice.
    m_Heap = nullptr;
}

b2Vec2* PointBuffer2D::Reserve(size_t count, size_t slack, const Object* owner)
{
    // A second Reserve gives up the first one's block, so only the points of the latest call may
    // be used.
    Release();
    // Dividing keeps the test itself from wrapping, and once it passes neither bytes nor bytes +
    // slack can wrap.
    if (count > (SIZE_MAX - slack) / sizeof(b2Vec2))
    {
        ErrorStringObject(Format("A 2D collider of %zu points is too large to build; it builds nothing.", count), owner);
        return nullptr;
    }
    const size_t bytes = count * sizeof(b2Vec2);
    // With a slack of 15, 248 points take 1984 + 15 = 1999 bytes and stay on the stack; 249 go to
    // the allocator.
    if (bytes + slack <= kStackBytes)
        return reinterpret_cast<b2Vec2*>(m_Stack);
    m_Heap = malloc_internal(bytes, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (m_Heap == nullptr)
        ErrorStringObject(Format("There is no memory for the %zu points of a 2D collider; it builds nothing.", count), owner);
    return static_cast<b2Vec2*>(m_Heap);
}
