// The occlusion kit's value types and caller-memory views: vectors, a world-to-clip matrix,
// index lists and gate-state vectors over memory the caller owns, and the box tests every
// query of the kit shares.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Umbra
{
struct Vector3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Vector3() = default;
    Vector3(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}
    float operator[](int axis) const { return axis == 0 ? x : (axis == 1 ? y : z); }
};

// A plane (x, y, z) . p + w, facing inward: a point is inside where the sum is not negative.
struct Vector4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    Vector4() = default;
    Vector4(float vx, float vy, float vz, float vw) : x(vx), y(vy), z(vz), w(vw) {}
};

struct Matrix4x4
{
    float m[16] = {};
};

// An index list the kit writes results into; the memory is the caller's.
class IndexList
{
public:
    IndexList() = default;
    IndexList(int32_t* buffer, int capacity, int size = 0)
        : m_Buffer(buffer), m_Capacity(capacity < 0 ? 0 : capacity), m_Size(size < 0 ? 0 : (size > m_Capacity ? m_Capacity : size)) {}

    int getSize() const { return m_Size; }
    // Clamped to the capacity.
    void setSize(int size) { m_Size = size < 0 ? 0 : (size > m_Capacity ? m_Capacity : size); }
    int getCapacity() const { return m_Capacity; }
    int32_t* getPtr() const { return m_Buffer; }

    // Appends while there is room; false when the list is full.
    bool pushBack(int32_t value)
    {
        if (m_Buffer == nullptr || m_Size >= m_Capacity)
            return false;
        m_Buffer[m_Size++] = value;
        return true;
    }

private:
    int32_t* m_Buffer = nullptr;
    int m_Capacity = 0;
    int m_Size = 0;
};

// One bit per gate over caller memory: bit (index mod 32) of 32-bit word (index / 32), set for
// an open gate. The caller sizes the memory with Tome::getGateStateSize and checks indices.
class GateStateVector
{
public:
    GateStateVector() = default;
    GateStateVector(void* buffer, size_t byteOffset = 0, bool clear = false, size_t clearBytes = 0);

    void setState(int index, bool open)
    {
        uint32_t& word = m_Words[index / 32];
        const uint32_t bit = 1u << (index % 32);
        word = open ? (word | bit) : (word & ~bit);
    }
    bool getState(int index) const { return (m_Words[index / 32] >> (index % 32) & 1u) != 0; }
    bool isValid() const { return m_Words != nullptr; }

private:
    uint32_t* m_Words = nullptr;
};

namespace detail
{
// A box by its corners; empty boxes never reach the kit (the loader refuses min > max).
struct Box
{
    Vector3 min;
    Vector3 max;
};

// Outside when the box lies wholly on the negative side of any plane.
bool IsBoxInsidePlanes(const Box& box, const Vector4* planes, int planeCount);
// Closed boxes: touching faces overlap.
bool BoxesOverlap(const Box& a, const Box& b);
bool BoxContainsPoint(const Box& box, const Vector3& point);
} // namespace detail
} // namespace Umbra
