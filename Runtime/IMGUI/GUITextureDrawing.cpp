// One immediate quad over texture coordinates 0 to 1. As in GUI rectangles, y is the edge that
// shows the texture's top row and y + height the edge of its bottom row.
#include "Runtime/IMGUI/GUITextureDrawing.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const ColorRGBA32& color, Korva::Material*)
{
    if (texture == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // The tint doubles: 128 keeps the texture's colour.
    const float tint[4] = { color.r / 128.0f, color.g / 128.0f, color.b / 128.0f, color.a / 128.0f };
    device.SetTexture(kShaderFragment, 0, 0, texture->GetTextureID(), kTexDim2D, 0.0f);
    device.SetColor(tint);
    const float left = screenRect.x;
    const float right = screenRect.x + screenRect.width;
    const float topRow = screenRect.y;
    const float bottomRow = screenRect.y + screenRect.height;
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateTexCoordAll(0.0f, 1.0f, 0.0f);
    device.ImmediateVertex(left, topRow, 0.0f);
    device.ImmediateTexCoordAll(1.0f, 1.0f, 0.0f);
    device.ImmediateVertex(right, topRow, 0.0f);
    device.ImmediateTexCoordAll(1.0f, 0.0f, 0.0f);
    device.ImmediateVertex(right, bottomRow, 0.0f);
    device.ImmediateTexCoordAll(0.0f, 0.0f, 0.0f);
    device.ImmediateVertex(left, bottomRow, 0.0f);
    device.ImmediateEnd();
}
