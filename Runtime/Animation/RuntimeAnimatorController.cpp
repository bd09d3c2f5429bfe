// RuntimeAnimatorController's registration and factory.
#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_ABSTRACT_CLASS(RuntimeAnimatorController)
IMPLEMENT_OBJECT_SERIALIZE(RuntimeAnimatorController)

IMPLEMENT_REGISTER_CLASS(RuntimeAnimatorController, nullptr, nullptr, nullptr)
