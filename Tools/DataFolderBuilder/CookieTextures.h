// Cookie textures as data files hold them: the built-in default spot cookie ("Soft.psd" of the
// built-in resources file), a soft round spot that fades to nothing well inside its border, and
// any other cookie given by its alpha over the texture.
#pragma once

class Texture2D;

// A cookie's alpha at (u, v), each 0 to 1 across the texture.
using CookieAlpha = float (*)(float u, float v);

// The default spot cookie: full within 0.4 of the half size from the middle, fading smoothly to
// nothing at 0.9, so that the clamped border is dark and no light leaks outside the cone.
float SoftSpotCookieAlpha(float u, float v);

// Makes an empty (reset) texture a clamped square alpha texture of the values at the texel
// centres, without mipmaps, in memory only; false when its memory cannot be had.
bool FillCookieTexture(Texture2D& texture, CookieAlpha alpha, int size = 64);
