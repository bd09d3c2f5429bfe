// The room a 2D collider's build needs for the points of one line or path: on the stack while it
// is small, from the temporary allocator beyond that, released when the build ends.
#pragma once

#include <cstddef>

struct b2Vec2;
class Object;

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
