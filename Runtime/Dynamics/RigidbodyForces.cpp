// What acts on a Rigidbody's kit actor from scripts, constant forces, network state and root
// motion: forces and torques, explosions, point velocities, the nearest point of its bounds,
// kinematic and direct moves, sweeps of its shapes through the scene, and the animator's root
// motion.
#include "Runtime/Dynamics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "External/PhysicsKit/NxActor.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gSweepTestProfile("Rigidbody.SweepTest", kProfilerPhysics);
ProfilerInformation gSweepTestAllProfile("Rigidbody.SweepTestAll", kProfilerPhysics);

// SweepTestAll's answer, which every body's next call overwrites.
dynamic_array<RaycastHit> gSweepTestAllHits(kMemPhysics);

// The number is cast as it stands, so callers must pass the kit's own values. The tests use 1 as
// an impulse and 2 as a velocity change.
NxForceMode KitForceMode(int mode)
{
    return (NxForceMode)mode;
}

// 1 / the frame's delta time, 0 when there is no time or no time passed.
float InverseDeltaTime()
{
    // A missing manager gives 0, which makes a velocity built from a displacement zero; a 0.02 s
    // frame gives 50.
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? CalcInvDeltaTime(time->GetDeltaTime()) : 0.0f;
}
}

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    // The kinematic state is asked of the kit's flag, not of m_IsKinematic. The other force
    // methods open with the same guard, and the final true is what wakes the body.
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_Actor->addForce(force, KitForceMode(mode), true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_Actor->addLocalForce(force, KitForceMode(mode), true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_Actor->addTorque(torque, KitForceMode(mode), true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_Actor->addLocalTorque(torque, KitForceMode(mode), true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    // Force and position are both in world space, so a push off the centre of mass also turns the
    // body. AddExplosionForce ends here and leaves the kinematic check to this line.
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_Actor->addForceAtPos(force, position, KitForceMode(mode), true);
}

void Rigidbody::ClosestPointOnBounds(const Vector3f& position, Vector3f& point, float& sqrDistance) const
{
    point = position;
    // Without an actor the caller gets its own position back at an infinite distance. In the loop
    // below, infinity lets the first shape's finite distance win.
    sqrDistance = std::numeric_limits<float>::infinity();
    if (m_Actor == nullptr)
        return;
    if (m_Actor->getNbShapes() == 0)
    {
        point = m_Actor->getCMassGlobalPosition();
        sqrDistance = SqrMagnitude(point - position);
        return;
    }
    for (NxU32 i = 0; i < m_Actor->getNbShapes(); ++i)
    {
        const NxBounds3 bounds = m_Actor->getShapes()[i]->getWorldBounds();
        Vector3f candidate;
        float candidateSqrDistance;
        // The kit gives the bounds as two corners, while AABB takes a centre and half size. For a
        // unit box at the origin and the position (3, 0.25, 0) the point is (0.5, 0.25, 0) and the
        // squared distance 2.5 * 2.5 = 6.25. The boxes are aligned to the world's axes, so the
        // point may lie off the surface of a turned shape.
        CalculateClosestPoint(position, AABB((bounds.min + bounds.max) * 0.5f, (bounds.max - bounds.min) * 0.5f), candidate, candidateSqrDistance);
        // A strict comparison: of two shapes equally near, the earlier one in the actor's order is
        // kept.
        if (candidateSqrDistance < sqrDistance)
        {
            point = candidate;
            sqrDistance = candidateSqrDistance;
        }
    }
}

void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode)
{
    if (m_Actor == nullptr)
        return;
    const Vector3f lowered(position.x, position.y - upwardsModifier, position.z);
    Vector3f point;
    float sqrDistance;
    ClosestPointOnBounds(position, point, sqrDistance);
    // The push comes from the lowered point; the falloff keeps the explosion's own distance.
    if (upwardsModifier != 0.0f)
    {
        float loweredSqrDistance;
        ClosestPointOnBounds(lowered, point, loweredSqrDistance);
    }
    // With the explosion at x = -2.5, the nearest point at x = -0.5 and a radius of 4, the
    // distance is 2 and the falloff 0.5, so a force of 10 pushes with 5. Past the radius the clamp
    // makes it 0, yet the force is still added and wakes the body. The first test also keeps a
    // radius of 0 out of the division.
    const float falloff = radius > 1e-5f ? 1.0f - std::clamp(std::sqrt(sqrDistance) / radius, 0.0f, 1.0f) : 1.0f;
    const Vector3f offset = point - lowered;
    const float length = Magnitude(offset);
    // When the lowered point is itself the nearest point, the offset has no direction to
    // normalise, and the push goes straight up.
    const Vector3f direction = length > 1e-5f ? offset / length : Vector3f(0.0f, 1.0f, 0.0f);
    AddForceAtPosition(direction * (force * falloff), point, mode);
}

Vector3f Rigidbody::GetPointVelocity(const Vector3f& worldPoint) const
{
    return m_Actor != nullptr ? m_Actor->getPointVelocity(worldPoint) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetRelativePointVelocity(const Vector3f& localPoint) const
{
    return m_Actor != nullptr ? m_Actor->getLocalPointVelocity(localPoint) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        // This only sets a target: GetPosition keeps the old pose until the next step. Clearing
        // m_TransformDriven lets that step write the new pose to the Transform, which would
        // otherwise stay behind.
        m_Actor->moveGlobalPosition(position);
        m_TransformDriven = 0;
        return;
    }
    m_Actor->setGlobalPosition(position);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    Matrix3x3f matrix;
    QuaternionToMatrix(rotation, matrix);
    if (m_IsKinematic)
    {
        m_Actor->moveGlobalOrientation(matrix);
        m_TransformDriven = 0;
        return;
    }
    m_Actor->setGlobalOrientation(matrix);
}

bool Rigidbody::SweepTest(const Vector3f& direction, float distance, RaycastHit& hit)
{
    PROFILER_AUTO(gSweepTestProfile, this);
    Vector3f motion;
    float sweepDistance;
    if (m_Actor == nullptr || !SweepMotion(direction, distance, motion, sweepDistance))
        return false;
    NxSweepQueryHit kitHit;
    // There is room for one hit and no request for all of them. When the method returns false, the
    // caller's hit is left untouched.
    if (m_Actor->linearSweep(motion, NX_SF_STATICS | NX_SF_DYNAMICS, nullptr, 1, &kitHit, nullptr) == 0)
        return false;
    NxToRaycastHit(kitHit, sweepDistance, hit);
    return true;
}

const dynamic_array<RaycastHit>& Rigidbody::SweepTestAll(const Vector3f& direction, float distance)
{
    PROFILER_AUTO(gSweepTestAllProfile, this);
    // Cleared before the early return, so a body without an actor answers with an empty list and
    // not with the hits of the previous call.
    gSweepTestAllHits.clear();
    Vector3f motion;
    float sweepDistance;
    if (m_Actor == nullptr || !SweepMotion(direction, distance, motion, sweepDistance))
        return gSweepTestAllHits;
    NxSweepQueryHit kitHits[PhysicsManager::kMaxSweepHits];
    const NxU32 count = m_Actor->linearSweep(motion, NX_SF_STATICS | NX_SF_DYNAMICS | NX_SF_ALL_HITS, nullptr, PhysicsManager::kMaxSweepHits, kitHits, nullptr);
    // The new elements hold no values yet; the loop must fill each of them before the list is
    // returned.
    gSweepTestAllHits.resize_uninitialized(count);
    for (NxU32 i = 0; i < count; ++i)
        NxToRaycastHit(kitHits[i], sweepDistance, gSweepTestAllHits[i]);
    return gSweepTestAllHits;
}

void Rigidbody::ApplyRootMotionBuiltin(RootMotionData& rootMotion)
{
    // A record that meets no actor is not marked as applied, so another handler can still take it.
    if (m_Actor == nullptr || rootMotion.didApply)
        return;
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        const Vector3f target = m_Actor->getGlobalPosition() + rootMotion.deltaPosition;
        m_Actor->setGlobalPosition(target);
        // The pose is set at once and the same pose is also given as the move's target, so that
        // the next step ends there too. Frame time and gravity weight play no part in this branch.
        m_Actor->moveGlobalPosition(target);
        m_Actor->setGlobalOrientationQuat(rootMotion.targetRotation);
        m_Actor->moveGlobalOrientationQuat(rootMotion.targetRotation);
        m_TransformDriven = 0;
        rootMotion.didApply = true;
        return;
    }
    // In the body's frame: the animation's velocity across, a blend of it and the body's own
    // velocity up, by the gravity weight.
    const Quaternionf orientation = m_Actor->getGlobalOrientationQuat();
    const Quaternionf toBody = Inverse(orientation);
    const Vector3f velocity = RotateVectorByQuat(toBody, m_Actor->getLinearVelocity());
    // Turns the frame's displacement into a velocity: 0.1 along x in 0.02 s is 5.
    const Vector3f animated = RotateVectorByQuat(toBody, rootMotion.deltaPosition * InverseDeltaTime());
    const float weight = rootMotion.gravityWeight;
    if (!m_Actor->readBodyFlag(NX_BF_DISABLE_GRAVITY))
    {
        // Cancels the part of gravity the weight takes away, whatever the body's mass.
        m_Actor->addForce(GetCurrentGravity() * -(1.0f - weight), NX_ACCELERATION, true);
    }
    // With an animated rise of 1 and the body falling at 2, weight 1 gives -2, weight 0 gives 1
    // and weight 0.25 gives 0.75 - 0.5 = 0.25. The body's own sideways velocity is dropped
    // whatever the weight.
    const Vector3f blended(animated.x, (1.0f - weight) * animated.y + weight * velocity.y, animated.z);
    m_Actor->setLinearVelocity(RotateVectorByQuat(orientation, blended));
    // Comes after the velocity has been turned back to the world, which uses the orientation read
    // before this turn.
    MoveRotation(rootMotion.targetRotation);
    rootMotion.didApply = true;
}
