// The kit's cloth meshes and cloths: cooked cloth meshes and the streams that are not one, the
// mesh held by its cloths past its release, descriptions the kit refuses, and sleeping cloth.
#include "External/PhysicsKit/NxCloth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "External/PhysicsKit/NxClothMesh.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxUserOutputStream.h"
#include "Runtime/Dynamics/MemoryStream.h"

namespace
{
// Takes one small quad through the kit's cloth path: cooked into a stream, made into a mesh, hung
// in a scene as a cloth and stepped. The fixture owns the SDK, the scene and the buffers the kit
// writes the simulated cloth into, so a test steps first and then reads those members. Refusals
// are judged by a null result together with the number of messages that this stream has gathered,
// which is why a test that tries several bad inputs must clear it or count them all.
class ClothErrorStream : public NxUserOutputStream
{
public:
    void reportError(NxErrorCode, const char* message, const char*, int) override { errors.push_back(message); }
    NxAssertResponse reportAssertViolation(const char* message, const char*, int) override
    {
        errors.push_back(message);
        // Lets the run go on, so a failed assertion in the kit shows up as one more entry in
        // errors and fails the counts there.
        return NX_AR_CONTINUE;
    }
    void print(const char*) override {}
    std::vector<std::string> errors;
};

// A quad of two triangles in the y = 0 plane, one unit on a side.
const NxVec3 kQuad[4] = { NxVec3(0, 0, 0), NxVec3(1, 0, 0), NxVec3(0, 0, 1), NxVec3(1, 0, 1) };
// Both triangles share the edge between points 1 and 2 and are wound to face +Y: for 0, 2, 1 the
// edges (0,0,1) and (1,0,0) have the cross product (0,1,0).
const uint16_t kQuadTriangles[6] = { 0, 2, 1, 1, 2, 3 };

class PhysicsKitCloth : public testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream, NxPhysicsSDKDesc());
        ASSERT_NE(sdk, nullptr);
        NxSceneDesc desc;
        desc.gravity = NxVec3(0.0f, -9.81f, 0.0f);
        scene = sdk->createScene(desc);
        ASSERT_NE(scene, nullptr);
        // With the variable method a simulate call advances by the time it is given, so Step(5)
        // means five steps of 0.02.
        scene->setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
    }
    void TearDown() override
    {
        // googletest runs TearDown even when an assertion in SetUp failed, so the SDK may still be
        // null here.
        if (sdk != nullptr)
            sdk->release();
    }

    static bool Cook(MemoryStream& out, NxU32 flags = (NxU32)NX_MF_16_BIT_INDICES | (NxU32)NX_CLOTH_MESH_TEARABLE)
    {
        NxClothMeshDesc desc;
        desc.numVertices = 4;
        desc.numTriangles = 2;
        desc.pointStrideBytes = sizeof(NxVec3);
        // Three 16-bit indices to a triangle, 6 bytes; this has to agree with the 16-bit flag
        // among the default flags.
        desc.triangleStrideBytes = 3 * sizeof(uint16_t);
        desc.points = kQuad;
        desc.triangles = kQuadTriangles;
        desc.flags = flags;
        return NxCookClothMesh(desc, out);
    }

    // A cloth of the quad writing into the buffers here.
    NxCloth* MakeCloth(NxClothMesh* mesh)
    {
        // The kit keeps writing through these pointers as the scene steps, so they point at
        // fixture members, which outlive the SDK released in TearDown. The two counts start at
        // zero and are filled by the kit. The result is null when the description is refused.
        NxClothDesc desc;
        desc.clothMesh = mesh;
        desc.meshData.verticesPosBegin = positions;
        desc.meshData.verticesPosByteStride = sizeof(NxVec3);
        desc.meshData.maxVertices = 4;
        desc.meshData.numVerticesPtr = &vertexCount;
        desc.meshData.indicesBegin = indices;
        desc.meshData.indicesByteStride = sizeof(uint16_t);
        desc.meshData.maxIndices = 6;
        desc.meshData.numIndicesPtr = &indexCount;
        desc.meshData.flags = NX_MDF_16_BIT_INDICES;
        return scene->createCloth(desc);
    }

    void Step(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            scene->simulate(0.02f);
            // Waits for the step to finish, so the buffers can be read as soon as Step returns.
            scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        }
    }

    ClothErrorStream stream;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
    NxVec3 positions[4];
    uint16_t indices[6] = {};
    NxU32 vertexCount = 0;
    NxU32 indexCount = 0;
};
}

TEST_F(PhysicsKitCloth, CookedClothMeshesComeBackAsCookedAndOtherStreamsAreRefused)
{
    MemoryStream good;
    ASSERT_TRUE(Cook(good));
    NxClothMesh* mesh = sdk->createClothMesh(good);
    ASSERT_NE(nullptr, mesh);
    EXPECT_TRUE(mesh->isTearable());
    EXPECT_EQ(4u, mesh->getNbVertices());
    EXPECT_EQ(2u, mesh->getNbTriangles());
    EXPECT_EQ(0, std::memcmp(mesh->getTriangles().data(), kQuadTriangles, sizeof(kQuadTriangles)));

    // Header: tag, version, flags, vertex count, triangle count; then points and triangles.
    struct Case
    {
        const char* name;
        size_t offset;
        NxU32 value;
        size_t cut;
    };
    // The header is five 32-bit words, 20 bytes. Four points of 12 bytes follow, so the triangles
    // start at byte 68 and their six indices end at byte 80.
    const size_t points = 20, triangles = points + 4 * sizeof(NxVec3);
    // A row overwrites one 32-bit word of the good bytes or, with a non-zero cut, drops bytes from
    // the end. The index row covers two 16-bit indices: on a little-endian machine 0x00070000
    // stores 0 and then 7, and 7 is past the four points.
    const Case cases[] = {
        { "another tag", 0, 0x12345678u, 0 },
        { "an unknown flag", 8, 4u, 0 },
        { "more points than stored", 12, 9u, 0 },
        { "an index past the points", triangles, 0x00070000u, 0 },
        { "cut short", 0, 0, 3 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<NxU8> bytes(good.GetData(), good.GetData() + good.GetLength());
        if (c.cut != 0)
            bytes.resize(bytes.size() - c.cut);
        else
            std::memcpy(bytes.data() + c.offset, &c.value, sizeof(c.value));
        MemoryStream bad(bytes.data(), (NxU32)bytes.size());
        // Cleared for each row, so that the count below belongs to this row alone.
        stream.errors.clear();
        EXPECT_EQ(nullptr, sdk->createClothMesh(bad));
        EXPECT_EQ(1u, stream.errors.size());
    }
    // 32-bit indices are not a cloth mesh.
    MemoryStream wide;
    EXPECT_FALSE(Cook(wide, 0));
    // The first mesh is still the sole one: neither the refused streams nor the failed cooking
    // left a mesh behind.
    EXPECT_EQ(1u, sdk->getNbClothMeshes());
}

TEST_F(PhysicsKitCloth, AReleasedMeshStaysWhileAClothHoldsItAndGoesWithTheCloth)
{
    MemoryStream cooked;
    ASSERT_TRUE(Cook(cooked));
    NxClothMesh* mesh = sdk->createClothMesh(cooked);
    NxCloth* cloth = MakeCloth(mesh);
    ASSERT_NE(nullptr, cloth);
    // The cloth still holds the mesh, so this release is deferred: the count stays at 1 until
    // releaseCloth drops the last holder.
    sdk->releaseClothMesh(*mesh);
    EXPECT_EQ(1u, sdk->getNbClothMeshes());
    scene->releaseCloth(*cloth);
    EXPECT_EQ(0u, sdk->getNbClothMeshes());
    EXPECT_EQ(0u, scene->getNbCloths());
}

TEST_F(PhysicsKitCloth, ADescriptionWithoutRoomForTheMeshIsRefused)
{
    MemoryStream cooked;
    ASSERT_TRUE(Cook(cooked));
    NxClothMesh* mesh = sdk->createClothMesh(cooked);
    NxClothDesc desc;
    desc.clothMesh = mesh;
    desc.meshData.verticesPosBegin = positions;
    desc.meshData.verticesPosByteStride = sizeof(NxVec3);
    // One short of the quad's four vertices.
    desc.meshData.maxVertices = 3;
    EXPECT_EQ(nullptr, scene->createCloth(desc));
    // There is room for the fourth vertex now, which leaves the zero thickness for the second call
    // to refuse.
    desc.meshData.maxVertices = 4;
    desc.thickness = 0.0f;
    EXPECT_EQ(nullptr, scene->createCloth(desc));
    EXPECT_EQ(2u, stream.errors.size());
}

TEST_F(PhysicsKitCloth, ASleepingClothStaysWhereItIsUntilWoken)
{
    MemoryStream cooked;
    ASSERT_TRUE(Cook(cooked));
    NxCloth* cloth = MakeCloth(sdk->createClothMesh(cooked));
    ASSERT_NE(nullptr, cloth);
    // The buffers hold nothing useful before a first step; this one fills the positions, the
    // counts and the indices.
    Step(1);
    EXPECT_EQ(4u, vertexCount);
    EXPECT_EQ(6u, indexCount);
    EXPECT_EQ(0, std::memcmp(indices, kQuadTriangles, sizeof(kQuadTriangles)));
    const float fallen = positions[0].y;
    EXPECT_LT(fallen, 0.0f);
    cloth->putToSleep();
    Step(5);
    // Compared exactly: a sleeping cloth must not move at all, not even by a rounding error.
    EXPECT_EQ(fallen, positions[0].y);
    cloth->wakeUp();
    Step(5);
    EXPECT_LT(positions[0].y, fallen);
}
