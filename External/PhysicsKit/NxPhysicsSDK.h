// The physics kit's SDK object: the one per process that makes scenes and continuous-collision
// skeletons and holds the parameters every scene reads (sleep thresholds, bounce threshold, skin
// width, maximum angular velocity, whether continuous collision is on).
// NxCreatePhysicsSDK installs the allocator and output stream for everything the kit does.
#pragma once

#include "External/PhysicsKit/NxFoundation.h"
#include "External/PhysicsKit/NxKitAllocator.h"

class NxCCDSkeleton;
class NxClothMesh;
class NxConvexMesh;
class NxHeightField;
class NxScene;
class NxStream;
class NxTriangleMesh;
struct NxHeightFieldDesc;
struct NxSceneDesc;
struct NxSimpleTriangleMesh;
class NxUserAllocator;
class NxUserOutputStream;

enum NxParameter
{
    NX_PENALTY_FORCE = 0,
    NX_SKIN_WIDTH = 1,
    NX_DEFAULT_SLEEP_LIN_VEL_SQUARED = 2,
    NX_DEFAULT_SLEEP_ANG_VEL_SQUARED = 3,
    // Negative: contacts closing slower than its magnitude do not bounce.
    NX_BOUNCE_THRESHOLD = 4,
    NX_DYN_FRICT_SCALING = 5,
    NX_STA_FRICT_SCALING = 6,
    NX_MAX_ANGULAR_VELOCITY = 7,
    NX_CONTINUOUS_CD = 8,
    NX_CCD_EPSILON = 73,
    NX_IMPROVED_SPRING_SOLVER = 98,
    NX_PARAMS_NUM_VALUES = 99
};

struct NxPhysicsSDKDesc
{
    NxU32 hwPageSize = 65536;
    NxU32 hwPageMax = 256;
    NxU32 hwConvexMax = 2048;
    NxU32 cookerThreadMask = 0;
    NxU32 flags = 0x80000000;
    NxU32 gpuHeapSize = 128;
    NxU32 meshCacheSize = 0xFFFFFFFF;
};

enum NxSDKCreateError
{
    NXCE_NO_ERROR = 0,
    NXCE_WRONG_VERSION = 1,
    NXCE_UNKNOWN_ERROR = 2
};

class NxPhysicsSDK
{
public:
    NxPhysicsSDK();
    ~NxPhysicsSDK();
    NxPhysicsSDK(const NxPhysicsSDK&) = delete;
    NxPhysicsSDK& operator=(const NxPhysicsSDK&) = delete;

    // A non-finite value or an unknown parameter is reported and changes nothing.
    bool setParameter(NxParameter parameter, float value);
    float getParameter(NxParameter parameter) const;

    NxScene* createScene(const NxSceneDesc& desc);
    void releaseScene(NxScene& scene);
    NxU32 getNbScenes() const { return (NxU32)m_Scenes.size(); }
    NxScene* getScene(NxU32 index) const { return index < m_Scenes.size() ? m_Scenes[index] : nullptr; }

    // Null (reported) for a mesh that is not valid. A skeleton is released after the shapes
    // that hold it let it go.
    NxCCDSkeleton* createCCDSkeleton(const NxSimpleTriangleMesh& mesh);
    void releaseCCDSkeleton(NxCCDSkeleton& skeleton);
    NxU32 getNbCCDSkeletons() const { return (NxU32)m_Skeletons.size(); }

    // Meshes from cooked streams, read from the stream's read position; null (reported) for bytes
    // that are not a cooked mesh. A released mesh goes once no shape holds it; a mesh that is not
    // this SDK's is reported and left alone.
    NxTriangleMesh* createTriangleMesh(const NxStream& stream);
    void releaseTriangleMesh(NxTriangleMesh& mesh);
    NxU32 getNbTriangleMeshes() const { return (NxU32)m_TriangleMeshes.size(); }
    NxConvexMesh* createConvexMesh(const NxStream& stream);
    void releaseConvexMesh(NxConvexMesh& mesh);
    NxU32 getNbConvexMeshes() const { return (NxU32)m_ConvexMeshes.size(); }
    // Height fields, shared by their shapes and released as meshes are.
    NxHeightField* createHeightField(const NxHeightFieldDesc& desc);
    void releaseHeightField(NxHeightField& field);
    NxU32 getNbHeightFields() const { return (NxU32)m_HeightFields.size(); }
    void destroyHeightField(NxHeightField& field);
    // Cloth meshes likewise; a released mesh goes once no cloth holds it.
    NxClothMesh* createClothMesh(const NxStream& stream);
    void releaseClothMesh(NxClothMesh& mesh);
    NxU32 getNbClothMeshes() const { return (NxU32)m_ClothMeshes.size(); }
    void destroyClothMesh(NxClothMesh& mesh);
    // A released mesh's last shape let it go.
    void destroyTriangleMesh(NxTriangleMesh& mesh);
    void destroyConvexMesh(NxConvexMesh& mesh);

    // Releases the SDK once every creator has released it; its scenes, skeletons and meshes go
    // with it.
    void release();

private:
    friend NxPhysicsSDK* NxCreatePhysicsSDK(NxU32, NxUserAllocator*, NxUserOutputStream*, const NxPhysicsSDKDesc&, NxSDKCreateError*);

    float m_Parameters[NX_PARAMS_NUM_VALUES];
    NxKitArray<NxScene*> m_Scenes;
    NxKitArray<NxCCDSkeleton*> m_Skeletons;
    NxKitArray<NxTriangleMesh*> m_TriangleMeshes;
    NxKitArray<NxConvexMesh*> m_ConvexMeshes;
    NxKitArray<NxHeightField*> m_HeightFields;
    NxKitArray<NxClothMesh*> m_ClothMeshes;
    int m_References;
};

// The process's SDK: made by the first call and shared by later ones (whose allocator and
// stream are not used). Null for another version.
NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator* allocator, NxUserOutputStream* outputStream, const NxPhysicsSDKDesc& desc, NxSDKCreateError* errorCode = nullptr);
// The SDK while one exists.
NxPhysicsSDK* NxGetPhysicsSDK();
