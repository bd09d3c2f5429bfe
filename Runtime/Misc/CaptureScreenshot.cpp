// Screenshots: one pending request (the latest replaces an earlier one), taken by the player loop
// after the frame is rendered and before it is presented, and written as an RGB PNG. A super-size
// shot renders the on-screen cameras n x n times with sub-pixel offsets and interleaves the passes.
#include "Runtime/Misc/CaptureScreenshot.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Empty when nothing is pending.
std::string gCaptureScreenshotPath;
int s_CaptureSuperSize = 0;

// A factor above 16 would need an image of 4 * width * height * 256 bytes or more.
const int kMaxCaptureSuperSize = 16;

struct SavedCameraData
{
    int instanceID;
    Rectf normalizedViewport;
    // A projection a script set stays the base of the offsets and comes back afterwards.
    bool implicitProjection;
    Matrix4x4f projection;
};

struct SavedTextureData
{
    int instanceID;
    float mipMapBias;
};

// A tightly packed RGBA32 buffer, or null when its size does not fit the image rows or the memory
// cannot be had; sizes are worked out in 64 bits, as 4 * width * height * n^2 passes 32 bits for
// ordinary windows at large factors.
uint8_t* AllocateScreenshotPixels(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0 || width * 4 > INT_MAX || height > INT_MAX)
        return nullptr;
    const uint64_t bytes = (uint64_t)width * 4u * (uint64_t)height;
    if (bytes > (uint64_t)SIZE_MAX)
        return nullptr;
    return (uint8_t*)malloc_internal((size_t)bytes, kDefaultMemoryAlignment, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void FreeScreenshotPixels(uint8_t* pixels)
{
    if (pixels != nullptr)
        KORVA_FREE(kMemTexture, pixels);
}

// Offsets every saved camera's projection by (dx, dy) pixels. Both forms move the picture by the
// same amount: the perspective one through the z column, the orthographic one through translation.
void OffsetCameraProjections(const dynamic_array<SavedCameraData>& cameras, float dx, float dy)
{
    for (const SavedCameraData& saved : cameras)
    {
        Camera* camera = PPtr<Camera>(saved.instanceID);
        if (camera == nullptr)
            continue;
        Matrix4x4f projection = saved.projection;
        if (saved.implicitProjection)
        {
            camera->ResetProjectionMatrix();
            projection = camera->GetProjectionMatrix();
        }
        const Rectf rect = camera->GetCameraRect(true);
        const float halfWidth = rect.width * 0.5f;
        const float halfHeight = rect.height * 0.5f;
        if (halfWidth <= 0.0f || halfHeight <= 0.0f)
            continue;
        float* m = projection.GetPtr();
        if (camera->GetOrthographic())
        {
            m[12] -= dx / halfWidth;
            m[13] -= dy / halfHeight;
        }
        else
        {
            m[8] += dx / halfWidth;
            m[9] += dy / halfHeight;
        }
        camera->SetProjectionMatrix(projection);
    }
}

// Renders width*n x height*n pixels into output from n x n offset passes. False when a read
// failed; the cameras, textures and anisotropy limits are as before either way.
bool CaptureSuperSized(int x, int y, int width, int height, int n, uint8_t* work, uint8_t* output)
{
    RenderManager& renderManager = GetRenderManager();
    dynamic_array<SavedCameraData> cameras(kMemTempAlloc);
    for (const PPtr<Camera>& entry : renderManager.GetOnscreenCameras())
    {
        Camera* camera = entry;
        if (camera == nullptr)
            continue;
        cameras.push_back(SavedCameraData { camera->GetInstanceID(), camera->GetNormalizedViewportRect(), camera->IsImplicitProjectionMatrix(), camera->GetProjectionMatrix() });
    }

    // The limits go first, so that the textures applied below already sample with them.
    int savedMinAniso = 1, savedMaxAniso = 1;
    TextureSettings::GetAnisoLimits(savedMinAniso, savedMaxAniso);
    TextureSettings::SetAnisoLimits(16, 16);

    // Finer mips for the finer sampling: each factor of two in resolution is one mip level.
    dynamic_array<SavedTextureData> textures(kMemTempAlloc);
    {
        dynamic_array<Object*, alignof(Object*)> objects(kMemTempAlloc);
        Object::FindObjectsOfType(kTextureClassID, &objects, false);
        const float biasChange = -1.0f - std::log2((float)n);
        for (Object* object : objects)
        {
            Texture* texture = static_cast<Texture*>(object);
            textures.push_back(SavedTextureData { texture->GetInstanceID(), texture->GetSettings().m_MipBias });
            if (texture->HasMipMap())
                texture->GetSettings().m_MipBias += biasChange;
            texture->ApplySettings();
        }
    }

    const int64_t outputRowBytes = (int64_t)width * n * 4;
    bool captured = true;
    for (int j = 0; j < n && captured; ++j)
    {
        for (int i = 0; i < n && captured; ++i)
        {
            OffsetCameraProjections(cameras, (float)i / n - 0.5f, (float)j / n - 0.5f);
            renderManager.RenderCameras();
            if (GUIManager* gui = GetGUIManagerPtr())
                gui->Repaint();
            if (!GetGfxDevice().CaptureScreenshot(x, y, width, height, work))
            {
                captured = false;
                break;
            }
            for (int r = 0; r < height; ++r)
            {
                const uint32_t* source = (const uint32_t*)(work + (size_t)r * width * 4);
                uint32_t* target = (uint32_t*)(output + (size_t)((int64_t)(r * (int64_t)n + j) * outputRowBytes)) + i;
                for (int c = 0; c < width; ++c)
                    target[(size_t)c * n] = source[c];
            }
        }
    }

    TextureSettings::SetAnisoLimits(savedMinAniso, savedMaxAniso);
    for (const SavedTextureData& saved : textures)
    {
        Texture* texture = PPtr<Texture>(saved.instanceID);
        if (texture == nullptr)
            continue;
        texture->GetSettings().m_MipBias = saved.mipMapBias;
        texture->ApplySettings();
    }
    for (const SavedCameraData& saved : cameras)
    {
        Camera* camera = PPtr<Camera>(saved.instanceID);
        if (camera == nullptr)
            continue;
        camera->SetNormalizedViewportRect(saved.normalizedViewport);
        if (saved.implicitProjection)
            camera->ResetProjectionMatrix();
        else
            camera->SetProjectionMatrix(saved.projection);
    }
    return captured;
}
}

struct ScreenshotWriteRequest
{
    std::string path;
    // Tightly packed RGBA32, the bottom row first, as the device reads it.
    uint8_t* pixels;
    int width;
    int height;
};

void QueueScreenshot(const std::string& path, int superSize)
{
    gCaptureScreenshotPath = PathToAbsolutePath(path);
    s_CaptureSuperSize = superSize < 0 ? 0 : superSize > kMaxCaptureSuperSize ? kMaxCaptureSuperSize : superSize;
}

bool IsScreenshotQueued()
{
    return !gCaptureScreenshotPath.empty();
}

const std::string& GetQueuedScreenshotPath()
{
    return gCaptureScreenshotPath;
}

int GetQueuedScreenshotSuperSize()
{
    return s_CaptureSuperSize;
}

void WriteImageAsyncThread(ScreenshotWriteRequest* request)
{
    // Alpha is dropped in place: each RGB triple moves down over the previous pixel's alpha.
    const size_t pixelCount = (size_t)request->width * (size_t)request->height;
    uint8_t* pixels = request->pixels;
    for (size_t k = 0; k < pixelCount; ++k)
        memmove(pixels + k * 3, pixels + k * 4, 3);
    const ImageReference image(request->width, request->height, request->width * 3, kTexFormatRGB24, pixels);
    if (!ConvertImageToPNGFile(image, request->path))
        ErrorString("Failed to store screen shot");
    FreeScreenshotPixels(request->pixels);
    KORVA_DELETE(request, kMemTexture);
}

namespace
{
// Hands the pixels (and their ownership) to the writer.
void WriteScreenshot(const std::string& path, uint8_t* pixels, int width, int height)
{
    WriteImageAsyncThread(KORVA_NEW(ScreenshotWriteRequest, kMemTexture)(ScreenshotWriteRequest { path, pixels, width, height }));
}
}

void UpdateCaptureScreenshot()
{
    if (gCaptureScreenshotPath.empty())
        return;
    const std::string path = gCaptureScreenshotPath;
    const int superSize = s_CaptureSuperSize;
    // Released up front: whatever happens below, the request is taken only once.
    gCaptureScreenshotPath.clear();
    s_CaptureSuperSize = 0;

    const Rectf& window = GetRenderManager().GetWindowRect();
    const int x = (int)window.x;
    const int y = (int)window.y;
    const int width = (int)window.width;
    const int height = (int)window.height;

    if (superSize < 2)
    {
        uint8_t* pixels = AllocateScreenshotPixels(width, height);
        if (pixels == nullptr || !GetGfxDevice().CaptureScreenshot(x, y, width, height, pixels))
        {
            FreeScreenshotPixels(pixels);
            ErrorString("Failed to capture screen shot");
            return;
        }
        WriteScreenshot(path, pixels, width, height);
        return;
    }

    uint8_t* output = AllocateScreenshotPixels((int64_t)width * superSize, (int64_t)height * superSize);
    uint8_t* work = output != nullptr ? AllocateScreenshotPixels(width, height) : nullptr;
    if (work == nullptr)
    {
        FreeScreenshotPixels(output);
        ErrorString("Failed to capture screen shot");
        return;
    }
    const bool captured = CaptureSuperSized(x, y, width, height, superSize, work, output);
    FreeScreenshotPixels(work);
    if (!captured)
    {
        FreeScreenshotPixels(output);
        ErrorString("Failed to capture screen shot");
        return;
    }
    WriteScreenshot(path, output, width * superSize, height * superSize);
}

void FinishAllCaptureScreenshot()
{
}

void CaptureScreenshotImmediate(const std::string& path, int x, int y, int width, int height)
{
    const Rectf& window = GetRenderManager().GetWindowRect();
    uint8_t* pixels = AllocateScreenshotPixels(width, height);
    if (pixels == nullptr || !GetGfxDevice().CaptureScreenshot((int)(window.x + x), (int)(window.y + y), width, height, pixels))
    {
        FreeScreenshotPixels(pixels);
        ErrorString("Failed to capture screen shot");
        return;
    }
    WriteScreenshot(path, pixels, width, height);
}
