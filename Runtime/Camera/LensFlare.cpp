// The lens flare component: its defaults and the flare manager slot it keeps current.
#include "Runtime/Camera/LensFlare.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
// Not hidden by the ignore-raycast and transparent-effects layers.
const uint32_t kDefaultIgnoreLayers = 6;

// Bridges the message system's untyped callback to the component: the receiver arrives as a plain
// pointer, and the int and message data go unused because TransformChanged reads the transform
// itself.
void LensFlareTransformChanged(void* receiver, int, MessageData&)
{
    Korva::MessageReceiver<LensFlare>(receiver).TransformChanged();
}
}

LensFlare::LensFlare(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Color(1.0f, 1.0f, 1.0f, 0.0f)
    , m_Brightness(1.0f)
    , m_FadeSpeed(3.0f)
    , m_IgnoreLayers(kDefaultIgnoreLayers)
    , m_Handle(-1)
    , m_Directional(false)
{
}

// Restores the constructor's values but leaves m_Handle alone: it names a slot the manager may
// still hold, and overwriting it would leave RemoveFromManager nothing to free.
void LensFlare::Reset()
{
    Super::Reset();
    m_Flare = nullptr;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    m_IgnoreLayers.m_Bits = kDefaultIgnoreLayers;
    m_Directional = false;
}

void LensFlare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // With the disk flag set nothing is pushed here; AddToManager sends the values once a slot
    // exists. In other modes an already registered flare must pass on its changed fields.
    if ((mode & kAwakeLoadedFromDisk) == 0 && m_Handle != -1)
        UpdateFlare();
}

void LensFlare::AddToManager()
{
    // The slot has to exist first, because UpdateFlare addresses the manager through m_Handle.
    m_Handle = FlareManager::Get().AddFlare();
    UpdateFlare();
}

void LensFlare::RemoveFromManager()
{
    // Makes a repeated removal harmless: the first call sets the handle to -1, so a second returns
    // here.
    if (m_Handle == -1)
        return;
    FlareManager::Get().DeleteFlare(m_Handle);
    m_Handle = -1;
}

void LensFlare::TransformChanged()
{
    if (m_Handle != -1)
        UpdateFlare();
}

Flare* LensFlare::GetFlare() const
{
    return m_Flare;
}

void LensFlare::SetFlare(Flare* flare)
{
    // Stored even while unregistered; AddToManager pushes the value later. The other setters here
    // follow the same pattern.
    m_Flare = flare;
    if (m_Handle != -1)
        UpdateFlare();
}

void LensFlare::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    if (m_Handle != -1)
        UpdateFlare();
}

void LensFlare::SetBrightness(float brightness)
{
    m_Brightness = brightness;
    if (m_Handle != -1)
        UpdateFlare();
}

void LensFlare::SetFadeSpeed(float fadeSpeed)
{
    m_FadeSpeed = fadeSpeed;
    if (m_Handle != -1)
        UpdateFlare();
}

void LensFlare::UpdateFlare()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
    Vector3f position = Vector3f::zero;
    // A directional flare passes a direction in the position argument, so m_Directional must go
    // along for the manager to tell the two apart. Without a transform the zero vector stays.
    if (transform != nullptr)
        position = m_Directional ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : transform->GetPosition();
    const uint32_t layerMask = gameObject != nullptr ? (uint32_t)gameObject->GetLayerMask() : 1u;
    FlareManager::Get().UpdateFlare(m_Handle, GetFlare(), position, m_Directional, m_Brightness, m_Color, m_FadeSpeed, layerMask, m_IgnoreLayers.m_Bits);
}

void LensFlare::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kLensFlareClassID, kTransformChanged, &LensFlareTransformChanged, kMessageParamInt);
}

void LensFlare::CleanupClass()
{
}

IMPLEMENT_CLASS(LensFlare)
IMPLEMENT_OBJECT_SERIALIZE(LensFlare)

IMPLEMENT_REGISTER_CLASS(LensFlare, &LensFlare::InitializeClass, nullptr, &LensFlare::CleanupClass)
