// GraphicsSettings's registration, factory and its one query; the class callbacks make and free
// the render manager.
#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Shaders/Shader.h"

GraphicsSettings::GraphicsSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_AlwaysIncludedShaders(MemLabelId(kMemRendererId))
{
}

void GraphicsSettings::Reset()
{
    Super::Reset();
}

// A linear search that compares instance IDs only, without dereferencing the stored references. An
// empty list gives false.
bool GraphicsSettings::IsAlwaysIncludedShader(PPtr<Shader> shader) const
{
    for (const PPtr<Shader>& included : m_AlwaysIncludedShaders)
        if (included.GetInstanceID() == shader.GetInstanceID())
            return true;
    return false;
}

// Looks the manager up in its context slot on each call instead of caching it, so the result
// follows whatever the context holds.
GraphicsSettings* GetGraphicsSettingsPtr()
{
    return ClassTestedCast<GraphicsSettings>(GetManagerPtrFromContext(ManagerContext::kGraphicsSettings));
}

// Passed to the class registration below, as is CleanupClass, so the render manager's lifetime is
// tied to the class and not to an instance of it.
void GraphicsSettings::InitializeClass()
{
    RenderManager::InitializeClass();
}

void GraphicsSettings::CleanupClass()
{
    RenderManager::CleanupClass();
}

IMPLEMENT_CLASS(GraphicsSettings)
IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)

IMPLEMENT_REGISTER_CLASS(GraphicsSettings, &GraphicsSettings::InitializeClass, nullptr, &GraphicsSettings::CleanupClass)
