// Material's registration and factory.
#include "Runtime/Shaders/Material.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Material::Material(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(Material)
IMPLEMENT_OBJECT_SERIALIZE(Material)

IMPLEMENT_REGISTER_CLASS(Material, nullptr, nullptr, nullptr)
