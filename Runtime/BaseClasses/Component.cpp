// Component's registration and factory.
#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

namespace Korva
{

Component::Component(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

GameObject* Component::GetGameObjectPtr() const
{
    return m_GameObject;
}

IMPLEMENT_CLASS(Component)
IMPLEMENT_OBJECT_SERIALIZE(Component)

} // namespace Korva

void RegisterClass_Component()
{
    RegisterInitializeClassCallback(kComponentClassID, &Korva::Component::RegisterClass, nullptr, nullptr, nullptr);
}
