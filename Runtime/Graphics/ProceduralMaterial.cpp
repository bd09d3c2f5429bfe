// ProceduralMaterial's registration, factory and copying.
#include "Runtime/Graphics/ProceduralMaterial.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Shader.h"

ProceduralMaterial::ProceduralMaterial(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

ProceduralMaterial* ProceduralMaterial::Clone() const
{
    // No procedural data is kept yet: the copy is a new procedural material.
    return CreateObjectFromCode<ProceduralMaterial>(kAwakeCreatedOrInstantiated, MemLabelId(kMemBaseObjectId));
}

IMPLEMENT_CLASS(ProceduralMaterial)
IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)

IMPLEMENT_REGISTER_CLASS(ProceduralMaterial, nullptr, nullptr, nullptr)
