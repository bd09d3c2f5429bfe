// TrailRenderer's registration and factory.
#include "Runtime/Filters/Misc/TrailRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

TrailRenderer::TrailRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererTrail, label, mode)
{
}

void TrailRenderer::InitializeClass()
{
}

IMPLEMENT_CLASS(TrailRenderer)
IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

IMPLEMENT_REGISTER_CLASS(TrailRenderer, &TrailRenderer::InitializeClass, nullptr, nullptr)
