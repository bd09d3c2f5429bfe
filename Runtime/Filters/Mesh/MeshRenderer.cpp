// MeshRenderer's registration and factory.
#include "Runtime/Filters/Mesh/MeshRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererMesh, label, mode)
{
}

void MeshRenderer::InitializeClass()
{
}

IMPLEMENT_CLASS(MeshRenderer)
IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)

IMPLEMENT_REGISTER_CLASS(MeshRenderer, &MeshRenderer::InitializeClass, nullptr, nullptr)
