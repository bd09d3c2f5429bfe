// The projector: the render queue it registers at, the repairs of its frustum, the matrices its
// shaders read, and which of a camera's visible renderers it draws again, pass by pass and slot
// by slot.
#include "Runtime/Camera/Projector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraEffectsTestFixture.h"
#include "Runtime/Camera/LightingTestFiles.h"
#include "Runtime/Camera/TestSceneObjects.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// The point after the matrix, divided by its w.
Vector3f Project(const Matrix4x4f& matrix, const Vector3f& point)
{
    // The bottom row gives w. It is 1 for an orthographic matrix, where the divide changes
    // nothing, and grows with depth for a perspective one.
    const float w = matrix.Get(3, 0) * point.x + matrix.Get(3, 1) * point.y + matrix.Get(3, 2) * point.z + matrix.Get(3, 3);
    return matrix.MultiplyPoint3(point) / w;
}

// A projector as older files store it, under the old names of the orthographic fields.
struct StoredOldProjector
{
    // The game object and enabled flag stand in for the fields the base classes write ahead of the
    // projector's own.
    PPtr<Korva::GameObject> gameObject;
    uint8_t enabled = 1;
    // From here on, the plain values differ from the projector's defaults, so a field that was not
    // read shows up. They also lie within the ranges CheckConsistency accepts, so a repair would
    // not alter them.
    float nearPlane = 0.5f;
    float farPlane = 40.0f;
    float fieldOfView = 30.0f;
    float aspectRatio = 2.0f;
    bool orthographic = true;
    float orthographicSize = 3.0f;
    PPtr<Korva::Material> material;
    BitField ignoreLayers = BitField(1u << 4);

    // Keeps the order, types and alignment of Projector::Transfer; the two orthographic names are
    // what differs.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject", (TransferMetaFlags)0x10041);
        transfer.Transfer(enabled, "m_Enabled", (TransferMetaFlags)0x101);
        transfer.Align();
        transfer.Transfer(nearPlane, "m_NearClipPlane", (TransferMetaFlags)2048);
        transfer.Transfer(farPlane, "m_FarClipPlane", (TransferMetaFlags)2048);
        transfer.Transfer(fieldOfView, "m_FieldOfView", (TransferMetaFlags)2048);
        transfer.Transfer(aspectRatio, "m_AspectRatio");
        transfer.Transfer(orthographic, "m_IsOrthoGraphic");
        // The bool takes one byte, so the stream is padded before the next float, as the
        // projector's own transfer does.
        transfer.Align();
        transfer.Transfer(orthographicSize, "m_OrthoGraphicSize");
        transfer.Transfer(material, "m_Material", (TransferMetaFlags)2048);
        transfer.Transfer(ignoreLayers, "m_IgnoreLayers");
    }
};

// Builds projectors and receivers by hand and collects the receivers' draws in one log, so a test
// can compare the exact order of passes and slots.
class ProjectorTest : public CameraEffectsFixture
{
protected:
    void TearDown() override
    {
        // The loaded files go first, while what the base fixture set up still stands.
        files.Clear();
        CameraEffectsFixture::TearDown();
    }

    // A reset projector on an active game object in the layer, placed and turned.
    Projector* MakeProjector(Korva::Material* material, const Vector3f& position = Vector3f::zero, const Quaternionf& rotation = Quaternionf::identity, int layer = 0)
    {
        Korva::GameObject* gameObject = MakeGameObject("Projector");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetLocalPosition(position);
        transform->SetLocalRotation(rotation);
        gameObject->AddComponentInternal(transform);
        gameObject->SetLayer(layer);
        Projector* projector = Make<Projector>(kProjectorClassID);
        projector->Reset();
        // Set before activation, because the queue is chosen on registration; a material set
        // afterwards would leave the projector at 2501.
        projector->SetMaterial(material);
        gameObject->AddComponentInternal(projector);
        // Activation is what lists the projector with the render manager, so the object is
        // complete by then.
        gameObject->Activate();
        return projector;
    }

    // A receiver at the position with one material per slot, listed as visible in the results.
    ReceiverRenderer* AddReceiver(CullResults& results, const char* name, const Vector3f& position, const std::vector<Korva::Material*>& slots, int layer = 0)
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        // Placed before the bounds are read further down, since those bounds decide whether the
        // projector's frustum reaches the receiver.
        transform->SetLocalPosition(position);
        gameObject->AddComponentInternal(transform);
        gameObject->SetLayer(layer);
        ReceiverRenderer* renderer = Make<ReceiverRenderer>(ReceiverRenderer::kReceiverClassID);
        renderer->label = name;
        // Points into the fixture's log, so several receivers record their draws in one common
        // order.
        renderer->draws = &draws;
        // The slots must exist before materials are put into them.
        renderer->SetMaterialCount((int)slots.size());
        for (size_t i = 0; i < slots.size(); ++i)
            renderer->SetMaterial(PPtr<Korva::Material>(slots[i]), (int)i);
        gameObject->AddComponentInternal(renderer);
        gameObject->Activate();
        // The node is written directly instead of coming from a camera's cull. The test thereby
        // decides what counts as visible, and whatever is missing from the log was rejected by the
        // projector.
        VisibleNode node;
        node.renderer = renderer;
        renderer->GetWorldAABB(node.worldAABB);
        results.nodes.push_back(node);
        return renderer;
    }

    // The queue the projector is listed at, -1 when it is not, -2 when listed twice.
    static int QueueOf(const Projector* projector)
    {
        int queue = -1;
        for (const RenderManager::Renderables::value_type& entry : GetRenderManager().GetRenderables())
            if (entry.second == projector)
                queue = queue == -1 ? entry.first : -2;
        return queue;
    }

    // An entry is the receiver's label and the subset drawn, such as "Inside 2". Nothing clears
    // the log within a test, so it keeps growing from one render call to the next.
    std::vector<std::string> draws;
    LightingTestFiles files{"ProjectorTest"};
};
}

TEST_F(ProjectorTest, RegistersAtTheQueueOfItsMaterialWithTheOpaqueQueueMovedPastIt)
{
    struct Row
    {
        const char* name;
        const char* tags;
        bool hasMaterial;
        int queue;
    };
    // The opaque queue, 2000, is the one that gets moved. Alpha-tested stays at 2450 although it
    // lies before 2501, and a missing material takes the fallback.
    const Row rows[] = {
        { "geometry material", "\"Queue\" = \"Geometry\"", true, 2501 },
        { "transparent material", "\"Queue\" = \"Transparent\"", true, 3000 },
        { "alpha-tested material", "\"Queue\" = \"AlphaTest\"", true, 2450 },
        { "no material", "", false, 2501 },
    };
    for (const Row& row : rows)
    {
        // The row's name is part of the shader's name, which keeps the shaders of the rows apart.
        Korva::Material* material = row.hasMaterial ? NewMaterial(ColourShader((std::string("Test/") + row.name).c_str(), row.tags)) : nullptr;
        Projector* projector = MakeProjector(material);
        EXPECT_EQ(QueueOf(projector), row.queue) << row.name;
        // Goes through RemoveFromManager, so the lookup has to come back empty.
        projector->SetEnabled(false);
        EXPECT_EQ(QueueOf(projector), -1) << row.name << ": disabling takes it out";
    }
}

TEST_F(ProjectorTest, AMaterialSetLaterKeepsTheQueueUntilItIsAddedAgain)
{
    // Registered without a material, hence at 2501 to begin with.
    Projector* projector = MakeProjector(nullptr);
    projector->SetMaterial(NewMaterial(ColourShader("Test/Glass", "\"Queue\" = \"Transparent\"")));
    EXPECT_EQ(QueueOf(projector), 2501);
    // Called while the projector is still listed. If the old entry were not removed first, the
    // lookup would return -2 rather than 3000.
    projector->AddToManager();
    EXPECT_EQ(QueueOf(projector), 3000) << "moved, and listed once";
}

TEST_F(ProjectorTest, ConsistencyRepairsTheFrustum)
{
    struct Row
    {
        const char* name;
        bool orthographic;
        float nearPlane, farPlane, fieldOfView, aspect, size;
        float expectedNear, expectedFar, expectedFieldOfView, expectedAspect, expectedSize;
    };
    // The first five rows move the planes and the last four exercise the sign rule for values near
    // zero. In the row with planes at 2 and 1, near is already valid, so far alone moves, to 2.01.
    const Row rows[] = {
        { "orthographic planes too close", true, 1.0f, 1.005f, 60.0f, 1.0f, 10.0f, 1.0f, 1.01f, 60.0f, 1.0f, 10.0f },
        { "orthographic far just before near", true, 1.0f, 0.995f, 60.0f, 1.0f, 10.0f, 1.0f, 0.99f, 60.0f, 1.0f, 10.0f },
        { "orthographic keeps a near plane of 0", true, 0.0f, 5.0f, 60.0f, 1.0f, 10.0f, 0.0f, 5.0f, 60.0f, 1.0f, 10.0f },
        { "perspective near 0", false, 0.0f, 0.0f, 60.0f, 1.0f, 10.0f, 0.01f, 0.02f, 60.0f, 1.0f, 10.0f },
        { "perspective far before near", false, 2.0f, 1.0f, 60.0f, 1.0f, 10.0f, 2.0f, 2.01f, 60.0f, 1.0f, 10.0f },
        { "zero field of view", false, 0.1f, 100.0f, 0.0f, 1.0f, 10.0f, 0.1f, 100.0f, 1e-8f, 1.0f, 10.0f },
        { "negative zero field of view", false, 0.1f, 100.0f, -0.0f, 1.0f, 10.0f, 0.1f, 100.0f, 1e-8f, 1.0f, 10.0f },
        { "tiny negative field of view", false, 0.1f, 100.0f, -1e-9f, 1.0f, 10.0f, 0.1f, 100.0f, -1e-8f, 1.0f, 10.0f },
        { "zero aspect and size", false, 0.1f, 100.0f, 60.0f, 0.0f, -0.0f, 0.1f, 100.0f, 60.0f, 1e-8f, 1e-8f },
    };
    for (const Row& row : rows)
    {
        // No game object is needed, as the repair reads nothing but the projector's own fields.
        Projector* projector = Make<Projector>(kProjectorClassID);
        projector->Reset();
        projector->SetOrthographic(row.orthographic);
        projector->SetNearClipPlane(row.nearPlane);
        projector->SetFarClipPlane(row.farPlane);
        projector->SetFieldOfView(row.fieldOfView);
        projector->SetAspectRatio(row.aspect);
        projector->SetOrthographicSize(row.size);
        // The setters do not repair anything, so the values reach this call exactly as the row
        // gives them.
        projector->CheckConsistency();
        EXPECT_FLOAT_EQ(projector->GetNearClipPlane(), row.expectedNear) << row.name;
        EXPECT_FLOAT_EQ(projector->GetFarClipPlane(), row.expectedFar) << row.name;
        // The tolerance of this comparison scales with the values, so 1e-8 is not mistaken for 0
        // or for -1e-8.
        EXPECT_FLOAT_EQ(projector->GetFieldOfView(), row.expectedFieldOfView) << row.name;
        EXPECT_FLOAT_EQ(projector->GetAspectRatio(), row.expectedAspect) << row.name;
        EXPECT_FLOAT_EQ(projector->GetOrthographicSize(), row.expectedSize) << row.name;
    }
}

TEST_F(ProjectorTest, MatricesMapThePointsAlongItsAxis)
{
    // The pitch of 30 degrees is applied first, then the yaw of 90. Together with an origin off
    // zero, this makes a wrong multiplication order visible, which an unrotated projector at the
    // origin would hide.
    const Quaternionf rotation = AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 90.0f) * AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 30.0f);
    const Vector3f origin(1.0f, 2.0f, 3.0f);
    for (bool orthographic : { false, true })
    {
        Projector* projector = MakeProjector(nullptr, origin, rotation);
        projector->SetOrthographic(orthographic);
        projector->SetNearClipPlane(2.0f);
        projector->SetFarClipPlane(50.0f);
        ProjectorRenderSettings settings;
        // No material is needed for the matrices; the settings then simply have no shader and no
        // passes.
        projector->SetupProjectorSettings(nullptr, settings);
        const char* kind = orthographic ? "orthographic" : "perspective";
        // The near plane, a depth between and the far plane: distance gives 0.04, 0.2 and 1, clip
        // gives 0, 8 / 48 and 1.
        for (float d : { 2.0f, 10.0f, 50.0f })
        {
            // A point at depth d on the projector's local z axis, carried into world space.
            const Vector3f onAxis = origin + RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, d));
            EXPECT_NEAR(settings.distanceMatrix.MultiplyPoint3(onAxis).x, d / 50.0f, 1e-5f) << kind << " distance at " << d;
            EXPECT_NEAR(settings.clipMatrix.MultiplyPoint3(onAxis).x, (d - 2.0f) / 48.0f, 1e-5f) << kind << " clip at " << d;
            // Unlike the other two, this matrix can be a perspective one, so the point has to be
            // divided by w before x and y mean anything.
            const Vector3f texture = Project(settings.projectionMatrix, onAxis);
            EXPECT_NEAR(texture.x, 0.5f, 1e-5f) << kind << ": the axis projects to the texture's centre";
            EXPECT_NEAR(texture.y, 0.5f, 1e-5f) << kind;
        }
        // The frustum's near and far planes at -1 and 1 in its clip space.
        EXPECT_NEAR(Project(settings.frustumMatrix, origin + RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, 2.0f))).z, -1.0f, 1e-4f) << kind;
        // The far plane has to come out at 1, which also shows that the z flip is in the product.
        EXPECT_NEAR(Project(settings.frustumMatrix, origin + RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, 50.0f))).z, 1.0f, 1e-3f) << kind;
        // Up the projector's local y at the edge of its opening: the top of the texture.
        const float halfHeight = orthographic ? 10.0f : 10.0f * std::tan(30.0f * 3.1415927f / 180.0f);
        // At depth 10 the opening reaches 10 * tan(30 degrees), about 5.77, in perspective and the
        // default size of 10 in orthographic mode. Either way the edge gives 0.5 from the halved
        // projection plus the 0.5 offset.
        EXPECT_NEAR(Project(settings.projectionMatrix, origin + RotateVectorByQuat(rotation, Vector3f(0.0f, halfHeight, 10.0f))).y, 1.0f, 1e-4f) << kind;
    }
}

TEST_F(ProjectorTest, DrawsEveryPassOverTheVisibleReceiversInsideItsFrustum)
{
    // Without a current camera RenderRenderable returns before it draws.
    CurrentCamera();
    // Two passes, so the log shows whether passes or slots form the outer loop.
    Korva::Material* projected = NewMaterial(NewShader("Shader \"Test/TwoPass\" { SubShader { Pass { Color (1, 0, 0, 1) } Pass { Color (0, 1, 0, 1) } } }"));
    Korva::Material* plain = NewMaterial(ColourShader("Test/Plain"));
    Korva::Material* unprojected = NewMaterial(ColourShader("Test/Unprojected", "\"IgnoreProjector\" = \"True\""));
    // Stands at the origin looking along z with the defaults: planes at 0.1 and 100 and a field of
    // view of 60 degrees.
    Projector* projector = MakeProjector(projected);
    projector->SetIgnoreLayers(1u << 4);

    CullResults results;
    // The middle slot opts out, so the expected subsets are 0 and 2, not 0 and 1.
    AddReceiver(results, "Inside", Vector3f(0.0f, 0.0f, 5.0f), { plain, unprojected, plain });
    // At depth 5 the frustum reaches about 2.9 to either side, so 50 is well outside.
    AddReceiver(results, "Beside", Vector3f(50.0f, 0.0f, 5.0f), { plain });
    AddReceiver(results, "Behind", Vector3f(0.0f, 0.0f, -5.0f), { plain });
    // At a height of 1 this one is inside the frustum, so its layer is what keeps it from being
    // drawn.
    AddReceiver(results, "Ignored", Vector3f(0.0f, 1.0f, 5.0f), { plain }, 4);
    // Still before the far plane at 100. Being added last, it is also the receiver whose matrices
    // remain for the checks below.
    AddReceiver(results, "Far", Vector3f(0.0f, 0.0f, 60.0f), { plain });

    const Matrix4x4f view = Matrix4x4f::identity;
    Matrix4x4f world;
    // A translation unlike any receiver's position, so a world matrix left over from a draw cannot
    // pass for the restored one.
    world.SetTranslate(Vector3f(7.0f, 8.0f, 9.0f));
    effects.SetViewMatrix(view.GetPtr());
    effects.SetWorldMatrix(world.GetPtr());
    projector->RenderRenderable(results);

    // Slot 1's shader keeps projections off it; the subsets are the slots' own.
    EXPECT_EQ(draws, (std::vector<std::string> { "Inside 0", "Inside 2", "Inside 0", "Inside 2", "Far 0", "Far 0" }));
    // The last receiver drawn left its matrices: its centre projects to the texture's centre.
    const Matrix4x4f& toTexture = effects.GetBuiltinParamValues().GetMatrixParam(kShaderMatProjector);
    // The matrix already includes the receiver's world matrix, so the local origin stands for the
    // receiver's centre at depth 60.
    EXPECT_NEAR(Project(toTexture, Vector3f::zero).x, 0.5f, 1e-5f);
    EXPECT_NEAR(effects.GetBuiltinParamValues().GetMatrixParam(kShaderMatProjectorDistance).MultiplyPoint3(Vector3f::zero).x, 60.0f / 100.0f, 1e-5f);
    // 59.9 / 99.9, about 0.5996: close to the distance value of 0.6 but still apart from it at
    // this tolerance.
    EXPECT_NEAR(effects.GetBuiltinParamValues().GetMatrixParam(kShaderMatProjectorClip).MultiplyPoint3(Vector3f::zero).x, (60.0f - 0.1f) / 99.9f, 1e-5f);
    EXPECT_EQ(Matrix4x4f(effects.GetWorldMatrix()).GetPosition(), Vector3f(7.0f, 8.0f, 9.0f)) << "the world matrix is given back";
}

TEST_F(ProjectorTest, DrawsNothingForACameraThatCullsItsLayerOrReplacesShaders)
{
    Camera* camera = CurrentCamera();
    Korva::Material* plain = NewMaterial(ColourShader("Test/Plain"));
    // The projector is in layer 3 while the receiver stays in layer 0, so the mask below can
    // exclude one without the other.
    Projector* projector = MakeProjector(NewMaterial(ColourShader("Test/Projected")), Vector3f::zero, Quaternionf::identity, 3);
    CullResults results;
    AddReceiver(results, "Inside", Vector3f(0.0f, 0.0f, 5.0f), { plain });

    // Clears bit 3 and leaves the receiver's layer visible to the camera.
    camera->SetCullingMask(~(1u << 3));
    projector->RenderRenderable(results);
    EXPECT_TRUE(draws.empty()) << "the camera culls the projector's layer";

    // The mask is opened again so that the replacement shader is the sole reason left for drawing
    // nothing.
    camera->SetCullingMask(~0u);
    results.shaderReplaceData.replacementShader = ColourShader("Test/Replacement");
    projector->RenderRenderable(results);
    EXPECT_TRUE(draws.empty()) << "a replacement shader";

    results.shaderReplaceData.replacementShader = nullptr;
    projector->SetMaterial(nullptr);
    projector->RenderRenderable(results);
    EXPECT_TRUE(draws.empty()) << "no material";

    // The same scene with no obstacle left does draw. That shows the empty logs above came from
    // the conditions and not from a receiver out of reach, and the single entry shows that none of
    // the earlier calls added one.
    projector->SetMaterial(plain);
    projector->RenderRenderable(results);
    EXPECT_EQ(draws, (std::vector<std::string> { "Inside 0" }));
}

TEST_F(ProjectorTest, TheStoredFormFollowsTheBehaviourFields)
{
    Projector* projector = Make<Projector>(kProjectorClassID);
    projector->Reset();
    TypeTree tree;
    GenerateTypeTree(*projector, &tree);
    // The version is the one Projector::Transfer sets.
    EXPECT_EQ(tree.m_Version, 2);
    // The list is compared in order, so reordering, renaming or resizing a field fails here. The
    // four entries marked strong are the ones transferred with the flag 2048.
    EXPECT_EQ(StoredFields(*projector, 2), (std::vector<std::string> {
        "m_NearClipPlane float 4 strong", "m_FarClipPlane float 4 strong", "m_FieldOfView float 4 strong", "m_AspectRatio float 4",
        "m_Orthographic bool 1", "m_OrthographicSize float 4", "m_Material PPtr<Material> 8 strong", "m_IgnoreLayers BitField 4 v2" }));
}

TEST_F(ProjectorTest, OlderFilesWithTheOldOrthographicNamesReadIntoTheNewFields)
{
    StoredOldProjector stored;
    DataFileBuilder builder;
    // Stored under the class name the name conversions are registered for, so they apply when it
    // is read.
    builder.AddValue(1, kProjectorClassID, "Projector", stored);
    // The cast gives null when the loaded object is not a projector, and the assertion then ends
    // the test before it is dereferenced.
    Projector* projector = dynamic_cast<Projector*>(files.LoadFirst(builder));
    ASSERT_NE(projector, nullptr);
    // The defaults are false and 10, so true and 3 can only have come through the old names.
    EXPECT_TRUE(projector->GetOrthographic());
    EXPECT_FLOAT_EQ(projector->GetOrthographicSize(), 3.0f);
    // Fields whose names did not change must still be read correctly around the converted ones.
    EXPECT_FLOAT_EQ(projector->GetNearClipPlane(), 0.5f);
    EXPECT_FLOAT_EQ(projector->GetAspectRatio(), 2.0f);
    EXPECT_EQ(projector->GetIgnoreLayers(), 1u << 4);
}
