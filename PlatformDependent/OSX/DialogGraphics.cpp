// The start-up dialog's own device: direct (no render thread), drawing flat quads.
#include "PlatformDependent/OSX/DialogGraphics.h"

#include <cstring>

#include "PlatformDependent/Linux/GraphicsContextGL.h"
#include "PlatformDependent/Linux/WindowServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool gDialogGraphics = false;

void SetFlatStates(GfxDevice& device)
{
    GfxBlendState blend;
    memset(&blend, 0, sizeof(blend));
    blend.srcBlend = blend.srcBlendAlpha = 1;
    blend.renderTargetWriteMask = 15;
    device.SetBlendState(device.CreateBlendState(blend), 0.0f);
    GfxDepthState depth;
    memset(&depth, 0, sizeof(depth));
    device.SetDepthState(device.CreateDepthState(depth));
    GfxRasterState raster;
    memset(&raster, 0, sizeof(raster));
    device.SetRasterState(device.CreateRasterState(raster));
    GfxStencilState stencil;
    memset(&stencil, 0, sizeof(stencil));
    stencil.readMask = stencil.writeMask = 255;
    stencil.stencilFuncFront = stencil.stencilFuncBack = 8;
    device.SetStencilState(device.CreateStencilState(stencil), 0);
    device.SetFFLighting(false, false, kColorMatDisabled);
    device.DisableFog();
    device.DisableScissor();
}
}

bool BeginDialogGraphics()
{
    if (gDialogGraphics)
        return true;
    // Made and used on this thread only: the player's own device may want a render thread.
    const GfxThreadingMode forced = g_ForcedGfxThreadingMode;
    g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
    const bool made = InitializeGfxDevice();
    g_ForcedGfxThreadingMode = forced;
    // A failed creation may still have made contexts: they go too.
    gDialogGraphics = true;
    if (!made)
    {
        printf_console("The configuration dialog has no graphics device; it is shown undrawn\n");
        EndDialogGraphics();
    }
    return made;
}

void EndDialogGraphics()
{
    if (!gDialogGraphics)
        return;
    gDialogGraphics = false;
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    DestroyGfxDevice();
    DestroyMainContextGL();
    CleanupMasterContext();
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}

bool HasDialogGraphics()
{
    return gDialogGraphics && IsGfxDevice();
}

void ReleaseDialogWindow(NSWindow& window)
{
    const GraphicsContextHandle main = GetMainGraphicsContext();
    if (gDialogGraphics && main.IsValid() && main.object->context != nullptr && main.object->context->view == window.GetSDLWindow())
        CGLSetView(main.object->context, nullptr);
}

bool BeginDialogFrame(NSWindow& window)
{
    if (!HasDialogGraphics())
        return false;
    const GraphicsContextHandle main = GetMainGraphicsContext();
    if (!main.IsValid() || CGLSetView(main.object->context, window.GetSDLWindow()) != kCGLNoError)
        return false;
    const CGRect frame = window.contentRect();
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, (int)frame.size.x, (int)frame.size.y);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, frame.size.x, frame.size.y, 0.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    SetFlatStates(device);
    const float background[4] = { DialogColours::kBackground.r, DialogColours::kBackground.g, DialogColours::kBackground.b, 1.0f };
    device.Clear(1 | 2 | 4, background, 1.0f, 0);
    return true;
}

void FillDialogRect(const Rectf& rect, const DialogColour& colour)
{
    if (!HasDialogGraphics() || rect.width <= 0.0f || rect.height <= 0.0f)
        return;
    GfxDevice& device = GetGfxDevice();
    device.ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = { { rect.x, rect.y }, { rect.x + rect.width, rect.y }, { rect.x + rect.width, rect.y + rect.height }, { rect.x, rect.y + rect.height } };
    for (const auto& corner : corners)
    {
        device.ImmediateColor(colour.r, colour.g, colour.b, 1.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

void FrameDialogRect(const Rectf& rect, const DialogColour& colour)
{
    FillDialogRect(Rectf(rect.x, rect.y, rect.width, 1.0f), colour);
    FillDialogRect(Rectf(rect.x, rect.y + rect.height - 1.0f, rect.width, 1.0f), colour);
    FillDialogRect(Rectf(rect.x, rect.y, 1.0f, rect.height), colour);
    FillDialogRect(Rectf(rect.x + rect.width - 1.0f, rect.y, 1.0f, rect.height), colour);
}

void PresentDialogFrame()
{
    if (HasDialogGraphics())
        PresentContextGL(GetMainGraphicsContext());
}
