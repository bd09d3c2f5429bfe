// PlaneColliderCache_dense_hashmap: surfaces found by earlier particle raycasts, remembered per
// spatial cell and direction of travel, so particles not traced this frame can still bounce.
// Included only where the cache is used, to keep sparsehash out of other headers.
#pragma once

#include <cstdint>

#include <sparsehash/dense_hash_map>

#include "Runtime/BaseClasses/InstanceIDHashMap.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"

struct PlaneData
{
    Plane plane;
    int32_t colliderInstanceID;
    int32_t rigidBodyOrColliderInstanceID;
};

struct PlaneColliderCacheKeyHash
{
    size_t operator()(uint64_t key) const { return (size_t)key; }
};

class PlaneColliderCache_dense_hashmap
    : public google::dense_hash_map<uint64_t, PlaneData, PlaneColliderCacheKeyHash, std::equal_to<uint64_t>, InstanceIDMapAllocator<std::pair<const uint64_t, PlaneData> > >
{
public:
    typedef google::dense_hash_map<uint64_t, PlaneData, PlaneColliderCacheKeyHash, std::equal_to<uint64_t>, InstanceIDMapAllocator<std::pair<const uint64_t, PlaneData> > > Base;

    // Past this many entries the cache starts over, so it neither grows without end nor keeps
    // the planes of colliders that have long moved.
    enum { kMaxEntries = 16384 };
    // Cells are never smaller than this, so a zero or negative cell size stays finite.
    static constexpr float kMinVoxelSize = 1e-4f;

    PlaneColliderCache_dense_hashmap();

    bool Find(const Vector3f& position, const Vector3f& direction, Plane& plane, int32_t& colliderInstanceID, int32_t& rigidBodyOrColliderInstanceID, float voxelSize) const;
    // True once the entry holds the plane and IDs; false when the key is one the map reserves.
    bool Replace(const Vector3f& position, const Vector3f& direction, const Plane& plane, int32_t colliderInstanceID, int32_t rigidBodyOrColliderInstanceID, float voxelSize);

    // The cell of a position: floor of x / v, y / 4v and z / v, saturated to the int32 range.
    static void CellOf(const Vector3f& position, float voxelSize, int32_t cell[3]);
    static uint64_t HashCell(const int32_t cell[3]);
    // 0 / 1 for +x / -x, 2 / 3 for y, 4 / 5 for z, by the largest component.
    static uint64_t DirectionClass(const Vector3f& direction);
    static uint64_t Key(const Vector3f& position, const Vector3f& direction, float voxelSize);
};
