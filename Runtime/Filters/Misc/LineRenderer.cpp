// LineRenderer's registration and factory.
#include "Runtime/Filters/Misc/LineRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

LineRenderer::LineRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererLine, label, mode)
{
}

void LineRenderer::InitializeClass()
{
}

IMPLEMENT_CLASS(LineRenderer)
IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)

IMPLEMENT_REGISTER_CLASS(LineRenderer, &LineRenderer::InitializeClass, nullptr, nullptr)
