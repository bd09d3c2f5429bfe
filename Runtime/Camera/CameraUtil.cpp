// Viewport rounding and flipping of pixel rectangles.
#include "Runtime/Camera/CameraUtil.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Rect.h"

void RectfToViewport(const Rectf& rect, int viewport[4])
{
    viewport[0] = (int)std::floor(rect.x + 0.5f);
    viewport[1] = (int)std::floor(rect.y + 0.5f);
    viewport[2] = (int)(rect.x + rect.width + 0.5f) - viewport[0];
    viewport[3] = (int)(rect.y + rect.height + 0.5f) - viewport[1];
}

void FlipScreenRectIfNeeded(const GfxDevice& device, int viewport[4])
{
    if ((device.UsesOpenGLTextureCoords() && !device.GetInvertProjectionMatrix()) || device.GetActiveRenderTexture() != nullptr)
        return;
    ScreenManager* screen = GetScreenManagerPtr();
    const int screenHeight = screen != nullptr ? screen->GetHeight() : 0;
    const int flippedY = std::max(0, screenHeight - viewport[1] - viewport[3]);
    viewport[3] = screenHeight - viewport[1] - flippedY;
    viewport[1] = flippedY;
}
