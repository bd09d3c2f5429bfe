// Renderer's registration and factory, and its lightmap index.
#include "Runtime/Filters/Renderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Utilities/LogAssert.h"

Renderer::Renderer(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_LightmapIndex(kLightmapIndexNone)
    , m_LastLightProbeTetIndex(-1)
{
}

void Renderer::SetLightmapIndexInt(int index)
{
    if (index == -1)
    {
        m_LightmapIndex = kLightmapIndexNone;
        return;
    }
    if (index < 0 || index > kLightmapIndexNone)
    {
        ErrorString("Lightmap index must be less than 256");
        m_LightmapIndex = kLightmapIndexNone;
        return;
    }
    m_LightmapIndex = (uint8_t)index;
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
