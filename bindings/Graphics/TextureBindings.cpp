// The internal calls of the script texture classes: the size of any texture, and the size and
// the temporary pool of render textures. Each checks that it runs on the main thread; a missing
// texture raises the empty null reference, except where ReleaseTemporary says otherwise.
#include "bindings/Graphics/TextureBindings.h"

#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
int Texture_CUSTOM_Internal_GetWidth(ReadOnlyScriptingObjectOfType<Texture> t)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetWidth");
    return t->GetDataWidth();
}

int Texture_CUSTOM_Internal_GetHeight(ReadOnlyScriptingObjectOfType<Texture> t)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetHeight");
    return t->GetDataHeight();
}

ScriptingObjectPtr RenderTexture_CUSTOM_GetTemporary(int width, int height, int depthBuffer, int format, int readWrite, int antiAliasing)
{
    SCRIPTINGAPI_THREAD_CHECK("GetTemporary");
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    const DepthBufferFormat depthFormat = depthBuffer <= 0 ? kDepthFormatNone : depthBuffer <= 16 ? kDepthFormat16 : kDepthFormat24;
    RenderTexture* texture = pool->GetTempBuffer(width, height, depthFormat, (RenderTextureFormat)format, kTempBufferFromScript,
        (RenderTextureReadWrite)readWrite, antiAliasing);
    return Scripting::ScriptingWrapperFor(texture);
}

// Null and destroyed textures are ignored; the pool logs one that it did not hand out.
void RenderTexture_CUSTOM_ReleaseTemporary(ReadOnlyScriptingObjectOfType<RenderTexture> temp)
{
    SCRIPTINGAPI_THREAD_CHECK("ReleaseTemporary");
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(temp.GetPtr());
}

int RenderTexture_CUSTOM_Internal_GetWidth(ReadOnlyScriptingObjectOfType<RenderTexture> rt)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetWidth");
    return rt->GetWidth();
}

int RenderTexture_CUSTOM_Internal_GetHeight(ReadOnlyScriptingObjectOfType<RenderTexture> rt)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetHeight");
    return rt->GetHeight();
}

const char* const s_TextureBindings_IcallNames[] = {
    "KorvaEngine.Texture::Internal_GetWidth",
    "KorvaEngine.Texture::Internal_GetHeight",
    "KorvaEngine.RenderTexture::GetTemporary",
    "KorvaEngine.RenderTexture::ReleaseTemporary",
    "KorvaEngine.RenderTexture::Internal_GetWidth",
    "KorvaEngine.RenderTexture::Internal_GetHeight",
};

const void* const s_TextureBindings_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Texture_CUSTOM_Internal_GetWidth),
    reinterpret_cast<const void*>(&Texture_CUSTOM_Internal_GetHeight),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_GetTemporary),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_ReleaseTemporary),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_Internal_GetWidth),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_Internal_GetHeight),
};
}

void ExportTextureBindings()
{
    AddInternalCalls(s_TextureBindings_IcallNames, s_TextureBindings_IcallFuncs);
}
