// Halving the sample count until the screen's buffers fit the video memory budget.
#include "Runtime/GfxDevice/VideoMemoryLimits.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/GfxDevice/GraphicsCaps.h"

int ChooseSuitableFSAALevel(int width, int height, int backBytesPerPixel, int frontBytesPerPixel, int depthBytesPerPixel, int samples)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasMultiSample)
        return 0;
    // Kilobytes throughout.
    const int64_t vram = (int64_t)(caps.videoMemoryMB * 1024.0f);
    int64_t budget = std::min<int64_t>(vram - 16384, 262144);
    budget = std::min<int64_t>(budget, (int64_t)(vram * 0.5));
    for (;;)
    {
        // A large screen with many samples passes 2 GB: the need is figured in 64 bits.
        const int64_t need = (int64_t)width * height * (frontBytesPerPixel + (int64_t)(backBytesPerPixel + depthBytesPerPixel) * std::max(samples, 1)) / 1024;
        if (need < budget)
            break;
        const int before = samples;
        samples /= 2;
        if (before <= 3)
            break;
    }
    return samples == 1 ? 0 : samples;
}
