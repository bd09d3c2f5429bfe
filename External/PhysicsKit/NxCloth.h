// A cloth of the physics kit: a welded triangle mesh simulated as particles joined along the
// triangle edges, in a scene, colliding with the scene's shapes. After each step the kit writes
// positions, normals, indices, parent indices and their counts into the caller's buffers
// (NxMeshData; the triangles and parents only after they changed). A tearable cloth splits a vertex whose edges stretch past the tear factor; the
// new vertex records the vertex it came from. Skinned cloth holds each particle within a region
// around a position the caller hands in every frame.
#pragma once

#include "External/PhysicsKit/NxFoundation.h"
#include "External/PhysicsKit/NxKitAllocator.h"

class NxScene;
class NxShape;
class NxClothMesh;
class btSoftBody;

enum NxClothFlag
{
    NX_CLF_PRESSURE = 1 << 0,
    NX_CLF_STATIC = 1 << 1,
    NX_CLF_DISABLE_COLLISION = 1 << 2,
    NX_CLF_SELFCOLLISION = 1 << 3,
    NX_CLF_VISUALIZATION = 1 << 4,
    NX_CLF_GRAVITY = 1 << 5,
    NX_CLF_BENDING = 1 << 6,
    NX_CLF_BENDING_ORTHO = 1 << 7,
    NX_CLF_DAMPING = 1 << 8,
    NX_CLF_COLLISION_TWOWAY = 1 << 9,
    NX_CLF_TRIANGLE_COLLISION = 1 << 11,
    NX_CLF_TEARABLE = 1 << 12
};

enum NxMeshDataFlags
{
    NX_MDF_16_BIT_INDICES = 1 << 0
};

enum NxClothAttachmentFlag
{
    // The cloth also pulls the shape's actor.
    NX_CLOTH_ATTACHMENT_TWOWAY = 1 << 0,
    // The attachment lets go when the cloth beside it stretches past the attachment tear factor.
    NX_CLOTH_ATTACHMENT_TEARABLE = 1 << 1
};

// The caller's buffers the kit writes after each step; counts at most the max fields.
struct NxMeshData
{
    void* verticesPosBegin = nullptr;
    void* verticesNormalBegin = nullptr;
    NxU32 verticesPosByteStride = 0;
    NxU32 verticesNormalByteStride = 0;
    NxU32 maxVertices = 0;
    NxU32* numVerticesPtr = nullptr;
    void* indicesBegin = nullptr;
    NxU32 indicesByteStride = 0;
    NxU32 maxIndices = 0;
    NxU32* numIndicesPtr = nullptr;
    void* parentIndicesBegin = nullptr;
    NxU32 parentIndicesByteStride = 0;
    NxU32 maxParentIndices = 0;
    NxU32* numParentIndicesPtr = nullptr;
    NxU32 flags = 0;
};

struct NxClothDesc
{
    NxMat34 globalPose;
    float thickness = 0.01f;
    float selfCollisionThickness = 0.2f;
    float density = 1.0f;
    float bendingStiffness = 1.0f;
    float stretchingStiffness = 1.0f;
    float hardStretchLimitationFactor = 1.0f;
    float dampingCoefficient = 0.5f;
    float friction = 0.5f;
    float pressure = 1.0f;
    float tearFactor = 1.5f;
    float collisionResponseCoefficient = 0.2f;
    float attachmentResponseCoefficient = 0.2f;
    float attachmentTearFactor = 1.5f;
    float toFluidResponseCoefficient = 1.0f;
    float fromFluidResponseCoefficient = 1.0f;
    float minAdhereVelocity = 1.0f;
    NxU32 solverIterations = 5;
    NxU32 hierarchicalSolverIterations = 2;
    NxVec3 externalAcceleration = NxVec3(0.0f, 0.0f, 0.0f);
    NxVec3 windAcceleration = NxVec3(0.0f, 0.0f, 0.0f);
    float wakeUpCounter = 0.4f;
    // Negative: the SDK's default sleep velocity.
    float sleepLinearVelocity = -1.0f;
    float relativeGridSpacing = 0.25f;
    NxU32 collisionGroup = 0;
    NxU32 forceFieldMaterial = 0;
    NxU32 flags = NX_CLF_GRAVITY;
    NxClothMesh* clothMesh = nullptr;
    NxMeshData meshData;
    void* userData = nullptr;

    // A mesh, buffers that hold its vertices and triangles, finite positive sizes.
    bool isValid() const;
};

// Per particle of a skinned cloth: how far it may leave its constrain position, how that region
// leans along the constrain normal, and a sphere behind the particle it is kept out of.
struct NxClothConstrainCoefficients
{
    float maxDistance;
    float maxDistanceBias;
    float collisionSphereRadius;
    float collisionSphereDistance;
};

class NxCloth
{
public:
    NxCloth(NxScene& scene, const NxClothDesc& desc);
    ~NxCloth();
    NxCloth(const NxCloth&) = delete;
    NxCloth& operator=(const NxCloth&) = delete;

    NxScene& getScene() const { return m_Scene; }
    NxClothMesh* getClothMesh() const { return m_Mesh; }
    NxU32 getNumberOfParticles() const;

    // Values that are not finite are reported and change nothing.
    void setBendingStiffness(float value);
    float getBendingStiffness() const { return m_Desc.bendingStiffness; }
    void setStretchingStiffness(float value);
    float getStretchingStiffness() const { return m_Desc.stretchingStiffness; }
    void setDampingCoefficient(float value);
    float getDampingCoefficient() const { return m_Desc.dampingCoefficient; }
    void setThickness(float value);
    float getThickness() const { return m_Desc.thickness; }
    void setSelfCollisionThickness(float value);
    float getSelfCollisionThickness() const { return m_Desc.selfCollisionThickness; }
    void setFriction(float value);
    float getFriction() const { return m_Desc.friction; }
    float getDensity() const { return m_Desc.density; }
    void setPressure(float value);
    float getPressure() const { return m_Desc.pressure; }
    void setTearFactor(float value);
    float getTearFactor() const { return m_Desc.tearFactor; }
    void setCollisionResponseCoefficient(float value);
    float getCollisionResponseCoefficient() const { return m_Desc.collisionResponseCoefficient; }
    void setAttachmentResponseCoefficient(float value);
    float getAttachmentResponseCoefficient() const { return m_Desc.attachmentResponseCoefficient; }
    void setAttachmentTearFactor(float value);
    float getAttachmentTearFactor() const { return m_Desc.attachmentTearFactor; }
    void setFlags(NxU32 flags);
    NxU32 getFlags() const { return m_Desc.flags; }
    // Added to every particle's acceleration each step, after the scene's gravity.
    void setExternalAcceleration(const NxVec3& acceleration);
    NxVec3 getExternalAcceleration() const { return m_Desc.externalAcceleration; }

    void wakeUp(float wakeCounterValue = 0.4f);
    void putToSleep();
    bool isSleeping() const { return m_Sleeping; }

    // Particles inside the shape now follow it (and pull its actor when two-way).
    void attachToShape(const NxShape* shape, NxU32 attachmentFlags);
    void detachFromShape(const NxShape* shape);
    // The force spread over the particles within the radius, weaker towards its edge.
    void addDirectedForceAtPos(const NxVec3& position, const NxVec3& force, float radius, int mode);

    // Skinned cloth: the particles' positions at once, their constrain positions and normals
    // and the coefficients (one record each; strides in bytes).
    void setPositions(const void* buffer, NxU32 byteStride);
    void setConstrainPositions(const void* buffer, NxU32 byteStride);
    void setConstrainNormals(const void* buffer, NxU32 byteStride);
    void setConstrainCoefficients(const NxClothConstrainCoefficients* coefficients, NxU32 byteStride);
    const NxKitArray<NxClothConstrainCoefficients>& getConstrainCoefficients() const { return m_Coefficients; }

    // The scene's step.
    void prepareStep(float elapsedTime);
    void finishStep(float elapsedTime);
    void writeResults();
    void forgetShape(const NxShape& shape);

    void* userData = nullptr;

private:
    struct Attachment
    {
        const NxShape* shape;
        NxU32 particle;
        NxVec3 localPoint;
        NxU32 flags;
    };

    void buildBody();
    void releaseBody();
    void applyParameters();
    void placeInWorld();
    bool tear();
    bool splitParticle(NxU32 particle, const NxVec3& towards);
    NxVec3 currentPosition(NxU32 particle) const;
    void tearAttachments();
    void applyConstraints();
    void updateSleep(float elapsedTime);
    float largestStretchAround(NxU32 particle) const;

    NxScene& m_Scene;
    NxClothMesh* m_Mesh;
    NxClothDesc m_Desc;
    btSoftBody* m_Body;
    bool m_InWorld;
    bool m_Closed;
    bool m_TopologyWritten;
    bool m_Sleeping;
    float m_WakeCounter;
    // The cloth as it is now: rest positions, masses, triangles (torn ones rewritten) and the
    // vertex each particle was split from.
    NxKitArray<NxVec3> m_RestPositions;
    NxKitArray<float> m_Masses;
    NxKitArray<uint16_t> m_Triangles;
    NxKitArray<uint16_t> m_Parents;
    NxKitArray<Attachment> m_Attachments;
    NxKitArray<NxClothConstrainCoefficients> m_Coefficients;
    NxKitArray<NxVec3> m_ConstrainPositions;
    NxKitArray<NxVec3> m_ConstrainNormals;
};
