// Tests of the KorvaEngine.Mesh, MeshFilter and CombineInstance internal calls as script code
// calls them: every channel at the vertex limit, the access gate of a mesh that is no longer
// readable, submeshes, topologies and strips, blend-shape lookups, the skin's stored layout, the
// filter's own copy and combining, with the messages each logs.
#include "bindings/Graphics/RenderingScriptsTestUtility.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// Matches whole strings only, so an entry that merely contains the text is not counted. Callers
// use it where the number of repeats matters but other entries may stand beside them.
int CountOf(const std::vector<std::string>& messages, const std::string& message)
{
    return (int)std::count(messages.begin(), messages.end(), message);
}

// A quad with positions, normals and indices, and blend-shape channels "Smile" and "Frown" of
// one frame each.
Mesh* NewShapedQuad(const char* name)
{
    // The caller owns the returned mesh and has to destroy it; the tests do so with
    // DestroySingleObject, the fixture in TearDown.
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName(name);
    const Vector3f positions[4] = { Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0) };
    const Vector3f normals[4] = { Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1) };
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    // Both triangles share the diagonal from vertex 0 to vertex 2. Several expected texts below
    // follow from these 4 vertices and 6 indices, so a change here has to be carried into them.
    const uint32_t indices[6] = { 0, 1, 2, 0, 2, 3 };
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and so cannot be
    // used in a function that returns a pointer.
    EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles));
    // The order of the names fixes the channel indices: "Smile" is 0 and "Frown" is 1, as the
    // lookup tests expect.
    RenderingScripts::AddTwoBlendShapes(*mesh, "Smile", "Frown");
    return mesh;
}

// Reads the indices through the engine directly, not through script, so it still gives the
// triangles after script access to the mesh is refused.
std::vector<uint32_t> TrianglesOf(const Mesh& mesh)
{
    Mesh::TemporaryIndexContainer triangles(kMemTempAlloc);
    mesh.GetTriangles(triangles);
    // The copy lets the result outlive the temporary container, which ends with this function, and
    // gives EXPECT_EQ a plain vector to compare and print.
    return std::vector<uint32_t>(triangles.begin(), triangles.end());
}
}

TEST(MeshBindings, EveryChannelOfTheLargestMeshRoundTrips)
{
    // A local variable is needed because a number is handed to the script method by address,
    // whereas wrappers are passed as they are.
    int count = Mesh::kMaxVertexCount;
    LogRecorder log;
    EXPECT_EQ("vertexCount=65535;vertices=same;normals=same;tangents=same;uv=same;uv2=same;colors=same;colors32OfFloats=same;"
              "colors32=same;colorsOfBytes=same;copy=(0,0,0)",
        RenderingScripts::CallText("MeshCases", "EveryChannelRoundTrips", { &count }));
    EXPECT_TRUE(log.Entries().empty());
}

TEST(MeshBindings, OneVertexPastTheLimitIsRefusedAndChangesNothing)
{
    LogRecorder log;
    // The expected count of 4 and the first position are those of the mesh before the refused
    // assignment, so a partial write would show in either of them.
    EXPECT_EQ("vertexCount=4;first=(0,1,0)", RenderingScripts::CallText("MeshCases", "TooManyVertices"));
    EXPECT_EQ(std::vector<std::string> { "Mesh.vertices is too large. A mesh may not have more than 65000 vertices." }, RenderingScripts::Messages(log));
}

TEST(MeshBindings, MissingChannelsReadAsEmptyArraysWithoutAMessage)
{
    LogRecorder log;
    EXPECT_EQ("normals=0;tangents=0;uv=0;uv2=0;colors=0;colors32=0;boneWeights=0;withNormals=4;removed=0",
        RenderingScripts::CallText("MeshCases", "MissingChannelsAreEmpty"));
    EXPECT_TRUE(log.Entries().empty());
}

// Every gated getter gives an empty array and every gated setter changes nothing, one error
// each; what is not gated keeps working and MarkDynamic and UploadMeshData stay silent.
TEST(MeshBindings, AMeshNoLongerReadableRefusesTheGatedMembersOnceEach)
{
    // The playing state belongs to no object of the test, so the last line resets it for the tests
    // that follow. A failed EXPECT does not leave the test early, so that line is still reached.
    SetIsWorldPlaying(true);
    Mesh* mesh = NewShapedQuad("Sealed");
    // The triangles and positions are taken before any script call, as the reference for showing
    // that the refused setters wrote nothing.
    const std::vector<uint32_t> triangles = TrianglesOf(*mesh);
    Vector3f before[4];
    mesh->ExtractVertexArray(before);
    // The same wrapper goes to both script cases: the mesh that "Refusals" leaves unreadable is
    // the one "StillWorks" starts from, hence canAccess=false there.
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(mesh);
    {
        // The inner scope ends this recorder before the second one starts, so the later check for
        // an empty log is not disturbed by the refusals.
        LogRecorder log;
        EXPECT_EQ("readable=false;vertices=0;normals=0;tangents=0;uv=0;uv2=0;colors=0;colors32=0;triangles=0;getTriangles=0;getIndices=0",
            RenderingScripts::CallText("MeshCases", "Refusals", { wrapper }));
        // Ten getters give ten messages. The colors text stands twice because colors and colors32
        // are refused with the same words.
        const std::vector<std::string> refusals = {
            "Not allowed to access vertices on mesh 'Sealed'",
            "Not allowed to access normals on mesh 'Sealed'",
            "Not allowed to access tangents on mesh 'Sealed'",
            "Not allowed to access uv on mesh 'Sealed'",
            "Not allowed to access uv2 on mesh 'Sealed'",
            "Not allowed to access colors on mesh 'Sealed'",
            "Not allowed to access colors on mesh 'Sealed'",
            "Not allowed to access triangles on mesh 'Sealed'",
            "Not allowed to call GetTriangles() on mesh 'Sealed'",
            "Not allowed to call GetIndices() on mesh 'Sealed'",
        };
        std::vector<std::string> expected = refusals;
        // The setters refuse with the getters' texts, then the methods with their own.
        expected.insert(expected.end(), refusals.begin(), refusals.begin() + 8);
        // The whole list is compared, so order and number both count: 10 from the getters, 8 from
        // the property setters and 4 from the methods make 22 messages.
        expected.insert(expected.end(), { "Not allowed to call SetTriangles() on mesh 'Sealed'", "Not allowed to call SetIndices() on mesh 'Sealed'",
            "Not allowed to call RecalculateBounds() on mesh 'Sealed'", "Not allowed to call RecalculateNormals() on mesh 'Sealed'" });
        EXPECT_EQ(expected, RenderingScripts::Messages(log));
    }
    // These checks have to come before "StillWorks", which changes the bounds and the strip and
    // ends with a cleared mesh.
    Vector3f after[4];
    mesh->ExtractVertexArray(after);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(before[i], after[i]) << "vertex " << i;
    EXPECT_EQ(triangles, TrianglesOf(*mesh));
    EXPECT_EQ(1u, mesh->GetSubMeshCount());
    // The quad was built without colours and tangents, so either channel being present now would
    // mean that a refused setter had still created it.
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelColor));
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelTangent));

    LogRecorder log;
    // The strip 1,2,0,3 stands for the triangles (1,2,0) and (0,2,3). The first is the quad's
    // (0,1,2) begun at another corner, so winding and surface are unchanged.
    EXPECT_EQ("canAccess=false;vertexCount=4;subMeshCount=1;topology=Triangles;bounds=(1,2,3)+-(1,1,1);boneWeights=4;bindposes=2;blendShapes=2;"
              "blendShapeName=Frown;blendShapeIndex=1;strip=[1,2,0,3];stripSet=[1,0,2,3];cleared=0,0",
        RenderingScripts::CallText("MeshCases", "StillWorks", { wrapper }));
    EXPECT_TRUE(log.Entries().empty());
    DestroySingleObject(mesh);
    SetIsWorldPlaying(false);
}

TEST(MeshBindings, SubmeshesTopologiesAndTheirBounds)
{
    LogRecorder log;
    // An index of -1 or past the end reads as Triangles, and a negative count leaves the single
    // submesh that was there, as afterNegative=1 shows.
    EXPECT_EQ("count=3;topologies=Triangles,Triangles,Lines;triangles=[0,1,2,0,2,3,0,2,3];lines=[0,1,1,2];linesAsTriangles=0;"
              "topologyMinus1=Triangles;topologyPastEnd=Triangles;trianglesPastEnd=0;afterTriangles=1;kept=[1,2,3];afterNegative=1",
        RenderingScripts::CallText("MeshCases", "Submeshes"));
    const std::vector<std::string> messages = RenderingScripts::Messages(log);
    // One message is due for index -1 and one for the index past the end. Counting leaves room for
    // other entries, and the full list is printed on failure.
    EXPECT_EQ(2, CountOf(messages, "Failed getting topology. Submesh index is out of bounds.")) << testing::PrintToString(messages);
    EXPECT_EQ(1, CountOf(messages, "subMeshCount can't be set to negative value"));
}

TEST(MeshBindings, AStripSetAndReadBackGivesTheSameTriangles)
{
    // This is the list that the strip 0,1,2,3,4,5 yields: six indices give 6 - 2 = 4 triangles,
    // and every second one swaps its first two corners, as in (2,1,3), so that all face the same
    // way.
    EXPECT_EQ("triangles=[0,1,2,2,1,3,2,3,4,4,3,5];topology=Triangles;sameTriangles=true", RenderingScripts::CallText("MeshCases", "Strips"));
}

// Names compare byte for byte; an index outside the channels raises instead of reading past them.
TEST(MeshBindings, BlendShapeLookupsAreExactAndBounded)
{
    Mesh* mesh = NewShapedQuad("Shapes");
    // With two channels the valid indices are 0 and 1, so -1 and 2 are the nearest values that
    // raise. A name that is not found, null included, gives -1 without an exception.
    EXPECT_EQ("count=2;name0=Smile;name1=Frown;index=1;otherCase=-1;missing=-1;null=-1;"
              "nameMinus1=System.IndexOutOfRangeException(Blend shape index -1 is out of bounds (blendShapeCount=2));"
              "namePastEnd=System.IndexOutOfRangeException(Blend shape index 2 is out of bounds (blendShapeCount=2))",
        RenderingScripts::CallText("MeshCases", "BlendShapes", { Scripting::ScriptingWrapperFor(mesh) }));
    DestroySingleObject(mesh);
}

TEST(MeshBindings, BoneWeightsAndBindPosesRoundTripAndAWrongLengthIsRefused)
{
    LogRecorder log;
    // After the array of the wrong length is refused the mesh still holds its 4 weights, and
    // removed=0 shows that they can be taken away again.
    EXPECT_EQ("sizes=32,72;weights=same;poses=same;poseTranslation=1,2,3;wrongLength=4;removed=0", RenderingScripts::CallText("MeshCases", "Skin"));
    EXPECT_EQ(std::vector<std::string> { "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array." },
        RenderingScripts::Messages(log));
}

// The script struct reads the engine's record as stored: four weights, then four bone indices.
TEST(MeshBindings, TheScriptBoneWeightHasTheStoredLayout)
{
    Mesh* mesh = NewShapedQuad("Weighted");
    BoneInfluence influences[4] = {};
    // All eight values differ, so two swapped fields would show. The weights are powers of two,
    // which a float holds exactly, and they add up to 0.9375, so rescaling to a sum of 1 would
    // show as well.
    influences[0] = BoneInfluence { { 0.5f, 0.25f, 0.125f, 0.0625f }, { 7, 6, 5, 4 } };
    ASSERT_TRUE(mesh->SetBoneWeights(influences, 4));
    EXPECT_EQ("0.5,0.25,0.125,0.0625/7,6,5,4", RenderingScripts::CallText("MeshCases", "ReadWeights", { Scripting::ScriptingWrapperFor(mesh) }));
    DestroySingleObject(mesh);
}

// A destroyed mesh raises the empty null reference, except where the member never looks at it.
TEST(MeshBindings, ADestroyedMeshRaisesExceptWhereTheMemberDoesNotLookAtIt)
{
    LogRecorder log;
    // The negative count only logs, because it is rejected before the mesh is looked up; the other
    // subMeshCount access does need the mesh and raises.
    EXPECT_EQ("vertices=System.NullReferenceException();vertexCount=System.NullReferenceException();optimize=no exception;"
              "negativeSubMeshCount=no exception;subMeshCount=System.NullReferenceException();strip=System.NullReferenceException();"
              "combine=System.NullReferenceException()",
        RenderingScripts::CallText("MeshCases", "Destroyed"));
    EXPECT_EQ(std::vector<std::string> { "subMeshCount can't be set to negative value" }, RenderingScripts::Messages(log));
}

// Gives the filter tests a game object whose filter already refers to a named quad, and removes
// whatever mesh the script case leaves in the filter.
class MeshFilterBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        SetIsWorldPlaying(true);
        // The null pointer ends the variable list of component names.
        m_Holder = &CreateGameObject("Holder", "Transform", "MeshFilter", nullptr);
        m_Filter = m_Holder->GetComponentT<MeshFilter>();
        m_Shared = NewShapedQuad("Shared");
        m_Filter->SetSharedMesh(m_Shared);
    }
    void TearDown() override
    {
        // The filter's mesh has to be fetched while the holder still exists. Comparing it with
        // m_Shared keeps the shared quad from being destroyed twice when no copy was made.
        if (Mesh* copy = m_Filter->GetSharedMesh(); copy != nullptr && copy != m_Shared)
            DestroySingleObject(copy);
        DestroyObjectHighLevel(m_Holder, true);
        DestroySingleObject(m_Shared);
        SetIsWorldPlaying(false);
    }

    Korva::GameObject* m_Holder = nullptr;
    // Belongs to m_Holder and goes with it, so it must not be used once the holder is destroyed.
    MeshFilter* m_Filter = nullptr;
    Mesh* m_Shared = nullptr;
};

TEST_F(MeshFilterBindings, TheFiltersMeshIsOneCopyThatBecomesTheSharedMesh)
{
    EXPECT_EQ("first=Shared Instance;same=true;notShared=true;sharedNow=true;copied=4,6",
        RenderingScripts::CallText("MeshCases", "FilterCopies", { Scripting::ScriptingWrapperFor(m_Filter) }));
    Mesh* copy = m_Filter->GetSharedMesh();
    // Stops the test here on failure, since the next line reads through the pointer.
    ASSERT_NE(nullptr, copy);
    // The copy records the filter as its owner by instance ID.
    EXPECT_EQ(m_Filter->GetInstanceID(), copy->GetInstanceOwnerID());
}

// sharedMesh stores the wrapper's ID unresolved; mesh resolves it and a destroyed mesh is none.
TEST_F(MeshFilterBindings, ADestroyedMeshIsStoredByIDOnlyAsTheSharedMesh)
{
    // Chooses the property the script assigns: non-zero for sharedMesh, zero for mesh.
    MonoBoolean shared = 1;
    RenderingScripts::Call("MeshCases", "AssignDestroyed", { Scripting::ScriptingWrapperFor(m_Filter), &shared });
    // The ID is read from the stored reference itself. Turning it into a pointer first would give
    // null and lose the number this test is about.
    const int storedID = m_Filter->GetSharedMesh().GetInstanceID();
    EXPECT_NE(0, storedID);
    // A non-zero ID without an object behind it shows that the reference was stored although the
    // mesh is gone.
    EXPECT_EQ(nullptr, Object::IDToPointer(storedID));
    shared = 0;
    RenderingScripts::Call("MeshCases", "AssignDestroyed", { Scripting::ScriptingWrapperFor(m_Filter), &shared });
    EXPECT_EQ(0, m_Filter->GetSharedMesh().GetInstanceID());
}

// An input whose ID names another class (here a transform) counts as no mesh: it is skipped with
// the engine's warning, and the other inputs still combine.
TEST(MeshBindings, CombiningTakesOnlyMeshesAndNullCombinesNothing)
{
    Korva::GameObject& stranger = CreateGameObject("Stranger", "Transform", nullptr);
    int foreignID = stranger.GetComponentT<Transform>()->GetInstanceID();
    LogRecorder log;
    // Two quads of four vertices are left, which makes 8. Centre 5.5 with extent 5.5 means that
    // the result spans x from 0 to 11, and y from 0 to 1.
    EXPECT_EQ("foreignMesh=null;vertexCount=8;subMeshCount=1;bounds=(5.5,0.5,0)+-(5.5,0.5,0);separate=3,1;ofNull=0,0;none=null",
        RenderingScripts::CallText("MeshCases", "Combine", { &foreignID }));
    EXPECT_EQ(2, CountOf(RenderingScripts::Messages(log), "Combine mesh instance 2 is null.")) << testing::PrintToString(RenderingScripts::Messages(log));
    DestroyObjectHighLevel(&stranger, true);
}
