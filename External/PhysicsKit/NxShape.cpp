// Shapes: descriptor validity, a shape's place in its actor's compound collision shape (where its
// local pose is kept relative to the body), its sizes, and the trigger volume: a trigger shape
// leaves the compound for an object of its own in the world, which finds what overlaps it and
// never pushes anything.
#include "External/PhysicsKit/NxShape.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletCollision/CollisionShapes/btConvexPointCloudShape.h>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxCCDSkeleton.h"
#include "External/PhysicsKit/NxConvexMesh.h"
#include "External/PhysicsKit/NxHeightField.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxTriangleMesh.h"
#include "External/PhysicsKit/NxWheelShape.h"

namespace
{
const float kPi = 3.14159265358979f;
// Hulls are cooked to their true size: the library's margin around them stays a hair thin.
const float kHullMargin = 0.001f;

bool IsPositiveSize(float value)
{
    return IsFiniteValue(value) && value > 0.0f;
}

// The comparison is exact, with no tolerance, so the smallest real change of pose counts as a
// move.
bool SameShapePose(const NxMat34& a, const NxMat34& b)
{
    for (int i = 0; i < 9; ++i)
        if (a.M[i] != b.M[i])
            return false;
    return a.t.x == b.t.x && a.t.y == b.t.y && a.t.z == b.t.z;
}
}

// The size of the largest of the three shapes that NxCreateCollisionShape makes from the slot
// pool, so a slot of this size can hold any of them. A further pooled type has to be added here
// too.
size_t NxSmallShapeSize()
{
    return std::max(sizeof(btSphereShape), std::max(sizeof(btBoxShape), sizeof(btCapsuleShape)));
}

// The library's type number tells where the memory came from: spheres, boxes and capsules were
// made in the pool, the rest handled here with new. The list must match the smallShapes.make calls
// in NxCreateCollisionShape, or a pool slot reaches delete. Height field shapes don't come here
// from the shape's destructor but go back through NxHeightField. Null is accepted and does
// nothing.
void NxDestroyCollisionShape(btCollisionShape* shape, NxKitSlotPool& smallShapes)
{
    if (shape == nullptr)
        return;
    const int type = shape->getShapeType();
    if (type != SPHERE_SHAPE_PROXYTYPE && type != BOX_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE)
    {
        delete shape;
        return;
    }
    // The destructor is virtual, so this ends the real type before its slot goes back to the pool.
    shape->~btCollisionShape();
    smallShapes.give(shape);
}

// Casts by desc.type and reads mesh pointers unchecked, so the descriptor must have passed
// isValid. The caller owns the result and must hand it back with the same pool. A type outside the
// switch gives null.
btCollisionShape* NxCreateCollisionShape(const NxShapeDesc& desc, NxKitSlotPool& smallShapes)
{
    switch (desc.type)
    {
    case NX_SHAPE_PLANE:
    {
        const NxPlaneShapeDesc& plane = static_cast<const NxPlaneShapeDesc&>(desc);
        // Only the normal is scaled to unit length and d is taken as it is: normal (0, 2, 0) with
        // d 3 gives the plane y = 3. The raycast reads the two in the same way.
        return new btStaticPlaneShape(ToBullet(plane.normal).normalized(), plane.d);
    }
    case NX_SHAPE_SPHERE:
        return smallShapes.make<btSphereShape>(static_cast<const NxSphereShapeDesc&>(desc).radius);
    // The wheel's sphere gives its bounds only: it is never part of its actor's body.
    case NX_SHAPE_WHEEL:
        return smallShapes.make<btSphereShape>(static_cast<const NxWheelShapeDesc&>(desc).radius);
    case NX_SHAPE_BOX:
        // The dimensions are half sizes, as the library's box expects: (1, 2, 3) makes a box of 2
        // by 4 by 6.
        return smallShapes.make<btBoxShape>(ToBullet(static_cast<const NxBoxShapeDesc&>(desc).dimensions));
    case NX_SHAPE_CAPSULE:
    {
        const NxCapsuleShapeDesc& capsule = static_cast<const NxCapsuleShapeDesc&>(desc);
        // The height is the distance between the caps' centres, without the caps: radius 0.5 and
        // height 1 make a capsule 2 long.
        return smallShapes.make<btCapsuleShape>(capsule.radius, capsule.height);
    }
    case NX_SHAPE_CONVEX:
    {
        // Each shape has its own cloud (it carries the shape as user data) over the mesh's points.
        const NxConvexMesh& mesh = *static_cast<const NxConvexShapeDesc&>(desc).meshData;
        // The cloud keeps a pointer to the mesh's point array and makes no copy, hence the
        // const_cast, and the mesh must outlive the hull. The reference taken in the NxShape
        // constructor sees to that.
        btConvexPointCloudShape* hull = new btConvexPointCloudShape(const_cast<btVector3*>(mesh.getHullPoints()), (int)mesh.getNbHullPoints(), btVector3(1.0f, 1.0f, 1.0f), true);
        // The cloud keeps a box of itself that its margin is part of.
        hull->setMargin(kHullMargin);
        hull->recalcLocalAabb();
        return hull;
    }
    case NX_SHAPE_HEIGHTFIELD:
    {
        const NxHeightFieldShapeDesc& field = static_cast<const NxHeightFieldShapeDesc&>(desc);
        return field.heightField->createCollisionShape(NxHeightFieldLayout { field.heightScale, field.rowScale, field.columnScale, field.holeMaterial });
    }
    case NX_SHAPE_MESH:
        // The tree of triangles belongs to the mesh and is shared. The wrapper at scale 1 is this
        // shape's own, so it can carry its own user pointer and material index.
        return new btScaledBvhTriangleMeshShape(static_cast<const NxTriangleMeshShapeDesc&>(desc).meshData->getBvhShape(), btVector3(1.0f, 1.0f, 1.0f));
    }
    return nullptr;
}

bool NxShapeDesc::isValid() const
{
    // The group must stay below 32 because queries use it to pick a bit of a 32-bit group mask.
    // Density must be above 0, while mass need only be finite.
    return IsFiniteValue(localPose) && group < 32 && IsFiniteValue(density) && density > 0.0f && IsFiniteValue(mass);
}

bool NxPlaneShapeDesc::isValid() const
{
    // This is the squared length, so the limit of 1e-6 refuses normals shorter than about 0.001: a
    // length of 0.0005 gives 2.5e-7. A normal near zero could not be scaled to unit length later.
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
    // A height of 0 is allowed and leaves a sphere, while the radius must be above 0.
    return NxShapeDesc::isValid() && IsPositiveSize(radius) && IsFiniteValue(height) && height >= 0.0f;
}

bool NxConvexShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && meshData != nullptr;
}

bool NxHeightFieldShapeDesc::isValid() const
{
    // The height scale must be positive, but the row and column scales may be negative as long as
    // they are not close to 0. The high material bits must leave the low seven clear, because
    // raycast joins them to a sample's material with OR: 0x80 and 5 give 0x85.
    const float epsilon = std::numeric_limits<float>::epsilon();
    return NxShapeDesc::isValid() && heightField != nullptr && IsFiniteValue(heightScale) && heightScale > epsilon && IsFiniteValue(rowScale)
        && std::fabs(rowScale) > epsilon && IsFiniteValue(columnScale) && std::fabs(columnScale) > epsilon && (materialIndexHighBits & 0x7F) == 0
        && holeMaterial <= 0x7F && meshFlags < 2;
}

bool NxTriangleMeshShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && meshData != nullptr;
}

// Takes over collisionShape, which must not be null and must have been made from the same
// descriptor, since its user pointer and index are set at the end. The size fields are shared
// between types and their meaning depends on m_Type, so read them only after checking it.
NxShape::NxShape(NxActor& actor, const NxShapeDesc& desc, btCollisionShape* collisionShape, NxU32 creationIndex)
    : userData(desc.userData)
    , m_Actor(actor)
    , m_CollisionShape(collisionShape)
    , m_TriggerVolume(nullptr)
    , m_CCDSkeleton(desc.ccdSkeleton)
    , m_CreationIndex(creationIndex)
    , m_Type(desc.type)
    , m_LocalPose(desc.localPose)
    , m_BodyRelativePose(desc.localPose)
    , m_Flags(desc.shapeFlags)
    , m_Group(desc.group)
    , m_Material(desc.materialIndex)
    , m_Dimensions(0.0f, 0.0f, 0.0f)
    , m_Radius(0.0f)
    , m_Height(0.0f)
    , m_CapsuleFlags(0)
    , m_ConvexMesh(nullptr)
    , m_TriangleMesh(nullptr)
    , m_MeshFlags(0)
    , m_HeightField(nullptr)
    , m_MaterialHighBits(0)
    , m_HoleMaterial(0)
{
    switch (desc.type)
    {
    case NX_SHAPE_PLANE:
        // A plane keeps its normal in m_Dimensions, not scaled to unit length, and its distance in
        // m_Radius. Code that reads the normal has to normalize it, as raycast does.
        m_Dimensions = static_cast<const NxPlaneShapeDesc&>(desc).normal;
        m_Radius = static_cast<const NxPlaneShapeDesc&>(desc).d;
        break;
    case NX_SHAPE_SPHERE:
        m_Radius = static_cast<const NxSphereShapeDesc&>(desc).radius;
        break;
    case NX_SHAPE_WHEEL:
        m_Radius = static_cast<const NxWheelShapeDesc&>(desc).radius;
        break;
    case NX_SHAPE_BOX:
        m_Dimensions = static_cast<const NxBoxShapeDesc&>(desc).dimensions;
        break;
    case NX_SHAPE_CAPSULE:
        m_Radius = static_cast<const NxCapsuleShapeDesc&>(desc).radius;
        m_Height = static_cast<const NxCapsuleShapeDesc&>(desc).height;
        m_CapsuleFlags = static_cast<const NxCapsuleShapeDesc&>(desc).flags;
        break;
    case NX_SHAPE_CONVEX:
        m_ConvexMesh = static_cast<const NxConvexShapeDesc&>(desc).meshData;
        m_MeshFlags = static_cast<const NxConvexShapeDesc&>(desc).meshFlags;
        // Keeps the mesh alive as long as the shape; the destructor gives the reference back. The
        // height field and triangle mesh cases do the same.
        m_ConvexMesh->addReference();
        break;
    case NX_SHAPE_HEIGHTFIELD:
    {
        const NxHeightFieldShapeDesc& field = static_cast<const NxHeightFieldShapeDesc&>(desc);
        m_HeightField = field.heightField;
        // The order is row, height, column along x, y, z, which differs from the order of
        // NxHeightFieldLayout. raycast has to swap them back when it rebuilds the layout.
        m_Dimensions = NxVec3(field.rowScale, field.heightScale, field.columnScale);
        m_MaterialHighBits = field.materialIndexHighBits;
        m_HoleMaterial = field.holeMaterial;
        m_MeshFlags = field.meshFlags;
        m_HeightField->addReference();
        break;
    }
    case NX_SHAPE_MESH:
        m_TriangleMesh = static_cast<const NxTriangleMeshShapeDesc&>(desc).meshData;
        m_MeshFlags = static_cast<const NxTriangleMeshShapeDesc&>(desc).meshFlags;
        m_TriangleMesh->addReference();
        break;
    }
    // The layer's filters and material callback find the shape from the library's child shape,
    // and the callback its material without reading the shape.
    m_CollisionShape->setUserPointer(this);
    m_CollisionShape->setUserIndex(m_Material);
}

void NxShape::setMaterial(NxMaterialIndex index)
{
    // The index is held twice and both copies must change together: raycast reports m_Material,
    // while the material callback reads the library shape's user index.
    m_Material = index;
    m_CollisionShape->setUserIndex(index);
}

NxShape::~NxShape()
{
    // The trigger volume leaves the world first, because it still points at the collision shape
    // destroyed below. The actor and its scene must still be alive here, and the actor's compound
    // must no longer use the shape, as nothing below takes it out.
    removeTriggerVolume();
    m_Actor.getScene().forgetShape(*this);
    // The library's shape wraps the mesh's: it goes first, and then the mesh may.
    if (m_Type == NX_SHAPE_HEIGHTFIELD)
        NxHeightField::destroyCollisionShape(m_CollisionShape);
    else
        NxDestroyCollisionShape(m_CollisionShape, m_Actor.getScene().getSmallShapePool());
    if (m_ConvexMesh != nullptr)
        m_ConvexMesh->removeReference();
    if (m_TriangleMesh != nullptr)
        m_TriangleMesh->removeReference();
    if (m_HeightField != nullptr)
        m_HeightField->removeReference();
}

void NxShape::setGroup(NxCollisionGroup group)
{
    if (group >= 32)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxShape::setGroup: group %d is not below 32", (int)group);
        return;
    }
    // Every pair of the scene is looked at again after a change, so only after one.
    if (group == m_Group)
        return;
    // The group is stored before the scene is told, so whatever looks at the pairs again finds the
    // new value.
    m_Group = group;
    m_Actor.getScene().markFiltersChanged();
}

void NxShape::setFlag(NxShapeFlag flag, bool value)
{
    // The trigger state is compared before and after, since a change of it moves the shape between
    // the actor's compound and a volume of its own, which needs a rebuild. Other flag changes just
    // mark the filters, and setting a flag that is already set does nothing.
    const bool wasTrigger = isTrigger();
    const NxU32 before = m_Flags;
    if (value)
        m_Flags |= (NxU32)flag;
    else
        m_Flags &= ~(NxU32)flag;
    if (m_Flags == before)
        return;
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
    if (SameShapePose(pose, m_LocalPose))
        return;
    // Only m_LocalPose is stored here. getGlobalPose works from m_BodyRelativePose, so the rebuild
    // must follow the store and not precede it.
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
    // Turns the world pose into one relative to the actor: with an unrotated actor at x = 10, a
    // shape asked for at x = 12 gets the local x = 2. setLocalPose then skips the rebuild if
    // nothing changed.
    setLocalPose(FromBullet(ToBullet(m_Actor.getGlobalPose()).inverse() * ToBullet(pose)));
}

NxMat34 NxShape::getGlobalPose() const
{
    // The library's body transform sits at the centre of mass, which need not be the actor's
    // origin. It therefore pairs with m_BodyRelativePose, and using m_LocalPose here would shift
    // the shape by the difference.
    return FromBullet(m_Actor.getRigidBody()->getWorldTransform() * ToBullet(m_BodyRelativePose));
}

NxBounds3 NxShape::getWorldBounds() const
{
    btVector3 minimum, maximum;
    // The box is aligned to the world axes, so it grows when a box shape is turned. For a plane
    // the library answers a box of huge size, which is why sweeps treat planes apart.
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
        // The factor 8 comes from the half sizes: (1, 2, 3) gives 48, the volume of a box of 2 by
        // 4 by 6.
        return 8.0f * m_Dimensions.x * m_Dimensions.y * m_Dimensions.z;
    case NX_SHAPE_CAPSULE:
        // A capsule flagged as swept counts as having no volume, whatever its size.
        if ((m_CapsuleFlags & NX_SWEPT_SHAPE) != 0)
            return 0.0f;
        // A cylinder between the caps' centres plus the two caps, which make one sphere: radius 1
        // and height 2 give about 6.28 + 4.19 = 10.47.
        return kPi * m_Radius * m_Radius * m_Height + 4.0f / 3.0f * kPi * m_Radius * m_Radius * m_Radius;
    case NX_SHAPE_CONVEX:
        return m_ConvexMesh->getVolume();
    // Triangle meshes and height fields are surfaces, and a wheel is a ray: they take no share
    // of a body's mass.
    case NX_SHAPE_WHEEL:
    case NX_SHAPE_HEIGHTFIELD:
    case NX_SHAPE_MESH:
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
    // Set before the replacement, so that code reached through the actor's rebuild already sees
    // the new size. setRadius and setHeight keep the same order.
    m_Dimensions = dimensions;
    replaceCollisionShape(m_Actor.getScene().getSmallShapePool().make<btBoxShape>(ToBullet(dimensions)));
}

void NxShape::setRadius(float radius)
{
    if ((m_Type != NX_SHAPE_SPHERE && m_Type != NX_SHAPE_CAPSULE && m_Type != NX_SHAPE_WHEEL) || !IsPositiveSize(radius))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxShape::setRadius: a sphere's, capsule's or wheel's radius must be finite and above 0");
        return;
    }
    m_Radius = radius;
    // Spheres and wheels both use a library sphere, so one branch serves them. The capsule is
    // rebuilt with the height it already has.
    if (m_Type != NX_SHAPE_CAPSULE)
        replaceCollisionShape(m_Actor.getScene().getSmallShapePool().make<btSphereShape>(radius));
    else
        replaceCollisionShape(m_Actor.getScene().getSmallShapePool().make<btCapsuleShape>(radius, m_Height));
}

void NxShape::setHeight(float height)
{
    if (m_Type != NX_SHAPE_CAPSULE || !IsFiniteValue(height) || height < 0.0f)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxShape::setHeight: a capsule's height must be finite and not negative");
        return;
    }
    m_Height = height;
    replaceCollisionShape(m_Actor.getScene().getSmallShapePool().make<btCapsuleShape>(m_Radius, height));
}

// Takes ownership of the new shape. The old one is given to NxDestroyCollisionShape, so this
// serves the types made by that function's counterpart and not height fields, which have their own
// way out.
void NxShape::replaceCollisionShape(btCollisionShape* collisionShape)
{
    // The old shape goes only after the rebuild: until then the compound, the trigger volume and
    // the world's contact caches still point at it.
    btCollisionShape* old = m_CollisionShape;
    // The member must point at the new shape before the rebuild, which would otherwise pick up the
    // old one that is destroyed right after. A fresh library shape carries no user data, so the
    // pointer and material index set by the constructor are set again.
    m_CollisionShape = collisionShape;
    m_CollisionShape->setUserPointer(this);
    m_CollisionShape->setUserIndex(m_Material);
    m_Actor.rebuildCollisionShape();
    NxDestroyCollisionShape(old, m_Actor.getScene().getSmallShapePool());
}

void NxShape::setCCDSkeleton(NxCCDSkeleton* skeleton)
{
    // The skeleton is held as a bare pointer, with no reference taken as there is for meshes, so
    // its owner must keep it alive while the shape uses it.
    m_CCDSkeleton = skeleton;
    m_Actor.updateContinuousCollision();
}

namespace
{
// The first entries of a ray (unit direction, in the shape's own frame) into the primitives, as
// distances along the ray with the outward normal there; a ray that starts inside a primitive
// does not enter it.
struct RayEntry
{
    // The Enter functions write an entry only when they return true; after false it holds whatever
    // it held before.
    float distance;
    btVector3 normal;
};

// Solved from the ray's closest approach to the centre, so that a far ray keeps its precision.
bool EnterSphere(const btVector3& origin, const btVector3& direction, const btVector3& centre, float radius, RayEntry& entry)
{
    // A start exactly on the surface counts as inside and gives no entry.
    const btVector3 offset = origin - centre;
    if (offset.length2() <= radius * radius)
        return false;
    // The distance along the ray to the point nearest the centre; across is the vector from the
    // centre to that point. For a ray from (-5, 0, 0) along +x at a unit sphere in the origin,
    // closest is 5, across is 0 and half is 1, so the entry lies at 4 with the normal (-1, 0, 0).
    const float closest = -offset.dot(direction);
    const btVector3 across = offset + direction * closest;
    const float missSquared = across.length2();
    if (missSquared > radius * radius)
        return false;
    const float half = std::sqrt(radius * radius - missSquared);
    // Rejects a sphere that lies behind the start.
    if (closest - half < 0.0f)
        return false;
    entry.distance = closest - half;
    // Before the division this is the entry point relative to the centre. Its length is the
    // radius, so dividing by that gives a unit normal without a square root.
    entry.normal = (across - direction * half) / radius;
    return true;
}

bool EnterBox(const btVector3& origin, const btVector3& direction, const btVector3& halfSize, RayEntry& entry)
{
    // Each axis bounds the box by two parallel planes, and the ray is inside the box where its
    // stretches between all three pairs overlap. That common stretch runs from the latest entry to
    // the earliest exit, and is empty when enter passes exit.
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis)
    {
        // A ray parallel to this pair of planes can't be divided through. It either misses the box
        // outright or is between the planes all along, and then this axis sets no limit.
        if (std::fabs(direction[axis]) < 1e-12f)
        {
            if (std::fabs(origin[axis]) > halfSize[axis])
                return false;
            continue;
        }
        float near = (-halfSize[axis] - origin[axis]) / direction[axis];
        float far = (halfSize[axis] - origin[axis]) / direction[axis];
        // A negative direction meets the upper plane first, so the two are put in order.
        if (near > far)
            std::swap(near, far);
        // The axis entered last is the face that is hit. On an exact tie, at an edge or corner,
        // the lower axis keeps it.
        if (near > enter)
        {
            enter = near;
            enterAxis = axis;
        }
        exit = std::min(exit, far);
    }
    // Inside the box the ray only leaves it.
    if (enterAxis < 0 || enter > exit || enter < 0.0f)
        return false;
    // With half sizes of 1, a ray from (-3, 0.5, 0) along +x enters x at 2 and leaves at 4, and
    // the other axes set no limit, so the distance is 2 and the normal (-1, 0, 0). A start on a
    // face heading inward is accepted at distance 0, unlike with the sphere.
    entry.distance = enter;
    entry.normal = btVector3(0.0f, 0.0f, 0.0f);
    entry.normal[enterAxis] = direction[enterAxis] > 0.0f ? -1.0f : 1.0f;
    return true;
}

// Along the Y axis: the cylinder between the caps' centres and the two cap spheres. The earliest
// entry into any of them is the entry into the capsule.
bool EnterCapsule(const btVector3& origin, const btVector3& direction, float radius, float halfHeight, RayEntry& entry)
{
    // The point of the axis segment nearest the start. The test for a start inside must cover the
    // whole capsule up front, because a ray starting in the cylinder part could still enter a cap
    // sphere from within. The clamp needs halfHeight not below 0.
    const float axial = std::clamp(origin.y(), -halfHeight, halfHeight);
    if ((origin - btVector3(0.0f, axial, 0.0f)).length2() <= radius * radius)
        return false;
    bool found = false;
    RayEntry candidate;
    // Whole spheres are tested, not halves: their inner halves lie within the capsule, so they
    // can't yield an entry earlier than the true one.
    for (float capY : { -halfHeight, halfHeight })
    {
        if (EnterSphere(origin, direction, btVector3(0.0f, capY, 0.0f), radius, candidate) && (!found || candidate.distance < entry.distance))
        {
            entry = candidate;
            found = true;
        }
    }
    // The side, in the plane across the axis.
    const float a = direction.x() * direction.x() + direction.z() * direction.z();
    // A ray along the axis can't cross the side, and a would be a divisor near 0, so only the caps
    // count.
    if (a > 1e-12f)
    {
        const float closest = -(origin.x() * direction.x() + origin.z() * direction.z()) / a;
        const float acrossX = origin.x() + direction.x() * closest;
        const float acrossZ = origin.z() + direction.z() * closest;
        const float missSquared = acrossX * acrossX + acrossZ * acrossZ;
        if (missSquared <= radius * radius)
        {
            // The direction's part in this plane is shorter than 1, so dividing by a turns lengths
            // across the axis into distances along the ray. With radius 1 and half height 2, a ray
            // from (-3, -4, 0) along (0.6, 0.8, 0) has a = 0.36, closest 5 and half 1.67. It
            // enters at 3.33, where y is -1.33, with the normal (-1, 0, 0).
            const float half = std::sqrt((radius * radius - missSquared) / a);
            const float distance = closest - half;
            const float y = origin.y() + direction.y() * distance;
            // The side counts only between the caps' centres; beyond them the endless cylinder is
            // not part of the capsule and the spheres decide.
            if (distance >= 0.0f && y >= -halfHeight && y <= halfHeight && (!found || distance < entry.distance))
            {
                entry.distance = distance;
                entry.normal = btVector3(acrossX - direction.x() * half, 0.0f, acrossZ - direction.z() * half) / radius;
                found = true;
            }
        }
    }
    return found;
}

// The solid side of a plane lies below it.
bool EnterPlane(const btVector3& origin, const btVector3& direction, const btVector3& normal, float planeDistance, RayEntry& entry)
{
    // The normal must have unit length for this to be a height. With the normal up, a plane
    // distance of 2 and a start at y = 5, a ray along (0, -0.6, 0.8) has height 3 and approach
    // -0.6, so it enters at 5. A ray that runs level, rises or starts on or below the plane gives
    // no entry.
    const float height = normal.dot(origin) - planeDistance;
    const float approach = normal.dot(direction);
    if (height <= 0.0f || approach >= 0.0f)
        return false;
    entry.distance = -height / approach;
    entry.normal = normal;
    return true;
}

// Reports whether any point of the two objects lies at or inside the other.
struct OverlapFound : public btCollisionWorld::ContactResultCallback
{
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int, int) override
    {
        // The library may also report points that are still apart, with a positive distance; those
        // don't count, while a bare touch at 0 does.
        if (point.getDistance() <= 0.0f)
            found = true;
        return 0.0f;
    }
    bool found = false;
};
}

bool NxShape::raycast(const NxRay& worldRay, float maxDistance, NxU32, NxRaycastHit& hit, bool) const
{
    // Written as a negated comparison so that a NaN distance is refused too. The two unnamed
    // parameters have no effect: the nearest entry is found and all fields of the hit are filled
    // either way. On false the hit is left untouched.
    if (!IsFiniteValue(worldRay.orig) || !IsFiniteValue(worldRay.dir) || !(maxDistance >= 0.0f))
        return false;
    const btVector3 worldDirection = ToBullet(worldRay.dir);
    const float directionLength = worldDirection.length();
    if (!(directionLength > 1e-6f))
        return false;

    // The library's convex ray casts stop a centimetre or so from the surface: the primitives'
    // entries are solved exactly in the shape's frame.
    const btTransform pose = ToBullet(getGlobalPose());
    // The transpose of a pure rotation is its inverse. As the pose has no scale, distances along
    // the local ray equal those along the world ray and need no conversion back.
    const btVector3 direction = pose.getBasis().transpose() * (worldDirection / directionLength);
    const btVector3 origin = pose.invXform(ToBullet(worldRay.orig));
    RayEntry entry;
    bool entered = false;
    NxMeshRaycastHit meshHit;
    // The primitives have no faces and never write these, so they are cleared for the copy into
    // the hit.
    meshHit.faceID = 0;
    meshHit.u = 0.0f;
    meshHit.v = 0.0f;
    switch (m_Type)
    {
    case NX_SHAPE_SPHERE:
        entered = EnterSphere(origin, direction, btVector3(0.0f, 0.0f, 0.0f), m_Radius, entry);
        break;
    case NX_SHAPE_BOX:
        entered = EnterBox(origin, direction, ToBullet(m_Dimensions), entry);
        break;
    case NX_SHAPE_CAPSULE:
        entered = EnterCapsule(origin, direction, m_Radius, m_Height * 0.5f, entry);
        break;
    case NX_SHAPE_PLANE:
        entered = EnterPlane(origin, direction, ToBullet(m_Dimensions).normalized(), m_Radius, entry);
        break;
    case NX_SHAPE_HEIGHTFIELD:
    {
        // Must describe the same layout that NxCreateCollisionShape built the collision shape
        // with, or rays and contacts would disagree; see the constructor for the order of
        // m_Dimensions.
        const NxHeightFieldLayout layout { m_Dimensions.y, m_Dimensions.x, m_Dimensions.z, m_HoleMaterial };
        entered = m_HeightField->raycast(layout, FromBullet(origin), FromBullet(direction), maxDistance, meshHit);
        entry.distance = meshHit.distance;
        entry.normal = ToBullet(meshHit.normal);
        break;
    }
    // A wheel meets the world only through its own ray.
    case NX_SHAPE_WHEEL:
        break;
    case NX_SHAPE_CONVEX:
    case NX_SHAPE_MESH:
        entered = m_Type == NX_SHAPE_CONVEX ? m_ConvexMesh->raycast(FromBullet(origin), FromBullet(direction), maxDistance, meshHit)
                                            : m_TriangleMesh->raycast(FromBullet(origin), FromBullet(direction), maxDistance, meshHit);
        entry.distance = meshHit.distance;
        entry.normal = ToBullet(meshHit.normal);
        break;
    }
    // The primitives' entries are solved without regard to the reach, so this is where it is
    // applied to them. An entry exactly at maxDistance still counts.
    if (!entered || entry.distance > maxDistance)
        return false;
    hit.shape = const_cast<NxShape*>(this);
    hit.worldImpact = worldRay.orig + FromBullet(worldDirection / directionLength) * entry.distance;
    hit.worldNormal = FromBullet(pose.getBasis() * entry.normal);
    hit.faceID = meshHit.faceID;
    hit.distance = entry.distance;
    hit.u = meshHit.u;
    hit.v = meshHit.v;
    hit.materialIndex = m_Material;
    if (m_Type == NX_SHAPE_HEIGHTFIELD)
    {
        // Each cell has two triangles, and the lowest bit of the face tells them apart. With 5
        // columns of samples there are 4 cells to a row, so face 27 is cell 13: row 3, column 1,
        // second triangle.
        const NxU32 cell = meshHit.faceID / 2;
        const NxU32 columns = m_HeightField->getNbColumns() - 1;
        // The samples' material, else (index 0) the shape's own.
        const NxMaterialIndex sampled = (NxMaterialIndex)(m_MaterialHighBits | m_HeightField->getTriangleMaterial(cell / columns, cell % columns, (meshHit.faceID & 1) != 0));
        // The high bits are joined in before this test, so the shape's own material stays only
        // when they and the sample's are both 0.
        if (sampled != 0)
            hit.materialIndex = sampled;
    }
    return true;
}

btCollisionObject* NxShape::getCollisionObject() const
{
    return m_TriggerVolume != nullptr ? m_TriggerVolume : m_Actor.getRigidBody();
}

bool NxShape::overlapsVolume(const btCollisionShape& volume, const btTransform& volumePose) const
{
    // Two temporary objects that are not added to the world stand in for the volume and this
    // shape. Testing the actor's body instead would answer for all the shapes of its compound.
    btCollisionObject query;
    query.setCollisionShape(const_cast<btCollisionShape*>(&volume));
    query.setWorldTransform(volumePose);
    btCollisionObject probe;
    probe.setCollisionShape(m_CollisionShape);
    probe.setWorldTransform(ToBullet(getGlobalPose()));
    OverlapFound overlap;
    m_Actor.getScene().getWorld()->contactPairTest(&query, &probe, overlap);
    return overlap.found;
}

bool NxShape::checkOverlapSphere(const NxSphere& worldSphere) const
{
    if (!IsFiniteValue(worldSphere.center) || !(worldSphere.radius >= 0.0f))
        return false;
    // A radius of 0 is allowed and raised to a tiny size, the same floor that UsableRadius sets
    // for the scene's queries, so it tests what lies at a point.
    btSphereShape sphere(std::max(worldSphere.radius, 1e-6f));
    return overlapsVolume(sphere, btTransform(btQuaternion::getIdentity(), ToBullet(worldSphere.center)));
}

// Brings the volume in line with the shape's flags, collision shape and pose, and may be called
// again at any time: it removes, creates or refreshes as needed.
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
        // Owned by this shape and deleted in removeTriggerVolume. The scene is told of the trigger
        // once, on creation, to match the one removal there.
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
        // Taken out and added again below, so that the broad phase gets a new box and no pairs
        // remain from the old shape or pose. The shape and transform are set while it is outside
        // the world.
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
    // The world holds a plain pointer to the volume, so it must leave the world before it is
    // deleted. Clearing the member makes a second call do nothing, which the destructor relies on
    // for shapes that are not triggers.
    m_Actor.getScene().getWorld()->removeCollisionObject(m_TriggerVolume);
    m_Actor.getScene().removeTriggerShape(*this);
    delete m_TriggerVolume;
    m_TriggerVolume = nullptr;
}
