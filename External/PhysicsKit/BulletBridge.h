// Inside the physics kit layer only: the rigid-body library's headers, the conversions between
// the kit's values and the library's, and the kit's reports to its output stream. The kit's own
// headers never include this, so nothing outside the layer compiles the library's headers.
#pragma once

#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include "External/PhysicsKit/NxFoundation.h"

inline btVector3 ToBullet(const NxVec3& v) { return btVector3(v.x, v.y, v.z); }
inline NxVec3 FromBullet(const btVector3& v) { return NxVec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBullet(const NxQuat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline NxQuat FromBullet(const btQuaternion& q) { return NxQuat(q.x(), q.y(), q.z(), q.w()); }

inline btMatrix3x3 ToBullet(const NxMat33& m)
{
    return btMatrix3x3(m.Get(0, 0), m.Get(0, 1), m.Get(0, 2), m.Get(1, 0), m.Get(1, 1), m.Get(1, 2), m.Get(2, 0), m.Get(2, 1), m.Get(2, 2));
}

inline NxMat33 FromBullet(const btMatrix3x3& m)
{
    NxMat33 result;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            result.Get(row, column) = m[row][column];
    return result;
}

inline btTransform ToBullet(const NxMat34& pose) { return btTransform(ToBullet(pose.M), ToBullet(pose.t)); }

inline NxMat34 FromBullet(const btTransform& transform)
{
    NxMat34 pose;
    pose.M = FromBullet(transform.getBasis());
    pose.t = FromBullet(transform.getOrigin());
    return pose;
}

// Where the library keeps an object's fields, for prefetching them: the activation state with its
// pose, the kind and user data that name its kit object.
struct CollisionObjectFields : btCollisionObject
{
    static const int* ActivationState(const btCollisionObject& object) { return &(object.*(&CollisionObjectFields::m_activationState1)); }
    static const int* InternalType(const btCollisionObject& object) { return &(object.*(&CollisionObjectFields::m_internalType)); }
    static void* const* UserPointer(const btCollisionObject& object) { return &(object.*(&CollisionObjectFields::m_userObjectPointer)); }
};
inline const int* ActivationStateOf(const btCollisionObject& object) { return CollisionObjectFields::ActivationState(object); }
inline void PrefetchKitObjectOf(const btCollisionObject& object)
{
    __builtin_prefetch(CollisionObjectFields::InternalType(object));
    __builtin_prefetch(CollisionObjectFields::UserPointer(object));
}

inline bool IsFiniteValue(float value) { return std::isfinite(value); }
inline bool IsFiniteValue(const NxVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFiniteValue(const NxQuat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
inline bool IsFiniteValue(const NxMat34& pose)
{
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(pose.M[i]))
            return false;
    return IsFiniteValue(pose.t);
}

// A rotation the library can use: finite and of a length not far from 1.
inline bool IsUsableRotation(const NxQuat& q)
{
    if (!IsFiniteValue(q))
        return false;
    const float length = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return length > 1e-6f;
}

// A trigger shape's own object in the world carries this tag and its shape as user pointer.
const int kNxTriggerVolumeTag = 0x4e785472;

class NxActor;
class NxShape;
struct NxShapeDesc;

inline NxActor* ActorOfObject(const btCollisionObject* object)
{
    if (object == nullptr || btRigidBody::upcast(object) == nullptr)
        return nullptr;
    return static_cast<NxActor*>(object->getUserPointer());
}

inline NxShape* TriggerShapeOfObject(const btCollisionObject* object)
{
    if (object == nullptr || btRigidBody::upcast(object) != nullptr || object->getUserIndex() != kNxTriggerVolumeTag)
        return nullptr;
    return static_cast<NxShape*>(object->getUserPointer());
}

// The library's shape for a descriptor of a known type (null otherwise), owned by the caller,
// who gives it back through NxDestroyCollisionShape. Spheres, boxes and capsules are made in the
// scene's pool of small shapes, side by side as the step reads them.
class NxKitSlotPool;
btCollisionShape* NxCreateCollisionShape(const NxShapeDesc& desc, NxKitSlotPool& smallShapes);
void NxDestroyCollisionShape(btCollisionShape* shape, NxKitSlotPool& smallShapes);
// The size of each slot of a pool of small shapes.
size_t NxSmallShapeSize();

// Sends a formatted message with the kit's code to the output stream of the SDK (stderr without one).
void NxKitReport(NxErrorCode code, const char* file, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
#define NX_KIT_REPORT(code, ...) NxKitReport(code, __FILE__, __LINE__, __VA_ARGS__)
