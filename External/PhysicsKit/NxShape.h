// A physics kit shape: one collision volume on an actor, placed by its local pose in the actor's
// frame, with a collision group (0 to 31), a material index, flags, an optional continuous-
// collision skeleton and the engine's user data. A trigger shape reports what overlaps it instead
// of colliding. The shape descriptors say what a new shape is; the actor makes the shape from one.
#pragma once

#include "External/PhysicsKit/NxFoundation.h"
#include "External/PhysicsKit/NxMaterial.h"
#include "External/PhysicsKit/NxQueries.h"

class NxActor;
class NxCCDSkeleton;
class NxConvexMesh;
class NxHeightField;
class NxShape;
class NxTriangleMesh;
class NxWheelShape;
class btCollisionShape;
class btCollisionObject;
class btTransform;

enum NxShapeType
{
    NX_SHAPE_PLANE = 0,
    NX_SHAPE_SPHERE = 1,
    NX_SHAPE_BOX = 2,
    NX_SHAPE_CAPSULE = 3,
    NX_SHAPE_WHEEL = 4,
    NX_SHAPE_CONVEX = 5,
    NX_SHAPE_MESH = 6,
    NX_SHAPE_HEIGHTFIELD = 7
};

// A capsule flagged as swept stands for the segment along its axis: it gives its actor no mass.
enum NxCapsuleShapeFlag
{
    NX_SWEPT_SHAPE = 1 << 0
};

enum NxMeshShapeFlag
{
    NX_MESH_SMOOTH_SPHERE_COLLISIONS = 1 << 0,
    NX_MESH_DOUBLE_SIDED = 1 << 1
};

enum NxShapeFlag
{
    NX_TRIGGER_ON_ENTER = 1 << 0,
    NX_TRIGGER_ON_LEAVE = 1 << 1,
    NX_TRIGGER_ON_STAY = 1 << 2,
    NX_TRIGGER_ENABLE = NX_TRIGGER_ON_ENTER | NX_TRIGGER_ON_LEAVE | NX_TRIGGER_ON_STAY,
    NX_SF_VISUALIZATION = 1 << 3,
    NX_SF_DISABLE_COLLISION = 1 << 4,
    NX_SF_DISABLE_RAYCASTING = 1 << 6,
    NX_SF_DISABLE_RESPONSE = 1 << 11,
    NX_SF_DYNAMIC_DYNAMIC_CCD = 1 << 13
};

// A trigger event is named by the shape flag that asks for it.
typedef NxShapeFlag NxTriggerFlag;

// The flags a new descriptor starts with.
const NxU32 NX_SF_DEFAULT_FLAGS = 0x120008;

typedef uint16_t NxCollisionGroup;

struct NxBounds3
{
    NxVec3 min;
    NxVec3 max;
};

struct NxRay
{
    NxVec3 orig;
    // A unit direction.
    NxVec3 dir;
};

struct NxRaycastHit
{
    NxShape* shape;
    NxVec3 worldImpact;
    NxVec3 worldNormal;
    NxU32 faceID;
    float distance;
    float u;
    float v;
    NxMaterialIndex materialIndex;
};

struct NxShapeDesc
{
    explicit NxShapeDesc(NxShapeType shapeType) : type(shapeType) {}
    virtual ~NxShapeDesc() = default;

    // Finite values, a group below 32, and the type's own rules.
    virtual bool isValid() const;

    NxShapeType type;
    NxMat34 localPose;
    NxU32 shapeFlags = NX_SF_DEFAULT_FLAGS;
    NxCollisionGroup group = 0;
    NxMaterialIndex materialIndex = 0;
    NxCCDSkeleton* ccdSkeleton = nullptr;
    float density = 1.0f;
    float mass = -1.0f;
    float skinWidth = -1.0f;
    void* userData = nullptr;
    const char* name = nullptr;
};

struct NxPlaneShapeDesc : NxShapeDesc
{
    NxPlaneShapeDesc() : NxShapeDesc(NX_SHAPE_PLANE) {}
    bool isValid() const override;

    // The points p with dot(normal, p) = d; the solid side is below.
    NxVec3 normal = NxVec3(0.0f, 1.0f, 0.0f);
    float d = 0.0f;
};

struct NxSphereShapeDesc : NxShapeDesc
{
    NxSphereShapeDesc() : NxShapeDesc(NX_SHAPE_SPHERE) {}
    bool isValid() const override;

    float radius = 1.0f;
};

struct NxBoxShapeDesc : NxShapeDesc
{
    NxBoxShapeDesc() : NxShapeDesc(NX_SHAPE_BOX) {}
    bool isValid() const override;

    // Half the box's size along each axis.
    NxVec3 dimensions = NxVec3(1.0f, 1.0f, 1.0f);
};

// Along the local Y axis: height is the distance between the centres of the two caps.
struct NxCapsuleShapeDesc : NxShapeDesc
{
    NxCapsuleShapeDesc() : NxShapeDesc(NX_SHAPE_CAPSULE) {}
    bool isValid() const override;

    float radius = 1.0f;
    float height = 1.0f;
    NxU32 flags = 0;
};

// A kit convex mesh in the shape's frame; the mesh is shared, and stays until its last shape goes.
struct NxConvexShapeDesc : NxShapeDesc
{
    NxConvexShapeDesc() : NxShapeDesc(NX_SHAPE_CONVEX) {}
    bool isValid() const override;

    NxConvexMesh* meshData = nullptr;
    NxU32 meshFlags = 0;
};

// A kit triangle mesh in the shape's frame, shared as a convex mesh is.
struct NxTriangleMeshShapeDesc : NxShapeDesc
{
    NxTriangleMeshShapeDesc() : NxShapeDesc(NX_SHAPE_MESH) {}
    bool isValid() const override;

    NxTriangleMesh* meshData = nullptr;
    NxU32 meshFlags = 0;
    NxU32 meshPagingMode = 0;
};

// A kit height field in the shape's frame: sample (row, column) at (row × rowScale, height ×
// heightScale, column × columnScale). Its triangles' materials are the samples' low seven bits
// above the high bits; the hole material's triangles are left out. Shared as meshes are.
struct NxHeightFieldShapeDesc : NxShapeDesc
{
    NxHeightFieldShapeDesc() : NxShapeDesc(NX_SHAPE_HEIGHTFIELD) {}
    bool isValid() const override;

    NxHeightField* heightField = nullptr;
    float heightScale = 1.0f;
    float rowScale = 1.0f;
    float columnScale = 1.0f;
    NxMaterialIndex materialIndexHighBits = 0;
    NxMaterialIndex holeMaterial = 0;
    NxU32 meshFlags = 0;
};

class NxShape
{
public:
    NxShape(NxActor& actor, const NxShapeDesc& desc, btCollisionShape* collisionShape, NxU32 creationIndex);
    virtual ~NxShape();
    NxShape(const NxShape&) = delete;
    NxShape& operator=(const NxShape&) = delete;

    NxShapeType getType() const { return m_Type; }
    NxActor& getActor() const { return m_Actor; }
    // The shape's place in the order its scene made shapes: trigger events come in this order.
    NxU32 getCreationIndex() const { return m_CreationIndex; }

    void setGroup(NxCollisionGroup group);
    NxCollisionGroup getGroup() const { return m_Group; }
    // Switching the trigger flags moves the shape between colliding and reporting overlaps.
    void setFlag(NxShapeFlag flag, bool value);
    bool getFlag(NxShapeFlag flag) const { return (m_Flags & (NxU32)flag) != 0; }
    NxU32 getFlags() const { return m_Flags; }
    bool isTrigger() const { return (m_Flags & NX_TRIGGER_ENABLE) != 0; }
    // A shape that collides as part of its actor's body: neither a trigger nor a wheel, whose
    // ray is its only contact with the world.
    bool isSolid() const { return !isTrigger() && m_Type != NX_SHAPE_WHEEL; }
    NxWheelShape* isWheel();
    void setMaterial(NxMaterialIndex index);
    NxMaterialIndex getMaterial() const { return m_Material; }

    void setLocalPose(const NxMat34& pose);
    const NxMat34& getLocalPose() const { return m_LocalPose; }
    // Where the shape sits relative to its actor's library body, which the actor keeps up to
    // date: the world pose is the body's times this.
    void setBodyRelativePose(const NxMat34& pose) { m_BodyRelativePose = pose; }
    // Setting the global pose sets the local pose that puts the shape there on its actor.
    void setGlobalPose(const NxMat34& pose);
    NxMat34 getGlobalPose() const;
    NxBounds3 getWorldBounds() const;
    // The volume the shape gives its actor's mass; 0 for a plane.
    float getVolume() const;

    // The type's sizes. The setters refuse (report) a size that is not finite and above 0 (a
    // capsule's height may be 0) and a shape of another type.
    float getRadius() const { return m_Radius; }
    float getHeight() const { return m_Height; }
    const NxVec3& getDimensions() const { return m_Dimensions; }
    const NxVec3& getPlaneNormal() const { return m_Dimensions; }
    float getPlaneDistance() const { return m_Radius; }
    void setDimensions(const NxVec3& dimensions);
    void setRadius(float radius);
    void setHeight(float height);
    NxU32 getCapsuleFlags() const { return m_CapsuleFlags; }
    // The mesh of a convex or triangle-mesh shape (null for other types) and its mesh flags.
    NxConvexMesh* getConvexMesh() const { return m_ConvexMesh; }
    NxTriangleMesh* getTriangleMesh() const { return m_TriangleMesh; }
    NxU32 getMeshFlags() const { return m_MeshFlags; }

    // The skeleton stays the caller's; its body sweeps it once the shape holds it.
    void setCCDSkeleton(NxCCDSkeleton* skeleton);
    NxCCDSkeleton* getCCDSkeleton() const { return m_CCDSkeleton; }

    // The first point where the ray meets the shape's surface from outside within the distance
    // (a ray that starts inside the shape does not hit it; a triangle mesh is met on the side its
    // triangles face, with the triangle's number and the hit's (u, v)). The flags do not hide the shape from
    // its own ray test. Safe to call from several threads while nothing changes the scene.
    bool raycast(const NxRay& worldRay, float maxDistance, NxU32 hintFlags, NxRaycastHit& hit, bool firstHit) const;
    // Whether the shape and the sphere share a point (the exact shapes, not their bounds).
    bool checkOverlapSphere(const NxSphere& worldSphere) const;
    // The same for a volume of the library placed in the world.
    bool overlapsVolume(const btCollisionShape& volume, const btTransform& volumePose) const;

    btCollisionShape* getCollisionShape() const { return m_CollisionShape; }
    // A height field's samples (null for other types).
    NxHeightField* getHeightField() const { return m_HeightField; }
    float getHeightScale() const { return m_Dimensions.y; }
    float getRowScale() const { return m_Dimensions.x; }
    float getColumnScale() const { return m_Dimensions.z; }
    NxMaterialIndex getMaterialIndexHighBits() const { return m_MaterialHighBits; }
    NxMaterialIndex getHoleMaterial() const { return m_HoleMaterial; }
    // The library object that carries the shape in the world: its trigger volume or its actor's body.
    btCollisionObject* getCollisionObject() const;
    // A trigger's own object in the world, placed where the shape is; null for other shapes.
    btCollisionObject* getTriggerVolume() const { return m_TriggerVolume; }
    // What the actor does when it rebuilds: the trigger volume made, dropped or moved.
    void updateTriggerVolume();
    void removeTriggerVolume();

    void* userData = nullptr;

protected:
    void replaceCollisionShape(btCollisionShape* collisionShape);

private:

    NxActor& m_Actor;
    btCollisionShape* m_CollisionShape;
    btCollisionObject* m_TriggerVolume;
    NxCCDSkeleton* m_CCDSkeleton;
    NxU32 m_CreationIndex;
    NxShapeType m_Type;
    NxMat34 m_LocalPose;
    NxMat34 m_BodyRelativePose;
    NxU32 m_Flags;
    NxCollisionGroup m_Group;
    NxMaterialIndex m_Material;
    // Box half sizes, a plane's normal or a height field's row, height and column scales;
    // sphere, capsule and wheel radius, or a plane's distance.
    NxVec3 m_Dimensions;
    float m_Radius;
    float m_Height;
    NxU32 m_CapsuleFlags;
    NxConvexMesh* m_ConvexMesh;
    NxTriangleMesh* m_TriangleMesh;
    NxU32 m_MeshFlags;
    NxHeightField* m_HeightField;
    NxMaterialIndex m_MaterialHighBits;
    NxMaterialIndex m_HoleMaterial;
};
