// Grab passes: the screen copied into a temporary render texture that later passes of the frame
// read as a global texture property. Unnamed grabs copy every time; a named grab copies once per
// frame and every pass of that name reuses the copy.
#include "Runtime/Shaders/ShaderPass.h"

#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/TexEnv.h"

namespace Tintcraft
{
namespace
{
typedef std::pair<int32_t, RenderTexture*> NamedGrab;

// The frame's grabs. The list is made on the first named grab and freed with the frame state,
// so no container outlives the memory manager.
struct GrabState
{
    RenderTexture* unnamed = nullptr;
    dynamic_array<NamedGrab>* named = nullptr;
};
GrabState s_GrabState;

RenderTexture* TakeGrabTexture(int width, int height, bool hdr)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    // An empty camera rectangle has nothing to copy; the pool would size the request by that same
    // rectangle and hand back a texture that can never be filled.
    if (pool == nullptr || width < 1 || height < 1)
        return nullptr;
    return pool->GetTempBuffer(width, height, kDepthFormat24, hdr ? kRTFormatDefaultHDR : kRTFormatDefault, 0, kRTReadWriteDefault, 1);
}

void ForgetGrabs()
{
    s_GrabState.unnamed = nullptr;
    if (s_GrabState.named != nullptr)
        KORVA_DELETE(s_GrabState.named, kMemShader);
}
}

void Pass::ApplyGrabPass()
{
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    if (camera == nullptr)
        return;
    int width;
    int height;
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        width = active->GetWidth();
        height = active->GetHeight();
    }
    else
    {
        const Rectf rect = camera->GetCameraRect(true);
        width = (int)(rect.width + 0.5f);
        height = (int)(rect.height + 0.5f);
    }

    RenderTexture* texture = nullptr;
    bool grab = true;
    if (!m_GrabTextureName.IsValid())
    {
        if (s_GrabState.unnamed != nullptr && GetRenderBufferManagerPtr() != nullptr)
            GetRenderBufferManagerPtr()->ReleaseTempBuffer(s_GrabState.unnamed);
        s_GrabState.unnamed = texture = TakeGrabTexture(width, height, camera->GetUsingHDR());
    }
    else
    {
        NamedGrab* entry = nullptr;
        if (s_GrabState.named != nullptr)
            for (NamedGrab& named : *s_GrabState.named)
                if (named.first == m_GrabTextureName.index && entry == nullptr)
                    entry = &named;
        if (entry != nullptr && entry->second != nullptr)
        {
            texture = entry->second;
            grab = false;
        }
        else
        {
            texture = TakeGrabTexture(width, height, camera->GetUsingHDR());
            // Only textures are listed: a name whose earlier request got none is grabbed afresh,
            // never bound to a texture that was not filled.
            if (texture != nullptr && entry != nullptr)
                entry->second = texture;
            else if (texture != nullptr)
            {
                if (s_GrabState.named == nullptr)
                    s_GrabState.named = KORVA_NEW(dynamic_array<NamedGrab>, kMemShader)(MemLabelId(kMemShaderId));
                s_GrabState.named->push_back(NamedGrab(m_GrabTextureName.index, texture));
            }
        }
    }
    if (texture == nullptr)
        return;
    if (grab)
    {
        int viewport[4];
        RectfToViewport(camera->GetRenderRectangle(), viewport);
        texture->GrabPixels(viewport[0], viewport[1], viewport[2], viewport[3]);
        texture->CorrectVerticalTexelSize(false);
    }

    texture->SetFilterMode(kTexFilterBilinear);
    TexEnv* texEnv = texture->SetGlobalProperty(m_GrabTextureName.IsValid() ? m_GrabTextureName : FastPropertyName("_GrabTexture"));
    if (texEnv == nullptr)
        return;
    // Eye-linear coordinates through the projection land on the grabbed pixels; the vertical sign
    // follows where the device's texture rows start.
    GfxDevice& device = GetGfxDevice();
    const float s = device.GetInvertProjectionMatrix() || device.UsesOpenGLTextureCoords() ? 0.5f : -0.5f;
    const Matrix4x4f toTexture(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, s, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f);
    Matrix4x4f matrix;
    MultiplyMatrices4x4(&toTexture, &camera->GetProjectionMatrix(), &matrix);
    texEnv->SetTextureMatrix(matrix);
    texEnv->SetTexGen(kTexGenEyeLinear);
}

void ClearGrabPassFrameState()
{
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
    {
        pool->ReleaseTempBuffer(s_GrabState.unnamed);
        if (s_GrabState.named != nullptr)
            for (const NamedGrab& named : *s_GrabState.named)
                pool->ReleaseTempBuffer(named.second);
    }
    ForgetGrabs();
}

void Pass::DidClearAllTempRenderTextures()
{
    ForgetGrabs();
}
}
