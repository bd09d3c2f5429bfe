// Camera utilities.
#include "Runtime/Camera/CameraUtil.h"

#include <cmath>

#include "Runtime/Math/Rect.h"

void RectfToViewport(const Rectf& rect, int viewport[4])
{
    const int x = (int)std::floor(rect.x + 0.5f);
    const int y = (int)std::floor(rect.y + 0.5f);
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = (int)(x + rect.width + 0.5f) - x;
    viewport[3] = (int)(y + rect.height + 0.5f) - y;
}
