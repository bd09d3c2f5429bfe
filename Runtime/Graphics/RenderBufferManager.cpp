// The temporary render-texture pool. It keeps instance IDs, never pointers, so a texture that
// someone else destroyed resolves to null and is skipped.
#include "Runtime/Graphics/RenderBufferManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The single pool that both accessors return. Its textures move between two containers:
// GetTempBuffer puts a texture among the taken ones, ReleaseTempBuffer moves it to the free list,
// and from there it is either handed out again or destroyed by GarbageCollect.
RenderBufferManager* gRenderBufferManager = nullptr;
ProfilerInformation gCollectTemporaryProfile("RenderTexture.GarbageCollectTemporary", kProfilerRender);

// Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, but 96 & 95 is 64.
// It checks cube sides and sample counts alike, and 1 passes.
bool IsPowerOfTwoPoolSide(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}
}

void RenderBufferManager::InitRenderBufferManager()
{
    if (gRenderBufferManager == nullptr)
        gRenderBufferManager = KORVA_NEW(RenderBufferManager, kMemGfxDevice)();
}

void RenderBufferManager::CleanupRenderBufferManager()
{
    // Deleting the manager frees its containers of IDs, not the textures; destroying those is the
    // work of Cleanup, which has to run before this.
    if (gRenderBufferManager != nullptr)
        KORVA_DELETE(gRenderBufferManager, kMemGfxDevice);
    gRenderBufferManager = nullptr;
}

// The request is first reduced to concrete values, because pooled textures are compared by their
// actual format, size and colour handling. Only then is the free list searched, and a new texture
// is described when nothing matches.
RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat colorFormat, unsigned flags, RenderTextureReadWrite readWrite, int antiAliasing)
{
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    if (colorFormat == kRTFormatDefault)
        colorFormat = device != nullptr ? device->GetDefaultRTFormat() : kRTFormatARGB32;
    // Resolved even when HDR was not asked for, since the sRGB decision below compares against it.
    const RenderTextureFormat defaultHDR = device != nullptr ? device->GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = defaultHDR;

    bool sRGB = readWrite == kRTReadWriteSRGB || (readWrite == kRTReadWriteDefault && GetActiveColorSpace() == 1);
    // The default HDR format switches sRGB off even when the caller asked for it explicitly.
    if (colorFormat == defaultHDR)
        sRGB = false;

    const bool cube = (flags & kTempBufferCubemap) != 0;
    // One side below 1 replaces both: a request for 0 x 256 takes width and height from the
    // camera.
    if (width < 1 || height < 1)
    {
        // The size of the camera now rendering.
        Camera* camera = GetRenderManager().GetCurrentCameraPtr();
        if (cube || camera == nullptr)
            return nullptr;
        int viewport[4];
        RectfToViewport(camera->GetCameraRect(true), viewport);
        width = viewport[2];
        height = viewport[3];
    }
    if (cube && (!IsPowerOfTwoPoolSide(width) || width != height))
        return nullptr;
    // Leaves 1, 2, 4 and 8 samples; 3 or 16 gives null before the pool is touched.
    if (antiAliasing < 1 || antiAliasing > 8 || !IsPowerOfTwoPoolSide(antiAliasing))
        return nullptr;
    const TextureDimension dimension = cube ? kTexDimCUBE : kTexDim2D;
    const bool depthResolve = (flags & kTempBufferDepthResolve) != 0;
    const bool fromScript = (flags & kTempBufferFromScript) != 0;

    for (auto it = m_FreeTextures.begin(); it != m_FreeTextures.end(); ++it)
    {
        // ID 0 can be skipped without a lookup. An entry whose texture was destroyed elsewhere is
        // passed over as well and stays listed until GarbageCollect drops it.
        if (it->second.GetInstanceID() == 0)
            continue;
        RenderTexture* texture = it->second;
        if (texture == nullptr)
            continue;
        // The match is exact, size included, so a free 512 x 512 texture never serves a 256 x 256
        // request.
        if (texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat || texture->GetDimension() != dimension
            || texture->GetSRGBReadWrite() != sRGB || texture->GetAntiAliasing() != antiAliasing || texture->GetDepthResolveTarget() != depthResolve
            || texture->GetWidth() != width || texture->GetHeight() != height)
            continue;
        // The insert reads through the iterator and so comes before the erase that invalidates it;
        // the loop is left by the return below.
        m_TakenTextures.insert(it->second);
        m_FreeTextures.erase(it);
        // Sampler changes made by the previous user must not reach the next one.
        texture->GetSettings().Reset();
        texture->GetSettings().m_WrapMode = 1;
        texture->ApplySettings();
        texture->SetCreatedFromScript(fromScript);
        if (fromScript)
            texture->DiscardContents();
        return texture;
    }

    // Counts created textures only, so a reused one keeps its name.
    ++m_NameCounter;
    RenderTexture* texture = KORVA_NEW_AS_ROOT_NO_POP(RenderTexture, MemLabelId(kMemBaseObjectId))(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    if (texture == nullptr)
        return nullptr;
    // The ID has to exist before the texture enters the pool, whose taken set is ordered by it.
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->SetHideFlags(4);
    texture->SetName(Format("TempBuffer %d", m_NameCounter).c_str());
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(sRGB);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetDepthResolveTarget(depthResolve);
    texture->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    // Closes the allocation root that the NO_POP allocation left open during the setup above.
    pop_allocation_root();
    m_TakenTextures.insert(PPtr<RenderTexture>(texture));
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    auto found = m_TakenTextures.find(PPtr<RenderTexture>(texture));
    // A second release of the same texture ends here too, because the first took it out of the
    // set. Listing it twice as free would hand it to two users.
    if (found == m_TakenTextures.end())
    {
        // The texture travels with the log entry; the message is the one scripts know.
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", texture);
        return;
    }
    m_TakenTextures.erase(found);
    // Appending keeps the longest-waiting entry in front, where the search starts.
    m_FreeTextures.emplace_back(m_FrameCounter, PPtr<RenderTexture>(texture));
}

void RenderBufferManager::GarbageCollect(int framesDelay)
{
    // A frame is one call of this method. With a delay of 2, a texture released at count 10
    // survives counts 11 and 12 and is destroyed at 13, when its age is 3. A stamp ahead of the
    // counter gives a negative age and is dropped as well.
    ++m_FrameCounter;
    for (auto it = m_FreeTextures.begin(); it != m_FreeTextures.end();)
    {
        const int age = m_FrameCounter - it->first;
        if (age <= framesDelay && age >= 0)
        {
            ++it;
            continue;
        }
        PROFILER_AUTO(gCollectTemporaryProfile, nullptr);
        RenderTexture* texture = it->second;
        if (texture != nullptr)
            DestroySingleObject(texture);
        it = m_FreeTextures.erase(it);
    }
}

void RenderBufferManager::Cleanup()
{
    // Taken textures are destroyed too, so pointers their users still hold are invalid afterwards.
    for (const PPtr<RenderTexture>& taken : m_TakenTextures)
    {
        RenderTexture* texture = taken;
        if (texture != nullptr)
            DestroySingleObject(texture);
    }
    m_TakenTextures.clear();
    for (auto& entry : m_FreeTextures)
    {
        RenderTexture* texture = entry.second;
        if (texture != nullptr)
            DestroySingleObject(texture);
    }
    m_FreeTextures.clear();
}

RenderBufferManager& GetRenderBufferManager()
{
    // Valid only between InitRenderBufferManager and CleanupRenderBufferManager; code that may run
    // outside that span has to test GetRenderBufferManagerPtr.
    return *gRenderBufferManager;
}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    return gRenderBufferManager;
}
