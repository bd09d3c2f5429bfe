// The process's one FreeType library, started and stopped with the font class, and the one
// bitmap that glyphs of other pixel modes are converted into. Include only from .cpp files: the
// FreeType headers are large.
#pragma once

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

namespace FreeTypeLibrary
{
// False (logged) when FreeType cannot start; every later face request then fails.
bool Initialize();
void Cleanup();
// Null when FreeType is not running.
FT_Library Get();
// Changes each time the library starts, so that faces of a stopped library are not closed twice.
uint32_t GetGeneration();
// The bitmap glyphs of other pixel modes are converted into, made on first use.
FT_Bitmap& GetConversionBitmap();
}

// FreeType's style flags as engine style bits: bold 1, italic 2.
int StyleFromFaceFlags(long styleFlags);
