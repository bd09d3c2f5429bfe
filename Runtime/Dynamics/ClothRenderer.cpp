// ClothRenderer's registration and factory.
#include "Runtime/Dynamics/ClothRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

ClothRenderer::ClothRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererCloth, label, mode)
{
}

IMPLEMENT_CLASS(ClothRenderer)
IMPLEMENT_OBJECT_SERIALIZE(ClothRenderer)

IMPLEMENT_REGISTER_CLASS(ClothRenderer, nullptr, nullptr, nullptr)
