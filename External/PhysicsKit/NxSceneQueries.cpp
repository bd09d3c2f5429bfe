// Scene queries: rays, sweeps and overlaps against a scene's shapes. The broad phase finds the
// library objects that the query's path or box reaches; each object stands for its kit shapes
// (an actor's body for its solid shapes, a trigger volume for its trigger), which are filtered
// by actor kind, group and flags and then tested one by one: rays by the shapes' exact entry
// points, sweeps by the library's convex casts over the part of the path near each shape,
// overlaps by the library's contact tests.
#include "External/PhysicsKit/NxScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxMeshRaycast.h"
#include "External/PhysicsKit/NxShape.h"

namespace
{
// Results handed to a report at a time.
const NxU32 kReportBatch = 64;
// How far a sweep starts before, and ends after, the stretch of its path near a shape: the
// library's convex casts are as precise as the stretch is short.
const float kSweepPad = 0.01f;

struct QueryFilter
{
    NxU32 shapesType;
    NxU32 activeGroups;
    // Rays and sweeps pass over shapes that disable raycasting.
    bool raycast;
    const NxActor* ignoredActor;
    // Only shapes that collide: no triggers, nothing whose collision is off.
    bool solidOnly;
};

bool Passes(const NxShape& shape, const QueryFilter& filter)
{
    const NxActor& actor = shape.getActor();
    if (&actor == filter.ignoredActor)
        return false;
    if ((filter.shapesType & (actor.isDynamic() ? (NxU32)NX_DYNAMIC_SHAPES : (NxU32)NX_STATIC_SHAPES)) == 0)
        return false;
    if (((filter.activeGroups >> (shape.getGroup() & 31)) & 1u) == 0)
        return false;
    if (filter.raycast && shape.getFlag(NX_SF_DISABLE_RAYCASTING))
        return false;
    if (filter.solidOnly && (shape.isTrigger() || shape.getFlag(NX_SF_DISABLE_COLLISION) || actor.readActorFlag(NX_AF_DISABLE_COLLISION)))
        return false;
    return true;
}

// Calls visit(shape) for each kit shape the library object stands for that passes the filter.
template<class Visit>
void ForEachShapeOf(const btCollisionObject* object, const QueryFilter& filter, Visit& visit)
{
    if (NxShape* trigger = TriggerShapeOfObject(object))
    {
        if (Passes(*trigger, filter))
            visit(*trigger);
        return;
    }
    NxActor* actor = ActorOfObject(object);
    if (actor == nullptr)
        return;
    for (NxU32 i = 0; i < actor->getNbShapes(); ++i)
    {
        NxShape& shape = *actor->getShapes()[i];
        if (shape.isSolid() && Passes(shape, filter))
            visit(shape);
    }
}

bool BoxesOverlap(const btVector3& min0, const btVector3& max0, const btVector3& min1, const btVector3& max1)
{
    return min0.x() <= max1.x() && max0.x() >= min1.x() && min0.y() <= max1.y() && max0.y() >= min1.y() && min0.z() <= max1.z() && max0.z() >= min1.z();
}

// The library objects whose broad-phase boxes meet a box, in the broad phase's order, and
// whether each box lies wholly inside it (its shapes' bounds then do too).
class BoxObjects : public btBroadphaseAabbCallback
{
public:
    struct Found
    {
        const btCollisionObject* object;
        bool inside;
    };

    BoxObjects(const btVector3& min, const btVector3& max) : m_Min(min), m_Max(max) {}

    bool process(const btBroadphaseProxy* proxy) override
    {
        const bool inside = proxy->m_aabbMin.x() >= m_Min.x() && proxy->m_aabbMin.y() >= m_Min.y() && proxy->m_aabbMin.z() >= m_Min.z()
            && proxy->m_aabbMax.x() <= m_Max.x() && proxy->m_aabbMax.y() <= m_Max.y() && proxy->m_aabbMax.z() <= m_Max.z();
        objects.push_back(Found { static_cast<const btCollisionObject*>(proxy->m_clientObject), inside });
        return true;
    }

    NxKitArray<Found> objects;

private:
    btVector3 m_Min;
    btVector3 m_Max;
};

// Asks the memory system for the lines of an object that is about to be read.
template<class T>
void PrefetchObject(const T* object)
{
    const char* bytes = reinterpret_cast<const char*>(object);
    for (size_t offset = 0; offset < sizeof(T); offset += 64)
        __builtin_prefetch(bytes + offset);
}

// The shapes whose broad-phase boxes, grown by the extents, a segment crosses.
template<class Visit>
class PathCandidates : public btBroadphaseRayCallback
{
public:
    PathCandidates(const btVector3& from, const btVector3& to, const QueryFilter& filter, Visit& visit) : m_Filter(filter), m_Visit(visit)
    {
        const btVector3 path = to - from;
        const btVector3 direction = path.normalized();
        for (int axis = 0; axis < 3; ++axis)
        {
            m_rayDirectionInverse[axis] = direction[axis] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0.0f;
        }
        m_lambda_max = direction.dot(path);
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        if (m_Done)
            return false;
        auto onPath = [this](NxShape& shape) {
            if (!m_Done && !m_Visit(shape))
                m_Done = true;
        };
        ForEachShapeOf(static_cast<const btCollisionObject*>(proxy->m_clientObject), m_Filter, onPath);
        return !m_Done;
    }

private:
    const QueryFilter& m_Filter;
    Visit& m_Visit;
    bool m_Done = false;
};

btTransform CapsulePose(const NxCapsule& capsule, float& height)
{
    const btVector3 p0 = ToBullet(capsule.p0);
    const btVector3 p1 = ToBullet(capsule.p1);
    const btVector3 axis = p1 - p0;
    height = axis.length();
    // The library's capsule lies along its Y axis.
    const btQuaternion rotation = height > 1e-6f ? shortestArcQuat(btVector3(0.0f, 1.0f, 0.0f), axis / height) : btQuaternion::getIdentity();
    return btTransform(rotation, (p0 + p1) * 0.5f);
}

bool IsUsableCapsule(const NxCapsule& capsule)
{
    return IsFiniteValue(capsule.p0) && IsFiniteValue(capsule.p1) && IsFiniteValue(capsule.radius) && capsule.radius >= 0.0f;
}

bool IsUsableSphere(const NxSphere& sphere)
{
    return IsFiniteValue(sphere.center) && IsFiniteValue(sphere.radius) && sphere.radius >= 0.0f;
}

// The library refuses volumes without size.
float UsableRadius(float radius)
{
    return std::max(radius, 1e-6f);
}

// The first touch of a convex cast against one shape, as a fraction of the cast's stretch.
struct FirstTouch : public btCollisionWorld::ConvexResultCallback
{
    explicit FirstTouch(const btTransform& shapePose) : m_ShapePose(shapePose) {}

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        if (found && result.m_hitFraction >= fraction)
            return fraction;
        found = true;
        fraction = result.m_hitFraction;
        normal = normalInWorldSpace ? result.m_hitNormalLocal : m_ShapePose.getBasis() * result.m_hitNormalLocal;
        point = result.m_hitPointLocal;
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : 0;
        m_closestHitFraction = fraction;
        return fraction;
    }

    btTransform m_ShapePose;
    bool found = false;
    float fraction = 1.0f;
    btVector3 normal;
    btVector3 point;
    int triangle = 0;
};

// The stretch of a sweep's path along which the volume may touch the shape: for a plane where
// the volume's box reaches below it, for other shapes where the boxes meet.
bool SweepStretch(const NxShape& shape, const btVector3& origin, const btVector3& direction, float length, const btVector3& volumeMin, const btVector3& volumeMax,
    float& start, float& end)
{
    if (shape.getType() == NX_SHAPE_PLANE)
    {
        const btTransform pose = ToBullet(shape.getGlobalPose());
        const btVector3 normal = pose.getBasis() * ToBullet(shape.getPlaneNormal()).normalized();
        const float distance = shape.getPlaneDistance() + normal.dot(pose.getOrigin());
        const btVector3 centre = (volumeMin + volumeMax) * 0.5f;
        const btVector3 half = (volumeMax - volumeMin) * 0.5f;
        const float reach = std::fabs(normal.x()) * half.x() + std::fabs(normal.y()) * half.y() + std::fabs(normal.z()) * half.z();
        const float height = normal.dot(origin + centre) - distance - reach;
        const float approach = normal.dot(direction);
        start = 0.0f;
        end = length;
        if (height <= 0.0f)
            return true;
        if (approach >= 0.0f)
            return false;
        start = height / -approach;
        return start <= length;
    }
    const NxBounds3 bounds = shape.getWorldBounds();
    return NxClipToBox(origin, direction, length, ToBullet(bounds.min) - volumeMax, ToBullet(bounds.max) - volumeMin, start, end);
}

// Hands results to a buffer (until it is full) or to a report in batches.
template<class T>
class EntityCollector
{
public:
    EntityCollector(NxU32 maxEntities, T* entities, NxUserEntityReport<T>* callback) : m_MaxEntities(maxEntities), m_Entities(entities), m_Callback(callback) {}

    // Whether to go on.
    bool add(const T& entity)
    {
        if (m_Entities != nullptr)
        {
            if (m_Count >= m_MaxEntities)
                return false;
            m_Entities[m_Count++] = entity;
            return m_Count < m_MaxEntities;
        }
        ++m_Count;
        m_Batch[m_Batched++] = entity;
        return m_Batched < kReportBatch || flush();
    }

    NxU32 finish()
    {
        if (m_Entities == nullptr)
            flush();
        return m_Count;
    }

private:
    bool flush()
    {
        const NxU32 batched = m_Batched;
        m_Batched = 0;
        return batched == 0 || m_Callback == nullptr || m_Callback->onEvent(batched, m_Batch);
    }

    NxU32 m_MaxEntities;
    T* m_Entities;
    NxUserEntityReport<T>* m_Callback;
    NxU32 m_Count = 0;
    T m_Batch[kReportBatch];
    NxU32 m_Batched = 0;
};
typedef EntityCollector<NxShape*> ShapeCollector;

// Hands sweep hits to a buffer or a report, the nearest alone or every one.
class SweepCollector : public NxUserEntityReport<NxSweepQueryHit>
{
public:
    SweepCollector(NxU32 flags, void* userData, NxU32 maxHits, NxSweepQueryHit* hits, NxUserEntityReport<NxSweepQueryHit>* callback)
        : m_AllHits((flags & NX_SF_ALL_HITS) != 0), m_UserData(userData), m_Every(m_AllHits ? maxHits : std::min<NxU32>(maxHits, 1), hits, callback)
    {
    }

    bool onEvent(NxU32, NxSweepQueryHit* hit) override
    {
        hit->userData = m_UserData;
        if (m_AllHits)
            return m_Every.add(*hit);
        if (!m_HasNearest || hit->t < m_Nearest.t)
            m_Nearest = *hit;
        m_HasNearest = true;
        return true;
    }

    NxU32 finish()
    {
        if (!m_AllHits && m_HasNearest)
            m_Every.add(m_Nearest);
        return m_Every.finish();
    }

private:
    bool m_AllHits;
    void* m_UserData;
    EntityCollector<NxSweepQueryHit> m_Every;
    bool m_HasNearest = false;
    NxSweepQueryHit m_Nearest;
};

QueryFilter RayFilter(NxShapesType shapesType, NxU32 activeGroups)
{
    return QueryFilter { (NxU32)shapesType, activeGroups, true, nullptr, false };
}

QueryFilter OverlapFilter(NxShapesType shapesType, NxU32 activeGroups)
{
    return QueryFilter { (NxU32)shapesType, activeGroups, false, nullptr, false };
}
}

// Calls visit(shape) for the shapes a ray may reach within the distance; visit answers whether
// to go on. False when the ray is not usable.
template<class Visit>
static bool ForEachShapeOnRay(btBroadphaseInterface& broadphase, const NxRay& ray, float maxDistance, const QueryFilter& filter, Visit& visit)
{
    if (!IsFiniteValue(ray.orig) || !IsFiniteValue(ray.dir) || !(maxDistance >= 0.0f))
        return false;
    const btVector3 origin = ToBullet(ray.orig);
    const float directionLength = ToBullet(ray.dir).length();
    if (!(directionLength > 1e-6f))
        return false;
    const btVector3 direction = ToBullet(ray.dir) / directionLength;
    // The broad phase needs a finite segment: the ray is cut to the scene's bounds.
    btVector3 sceneMin, sceneMax;
    broadphase.getBroadphaseAabb(sceneMin, sceneMax);
    const btVector3 grow(1.0f, 1.0f, 1.0f);
    float start, end;
    if (!NxClipToBox(origin, direction, std::min(maxDistance, NX_MAX_F32), sceneMin - grow, sceneMax + grow, start, end))
        return true;
    // A segment of no length has no direction for the broad phase.
    const btVector3 from = origin + direction * start;
    const btVector3 to = origin + direction * std::max(end, start + 1e-3f);
    PathCandidates<Visit> candidates(from, to, filter, visit);
    broadphase.rayTest(from, to, candidates);
    return true;
}

NxShape* NxScene::raycastClosestShape(const NxRay& worldRay, NxShapesType shapesType, NxRaycastHit& hit, NxU32 activeGroups, float maxDistance, NxU32 hintFlags,
    const NxGroupsMask*, NxShape**) const
{
    NxShape* nearest = nullptr;
    float reach = maxDistance;
    auto test = [&](NxShape& shape) {
        NxRaycastHit candidate;
        if (shape.raycast(worldRay, reach, hintFlags, candidate, false) && (nearest == nullptr || candidate.distance < reach))
        {
            hit = candidate;
            nearest = &shape;
            reach = candidate.distance;
        }
        return true;
    };
    ForEachShapeOnRay(*m_Broadphase, worldRay, maxDistance, RayFilter(shapesType, activeGroups), test);
    return nearest;
}

NxShape* NxScene::raycastClosestSolidShape(const NxRay& worldRay, NxU32 activeGroups, float maxDistance, const NxActor& ignoredActor, NxRaycastHit& hit) const
{
    NxShape* nearest = nullptr;
    float reach = maxDistance;
    auto test = [&](NxShape& shape) {
        NxRaycastHit candidate;
        if (shape.raycast(worldRay, reach, NX_RAYCAST_SHAPE, candidate, false) && (nearest == nullptr || candidate.distance < reach))
        {
            hit = candidate;
            nearest = &shape;
            reach = candidate.distance;
        }
        return true;
    };
    ForEachShapeOnRay(*m_Broadphase, worldRay, maxDistance, QueryFilter { (NxU32)NX_ALL_SHAPES, activeGroups, true, &ignoredActor, true }, test);
    return nearest;
}

bool NxScene::raycastAnyShape(const NxRay& worldRay, NxShapesType shapesType, NxU32 activeGroups, float maxDistance, const NxGroupsMask*, NxShape**) const
{
    bool any = false;
    auto test = [&](NxShape& shape) {
        NxRaycastHit hit;
        any = shape.raycast(worldRay, maxDistance, NX_RAYCAST_SHAPE, hit, true);
        return !any;
    };
    ForEachShapeOnRay(*m_Broadphase, worldRay, maxDistance, RayFilter(shapesType, activeGroups), test);
    return any;
}

NxU32 NxScene::raycastAllShapes(const NxRay& worldRay, NxUserRaycastReport& report, NxShapesType shapesType, NxU32 activeGroups, float maxDistance,
    NxU32 hintFlags, const NxGroupsMask*) const
{
    NxU32 count = 0;
    auto test = [&](NxShape& shape) {
        NxRaycastHit hit;
        if (!shape.raycast(worldRay, maxDistance, hintFlags, hit, false))
            return true;
        ++count;
        return report.onHit(hit);
    };
    ForEachShapeOnRay(*m_Broadphase, worldRay, maxDistance, RayFilter(shapesType, activeGroups), test);
    return count;
}

void NxScene::sweepVolume(const btConvexShape& volume, const btTransform& pose, const NxVec3& motion, const SweepTarget& target, NxUserEntityReport<NxSweepQueryHit>& report) const
{
    const btVector3 path = ToBullet(motion);
    const float length = path.length();
    if (!IsFiniteValue(motion) || !(length > 1e-6f) || !std::isfinite(length))
        return;
    const btVector3 direction = path / length;
    // The volume's box about its own origin, which the broad phase adds to the boxes it crosses.
    btVector3 volumeMin, volumeMax;
    volume.getAabb(btTransform(pose.getBasis()), volumeMin, volumeMax);
    const btVector3 origin = pose.getOrigin();
    const QueryFilter filter { target.shapesType, target.activeGroups, true, target.ignoredActor, target.solidOnly };

    auto sweep = [&](NxShape& shape) {
        float start, end;
        if (!SweepStretch(shape, origin, direction, length, volumeMin, volumeMax, start, end))
            return true;
        start = std::max(0.0f, start - kSweepPad);
        end = std::min(length, end + kSweepPad);
        const btTransform shapePose = ToBullet(shape.getGlobalPose());
        const btTransform from(pose.getBasis(), origin + direction * start);
        const btTransform to(pose.getBasis(), origin + direction * std::max(end, start + 1e-4f));
        FirstTouch touch(shapePose);
        btCollisionWorld::objectQuerySingle(&volume, from, to, shape.getCollisionObject(), shape.getCollisionShape(), shapePose, touch, 0.0f);
        if (!touch.found)
            return true;
        NxSweepQueryHit hit;
        hit.t = std::clamp((start + touch.fraction * (to.getOrigin() - from.getOrigin()).length()) / length, 0.0f, 1.0f);
        hit.hitShape = &shape;
        hit.sweepShape = nullptr;
        hit.userData = nullptr;
        hit.internalFaceID = (NxU32)touch.triangle;
        hit.faceID = (NxU32)touch.triangle;
        hit.point = FromBullet(touch.point);
        // Out of the shape, against the motion.
        btVector3 normal = touch.normal.length2() > 1e-12f ? touch.normal.normalized() : -direction;
        if (normal.dot(direction) > 0.0f)
            normal = -normal;
        hit.normal = FromBullet(normal);
        return report.onEvent(1, &hit);
    };
    PathCandidates<decltype(sweep)> candidates(origin, origin + path, filter, sweep);
    m_Broadphase->rayTest(origin, origin + path, candidates, volumeMin, volumeMax);
}

NxU32 NxScene::linearCapsuleSweep(const NxCapsule& worldCapsule, const NxVec3& motion, NxU32 flags, void* userData, NxU32 maxHits, NxSweepQueryHit* hits,
    NxUserEntityReport<NxSweepQueryHit>* callback, NxU32 activeGroups, const NxGroupsMask*) const
{
    if (!IsUsableCapsule(worldCapsule))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxScene::linearCapsuleSweep: the capsule must be finite with a radius not below 0");
        return 0;
    }
    float height;
    const btTransform pose = CapsulePose(worldCapsule, height);
    btCapsuleShape capsule(UsableRadius(worldCapsule.radius), height);
    SweepCollector collector(flags, userData, maxHits, hits, callback);
    sweepVolume(capsule, pose, motion, SweepTarget { flags & (NxU32)NX_ALL_SHAPES, activeGroups, nullptr, false }, collector);
    return collector.finish();
}

NxU32 NxScene::linearSphereSweep(const NxSphere& worldSphere, const NxVec3& motion, NxU32 flags, void* userData, NxU32 maxHits, NxSweepQueryHit* hits,
    NxUserEntityReport<NxSweepQueryHit>* callback, NxU32 activeGroups, const NxGroupsMask*) const
{
    if (!IsUsableSphere(worldSphere))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxScene::linearSphereSweep: the sphere must be finite with a radius not below 0");
        return 0;
    }
    btSphereShape sphere(UsableRadius(worldSphere.radius));
    SweepCollector collector(flags, userData, maxHits, hits, callback);
    sweepVolume(sphere, btTransform(btQuaternion::getIdentity(), ToBullet(worldSphere.center)), motion,
        SweepTarget { flags & (NxU32)NX_ALL_SHAPES, activeGroups, nullptr, false }, collector);
    return collector.finish();
}

NxU32 NxActor::linearSweep(const NxVec3& motion, NxU32 flags, void* userData, NxU32 maxHits, NxSweepQueryHit* hits, NxUserEntityReport<NxSweepQueryHit>* callback,
    const NxSweepCache*)
{
    // Each solid shape sweeps on its own; the actor's own shapes are never hit.
    SweepCollector collector(flags, userData, maxHits, hits, callback);
    for (NxShape* shape : m_Shapes)
    {
        if (!shape->isSolid() || !shape->getCollisionShape()->isConvex())
            continue;
        class BySweepShape : public NxUserEntityReport<NxSweepQueryHit>
        {
        public:
            BySweepShape(NxShape& sweepShape, NxUserEntityReport<NxSweepQueryHit>& next) : m_Shape(sweepShape), m_Next(next) {}
            bool onEvent(NxU32 count, NxSweepQueryHit* found) override
            {
                found->sweepShape = &m_Shape;
                return m_Next.onEvent(count, found);
            }

        private:
            NxShape& m_Shape;
            NxUserEntityReport<NxSweepQueryHit>& m_Next;
        } bySweepShape(*shape, collector);
        m_Scene.sweepVolume(*static_cast<const btConvexShape*>(shape->getCollisionShape()), ToBullet(shape->getGlobalPose()), motion,
            NxScene::SweepTarget { flags & (NxU32)NX_ALL_SHAPES, 0xFFFFFFFFu, this, false }, bySweepShape);
    }
    return collector.finish();
}

// Calls visit(shape) for the shapes whose bounds meet the box, in the broad phase's order;
// visit answers whether to go on. The objects are gathered first and read a few ahead of their
// turn: each one's shapes lie behind a chain of loads that would otherwise wait one by one.
template<class Visit>
static void ForEachShapeInBox(btBroadphaseInterface& broadphase, const btVector3& min, const btVector3& max, const QueryFilter& filter, Visit& visit)
{
    BoxObjects found(min, max);
    found.objects.reserve(256);
    broadphase.aabbTest(min, max, found);
    const size_t count = found.objects.size();
    const size_t kAhead = 8;
    for (size_t i = 0; i < std::min(count, kAhead); ++i)
        PrefetchObject(found.objects[i].object);
    bool done = false;
    bool inside = false;
    auto inBox = [&](NxShape& shape) {
        if (done)
            return;
        if (!inside)
        {
            const NxBounds3 bounds = shape.getWorldBounds();
            if (!BoxesOverlap(min, max, ToBullet(bounds.min), ToBullet(bounds.max)))
                return;
        }
        if (!visit(shape))
            done = true;
    };
    for (size_t i = 0; i < count && !done; ++i)
    {
        if (i + kAhead < count)
            PrefetchObject(found.objects[i + kAhead].object);
        // The actor and its first shape of an object already on its way.
        if (i + kAhead / 2 < count)
            if (const NxActor* actor = ActorOfObject(found.objects[i + kAhead / 2].object))
            {
                PrefetchObject(actor);
                if (actor->getNbShapes() != 0)
                    PrefetchObject(actor->getShapes()[0]);
            }
        inside = found.objects[i].inside;
        ForEachShapeOf(found.objects[i].object, filter, inBox);
    }
}

bool NxScene::checkOverlapSphere(const NxSphere& worldSphere, NxShapesType shapesType, NxU32 activeGroups, const NxGroupsMask*) const
{
    if (!IsUsableSphere(worldSphere))
        return false;
    bool any = false;
    auto test = [&](NxShape& shape) {
        any = shape.checkOverlapSphere(worldSphere);
        return !any;
    };
    const btVector3 reach(worldSphere.radius, worldSphere.radius, worldSphere.radius);
    ForEachShapeInBox(*m_Broadphase, ToBullet(worldSphere.center) - reach, ToBullet(worldSphere.center) + reach, OverlapFilter(shapesType, activeGroups), test);
    return any;
}

bool NxScene::checkOverlapCapsule(const NxCapsule& worldCapsule, NxShapesType shapesType, NxU32 activeGroups, const NxGroupsMask*) const
{
    if (!IsUsableCapsule(worldCapsule))
        return false;
    float height;
    const btTransform pose = CapsulePose(worldCapsule, height);
    btCapsuleShape capsule(UsableRadius(worldCapsule.radius), height);
    btVector3 min, max;
    capsule.getAabb(pose, min, max);
    bool any = false;
    auto test = [&](NxShape& shape) {
        any = shape.overlapsVolume(capsule, pose);
        return !any;
    };
    ForEachShapeInBox(*m_Broadphase, min, max, OverlapFilter(shapesType, activeGroups), test);
    return any;
}

NxU32 NxScene::overlapSphereShapes(const NxSphere& worldSphere, NxShapesType shapesType, NxU32 maxShapes, NxShape** shapes, NxUserEntityReport<NxShape*>* callback,
    NxU32 activeGroups, const NxGroupsMask*, bool accurateCollision) const
{
    if (!IsUsableSphere(worldSphere))
        return 0;
    const btVector3 centre = ToBullet(worldSphere.center);
    ShapeCollector collector(maxShapes, shapes, callback);
    auto test = [&](NxShape& shape) {
        if (accurateCollision)
            return !shape.checkOverlapSphere(worldSphere) || collector.add(&shape);
        // The sphere against the shape's bounds.
        const NxBounds3 bounds = shape.getWorldBounds();
        const btVector3 closest(std::clamp(centre.x(), bounds.min.x, bounds.max.x), std::clamp(centre.y(), bounds.min.y, bounds.max.y),
            std::clamp(centre.z(), bounds.min.z, bounds.max.z));
        return (closest - centre).length2() > worldSphere.radius * worldSphere.radius || collector.add(&shape);
    };
    const btVector3 reach(worldSphere.radius, worldSphere.radius, worldSphere.radius);
    ForEachShapeInBox(*m_Broadphase, centre - reach, centre + reach, OverlapFilter(shapesType, activeGroups), test);
    return collector.finish();
}

NxU32 NxScene::overlapAABBShapes(const NxBounds3& worldBounds, NxShapesType shapesType, NxU32 maxShapes, NxShape** shapes, NxUserEntityReport<NxShape*>* callback,
    NxU32 activeGroups, const NxGroupsMask*, bool accurateCollision) const
{
    if (!IsFiniteValue(worldBounds.min) || !IsFiniteValue(worldBounds.max))
        return 0;
    const btVector3 min = ToBullet(worldBounds.min);
    const btVector3 max = ToBullet(worldBounds.max);
    ShapeCollector collector(maxShapes, shapes, callback);
    btBoxShape box((max - min) * 0.5f);
    const btTransform boxPose(btQuaternion::getIdentity(), (min + max) * 0.5f);
    auto test = [&](NxShape& shape) { return (accurateCollision && !shape.overlapsVolume(box, boxPose)) || collector.add(&shape); };
    ForEachShapeInBox(*m_Broadphase, min, max, OverlapFilter(shapesType, activeGroups), test);
    return collector.finish();
}
