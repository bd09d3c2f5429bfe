// Tests of the cloth classes as scripts use them: vertex copies before and after creation, the
// coefficient arrays and their length rule, attachments to missing colliders and on a destroyed
// cloth, the clamped values with their errors, the mesh reference and the renderer's property.
#include "bindings/Physics/PhysicsBindingTestFixture.h"

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Each test hands script wrappers to a static case method of the script class ClothCases and
// compares the text it returns, so the order of the keys and the way numbers are written are part
// of every expectation.
class ClothBindings : public PhysicsBindingFixture
{
protected:
    // A quad of two triangles facing up, kept until the components go.
    Mesh* MakeQuad()
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        const Vector3f corners[4] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1) };
        const Vector3f normals[4] = { Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0) };
        // The winding makes both triangles face +Y, as the normals say: for 0, 2, 1 the edges
        // (0,0,1) and (1,0,0) have the cross product (0,1,0), and 1, 2, 3 gives the same
        // direction.
        const uint16_t triangles[6] = { 0, 2, 1, 1, 2, 3 };
        mesh->SetVertices(corners, 4);
        mesh->SetNormals(normals, 4);
        mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles);
        m_Made.push_back(mesh);
        return mesh;
    }

    // googletest builds a new fixture object for each test, so the counts begin at zero every time
    // and a test sees just the lines logged during its own run.
    TestLogCapture m_Log;
};
}

TEST_F(ClothBindings, VerticesBeforeCreationAreAnEmptyArrayAndAfterItACopy)
{
    InteractiveCloth* cloth = Add<InteractiveCloth>(MakeGameObject("Cloth"), kInteractiveClothClassID);
    EXPECT_EQ("vertices=0;normals=0", CallText("ClothCases", "VerticesOfACloth", { WrapperOf(cloth) }));
    // The case ends by clearing the mesh again (cleared=null), which is why the test sets another
    // quad itself before it reads the vertices a second time.
    EXPECT_EQ("before=null;after=true;vertices=4;cleared=null", CallText("ClothCases", "MeshOf", { WrapperOf(cloth), WrapperOf(MakeQuad()) }));
    cloth->SetMesh(PPtr<Mesh>(MakeQuad()));
    EXPECT_EQ("vertices=4;normals=4;copy=true", CallText("ClothCases", "VerticesOfACloth", { WrapperOf(cloth) }));
}

TEST_F(ClothBindings, ClampedValuesAreStoredAndEachLogsItsRule)
{
    InteractiveCloth* cloth = Add<InteractiveCloth>(MakeGameObject("Cloth"), kInteractiveClothClassID);
    // Bending ends at 1 and stretching at 0, the two bounds the messages name. Counting each
    // message once shows that one bad write logs one line.
    EXPECT_EQ("bending=1;stretching=0;external=2;gravity=false", CallText("ClothCases", "ClampedValues", { WrapperOf(cloth) }));
    EXPECT_EQ(1, m_Log.Count("value must be smaller than or equal to 1"));
    EXPECT_EQ(1, m_Log.Count("value must be greater than 0"));
}

TEST_F(ClothBindings, CoefficientArraysOfAnotherLengthAreRefusedWithAnErrorAndNullPassesOnlyWithNone)
{
    Korva::GameObject& gameObject = MakeGameObject("Cape");
    SkinnedMeshRenderer* renderer = Add<SkinnedMeshRenderer>(gameObject, kSkinnedMeshRendererClassID);
    // The renderer has its mesh before the cloth is added, so the cloth can have one coefficient
    // for each of the quad's four vertices from the start.
    renderer->SetMesh(MakeQuad());
    SkinnedCloth* cloth = Add<SkinnedCloth>(gameObject, kSkinnedClothClassID);
    // A fatal check, because the test indexes element 0 further down and must not do so on an
    // empty array.
    ASSERT_EQ(4u, cloth->GetCoefficients().size());
    // A refused array raises nothing in script: the shorter one and the null one leave 0.05 in
    // place, and the array of the right length then stores 0.25.
    EXPECT_EQ("count=4;size=16;first=0.05,0.5;shorter=no exception;null=no exception;kept=0.05;written=0.25",
        CallText("ClothCases", "Coefficients", { WrapperOf(cloth) }));
    // Two errors, one for the shorter array and one for null, since null counts as length 0
    // against four vertices.
    EXPECT_EQ(2, m_Log.Count("Number of coefficients must match number of vertices!"));
    EXPECT_FLOAT_EQ(0.25f, cloth->GetCoefficients()[0].maxDistance);

    // Without coefficients a null array is the right length.
    m_Log.Clear();
    // This object is given no renderer, so the cloth has zero coefficients, and the null array's
    // length of 0 matches.
    SkinnedCloth* bare = Add<SkinnedCloth>(MakeGameObject("Bare"), kSkinnedClothClassID);
    EXPECT_EQ("count=0;size=16;null=no exception", CallText("ClothCases", "Coefficients", { WrapperOf(bare) }));
    EXPECT_EQ(0, m_Log.Count("Number of coefficients"));
}

TEST_F(ClothBindings, AttachingToNoColliderDoesNothingAndADestroyedClothRaisesEvenWithAValidCollider)
{
    InteractiveCloth* cloth = Add<InteractiveCloth>(MakeGameObject("Cloth"), kInteractiveClothClassID);
    cloth->SetMesh(PPtr<Mesh>(MakeQuad()));
    BoxCollider* box = Add<BoxCollider>(MakeGameObject("Post"), kBoxColliderClassID);
    EXPECT_EQ("attachNull=no exception;detachNull=no exception;attach=no exception", CallText("ClothCases", "Attachments", { WrapperOf(cloth), WrapperOf(box) }));
    // The wrapper is taken while the cloth still exists. After DestroyNow the native pointer may
    // not be used, but the script object lives on and can still be called.
    MonoObject* wrapper = WrapperOf(cloth);
    DestroyNow(cloth);
    // The collider is valid in the last call, so the exception there can come just from the
    // destroyed cloth.
    EXPECT_EQ("attachNull=System.NullReferenceException();detachNull=System.NullReferenceException();attach=System.NullReferenceException()",
        CallText("ClothCases", "Attachments", { wrapper, WrapperOf(box) }));
}

TEST_F(ClothBindings, TheRendererReadsAndWritesPauseWhenNotVisible)
{
    Korva::GameObject& gameObject = MakeGameObject("Cloth");
    Add<InteractiveCloth>(gameObject, kInteractiveClothClassID);
    ClothRenderer* renderer = Add<ClothRenderer>(gameObject, kClothRendererClassID);
    EXPECT_EQ("initial=true;set=false", CallText("ClothCases", "PauseWhenNotVisible", { WrapperOf(renderer) }));
    // Read on the component itself, so the test also proves that the script's write reached native
    // state and not merely the script's own view of it.
    EXPECT_FALSE(renderer->GetPauseWhenNotVisible());
}
