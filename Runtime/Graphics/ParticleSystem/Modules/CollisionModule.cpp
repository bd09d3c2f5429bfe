// The collision module: plane and world collisions after each simulation step, their response
// and the events they record.
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"

#include <algorithm>
#include <cfloat>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Utilities/PlaneColliderCache.h"

namespace
{
// One record per particle, at the particle's own index, so a particle that changes slots must take
// its record with it.
struct CollisionRecord
{
    // Held in simulation space, whichever pass fills it. A d of FLT_MAX marks no contact.
    Plane plane;
    // The surface came from a ray along this step's exact path.
    bool exactHit;
    // 0 after the plane pass, which keeps such contacts out of the collision events. The world
    // passes start from -1 instead.
    int32_t colliderInstanceID;
    int32_t rigidBodyOrColliderInstanceID;
};

// The settings of one Update call, fixed before the passes run. Two are stored inverted:
// bounceFactor is 1 - bounce and dampenFactor is 1 - dampen, so bounce 1 with dampen 0 gives 0 and
// 1, a full mirror reflection.
struct ParticleSystemCollisionParameters
{
    float bounceFactor;
    float energyLossOnCollision;
    float minKillSpeedSqr;
    float particleRadius;
    float dampenFactor;
    PlaneColliderCache_dense_hashmap* planeCache;
    IRaycast* raycaster;
    int64_t rayBudget;
    uint64_t nextParticleToTrace;
    float voxelSize;
};

// Owns the temporary record array, hence no copying: two owners would free it twice. The three
// counters also tell Update whether a pass produced anything; when all are zero, records may still
// be null.
struct CollisionInfo
{
    uint64_t numRaysCast = 0;
    uint64_t numFromCache = 0;
    uint64_t numPlaneContacts = 0;
    CollisionRecord* records = nullptr;

    CollisionInfo() = default;
    CollisionInfo(const CollisionInfo&) = delete;
    CollisionInfo& operator=(const CollisionInfo&) = delete;
    ~CollisionInfo() { Free(); }

    // Leaves the memory uninitialized. Sized for the whole particle array, although entries below
    // the first index handled stay unwritten and must not be read.
    void Allocate(size_t count)
    {
        Free();
        if (count > 0)
            records = static_cast<CollisionRecord*>(KORVA_MALLOC_ALIGNED(kMemTempAlloc, sizeof(CollisionRecord) * count, 16));
    }
    void Free()
    {
        if (records != nullptr)
            KORVA_FREE(kMemTempAlloc, records);
        records = nullptr;
    }
};

// World hit points are lifted this far off the surface along its normal.
const float kWorldHitOffset = 1e-5f;

// Must run before a pass looks for a contact, since the passes write a plane only when they find
// one.
void ResetRecord(CollisionRecord& record, bool exactHit, int32_t id)
{
    record.plane = Plane(Vector3f::zero, FLT_MAX);
    record.exactHit = exactHit;
    record.colliderInstanceID = id;
    record.rigidBodyOrColliderInstanceID = id;
}

// Works the start of the step back from its end, so positions must already have been moved by the
// full velocity. With position 3, total velocity 2 and dt 0.5, the particle came from 2.
Vector3f PreviousPosition(const ParticleSystemParticles& particles, size_t i, float dt)
{
    return particles.position[i] - (particles.velocity[i] + particles.animatedVelocity[i]) * dt;
}

// Gives each particle the first cached plane, in slot order, that lies within its radius. Later
// planes are not tried, so a particle in a corner responds to one plane per step.
void PlaneCollision(const ParticleSystemState& state, const ParticleSystemCollisionParameters& params, const ParticleSystemParticles& particles, CollisionInfo& info, size_t first)
{
    const size_t count = particles.array_size();
    info.Allocate(count);
    for (size_t i = first; i < count; ++i)
    {
        CollisionRecord& record = info.records[i];
        ResetRecord(record, false, 0);
        for (int p = 0; p < state.numCachedCollisionData; ++p)
        {
            const Plane& plane = state.cachedCollisionData[p];
            // The distance is signed, so a particle far behind the plane counts as touching too,
            // and a fast one cannot slip through between two steps.
            if (plane.GetDistanceToPoint(particles.position[i]) <= params.particleRadius)
            {
                record.plane = plane;
                ++info.numPlaneContacts;
                break;
            }
        }
    }
}

// Fills the records of particles that get no ray this step with planes remembered from earlier
// traces. These are guesses about the path, so exactHit stays false and the response checks them
// against the real motion.
void ReadCache(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, const ParticleSystemCollisionParameters& params, const ParticleSystemParticles& particles, CollisionInfo& info, size_t from, size_t to, float dt)
{
    for (size_t i = from; i < to; ++i)
    {
        CollisionRecord& record = info.records[i];
        ResetRecord(record, false, -1);
        Vector3f previous = PreviousPosition(particles, i, dt);
        Vector3f position = particles.position[i];
        // Lookups use world-space segments, as the stores in WorldCollision do. The plane that
        // comes back is in simulation space, as it was stored, and needs no conversion.
        if (readOnlyState.moveWithTransform)
        {
            previous = state.localToWorld.MultiplyPoint3(previous);
            position = state.localToWorld.MultiplyPoint3(position);
        }
        params.planeCache->Find(previous, position - previous, record.plane, record.colliderInstanceID, record.rigidBodyOrColliderInstanceID, params.voxelSize);
    }
}

// Without a cache, every particle from first on gets a ray along its exact path. With one, only
// the window [start, end) is traced and the rest read the cache. For first 0, count 100, start 40
// and budget 30, particles 40 to 69 are traced and 70 others use the cache.
void WorldCollision(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, const ParticleSystemCollisionParameters& params, const ParticleSystemParticles& particles, CollisionInfo& info, size_t first, float dt, uint32_t layerMask)
{
    const size_t count = particles.array_size();
    PlaneColliderCache_dense_hashmap* cache = params.planeCache;
    size_t start = first;
    size_t end = count;
    if (cache != nullptr)
    {
        start = (size_t)std::min<uint64_t>(params.nextParticleToTrace, count);
        // A spent budget gives an empty window, and all particles then rely on the cache.
        const uint64_t budget = params.rayBudget > 0 ? (uint64_t)params.rayBudget : 0;
        end = (size_t)std::min<uint64_t>(count, start + budget);
    }
    info.Allocate(count);
    info.numRaysCast = end - start;
    info.numFromCache = (count - end) + (start - first);

    // Cached rays run four voxels, 2 units at the default size of 0.5, so one trace can serve
    // later steps and neighbouring particles as well.
    const float reach = std::max(4.0f * params.voxelSize, params.voxelSize);
    dynamic_array<BatchedRaycast> rays(kMemTempAlloc);
    rays.reserve(end - start);
    for (size_t i = start; i < end; ++i)
    {
        const Vector3f previous = PreviousPosition(particles, i, dt);
        Vector3f rayEnd = particles.position[i];
        // The longer ray may hit something the particle does not reach in this step, which is why
        // such a hit is not marked exact.
        if (cache != nullptr)
            rayEnd = previous + NormalizeRobust(particles.position[i] - previous) * reach;
        ResetRecord(info.records[i], cache == nullptr, -1);
        Vector3f from = previous;
        if (readOnlyState.moveWithTransform)
        {
            from = state.localToWorld.MultiplyPoint3(from);
            rayEnd = state.localToWorld.MultiplyPoint3(rayEnd);
        }
        // The ray carries its particle index because ray 0 belongs to particle start, not to
        // particle 0.
        rays.push_back(BatchedRaycast((uint32_t)i, from, rayEnd));
    }

    if (!rays.empty())
    {
        dynamic_array<BatchedRaycastResult> hits(kMemTempAlloc);
        hits.resize_uninitialized(rays.size());
        // The array is uninitialized beyond the reported hits, so the loop stops at that count and
        // stays within the array.
        const size_t hitCount = std::min(params.raycaster->BatchIntersect(rays, hits, layerMask, cache != nullptr), hits.size());
        for (size_t h = 0; h < hitCount; ++h)
        {
            const BatchedRaycastResult& result = hits[h];
            if (result.index >= rays.size())
                continue;
            const BatchedRaycast& ray = rays[result.index];
            Vector3f point = result.hitInfo.intersection;
            Vector3f normal = result.hitInfo.normal;
            // Rays were cast in world space; the record needs the surface in the space of the
            // particle positions.
            if (readOnlyState.moveWithTransform)
            {
                point = state.worldToLocal.MultiplyPoint3(point);
                normal = state.worldToLocal.MultiplyVector3(normal);
            }
            CollisionRecord& record = info.records[ray.userData];
            record.plane = Plane(normal, -Dot(point, normal));
            record.colliderInstanceID = result.hitInfo.colliderInstanceID;
            record.rigidBodyOrColliderInstanceID = result.hitInfo.rigidBodyOrColliderInstanceID;
            if (cache != nullptr)
                cache->Replace(ray.start, ray.end - ray.start, record.plane, record.colliderInstanceID, record.rigidBodyOrColliderInstanceID, params.voxelSize);
        }
    }

    // Read after tracing, so that untraced particles can pick up planes stored a moment ago.
    if (cache != nullptr)
    {
        ReadCache(readOnlyState, state, params, particles, info, first, start, dt);
        ReadCache(readOnlyState, state, params, particles, info, end, count, dt);
    }
}

// Mirrors the path beyond the hit point and the velocity in the same way: reflect, scale by A,
// then take the share w off the normal part. For a floor with normal (0, 1, 0), A 1 and w 0.5,
// velocity (1, -4, 0) reflects to (1, 4, 0) and ends as (1, 2, 0). A negative w, from a bounce
// above 1, adds speed.
void CalculateCollisionResponse(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, const ParticleSystemCollisionParameters& params, ParticleSystemParticles& particles, size_t i, const Vector3f& hitPoint, const Vector3f& n, const CollisionRecord& record, const Vector3f& velocity)
{
    const float A = params.dampenFactor;
    const float w = params.bounceFactor;
    const Vector3f r = particles.position[i] - hitPoint;
    const Vector3f reflected = (r - 2.0f * Dot(n, r) * n) * A;
    particles.position[i] = reflected - n * (Dot(reflected, n) * w) + hitPoint;
    const Vector3f reflectedVelocity = (velocity - 2.0f * Dot(n, velocity) * n) * A;
    // The response covers the total velocity; the animated part is stored separately and comes
    // off, or it would count twice.
    particles.velocity[i] = reflectedVelocity - n * (Dot(reflectedVelocity, n) * w) - particles.animatedVelocity[i];

    // Recorded with the particle already bounced but before its lifetime is cut below.
    for (int k = 0; k < state.numSubEmitterCollisionData; ++k)
    {
        ParticleSystemEmissionState emissionState;
        ParticleSystem::RecordEmit(emissionState, state.subEmitterCollisionData[k], readOnlyState, state, particles, kParticleSystemSubTypeCollision, k, i, 0.0f, ParticleSystem::kDeathEmissionTime, 1.0f);
    }
    // The loss is a share of the starting lifetime, not of what is left: at 0.2 and a start of 5
    // seconds, each hit costs 1 second. The caller kills the particle once this falls below zero.
    particles.lifetime[i] -= params.energyLossOnCollision * particles.startLifetime[i];

    if (particles.GetUsesCollisionEvents() && record.colliderInstanceID != 0)
    {
        ParticleCollisionEvent event;
        event.m_Intersection = hitPoint;
        event.m_Normal = n;
        // The velocity before the bounce, which the caller holds in its own copy.
        event.m_Velocity = velocity;
        event.m_ColliderInstanceID = record.colliderInstanceID;
        event.m_RigidBodyOrColliderInstanceID = record.rigidBodyOrColliderInstanceID;
        // Events are reported in world space.
        if (readOnlyState.moveWithTransform)
        {
            event.m_Intersection = state.localToWorld.MultiplyPoint3(event.m_Intersection);
            event.m_Normal = state.localToWorld.MultiplyVector3(event.m_Normal);
            event.m_Velocity = state.localToWorld.MultiplyVector3(event.m_Velocity);
        }
        particles.collisionEvents.AddEvent(event);
    }
}

// Turns the records into responses and removes particles that die of them. The index advances only
// when the particle at i is finished with, because a kill puts another one in its place.
void PerformPlaneCollisions(bool world, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, const ParticleSystemCollisionParameters& params, ParticleSystemParticles& particles, CollisionInfo& info, float dt, size_t first)
{
    const float offset = world ? kWorldHitOffset : params.particleRadius;
    size_t count = particles.array_size();
    for (size_t i = first; i < count;)
    {
        const CollisionRecord& record = info.records[i];
        if (record.plane.d == FLT_MAX)
        {
            ++i;
            continue;
        }
        const Vector3f v = particles.velocity[i] + particles.animatedVelocity[i];
        const Vector3f& n = record.plane.normal;
        Vector3f hitPoint;
        if (world)
        {
            const Vector3f F = v * dt;
            // Negative when the particle moves against the normal, towards the front of the
            // surface. A remembered plane counts only then.
            const float I = Dot(n, F);
            // Motion along the surface never reaches it, and would divide by zero below.
            if ((!record.exactHit && I >= 0.0f) || I == 0.0f)
            {
                ++i;
                continue;
            }
            const Vector3f previous = particles.position[i] - F;
            // The fraction of the step at which the path meets the plane. From height 3 with a
            // step of -4 towards a floor at 0, t is 0.75. Outside 0 to 1, a remembered plane is
            // not reached in this step.
            const float t = -(Dot(n, previous) + record.plane.d) / I;
            if (!record.exactHit && (t < 0.0f || t > 1.0f))
            {
                ++i;
                continue;
            }
            hitPoint = previous + F * t + n * offset;
        }
        else
        {
            const float d = record.plane.GetDistanceToPoint(particles.position[i]);
            const float vn = Dot(n, v);
            if (d > params.particleRadius || vn == 0.0f)
            {
                ++i;
                continue;
            }
            // Time, in seconds, to where the particle's rim touches the plane, usually negative.
            // With radius 0.1, distance -0.3 and normal speed -4, t is -0.1, and going back that
            // far puts the centre at distance 0.1.
            const float t = -(d - params.particleRadius) / vn;
            hitPoint = particles.position[i] + v * t;
        }

        CalculateCollisionResponse(readOnlyState, state, params, particles, i, hitPoint, n, record, v);

        const Vector3f after = particles.velocity[i] + particles.animatedVelocity[i];
        // Both tests are strict, so a minimum kill speed of 0 kills nothing for being slow.
        if (particles.lifetime[i] < 0.0f || SqrMagnitude(after) < params.minKillSpeedSqr)
        {
            // The last record moves along with the last particle, and must do so before
            // KillParticle lowers count.
            info.records[i] = info.records[count - 1];
            ParticleSystem::KillParticle(readOnlyState, state, particles, i, count);
        }
        else
            ++i;
    }
    particles.array_resize(count);
}
}

// The defaults bounce without loss and collide with all layers.
CollisionModule::CollisionModule()
    : ParticleSystemModule(false)
    , type(kCollisionTypePlanes)
    , dampen(0.0f)
    , bounce(1.0f)
    , energyLossOnCollision(0.0f)
    , minKillSpeed(0.0f)
    , particleRadius(0.01f)
    , collidesWith(0xFFFFFFFFu)
    , quality(0)
    , voxelSize(0.5f)
    , collisionMessages(false)
    , planeCache(nullptr)
{
}

// The module owns the cache that Update creates on demand.
CollisionModule::~CollisionModule()
{
    if (planeCache != nullptr)
        KORVA_DELETE(planeCache, kMemParticles);
}

// A bounce of up to 2 is allowed, so the bounce factor used in the response runs from 1 down to
// -1.
void CollisionModule::CheckConsistency()
{
    dampen = std::clamp(dampen, 0.0f, 1.0f);
    bounce = std::clamp(bounce, 0.0f, 2.0f);
    energyLossOnCollision = std::clamp(energyLossOnCollision, 0.0f, 1.0f);
    particleRadius = std::max(0.01f, particleRadius);
}

// Prepares the planes that Update tests, so it must run before it in plane mode. Empty slots are
// skipped and the rest packed together; with none set, the state keeps a null array and a count of
// 0.
void CollisionModule::AllocateAndCache(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state)
{
    FreeCache(state);
    Transform* transforms[kMaxNumPlanes];
    int count = 0;
    for (int i = 0; i < kMaxNumPlanes; ++i)
        if (Transform* transform = planes[i])
            transforms[count++] = transform;
    if (count == 0)
        return;
    const Matrix4x4f toSimulation = readOnlyState.moveWithTransform ? state.worldToLocal : Matrix4x4f::identity;
    state.cachedCollisionData = static_cast<Plane*>(KORVA_MALLOC_ALIGNED(kMemTempAlloc, sizeof(Plane) * count, 16));
    for (int i = 0; i < count; ++i)
    {
        const Vector3f up = RotateVectorByQuat(transforms[i]->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
        const Vector3f normal = toSimulation.MultiplyVector3(up);
        const Vector3f point = toSimulation.MultiplyPoint3(transforms[i]->GetPosition());
        // Scale in the transform can change the normal's length, so the plane's distance is scaled
        // by the same factor. A normal of (0, 2, 0) through height 3 gives 6 * 0.5, hence d = -3.
        float inverseLength = 1.0f;
        const Vector3f unit = NormalizeRobust(normal, inverseLength);
        state.cachedCollisionData[i] = Plane(unit, -Dot(normal, point) * inverseLength);
    }
    state.numCachedCollisionData = count;
}

// Can be called repeatedly, since it resets the pointer and the count together.
void CollisionModule::FreeCache(ParticleSystemState& state)
{
    if (state.cachedCollisionData != nullptr)
        KORVA_FREE(kMemTempAlloc, state.cachedCollisionData);
    state.cachedCollisionData = nullptr;
    state.numCachedCollisionData = 0;
}

// Handles particles from first to the end, and may shrink the array. Detection fills the records,
// the tracing state moves on, and only then do the responses change particles.
void CollisionModule::Update(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles, size_t first, float dt)
{
    const size_t count = particles.array_size();
    if (count <= first)
        return;
    particles.SetUsesCollisionEvents(collisionMessages);

    const int effectiveQuality = quality;
    // Created on first need and kept between steps, because its value lies in remembering earlier
    // traces.
    if (effectiveQuality > 0 && planeCache == nullptr)
        planeCache = KORVA_NEW(PlaneColliderCache_dense_hashmap, kMemParticles)();

    ParticleSystemCollisionParameters params;
    params.bounceFactor = 1.0f - bounce;
    params.energyLossOnCollision = energyLossOnCollision;
    params.minKillSpeedSqr = minKillSpeed * minKillSpeed;
    params.particleRadius = particleRadius;
    params.dampenFactor = 1.0f - dampen;
    params.planeCache = effectiveQuality > 0 ? planeCache : nullptr;
    params.raycaster = GetRaycastInterface();
    params.rayBudget = state.rayBudget;
    params.voxelSize = voxelSize;

    // Resumes where the last step's rays ended, but not below first. A position at or past the end
    // starts over from first.
    const size_t start = state.nextParticleToTrace < count ? std::max<size_t>((size_t)state.nextParticleToTrace, first) : first;
    params.nextParticleToTrace = start;

    const bool world = type == kCollisionTypeWorld;
    CollisionInfo info;
    if (!world)
        PlaneCollision(state, params, particles, info, first);
    else if (params.raycaster != nullptr)
        WorldCollision(readOnlyState, state, params, particles, info, first, dt, collidesWith.m_Bits);

    const int64_t budgetAtEntry = state.rayBudget;
    // With start 40 and budget 30 the next step begins at 70, so successive steps work through all
    // the particles in turn.
    state.nextParticleToTrace = (uint64_t)std::max<int64_t>(budgetAtEntry, 0) + start;
    const int64_t remaining = budgetAtEntry - (int64_t)info.numRaysCast;
    // Tracing without a cache ignores the budget and can overspend it, so the remainder stops at
    // 0.
    state.rayBudget = remaining > 0 ? remaining : 0;

    // Also covers world mode without a raycaster, where no records were allocated.
    if (info.numRaysCast + info.numFromCache + info.numPlaneContacts == 0)
        return;
    PerformPlaneCollisions(world, readOnlyState, state, params, particles, info, dt, first);
    info.Free();
    if (particles.GetUsesCollisionEvents())
        particles.collisionEvents.SortCollisionEventThreadArray();
}
