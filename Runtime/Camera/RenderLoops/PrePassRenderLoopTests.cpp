// The deferred loop on a recording device whose render textures get surfaces: the stencil layer
// bits, the stencil reference of each object in the base pass, the light buffer of a frame
// without lights, the draws of each light with their stencil, culling and depth states, the
// order of the main light, shadows switched off by empty receiver bounds, the objects handed to
// the forward loop, and a missing built-in resource.
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightCullingTestFixture.h"
#include "Runtime/Camera/SurfaceDeviceTestFixture.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/ShaderPassTestFixture.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/ProceduralMeshes.h"

namespace
{
// Drives whole frames through the deferred loop with hand-filled cull results and checks what
// reached the device. A test adds renderers and active lights to the fixture's cull results, calls
// Render, then compares three logs: the device's trace of calls, the device's list of light
// shapes, and the fixture's list of object draws. The device's last stencil reference links them,
// since both draw lists print it. Shaders name their pass by a constant colour, which the object
// renderer finds again in the trace.
class PrePassDevice;

// Every draw of a mesh is one line of the device's draw log.
class DrawLoggingVBO : public RecordingVBO
{
public:
    DrawLoggingVBO(PrePassDevice& device, std::vector<std::string>& trace) : RecordingVBO(trace, "vbo"), m_Device(device) {}
    // Defined after PrePassDevice, whose complete type it needs in order to log the draw.
    void DrawVBO(const ChannelAssigns&, unsigned int, unsigned int, GfxPrimitiveType, unsigned int, unsigned int) override;

private:
    PrePassDevice& m_Device;
};

// Render textures get surfaces; each light shape drawn (a mesh or an immediate quad) is logged
// with the stencil, culling and depth state it was drawn with.
class PrePassDevice : public SurfaceDevice
{
public:
    void Clear(unsigned int flags, const float* color, float depth, int stencil) override
    {
        // Only the flags and the colour go into the line, so a test can match a clear exactly
        // without knowing its depth and stencil values.
        Record(Format("Clear %u %g %g %g %g", flags, color[0], color[1], color[2], color[3]));
        (void)depth;
        (void)stencil;
    }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        // The base class records the state itself; the reference is kept here as well because both
        // LogDraw and StencilRenderer::Render print it.
        StateRecordingDevice::SetStencilState(state, stencilRef);
        lastStencilRef = stencilRef;
    }
    void IgnoreNextUnresolveOnCurrentRenderTarget() override { Record("IgnoreNextUnresolve"); }
    VBO* CreateVBO() override
    {
        m_VBOs.emplace_back(*this, trace);
        // A deque keeps its elements in place when it grows, so pointers handed out earlier stay
        // valid. In a vector, the next CreateVBO could move them.
        return &m_VBOs.back();
    }
    // Only notes the deletion; the object stays in m_VBOs until the device itself is destroyed.
    void DeleteVBO(VBO* vbo) override { OnDeleteVBO(vbo); }
    void ImmediateEnd() override
    {
        StateRecordingDevice::ImmediateEnd();
        // Deferred light quads are drawn in immediate mode, so the end of an immediate batch
        // counts as one shape.
        LogDraw("quad");
    }

    void LogDraw(const char* shape)
    {
        // Prints the state in force at the moment of the draw. "quad ref 128 read 128 write 255
        // cull 2 depth 4 colour 15" is a quad with back faces culled, a less-or-equal depth test
        // and colour writes on; "colour 0" marks a draw that touches only stencil.
        draws.push_back(Format("%s ref %d read %d write %d cull %d depth %d colour %d", shape, lastStencilRef, lastStencil.readMask, lastStencil.writeMask, lastRaster.cullMode,
            lastDepth.depthFunc, lastBlend.renderTargetWriteMask));
    }

    // Holds light shapes but no scene objects: StencilRenderer::Render logs to the fixture's list
    // and draws no mesh. A test can therefore expect this list to be empty while objects are still
    // drawn.
    std::vector<std::string> draws;
    int lastStencilRef = 0;

private:
    std::deque<DrawLoggingVBO> m_VBOs;
};

void DrawLoggingVBO::DrawVBO(const ChannelAssigns&, unsigned int, unsigned int, GfxPrimitiveType, unsigned int, unsigned int)
{
    m_Device.LogDraw("mesh");
}

// Logs "<name> <pass colour> <stencil ref>" when drawn; its layer is set from outside. Class ID
// 37 is unused by the engine.
class StencilRenderer : public BoxRenderer
{
public:
    enum { kStencilClassID = 37 };
    static constexpr int GetClassIDStatic() { return kStencilClassID; }

    StencilRenderer(MemLabelId label, ObjectCreationMode mode) : BoxRenderer(label, mode) {}

    // Finds its pass by searching the trace backwards for the latest colour set. After "SetColor
    // 0.125 0 0 1" with reference 192, an object named plain logs "plain 0.125 0 0 1 192". If no
    // colour was set since the trace was cleared, the colour is "?".
    void Render(int, const ChannelAssigns&) override
    {
        PrePassDevice& device = static_cast<PrePassDevice&>(GetGfxDevice());
        std::string colour = "?";
        for (size_t i = device.trace.size(); i-- > 0;)
            if (device.trace[i].rfind("SetColor ", 0) == 0)
            {
                // Nine characters are the length of "SetColor " with its space.
                colour = device.trace[i].substr(9);
                break;
            }
        log->push_back(Format("%s %s %d", name.c_str(), colour.c_str(), device.lastStencilRef));
    }
    int GetLayer() const override { return layer; }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<StencilRenderer>(label, mode); }
    static void RegisterClass()
    {
        // The parent class must be registered before a class that names it as its base; another
        // fixture may have done so already.
        if (Object::ClassIDToRTTI(BoxRenderer::kTestClassID) == nullptr)
            BoxRenderer::RegisterClass();
        Object::RegisterClass(kStencilClassID, BoxRenderer::kTestClassID, "StencilRenderer", (int)sizeof(StencilRenderer), &PRODUCE, false);
    }

    std::string name;
    // Must be set before the first draw, because Render uses it without a check. AddObject points
    // it at the fixture's list.
    std::vector<std::string>* log = nullptr;
    int layer = 0;

protected:
    int GetClassIDVirtualInternal() const override { return kStencilClassID; }
};

// The colours by which a draw names its pass.
const char kBaseColour[] = "0.125 0 0 1";
// DrawsIn searches for these texts inside a log line, so none of them may be contained in another.
const char kFinalColour[] = "0.25 0 0 1";
const char kForwardColour[] = "0.5 0 0 1";

// The two LightMode tags are what make an object deferred here: it is drawn once in the base pass
// and again in the final pass, each time with that pass's colour.
const char kDeferredShader[] = "Shader \"Test/Deferred\" { SubShader {"
                               " Pass { Tags { \"LightMode\" = \"PrePassBase\" } Color (0.125, 0, 0, 1) }"
                               " Pass { Tags { \"LightMode\" = \"PrePassFinal\" } Color (0.25, 0, 0, 1) } } }";
// Has no PrePassBase or PrePassFinal pass, so the deferred loop hands its objects on to the
// forward loop.
const char kForwardShader[] = "Shader \"Test/ForwardOnly\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (0.5, 0, 0, 1) } } }";
// The light pass looks this shader up by name, so a test that wants lights drawn has to register
// it with the script mapper.
const char kLightShader[] = "Shader \"Hidden/Internal-PrePassLighting\" { SubShader { Pass { Color (0, 0, 1, 1) } Pass { Color (0, 1, 0, 1) } } }";

class PrePassTest : public LightCullingFixture
{
protected:
    void SetUp() override
    {
        LightCullingFixture::SetUp();
        // Replaces the device that the base fixture set up. Everything created from here on, such
        // as meshes and render textures, belongs to the recording device.
        SetGfxDevice(&surfaceDevice);
        gGraphicsCaps.hasFixedFunction = true;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.hasNativeDepthTexture = true;
        gGraphicsCaps.npotRT = 2;
        gGraphicsCaps.maxRenderTextureSize = 4096;
        gGraphicsCaps.shaderLevel = 30;
        for (int format : { (int)kRTFormatARGB32, (int)kRTFormatDepth, (int)kRTFormatARGBHalf })
            gGraphicsCaps.supportsRenderTextureFormat[format] = true;
        Tintcraft::InitTintcraft();
        RenderBufferManager::InitRenderBufferManager();
        // The mapper has to be in the manager context before a test registers a shader or the
        // light pass searches for one by name.
        mapper = static_cast<ScriptMapper*>(CreateGameManager(kScriptMapperClassID));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        WriteLightMeshes();
        camera = MakeCamera();
        // Camera-sized temporary textures take the rendering camera's size.
        GetRenderManager().SetCurrentCamera(camera->GetInstanceID());
        cull.nodes.reserve(32);
        // The cull results own their shadow data.
        cull.shadowCullData = KORVA_NEW(ShadowCullData, kMemTempAlloc)();
        // Separates near objects from far ones in the base pass: the test's far object lies at z
        // 80, the others at z 5 to 8.
        cull.shadowCullData->shadowDistance = 50.0f;
        Level().shadows = 2;
    }

    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(0);
        // Drops the cached materials and meshes first, since the lines below destroy the objects
        // they refer to.
        CleanupDeferredLightPassResources();
        for (const char* name : { "icosahedron.fbx", "icosphere.fbx", "pyramid.fbx" })
            if (Object* mesh = GetBuiltinResourceManager().GetResource(kMeshClassID, name))
                DestroySingleObject(mesh);
        BuiltinResourceManager::StaticDestroy();
        DeleteFileOrDirectory(m_Contents);
        // Taken out of the context before it is destroyed, so that no lookup reaches a deleted
        // mapper.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroySingleObject(mapper);
        DestroyAllShadersForTest();
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        LightCullingFixture::TearDown();
    }

    void QueueExtraClasses() override
    {
        LightCullingFixture::QueueExtraClasses();
        // Lets Make create a StencilRenderer by its class ID; the callback runs together with
        // those the base fixture queues.
        RegisterInitializeClassCallback(StencilRenderer::kStencilClassID, &StencilRenderer::RegisterClass, nullptr, nullptr, nullptr);
    }

    // The light meshes at their rows of the built-in table; the others are not needed.
    void WriteLightMeshes()
    {
        // The process ID and the test name keep test processes running side by side out of each
        // other's folder.
        m_Contents = testing::TempDir() + "PrePass_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(CreateDirectory(m_Contents));
        ASSERT_TRUE(CreateDirectory(m_Contents + "/Resources"));
        DataFileBuilder builder;
        std::vector<Mesh*> meshes;
        const std::pair<const char*, int> rows[] = { { "icosphere.fbx", 10211 }, { "icosahedron.fbx", 10212 }, { "pyramid.fbx", 10213 } };
        for (const auto& row : rows)
        {
            Mesh* mesh = Make<Mesh>(kMeshClassID);
            mesh->SetName(row.first);
            ASSERT_TRUE(BuildBuiltinPrimitiveMesh(*mesh, row.first));
            builder.AddObject(row.second, *mesh);
            // The meshes stay alive until the file is written, then are destroyed. The tests get
            // their light meshes from the file through the resource manager, not from these
            // objects.
            meshes.push_back(mesh);
        }
        ASSERT_TRUE(builder.WriteToFile(m_Contents + "/Resources/korva default resources"));
        for (Mesh* mesh : meshes)
            DestroySingleObject(mesh);
        // Runs once the file is in place: the manager is created, its paths are pointed at the
        // temporary folder, and only then are the built-in resources set up.
        BuiltinResourceManager::StaticInitialize();
        AddPathRemapsForBuiltinResources(m_Contents);
        BuiltinResourceManager::InitializeAllResources();
    }

    Shader* NewShader(const char* text, bool registerName = false)
    {
        // Registration is needed only for shaders that are looked up by name. Object shaders go
        // straight into a material, so they can stay unregistered.
        Shader* shader = MakeShaderObject();
        shader->SetScript(KorvaStr(text));
        EXPECT_TRUE(shader->IsSupported()) << text;
        if (registerName)
            mapper->AddShader(*shader);
        return shader;
    }

    StencilRenderer* AddObject(const char* name, Shader* shader, const Vector3f& position, int layer = 0)
    {
        // Adds the object straight to the cull results, with no scene culling in between, so every
        // object added counts as visible. The returned renderer lets a test change lightmap, probe
        // or shadow settings before it renders.
        StencilRenderer* renderer = Make<StencilRenderer>(StencilRenderer::kStencilClassID);
        renderer->name = name;
        renderer->log = &draws;
        renderer->layer = layer;
        renderer->SetMaterialCount(1);
        // Each object gets a material of its own, even when several share a shader.
        renderer->SetMaterial(PPtr<Korva::Material>(Korva::Material::CreateMaterial(*shader, 0)), 0);
        VisibleNode& node = cull.nodes.emplace_back();
        node.renderer = renderer;
        node.worldMatrix.SetTranslate(position);
        node.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
        node.localAABB = AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f));
        node.invScale = 1.0f;
        node.transformType = TransformType(0);
        return renderer;
    }

    ActiveLight& AddActiveLight(Light* light, bool visible = true)
    {
        // Fills by hand what light culling would supply, taking type and mask from the light
        // itself. The returned reference is good for setting further fields, but only until the
        // next light is added, which may move the array.
        ActiveLight& active = cull.activeLights.lights.emplace_back();
        active.light = light;
        active.lightType = light->GetType();
        active.cullingMask = light->GetCullingMask();
        active.visibleInLightPass = visible;
        active.screenRect = Rectf(0.25f, 0.25f, 0.5f, 0.5f);
        return active;
    }

    void Render()
    {
        // Clears all three logs, so the checks after a call see that one frame only. Objects and
        // lights stay in the cull results, and a second call draws them again along with any added
        // since.
        surfaceDevice.trace.clear();
        surfaceDevice.draws.clear();
        draws.clear();
        camera->SetRenderingPath(kRenderPathPrePass);
        DoRenderLoop(*camera->GetRenderLoop(), kRenderPathPrePass, cull);
    }

    std::vector<std::string> DrawsIn(const char* colour) const
    {
        std::vector<std::string> found;
        // Keeps the name and the stencil reference: "plain 0.125 0 0 1 192" becomes "plain 192".
        // The name ends at the first space, so object names must not contain one. The draw order
        // is kept.
        for (const std::string& draw : draws)
            if (draw.find(colour) != std::string::npos)
                found.push_back(draw.substr(0, draw.find(' ')) + draw.substr(draw.rfind(' ')));
        return found;
    }

    // Compares whole lines, not parts of them, so "Clear 1 1 1 1 1" must match in flags and all
    // four colour values.
    int CountTrace(const std::string& line) const
    {
        int count = 0;
        for (const std::string& entry : surfaceDevice.trace)
            count += entry == line ? 1 : 0;
        return count;
    }

    PrePassDevice surfaceDevice;
    ScriptMapper* mapper = nullptr;
    Camera* camera = nullptr;
    CullResults cull;
    // One line per object draw, written by the renderers; the light shapes are in
    // surfaceDevice.draws.
    std::vector<std::string> draws;
    // The temporary data folder, written by WriteLightMeshes and deleted in TearDown.
    std::string m_Contents;
};
}

TEST(LightingLayers, TheFirstFourExcludedLayersGetStencilBitsLowestFirst)
{
    // A cleared bit in a mask is a layer that light leaves out, and the result is the union over
    // all lights. Bits are handed out from 3 downwards in order of layer, not of light: masks
    // without layer 9 and then without layer 2 give layer 2 bit 3 and layer 9 bit 2.
    const struct
    {
        const char* name;
        std::vector<uint32_t> masks;
        uint32_t expectedMask;
        int expectedCount;
        // Pairs of layer and expected stencil bit, with -1 for a layer that came too late to get
        // one.
        std::vector<std::pair<int, int> > expectedBits;
    } cases[] = {
        { "no lights", {}, 0u, 0, {} },
        { "a mask of 0 lights every layer", { 0u, 0xFFFFFFFFu }, 0u, 0, {} },
        { "one light leaves out layer 5", { ~(1u << 5) }, 1u << 5, 1, { { 5, 3 } } },
        { "two lights leave out different layers", { ~(1u << 9), ~(1u << 2) }, (1u << 9) | (1u << 2), 2, { { 2, 3 }, { 9, 2 } } },
        { "six layers left out: the lowest four get bits", { ~(0x3Fu << 10) }, 0x3Fu << 10, 6, { { 10, 3 }, { 11, 2 }, { 12, 1 }, { 13, 0 }, { 14, -1 }, { 15, -1 } } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        const LightingLayers layers = LightingLayers::FromLightMasks(row.masks.data(), (int)row.masks.size());
        EXPECT_EQ(layers.lightingLayerMask, row.expectedMask);
        // The count goes on past four: with layers 10 to 15 left out it is 6, though only 10 to 13
        // have bits.
        EXPECT_EQ(layers.lightLayerCount, row.expectedCount);
        int withBits = 0;
        // Counts over all 32 layers, which also catches a bit given to a layer the row does not
        // list.
        for (int layer = 0; layer < 32; ++layer)
            withBits += layers.layerToStencil[layer] != -1 ? 1 : 0;
        EXPECT_EQ(withBits, std::min(row.expectedCount, 4));
        for (const auto& bit : row.expectedBits)
            EXPECT_EQ(layers.layerToStencil[bit.first], bit.second) << "layer " << bit.first;
    }
}

TEST_F(PrePassTest, BasePassStencilMarksLightmappedFarAndLayerObjectsAndForwardObjectsAreHandedOn)
{
    // A light that leaves out layer 5 gives that layer stencil bit 3.
    StoredLight stored = Stored(kLightPoint);
    stored.cullingMask = BitField(~(1u << 5));
    // The light is not added to the active lights. Layer masks come from the enabled lights, so
    // layer 5 gets its stencil bit although no light shape is drawn.
    MakeLight(stored, Vector3f(0.0f, 0.0f, 5.0f));
    Shader* deferred = NewShader(kDeferredShader);
    Shader* forward = NewShader(kForwardShader);
    NewShader(kLightShader, true);
    AddObject("plain", deferred, Vector3f(0.0f, 0.0f, 5.0f));
    // The lightmap index is what clears the 0x40 bit, leaving 0x80 = 128.
    AddObject("lightmapped", deferred, Vector3f(1.0f, 0.0f, 6.0f))->SetLightmapIndexInt(3);
    AddObject("probes", deferred, Vector3f(2.0f, 0.0f, 7.0f))->SetUseLightProbes(true);
    AddObject("far", deferred, Vector3f(0.0f, 0.0f, 80.0f));
    AddObject("layered", deferred, Vector3f(-1.0f, 0.0f, 8.0f), 5);
    AddObject("forward", forward, Vector3f(0.0f, 1.0f, 5.0f));
    Render();

    // The expected references are sums of bits: 0x80 + 0x40 = 192 for a plain object, 192 + 0x20 =
    // 224 beyond the shadow distance, and 192 + 8 = 200 for layer 5.
    const std::vector<std::string> base = DrawsIn(kBaseColour);
    EXPECT_EQ(base.size(), 5u);
    // 0x80 deferred, 0x40 neither lightmapped nor probe-lit (there is no probe asset), 0x20
    // beyond the shadow distance, bit 3 for layer 5.
    for (const char* expected : { "plain 192", "lightmapped 128", "probes 192", "far 224", "layered 200" })
        EXPECT_NE(std::find(base.begin(), base.end(), expected), base.end()) << expected;
    EXPECT_EQ(DrawsIn(kFinalColour).size(), 5u) << "every deferred object drawn again in the final pass";
    const std::vector<std::string> forwardDraws = DrawsIn(kForwardColour);
    ASSERT_EQ(forwardDraws.size(), 1u);
    EXPECT_EQ(forwardDraws[0].substr(0, 7), "forward");
    // Looks at every logged draw of the frame, so a base or final pass draw of the forward object
    // would show up here too.
    for (const std::string& draw : draws)
    {
        if (draw.rfind("forward", 0) == 0)
        {
            EXPECT_NE(draw.find(kForwardColour), std::string::npos) << "only the forward loop draws it: " << draw;
        }
    }
}

TEST_F(PrePassTest, WithoutLightsTheLightBufferIsSixteenSquareWhiteForLDRAndBlackForHDR)
{
    // Registered although no light is drawn, so that the missing-shader error plays no part in
    // this test.
    NewShader(kLightShader, true);
    AddObject("plain", NewShader(kDeferredShader), Vector3f(0.0f, 0.0f, 5.0f));
    for (bool hdr : { false, true })
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        camera->SetHDR(hdr);
        camera->SetRenderingPath(kRenderPathPrePass);
        gGraphicsCaps.hasPrePassRenderLoop = true;
        // The camera settles here whether it uses HDR; the check below makes sure the setting took
        // effect before the frame is judged by it.
        camera->SetupRender(0);
        ASSERT_EQ(camera->GetUsingHDR(), hdr);
        Render();
        RenderLoop& loop = *camera->GetRenderLoop();
        // The light buffer is not returned to the test, so it is found by its size among the
        // temporary textures registered with the render loop.
        RenderTexture* small = nullptr;
        for (int i = 0; i < loop.tempBufferCount; ++i)
            if (loop.tempBuffers[i]->GetWidth() == 16 && loop.tempBuffers[i]->GetHeight() == 16)
                small = loop.tempBuffers[i];
        ASSERT_NE(small, nullptr);
        // Holds in both rounds: even an HDR camera gets an ARGB32 texture when there is nothing to
        // light.
        EXPECT_EQ(small->GetColorFormat(), kRTFormatARGB32);
        const std::string clear = hdr ? "Clear 1 0 0 0 0" : "Clear 1 1 1 1 1";
        // Both values stand for an unlit buffer, and exactly one such clear shows that the buffer
        // was filled once.
        EXPECT_EQ(CountTrace(clear), 1);
        EXPECT_TRUE(surfaceDevice.draws.empty());
        // Comes after the checks, which need the loop's temporary textures still registered.
        CleanupAfterRenderLoop(loop);
    }
}

TEST_F(PrePassTest, EachLightIsDrawnWithItsStencilCullingAndDepthState)
{
    NewShader(kLightShader, true);
    AddObject("plain", NewShader(kDeferredShader), Vector3f(0.0f, 0.0f, 5.0f));
    // One light per row: its baking settings, where its volume meets the camera planes, and the
    // complete list of shapes expected for it.
    struct Case
    {
        const char* name;
        LightType type;
        bool actuallyLightmapped;
        // In the rows below, 0 goes with a real-time light, 1 with an automatic one and 2 with a
        // baked-only one.
        int lightmapping;
        // Once the volume reaches the near plane its front faces can be cut away, so the back
        // faces are drawn instead with a greater-than depth test. If it reaches the far plane as
        // well, neither side is reliable and a quad is used.
        bool intersectsNear;
        bool intersectsFar;
        // The references are sums of stencil bits. 144 is 0x80 + 0x10, deferred pixels marked by
        // the volume test. 192 read through 192 is 0x80 + 0x40, objects without lightmaps. 128
        // read through 224 wants 0x40 and 0x20 clear, lightmapped objects within the shadow
        // distance. 128 read through 128 takes every deferred pixel.
        std::vector<std::string> draws;
    };
    // Volume-tested lights first draw the shape without colour writes, flipping bit 4 (write
    // mask 16) where the surface lies inside; the light then reads that bit back.
    const Case cases[] = {
        { "real-time point light inside the depth range", kLightPoint, false, 0, false, false,
            { "mesh ref 192 read 255 write 16 cull 0 depth 4 colour 0", "mesh ref 144 read 144 write 16 cull 2 depth 4 colour 15" } },
        { "baked-only light: two draws, for unlit and for lightmapped objects", kLightPoint, true, 2, false, false,
            { "mesh ref 192 read 192 write 255 cull 2 depth 4 colour 15", "mesh ref 128 read 224 write 255 cull 2 depth 4 colour 15" } },
        { "automatic light outside dual lightmaps: one draw for unlit objects", kLightSpot, true, 1, false, false,
            { "mesh ref 192 read 192 write 255 cull 2 depth 4 colour 15" } },
        { "camera inside the volume: front faces, depth greater", kLightPoint, false, 0, true, false,
            { "mesh ref 128 read 128 write 255 cull 1 depth 5 colour 15" } },
        { "volume through both planes: a quad", kLightSpot, false, 0, true, true, { "quad ref 128 read 128 write 255 cull 2 depth 4 colour 15" } },
        { "directional light: a quad", kLightDirectional, false, 0, false, false, { "quad ref 128 read 128 write 255 cull 2 depth 4 colour 15" } },
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        StoredLight stored = Stored(row.type);
        stored.actuallyLightmapped = row.actuallyLightmapped;
        stored.lightmapping = row.lightmapping;
        Light* light = MakeLight(stored, Vector3f(0.0f, 0.0f, 5.0f));
        // Starts each row with an empty list, so the only light drawn is the one added next.
        cull.activeLights = ActiveLights();
        ActiveLight& active = AddActiveLight(light);
        active.intersectsNear = row.intersectsNear;
        active.intersectsFar = row.intersectsFar;
        Render();
        // Compares the whole list, so an extra draw, a missing one or a changed order fails as
        // well.
        EXPECT_EQ(surfaceDevice.draws, row.draws);
        // Layer masks are gathered from all enabled lights, so a finished row's light is switched
        // off before the next row.
        light->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
        CleanupAfterRenderLoop(*camera->GetRenderLoop());
    }
}

TEST_F(PrePassTest, TheMainDirectionalLightIsDrawnLastEvenWhenNotMarkedVisible)
{
    NewShader(kLightShader, true);
    AddObject("plain", NewShader(kDeferredShader), Vector3f(0.0f, 0.0f, 5.0f));
    Light* sun = MakeLight(Stored(kLightDirectional), Vector3f::zero);
    Light* lamp = MakeLight(Stored(kLightPoint), Vector3f(0.0f, 0.0f, 5.0f));
    Light* hidden = MakeLight(Stored(kLightPoint), Vector3f(0.0f, 0.0f, 5.0f));
    cull.activeLights.hasMainLight = true;
    // The counts match the order in which the lights are added below: one directional light, then
    // two point lights.
    cull.activeLights.numDirLights = 1;
    cull.activeLights.numPointLights = 2;
    AddActiveLight(sun, false);
    // With the near plane inside its volume, a point light takes one mesh draw instead of a
    // stencil draw and a light draw, which keeps the expected total simple.
    AddActiveLight(lamp).intersectsNear = true;
    AddActiveLight(hidden, false);
    Render();
    // Three lights give two draws: the hidden point light is skipped, while the sun is drawn
    // although it is not marked visible either.
    ASSERT_EQ(surfaceDevice.draws.size(), 2u);
    EXPECT_EQ(surfaceDevice.draws[0].substr(0, 4), "mesh") << "the point light first";
    EXPECT_EQ(surfaceDevice.draws[1].substr(0, 4), "quad") << "the sun last";
}

TEST_F(PrePassTest, EmptyReceiverBoundsTurnShadowsOff)
{
    NewShader(kLightShader, true);
    Shader* forward = NewShader(kForwardShader);
    StoredLight stored = Stored(kLightDirectional);
    stored.shadows.m_Type = 2;
    Light* sun = MakeLight(stored, Vector3f::zero);
    // The active light keeps a plain pointer to this local, which therefore has to last through
    // both frames.
    ShadowedLight shadowed;
    cull.activeLights.hasMainLight = true;
    cull.activeLights.numDirLights = 1;
    AddActiveLight(sun).shadowedLight = &shadowed;

    // Only a forward object that does not receive shadows: nothing widens the receiver bounds.
    AddObject("caster", forward, Vector3f(0.0f, 0.0f, 5.0f))->SetReceiveShadows(false);
    // Gives the baseline count: the sun asks for shadows, but there is no receiver to cast them
    // on.
    Render();
    // The forward stages skip their unresolve warnings too; the shadow step adds one.
    const int withoutShadowStep = CountTrace("IgnoreNextUnresolve");

    // A receiving deferred object gives the light its shadow map step.
    AddObject("receiver", NewShader(kDeferredShader), Vector3f(0.0f, 0.0f, 6.0f));
    Render();
    // The caster is still in the node list and is drawn again, so only the difference between the
    // frames matters: one more call, from the shadow step.
    EXPECT_EQ(CountTrace("IgnoreNextUnresolve"), withoutShadowStep + 1);
}

TEST_F(PrePassTest, AMissingLightMeshSkipsTheLightsWithAnErrorAndStillMakesALightBuffer)
{
    // Unloaded and not in memory: the built-in table can no longer give it.
    DestroySingleObject(GetBuiltinResourceManager().GetResource(kMeshClassID, "pyramid.fbx"));
    NewShader(kLightShader, true);
    AddObject("plain", NewShader(kDeferredShader), Vector3f(0.0f, 0.0f, 5.0f));
    AddActiveLight(MakeLight(Stored(kLightPoint), Vector3f(0.0f, 0.0f, 5.0f)));
    // Set up before the frame, so that it catches the error logged while rendering.
    TestLogCapture log;
    Render();
    EXPECT_EQ(log.Count("Deferred lighting: the built-in mesh \"pyramid.fbx\" is missing; lights are not drawn"), 1);
    // The resource check is all or nothing: one absent mesh leaves every light undrawn, whatever
    // shape that light needs.
    EXPECT_TRUE(surfaceDevice.draws.empty());
    EXPECT_EQ(CountTrace("Clear 1 1 1 1 1"), 1) << "the final pass still reads an unlit buffer";
    EXPECT_EQ(DrawsIn(kFinalColour).size(), 1u);
}

TEST_F(PrePassTest, AMissingLightShaderSkipsTheLightsWithAnError)
{
    // Unlike the other tests, this one registers no light shader. TearDown destroys all shaders
    // and clears the cached materials, so none is left over from an earlier test to satisfy the
    // lookup.
    AddObject("plain", NewShader(kDeferredShader), Vector3f(0.0f, 0.0f, 5.0f));
    AddActiveLight(MakeLight(Stored(kLightPoint), Vector3f(0.0f, 0.0f, 5.0f)));
    TestLogCapture log;
    Render();
    EXPECT_EQ(log.Count("Deferred lighting: the built-in shader \"Hidden/Internal-PrePassLighting\" is missing; lights are not drawn"), 1);
    EXPECT_TRUE(surfaceDevice.draws.empty());
    // The object still gets its final pass; only the lights are lost.
    EXPECT_EQ(DrawsIn(kFinalColour).size(), 1u);
}
