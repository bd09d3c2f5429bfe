// ProceduralMaterial's registration and factory.
#include "Runtime/Graphics/ProceduralMaterial.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

ProceduralMaterial::ProceduralMaterial(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(ProceduralMaterial)
IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)

IMPLEMENT_REGISTER_CLASS(ProceduralMaterial, nullptr, nullptr, nullptr)
