// The physics kit's query values: the volumes that scene queries take (spheres, segments,
// capsules), which shapes a query looks at, the hit of a sweep and the reports that receive
// query results one by one or in batches.
#pragma once

#include "External/PhysicsKit/NxFoundation.h"

class NxShape;
struct NxRaycastHit;

// The largest finite float: the distance of a ray that has no end.
const float NX_MAX_F32 = 3.40282347e+38f;

// Which actors' shapes a query looks at.
enum NxShapesType
{
    NX_STATIC_SHAPES = 1 << 0,
    NX_DYNAMIC_SHAPES = 1 << 1,
    NX_ALL_SHAPES = NX_STATIC_SHAPES | NX_DYNAMIC_SHAPES
};

// What a raycast is asked to fill; the kit fills every field of its hits whatever is asked.
enum NxRaycastBit
{
    NX_RAYCAST_SHAPE = 1 << 0,
    NX_RAYCAST_IMPACT = 1 << 1,
    NX_RAYCAST_NORMAL = 1 << 2,
    NX_RAYCAST_FACE_INDEX = 1 << 3,
    NX_RAYCAST_DISTANCE = 1 << 4,
    NX_RAYCAST_UV = 1 << 5,
    NX_RAYCAST_FACE_NORMAL = 1 << 6,
    NX_RAYCAST_MATERIAL = 1 << 7
};

// Sweep flags: which shapes a sweep hits, and whether it reports every hit or the nearest.
enum NxSweepFlags
{
    NX_SF_STATICS = 1 << 0,
    NX_SF_DYNAMICS = 1 << 1,
    NX_SF_ASYNC = 1 << 2,
    NX_SF_ALL_HITS = 1 << 3
};

struct NxSphere
{
    NxSphere() : center(0.0f, 0.0f, 0.0f), radius(0.0f) {}
    NxSphere(const NxVec3& sphereCenter, float sphereRadius) : center(sphereCenter), radius(sphereRadius) {}

    NxVec3 center;
    float radius;
};

struct NxSegment
{
    NxSegment() : p0(0.0f, 0.0f, 0.0f), p1(0.0f, 0.0f, 0.0f) {}
    NxSegment(const NxVec3& start, const NxVec3& end) : p0(start), p1(end) {}

    NxVec3 p0;
    NxVec3 p1;
};

// Every point within the radius of the segment.
struct NxCapsule : NxSegment
{
    NxCapsule() : radius(0.0f) {}
    NxCapsule(const NxSegment& segment, float capsuleRadius) : NxSegment(segment), radius(capsuleRadius) {}

    float radius;
};

struct NxSweepQueryHit
{
    // Where along the motion the swept volume first touches the shape: 0 at the start, 1 at the end.
    float t;
    NxShape* hitShape;
    // The actor's shape that touched, for an actor's sweep; null for a volume's.
    NxShape* sweepShape;
    void* userData;
    NxU32 internalFaceID;
    NxU32 faceID;
    NxVec3 point;
    // Out of the hit shape, against the motion.
    NxVec3 normal;
};

class NxUserRaycastReport
{
public:
    virtual ~NxUserRaycastReport() = default;
    // Answering false ends the query.
    virtual bool onHit(const NxRaycastHit& hit) = 0;
};

template<class T>
class NxUserEntityReport
{
public:
    virtual ~NxUserEntityReport() = default;
    // A batch of results; answering false ends the query.
    virtual bool onEvent(NxU32 count, T* entities) = 0;
};
