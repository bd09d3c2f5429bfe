// The plane cache of particle world collisions: keys from cells and direction classes.
#include "Runtime/Utilities/PlaneColliderCache.h"

#include <cmath>
#include <cstring>

#include "External/MurmurHash/MurmurHash2.h"

namespace
{
// Remembers the plane and collider IDs found for a region of space and a rough direction, so that
// nearby queries can share one result. Key turns the position into a cell, hashes the cell and
// mixes in the direction class; Find and Replace both go through it. Two key values serve the
// table as markers, so both methods turn them away before touching the table.
const uint64_t kCellHashSeed = 0xDEADBEEF186726FEull;

int32_t SaturatedFloor(float value)
{
    const float cell = std::floor(value);
    // Written as a negation so that NaN also ends up here. Converting a float outside the int32_t
    // range would be undefined, hence both limits.
    if (!(cell >= -2147483648.0f))
        return INT32_MIN;
    if (cell >= 2147483648.0f)
        return INT32_MAX;
    return (int32_t)cell;
}

uint64_t HashOfCell(int32_t x, int32_t y, int32_t z)
{
    const int32_t cell[3] = { x, y, z };
    return PlaneColliderCache_dense_hashmap::HashCell(cell);
}

bool IsReservedKey(uint64_t key, const PlaneColliderCache_dense_hashmap& cache)
{
    return key == cache.empty_key() || key == cache.deleted_key();
}
}

PlaneColliderCache_dense_hashmap::PlaneColliderCache_dense_hashmap()
    : Base(32)
{
    // The empty marker has to be set before anything is inserted. Direction class 0 leaves a hash
    // unchanged, so cell (0, 0, 0) with class 0 yields the deleted marker and is never cached.
    set_empty_key(HashOfCell(INT32_MIN, INT32_MIN, INT32_MIN));
    set_deleted_key(HashOfCell(0, 0, 0));
}

void PlaneColliderCache_dense_hashmap::CellOf(const Vector3f& position, float voxelSize, int32_t cell[3])
{
    // A size at or below the minimum, or NaN, is replaced by kMinVoxelSize.
    const float size = voxelSize > kMinVoxelSize ? voxelSize : kMinVoxelSize;
    cell[0] = SaturatedFloor(position.x / size);
    // Cells are four times as tall in y: with size 1, a coordinate of 7.9 falls in cell 7 along x
    // but in cell 1 along y.
    cell[1] = SaturatedFloor(position.y / (4.0f * size));
    cell[2] = SaturatedFloor(position.z / size);
}

uint64_t PlaneColliderCache_dense_hashmap::HashCell(const int32_t cell[3])
{
    // The twelve bytes little-endian, whatever the machine.
    unsigned char bytes[12];
    for (int axis = 0; axis < 3; ++axis)
        for (int b = 0; b < 4; ++b)
            bytes[axis * 4 + b] = (unsigned char)(((uint32_t)cell[axis] >> (8 * b)) & 0xFFu);
    return MurmurHash64A(bytes, sizeof(bytes), kCellHashSeed);
}

uint64_t PlaneColliderCache_dense_hashmap::DirectionClass(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    // Ties go to x, then y, and length plays no part. A zero vector gives class 1.
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

uint64_t PlaneColliderCache_dense_hashmap::Key(const Vector3f& position, const Vector3f& direction, float voxelSize)
{
    int32_t cell[3];
    CellOf(position, voxelSize, cell);
    // Classes 0 to 5 alter just the low three bits, so the six keys of one cell differ. The voxel
    // size is not recorded: x = 3 at size 1 and x = 6 at size 2 are both cell 3, so Find needs the
    // size given to Replace.
    return HashCell(cell) ^ DirectionClass(direction);
}

// On a miss the three output arguments are left untouched.
bool PlaneColliderCache_dense_hashmap::Find(const Vector3f& position, const Vector3f& direction, Plane& plane, int32_t& colliderInstanceID, int32_t& rigidBodyOrColliderInstanceID, float voxelSize) const
{
    const uint64_t key = Key(position, direction, voxelSize);
    if (IsReservedKey(key, *this))
        return false;
    const const_iterator found = find(key);
    if (found == end())
        return false;
    plane = found->second.plane;
    colliderInstanceID = found->second.colliderInstanceID;
    rigidBodyOrColliderInstanceID = found->second.rigidBodyOrColliderInstanceID;
    return true;
}

bool PlaneColliderCache_dense_hashmap::Replace(const Vector3f& position, const Vector3f& direction, const Plane& plane, int32_t colliderInstanceID, int32_t rigidBodyOrColliderInstanceID, float voxelSize)
{
    const uint64_t key = Key(position, direction, voxelSize);
    if (IsReservedKey(key, *this))
        return false;
    // A full table is emptied as a whole before a new key goes in. Overwriting a key already
    // present adds nothing, so it keeps the other entries.
    if (size() >= (size_t)kMaxEntries && find(key) == end())
        clear();
    PlaneData& entry = (*this)[key];
    entry.plane = plane;
    entry.colliderInstanceID = colliderInstanceID;
    entry.rigidBodyOrColliderInstanceID = rigidBodyOrColliderInstanceID;
    return true;
}
