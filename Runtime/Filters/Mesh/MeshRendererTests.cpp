// The mesh filter and the mesh renderer: the mesh handed from filter to renderer, the renderer
// following its mesh, the scaled copy under a non-uniform scale (made, kept, rebuilt and freed),
// static batches, and older stored filters naming their mesh "m_LodMesh".
#include "Runtime/Filters/Mesh/MeshRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRendererTestFixture.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// The filter's stored form as older data wrote it.
struct LodMeshReference
{
    int32_t fileID = 0;
    int32_t pathID = 0;
    // The stored pointer carries the older type name as well as sitting under the older field
    // name. The two integers below are laid out as an object pointer stores them, a file index and
    // then a path ID.
    static const char* GetTypeString() { return "PPtr<LodMesh>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
};

// Written in place of a MeshFilter under the mesh filter's class ID, so the loader meets the older
// field where it reads the mesh. The game object pointer comes first and stays null in the test,
// which needs no owner for the filter.
struct StoredOlderMeshFilter
{
    PPtr<Korva::GameObject> gameObject;
    LodMeshReference lodMesh;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject", (TransferMetaFlags)0x10041);
        transfer.Transfer(lodMesh, "m_LodMesh", (TransferMetaFlags)0x800);
    }
};

class MeshRendererTest : public MeshRendererFixture
{
};
}

// MakeMeshObject sets the mesh on the filter before the renderer exists, so the first checks show
// that adding the renderer picks the mesh up, without a later call to SetSharedMesh.
TEST_F(MeshRendererTest, TheFilterHandsItsMeshToTheMeshRendererAddedAfterIt)
{
    Mesh* mesh = MakeQuadMesh();
    MeshRenderer* renderer = MakeMeshObject(mesh);
    EXPECT_EQ(renderer->GetSharedMesh(), PPtr<Mesh>(mesh));
    EXPECT_EQ(renderer->GetCachedMesh(), mesh);
    EXPECT_EQ(renderer->GetMeshIDSmall(), mesh->GetMeshIDSmall());
    EXPECT_EQ(renderer->GetStaticBatchIndex(), 0) << "not statically batched";

    // A new mesh on the filter reaches the renderer at once.
    Mesh* other = MakeQuadMesh();
    MeshFilter* filter = static_cast<MeshFilter*>(renderer->GetGameObjectPtr()->QueryComponentExactTypeImplementation(kMeshFilterClassID));
    ASSERT_NE(filter, nullptr);
    filter->SetSharedMesh(other);
    EXPECT_EQ(renderer->GetCachedMesh(), other);
}

// The renderer has to notice that its mesh is gone by itself: nothing is called on the filter or
// the renderer between the deletion and the checks.
TEST_F(MeshRendererTest, ADeletedMeshLeavesNoCachedMeshNoIDsAndZeroBounds)
{
    Mesh* mesh = MakeQuadMesh();
    MeshRenderer* renderer = MakeMeshObject(mesh);
    // From here on the local pointer dangles, so the checks ask only the renderer.
    DestroySingleObject(mesh);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer->GetMeshIDSmall(), 0u);
    EXPECT_EQ(renderer->GetStaticBatchIndex(), 0);
    EXPECT_EQ(renderer->GetMeshUsedForRendering(), nullptr);
    AABB local;
    renderer->GetLocalAABB(local);
    EXPECT_EQ(local.m_Extent, Vector3f::zero);
}

// One renderer is taken through the whole life of its scaled copy, and each step starts from the
// state the last one left. The order matters: the scale of 3 set halfway is what the moved vertex
// is later multiplied by.
TEST_F(MeshRendererTest, ANonUniformScaleDrawsAScaledCopyKeptRebuiltAndFreedAsTheScaleAndMeshChange)
{
    Mesh* mesh = MakeQuadMesh();
    MeshRenderer* renderer = MakeMeshObject(mesh, Vector3f(1.0f, 2.0f, 1.0f));
    Transform& transform = *renderer->GetGameObjectPtr()->GetComponentT<Transform>();

    Mesh* copy = renderer->GetMeshUsedForRendering();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, mesh);
    // Vertex 3 of the quad is (1,1,0), so a scale of (1,2,1) puts it at (1,2,0) in the copy.
    EXPECT_EQ(Positions(*copy)[3], Vector3f(1.0f, 2.0f, 0.0f)) << "the non-uniform scale is in the copy's vertices";
    EXPECT_EQ(copy->GetHideFlags(), 13);
    AABB world;
    renderer->GetWorldAABB(world);
    // The quad is 1 high, so its half height is 0.5, and the y scale of 2 makes that 1.
    EXPECT_NEAR(world.m_Extent.y, 1.0f, 1e-5f) << "the world bounds carry the scale";
    // The copy's vertices already hold the factor 2. If the matrix held it too, the quad would be
    // drawn 4 high.
    EXPECT_EQ(renderer->GetTransformInfo().worldMatrix.Get(1, 1), 1.0f) << "the device matrix does not";

    // A change below the tolerance keeps the copy as it was built.
    transform.SetLocalScale(Vector3f(1.0f, 2.000005f, 1.0f));
    // The scale moved by about 0.000005. The pointer alone would not show a rebuild, because a
    // rebuild fills the same mesh object again, so the vertex is compared exactly as well.
    EXPECT_EQ(renderer->GetMeshUsedForRendering(), copy);
    EXPECT_EQ(Positions(*copy)[3].y, 2.0f);
    // A larger one rebuilds it.
    transform.SetLocalScale(Vector3f(1.0f, 3.0f, 1.0f));
    // The copy is refilled in place, so pointers to it stay good across a rebuild.
    EXPECT_EQ(renderer->GetMeshUsedForRendering(), copy);
    EXPECT_FLOAT_EQ(Positions(*copy)[3].y, 3.0f);

    // So does a change of the mesh's vertices, at an unchanged scale.
    const Vector3f moved[] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 5, 0) };
    mesh->SetVertices(moved, 4);
    ASSERT_EQ(renderer->GetMeshUsedForRendering(), copy);
    // Vertex 3 now has y = 5 in the source mesh, and the scale is still 3, so the copy holds 5 * 3
    // = 15.
    EXPECT_FLOAT_EQ(Positions(*copy)[3].y, 15.0f);

    // A uniform scale frees the copy; the matrix takes the scale.
    const int copyID = copy->GetInstanceID();
    transform.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(renderer->GetMeshUsedForRendering(), mesh);
    // The lookup uses the ID saved before the scale changed, since the old pointer may no longer
    // be followed.
    EXPECT_EQ(Object::IDToPointer(copyID), nullptr) << "the copy was destroyed";
    AABB local;
    renderer->GetLocalAABB(local);
    EXPECT_NE(renderer->GetTransformInfo().transformType & kScaleUniform, 0);
    EXPECT_EQ(renderer->GetTransformInfo().worldMatrix.Get(1, 1), 2.0f);
}

// With no vertices in memory there is nothing to scale into a copy, so the renderer draws the mesh
// itself and the matrix has to carry the non-uniform scale.
TEST_F(MeshRendererTest, AMeshWithoutCPUVerticesGetsTheWholeMatrixUnderANonUniformScale)
{
    Mesh* mesh = MakeQuadMesh();
    MeshRenderer* renderer = MakeMeshObject(mesh, Vector3f(1.0f, 2.0f, 1.0f));
    // What uploading a mesh scripts may not read leaves behind.
    mesh->GetVertexData().Deallocate();
    // The vertex data was changed directly, past the mesh's setters, so the renderer has to be
    // told that the mesh was modified.
    mesh->NotifyObjectUsers(kDidModifyMesh);

    EXPECT_EQ(renderer->GetMeshUsedForRendering(), mesh) << "nothing to copy";
    AABB local;
    renderer->GetLocalAABB(local);
    const TransformInfo& info = renderer->GetTransformInfo();
    EXPECT_NE(info.transformType & kScaleNonUniform, 0) << "drawn as non-uniformly scaled";
    EXPECT_EQ(info.worldMatrix.Get(1, 1), 2.0f) << "the matrix carries the scale the copy would have";
    EXPECT_EQ(info.invScale, 1.0f);
    // The half height stays 0.5 because the matrix applies the factor 2. The world box below then
    // has 0.5 * 2 = 1.
    EXPECT_NEAR(local.m_Extent.y, 0.5f, 1e-6f) << "local bounds stay unscaled under the full matrix";
    AABB world;
    renderer->GetWorldAABB(world);
    EXPECT_NEAR(world.m_Extent.y, 1.0f, 1e-5f);
}

TEST_F(MeshRendererTest, AStaticallyBatchedRendererNeverGetsACopyAndIsBoundedByItsSubmeshes)
{
    Mesh* combined = MakeQuadMesh(true);
    MeshRenderer* renderer = MakeMeshObject(combined, Vector3f(1.0f, 2.0f, 1.0f));
    // The non-uniform scale gives the renderer a copy first, so that batching has one to free.
    ASSERT_NE(renderer->GetMeshUsedForRendering(), combined) << "a copy before batching";
    renderer->SetMaterialCount(2);
    // Material slot i draws the submesh given for it. Setting these indices is what makes the
    // renderer part of a static batch, and the slots are created first by the material count.
    renderer->SetSubsetIndex(0, 0);
    renderer->SetSubsetIndex(1, 1);
    EXPECT_EQ(renderer->GetMeshUsedForRendering(), combined) << "batching freed the copy";
    renderer->GetGameObjectPtr()->GetComponentT<Transform>()->SetLocalScale(Vector3f(1.0f, 3.0f, 1.0f));
    // A further non-uniform scale would rebuild a copy for an unbatched renderer; here the
    // combined mesh is still drawn as it is.
    EXPECT_EQ(renderer->GetMeshUsedForRendering(), combined);
    EXPECT_EQ(renderer->GetStaticBatchIndex(), combined->GetInstanceID());

    // Both submeshes' boxes, in the combined mesh's space.
    renderer->UpdateLocalAABB();
    const AABB& local = renderer->GetTransformInfo().localAABB;
    // The triangles span 0 to 1 in x and y, giving centre and half size 0.5. The y scale of 3 does
    // not enter.
    EXPECT_EQ(local.m_Center, Vector3f(0.5f, 0.5f, 0.0f));
    EXPECT_EQ(local.m_Extent, Vector3f(0.5f, 0.5f, 0.0f));
    // One material: only its submesh.
    renderer->SetMaterialCount(1);
    renderer->SetSubsetIndex(0, 1);
    renderer->UpdateLocalAABB();
    EXPECT_EQ(renderer->GetTransformInfo().localAABB.m_Center, combined->GetBounds(1u).m_Center);

    // Another mesh ends the batch.
    MeshFilter* filter = renderer->GetGameObjectPtr()->GetComponentT<MeshFilter>();
    filter->SetSharedMesh(MakeQuadMesh());
    EXPECT_FALSE(renderer->IsPartOfStaticBatch());
    EXPECT_EQ(renderer->GetStaticBatchIndex(), 0);
}

// The data file holds two objects: the older filter as object 1 and the mesh as object 2. The
// filter's stored path ID of 2 is the only link between them.
TEST_F(MeshRendererTest, AnOlderFilterNamingItsMeshLodMeshLoadsIt)
{
    Mesh* mesh = MakeQuadMesh();
    mesh->SetName("Older");
    StoredOlderMeshFilter stored;
    stored.lodMesh.pathID = 2;
    DataFileBuilder builder;
    // Ties the live mesh to file 0, path 2, the same place the stored filter names.
    builder.MapInstanceID(mesh->GetInstanceID(), 0, 2);
    builder.AddValue(1, kMeshFilterClassID, "MeshFilter", stored);
    builder.AddObject(2, *mesh);
    MeshFilter* read = dynamic_cast<MeshFilter*>(m_Files.LoadFirst(builder));
    ASSERT_NE(read, nullptr);
    Mesh* readMesh = read->GetSharedMesh();
    ASSERT_NE(readMesh, nullptr);
    EXPECT_STREQ(readMesh->GetName(), "Older");
    // The mesh was loaded through the filter's pointer and not returned by LoadFirst, so it is
    // handed to m_Files separately, which TearDown clears.
    m_Files.Own(readMesh);
}
