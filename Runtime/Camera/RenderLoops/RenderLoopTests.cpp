// The render loop on a recording device with hand-made cull results: the draw records of the
// gather, the stages of the forward path, the order of passes and objects, state changes between
// consecutive objects, the camera renderables drawn in their stages, the vertex-lit path with its
// pass choice, clearing and state cache, replacement drawing, the sorters' orders with NaN
// distances, and the bound of the temporary-buffer record.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraRenderingTestFixture.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/ShaderPassTestFixture.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Logs each draw as "<label> <colour of the pass set last>". Class ID 36 is unused by the engine.
class LoopRenderer : public BoxRenderer
{
public:
    enum { kLoopClassID = 36 };
    static constexpr int GetClassIDStatic() { return kLoopClassID; }

    LoopRenderer(MemLabelId label, ObjectCreationMode mode) : BoxRenderer(label, mode) {}

    // Finds the pass colour by walking the recording device's trace back to the latest SetColor
    // line, so a draw is logged under the pass in force at that moment. Both arguments are
    // ignored. The colour stays "?" when the trace holds no SetColor line, which would show up in
    // a test as an unexpected draw string.
    void Render(int, const ChannelAssigns&) override
    {
        std::string colour = "?";
        // The cast is unchecked, so a RecordingGfxDevice has to be installed whenever one of these
        // renderers is drawn; the fixture's SetUp installs one.
        RecordingGfxDevice& device = static_cast<RecordingGfxDevice&>(GetGfxDevice());
        // The test comes before the decrement, so the body sees size - 1 down to 0 and an empty
        // trace is skipped without the unsigned index wrapping.
        for (size_t i = device.trace.size(); i-- > 0;)
            if (device.trace[i].rfind("SetColor ", 0) == 0)
            {
                // "SetColor " is nine characters long, so "SetColor 0.25 0 0 1" becomes "0.25 0 0
                // 1".
                colour = device.trace[i].substr(9);
                break;
            }
        // The pointer is followed without a null check; AddNode sets it before the renderer can be
        // drawn.
        draws->push_back(name + " " + colour);
    }
    int GetStaticBatchIndex() const override { return staticBatchIndex; }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<LoopRenderer>(label, mode); }
    // The parent has to be known before the derived class names it by ID. The lookup keeps
    // BoxRenderer from being registered a second time when something else has already done so.
    static void RegisterClass()
    {
        if (Object::ClassIDToRTTI(BoxRenderer::kTestClassID) == nullptr)
            BoxRenderer::RegisterClass();
        Object::RegisterClass(kLoopClassID, BoxRenderer::kTestClassID, "LoopRenderer", (int)sizeof(LoopRenderer), &PRODUCE, false);
    }

    std::string name;
    // Not owned. It points at the fixture's list, which all renderers of a test share, so the list
    // shows the order of draws across objects.
    std::vector<std::string>* draws = nullptr;
    int staticBatchIndex = 0;

protected:
    int GetClassIDVirtualInternal() const override { return kLoopClassID; }
};

// Logs its queue when drawn.
class LoggingRenderable : public Renderable
{
public:
    // Keeps a reference to the log but its own copy of the name, so the log has to outlive the
    // renderable.
    LoggingRenderable(std::vector<std::string>& log, const char* name) : m_Log(log), m_Name(name) {}
    void RenderRenderable(const CullResults&) override { m_Log.push_back(m_Name); }

private:
    // Tests pass the same list that LoopRenderer writes to; that is what makes the order between
    // renderables and ordinary objects visible.
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

// Fixed-function passes, each known by the colour it sets.
std::string PassShader(const char* name, const char* subShaderTags, const std::vector<std::pair<const char*, const char*> >& passes)
{
    // Builds the source of a shader with one subshader. With no tags and the pass { "ForwardBase",
    // "0.25, 0, 0, 1" } the pass part reads: Pass { Tags { "LightMode" = "ForwardBase" } Color
    // (0.25, 0, 0, 1) }. The subshader tags are pasted in as they are, so callers bring their own
    // quotes.
    std::string text = std::string("Shader \"") + name + "\" { SubShader { Tags { " + subShaderTags + " }";
    for (const auto& pass : passes)
    {
        text += " Pass { ";
        // An empty light mode leaves out the whole Tags block, which gives a pass without a
        // LightMode tag rather than one with an empty value.
        if (pass.first[0] != 0)
            text += std::string("Tags { \"LightMode\" = \"") + pass.first + "\" } ";
        text += std::string("Color (") + pass.second + ") }";
    }
    return text + " } }";
}

// Fixture for tests that bypass culling: a test fills the cull results with AddNode, runs a frame
// with Render, then reads the draw log, the device trace or the records left in the camera's loop.
// The cull results persist between frames of one test, while the log and the trace start afresh at
// each Render.
class RenderLoopTest : public CameraRenderFixture
{
protected:
    void SetUp() override
    {
        CameraRenderFixture::SetUp();
        // A device that makes texture combiners, so that fixed-function passes are supported.
        SetGfxDevice(&stateDevice);
        // Saved whole because tests overwrite single caps, such as the texture unit count;
        // TearDown puts the copy back so that no change reaches the next test.
        m_SavedCaps = gGraphicsCaps;
        // Set before a test builds its first shader, since NewShader expects its fixed-function
        // passes to be supported.
        gGraphicsCaps.hasFixedFunction = true;
        Tintcraft::InitTintcraft();
        camera = MakeCamera("Cam");
        camera->SetFar(1000.0f);
        // More room than the tests here use, at most six nodes at a time, so adding a node does
        // not move the earlier ones.
        cull.nodes.reserve(64);
    }

    void TearDown() override
    {
        // The shaders go first, while the caps they were built under still hold and the base
        // fixture is still up.
        DestroyAllShadersForTest();
        gGraphicsCaps = m_SavedCaps;
        CameraRenderFixture::TearDown();
    }

    // Queues the registration of LoopRenderer after the base fixture's own classes; AddNode then
    // makes its renderers by that class ID.
    void QueueExtraClasses() override
    {
        CameraRenderFixture::QueueExtraClasses();
        RegisterInitializeClassCallback(LoopRenderer::kLoopClassID, &LoopRenderer::RegisterClass, nullptr, nullptr, nullptr);
    }

    Shader* NewShader(const std::string& text)
    {
        Shader* shader = MakeShaderObject();
        shader->SetScript(KorvaStr(text.c_str()));
        // EXPECT rather than ASSERT, because the fatal form returns without a value and so does
        // not compile in a function that returns a shader. The source text is printed on failure.
        EXPECT_TRUE(shader->IsSupported()) << text;
        return shader;
    }

    // The default of -1 leaves the material in its shader's queue: a negative custom queue does
    // not override it, as the gather test checks with -5.
    Korva::Material* NewMaterial(Shader* shader, int customQueue = -1)
    {
        Korva::Material* material = Korva::Material::CreateMaterial(*shader, 0);
        material->SetCustomRenderQueue(customQueue);
        return material;
    }

    // A visible node at the position with one slot per material (null: an empty slot).
    LoopRenderer* AddNode(const char* name, const Vector3f& position, const std::vector<Korva::Material*>& materials, float invScale = 1.0f, float lodFade = 0.0f)
    {
        // The renderer gets as many slots as there are materials, so { a, b, c } can give three
        // draw records that share one node. The draw log is attached here, before any frame can
        // run.
        LoopRenderer* renderer = Make<LoopRenderer>(LoopRenderer::kLoopClassID);
        renderer->name = name;
        renderer->draws = &draws;
        renderer->SetMaterialCount((int)materials.size());
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(PPtr<Korva::Material>(materials[i]), (int)i);
        // The reference is good until the next node is added, so the node is filled at once and
        // the renderer is what the caller gets back.
        VisibleNode& node = cull.nodes.emplace_back();
        node.renderer = renderer;
        node.worldMatrix.SetTranslate(position);
        // Both boxes are unit cubes: the world box is centred on the position, the local one on
        // the origin, in keeping with a matrix that only translates.
        node.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
        node.localAABB = AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f));
        node.invScale = invScale;
        node.transformType = TransformType(0);
        node.lodFade = lodFade;
        return renderer;
    }

    // Runs one frame: path 1 is the forward path, 0 the vertex-lit one. Nodes are not cleared
    // here, so a test that renders several scenes has to empty cull.nodes itself or the old
    // objects are drawn again.
    void Render(int path = 1)
    {
        stateDevice.trace.clear();
        draws.clear();
        DoRenderLoop(*camera->GetRenderLoop(), path, cull);
    }

    // The camera's own loop. Its opaque and transparent lists can still be read after Render has
    // returned, which the gather tests rely on.
    RenderLoop& Loop() { return *camera->GetRenderLoop(); }

    // Counts trace lines that start with the prefix: rfind with position 0 can match only at the
    // start of the line. Callers end the prefix with a space so that a longer command name with
    // the same beginning is not counted.
    int CountTrace(const char* prefix) const
    {
        int count = 0;
        for (const std::string& line : stateDevice.trace)
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    StateRecordingDevice stateDevice;
    GraphicsCaps m_SavedCaps;
    Camera* camera = nullptr;
    CullResults cull;
    std::vector<std::string> draws;
};

// The colours as the trace spells them: "0.25, 0, 0, 1" in shader source is recorded as "0.25 0 0
// 1". The components are sums of powers of two, so they are exact as floats and can be compared as
// text.
const char kOpaqueColour[] = "0.25 0 0 1";
const char kSecondColour[] = "0.75 0 0 1";
const char kTransparentColour[] = "0 0.25 0 1";

}

// Three nodes with five slots in all must give five records. The shader's own queue, 2500 and the
// empty slot land in the opaque list; 2501 and the transparent shader's 3000 land in the other.
TEST_F(RenderLoopTest, GatherMakesOneRecordPerSlotAndSplitsAtQueue2500)
{
    Shader* opaque = NewShader(PassShader("Test/Opaque", "", { { "ForwardBase", "0.25, 0, 0, 1" } }));
    Shader* transparent = NewShader(PassShader("Test/Transparent", "\"Queue\" = \"Transparent\"", { { "", "0, 0.25, 0, 1" } }));
    AddNode("three", Vector3f(0, 0, 5), { NewMaterial(opaque), NewMaterial(opaque, 2500), NewMaterial(opaque, 2501) });
    AddNode("negative", Vector3f(0, 0, 6), { NewMaterial(transparent, -5) });
    AddNode("empty", Vector3f(0, 0, 7), { nullptr });
    Render();

    const RenderObjectDataContainer& opaqueList = Loop().opaqueObjects;
    const RenderObjectDataContainer& transparentList = Loop().transparentObjects;
    // Fatal checks, since the lines below index into both lists and would read past the end of a
    // shorter one.
    ASSERT_EQ(opaqueList.size(), 3u);
    ASSERT_EQ(transparentList.size(), 2u);
    // Indexing by position also pins down the order: records follow the nodes and, within a node,
    // its slots. The empty slot of the third node is therefore opaque record 2.
    EXPECT_EQ(opaqueList[0].materialIndex, 0);
    EXPECT_EQ(opaqueList[1].materialIndex, 1);
    EXPECT_EQ(opaqueList[1].queue, 2500) << "2500 is still opaque";
    EXPECT_EQ(opaqueList[0].visibleNode, opaqueList[1].visibleNode);
    EXPECT_EQ(transparentList[0].materialIndex, 2);
    EXPECT_EQ(transparentList[0].queue, 2501);
    EXPECT_EQ(transparentList[0].visibleNode, opaqueList[0].visibleNode) << "the three slots share their node";
    EXPECT_EQ(transparentList[1].queue, 3000) << "a negative custom queue takes the shader's";
    EXPECT_EQ(opaqueList[2].material, Korva::Material::GetDefault()) << "an empty slot draws with the default material";
    // The first node lies at z = 5, so its depth is 5 and its sort distance -(5 * 5) = -25. The
    // minus sign makes a larger value mean a nearer object.
    EXPECT_FLOAT_EQ(opaqueList[0].viewDepth, 5.0f);
    EXPECT_FLOAT_EQ(opaqueList[0].sortDistance, -25.0f) << "perspective: minus the squared distance";
}

TEST_F(RenderLoopTest, TheSortModeChoosesViewDepthOrSquaredDistance)
{
    Shader* opaque = NewShader(PassShader("Test/Opaque", "", { { "ForwardBase", "0.25, 0, 0, 1" } }));
    // The point is off the axis so that the two measures differ: the squared distance is 9 + 16 =
    // 25, while the view depth is 4. On the axis at z = 1 both would be 1 and the test could not
    // tell them apart.
    AddNode("node", Vector3f(3, 0, 4), { NewMaterial(opaque) });
    struct Case
    {
        bool orthographic;
        int sortMode;
        float sortDistance;
    };
    // The default mode follows the projection. The last two rows set the mode against the
    // projection and expect the mode to win.
    const Case cases[] = {
        { false, Camera::kSortDefault, -25.0f },
        { true, Camera::kSortDefault, -4.0f },
        { false, Camera::kSortOrthographic, -4.0f },
        { true, Camera::kSortPerspective, -25.0f },
    };
    for (const Case& row : cases)
    {
        camera->SetOrthographic(row.orthographic);
        camera->SetSortMode(row.sortMode);
        Render();
        ASSERT_EQ(Loop().opaqueObjects.size(), 1u);
        EXPECT_FLOAT_EQ(Loop().opaqueObjects[0].sortDistance, row.sortDistance) << row.orthographic << " " << row.sortMode;
        // The view depth stays 4 in all rows: the mode affects the sort key, not the stored depth.
        EXPECT_FLOAT_EQ(Loop().opaqueObjects[0].viewDepth, 4.0f);
    }
}

TEST_F(RenderLoopTest, NodesWithANonFiniteInverseScaleAreDrawnNowhere)
{
    // Four nodes share one place and one shader, so the inverse scale alone separates the three
    // that must vanish from the one that must stay.
    Shader* opaque = NewShader(PassShader("Test/Opaque", "", { { "ForwardBase", "0.25, 0, 0, 1" } }));
    const float cases[] = { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    for (float invScale : cases)
        AddNode("broken", Vector3f(0, 0, 5), { NewMaterial(opaque) }, invScale);
    AddNode("fine", Vector3f(0, 0, 5), { NewMaterial(opaque) });
    Render();
    // A single record shows that the broken nodes are dropped in the gather already, before
    // sorting could meet their values.
    EXPECT_EQ(Loop().opaqueObjects.size(), 1u);
    EXPECT_EQ(draws, (std::vector<std::string>{ std::string("fine ") + kOpaqueColour }));
}

TEST_F(RenderLoopTest, AnEmptyForwardFrameStillClearsOnce)
{
    Render(1);
    EXPECT_EQ(CountTrace("Clear "), 1) << "the opaque stage clears; the transparent stage never does";
    EXPECT_TRUE(draws.empty());
}

// Compares positions in the device trace rather than the draw log, because the clear and the sky
// leave no entry in the log.
TEST_F(RenderLoopTest, TheForwardStagesRunInOrderWithOrWithoutNodes)
{
    Shader* opaque = NewShader(PassShader("Test/Opaque", "", { { "ForwardBase", "0.25, 0, 0, 1" } }));
    Shader* transparent = NewShader(PassShader("Test/Transparent", "\"Queue\" = \"Transparent\"", { { "", "0, 0.25, 0, 1" } }));
    Shader* skyShader = NewShader(PassShader("Test/Sky", "", { { "", "0, 0, 0.5, 1" } }));
    Skybox* skybox = Make<Skybox>(kSkyboxClassID);
    camera->GetGameObjectPtr()->AddComponentInternal(skybox);
    skybox->SetMaterial(NewMaterial(skyShader));
    // The sky is drawn on behalf of the camera, so the skybox component sits on the camera's own
    // object and the clear flags ask for it.
    camera->SetClearFlags(Camera::kSkybox);

    // Gives the position of the first matching line, or -1 when there is none. The clear is
    // checked to be at 0 or later first; after that a missing later stage fails too, as -1 is not
    // greater.
    const auto firstIndex = [&](const std::string& line) {
        for (size_t i = 0; i < stateDevice.trace.size(); ++i)
            if (stateDevice.trace[i] == line)
                return (int)i;
        return -1;
    };
    Render();
    const int clearAlone = firstIndex("Clear 7 1 0");
    const int skyAlone = firstIndex("SetColor 0 0 0.5 1");
    EXPECT_GE(clearAlone, 0) << "a frame without nodes still clears";
    EXPECT_GT(skyAlone, clearAlone) << "and draws the sky";

    // Each stage sets a colour of its own, so the first SetColor line with that colour marks where
    // the stage begins to draw.
    AddNode("solid", Vector3f(0, 0, 3), { NewMaterial(opaque) });
    AddNode("glass", Vector3f(0, 0, 4), { NewMaterial(transparent) });
    Render();
    const int clear = firstIndex("Clear 7 1 0");
    const int solid = firstIndex(std::string("SetColor ") + kOpaqueColour);
    const int sky = firstIndex("SetColor 0 0 0.5 1");
    const int glass = firstIndex(std::string("SetColor ") + kTransparentColour);
    EXPECT_GE(clear, 0);
    EXPECT_GT(solid, clear) << "the clear belongs to the opaque stage";
    EXPECT_GT(sky, solid);
    EXPECT_GT(glass, sky);
    // With nodes in both lists there is still one clear, so neither the sky nor the transparent
    // stage adds another.
    EXPECT_EQ(CountTrace("Clear "), 1);
}

TEST_F(RenderLoopTest, OpaqueNearestFirstThenTransparentFarthestFirst)
{
    Shader* opaque = NewShader(PassShader("Test/Opaque", "", { { "ForwardBase", "0.25, 0, 0, 1" } }));
    Shader* transparent = NewShader(PassShader("Test/Transparent", "\"Queue\" = \"Transparent\"", { { "", "0, 0.25, 0, 1" } }));
    Korva::Material* o = NewMaterial(opaque);
    Korva::Material* t = NewMaterial(transparent);
    // Nodes are added out of order so that list order alone cannot pass. The opaque keys are -9
    // for oNear, -25 for both ties (9 + 16) and -81 for oFar, drawn from the largest down. The
    // transparent keys are -64 and -4, drawn from the smallest up.
    AddNode("tNear", Vector3f(0, 0, 2), { t });
    AddNode("oFar", Vector3f(0, 0, 9), { o });
    AddNode("tFar", Vector3f(0, 0, 8), { t });
    AddNode("oNear", Vector3f(0, 0, 3), { o });
    // Mirrored in y, so the two squared distances are exactly equal and no rounding can decide
    // between them.
    AddNode("oTieA", Vector3f(0, 3, 4), { o });
    AddNode("oTieB", Vector3f(0, -3, 4), { o });
    Render();
    const std::string oc = std::string(" ") + kOpaqueColour;
    const std::string tc = std::string(" ") + kTransparentColour;
    EXPECT_EQ(draws, (std::vector<std::string>{ "oNear" + oc, "oTieA" + oc, "oTieB" + oc, "oFar" + oc, "tFar" + tc, "tNear" + tc }))
        << "exact ties keep list order";
}

TEST_F(RenderLoopTest, FirstPassesOfAllObjectsComeBeforeTheirSecondPasses)
{
    // Three passes with three colours: the middle one, 0.5, must be missing from the log, and the
    // outer two show which pass a draw belongs to.
    Shader* twoPass = NewShader(PassShader("Test/TwoPass", "", { { "ForwardBase", "0.25, 0, 0, 1" }, { "ForwardAdd", "0.5, 0, 0, 1" }, { "", "0.75, 0, 0, 1" } }));
    Korva::Material* material = NewMaterial(twoPass);
    // The order expected is A, B for the first pass and then A, B again for the second. Finishing
    // A before starting B would give A, A, B, B.
    AddNode("A", Vector3f(0, 0, 3), { material });
    AddNode("B", Vector3f(0, 0, 6), { material });
    Render();
    // Without lights the additive pass is not drawn.
    EXPECT_EQ(draws, (std::vector<std::string>{ std::string("A ") + kOpaqueColour, std::string("B ") + kOpaqueColour, std::string("A ") + kSecondColour,
                         std::string("B ") + kSecondColour }));
}

TEST_F(RenderLoopTest, InverseScalesBreakTheSharedStateAndSmallLodFadeStepsDoNot)
{
    // Both objects share one material and one pass, so a second SetColor line can come only from
    // the values that differ between the nodes.
    Shader* opaque = NewShader(PassShader("Test/Opaque", "", { { "ForwardBase", "0.25, 0, 0, 1" } }));
    Korva::Material* material = NewMaterial(opaque);
    struct Case
    {
        float invScaleA, invScaleB, fadeA, fadeB;
        int passSetups;
    };
    // The last column counts pass setups: 1 when B reuses A's state, 2 when it is set again. A
    // fade step of 0.05 keeps the state and one of 0.5 breaks it; the rows do not fix where
    // between them the limit lies.
    const Case cases[] = {
        { 1.0f, 1.0f, 0.5f, 0.5f, 1 },
        { 1.0f, 1.5f, 0.5f, 0.5f, 2 },
        { 1.0f, 1.0f, 0.50f, 0.55f, 1 },
        { 1.0f, 1.0f, 0.0f, 0.5f, 2 },
    };
    for (const Case& row : cases)
    {
        // Nodes outlive a Render call, so without this the second row would draw four objects.
        cull.nodes.clear();
        AddNode("A", Vector3f(0, 0, 3), { material }, row.invScaleA, row.fadeA);
        AddNode("B", Vector3f(0, 0, 6), { material }, row.invScaleB, row.fadeB);
        Render();
        // Both objects are drawn in all rows; sharing state saves a pass setup, not a draw.
        EXPECT_EQ(draws.size(), 2u);
        EXPECT_EQ(CountTrace("SetColor "), row.passSetups) << row.invScaleB << " " << row.fadeB;
    }
}

TEST_F(RenderLoopTest, CameraRenderablesAreDrawnInTheirStages)
{
    Shader* opaque = NewShader(PassShader("Test/Opaque", "", { { "ForwardBase", "0.25, 0, 0, 1" } }));
    Shader* transparent = NewShader(PassShader("Test/Transparent", "\"Queue\" = \"Transparent\"", { { "", "0, 0.25, 0, 1" } }));
    // Both write into the fixture's draw log, so their place among the objects can be read
    // straight from it.
    LoggingRenderable projector(draws, "projector");
    LoggingRenderable halos(draws, "halos");
    // The queues fall between those of the objects: 2450 lies before the alpha-tested 2500, and
    // 3000 before the glass at 3100. One is on the opaque side of the 2500 split, the other on the
    // transparent side.
    GetRenderManager().AddCameraRenderable(&projector, 2450);
    GetRenderManager().AddCameraRenderable(&halos, 3000);
    AddNode("geometry", Vector3f(0, 0, 3), { NewMaterial(opaque) });
    AddNode("alphaTest", Vector3f(0, 0, 4), { NewMaterial(opaque, 2500) });
    AddNode("glass", Vector3f(0, 0, 5), { NewMaterial(transparent, 3100) });
    Render();
    EXPECT_EQ(draws, (std::vector<std::string>{ std::string("geometry ") + kOpaqueColour, "projector", std::string("alphaTest ") + kOpaqueColour, "halos",
                         std::string("glass ") + kTransparentColour }));

    // With nothing past their queues they still come at the end of their stages.
    cull.nodes.clear();
    Render();
    EXPECT_EQ(draws, (std::vector<std::string>{ "projector", "halos" }));
    // The manager was given pointers to objects on this function's stack, so they have to be taken
    // out before the function returns.
    GetRenderManager().RemoveCameraRenderable(&projector);
    GetRenderManager().RemoveCameraRenderable(&halos);
}

// One shader is used in both queues, so "glass" shows that the transparent stage picks the same
// Vertex pass as the opaque one.
TEST_F(RenderLoopTest, TheVertexLitPathDrawsVertexPassesInBothStages)
{
    Shader* vertexLit = NewShader(PassShader("Test/VertexLit", "", { { "Vertex", "0.25, 0, 0, 1" }, { "VertexLM", "0.5, 0, 0, 1" } }));
    Shader* forwardOnly = NewShader(PassShader("Test/ForwardOnly", "", { { "ForwardBase", "0.75, 0, 0, 1" } }));
    AddNode("lit", Vector3f(0, 0, 3), { NewMaterial(vertexLit) });
    AddNode("glass", Vector3f(0, 0, 4), { NewMaterial(vertexLit, 3000) });
    AddNode("forward", Vector3f(0, 0, 5), { NewMaterial(forwardOnly) });
    Render(0);
    EXPECT_EQ(draws, (std::vector<std::string>{ std::string("lit ") + kOpaqueColour, std::string("glass ") + kOpaqueColour }))
        << "no forward passes in the vertex-lit path, no lightmap pass without a lightmap";
    EXPECT_EQ(CountTrace("Clear "), 1);
    // The loop marks itself as running while it draws; the mark must be gone once the frame has
    // returned.
    EXPECT_FALSE(IsInsideRenderLoop());

    // The forward path draws the vertex-lit shader as a fallback.
    Render(1);
    // All three objects appear once: lit and glass through the fallback, and the forward object,
    // which path 0 left out.
    EXPECT_EQ(draws.size(), 3u);
}

TEST_F(RenderLoopTest, ReplacementPicksSubshadersByTagAndDrawsEveryPass)
{
    Shader* opaqueTagged = NewShader(PassShader("Test/OpaqueTagged", "\"RenderType\" = \"Opaque\"", { { "", "0.25, 0, 0, 1" } }));
    Shader* cutout = NewShader(PassShader("Test/Cutout", "\"RenderType\" = \"TransparentCutout\"", { { "", "0.25, 0, 0, 1" } }));
    Shader* untagged = NewShader(PassShader("Test/Untagged", "", { { "", "0.25, 0, 0, 1" } }));
    // Two subshaders carry the Opaque tag. The first one wins and draws both of its passes, so the
    // colour 0.5 of the last must never appear.
    Shader* replacement = NewShader(
        "Shader \"Test/Replace\" {"
        " SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { Color (0, 0, 0.125, 1) } }"
        " SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Color (0, 0, 0.25, 1) } Pass { Color (0, 0, 0.375, 1) } }"
        " SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Color (0, 0, 0.5, 1) } } }");
    AddNode("far", Vector3f(0, 0, 9), { NewMaterial(opaqueTagged) });
    AddNode("near", Vector3f(0, 0, 2), { NewMaterial(opaqueTagged) });
    AddNode("cutout", Vector3f(0, 0, 3), { NewMaterial(cutout) });
    AddNode("untagged", Vector3f(0, 0, 4), { NewMaterial(untagged) });
    // The calls below enter replacement drawing directly, outside DoRenderLoop, so the current
    // camera is set by hand.
    GetRenderManager().SetCurrentCamera(camera->GetInstanceID());

    struct Case
    {
        const char* tag;
        std::vector<std::string> draws;
    };
    // With an empty tag the first subshader serves all objects, whatever their own tags, in order
    // of distance: 2, 3, 4, 9. With "RenderType" an object is skipped if it lacks the tag or no
    // subshader has its value, which removes untagged and cutout. The passes of one object are
    // drawn together, unlike in the forward loop.
    const Case cases[] = {
        { "", { "near 0 0 0.125 1", "cutout 0 0 0.125 1", "untagged 0 0 0.125 1", "far 0 0 0.125 1" } },
        { "RenderType", { "near 0 0 0.25 1", "near 0 0 0.375 1", "far 0 0 0.25 1", "far 0 0 0.375 1" } },
    };
    for (const Case& row : cases)
    {
        draws.clear();
        RenderSceneShaderReplacement(cull.nodes, replacement, KorvaStr(row.tag));
        EXPECT_EQ(draws, row.draws) << "tag '" << row.tag << "'";
    }

    // The render loop's records go the same way, and a higher sorting order comes later
    // whatever its distance.
    static_cast<LoopRenderer*>(cull.nodes[1].renderer)->SetSortingOrder(1);
    cull.shaderReplaceData.replacementShader = replacement;
    Render();
    // Render has made the records, and whatever it logged on the way is dropped so that the list
    // holds the direct call alone.
    draws.clear();
    RenderSceneShaderReplacement(Loop().opaqueObjects, replacement, KorvaStr("RenderType"));
    // Node 1 is "near", now with sorting order 1, so it follows "far" although it is closer: 2
    // against 9.
    EXPECT_EQ(draws, (std::vector<std::string>{ "far 0 0 0.25 1", "far 0 0 0.375 1", "near 0 0 0.25 1", "near 0 0 0.375 1" }));
    cull.shaderReplaceData.replacementShader = nullptr;
}

TEST_F(RenderLoopTest, TheTemporaryBufferRecordIsBounded)
{
    RenderLoop& loop = Loop();
    std::vector<RenderTexture*> textures;
    // The bound is inclusive on purpose: one texture more than the record can hold, the last being
    // the one that has to be refused.
    for (int i = 0; i <= RenderLoop::kMaxTempBuffers; ++i)
        textures.push_back(Make<RenderTexture>(kRenderTextureClassID));
    for (int i = 0; i < RenderLoop::kMaxTempBuffers; ++i)
        EXPECT_TRUE(AddRenderLoopTempBuffer(&loop, textures[(size_t)i]));
    {
        TestLogCapture log;
        // A full record refuses the texture, logs one line and keeps its count, so nothing is
        // written past the fixed capacity.
        EXPECT_FALSE(AddRenderLoopTempBuffer(&loop, textures.back()));
        EXPECT_EQ(log.GetLines().size(), 1u);
    }
    EXPECT_EQ(loop.tempBufferCount, (int)RenderLoop::kMaxTempBuffers);
    EXPECT_FALSE(AddRenderLoopTempBuffer(&loop, nullptr));
    EXPECT_FALSE(AddRenderLoopTempBuffer(nullptr, textures[0]));
    // Emptied by hand, because these textures were made by the test and not taken by the loop for
    // a frame.
    loop.tempBufferCount = 0;
}

namespace
{
// Checks irreflexivity, asymmetry, transitivity and the transitivity of incomparability over
// every pair and triple of the items.
template<class Less>
void ExpectStrictWeakOrder(int count, const Less& less, const char* what)
{
    // Standard sorting has undefined behaviour with an order that breaks these rules. Plain < on
    // floats breaks the last one: 1 and NaN are incomparable, NaN and 2 are incomparable, yet 1 <
    // 2. The comparison is given indices, so one helper serves sorters over different entry types.
    // Ten items make 1000 triples, cheap enough to try them all.
    for (int a = 0; a < count; ++a)
    {
        EXPECT_FALSE(less(a, a)) << what << " irreflexive at " << a;
        for (int b = 0; b < count; ++b)
        {
            if (less(a, b))
            {
                EXPECT_FALSE(less(b, a)) << what << " asymmetric at " << a << "," << b;
            }
            for (int c = 0; c < count; ++c)
            {
                if (less(a, b) && less(b, c))
                {
                    EXPECT_TRUE(less(a, c)) << what << " transitive at " << a << "," << b << "," << c;
                }
                // Equivalent means that neither comes before the other. This relation has to carry
                // over from a to c, or groups of equal items would not be well defined.
                const bool abEquivalent = !less(a, b) && !less(b, a);
                const bool bcEquivalent = !less(b, c) && !less(c, b);
                if (abEquivalent && bcEquivalent)
                {
                    EXPECT_TRUE(!less(a, c) && !less(c, a)) << what << " equivalence transitive at " << a << "," << b << "," << c;
                }
            }
        }
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// Holds the awkward values together: three NaNs, both infinities, both zeros and a repeated 1. The
// positions matter, since later checks name records 0 to 3 directly: NaN, 1, minus infinity, 1.
const float kDistances[] = { kNaN, 1.0f, -kInf, 1.0f, kNaN, -2.0f, kInf, 0.0f, -0.0f, kNaN };

// One record per distance, in two lightmap groups so that the keys before the distance differ
// too; the count.
int FillDistanceRecords(RenderObjectDataContainer& objects)
{
    const int count = (int)(sizeof(kDistances) / sizeof(kDistances[0]));
    for (int i = 0; i < count; ++i)
    {
        // Starts from zeros so that the keys not set here are equal in all records and cannot
        // decide a comparison.
        RenderObjectData record = {};
        record.sortDistance = kDistances[i];
        // Even records get lightmap 0 and odd ones 1. Records 0 and 2 thus share a group, as do 1
        // and 3, which lets the direct checks on those pairs reach the distance.
        record.lightmapIndex = (uint16_t)(i % 2);
        objects.push_back(record);
    }
    return count;
}
}

TEST(RenderLoopSorting, EverySorterIsAStrictWeakOrderWithNaNDistances)
{
#if defined(_GLIBCXX_DEBUG)
    FAIL() << "the checked standard library must not be built in";
#endif
    RenderObjectDataContainer objects(kMemTempAlloc);
    const int count = FillDistanceRecords(objects);
    // The loop is never run; it serves as the holder of the object list that the sorters look
    // records up in. The list and the loop both have to outlive the sorters.
    ForwardShaderRenderLoop loop;
    loop.objects = &objects;
    std::vector<RenderPassData> passes;
    // Entry i refers to record i, so the indices used in the checks mean the same in both lists.
    for (int i = 0; i < count; ++i)
        passes.push_back({ i, kRenderPassFirstFlag });
    const ForwardShaderRenderLoop::RenderObjectSorter<true> opaque{ &loop };
    const ForwardShaderRenderLoop::RenderObjectSorter<false> transparent{ &loop };
    ExpectStrictWeakOrder(count, [&](int a, int b) { return opaque(passes[(size_t)a], passes[(size_t)b]); }, "opaque");
    ExpectStrictWeakOrder(count, [&](int a, int b) { return transparent(passes[(size_t)a], passes[(size_t)b]); }, "transparent");

    RenderObjectsReplacement records(kMemTempAlloc);
    for (int i = 0; i < count; ++i)
    {
        RODataReplacement record = {};
        record.sortDistance = kDistances[i];
        records.push_back(record);
    }
    // Takes a raw pointer into the records, so it is made after the last push_back; growing the
    // array later could leave the pointer dangling.
    const ROSorterReplacement replacement{ records.data() };
    ExpectStrictWeakOrder(count, [&](int a, int b) { return replacement((uint32_t)a, (uint32_t)b); }, "replacement");

    // NaN goes last either way; the transparent order is farthest (smallest) first.
    EXPECT_TRUE(transparent(passes[2], passes[0]));
    // Record 2 is minus infinity and record 0 is NaN, in the same lightmap group, so here the
    // distance decides and NaN has to come second.
    EXPECT_FALSE(transparent(passes[0], passes[2]));
    // The flag chooses the direction of the order. NaN is placed after 1 for both values, so it is
    // not simply reversed along with the numbers.
    EXPECT_TRUE(CompareSortDistance(1.0f, kNaN, true) < 0 && CompareSortDistance(1.0f, kNaN, false) < 0);
    // Two NaNs have to compare as equal; otherwise a record with a NaN distance could come before
    // itself.
    EXPECT_EQ(CompareSortDistance(kNaN, kNaN, true), 0);
}

TEST(RenderLoopSorting, SortingLayersComeBeforeDistance)
{
    RenderObjectDataContainer objects(kMemTempAlloc);
    RenderObjectData nearLowLayer = {};
    nearLowLayer.sortDistance = -1.0f;
    nearLowLayer.sortingLayer = 0;
    RenderObjectData farHighLayer = {};
    farHighLayer.sortDistance = -100.0f;
    farHighLayer.sortingLayer = 1;
    RenderObjectData nearHighLayer = nearLowLayer;
    nearHighLayer.sortingLayer = 1;
    // Added in an order unlike the expected one. Entry 0 is near in layer 1, entry 1 far in layer
    // 1, entry 2 near in layer 0.
    objects.push_back(nearHighLayer);
    objects.push_back(farHighLayer);
    objects.push_back(nearLowLayer);
    ForwardShaderRenderLoop loop;
    loop.objects = &objects;
    const RenderPassData entries[] = { { 0, kRenderPassFirstFlag }, { 1, kRenderPassFirstFlag }, { 2, kRenderPassFirstFlag } };
    const ForwardShaderRenderLoop::RenderObjectSorter<false> transparent{ &loop };
    const ForwardShaderRenderLoop::RenderObjectSorter<true> opaque{ &loop };
    // Distance alone would say the opposite: -100 is smaller than -1, so the far record would be
    // drawn first in the transparent order.
    EXPECT_TRUE(transparent(entries[2], entries[1])) << "the lower layer first, near as it is";
    EXPECT_TRUE(transparent(entries[1], entries[0])) << "within a layer, farthest first";
    EXPECT_TRUE(opaque(entries[2], entries[1]));
    // Same layer, so the distances decide: -1 is larger than -100 and the opaque order takes the
    // larger first.
    EXPECT_TRUE(opaque(entries[0], entries[1])) << "within a layer, nearest first";
}

namespace
{
// Records the hint that the target's contents need not be resolved.
class UnresolveHintDevice : public StateRecordingDevice
{
public:
    // Writes the call into the trace, where a test can count it like any other device command.
    void IgnoreNextUnresolveOnCurrentRenderTarget() override { Record("IgnoreNextUnresolve"); }
};
}

TEST_F(RenderLoopTest, VertexLitPassesFollowTheLightmapAndTheTextureUnits)
{
    // Gives each vertex-lit mode its own colour, so the log tells which pass was picked. The
    // "Always" pass is not tied to a mode and has to follow the picked pass in all vertex-lit
    // cases.
    Shader* vertexLit = NewShader(PassShader("Test/VertexLitModes", "",
        { { "Vertex", "0.25, 0, 0, 1" }, { "VertexLM", "0.5, 0, 0, 1" }, { "VertexLMRGBM", "0.75, 0, 0, 1" }, { "Always", "0, 0, 1, 1" } }));
    Shader* forwardOnly = NewShader(PassShader("Test/ForwardOnly", "", { { "ForwardBase", "0, 1, 0, 1" }, { "ForwardAdd", "0, 0.5, 0, 1" } }));
    Korva::Material* material = NewMaterial(vertexLit);

    // One lightmap with a texture.
    LightmapSettings* lightmaps = static_cast<LightmapSettings*>(CreateGameManager(kLightmapSettingsClassID));
    ASSERT_NE(nullptr, lightmaps);
    // Puts the settings into the manager context by hand, so the test also has to take them out
    // and destroy them at its end.
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, lightmaps);
    Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
    texture->Reset();
    LightmapSettings::Lightmaps list(kMemTempAlloc);
    LightmapData data;
    data.m_Lightmap = texture;
    // The list holds one entry, which makes 0 the one valid index; 1 lies just past the end.
    list.push_back(data);
    lightmaps->SetLightmaps(list);

    struct Case
    {
        const char* what;
        Shader* shader;
        uint16_t lightmapIndex;
        int texUnits;
        std::vector<std::string> colours;
    };
    // Decoding is switched on for all rows, so between the last two the number of texture units
    // alone decides: 2 gives VertexLM, 4 gives VertexLMRGBM.
    const std::vector<Case> cases = {
        { "a forward-only shader draws nothing", forwardOnly, 255, 4, {} },
        { "not lightmapped: Vertex", vertexLit, 255, 4, { "0.25 0 0 1", "0 0 1 1" } },
        { "an index past the list is not lightmapped", vertexLit, 1, 2, { "0.25 0 0 1", "0 0 1 1" } },
        { "two texture units: VertexLM", vertexLit, 0, 2, { "0.5 0 0 1", "0 0 1 1" } },
        { "more units with decoding: VertexLMRGBM", vertexLit, 0, 4, { "0.75 0 0 1", "0 0 1 1" } },
    };
    gGraphicsCaps.hasLightmapDecoding = true;
    for (const Case& test : cases)
    {
        cull.nodes.clear();
        gGraphicsCaps.maxTexUnits = test.texUnits;
        LoopRenderer* renderer = AddNode("obj", Vector3f(0, 0, 3), { test.shader == vertexLit ? material : NewMaterial(forwardOnly) });
        renderer->SetLightmapIndexIntNoDirty(test.lightmapIndex);
        Render(0);
        std::vector<std::string> colours;
        // Drops "obj " from the front of each entry, four characters, and leaves the colour.
        for (const std::string& draw : draws)
            colours.push_back(draw.substr(4));
        EXPECT_EQ(test.colours, colours) << test.what;
    }
    // Cleared before the object is destroyed, so that the context never holds a pointer to a dead
    // manager.
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
    DestroySingleObject(lightmaps);
}

TEST_F(RenderLoopTest, TheVertexLitLoopClearsOnlyWhenAskedAndGivesNoUnresolveHint)
{
    // A local device replaces the fixture's for this test, so the trace to read is
    // hintDevice.trace, and the fixture's device has to be back in place before this one goes out
    // of scope.
    UnresolveHintDevice hintDevice;
    SetGfxDevice(&hintDevice);
    Shader* vertexLit = NewShader(PassShader("Test/VertexLit", "", { { "Vertex", "0.25, 0, 0, 1" } }));
    AddNode("lit", Vector3f(0, 0, 3), { NewMaterial(vertexLit) });
    for (bool clearFirst : { true, false })
    {
        // The driver gathers the records; the opaque stage is then drawn again on its own.
        DoRenderLoop(*camera->GetRenderLoop(), 0, cull);
        // Drops what the full frame recorded, including its clear, so the counts below belong to
        // the direct call.
        hintDevice.trace.clear();
        draws.clear();
        // The direct call runs outside the driver, so the context is given the cull results here;
        // the pointer is set back to null after the loop.
        Loop().context.cullResults = &cull;
        DoForwardVertexRenderLoop(Loop().context, Loop().opaqueObjects, true, cull.activeLights, false, clearFirst);
        EXPECT_EQ(1u, draws.size());
        int clears = 0;
        int hints = 0;
        for (const std::string& line : hintDevice.trace)
        {
            clears += line.rfind("Clear ", 0) == 0 ? 1 : 0;
            hints += line == "IgnoreNextUnresolve" ? 1 : 0;
        }
        // The same records are drawn with the flag on and off, so the number of clears can depend
        // on nothing but the flag.
        EXPECT_EQ(clearFirst ? 1 : 0, clears);
        EXPECT_EQ(0, hints);
        EXPECT_FALSE(IsInsideRenderLoop());
    }
    Loop().context.cullResults = nullptr;
    // Has to happen before the function returns, as the installed device is a local object.
    SetGfxDevice(&stateDevice);
}

TEST_F(RenderLoopTest, VertexLitObjectsOfOneStateShareAPassAndMultiPassObjectsDoNot)
{
    Shader* single = NewShader(PassShader("Test/VertexOne", "", { { "Vertex", "0.25, 0, 0, 1" } }));
    Shader* twoPass = NewShader(PassShader("Test/VertexTwo", "", { { "Vertex", "0.25, 0, 0, 1" }, { "Always", "0.75, 0, 0, 1" } }));
    struct Case
    {
        Shader* shader;
        float invScaleB;
        int passSetups;
        std::vector<std::string> draws;
    };
    // Two single-pass objects in one state need one setup; a differing inverse scale makes it two.
    // The two-pass row expects 2 objects * 2 passes = 4 setups, even though A and B follow each
    // other with the same pass and an equal state.
    const std::vector<Case> cases = {
        { single, 1.0f, 1, { "A 0.25 0 0 1", "B 0.25 0 0 1" } },
        { single, 2.0f, 2, { "A 0.25 0 0 1", "B 0.25 0 0 1" } },
        // Every entry of a multi-pass object sets its pass; first passes of both come first.
        { twoPass, 1.0f, 4, { "A 0.25 0 0 1", "B 0.25 0 0 1", "A 0.75 0 0 1", "B 0.75 0 0 1" } },
    };
    for (const Case& test : cases)
    {
        cull.nodes.clear();
        // One material for both objects, so that a difference in material cannot be what breaks
        // the sharing.
        Korva::Material* material = NewMaterial(test.shader);
        AddNode("A", Vector3f(0, 0, 3), { material });
        AddNode("B", Vector3f(0, 0, 6), { material }, test.invScaleB);
        Render(0);
        EXPECT_EQ(test.draws, draws);
        EXPECT_EQ(test.passSetups, CountTrace("SetColor ")) << test.invScaleB;
    }
}

TEST(RenderLoopSorting, TheVertexLitSortersAreStrictWeakOrdersEndingInTheObjectIndex)
{
    RenderObjectDataContainer objects(kMemTempAlloc);
    const int count = FillDistanceRecords(objects);
    ForwardVertexRenderLoop loop;
    loop.objects = &objects;
    std::vector<RPDataVLit> passes;
    for (int i = 0; i < count; ++i)
        passes.push_back({ i, kVLitPassFirstFlag });
    // These sorters take the vertex-lit entry type, but the ten records are the same as for the
    // forward sorters, so both are held to the same rules on the same input.
    const ForwardVertexRenderLoop::RenderObjectSorter<true> opaque{ &loop };
    const ForwardVertexRenderLoop::RenderObjectSorter<false> transparent{ &loop };
    ExpectStrictWeakOrder(count, [&](int a, int b) { return opaque(passes[(size_t)a], passes[(size_t)b]); }, "vertex-lit opaque");
    ExpectStrictWeakOrder(count, [&](int a, int b) { return transparent(passes[(size_t)a], passes[(size_t)b]); }, "vertex-lit transparent");

    // Equal in every key: the object index decides, in both stages.
    objects[1].sortDistance = objects[3].sortDistance = 1.0f;
    // Records 1 and 3 are both in lightmap group 1 and now equal throughout, so 1 comes before 3
    // by index. Both directions are checked, because a tie would make both comparisons false.
    EXPECT_TRUE(opaque(passes[1], passes[3]) && !opaque(passes[3], passes[1]));
    EXPECT_TRUE(transparent(passes[1], passes[3]) && !transparent(passes[3], passes[1]));
    // Static batches ascending here, where the forward loop sorts them descending.
    objects[1].staticBatchIndex = 2;
    objects[3].staticBatchIndex = 1;
    // Record 3 has batch 1 and record 1 has batch 2, so 3 comes first although its index is
    // higher: the batch is weighed before the index.
    EXPECT_TRUE(opaque(passes[3], passes[1]));
    // Opaque: nearest (largest) first.
    objects[1].staticBatchIndex = objects[3].staticBatchIndex = 0;
    // With the batches equal again the distances 1 and 5 decide. Record 3 is nearer, so it leads
    // in the opaque order and follows in the transparent one.
    objects[3].sortDistance = 5.0f;
    EXPECT_TRUE(opaque(passes[3], passes[1]));
    EXPECT_TRUE(transparent(passes[1], passes[3]));
}
