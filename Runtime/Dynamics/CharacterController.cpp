// CharacterController's registration and factory.
#include "Runtime/Dynamics/CharacterController.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

CharacterController::CharacterController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void CharacterController::InitializeClass()
{
}

void CharacterController::CleanupClass()
{
}

IMPLEMENT_CLASS(CharacterController)
IMPLEMENT_OBJECT_SERIALIZE(CharacterController)

IMPLEMENT_REGISTER_CLASS(CharacterController, &CharacterController::InitializeClass, nullptr, &CharacterController::CleanupClass)
