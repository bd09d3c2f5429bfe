// Shapes: descriptor validity, a shape's place in its actor's compound collision shape (where its
// local pose is kept relative to the body), its sizes, and the trigger volume: a trigger shape
// leaves the compound for an object of its own in the world, which finds what overlaps it and
// never pushes anything.
#include "External/PhysicsKit/NxShape.h"

#include <algorithm>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxCCDSkeleton.h"
#include "External/PhysicsKit/NxScene.h"

namespace
{
const float kPi = 3.14159265358979f;

bool IsPositiveSize(float value)
{
    return IsFiniteValue(value) && value > 0.0f;
}

bool SamePose(const NxMat34& a, const NxMat34& b)
{
    for (int i = 0; i < 9; ++i)
        if (a.M[i] != b.M[i])
            return false;
    return a.t.x == b.t.x && a.t.y == b.t.y && a.t.z == b.t.z;
}
}

btCollisionShape* NxCreateCollisionShape(const NxShapeDesc& desc)
{
    switch (desc.type)
    {
    case NX_SHAPE_PLANE:
    {
        const NxPlaneShapeDesc& plane = static_cast<const NxPlaneShapeDesc&>(desc);
        return new btStaticPlaneShape(ToBullet(plane.normal).normalized(), plane.d);
    }
    case NX_SHAPE_SPHERE:
        return new btSphereShape(static_cast<const NxSphereShapeDesc&>(desc).radius);
    case NX_SHAPE_BOX:
        return new btBoxShape(ToBullet(static_cast<const NxBoxShapeDesc&>(desc).dimensions));
    case NX_SHAPE_CAPSULE:
    {
        const NxCapsuleShapeDesc& capsule = static_cast<const NxCapsuleShapeDesc&>(desc);
        return new btCapsuleShape(capsule.radius, capsule.height);
    }
    }
    return nullptr;
}

bool NxShapeDesc::isValid() const
{
    return IsFiniteValue(localPose) && group < 32 && IsFiniteValue(density) && density > 0.0f && IsFiniteValue(mass);
}

bool NxPlaneShapeDesc::isValid() const
{
    const float length = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
    return NxShapeDesc::isValid() && IsFiniteValue(normal) && IsFiniteValue(d) && length > 1e-6f;
}

bool NxSphereShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && IsPositiveSize(radius);
}

bool NxBoxShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && IsPositiveSize(dimensions.x) && IsPositiveSize(dimensions.y) && IsPositiveSize(dimensions.z);
}

bool NxCapsuleShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && IsPositiveSize(radius) && IsFiniteValue(height) && height >= 0.0f;
}

NxShape::NxShape(NxActor& actor, const NxShapeDesc& desc, btCollisionShape* collisionShape, NxU32 creationIndex)
    : userData(desc.userData)
    , m_Actor(actor)
    , m_CollisionShape(collisionShape)
    , m_TriggerVolume(nullptr)
    , m_CCDSkeleton(desc.ccdSkeleton)
    , m_CreationIndex(creationIndex)
    , m_Type(desc.type)
    , m_LocalPose(desc.localPose)
    , m_Flags(desc.shapeFlags)
    , m_Group(desc.group)
    , m_Material(desc.materialIndex)
    , m_Dimensions(0.0f, 0.0f, 0.0f)
    , m_Radius(0.0f)
    , m_Height(0.0f)
{
    switch (desc.type)
    {
    case NX_SHAPE_PLANE:
        m_Dimensions = static_cast<const NxPlaneShapeDesc&>(desc).normal;
        m_Radius = static_cast<const NxPlaneShapeDesc&>(desc).d;
        break;
    case NX_SHAPE_SPHERE:
        m_Radius = static_cast<const NxSphereShapeDesc&>(desc).radius;
        break;
    case NX_SHAPE_BOX:
        m_Dimensions = static_cast<const NxBoxShapeDesc&>(desc).dimensions;
        break;
    case NX_SHAPE_CAPSULE:
        m_Radius = static_cast<const NxCapsuleShapeDesc&>(desc).radius;
        m_Height = static_cast<const NxCapsuleShapeDesc&>(desc).height;
        break;
    }
    // The layer's filters and material callback find the shape from the library's child shape.
    m_CollisionShape->setUserPointer(this);
}

NxShape::~NxShape()
{
    removeTriggerVolume();
    m_Actor.getScene().forgetShape(*this);
    delete m_CollisionShape;
}

void NxShape::setGroup(NxCollisionGroup group)
{
    if (group >= 32)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxShape::setGroup: group %d is not below 32", (int)group);
        return;
    }
    m_Group = group;
    m_Actor.getScene().markFiltersChanged();
}

void NxShape::setFlag(NxShapeFlag flag, bool value)
{
    const bool wasTrigger = isTrigger();
    if (value)
        m_Flags |= (NxU32)flag;
    else
        m_Flags &= ~(NxU32)flag;
    if (isTrigger() != wasTrigger)
        m_Actor.rebuildCollisionShape();
    m_Actor.getScene().markFiltersChanged();
}

void NxShape::setLocalPose(const NxMat34& pose)
{
    if (!IsFiniteValue(pose))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxShape::setLocalPose: the pose must be finite");
        return;
    }
    // A Transform that moves without moving the shape relative to its body changes nothing here.
    if (SamePose(pose, m_LocalPose))
        return;
    m_LocalPose = pose;
    m_Actor.rebuildCollisionShape();
}

void NxShape::setGlobalPose(const NxMat34& pose)
{
    if (!IsFiniteValue(pose))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxShape::setGlobalPose: the pose must be finite");
        return;
    }
    setLocalPose(FromBullet(ToBullet(m_Actor.getGlobalPose()).inverse() * ToBullet(pose)));
}

NxMat34 NxShape::getGlobalPose() const
{
    return FromBullet(ToBullet(m_Actor.getGlobalPose()) * ToBullet(m_LocalPose));
}

NxBounds3 NxShape::getWorldBounds() const
{
    btVector3 minimum, maximum;
    m_CollisionShape->getAabb(ToBullet(getGlobalPose()), minimum, maximum);
    NxBounds3 bounds;
    bounds.min = FromBullet(minimum);
    bounds.max = FromBullet(maximum);
    return bounds;
}

float NxShape::getVolume() const
{
    switch (m_Type)
    {
    case NX_SHAPE_SPHERE:
        return 4.0f / 3.0f * kPi * m_Radius * m_Radius * m_Radius;
    case NX_SHAPE_BOX:
        return 8.0f * m_Dimensions.x * m_Dimensions.y * m_Dimensions.z;
    case NX_SHAPE_CAPSULE:
        return kPi * m_Radius * m_Radius * m_Height + 4.0f / 3.0f * kPi * m_Radius * m_Radius * m_Radius;
    case NX_SHAPE_PLANE:
        break;
    }
    return 0.0f;
}

void NxShape::setDimensions(const NxVec3& dimensions)
{
    if (m_Type != NX_SHAPE_BOX || !IsPositiveSize(dimensions.x) || !IsPositiveSize(dimensions.y) || !IsPositiveSize(dimensions.z))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxShape::setDimensions: a box's half sizes must be finite and above 0");
        return;
    }
    m_Dimensions = dimensions;
    replaceCollisionShape(new btBoxShape(ToBullet(dimensions)));
}

void NxShape::setRadius(float radius)
{
    if ((m_Type != NX_SHAPE_SPHERE && m_Type != NX_SHAPE_CAPSULE) || !IsPositiveSize(radius))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxShape::setRadius: a sphere's or capsule's radius must be finite and above 0");
        return;
    }
    m_Radius = radius;
    if (m_Type == NX_SHAPE_SPHERE)
        replaceCollisionShape(new btSphereShape(radius));
    else
        replaceCollisionShape(new btCapsuleShape(radius, m_Height));
}

void NxShape::setHeight(float height)
{
    if (m_Type != NX_SHAPE_CAPSULE || !IsFiniteValue(height) || height < 0.0f)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxShape::setHeight: a capsule's height must be finite and not negative");
        return;
    }
    m_Height = height;
    replaceCollisionShape(new btCapsuleShape(m_Radius, height));
}

void NxShape::replaceCollisionShape(btCollisionShape* collisionShape)
{
    // The old shape goes only after the rebuild: until then the compound, the trigger volume and
    // the world's contact caches still point at it.
    btCollisionShape* old = m_CollisionShape;
    m_CollisionShape = collisionShape;
    m_CollisionShape->setUserPointer(this);
    m_Actor.rebuildCollisionShape();
    delete old;
}

void NxShape::setCCDSkeleton(NxCCDSkeleton* skeleton)
{
    m_CCDSkeleton = skeleton;
    m_Actor.updateContinuousCollision();
}

bool NxShape::raycast(const NxRay& worldRay, float maxDistance, NxU32, NxRaycastHit& hit, bool) const
{
    if (!IsFiniteValue(worldRay.orig) || !IsFiniteValue(worldRay.dir) || !(maxDistance >= 0.0f))
        return false;
    const float directionLength = std::sqrt(worldRay.dir.x * worldRay.dir.x + worldRay.dir.y * worldRay.dir.y + worldRay.dir.z * worldRay.dir.z);
    if (directionLength <= 1e-6f)
        return false;
    const btVector3 direction = ToBullet(worldRay.dir) / directionLength;

    // The library tests the segment, whose far end must stay finite: a longer ray is cut where it
    // has passed the shape's bounds.
    const NxBounds3 bounds = getWorldBounds();
    const btVector3 centre = (ToBullet(bounds.min) + ToBullet(bounds.max)) * 0.5f;
    const float reach = (ToBullet(worldRay.orig) - centre).length() + (ToBullet(bounds.max) - ToBullet(bounds.min)).length() + 1.0f;
    const float length = std::min(maxDistance, reach);
    if (!(length > 0.0f))
        return false;

    const btTransform from(btQuaternion::getIdentity(), ToBullet(worldRay.orig));
    const btTransform to(btQuaternion::getIdentity(), ToBullet(worldRay.orig) + direction * length);
    const btTransform pose = ToBullet(getGlobalPose());
    btCollisionObject probe;
    probe.setCollisionShape(m_CollisionShape);
    probe.setWorldTransform(pose);
    btCollisionWorld::ClosestRayResultCallback result(from.getOrigin(), to.getOrigin());
    btCollisionWorld::rayTestSingle(from, to, &probe, m_CollisionShape, pose, result);
    if (!result.hasHit())
        return false;
    hit.shape = const_cast<NxShape*>(this);
    hit.worldImpact = FromBullet(result.m_hitPointWorld);
    hit.worldNormal = FromBullet(result.m_hitNormalWorld.normalized());
    hit.faceID = 0;
    hit.distance = result.m_closestHitFraction * length;
    hit.u = 0.0f;
    hit.v = 0.0f;
    hit.materialIndex = m_Material;
    return true;
}

void NxShape::updateTriggerVolume()
{
    if (!isTrigger())
    {
        removeTriggerVolume();
        return;
    }
    btSoftRigidDynamicsWorld* world = m_Actor.getScene().getWorld();
    if (m_TriggerVolume == nullptr)
    {
        m_TriggerVolume = new btCollisionObject();
        m_TriggerVolume->setUserPointer(this);
        m_TriggerVolume->setUserIndex(kNxTriggerVolumeTag);
        // Moved by the layer, not by the solver, which never sees it; always awake, so that a
        // body that sleeps inside it is still found there.
        m_TriggerVolume->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        m_TriggerVolume->forceActivationState(DISABLE_DEACTIVATION);
        m_Actor.getScene().addTriggerShape(*this);
    }
    else
    {
        world->removeCollisionObject(m_TriggerVolume);
    }
    m_TriggerVolume->setCollisionShape(m_CollisionShape);
    m_TriggerVolume->setWorldTransform(ToBullet(getGlobalPose()));
    world->addCollisionObject(m_TriggerVolume);
}

void NxShape::removeTriggerVolume()
{
    if (m_TriggerVolume == nullptr)
        return;
    m_Actor.getScene().getWorld()->removeCollisionObject(m_TriggerVolume);
    m_Actor.getScene().removeTriggerShape(*this);
    delete m_TriggerVolume;
    m_TriggerVolume = nullptr;
}
