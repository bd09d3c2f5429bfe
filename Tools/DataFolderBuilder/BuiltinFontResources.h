// The built-in font "Arial.ttf" as the built-in resources file holds it: a dynamic font whose data
// is DejaVu Sans, the atlas texture it fills, its default material and the "Font.shader" that
// material draws with.
#pragma once

#include <string>

class DataFileBuilder;

// The font file whose bytes the built-in font carries.
extern const char kBuiltinFontDataFile[];
// The built-in font's own size in pixels.
const int kBuiltinFontSize = 16;

// Ascent and line height in pixels of a font file's face at the size (one point is one pixel),
// as a font stores them; false when the bytes hold no face.
bool MeasureFontFace(const std::string& bytes, int size, float& ascent, float& lineSpacing);

// The built-in rows the built-in font fills; writers of the file skip them.
bool IsBuiltinFontResource(const char* rowName);
// Writes the shader (its text read from shaderFolder), the atlas texture, the material and the
// font at the path IDs of their rows in the built-in table, which must be filled; false (logged)
// when a row is missing or a file cannot be read.
bool AddBuiltinFontResources(DataFileBuilder& builder, const std::string& shaderFolder);
