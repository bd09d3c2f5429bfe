// The forward loop's shadow collection on a recording device: the collectors' sort records (only
// receivers whose shader has a collector pass, depth bits at the planes), where the sort records
// live, the collection texture's depth buffer and clear by the camera's target, and the shadow
// values a pass reads a map through.
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/LightCullingTestFixture.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SurfaceDeviceTestFixture.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/ShaderPassTestFixture.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

namespace
{
// The second pass alone makes a material of this shader a shadow collector. The shader below has
// the same forward pass without it, so the two differ only in what the collection looks for.
const char kCollectorShader[] =
    "Shader \"Test/Collector\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 1, 1, 1) }"
    " Pass { Tags { \"LightMode\" = \"ShadowCollector\" } Color (1, 0, 0, 1) } } }";
const char kNoCollectorShader[] = "Shader \"Test/NoCollector\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 1, 1, 1) } } }";

// Tests fill the loop's lists by hand through AddReceiver and then call single steps of the loop.
// The loop holds pointers to the context and the objects; it is declared after both, so it is
// destroyed before them.
class ShadowCollectionTest : public LightCullingFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and its device replaced afterwards; TearDown puts that
        // device back before the base fixture is torn down.
        LightCullingFixture::SetUp();
        // Passes are parsed on a device that makes their states; fixed-function passes run.
        SetGfxDevice(&stateDevice);
        Tintcraft::InitTintcraft();
        gGraphicsCaps.hasFixedFunction = true;
        gGraphicsCaps.hasRenderToTexture = true;
        // The multisampled case asks for a target of four samples, and the shadow maps below use
        // the depth format.
        gGraphicsCaps.hasMultiSampleRenderTexture = true;
        gGraphicsCaps.maxRenderTextureSize = 4096;
        gGraphicsCaps.npotRT = 2;
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = true;
        RenderBufferManager::InitRenderBufferManager();
        camera = MakeCamera(Vector3f::zero, Quaternionf::identity, 0.3f, 100.0f);
        camera->GetGameObjectPtr()->Activate();
        // Screen-sized temporary textures take the size of the camera rendering.
        GetRenderManager().SetCurrentCamera(camera->GetInstanceID());
        collector = NewMaterial(kCollectorShader);
        noCollector = NewMaterial(kNoCollectorShader);
        // Each object keeps a pointer into this vector, so it must not reallocate while receivers
        // are added. The largest test adds 125 receivers, within the 256 reserved, and clear()
        // leaves the capacity unchanged.
        nodes.reserve(256);
        context.camera = camera;
        context.worldToCamera = camera->GetWorldToCameraMatrix();
        loop.context = &context;
        loop.objects = &objects;
    }

    void TearDown() override
    {
        // The camera and the active-texture slot must let go of temporary textures before the
        // buffer manager that owns them is cleaned up.
        camera->SetCurrentTargetTexture(nullptr);
        GetRenderManager().SetCurrentCamera(0);
        RenderTexture::SetActive(nullptr);
        // Materials refer to the shaders they were created from, so they are destroyed first.
        for (Korva::Material* material : m_Materials)
            DestroySingleObject(material);
        DestroyAllShadersForTest();
        // The pooled textures were created while the recording device was set, so they are
        // released before the device is switched back.
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        SetGfxDevice(&device);
        LightCullingFixture::TearDown();
    }

    // The fixture keeps the material and destroys it in TearDown, so callers must not. A shader
    // text that gives no supported shader is reported with its source, and the test carries on.
    Korva::Material* NewMaterial(const char* text)
    {
        Shader* shader = MakeShaderObject();
        shader->SetScript(KorvaStr(text));
        EXPECT_TRUE(shader->IsSupported()) << text;
        m_Materials.push_back(Korva::Material::CreateMaterial(*shader, 0));
        return m_Materials.back();
    }

    // A receiver at the position drawn with the material.
    void AddReceiver(const Vector3f& position, Korva::Material* material)
    {
        BoxRenderer* box = MakeBox(position);
        nodes.push_back(NodeOf(*box));
        RenderObjectData& object = objects.emplace_back();
        // Zeroing has to come before the assignments below. It gives every receiver the same value
        // in the fields not set here, so receivers of one material differ in their nodes and not
        // in leftover memory.
        std::memset(&object, 0, sizeof(object));
        object.material = material;
        object.shader = material->GetShader();
        object.visibleNode = &nodes.back();
        object.subShaderIndex = -1;
        // One cold record goes in per object, which keeps both lists the same length, so the
        // receiver index pushed below fits either.
        RenderObjectDataCold cold = { 1.0f, 0.0f, 0, 0 };
        loop.coldData.push_back(cold);
        loop.shadowReceivers.push_back((int32_t)objects.size() - 1);
    }

    // Counts exact matches of the whole trace line; a line that merely contains the text does not
    // count.
    int CountTrace(const std::string& line) const { return (int)std::count(stateDevice.trace.begin(), stateDevice.trace.end(), line); }

    SurfaceDevice stateDevice;
    Camera* camera = nullptr;
    Korva::Material* collector = nullptr;
    Korva::Material* noCollector = nullptr;
    std::vector<VisibleNode> nodes;
    RenderObjectDataContainer objects{ MemLabelId(kMemTempAllocId) };
    RenderLoopContext context;
    ForwardShaderRenderLoop loop;

private:
    std::vector<Korva::Material*> m_Materials;
};

TEST_F(ShadowCollectionTest, CollectorsAreTheReceiversWithACollectorPassWithDepthBitsClampedAtThePlanes)
{
    // Receivers are numbered in the order they are added: 0 at depth 50, 1 without a collector
    // pass, 2 at 150, 3 at 100 and 4 at 0.1. The checks below use these numbers.
    AddReceiver(Vector3f(0, 0, 50), collector);
    AddReceiver(Vector3f(0, 0, 60), noCollector);
    // Beyond the far plane, at it, and between the eye and the near plane.
    AddReceiver(Vector3f(0, 0, 150), collector);
    AddReceiver(Vector3f(0, 0, 100), collector);
    AddReceiver(Vector3f(0, 0, 0.1f), collector);
    CompactShadowCollectorSortData records[8];
    const int count = loop.SortShadowCollectorsCompact(records);
    ASSERT_EQ(count, 4) << "the receiver without a collector pass is left out";
    // The filler is larger than the highest depth value of 16383, so an entry that still holds it
    // proves that no record named that object.
    uint32_t depthBits[5] = { 99999, 99999, 99999, 99999, 99999 };
    for (int i = 0; i < count; ++i)
        depthBits[records[i].objectIndex] = (uint32_t)(records[i].key & kShadowSortDepthMask);
    EXPECT_EQ(depthBits[1], 99999u);
    EXPECT_EQ(depthBits[4], 0u) << "in front of the near plane";
    // The bounds tell perspective depth from linear depth. With planes at 0.3 and 100, depth 50
    // maps to 100 / 99.7 * (1 - 0.3 / 50), about 0.997, or roughly 16333 of 16383. A linear scale
    // would give about 8167 and fail.
    EXPECT_GT(depthBits[0], 16000u);
    EXPECT_LT(depthBits[0], 16383u);
    EXPECT_EQ(depthBits[3], 16383u) << "at the far plane";
    EXPECT_EQ(depthBits[2], 16383u) << "beyond the far plane";
    // Equal material, mesh and transform: nearest first.
    EXPECT_EQ(records[0].objectIndex, 4);
    // Only the first two places are checked: objects 2 and 3 both have depth 16383, so depth does
    // not decide between them.
    EXPECT_EQ(records[1].objectIndex, 0);
    // The upper half of the key holds the material's collector hash, above the depth bits, so
    // records group by hash before depth counts.
    EXPECT_EQ(records[0].key >> 32, collector->GetShadowCollectorHash());
}

TEST_F(ShadowCollectionTest, SortRecordsOf124ReceiversFitTheStack)
{
    // No receivers is a valid count, and 124 is the last one that fits; 125 is the first that does
    // not.
    EXPECT_TRUE(ShadowCollectorsFitOnStack(0));
    EXPECT_TRUE(ShadowCollectorsFitOnStack(124));
    EXPECT_FALSE(ShadowCollectorsFitOnStack(125));
    // Either way every receiver gets its record.
    for (size_t count : { (size_t)124, (size_t)125 })
    {
        // The four lists refer to each other by index or pointer, so they are emptied together.
        // Clearing only some would leave receivers pointing at the wrong object or node.
        nodes.clear();
        objects.clear();
        loop.coldData.clear();
        loop.shadowReceivers.clear();
        // Depths run from 5.0 to 17.4 for 125 receivers, all between the planes at 0.3 and 100.
        for (size_t i = 0; i < count; ++i)
            AddReceiver(Vector3f(0, 0, 5.0f + (float)i * 0.1f), collector);
        std::vector<CompactShadowCollectorSortData> records(count);
        EXPECT_EQ(loop.SortShadowCollectorsCompact(records.data()), (int)count);
    }
}

TEST_F(ShadowCollectionTest, CollectionTextureSharesTheTargetsDepthUnlessItIsMultisampled)
{
    struct Case
    {
        const char* name;
        bool intoTexture;
        int antiAliasing;
        bool clearFirst;
        DepthBufferFormat expectedDepth;
        unsigned expectedClear;
    };
    // A plain target lends its depth buffer, so the collection texture has none of its own and
    // only colour is cleared, which keeps the depth already drawn. When nothing has been drawn
    // yet, the shared depth holds nothing to keep and is cleared as well. In the other two cases
    // the texture brings its own 24-bit depth, which needs a full clear.
    const Case cases[] = {
        { "screen", false, 1, false, kDepthFormat24, kGfxClearAll },
        { "multisampled target", true, 4, false, kDepthFormat24, kGfxClearAll },
        { "plain target", true, 1, false, kDepthFormatNone, kGfxClearColor },
        { "plain target, first to draw", true, 1, true, kDepthFormatNone, kGfxClearAll },
    };
    StoredLight stored = Stored(kLightDirectional);
    // The shadow type is set on the stored data because the light is built from it on the next
    // line.
    stored.shadows.m_Type = kShadowHard;
    Light* light = MakeLight(stored, Vector3f::zero);
    ASSERT_NE(light, nullptr);
    AddReceiver(Vector3f(0, 0, 5), collector);
    AddReceiver(Vector3f(1, 0, 5), collector);
    Matrix4x4f matrices[4] = { Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity };
    // Five distances bound four splits; both receivers, at depth 5, lie in the first, from 0.3 to
    // 20.
    const float splits[5] = { 0.3f, 20.0f, 22.0f, 24.2f, 26.6f };
    const Vector4f spheres[4] = {};
    for (const Case& c : cases)
    {
        RenderTexture* target = nullptr;
        if (c.intoTexture)
        {
            target = GetRenderBufferManager().GetTempBuffer(64, 64, kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteLinear, c.antiAliasing);
            ASSERT_NE(target, nullptr) << c.name;
        }
        // CollectShadows gets no target argument, so the case reaches it through the camera; null
        // stands for the screen.
        camera->SetCurrentTargetTexture(target);
        RenderTexture* shadowMap = GetRenderBufferManager().GetTempBuffer(256, 256, kDepthFormat16, kRTFormatDepth, 0, kRTReadWriteLinear, 1);
        // Emptied after the textures are made, so the count below covers this case's collection
        // alone.
        stateDevice.trace.clear();
        RenderTexture* collected = loop.CollectShadows(shadowMap, *light, matrices, splits, spheres, false, false, c.clearFirst);
        ASSERT_NE(collected, nullptr) << c.name;
        EXPECT_EQ(collected->GetDepthFormat(), c.expectedDepth) << c.name;
        EXPECT_EQ(CountTrace("Clear " + std::to_string(c.expectedClear) + " 1 0"), 1) << c.name;
        GetRenderBufferManager().ReleaseTempBuffer(collected);
        // The camera lets go of the target before it returns to the pool, where a later request
        // could be given the same texture.
        camera->SetCurrentTargetTexture(nullptr);
        if (target != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(target);
    }
}

TEST_F(ShadowCollectionTest, PointLightShadowPropsCarryTheLightsPositionAndRange)
{
    // Width and height differ, so offsets computed with the axes swapped would fail the half-texel
    // checks below.
    RenderTexture* map = GetRenderBufferManager().GetTempBuffer(256, 128, kDepthFormat16, kRTFormatDepth, 0, kRTReadWriteLinear, 1);
    ASSERT_NE(map, nullptr);
    BuiltinShaderParamValues& params = stateDevice.GetBuiltinParamValues();
    const Vector4f sentinel(7.0f, 7.0f, 7.0f, 7.0f);

    StoredLight spotStored = Stored(kLightSpot, 1.0f, 8.0f);
    Light* spot = MakeLight(spotStored, Vector3f(1, 2, 3));
    // Written just before the call, so finding it unchanged shows that the spot light wrote
    // nothing here.
    params.SetVectorParam(kShaderVecLightPositionRange, sentinel);
    SetLightShadowProps(*camera, *spot, map, Matrix4x4f::identity, false);
    EXPECT_EQ(params.GetVectorParam(kShaderVecLightPositionRange), sentinel) << "a spot light leaves it alone";

    Light* point = MakeLight(Stored(kLightPoint, 1.0f, 4.0f), Vector3f(-1, 5, 2));
    SetLightShadowProps(*camera, *point, map, Matrix4x4f::identity, false);
    // The last component is the reciprocal of the range: 1 / 4 = 0.25.
    EXPECT_EQ(params.GetVectorParam(kShaderVecLightPositionRange), Vector4f(-1.0f, 5.0f, 2.0f, 0.25f));
    // Half a texel of the map in each direction.
    EXPECT_EQ(params.GetVectorParam((BuiltinShaderVectorParam)(kShaderVecShadowOffset0 + 3)), Vector4f(0.5f / 256.0f, 0.5f / 128.0f, 0.0f, 0.0f));
    // The first and fourth offsets are opposite corners: about -0.00195 and -0.0039 here, and the
    // same values positive in the fourth.
    EXPECT_EQ(params.GetVectorParam(kShaderVecShadowOffset0), Vector4f(-0.5f / 256.0f, -0.5f / 128.0f, 0.0f, 0.0f));
    // Dual lightmaps keep the shadow from fading out.
    SetLightShadowProps(*camera, *point, map, Matrix4x4f::identity, true);
    EXPECT_EQ(params.GetVectorParam(kShaderVecLightShadowData).z, 0.0f);
    EXPECT_EQ(params.GetVectorParam(kShaderVecLightShadowData).w, 0.0f);
    GetRenderBufferManager().ReleaseTempBuffer(map);
}
}
