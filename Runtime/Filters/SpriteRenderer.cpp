// SpriteRenderer's registration and factory.
#include "Runtime/Filters/SpriteRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

SpriteRenderer::SpriteRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererSprite, label, mode)
{
}

void SpriteRenderer::InitializeClass()
{
}

void SpriteRenderer::CleanupClass()
{
}

IMPLEMENT_CLASS(SpriteRenderer)
IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)

IMPLEMENT_REGISTER_CLASS(SpriteRenderer, &SpriteRenderer::InitializeClass, nullptr, &SpriteRenderer::CleanupClass)
