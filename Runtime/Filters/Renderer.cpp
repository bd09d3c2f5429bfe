// Renderer's registration and factory.
#include "Runtime/Filters/Renderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Renderer::Renderer(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Renderer::InitializeClass()
{
}

void Renderer::PostInitializeClass()
{
}

void Renderer::CleanupClass()
{
}

IMPLEMENT_ABSTRACT_CLASS(Renderer)
IMPLEMENT_OBJECT_SERIALIZE(Renderer)

IMPLEMENT_REGISTER_CLASS(Renderer, &Renderer::InitializeClass, &Renderer::PostInitializeClass, &Renderer::CleanupClass)
