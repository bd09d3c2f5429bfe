// The flare layer: the camera it registers with the flare manager.
#include "Runtime/Camera/FlareLayer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/FlareManager.h"

// Ties the enabled state of a behaviour to the flare manager's table of cameras: adding registers
// the camera on the same game object, and removing looks that camera up again and drops its entry.
FlareLayer::FlareLayer(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

Camera* FlareLayer::GetOwnCamera() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Camera>() : nullptr;
}

void FlareLayer::AddToManager()
{
    // Adding resets the camera's visibilities, so flares fade in from 0 again.
    FlareManager::Get().AddCamera(GetOwnCamera());
}

void FlareLayer::RemoveFromManager()
{
    FlareManager::Get().RemoveCamera(GetOwnCamera());
}

IMPLEMENT_CLASS(FlareLayer)
IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)

IMPLEMENT_REGISTER_CLASS(FlareLayer, nullptr, nullptr, nullptr)
