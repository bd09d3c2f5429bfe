// The point room of the 2D colliders' builds, its size checked before anything is allocated, and
// the screening and welding of their points.
#include "Runtime/Physics2D/ColliderPoints2D.h"

#include <box2d/b2_math.h>

#include <cmath>
#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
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
    // Cleared so that a second Release, from Reserve or the destructor, does not free the block
    // twice.
    m_Heap = nullptr;
}

b2Vec2* PointBuffer2D::Reserve(size_t count, size_t slack, const Object* owner)
{
    // Room from an earlier Reserve ends here; pointers into it must not be used afterwards.
    Release();
    // Dividing the limit, rather than multiplying the count, keeps the check itself and the sums
    // below from wrapping.
    if (count > (SIZE_MAX - slack) / sizeof(b2Vec2))
    {
        ErrorStringObject(Format("A 2D collider of %zu points is too large to build; it builds nothing.", count), owner);
        return nullptr;
    }
    const size_t bytes = count * sizeof(b2Vec2);
    // Slack affects only this choice, not the heap size. With a slack of 15, 248 points need 1984
    // + 15 = 1999 bytes and stay on the stack; 249 go to the heap.
    if (bytes + slack <= kStackBytes)
        return reinterpret_cast<b2Vec2*>(m_Stack);
    m_Heap = malloc_internal(bytes, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (m_Heap == nullptr)
        ErrorStringObject(Format("There is no memory for the %zu points of a 2D collider; it builds nothing.", count), owner);
    return static_cast<b2Vec2*>(m_Heap);
}

size_t TransformColliderPoints2D(const Vector2f* points, size_t count, const Matrix4x4f& matrix, const Vector2f& scale, float weldDistanceSquared, b2Vec2* out)
{
    // 1000000 units, squared.
    const float farLimitSquared = 1e12f;
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f point = matrix.MultiplyPoint3(Vector3f(points[i].x * scale.x, points[i].y * scale.y, 0.0f));
        // One bad point rejects the whole set, even after others were written to out.
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z) || point.x * point.x + point.y * point.y + point.z * point.z > farLimitSquared)
            return 0;
        if (kept != 0)
        {
            // Measured from the last point kept, not the last one read, so a run of tiny steps is
            // not swallowed whole: with a weld distance of 1, points at 0, 0.6 and 1.2 keep 0 and
            // 1.2.
            const float dx = point.x - out[kept - 1].x, dy = point.y - out[kept - 1].y;
            if (dx * dx + dy * dy <= weldDistanceSquared)
                continue;
        }
        out[kept++].Set(point.x, point.y);
    }
    return kept;
}
