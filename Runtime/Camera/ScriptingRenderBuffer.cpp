// The check of script render buffers against the render textures they claim to belong to.
#include "Runtime/Camera/ScriptingRenderBuffer.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/RenderTexture.h"

bool ResolveScriptingRenderBuffer(const ScriptingRenderBuffer& buffer, RenderBufferRole role, RenderTexture*& texture)
{
    // Cleared first, so that each refusal below leaves the caller with null.
    texture = nullptr;
    if (buffer.renderTextureInstanceID == 0)
        return buffer.surface == nullptr;
    // Refused before the comparisons, where a null pointer would match a texture's empty surface
    // handle.
    if (buffer.surface == nullptr)
        return false;
    // The texture is found through the ID alone; the script's pointer is only compared, never
    // followed.
    RenderTexture* owner = dynamic_instanceID_cast<RenderTexture*>(buffer.renderTextureInstanceID);
    if (owner == nullptr)
        return false;
    // A depth surface passed as kColor fails here even when the texture owns it.
    const bool ownSurface = role == RenderBufferRole::kColor
        ? buffer.surface == owner->GetColorSurfaceHandle().object || buffer.surface == owner->GetResolvedColorSurfaceHandle().object
        : buffer.surface == owner->GetDepthSurfaceHandle().object;
    if (!ownSurface)
        return false;
    texture = owner;
    return true;
}
