// Shapes: descriptor validity, and a shape's place in its actor's compound collision shape, where
// its local pose is kept relative to the actor's centre of mass.
#include "External/PhysicsKit/NxShape.h"

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxScene.h"

namespace
{
const float kPi = 3.14159265358979f;

bool IsPositiveSize(float value)
{
    return IsFiniteValue(value) && value > 0.0f;
}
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

NxShape::NxShape(NxActor& actor, const NxShapeDesc& desc, btCollisionShape* collisionShape)
    : userData(desc.userData)
    , m_Actor(actor)
    , m_CollisionShape(collisionShape)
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
    if (value)
        m_Flags |= (NxU32)flag;
    else
        m_Flags &= ~(NxU32)flag;
    m_Actor.getScene().markFiltersChanged();
}

void NxShape::setLocalPose(const NxMat34& pose)
{
    if (!IsFiniteValue(pose))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxShape::setLocalPose: the pose must be finite");
        return;
    }
    m_LocalPose = pose;
    m_Actor.rebuildCollisionShape();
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
