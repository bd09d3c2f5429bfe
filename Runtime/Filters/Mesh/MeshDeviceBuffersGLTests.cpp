// Meshes drawn through their device buffer on the OpenGL device, read back from the pixels:
// edits reaching the buffer, the white colours of a mesh without them, meshes that released
// their CPU copy, and the device made again.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"
#include "Runtime/GfxDevice/opengl/MeshGLTestFixture.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
// Whether the mesh under watch had its buffer when the stage before and the stage after the
// meshes' unloading ran.
Mesh* gWatchedMesh = nullptr;
// Filled in callback order, one entry for each run, so two entries mean that each watching stage
// ran once.
std::vector<bool> gBufferAtStage;

// Asks only for a buffer that already exists. GetSharedVBO could make a new one here and hide the
// very unload being watched. The mesh pointer is used untested, so it must be set while this is
// registered.
void RecordWatchedMeshBuffer()
{
    gBufferAtStage.push_back(gWatchedMesh->GetSharedVBOIfCreated() != nullptr);
}

class MeshDeviceBuffersGL : public MeshGLTest
{
protected:
    void SetUp() override
    {
        MeshGLTest::SetUp();
        // Without a device the object system is not started, and TearDown leaves by the same
        // m_Skipped flag.
        if (m_Skipped || HasFatalFailure())
            return;
        BaseObjectManager::StaticDestroy();
        BaseObjectManager::StaticInitialize();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        if (m_Skipped)
            return;
        // The meshes give their buffers back while the device lives.
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        m_Meshes.clear();
        CleanupPersistentManager();
        Object::CleanupAllClasses();
        MeshGLTest::TearDown();
    }

    // Two triangles over the left half of the view, of one colour unless colourless.
    Mesh* MakeLeftHalf(const ColorRGBA32* color)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        m_Meshes.push_back(mesh);
        // The quad spans x from -1 to 0 and the full height. Both triangles share the diagonal
        // from corner 0 at (-1, -1) to corner 2 at (0, 1).
        const Vector3f corners[4] = { Vector3f(-1, -1, 0), Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(-1, 1, 0) };
        mesh->SetVertices(corners, 4);
        if (color != nullptr)
        {
            const ColorRGBA32 colors[4] = { *color, *color, *color, *color };
            mesh->SetColors(colors, 4);
        }
        const uint16_t indices[6] = { 0, 1, 2, 0, 2, 3 };
        EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles));
        return mesh;
    }

    // The mesh through its shared buffer on a black view; false without a buffer.
    bool Draw(Mesh& mesh)
    {
        ClearTo(0, 0, 0, 1);
        // Colour is requested for colourless meshes too, which is what makes InitVertexBufferData
        // fill in white. This call also sends any edits still pending, so a test only edits and
        // draws again.
        VBO* vbo = mesh.GetSharedVBO((1u << kShaderChannelVertex) | (1u << kShaderChannelColor));
        if (vbo == nullptr)
            return false;
        const SubMesh& submesh = mesh.GetSubMeshFast(0);
        // The range comes from the submesh and not from the index buffer, so it still works after
        // the CPU indices were released.
        vbo->DrawVBO(FixedFunctionChannels(), submesh.firstByte, submesh.indexCount, submesh.topology, submesh.firstVertex, submesh.vertexCount);
        return true;
    }

    // One sample lies inside the quad and one on the untouched side. In a view 64 pixels wide, x
    // 16 maps to -0.5 and x 48 to 0.5.
    void ExpectLeftHalf(float r, float g, float b, const char* what)
    {
        ExpectPixel(16, 32, r, g, b, 1.0f, what);
        ExpectPixel(48, 32, 0.0f, 0.0f, 0.0f, 1.0f, what);
    }

    std::vector<Mesh*> m_Meshes;
};

const ColorRGBA32 kRed(255, 0, 0, 255);
const ColorRGBA32 kGreen(0, 255, 0, 255);
}

TEST_F(MeshDeviceBuffersGL, AnEditedMeshDrawsWhatItHoldsNow)
{
    Mesh* mesh = MakeLeftHalf(&kRed);
    ASSERT_TRUE(Draw(*mesh));
    ExpectLeftHalf(1, 0, 0, "first upload");

    const ColorRGBA32 green[4] = { kGreen, kGreen, kGreen, kGreen };
    // The second draw wants the same channels as the first, so only the pending vertex upload can
    // bring the green to the device.
    mesh->SetColors(green, 4);
    ASSERT_TRUE(Draw(*mesh));
    ExpectLeftHalf(0, 1, 0, "colours sent again");

    // Only the first triangle: the lower right half of the left half.
    const uint16_t lower[3] = { 0, 1, 2 };
    ASSERT_TRUE(mesh->SetIndices(lower, 3, 0, kPrimitiveTriangles));
    ASSERT_TRUE(Draw(*mesh));
    // In a 64 by 64 view this pixel is about (-0.13, -0.75), below the diagonal y = 2x + 1 and so
    // inside the triangle 0, 1, 2. The next one is about (-0.88, 0.75), above the diagonal, where
    // only the dropped triangle reached.
    ExpectPixel(28, 8, 0, 1, 0, 1, "inside the remaining triangle");
    ExpectPixel(4, 56, 0, 0, 0, 1, "the dropped triangle");
}

TEST_F(MeshDeviceBuffersGL, AMeshWithoutColoursDrawsWhite)
{
    Mesh* mesh = MakeLeftHalf(nullptr);
    ASSERT_TRUE(Draw(*mesh));
    ExpectLeftHalf(1, 1, 1, "made-up colours");
}

TEST_F(MeshDeviceBuffersGL, AMeshThatReleasedItsCopyStillDraws)
{
    for (const ColorRGBA32* color : { &kRed, static_cast<const ColorRGBA32*>(nullptr) })
    {
        SCOPED_TRACE(color != nullptr ? "coloured" : "colourless");
        Mesh* mesh = MakeLeftHalf(color);
        // The flag has to be cleared before waking, because waking uploads the mesh and decides
        // then whether the CPU copies go.
        mesh->SetIsReadable(false);
        mesh->AwakeFromLoad(kAwakeCreatedOrInstantiated);
        ASSERT_EQ(mesh->GetVertexData().GetDataPtr(), nullptr);
        ASSERT_TRUE(mesh->GetIndexBuffer().empty());
        // With the vertices gone GetSharedVBO hands back the existing buffer without comparing
        // channels, so the white must have been uploaded before the block was freed.
        ASSERT_TRUE(Draw(*mesh));
        if (color != nullptr)
            ExpectLeftHalf(1, 0, 0, "from the buffer alone");
        else
            ExpectLeftHalf(1, 1, 1, "white made before the release");
    }
}

TEST_F(MeshDeviceBuffersGL, MeshesDrawAgainOnADeviceMadeAgain)
{
    Mesh* mesh = MakeLeftHalf(&kRed);
    ASSERT_TRUE(Draw(*mesh));

    mesh->UnloadVBOFromGfxDevice();
    EXPECT_EQ(mesh->GetSharedVBOIfCreated(), nullptr);
    // For a readable mesh this only marks everything as pending; the buffer itself is made by the
    // next draw.
    mesh->ReloadVBOToGfxDevice();
    ASSERT_TRUE(Draw(*mesh));
    ExpectLeftHalf(1, 0, 0, "after unload and reload");

    // Nothing is unloaded by hand this time: the registered reset callbacks have to reach the mesh
    // on their own.
    RecreateGfxDevice();
    ASSERT_TRUE(IsGfxDevice());
    UseCurrentDevice();
    EXPECT_EQ(mesh->GetSharedVBOIfCreated(), nullptr) << "the old device's buffer is gone";
    ASSERT_TRUE(Draw(*mesh));
    ExpectLeftHalf(1, 0, 0, "on the new device");
}

TEST_F(MeshDeviceBuffersGL, AResetUnloadsTheMeshesAtTheirStageBeforeTheSkins)
{
    Mesh* mesh = MakeLeftHalf(&kRed);
    ASSERT_TRUE(Draw(*mesh));
    gWatchedMesh = mesh;
    gBufferAtStage.clear();
    // The two stages chosen enclose the unloading of the meshes, so the buffer should exist at the
    // first and be gone at the second.
    CallbackArray& before = GetGfxDeviceResetCallbacks(kGfxResetFlushTextMeshes);
    CallbackArray& after = GetGfxDeviceResetCallbacks(kGfxResetUnloadSkins);
    before.Register(RecordWatchedMeshBuffer);
    after.Register(RecordWatchedMeshBuffer);

    RecreateGfxDevice();
    // Both come off before the watched pointer is cleared, since a later reset would otherwise
    // call the recorder with a null mesh.
    before.Unregister(RecordWatchedMeshBuffer);
    after.Unregister(RecordWatchedMeshBuffer);
    gWatchedMesh = nullptr;
    EXPECT_EQ(gBufferAtStage, (std::vector<bool> { true, false }));
    ASSERT_TRUE(IsGfxDevice());
    UseCurrentDevice();
    ASSERT_TRUE(Draw(*mesh));
    ExpectLeftHalf(1, 0, 0, "on the new device");
}
