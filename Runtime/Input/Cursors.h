// Cursors: the game's cursor made from a texture. A hardware cursor per texture is kept in a
// cache; the default cursor comes from the player settings; the current cursor is shown again
// every frame; in software mode the hardware cursor is invisible and the texture is drawn at
// the mouse after everything else in the frame.
#pragma once

#include <map>

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector2.h"

class Image;
class Texture2D;
// SDL's cursors stand for the system's.
struct SDL_Cursor;

namespace Cursors
{
enum CursorMode
{
    kAutoHardwareCursor = 0,
    kForceSoftwareCursor = 1
};

template<class CursorType>
struct KorvaCursor
{
    CursorType cursor = nullptr;
    // The texture drawn in software mode; 0 for a hardware cursor.
    int softwareTexture = 0;
    // In texture pixels from the top-left, y down.
    Vector2f hotspot = Vector2f(0.0f, 0.0f);
};

template<class CursorInfo>
struct CursorManager
{
    typedef std::map<TextureID, CursorInfo, std::less<TextureID>, stl_allocator<std::pair<const TextureID, CursorInfo>, kMemManagerId> > CursorCache;

    CursorInfo defaultCursor;
    CursorInfo currentCursor;
    CursorCache cache;
};

typedef KorvaCursor<SDL_Cursor*> SystemCursor;

void InitializeCursors(Texture2D* texture, const Vector2f& hotspot);
// No texture restores the default cursor, whatever the mode.
void SetCursor(Texture2D* texture, const Vector2f& hotspot, CursorMode mode);
void ResetCursor();
// The current cursor's software texture, loaded when needed; null for a hardware cursor.
Texture2D* GetSoftwareCursor();
Vector2f GetCursorHotspot();
void RenderSoftwareCursor();
// Frees every platform cursor and the manager; the next use makes a fresh one.
void CleanupCursors();

// The texture's pixels at its device size as RGBA32 rows from the top; transparent where the
// pixels cannot be read.
void ExtractCursorImage(Texture2D& texture, Image& image);
// A hardware cursor of the texture's pixels at its device size. A texture whose pixels cannot
// be read gives a transparent cursor; null when the system refuses the cursor.
SDL_Cursor* CreateNSCursor(Texture2D& texture, const Vector2f& hotspot);
// The manager as it stands, or null before first use.
const CursorManager<SystemCursor>* GetCursorManagerPtr();
}
