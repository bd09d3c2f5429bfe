// The built-in default sprite shader and material as the built-in resources file holds them: the
// shader's text (unlit, textured, tinted by the vertex colour and "_Color", blended as
// premultiplied alpha, GLSL programs) and a material on that shader.
#pragma once

class DataFileBuilder;

extern const char kSpriteDefaultShaderText[];

// The built-in rows the default sprite resources fill; writers of the file skip them.
bool IsDefaultSpriteResource(const char* rowName);
// Writes the shader and the material at the path IDs of their rows in the built-in table, which
// must be filled; false when a row is missing.
bool AddDefaultSpriteResources(DataFileBuilder& builder);
