// Tests of what is read or derived from a Mesh: triangle lists of every topology, the skin
// forms, the bones' bind-pose bounds, the transformed copy, channels held in compact formats,
// the per-object instance, recalculated normals and the conversions of older layouts.
#include "Runtime/Filters/Mesh/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#define IMATH_HALF_NO_LOOKUP_TABLE
#include <Imath/half.h>

#include "Runtime/Filters/Mesh/MeshConversions.h"
#include "Runtime/Filters/Mesh/MeshTestFixture.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
// Checks what a Mesh reports or derives, using small meshes built on one unit square so that the
// expected triangles, weights and boxes can be worked out by hand. MakeSquareMesh supplies the
// geometry, and a test adds skin weights, normals or compact channels where it needs them before
// reading results back through the extract calls or the fixture's Triangles. Several tests work in
// stages on the same mesh, so a later check depends on the state left by an earlier one. The order
// of the setter calls within a test therefore matters.
class MeshQueries : public MeshFixture
{
protected:
    // Four vertices on the unit square, with submeshes of the given topologies and indices.
    Mesh* MakeSquareMesh(const std::vector<std::pair<GfxPrimitiveType, std::vector<uint16_t>>>& subMeshes)
    {
        Mesh* mesh = MakeMesh();
        // The corners run counter-clockwise seen from +z. Triangle 0, 1, 2 has edges (1,0,0) and
        // (1,1,0) from corner 0, whose cross product is (0,0,1); the normal checks rely on this
        // winding.
        const Vector3f corners[4] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0) };
        mesh->SetVertices(corners, 4);
        // The count comes before the indices because each SetIndices call below addresses its
        // submesh by number.
        mesh->SetSubMeshCount((unsigned int)subMeshes.size());
        for (size_t s = 0; s < subMeshes.size(); ++s)
            EXPECT_TRUE(mesh->SetIndices(subMeshes[s].second.data(), (unsigned int)subMeshes[s].second.size(), (unsigned int)s, subMeshes[s].first));
        return mesh;
    }

    static float Length(const Vector3f& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
};

// The value 1.0 as a 16-bit float: the exponent field holds 15, which is the bias, and the
// fraction is zero.
const uint16_t kHalfOne = 0x3C00;
}

// Each row gives one mesh and its expected flat triangle list. A quad 0, 1, 2, 3 splits along its
// 0-2 diagonal into 0, 1, 2 and 0, 2, 3, and the lists of several submeshes follow each other in
// submesh order.
TEST_F(MeshQueries, TriangleListsComeFromEveryTriangleTopology)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<GfxPrimitiveType, std::vector<uint16_t>>> subMeshes;
        std::vector<uint32_t> triangles;
        // Counts a quad as two triangles and a strip as its windows, degenerate ones included: the
        // six strip indices below give 6 - 2 = 4.
        unsigned int primitives;
        // Differs from the primitive count in two ways: quads add nothing, and degenerate strip
        // windows are left out. The strip 0, 1, 2, 3, 3, 0 has the windows 0,1,2 then 1,2,3 then
        // 2,3,3 then 3,3,0. The last two repeat an index, so 2 remain, and the second is emitted
        // as 2, 1, 3 to keep its winding.
        unsigned int triangleCount;
    } cases[] = {
        { "quads", { { kPrimitiveQuads, { 0, 1, 2, 3 } } }, { 0, 1, 2, 0, 2, 3 }, 2, 0 },
        { "triangles then quads", { { kPrimitiveTriangles, { 3, 2, 1 } }, { kPrimitiveQuads, { 0, 1, 2, 3 } } }, { 3, 2, 1, 0, 1, 2, 0, 2, 3 }, 3, 1 },
        { "strip, odd windows swapped, degenerate ones dropped", { { kPrimitiveTriangleStrip, { 0, 1, 2, 3, 3, 0 } } }, { 0, 1, 2, 2, 1, 3 }, 4, 2 },
    };
    for (const auto& row : cases)
    {
        Mesh* mesh = MakeSquareMesh(row.subMeshes);
        EXPECT_EQ(Triangles(*mesh), row.triangles) << row.name;
        EXPECT_EQ(mesh->GetPrimitiveCount(), row.primitives) << row.name;
        EXPECT_EQ(mesh->CalculateTriangleCount(), row.triangleCount) << row.name;
        // Taken from the expected list and not from CalculateTriangleCount, which gives 0 for the
        // quad row although that mesh yields two triangles.
        const unsigned int triangleCount = (unsigned int)row.triangles.size() / 3;
        uint32_t last[3];
        // Triangle numbers run on across submeshes. In the second row number 2 is the quad's
        // second half, 0, 2, 3, although the first submesh holds a single triangle.
        ASSERT_TRUE(mesh->ExtractTriangle(triangleCount - 1, last)) << row.name;
        EXPECT_EQ(std::vector<uint32_t>(last, last + 3), std::vector<uint32_t>(row.triangles.end() - 3, row.triangles.end())) << row.name;
        // One past the last triangle must fail. For the strip this also shows that dropped windows
        // get no number: 2 is already out of range.
        EXPECT_FALSE(mesh->ExtractTriangle(triangleCount, last)) << row.name;
    }
}

// Submeshes without triangles are skipped with a logged message, and do not spoil the results of
// the submesh that has some.
TEST_F(MeshQueries, LinesAndPointsGiveNoTriangles)
{
    Mesh* mesh = MakeSquareMesh({ { kPrimitiveTriangles, { 0, 1, 2 } }, { kPrimitiveLines, { 0, 1, 2, 3 } }, { kPrimitivePoints, { 3 } } });
    TestLogCapture log;
    EXPECT_EQ(Triangles(*mesh), (std::vector<uint32_t>{ 0, 1, 2 }));
    // One message for the line submesh and one for the point submesh.
    EXPECT_EQ(log.Count("Failed getting triangles. Submesh topology is lines or points."), 2);
    Mesh::TemporaryIndexContainer indices(kMemTempAlloc);
    // Valid submesh numbers are 0 to 2, so 3 is the first one out of bounds.
    mesh->GetTriangles(indices, 3);
    EXPECT_EQ(log.Count("Failed getting triangles. Submesh index is out of bounds."), 1);
    EXPECT_TRUE(indices.empty());

    // Normals come from the submeshes that do have triangles.
    log.Clear();
    mesh->RecalculateNormals();
    Vector3f normals[4];
    mesh->ExtractNormalArray(normals);
    EXPECT_EQ(normals[0], Vector3f(0, 0, 1));
    EXPECT_EQ(normals[2], Vector3f(0, 0, 1));
    // Vertex 3 appears just in the line and point submeshes, so no face normal is added to it. The
    // sum stays zero and must come out as zero, not as NaN from normalizing it.
    EXPECT_EQ(normals[3], Vector3f::zero) << "a vertex no triangle uses";
}

// GetSkinInfluence gives the skin in a form for four, two or one bones per vertex. The smaller
// forms take the leading slots as they stand, and the two-bone form rescales its pair to sum to
// one.
TEST_F(MeshQueries, SkinInfluencesForFewerBonesKeepTheStrongest)
{
    Mesh* mesh = MakeSquareMesh({ { kPrimitiveQuads, { 0, 1, 2, 3 } } });
    BoneInfluence weights[4] = {};
    // Cut to two bones this keeps 0.6 and 0.2. Their sum is 0.8, so the weights become 0.6 / 0.8 =
    // 0.75 and 0.2 / 0.8 = 0.25.
    weights[0] = BoneInfluence { { 0.6f, 0.2f, 0.2f, 0.0f }, { 3, 1, 2, 9 } };
    weights[1] = BoneInfluence { { 1.0f, 0.0f, 0.0f, 0.0f }, { 0, 0, 0, 0 } };
    // Two empty first slots: there is nothing to share out.
    weights[2] = BoneInfluence { { 0.0f, 0.0f, 1.0f, 0.0f }, { 4, 5, 6, 0 } };
    weights[3] = BoneInfluence { { 0.5f, 0.5f, 0.0f, 0.0f }, { 1, 2, 0, 0 } };
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 4));

    // The four-bone form is the stored skin itself, not a converted copy, hence the comparison of
    // addresses.
    EXPECT_EQ(mesh->GetSkinInfluence(4), mesh->GetSkin().data());
    const TwoBoneInfluence* two = static_cast<const TwoBoneInfluence*>(mesh->GetSkinInfluence(2));
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two[0].weight[0], 0.75f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 0.25f);
    EXPECT_EQ(two[0].boneIndex[0], 3);
    EXPECT_EQ(two[0].boneIndex[1], 1);
    EXPECT_EQ(two[2].weight[0], 1.0f) << "no division by a zero sum: the first bone takes the vertex";
    EXPECT_EQ(two[2].weight[1], 0.0f);
    EXPECT_FALSE(std::isnan(two[2].weight[0]));
    // The one-bone form has no weights: it is a plain array with one bone index per vertex.
    const int32_t* one = static_cast<const int32_t*>(mesh->GetSkinInfluence(1));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[0], 3);
    // There is no three-bone form, and asking for it gives null instead of a neighbouring form.
    EXPECT_EQ(mesh->GetSkinInfluence(3), nullptr);
    // The 9 comes from the fourth slot of vertex 0, whose weight is zero.
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 9) << "unused slots count";

    // New weights empty the caches.
    weights[0].weight[1] = 0.6f;
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 4));
    // The array is fetched again because the pointer held in two belongs to the emptied cache. The
    // new pair 0.6 and 0.6 sums to 1.2, which gives 0.5 each.
    EXPECT_FLOAT_EQ(static_cast<const TwoBoneInfluence*>(mesh->GetSkinInfluence(2))[0].weight[0], 0.5f);
    // Null with a count of zero removes the skin, after which the reduced forms are null as well.
    ASSERT_TRUE(mesh->SetBoneWeights(nullptr, 0));
    EXPECT_EQ(mesh->GetSkinInfluence(2), nullptr);
}

// Each bone's box encloses the vertices weighted to it, after they are moved by that bone's bind
// pose. The weight decides whether a vertex counts, not how far it pulls the box: vertex 2 enters
// the boxes of bones 0 and 1 in full with 0.5 each.
TEST_F(MeshQueries, BonesBoundsCoverTheirVerticesInBindPoseSpace)
{
    Mesh* mesh = MakeSquareMesh({ { kPrimitiveQuads, { 0, 1, 2, 3 } } });
    BoneInfluence weights[4] = {};
    for (BoneInfluence& weight : weights)
        weight = BoneInfluence { { 1.0f, 0.0f, 0.0f, 0.0f }, { 0, 0, 0, 0 } };
    weights[2] = BoneInfluence { { 0.5f, 0.5f, 0.0f, 0.0f }, { 0, 1, 0, 0 } };
    // A bone index past the bind poses is left out, not written past the boxes.
    weights[3] = BoneInfluence { { 0.5f, 0.5f, 0.0f, 0.0f }, { 0, 40, 0, 0 } };
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 4));
    Matrix4x4f poses[3];
    poses[0].SetIdentity();
    poses[1].SetTranslate(Vector3f(10, 0, 0));
    poses[2].SetIdentity();
    mesh->SetBindposes(poses, 3);

    const Mesh::BonesBoundsContainer& bounds = mesh->GetCachedBonesBounds();
    // The number of boxes follows the three bind poses, not the highest bone index used, which is
    // 40 here.
    ASSERT_EQ(bounds.size(), 3u);
    EXPECT_EQ(bounds[0].m_Min, Vector3f(0, 0, 0));
    EXPECT_EQ(bounds[0].m_Max, Vector3f(1, 1, 0));
    // Vertex 2 is at (1,1,0) and pose 1 moves it by (10,0,0), giving (11,1,0). As the bone's
    // single vertex it is both corners of the box.
    EXPECT_EQ(bounds[1].m_Min, Vector3f(11, 1, 0)) << "vertex 2 in bone 1's space";
    EXPECT_EQ(bounds[1].m_Max, Vector3f(11, 1, 0));
    // A bone without vertices keeps an invalid box, so readers have to test IsValid before using
    // its corners.
    EXPECT_FALSE(bounds[2].IsValid()) << "a bone no vertex follows";
}

// CopyTransformed must scale positions, keep normals and tangents at unit length, and carry UVs,
// bounds and triangles over as they are. A scale of 2 would show up as a wrong length if the
// directions were not normalized again.
TEST_F(MeshQueries, TransformedCopiesKeepUnitNormalsAndTheSourceBounds)
{
    Mesh* source = MakeSquareMesh({ { kPrimitiveQuads, { 0, 1, 2, 3 } } });
    const Vector3f normals[4] = { Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(1, 0, 0) };
    const Vector4f tangents[4] = { Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, 1), Vector4f(1, 0, 0, 1), Vector4f(0, 1, 0, 1) };
    const Vector2f uvs[4] = { Vector2f(0.5f, 0.5f), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1) };
    source->SetNormals(normals, 4);
    source->SetTangents(tangents, 4);
    source->SetUv(0, uvs, 4);

    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    Mesh* copy = MakeMesh();
    copy->CopyTransformed(*source, scale);
    ASSERT_EQ(copy->GetVertexCount(), 4u);
    Vector3f positions[4];
    Vector3f copiedNormals[4];
    Vector4f copiedTangents[4];
    Vector2f copiedUvs[4];
    copy->ExtractVertexArray(positions);
    copy->ExtractNormalArray(copiedNormals);
    copy->ExtractTangentArray(copiedTangents);
    copy->ExtractUvArray(0, copiedUvs);
    EXPECT_EQ(positions[2], Vector3f(2, 2, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(Length(copiedNormals[i]), 1.0f) << i;
    EXPECT_EQ(copiedNormals[3], Vector3f(1, 0, 0));
    EXPECT_FLOAT_EQ(copiedTangents[0].x, 1.0f);
    // The w of a tangent is a sign and not part of the direction, so neither the scale nor the
    // normalizing may touch it.
    EXPECT_EQ(copiedTangents[0].w, -1.0f);
    EXPECT_EQ(copiedUvs[0].x, 0.5f);
    // MeshRenderer takes its local bounds from the source mesh, not from the scaled copy it draws.
    EXPECT_EQ(copy->GetBounds().m_Extent, source->GetBounds().m_Extent) << "bounds are copied untransformed";
    EXPECT_EQ(Triangles(*copy), Triangles(*source));
}

// Follows one mesh whose normals and UVs are 16-bit floats through the extract calls, a
// transformed copy and the adding and removing of a skin. Each stage uses the channels as the one
// before left them.
TEST_F(MeshQueries, CompactChannelsReachFloatReadersConverted)
{
    GetGraphicsCaps().has16BitFloatVertex = true;
    Mesh* mesh = MakeSquareMesh({ { kPrimitiveQuads, { 0, 1, 2, 3 } } });
    const unsigned int mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    // As a stored mesh of the compressed layout holds them.
    VertexData compact;
    compact.Resize(4, mask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsCompressed);
    for (unsigned int i = 0; i < 4; ++i)
    {
        // These positions are numbered row by row, so vertices 2 and 3 are (0,1,0) and (1,1,0),
        // the reverse of the square's corner order.
        compact.MakeStrideIterator<Vector3f>(kShaderChannelVertex)[i] = Vector3f((float)(i % 2), (float)(i / 2), 0);
        const uint16_t normal[4] = { 0, 0, kHalfOne, 0 };
        // The u values 0, 0.25, 0.5 and 0.75 are exact in 16 bits, which is why the checks below
        // can compare for equality.
        const uint16_t uv[2] = { Imath::half(0.25f * (float)i).bits(), kHalfOne };
        // Raw copies placed by the channel's stride, because the elements are halves and may lie
        // interleaved with other channels. Four halves are written per normal although readers
        // take three.
        memcpy(compact.GetChannelDataPtr(kShaderChannelNormal) + i * compact.GetChannelStride(kShaderChannelNormal), normal, sizeof(normal));
        memcpy(compact.GetChannelDataPtr(kShaderChannelTexCoord0) + i * compact.GetChannelStride(kShaderChannelTexCoord0), uv, sizeof(uv));
    }
    // Swapping the vertex data in goes round the setters, so the channels stay compact. The stream
    // compression is set afterwards to make the mesh's expected layout agree with the data it now
    // holds.
    swap(mesh->GetVertexData(), compact);
    mesh->SetStreamCompression(1);
    // Compares addresses: the mesh refers to the shared layout table and does not hold its own
    // copy.
    EXPECT_EQ(&mesh->GetChannelsLayout(), &VertexDataInfo::kVertexChannelsCompressed);

    Vector3f normals[4];
    Vector2f uvs[4];
    mesh->ExtractNormalArray(normals);
    mesh->ExtractUvArray(0, uvs);
    EXPECT_EQ(normals[1], Vector3f(0, 0, 1));
    EXPECT_EQ(uvs[3].x, 0.75f);
    EXPECT_EQ(uvs[3].y, 1.0f);

    Matrix4x4f scale;
    scale.SetScale(Vector3f(3, 3, 3));
    Mesh* copy = MakeMesh();
    copy->CopyTransformed(*mesh, scale);
    Vector3f copiedNormals[4];
    Vector2f copiedUvs[4];
    copy->ExtractNormalArray(copiedNormals);
    copy->ExtractUvArray(0, copiedUvs);
    // A transformed copy is written as floats even when its source is compact, so its format
    // cannot be assumed to equal the source's.
    EXPECT_EQ(copy->GetVertexData().GetChannel(kShaderChannelNormal).format, kChannelFormatFloat);
    EXPECT_EQ(copiedNormals[2], Vector3f(0, 0, 1));
    EXPECT_EQ(copiedUvs[2].x, 0.5f);

    // Skinning reads floats: bone weights bring the channels back to floats, and they stay so.
    BoneInfluence weights[4] = {};
    // Even weights that are all zero count as a skin here; what matters is that there is one entry
    // per vertex.
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 4));
    EXPECT_TRUE(mesh->GetVertexData().ConformsToChannelsLayout(VertexDataInfo::kVertexChannelsDefault));
    ASSERT_TRUE(mesh->SetBoneWeights(nullptr, 0));
    EXPECT_TRUE(mesh->GetVertexData().ConformsToChannelsLayout(VertexDataInfo::kVertexChannelsDefault)) << "floats are not squeezed back";
    mesh->ExtractNormalArray(normals);
    EXPECT_EQ(normals[1], Vector3f(0, 0, 1));
}

// GetInstantiatedMesh returns its argument when the given owner already owns it, and otherwise
// makes a new mesh for that owner. The instances do not come from MakeMesh, so they are added to
// m_Created by hand.
TEST_F(MeshQueries, EachOwnerGetsOneInstanceOfAMesh)
{
    Mesh* shared = MakeSquareMesh({ { kPrimitiveQuads, { 0, 1, 2, 3 } } });
    shared->SetName("Rock");
    RecordingObject* owner = MakeUser("owner");
    RecordingObject* other = MakeUser("other");

    Mesh* instance = Mesh::GetInstantiatedMesh(shared, *owner);
    ASSERT_NE(instance, nullptr);
    m_Created.push_back(instance);
    ASSERT_NE(instance, shared);
    EXPECT_STREQ(instance->GetName(), "Rock Instance");
    EXPECT_EQ(instance->GetInstanceOwnerID(), owner->GetInstanceID());
    EXPECT_EQ(Triangles(*instance), Triangles(*shared));
    EXPECT_NE(instance->GetMeshIDSmall(), 0u) << "the copy is woken";
    // Asking again with the owner's own instance must not copy it. Otherwise each access would
    // make another mesh and lengthen the name by another " Instance".
    EXPECT_EQ(Mesh::GetInstantiatedMesh(instance, *owner), instance);
    EXPECT_STREQ(instance->GetName(), "Rock Instance");

    // Ownership is what decides, not whether the mesh is already an instance: in the hands of
    // another owner it is copied again.
    Mesh* second = Mesh::GetInstantiatedMesh(instance, *other);
    m_Created.push_back(second);
    EXPECT_NE(second, instance);
    EXPECT_EQ(second->GetInstanceOwnerID(), other->GetInstanceID());

    // Without a mesh the owner gets a new, empty one under its own name.
    Mesh* made = Mesh::GetInstantiatedMesh(nullptr, *owner);
    ASSERT_NE(made, nullptr);
    m_Created.push_back(made);
    EXPECT_STREQ(made->GetName(), "owner");
    EXPECT_EQ(made->GetInstanceOwnerID(), owner->GetInstanceID());

    // Outside play mode the copy is still made, but with one logged message. The playing state is
    // put back before the check, so it does not stay changed for what runs later.
    SetIsWorldPlaying(false);
    TestLogCapture log;
    m_Created.push_back(Mesh::GetInstantiatedMesh(shared, *other));
    SetIsWorldPlaying(true);
    EXPECT_EQ(log.Count("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. Please use MeshFilter.sharedMesh instead."), 1);
}

// Two routes turn a strip into a triangle list in place, so each gets its own identical mesh. Both
// must give the same triangles.
TEST_F(MeshQueries, StripsOfOlderLayoutsBecomeTriangleLists)
{
    Mesh* mesh = MakeSquareMesh({ { kPrimitiveTriangleStrip, { 0, 1, 2, 3 } }, { kPrimitiveTriangles, { 3, 2, 1 } } });
    Mesh* stored = MakeSquareMesh({ { kPrimitiveTriangleStrip, { 0, 1, 2, 3 } }, { kPrimitiveTriangles, { 3, 2, 1 } } });
    const std::vector<uint32_t> expected = { 0, 1, 2, 2, 1, 3, 3, 2, 1 };
    mesh->DestripifyIndices();
    stored->DestripifySubmeshOnTransferInternal();
    for (Mesh* converted : { mesh, stored })
    {
        EXPECT_EQ(Triangles(*converted), expected);
        EXPECT_EQ(converted->GetSubMeshFast(0).topology, kPrimitiveTriangles);
        // The four strip indices grow to six, and six 16-bit indices take 12 bytes, so the second
        // submesh has to move to byte 12.
        EXPECT_EQ(converted->GetSubMeshFast(1).firstByte, 12u);
    }
    EXPECT_EQ(mesh->GetSubMeshFast(0).vertexCount, 4u) << "the checked conversion recomputes the ranges";
}

// Loads the older level-of-detail records as submeshes, then the older tangent records into the
// same mesh.
TEST_F(MeshQueries, LevelOfDetailAndTangentRecordsBecomeTheMeshModel)
{
    Mesh* mesh = MakeSquareMesh({ { kPrimitiveTriangles, { 0, 1, 2 } } });
    DeprecatedLODList levels(2);
    levels[0].m_MeshData.resize(2);
    levels[0].m_MeshData[0].faces.push_back(DeprecatedFace { 0, 2, 3 });
    const uint16_t firstStrip[] = { 1, 2, 3 };
    const uint16_t secondStrip[] = { 0, 1, 2, 3 };
    levels[0].m_MeshData[0].strips.assign(std::begin(firstStrip), std::end(firstStrip));
    levels[0].m_MeshData[1].strips.assign(std::begin(secondStrip), std::end(secondStrip));
    // The second level has five entries, so reading the wrong level would show at once as a count
    // of five.
    levels[1].m_MeshData.resize(5);
    LoadDeprecatedMeshData(*mesh, levels);
    ASSERT_EQ(mesh->GetSubMeshCount(), 2u) << "only the first level counts";
    Mesh::TemporaryIndexContainer indices(kMemTempAlloc);
    mesh->GetTriangles(indices, 0);
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), (std::vector<uint32_t>{ 0, 2, 3 })) << "faces win over the strip";
    // The container still holds submesh 0's indices; the check shows that GetTriangles replaces
    // the contents and does not append.
    mesh->GetTriangles(indices, 1);
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), (std::vector<uint32_t>{ 0, 1, 2, 2, 1, 3 }));

    DeprecatedTangentList tangents(kMemTempAlloc);
    // One record per vertex: the normal, the tangent direction, and the sign that ends up in the
    // tangent's w.
    tangents.push_back(DeprecatedTangent { Vector3f(0, 0, 1), Vector3f(1, 0, 0), -1.0f });
    tangents.push_back(DeprecatedTangent { Vector3f(0, 1, 0), Vector3f(0, 0, 1), 1.0f });
    tangents.push_back(DeprecatedTangent { Vector3f(1, 0, 0), Vector3f(0, 1, 0), 1.0f });
    tangents.push_back(DeprecatedTangent { Vector3f(0, 0, 1), Vector3f(1, 0, 0), 1.0f });
    LoadDeprecatedTangentData(*mesh, tangents);
    Vector4f tangent[4];
    Vector3f normal[4];
    mesh->ExtractTangentArray(tangent);
    mesh->ExtractNormalArray(normal);
    EXPECT_EQ(tangent[0].x, 1.0f);
    EXPECT_EQ(tangent[0].w, -1.0f);
    EXPECT_EQ(normal[1], Vector3f(0, 1, 0));
    // Adding the normal and tangent channels changes the vertex layout, so the positions already
    // there have to survive it.
    EXPECT_EQ(mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[2], Vector3f(1, 1, 0)) << "positions are kept";
}
