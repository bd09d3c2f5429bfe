// RenderSettings's registration and factory, the values lights read and the default spot
// cookie; the class callbacks also start and stop the light manager.
#include "Runtime/Camera/RenderSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceManager.h"

namespace
{
// The built-in default cookie, looked up once; 0 until found.
int gBuiltinSpotCookieID = 0;
}

RenderSettings::RenderSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_AmbientLight(0.2f, 0.2f, 0.2f, 1.0f)
    , m_HaloStrength(0.5f)
    , m_FlareStrength(1.0f)
    , m_FlareFadeSpeed(3.0f)
{
}

void RenderSettings::Reset()
{
    Super::Reset();
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
}

Texture2D* RenderSettings::GetDefaultSpotCookie()
{
    if (Texture2D* cookie = m_SpotCookie)
        return cookie;
    if (gBuiltinSpotCookieID != 0)
    {
        if (Texture2D* builtin = dynamic_instanceID_cast<Texture2D*>(gBuiltinSpotCookieID))
            return builtin;
    }
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    Object* resource = resources != nullptr ? resources->GetResource(kTexture2DClassID, "Soft.psd") : nullptr;
    gBuiltinSpotCookieID = resource != nullptr ? resource->GetInstanceID() : 0;
    return ClassTestedCast<Texture2D>(resource);
}

RenderSettings* GetRenderSettingsPtr()
{
    return ClassTestedCast<RenderSettings>(GetManagerPtrFromContext(ManagerContext::kRenderSettings));
}

void RenderSettings::InitializeClass()
{
    LightManager::InitializeClass();
}

// The built-in halo and attenuation textures exist before any settings wake.
void RenderSettings::PostInitializeClass()
{
    builtintex::GenerateBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
    LightManager::CleanupClass();
}

IMPLEMENT_CLASS(RenderSettings)
IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

IMPLEMENT_REGISTER_CLASS(RenderSettings, &RenderSettings::InitializeClass, &RenderSettings::PostInitializeClass, &RenderSettings::CleanupClass)
