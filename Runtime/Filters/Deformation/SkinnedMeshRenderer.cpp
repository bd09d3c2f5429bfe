// SkinnedMeshRenderer's registration and factory.
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererSkinnedMesh, label, mode)
{
}

void SkinnedMeshRenderer::InitializeClass()
{
}

void SkinnedMeshRenderer::CleanupClass()
{
}

IMPLEMENT_CLASS(SkinnedMeshRenderer)
IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

IMPLEMENT_REGISTER_CLASS(SkinnedMeshRenderer, &SkinnedMeshRenderer::InitializeClass, nullptr, &SkinnedMeshRenderer::CleanupClass)
