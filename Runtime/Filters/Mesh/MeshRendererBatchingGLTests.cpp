// Mesh renderers drawn through the batch collector on the OpenGL device: a frame of small
// coloured quads drawn as one dynamic batch reads back the same pixels as the quads drawn one by
// one.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Filters/BatchRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/opengl/MeshGLTestFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
class MeshRendererBatchingGL : public MeshGLTest
{
protected:
    void SetUp() override
    {
        MeshGLTest::SetUp();
        // Without a usable device the rest of the set-up is left out; TearDown tests m_Skipped for
        // the same reason.
        if (m_Skipped || HasFatalFailure())
            return;
        // Starts from an empty object manager before the engine classes and managers are set up on
        // it.
        BaseObjectManager::StaticDestroy();
        BaseObjectManager::StaticInitialize();
        StartEngineClasses();
        InitPathNamePersistentManager();
        // Registered so that RenderMultiple finds it; without a settings object both frames would
        // be drawn one by one and the comparison would prove nothing.
        m_BuildSettings = static_cast<BuildSettings*>(CreateGameManager(kBuildSettingsClassID));
        SetManagerPtrInContext(ManagerContext::kBuildSettings, m_BuildSettings);
    }
    void TearDown() override
    {
        if (m_Skipped)
            return;
        // Unregistered before the objects go, so nothing can reach the settings through the
        // context during the clean-up. The objects are then destroyed in reverse order of
        // creation, a renderer before its game object and mesh.
        SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
        // Meshes give their buffers back while the device lives.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroySingleObject(*it);
        m_Objects.clear();
        CleanupPersistentManager();
        Object::CleanupAllClasses();
        // Comes last because the base fixture's tear-down ends the device's use.
        MeshGLTest::TearDown();
    }

    template<class T>
    T* Produce(int classID)
    {
        Object* object = Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
        // Noted here so that TearDown destroys the object; tests must not destroy it themselves.
        m_Objects.push_back(object);
        return static_cast<T*>(object);
    }

    // A quad of size 0.3 at the origin, of one colour, drawn by a mesh renderer.
    MeshRenderer* MakeQuad(const ColorRGBA32& color)
    {
        // Each quad has a mesh of its own, so a batch has to gather vertices from several buffers.
        Mesh* mesh = Produce<Mesh>(kMeshClassID);
        const Vector3f corners[4] = { Vector3f(0, 0, 0), Vector3f(0.3f, 0, 0), Vector3f(0.3f, 0.3f, 0), Vector3f(0, 0.3f, 0) };
        mesh->SetVertices(corners, 4);
        const ColorRGBA32 colors[4] = { color, color, color, color };
        mesh->SetColors(colors, 4);
        const uint16_t indices[6] = { 0, 1, 2, 0, 2, 3 };
        EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles));
        Korva::GameObject* gameObject = Produce<Korva::GameObject>(kGameObjectClassID);
        gameObject->Reset();
        Transform* transform = Produce<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        MeshFilter* filter = Produce<MeshFilter>(kMeshFilterClassID);
        gameObject->AddComponentInternal(filter);
        filter->SetSharedMesh(mesh);
        MeshRenderer* renderer = Produce<MeshRenderer>(kMeshRendererClassID);
        gameObject->AddComponentInternal(renderer);
        gameObject->Activate();
        return renderer;
    }

    // Every quad placed on a grid over the view, through one collector run.
    std::vector<uint8_t> DrawFrame(const std::vector<MeshRenderer*>& quads)
    {
        // Wipes the previous frame; otherwise leftover pixels could make a second frame that drew
        // nothing look right.
        ClearTo(0, 0, 0, 1);
        const ChannelAssigns channels = FixedFunctionChannels();
        BatchRenderer batch;
        for (size_t i = 0; i < quads.size(); ++i)
        {
            Matrix4x4f placement;
            // Column i % 4, row i / 4. Steps of 0.45 with quads of 0.3 leave gaps of 0.15, and the
            // last column and row end at 0.75. The view has room for 16 quads; a fifth column or
            // row would run past 1.
            placement.SetTranslate(Vector3f(-0.9f + 0.45f * (float)(i % 4), -0.9f + 0.45f * (float)(i / 4), 0.0f));
            batch.Add(quads[i], 0, &channels, placement, 0);
        }
        batch.Flush();
        // Four bytes per pixel.
        std::vector<uint8_t> pixels((size_t)kSize * kSize * 4);
        EXPECT_TRUE(device->CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
        return pixels;
    }

    // In order of creation, which TearDown relies on.
    std::vector<Object*> m_Objects;
    BuildSettings* m_BuildSettings = nullptr;
};
}

TEST_F(MeshRendererBatchingGL, ADynamicBatchDrawsTheSamePixelsAsDrawingOneByOne)
{
    std::vector<MeshRenderer*> quads;
    // At i = 15 the colour is (235, 90, 240), so no component leaves the byte range. All colours
    // differ, which makes swapped or misplaced quads show up.
    for (int i = 0; i < 16; ++i)
        quads.push_back(MakeQuad(ColorRGBA32((uint8_t)(40 + i * 13), (uint8_t)(255 - i * 11), (uint8_t)(i * 16), 255)));

    // Drawn with the setting as the settings object was created. The 16 quads add up to 64
    // vertices and 96 indices, within the limits of one batch.
    const std::vector<uint8_t> batched = DrawFrame(quads);
    // The first quad covers (-0.9, -0.9) to (-0.6, -0.6): pixels 3 to 12.
    ExpectPixel(8, 8, 40 / 255.0f, 1.0f, 0.0f, 1.0f, "the first quad, batched");
    // The next column and row start at -0.45, so the gap spans about pixels 13 to 17. Both pixel
    // checks guard against two frames that are equal only because both are blank.
    ExpectPixel(14, 14, 0, 0, 0, 1, "between quads");
    m_BuildSettings->enableDynamicBatching = false;
    const std::vector<uint8_t> alone = DrawFrame(quads);
    // Compares every byte, with no tolerance.
    EXPECT_TRUE(batched == alone) << "the batched frame differs from the quads drawn one by one";
}
