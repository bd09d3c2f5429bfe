// The GUI clip texture and the GUI materials: every GUI material masks its output with a 16 x 16
// alpha texture whose coordinates come from the pixel's position through a matrix that maps the
// current clip rectangle onto the texture's opaque interior, so that changing the clip is a
// matrix update. The rectangle's accessors are GUIStyle's (GUIStyle.h).
#pragma once

#include <cstdint>

namespace Korva
{
class Material;
}

// The mask's size in texels; its outer ring of texels is transparent.
const int kGUIClipTextureSize = 16;

// The mask's value at (x, y) of a size x size texture: 0 on the outer border, 255 inside.
uint8_t GUIClipTexture(int x, int y, int size);
// Makes the mask on the first call and binds it as the global "_GUIClipTexture", its
// coordinates generated from the eye-space position through "_GUIClipTextureMatrix".
void InitializeGUIClipTexture();

// Made once each from their built-in shaders; null while the built-in resources lack the shader.
// Backgrounds, images, carets and selections blend with the first, the text of styles draws
// with the third.
Korva::Material* GetGUIBlendMaterial();
Korva::Material* GetGUIBlitMaterial();
Korva::Material* GetGUITextMaterial();
// Destroys the mask and the materials; they are made again when next asked for (after the
// built-in resources were loaded anew).
void DestroyGUIClipTextureAndMaterials();
