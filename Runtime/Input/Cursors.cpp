// Cursors over SDL's colour cursors. Without SDL's video (batch mode, tests without a display)
// no cursor is made or shown, but the cache and the current cursor are kept as with one.
#include "Runtime/Input/Cursors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL2/SDL.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Cursors
{
namespace
{
typedef CursorManager<SystemCursor> SystemCursorManager;

SystemCursorManager* s_CursorManager = nullptr;
// The arrow is made once and owned here: entries and the default share it.
SDL_Cursor* s_ArrowCursor = nullptr;
// The invisible cursor of software mode, the same for every entry.
SDL_Cursor* s_InvisibleCursor = nullptr;

SystemCursorManager& GetManager()
{
    if (s_CursorManager == nullptr)
        s_CursorManager = KORVA_NEW(SystemCursorManager, kMemManager)();
    return *s_CursorManager;
}

bool HasSystemCursors()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

void ShowCursor(SDL_Cursor* cursor)
{
    if (cursor != nullptr && HasSystemCursors())
        SDL_SetCursor(cursor);
}

// Top-down RGBA rows, as the cursor takes them.
SDL_Cursor* CursorFromPixels(const uint8_t* rgba, int width, int height, int rowBytes, const Vector2f& hotspot)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr)
        return nullptr;
    uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int row = 0; row < height; ++row)
        memcpy(pixels + (size_t)row * surface->pitch, rgba + (size_t)row * rowBytes, (size_t)width * 4);
    // SDL takes whole pixels and refuses a hotspot outside the image.
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, (int)hotspot.x, (int)hotspot.y);
    if (cursor == nullptr)
        ErrorString(std::string("Could not make the cursor: ") + SDL_GetError());
    SDL_FreeSurface(surface);
    return cursor;
}

SDL_Cursor* InvisibleCursor()
{
    if (s_InvisibleCursor == nullptr && HasSystemCursors())
    {
        // The built-in black texture: 4 x 4, every channel 0.
        const uint8_t clear[4 * 4 * 4] = {};
        s_InvisibleCursor = CursorFromPixels(clear, 4, 4, 16, Vector2f(0.0f, 0.0f));
    }
    return s_InvisibleCursor;
}

SDL_Cursor* ArrowCursor()
{
    if (s_ArrowCursor == nullptr && HasSystemCursors())
        s_ArrowCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    return s_ArrowCursor;
}

// The shared cursors are freed once, at clean-up.
// SDL frees every cursor itself when its video ends.
void FreeCursor(SDL_Cursor* cursor)
{
    if (cursor != nullptr && cursor != s_ArrowCursor && cursor != s_InvisibleCursor && HasSystemCursors())
        SDL_FreeCursor(cursor);
}

bool SameHotspot(const Vector2f& a, const Vector2f& b)
{
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f;
}

bool CanReuse(const SystemCursor& entry, const Vector2f& hotspot, CursorMode mode)
{
    if (!SameHotspot(entry.hotspot, hotspot))
        return false;
    if (mode == kForceSoftwareCursor)
        return entry.softwareTexture != 0 && IsObjectAvailable(entry.softwareTexture);
    if (mode == kAutoHardwareCursor)
        return entry.cursor != nullptr;
    return true;
}
}

void ExtractCursorImage(Texture2D& texture, Image& image)
{
    image.SetImage(std::max(texture.GetGLWidth(), 0), std::max(texture.GetGLHeight(), 0), kTexFormatRGBA32, false);
    // Cleared first: a texture that cannot be read leaves the cursor transparent.
    memset(image.GetImageData(), 0, image.GetImageByteCount());
    if (image.GetWidth() == 0 || image.GetHeight() == 0)
        return;
    texture.ExtractImage(&image, 0);
    image.FlipImageY();
}

SDL_Cursor* CreateNSCursor(Texture2D& texture, const Vector2f& hotspot)
{
    if (!HasSystemCursors())
        return nullptr;
    Image image;
    ExtractCursorImage(texture, image);
    if (image.GetWidth() == 0 || image.GetHeight() == 0)
        return nullptr;
    return CursorFromPixels(image.GetImageData(), image.GetWidth(), image.GetHeight(), image.GetRowBytes(), hotspot);
}

void InitializeCursors(Texture2D* texture, const Vector2f& hotspot)
{
    SystemCursorManager& manager = GetManager();
    SystemCursor& current = manager.defaultCursor;
    FreeCursor(current.cursor);
    if (texture != nullptr)
    {
        current.cursor = CreateNSCursor(*texture, hotspot);
        current.softwareTexture = 0;
        current.hotspot = hotspot;
    }
    else
    {
        current.cursor = ArrowCursor();
        current.softwareTexture = 0;
    }
    manager.currentCursor = manager.defaultCursor;
    ShowCursor(manager.currentCursor.cursor);
}

void SetCursor(Texture2D* texture, const Vector2f& hotspot, CursorMode mode)
{
    SystemCursorManager& manager = GetManager();
    if (texture == nullptr)
    {
        ShowCursor(manager.defaultCursor.cursor);
        manager.currentCursor = manager.defaultCursor;
        return;
    }
    const TextureID textureID = texture->GetTextureID();
    auto found = manager.cache.find(textureID);
    if (found != manager.cache.end())
    {
        if (CanReuse(found->second, hotspot, mode))
        {
            manager.currentCursor = found->second;
            ShowCursor(manager.currentCursor.cursor);
            return;
        }
    }
    SystemCursor entry;
    if (mode == kAutoHardwareCursor)
    {
        entry.cursor = CreateNSCursor(*texture, hotspot);
        entry.softwareTexture = 0;
    }
    else
    {
        entry.cursor = InvisibleCursor();
        entry.softwareTexture = texture->GetInstanceID();
    }
    entry.hotspot = hotspot;
    // The dropped entry's cursor goes once the new one exists: SDL falls back to its own
    // default while a cursor it shows is freed.
    if (found != manager.cache.end())
    {
        FreeCursor(found->second.cursor);
        manager.cache.erase(found);
    }
    manager.cache[textureID] = entry;
    ShowCursor(entry.cursor);
    manager.currentCursor = entry;
}

void ResetCursor()
{
    ShowCursor(GetManager().currentCursor.cursor);
}

Texture2D* GetSoftwareCursor()
{
    const int instanceID = GetManager().currentCursor.softwareTexture;
    if (instanceID == 0)
        return nullptr;
    return PPtr<Texture2D>(instanceID);
}

Vector2f GetCursorHotspot()
{
    return GetManager().currentCursor.hotspot;
}

void RenderSoftwareCursor()
{
    Texture2D* texture = GetSoftwareCursor();
    if (texture == nullptr)
        return;
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr || !screen->GetShowCursor())
        return;
    DeviceMVPMatricesState savedMatrices;
    SetupPixelCorrectCoordinates();
    const InputManager* input = GetInputManagerPtr();
    const Vector2f mouse = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    const Vector2f hotspot = GetCursorHotspot();
    // The rectangle hangs down from y, so the texture's top-left lies the hotspot away from the mouse.
    const Rectf rect((float)(int)(mouse.x - hotspot.x), (float)(int)(mouse.y + hotspot.y), (float)texture->GetGLWidth(), -(float)texture->GetGLHeight());
    DrawGUITexture(rect, texture, ColorRGBA32(128, 128, 128, 128), nullptr);
}

void CleanupCursors()
{
    if (s_CursorManager != nullptr)
    {
        for (auto& entry : s_CursorManager->cache)
            FreeCursor(entry.second.cursor);
        FreeCursor(s_CursorManager->defaultCursor.cursor);
        KORVA_DELETE(s_CursorManager, kMemManager);
    }
    if (HasSystemCursors())
    {
        if (s_ArrowCursor != nullptr)
            SDL_FreeCursor(s_ArrowCursor);
        if (s_InvisibleCursor != nullptr)
            SDL_FreeCursor(s_InvisibleCursor);
    }
    s_ArrowCursor = nullptr;
    s_InvisibleCursor = nullptr;
}

const CursorManager<SystemCursor>* GetCursorManagerPtr()
{
    return s_CursorManager;
}
}
