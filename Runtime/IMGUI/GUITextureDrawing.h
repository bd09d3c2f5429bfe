// Drawing a whole texture into a rectangle of the current pixel coordinates, tinted by a colour
// (128 per channel is the texture's own colour).
#pragma once

class ColorRGBA32;
namespace Korva
{
class Material;
}
class Rectf;
class Texture;

// A null material draws with the device's fixed texture stage. The rectangle's y edge shows
// the texture's top row; a negative height hangs the image below y.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const ColorRGBA32& color, Korva::Material* material);
