// The scene's halo entries (added, updated and removed by handle, kept in registration order)
// and their drawing: one camera-facing disc of a centre and eight ring vertices per halo, all
// halos of a camera in one strip joined by degenerate triangles.
#include "Runtime/Camera/HaloManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSpaceEffect.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"

namespace
{
// Turns the list of halo entries into one dynamic vertex chunk per camera. AwakeFromLoad puts the
// manager on the render manager's list and the destructor takes it off; in between,
// RenderRenderable moves each entry into view space, culls it, fades it and writes its disc.
// Entries are found by handle with a linear scan, and AddHalo relies on the list staying in handle
// order. The shared material is made on first use by LoadHaloMaterial.
PROFILER_INFORMATION(gHaloRenderProfile, "Halo.Render", kProfilerRender);

const int kHaloRenderQueue = 3000;

// Made once for the whole run; a PPtr, so that a material destroyed with its shader reads as gone.
PPtr<Korva::Material> gHaloMaterial;

// Halos nearer than twice their radius fade out towards the camera: f runs from 1 at one radius
// to 256 at two.
ColorRGBA32 FadedHaloColor(const ColorRGBA32& color, float depth, float size)
{
    // depth is view-space z, negative in front of the camera, so this holds from two radii away
    // outwards.
    if (depth <= -2.0f * size)
        return color;
    // The caller has already dropped depths nearer than one radius, so the bracket is not
    // negative. At depth -1.5 and size 1: floor(127.5 + 0.5) + 1 = 129, and a channel of 200
    // becomes 200 * 129 >> 8 = 100.
    const uint32_t f = (uint32_t)(int)std::floor(255.0f * (-depth / size - 1.0f) + 0.5f) + 1u;
    return ColorRGBA32((uint8_t)((color.r * f) >> 8), (uint8_t)((color.g * f) >> 8), (uint8_t)((color.b * f) >> 8), (uint8_t)((color.a * f) >> 8));
}


// 21 vertices: the centre between each ring vertex, doubled at both ends.
CameraSpaceVertex* WriteHalo(CameraSpaceVertex* out, const Vector3f& q, float s, const ColorRGBA32& color)
{
    // The centre sits a third of a radius nearer the camera than the ring, which makes the disc a
    // shallow cone.
    const CameraSpaceVertex centre = MakeCameraSpaceVertex(q.x, q.y, q.z + 0.333f * s, color, 0.5f, 0.5f);
    // The first and last entries are the same point, which closes the fan.
    const CameraSpaceVertex ring[9] = {
        MakeCameraSpaceVertex(q.x - s, q.y, q.z, color, 0.0f, 0.5f),
        MakeCameraSpaceVertex(q.x - s, q.y - s, q.z, color, 0.0f, 0.0f),
        MakeCameraSpaceVertex(q.x, q.y - s, q.z, color, 0.5f, 0.0f),
        MakeCameraSpaceVertex(q.x + s, q.y - s, q.z, color, 1.0f, 0.0f),
        MakeCameraSpaceVertex(q.x + s, q.y, q.z, color, 1.0f, 0.5f),
        MakeCameraSpaceVertex(q.x + s, q.y + s, q.z, color, 1.0f, 1.0f),
        MakeCameraSpaceVertex(q.x, q.y + s, q.z, color, 0.5f, 1.0f),
        MakeCameraSpaceVertex(q.x - s, q.y + s, q.z, color, 0.0f, 1.0f),
        MakeCameraSpaceVertex(q.x - s, q.y, q.z, color, 0.0f, 0.5f),
    };
    *out++ = centre;
    // Every second strip triangle has the centre twice and vanishes; the others are centre, ring
    // i, ring i + 1, eight in all. The doubled centres at the ends make the triangles between two
    // halos degenerate as well. 1 + 9 * 2 + 2 = 21 vertices.
    for (const CameraSpaceVertex& vertex : ring)
    {
        *out++ = centre;
        *out++ = vertex;
    }
    *out++ = centre;
    *out++ = centre;
    return out;
}
}

HaloManager::HaloManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Halos(kMemRenderer)
{
}

HaloManager::~HaloManager()
{
    // The render manager may already be gone at this point; if it is there, it must not keep a
    // pointer to a destroyed renderable.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(this);
}

void HaloManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Woken again (after the device is made again), it must still be drawn only once.
    RenderManager& manager = GetRenderManager();
    manager.RemoveCameraRenderable(this);
    manager.AddCameraRenderable(this, kHaloRenderQueue);
}

int HaloManager::AddHalo()
{
    Halo halo;
    halo.position = Vector3f(0.0f, 0.0f, 0.0f);
    halo.color = ColorRGBA32(0, 0, 0, 255);
    halo.size = 1.0f;
    // Appending one more than the last handle keeps the list strictly ascending, which is what
    // makes handles unique. The number of a deleted last entry is handed out again, so a holder
    // has to forget its handle once it has called DeleteHalo.
    halo.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    // A bit mask, not a layer index: 1 is layer 0.
    halo.layers = 1;
    m_Halos.push_back(halo);
    return halo.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layers)
{
    for (Halo& halo : m_Halos)
    {
        if (halo.handle != handle)
            continue;
        halo.position = position;
        halo.color = color;
        halo.size = size;
        halo.layers = layers;
        return;
    }
}

void HaloManager::DeleteHalo(int handle)
{
    for (size_t i = 0; i < m_Halos.size(); ++i)
    {
        if (m_Halos[i].handle == handle)
        {
            // Erasing in place keeps the remaining entries in ascending handle order, which
            // AddHalo needs.
            m_Halos.erase(m_Halos.begin() + i);
            return;
        }
    }
}

void HaloManager::RenderRenderable(const CullResults& cullResults)
{
    if (m_Halos.empty() || cullResults.shaderReplaceData.replacementShader != nullptr)
        return;
    Korva::Material* material = LoadHaloMaterial();
    Shader* shader = material != nullptr ? (Shader*)material->GetShaderPPtr() : nullptr;
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    if (shader == nullptr || camera == nullptr)
        return;
    PROFILER_AUTO(gHaloRenderProfile, nullptr);

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    // Room is reserved for every candidate, since culling is decided later in the loop;
    // ReleaseChunk then states how much was really written.
    const size_t count = std::min(m_Halos.size(), (size_t)kMaxDrawnHalos);
    void* memory = nullptr;
    if (!vbo.GetChunk(kCameraSpaceChannelMask, (unsigned int)(count * kVerticesPerHalo), 0, DynamicVBO::kDrawTriangleStrip, &memory, nullptr) || memory == nullptr)
        return;

    const uint32_t cullingMask = camera->GetCullingMask();
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const bool swizzle = GetGraphicsCaps().needsToSwizzleVertexColors;
    CameraSpaceVertex* out = static_cast<CameraSpaceVertex*>(memory);
    unsigned int drawn = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Halo& halo = m_Halos[i];
        const Vector3f q = worldToCamera.MultiplyPoint3(halo.position);
        // The test below is written as a negation so that a NaN depth is rejected too.
        const float s = halo.size;
        // The whole disc must lie at least its radius in front of the camera.
        if (!(q.z <= -s) || (halo.layers & cullingMask) == 0)
            continue;
        ColorRGBA32 color = FadedHaloColor(halo.color, q.z, s);
        // Swaps a local copy; the stored entry keeps its channel order.
        if (swizzle)
            std::swap(color.r, color.b);
        out = WriteHalo(out, q, s, color);
        ++drawn;
    }
    // The chunk is released even when no halo passed the tests, with a vertex count of 0.
    vbo.ReleaseChunk(drawn * kVerticesPerHalo, 0);

    CameraSpaceScope cameraSpace;
    // A null result means the pass could not be set, and the filled chunk is then not drawn.
    const ChannelAssigns* channels = material->SetPassWithShader(0, *shader, 0);
    if (channels != nullptr)
        SubmitCameraSpaceChunk(*channels);
}

HaloManager* GetHaloManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kHaloManager);
    return manager != nullptr ? ClassTestedCast<HaloManager>(manager) : nullptr;
}

Korva::Material* LoadHaloMaterial()
{
    if (Korva::Material* material = gHaloMaterial)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(KorvaStr("Hidden/Internal-Halo")) : nullptr;
    // Nothing is cached on failure, so the next call looks for the shader again.
    if (shader == nullptr)
        return nullptr;
    Korva::Material* material = Korva::Material::CreateMaterial(*shader, 13);
    gHaloMaterial = material;
    return material;
}

IMPLEMENT_CLASS(HaloManager)
IMPLEMENT_OBJECT_SERIALIZE(HaloManager)

IMPLEMENT_REGISTER_CLASS(HaloManager, nullptr, nullptr, nullptr)
