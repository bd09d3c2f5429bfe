// InputManager's registration and factory.
#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void InputManager::InitializeClass()
{
}

void InputManager::CleanupClass()
{
}

IMPLEMENT_CLASS(InputManager)
IMPLEMENT_OBJECT_SERIALIZE(InputManager)

IMPLEMENT_REGISTER_CLASS(InputManager, &InputManager::InitializeClass, nullptr, &InputManager::CleanupClass)
