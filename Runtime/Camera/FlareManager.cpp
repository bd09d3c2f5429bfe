// The flare source registry: slot allocation, the per-camera fade towards what each camera sees
// (one raycast per on-screen source), and the drawing of every visible source's flare.
#include "Runtime/Camera/FlareManager.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSpaceEffect.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

namespace
{
// Holds the slot array and, for each registered camera, an array of visibilities indexed by the
// same handle; the two must grow together. Sources write their slots through handles. RenderFlares
// first calls Update, which moves the current camera's visibilities one time step towards 0 or 1,
// then draws the used slots whose visibility is above 0. Both work on the render manager's current
// camera, which must have gone through AddCamera first. The material is looked up on the way
// through Get, and without it nothing is faded or drawn by RenderFlares.
FlareManager* gFlareManager = nullptr;
// Made once its shader exists; a PPtr, so that a material destroyed with its shader reads as gone.
PPtr<Korva::Material> gFlareMaterial;

// Directional sources are hidden only by colliders this near.
const float kDirectionalRayLength = 10000.0f;

Korva::Material* FindOrCreateFlareMaterial()
{
    if (Korva::Material* material = gFlareMaterial)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(KorvaStr("Hidden/Internal-Flare")) : nullptr;
    // A shader that cannot be found yet is no error: nothing is cached, so the next call looks
    // again.
    if (shader == nullptr)
        return nullptr;
    Korva::Material* material = Korva::Material::CreateMaterial(*shader, 13);
    gFlareMaterial = material;
    return material;
}

// Whether a collider on the mask lies on the ray; without a physics module nothing does.
bool IsHidden(const Vector3f& origin, const Vector3f& direction, float length, uint32_t mask)
{
    IRaycast* raycast = GetRaycastInterface();
    // Callers pass unnormalised directions. A zero one, such as a source exactly at the camera,
    // has no ray to cast and counts as not hidden, which also avoids a division by zero.
    const float directionLength = Magnitude(direction);
    if (raycast == nullptr || directionLength <= 0.0f)
        return false;
    HitInfo hit;
    return raycast->Raycast(Ray(origin, direction / directionLength), length, (int)mask, hit);
}

// 1 while the camera sees the source, else 0. A source on the viewport's edge is off screen.
float TargetVisibility(const Camera& camera, const FlareManager::FlareEntry& entry)
{
    const Vector3f cameraPosition = camera.GetPosition();
    Vector3f screen;
    if (entry.directional)
    {
        // Infinitely far: the far plane does not hide it.
        screen = camera.WorldToViewportPoint(cameraPosition + entry.position);
    }
    else
    {
        screen = camera.WorldToViewportPoint(entry.position);
        // Zeroing the point puts x and y on the viewport's edge, which the strict test below
        // rejects. With the far plane at 100, depths 100 and 150 are both unseen.
        if (screen.z >= camera.GetFar())
            screen = Vector3f::zero;
    }
    // Negating the whole condition makes a NaN coordinate count as off screen too.
    if (!(screen.x > 0.0f && screen.x < 1.0f && screen.y > 0.0f && screen.y < 1.0f))
        return 0.0f;
    // An ignore mask of 6 (layers 1 and 2) leaves all the other layers able to hide the source.
    const uint32_t occluders = ~entry.ignoreMask;
    if (entry.directional)
        return IsHidden(cameraPosition, -entry.position, kDirectionalRayLength, occluders) ? 0.0f : 1.0f;
    // The ray ends at the source, so colliders behind it do not count.
    const Vector3f toSource = entry.position - cameraPosition;
    return IsHidden(cameraPosition, toSource, Magnitude(toSource), occluders) ? 0.0f : 1.0f;
}
}

FlareManager::FlareManager()
    : m_Flares(kMemRenderer)
{
}

FlareManager& FlareManager::Get()
{
    // Runs on every call, not just the first, so the material appears even when its shader arrives
    // after the manager was made.
    FindOrCreateFlareMaterial();
    if (gFlareManager == nullptr)
        gFlareManager = KORVA_NEW(FlareManager, kMemRenderer)();
    return *gFlareManager;
}

int FlareManager::AddFlare()
{
    // The lowest free slot wins. Its other fields keep the former owner's values until
    // UpdateFlare, but the visibilities are zeroed so that a new source does not begin half faded
    // in.
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (!m_Flares[i].used)
        {
            m_Flares[i].used = true;
            for (CameraVisibilities::value_type& camera : m_Cameras)
                camera.second[i] = 0.0f;
            return (int)i;
        }
    }
    FlareEntry entry;
    entry.color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    entry.position = Vector3f(0.0f, 0.0f, 0.0f);
    entry.flare = 0;
    // With both masks full, layerMask & ~ignoreMask is 0, so Update passes over the slot until
    // UpdateFlare stores its real masks.
    entry.layerMask = 0xFFFFFFFFu;
    entry.ignoreMask = 0xFFFFFFFFu;
    entry.brightness = 0.0f;
    entry.fadeSpeed = 3.0f;
    entry.directional = false;
    entry.used = true;
    m_Flares.push_back(entry);
    // Update indexes the visibilities by slot number, so every camera's array must gain an entry
    // with the new slot.
    for (CameraVisibilities::value_type& camera : m_Cameras)
        camera.second.push_back(0.0f);
    return (int)m_Flares.size() - 1;
}

void FlareManager::UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness, const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask, uint32_t ignoreMask)
{
    if (handle < 0 || (size_t)handle >= m_Flares.size())
        return;
    FlareEntry& entry = m_Flares[(size_t)handle];
    entry.color = color;
    entry.position = position;
    // Stored as an ID and resolved again at each draw, so the slot holds no pointer to the asset.
    entry.flare = flare != nullptr ? flare->GetInstanceID() : 0;
    entry.layerMask = layerMask;
    entry.ignoreMask = ignoreMask;
    entry.brightness = brightness;
    entry.fadeSpeed = fadeSpeed;
    entry.directional = directional;
}

void FlareManager::DeleteFlare(int handle)
{
    if (handle >= 0 && (size_t)handle < m_Flares.size())
        m_Flares[(size_t)handle].used = false;
}

void FlareManager::AddCamera(const Camera* camera)
{
    CameraVisibilities::iterator found = m_Cameras.find(camera);
    if (found == m_Cameras.end())
        found = m_Cameras.insert(std::make_pair(camera, Visibilities(kMemRenderer))).first;
    found->second.resize_initialized(m_Flares.size(), 0.0f);
    // The resize sets only the entries it adds; the fill also hides the old ones of a camera that
    // was registered before.
    std::fill(found->second.begin(), found->second.end(), 0.0f);
}

void FlareManager::RemoveCamera(const Camera* camera)
{
    // Erasing by key does nothing for a camera that has no entry.
    m_Cameras.erase(camera);
}

const FlareManager::Visibilities* FlareManager::GetVisibilities(const Camera* camera) const
{
    CameraVisibilities::const_iterator found = m_Cameras.find(camera);
    return found != m_Cameras.end() ? &found->second : nullptr;
}

void FlareManager::Update()
{
    const Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    CameraVisibilities::iterator found = m_Cameras.find(camera);
    if (camera == nullptr || found == m_Cameras.end() || m_Flares.empty())
        return;
    Visibilities& visibilities = found->second;
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        // A source on a layer it ignores itself is never tested: it keeps its visibility.
        if (!entry.used || (entry.layerMask & ~entry.ignoreMask) == 0)
            continue;
        // Fading out takes twice as long as fading in. Speed 3 with a step of 0.1 s adds 0.3 or
        // takes away 0.15, and the clamps below stop 0.9 + 0.3 at 1.
        const float fadeIn = entry.fadeSpeed * deltaTime;
        const float fadeOut = 0.5f * fadeIn;
        const float target = TargetVisibility(*camera, entry);
        float& visibility = visibilities[i];
        if (target > visibility)
            visibility = std::min(1.0f, visibility + fadeIn);
        else if (target < visibility)
            visibility = std::max(0.0f, visibility - fadeOut);
    }
}

void FlareManager::RenderFlares()
{
    Korva::Material* material = gFlareMaterial;
    Shader* shader = material != nullptr ? (Shader*)material->GetShaderPPtr() : nullptr;
    const Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    if (shader == nullptr || camera == nullptr)
        return;
    const float nearPlane = camera->GetNear();
    Update();

    // Flare::Render emits points that are already in camera space, so the draws run inside this
    // scope. Its destructor ends it on the early return as well.
    CameraSpaceScope cameraSpace;
    const Visibilities* visibilities = GetVisibilities(camera);
    if (visibilities == nullptr)
        return;
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const Texture* boundTexture = nullptr;
    const ChannelAssigns* channels = nullptr;
    for (size_t i = 0; i < m_Flares.size() && i < visibilities->size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        const float visibility = (*visibilities)[i];
        if (!entry.used || !(visibility > 0.0f))
            continue;
        Flare* flare = PPtr<Flare>(entry.flare);
        Texture* texture = flare != nullptr ? flare->GetTexture() : nullptr;
        if (texture == nullptr)
            continue;
        // A directional source has no place of its own, so it is drawn against its facing
        // direction, two near-plane distances away for a unit vector. Sizes follow depth, so this
        // closeness does not enlarge the flare.
        const Vector3f point = entry.directional ? worldToCamera.MultiplyVector3(entry.position * (-2.0f * nearPlane)) : worldToCamera.MultiplyPoint3(entry.position);
        // The texture is set before the pass so that the pass set-up sees it. Only a change from
        // the last drawn slot triggers this: textures A, A, B need two set-ups, but A, B, A need
        // three.
        if (texture != boundTexture)
        {
            if (Tintcraft::g_GlobalProperties != nullptr)
                Tintcraft::g_GlobalProperties->SetTexture(Tintcraft::FastPropertyName("_FlareTexture"), texture);
            channels = material->SetPassWithShader(0, *shader, 0);
            boundTexture = texture;
        }
        // Null channels mean the pass could not be set, so sources with this texture are skipped.
        if (channels != nullptr)
            flare->Render(point, visibility * entry.brightness, entry.color, *channels);
    }
}
