// GUILayer: the set of GUI elements, drawing them by depth for a camera and hit-testing them.
#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include <algorithm>
#include <limits>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Profiler/Profiler.h"

// Draws the GUI elements for a camera and finds the one under a screen point, both by walking one
// static set that elements join and leave through queued changes. Drawing applies the queue, sorts
// by depth and filters by the camera's culling mask; hit testing applies nothing and sorts
// nothing, but keeps the deepest match. InitializeClass has to create the set before either can
// find an element.
PROFILER_INFORMATION(gGUILayerProfile, "Camera.GUILayer", kProfilerRender);

GUILayer::GUIElements* GUILayer::ms_GUIElements = nullptr;

namespace
{
// The layer 2 elements ("Ignore Raycast") are drawn but never hit.
const uint32_t kIgnoreRaycastLayerBit = 1u << 2;

float GetGUIElementDepth(GUIElement& element)
{
    Korva::GameObject* gameObject = element.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
    // An element without a game object or Transform sorts and hits as if at depth 0.
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

bool IsInLayerMask(GUIElement& element, uint32_t mask)
{
    const Korva::GameObject* gameObject = element.GetGameObjectPtr();
    // An element without a game object is in no mask, so it is neither drawn nor hit.
    return gameObject != nullptr && (mask & (uint32_t)gameObject->GetLayerMask()) != 0;
}

struct ElementAtDepth
{
    GUIElement* element;
    float depth;
};
}

GUILayer::GUILayer(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void GUILayer::InitializeClass()
{
    ms_GUIElements = KORVA_NEW(GUIElements, kMemRenderer)();
}

void GUILayer::CleanupClass()
{
    KORVA_DELETE(ms_GUIElements, kMemRenderer);
    // The null pointer turns an element's later RemoveFromManager, and later drawing and hit
    // tests, into no-ops.
    ms_GUIElements = nullptr;
}

void GUILayer::RenderGUILayer()
{
    PROFILER_AUTO(gGUILayerProfile, this);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("Camera.GUILayer");
    Korva::GameObject* gameObject = GetGameObjectPtr();
    Camera* camera = gameObject != nullptr ? gameObject->GetComponentT<Camera>() : nullptr;
    // This comes before the camera check, so queued changes are applied even when this layer has
    // no camera to draw for.
    if (ms_GUIElements != nullptr)
        ms_GUIElements->apply_delayed();
    if (camera != nullptr && ms_GUIElements != nullptr && !ms_GUIElements->empty())
    {
        // An element that no longer resolves has not told the set it is gone: it is skipped.
        dynamic_array<ElementAtDepth> elements(kMemTempAlloc);
        elements.reserve(ms_GUIElements->size());
        for (const PPtr<GUIElement>& reference : *ms_GUIElements)
            if (GUIElement* element = reference)
                elements.push_back(ElementAtDepth { element, GetGUIElementDepth(*element) });
        // Each depth was read once above, so the sort compares fixed keys. std::sort is not
        // stable: elements of equal depth have no guaranteed drawing order.
        std::sort(elements.begin(), elements.end(), [](const ElementAtDepth& a, const ElementAtDepth& b) { return a.depth < b.depth; });
        const uint32_t cullingMask = camera->GetCullingMask();
        const Rectf cameraRect = camera->GetCameraRect(true);
        // The array holds raw pointers, so the elements must stay alive until this loop ends.
        for (const ElementAtDepth& entry : elements)
            if (IsInLayerMask(*entry.element, cullingMask))
                entry.element->RenderGUIElement(cameraRect);
    }
    device.EndProfileEvent();
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPoint)
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    Camera* camera = gameObject != nullptr ? gameObject->GetComponentT<Camera>() : nullptr;
    if (camera == nullptr || ms_GUIElements == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPoint.x, screenPoint.y, camera->GetNear()));
    // Written as a negated range test, so that a NaN coordinate is rejected as well.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    const Rectf cameraRect = camera->GetCameraRect(true);
    const Rectf& window = GetRenderManager().GetWindowRect();
    const Vector2f testPoint(viewport.x * window.width, viewport.y * window.height);
    // A mask of 0xFFFFFFFF becomes 0xFFFFFFFB: clearing bit 2 leaves the other layers as the
    // camera has them.
    const uint32_t mask = camera->GetCullingMask() & ~kIgnoreRaycastLayerBit;

    GUIElement* hit = nullptr;
    // Starting below every finite depth lets an element at a negative depth be hit.
    float hitDepth = -std::numeric_limits<float>::infinity();
    for (const PPtr<GUIElement>& reference : *ms_GUIElements)
    {
        GUIElement* element = reference;
        if (element == nullptr || !IsInLayerMask(*element, mask) || !element->HitTest(testPoint, cameraRect))
            continue;
        const float depth = GetGUIElementDepth(*element);
        // Strictly greater: of equal depths the element met first, the lower instance ID, stays.
        if (depth > hitDepth)
        {
            hit = element;
            hitDepth = depth;
        }
    }
    return hit;
}

IMPLEMENT_CLASS(GUILayer)
IMPLEMENT_OBJECT_SERIALIZE(GUILayer)

IMPLEMENT_REGISTER_CLASS(GUILayer, &GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass)
