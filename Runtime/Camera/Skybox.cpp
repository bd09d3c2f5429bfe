// Skybox's registration and factory.
#include "Runtime/Camera/Skybox.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Skybox::Skybox(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(Skybox)
IMPLEMENT_OBJECT_SERIALIZE(Skybox)

IMPLEMENT_REGISTER_CLASS(Skybox, nullptr, nullptr, nullptr)
