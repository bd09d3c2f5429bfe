// Drawing a tinted texture rectangle, optionally cut into nine slices by pixel borders so that
// its corners keep their size when stretched, through the built-in shader
// "Internal-GUITexture.shader" (or a material of the caller's); and the pieces GUI textures share
// with it: the shader and its material, the vertex snapping and index tables, and the main
// texture's scale on a texture the device had to enlarge.
#pragma once

#include <cstdint>

class ColorRGBA32;
class Rectf;
struct CameraSpaceVertex;
class Shader;
class Texture;
class Vector2f;
namespace Korva
{
class Material;
}
namespace Tintcraft
{
class PropertySheet;
}

// In the current pixel space, whose y grows downward: the source rectangle's bottom edge (its y,
// in texture coordinates) is drawn at the rectangle's y + height edge. A null material draws with
// the built-in GUI texture material; a colour of 128 in every channel shows the texture as it is.
// A null texture logs "DrawGUITexture: texture is null"; a texture without data draws nothing.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
    const ColorRGBA32& color, Korva::Material* material);
// The whole texture, source rectangle (0, 0, 1, 1).
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder, const ColorRGBA32& color,
    Korva::Material* material);
// The whole texture without borders.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const ColorRGBA32& color, Korva::Material* material);

// Sets "_MainTex" of the sheet to the texture and its scale and offset to the texture's UV scale,
// or to the part of the device's texture its data fills when the device had to enlarge it.
void HandleGUITextureProps(Tintcraft::PropertySheet* sheet, Texture* texture);
// The scale of "_MainTex" over a texture of that data size: the part of the device's texture the
// data fills, times the texture's own UV scale, when the size is not a power of two and the device
// enlarged such textures; false otherwise.
bool GetGUITextureNPOTScale(const Texture& texture, int dataWidth, int dataHeight, Vector2f& outScale);

// The GUI's own materials are hidden and never saved.
const int kGUIMaterialHideFlags = 13;

// The built-in shader "Internal-GUITexture.shader" and a hidden material made from it, looked up
// on first use and again whenever either is gone; null while the built-in resources lack it.
void InitializeGUIShaders();
Shader* GetGUI2DShader();
Korva::Material* GetGUI2DMaterial();
// Forgets both without destroying them (the class clean-up of GUI textures).
void ForgetGUIShaders();

// Rounds half up to whole pixels: 10.5 gives 11, -0.5 gives 0 and -0.6 gives -1.
float SnapGUITextureEdge(float value);
// The rectangle's edges snapped to whole pixels and the texel size of the texture's data.
struct GUITextureEdges
{
    float x0, x1, y0, y1;
    float texelWidth, texelHeight;
};
// False for a texture without data: it has no texel size, so nothing is drawn of it.
bool CalculateGUITextureEdges(const Rectf& rect, const Texture& texture, GUITextureEdges& edges);
// The index tables of one quad (6 indices over 4 vertices) and of nine slices (54 over 16
// vertices in 4 rows of 4).
void WriteGUITextureQuadIndices(uint16_t* indices);
void WriteGUITextureNineSliceIndices(uint16_t* indices);
// The 16 vertices of nine slices: vertex row x 4 + column at (columnX, rowY) with texture
// coordinates (columnU, rowV).
void FillGUITextureGrid(CameraSpaceVertex* vertices, const float rowY[4], const float rowV[4], const float columnX[4], const float columnU[4], const ColorRGBA32& color);
