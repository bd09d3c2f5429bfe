// Test support for the particle renderer: the particle fixture with a recording device whose
// dynamic vertex buffer hands out memory (and keeps every drawn chunk), a current camera, systems
// with or without their renderer under a parent, rows of particles, and small meshes.
#pragma once

#include <cstring>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/TestSceneObjects.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemTestFixture.h"
#include "Tests/Framework/MemoryDynamicVBO.h"
#include "Tests/Framework/RecordingGfxDevice.h"

class ParticleRenderDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return chunks; }
    MemoryDynamicVBO chunks;
};

class ParticleRendererTest : public ParticleSystemTest
{
protected:
    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        SetGfxDevice(&device);
        device.GetFrameStats().BeginFrameStats();
        device.chunks.keepDrawnVertices = true;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }

    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(0);
        SetGfxDevice(nullptr);
        ParticleSystemTest::TearDown();
    }

    // A system that emits nothing of its own, with its renderer unless asked not to, under parent
    // when one is given.
    ParticleSystem* MakeDrawnSystem(const char* name, ParticleSystem* parent = nullptr, bool withRenderer = true)
    {
        return MakeDrawnSystemUnder(name, parent != nullptr ? &TransformOf(*parent) : nullptr, withRenderer);
    }
    ParticleSystem* MakeDrawnSystemUnder(const char* name, Transform* parent, bool withRenderer)
    {
        ParticleSystem* system = MakePlainSystem(name);
        if (parent != nullptr)
            TransformOf(*system).SetParent(parent, 0);
        if (withRenderer)
        {
            system->AddParticleSystemRenderer();
            m_Created.push_back(RendererOf(*system));
        }
        return system;
    }

    static ParticleSystemRenderer* RendererOf(ParticleSystem& system) { return system.GetGameObjectPtr()->GetComponentT<ParticleSystemRenderer>(); }

    // count resting particles of size 1 from first on, step apart.
    static void AddParticles(ParticleSystem& system, int count, const Vector3f& first = Vector3f::zero, const Vector3f& step = Vector3f(1.0f, 0.0f, 0.0f))
    {
        ParticleSystemParticle particle = RestingParticle();
        for (int i = 0; i < count; ++i)
        {
            particle.position = first + step * (float)i;
            particle.randomSeed = (uint32_t)i;
            system.GetParticles().AddParticle(particle);
        }
    }

    // A camera at the position looking along its rotated +z, current for the render manager, its
    // view set on the device as the camera set-up would.
    Camera* MakeCurrentCamera(const Vector3f& position = Vector3f::zero, const Quaternionf& rotation = Quaternionf::identity)
    {
        Korva::GameObject* gameObject = MakeGameObject("camera");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetLocalPosition(position);
        transform->SetLocalRotation(rotation);
        gameObject->AddComponentInternal(transform);
        Camera* camera = Make<Camera>(kCameraClassID);
        camera->Reset();
        gameObject->AddComponentInternal(camera);
        gameObject->Activate();
        GetRenderManager().SetCurrentCamera(camera->GetInstanceID());
        device.SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
        return camera;
    }

    MemoryDynamicVBO& Chunks() { return device.chunks; }

    // The vertices of the drawn chunk of that number, read as quad vertices.
    std::vector<ParticleSystemVertex> DrawnQuadVertices(size_t chunk)
    {
        std::vector<ParticleSystemVertex> vertices;
        if (chunk >= Chunks().drawnVertices.size())
            return vertices;
        const std::vector<uint8_t>& bytes = Chunks().drawnVertices[chunk];
        vertices.resize(bytes.size() / sizeof(ParticleSystemVertex));
        memcpy(static_cast<void*>(vertices.data()), bytes.data(), vertices.size() * sizeof(ParticleSystemVertex));
        return vertices;
    }

    // Vertex counts of the chunks requested so far.
    std::vector<unsigned int> RequestedVertexCounts()
    {
        std::vector<unsigned int> counts;
        for (const MemoryDynamicVBO::ChunkRequest& request : Chunks().requests)
            counts.push_back(request.vertices);
        return counts;
    }

    // A mesh of vertexCount vertices whose indexCount indices run over them in order.
    Mesh* MakeSizedMesh(int vertexCount, int indexCount)
    {
        std::vector<Vector3f> positions((size_t)vertexCount, Vector3f::zero);
        std::vector<uint16_t> indices((size_t)indexCount);
        for (int i = 0; i < indexCount; ++i)
            indices[(size_t)i] = (uint16_t)(i % vertexCount);
        return MakeMesh("sized", positions, indices);
    }

    ParticleRenderDevice device;
    ChannelAssigns channels;
};
