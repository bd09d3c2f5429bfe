// SpriteRenderer's registration and factory.
#include "Runtime/Filters/SpriteRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/RendererAnimationBinding.h"
#include "Runtime/Graphics/Sprite.h"

SpriteRenderer::SpriteRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererSprite, label, mode)
{
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    if (sprite == m_Sprite)
        return;
    m_Sprite = sprite;
    BoundsChanged();
}

void SpriteRenderer::InitializeClass()
{
    InitializeSpriteRendererAnimationBindingInterface();
}

void SpriteRenderer::CleanupClass()
{
    CleanupSpriteRendererAnimationBindingInterface();
}

IMPLEMENT_CLASS(SpriteRenderer)
IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)

IMPLEMENT_REGISTER_CLASS(SpriteRenderer, &SpriteRenderer::InitializeClass, nullptr, &SpriteRenderer::CleanupClass)
