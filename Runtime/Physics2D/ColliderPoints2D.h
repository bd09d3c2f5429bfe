// The points of a 2D collider's line or path on their way into Box2D: the room a build needs for
// them (on the stack while small, from the temporary allocator beyond that, released when the
// build ends), and their scaling, carrying into the body's frame, screening and welding.
#pragma once

#include <cstddef>

class Matrix4x4f;
class Object;
class Vector2f;
struct b2Vec2;

// The points scaled component-wise, carried by the matrix into the body's frame and each dropped
// when it lies within the weld distance (squared) of the last one kept: neighbours only, the last
// point is not compared with the first. 0 when any carried point is not finite or lies more than
// 1000000 units from the body's origin, which Box2D cannot take.
size_t TransformColliderPoints2D(const Vector2f* points, size_t count, const Matrix4x4f& matrix, const Vector2f& scale, float weldDistanceSquared, b2Vec2* out);

class PointBuffer2D
{
public:
    // What the stack holds, the alignment slack counted in.
    static constexpr size_t kStackBytes = 1999;

    PointBuffer2D() = default;
    ~PointBuffer2D();
    PointBuffer2D(const PointBuffer2D&) = delete;
    PointBuffer2D& operator=(const PointBuffer2D&) = delete;

    // Room for count points, slack bytes of alignment counted against the stack; null, with an
    // error naming the owner, when the size does not fit in memory's range or memory runs out.
    b2Vec2* Reserve(size_t count, size_t slack, const Object* owner);
    bool IsOnStack() const { return m_Heap == nullptr; }

private:
    void Release();

    alignas(16) unsigned char m_Stack[kStackBytes];
    void* m_Heap = nullptr;
};
