// The halo component: its defaults and its entry in the scene's halo manager.
#include "Runtime/Camera/Halo.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
// Message handlers get an untyped receiver; this one turns it back into the Halo it was registered
// for.
void HaloTransformChanged(void* receiver, int, MessageData&)
{
    Korva::MessageReceiver<Halo>(receiver).TransformChanged();
}
}

Halo::Halo(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Color(128, 128, 128, 255)
    , m_Size(5.0f)
    , m_Handle(0)
{
}

// Changes the fields only: an entry already in the manager shows the defaults after the next
// UpdateEntry.
void Halo::Reset()
{
    Super::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A halo loaded from disk is skipped, since AddToManager fills its entry. Other awakes, such
    // as after an edit, push the changed colour and size into the existing entry.
    if ((mode & kAwakeLoadedFromDisk) == 0 && m_Handle != 0)
        UpdateEntry();
    // The first camera to draw halos finds the material ready.
    LoadHaloMaterial();
}

void Halo::AddToManager()
{
    HaloManager* halos = GetHaloManagerPtr();
    if (halos == nullptr)
        return;
    // The handle must be stored before UpdateEntry, which passes it on. Adding twice without a
    // removal between would overwrite the first handle and leave its entry behind.
    m_Handle = halos->AddHalo();
    UpdateEntry();
}

void Halo::RemoveFromManager()
{
    if (m_Handle == 0)
        return;
    if (HaloManager* halos = GetHaloManagerPtr())
        halos->DeleteHalo(m_Handle);
    // Cleared even when the manager is already gone, so a second removal does nothing.
    m_Handle = 0;
}

void Halo::TransformChanged()
{
    // The message can also arrive while the halo is not registered and has no entry to move.
    if (m_Handle != 0)
        UpdateEntry();
}

void Halo::UpdateEntry()
{
    HaloManager* halos = GetHaloManagerPtr();
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (halos == nullptr || gameObject == nullptr)
        return;
    Transform* transform = gameObject->GetComponentT<Transform>();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    // Writes the whole entry at once, so any single change goes through here.
    halos->UpdateHalo(m_Handle, position, m_Color, m_Size, (uint32_t)gameObject->GetLayerMask());
}

void Halo::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kHaloClassID, kTransformChanged, &HaloTransformChanged, kMessageParamInt);
}

void Halo::CleanupClass()
{
}

IMPLEMENT_CLASS(Halo)
IMPLEMENT_OBJECT_SERIALIZE(Halo)

IMPLEMENT_REGISTER_CLASS(Halo, &Halo::InitializeClass, nullptr, &Halo::CleanupClass)
