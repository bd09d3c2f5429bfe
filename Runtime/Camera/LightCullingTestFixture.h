// Test support of light culling, shadow caster culling and light selection: renderers and their
// game objects, lights made from their stored form and placed in the world, cameras, the quality
// settings and the render settings, with a recording device behind it all.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraObjectsTestFixture.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightingTestFiles.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

class LightCullingFixture : public WithCameraObjects<RendererFixture>
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        ManagerContextInitializeClasses();
        SetGfxDevice(&device);
        m_SavedCaps = gGraphicsCaps;
        m_SavedWindow = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
        renderSettings = static_cast<RenderSettings*>(CreateGameManager(kRenderSettingsClassID));
        SetManagerPtrInContext(ManagerContext::kRenderSettings, renderSettings);
        quality = static_cast<QualitySettings*>(CreateGameManager(kQualitySettingsClassID));
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    }

    void TearDown() override
    {
        m_Files.Clear();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        DestroySingleObject(quality);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        DestroySingleObject(renderSettings);
        GetRenderManager().SetWindowRect(m_SavedWindow);
        gGraphicsCaps = m_SavedCaps;
        SetGfxDevice(nullptr);
        RendererFixture::TearDown();
    }

    // The current quality level, written directly: the setters of the manager also store the
    // choice in the player preferences.
    QualitySetting& Level() { return const_cast<QualitySetting&>(quality->GetCurrent()); }

    // A light of that stored form on an active game object at the pose, in the layer.
    Light* MakeLight(const StoredLight& stored, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity, int layer = 0)
    {
        StoredLight copy = stored;
        DataFileBuilder builder;
        builder.AddValue(1, kLightClassID, "Light", copy);
        Light* light = dynamic_cast<Light*>(m_Files.LoadFirst(builder));
        EXPECT_NE(light, nullptr);
        if (light == nullptr)
            return nullptr;
        Korva::GameObject* gameObject = MakeGameObject("Lamp");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        gameObject->AddComponentInternal(light);
        gameObject->SetLayer(layer);
        transform->SetLocalPosition(position);
        transform->SetLocalRotation(rotation);
        gameObject->Activate();
        return light;
    }

    static StoredLight Stored(LightType type, float intensity = 1.0f, float range = 10.0f)
    {
        StoredLight stored;
        stored.type = type;
        stored.intensity = intensity;
        stored.range = range;
        return stored;
    }

    // A reset perspective camera on an active game object, looking along +z from the origin
    // unless posed otherwise.
    Camera* MakeCamera(const Vector3f& position = Vector3f::zero, const Quaternionf& rotation = Quaternionf::identity, float nearClip = 0.3f, float farClip = 1000.0f,
        float fov = 60.0f)
    {
        Camera* camera = MakeCameraObject("Eye");
        Transform* transform = camera->GetGameObjectPtr()->GetComponentT<Transform>();
        transform->SetPosition(position);
        transform->SetRotation(rotation);
        camera->SetNear(nearClip);
        camera->SetFar(farClip);
        camera->SetFov(fov);
        return camera;
    }

    // The camera's scene culling parameters over the given node groups, and its shadow culling
    // set-up from them.
    void PrepareCull(Camera& camera, const RendererCullData* groups = nullptr)
    {
        sceneParameters = SceneCullingParameters();
        camera.CalculateCullingParameters(sceneParameters);
        if (groups != nullptr)
            for (int group = 0; group < kVisibleListCount; ++group)
                sceneParameters.nodeGroups[group] = groups[group];
        SetupShadowCullData(camera, camera.GetPosition(), ShaderReplaceData(), &sceneParameters, cullData);
    }

    // A box renderer (not registered with the scene) of the local bounds at the position.
    BoxRenderer* MakeBox(const Vector3f& position, const Vector3f& extent = Vector3f(0.5f, 0.5f, 0.5f), int layer = 0)
    {
        BoxRenderer* box = MakeRenderer("Box", false, position);
        box->GetGameObjectPtr()->SetLayer(layer);
        box->SetLocalBounds(AABB(Vector3f::zero, extent));
        box->RefreshTransformInfoIfDirty();
        return box;
    }

    // The renderer's culling view: its placement as a visible node.
    static VisibleNode NodeOf(BaseRenderer& renderer)
    {
        renderer.RefreshTransformInfoIfDirty();
        VisibleNode node;
        static_cast<TransformInfo&>(node) = renderer.GetTransformInfo();
        node.renderer = &renderer;
        return node;
    }

    static Quaternionf AxisAngle(const Vector3f& axis, float degrees)
    {
        const float half = degrees * 3.14159265f / 360.0f;
        const Vector3f unit = Normalize(axis);
        return Quaternionf(unit.x * std::sin(half), unit.y * std::sin(half), unit.z * std::sin(half), std::cos(half));
    }

    RecordingGfxDevice device;
    RenderSettings* renderSettings = nullptr;
    QualitySettings* quality = nullptr;
    SceneCullingParameters sceneParameters;
    ShadowCullData cullData;

private:
    GraphicsCaps m_SavedCaps;
    Rectf m_SavedWindow;
    LightingTestFiles m_Files{ "LightCulling" };
};
