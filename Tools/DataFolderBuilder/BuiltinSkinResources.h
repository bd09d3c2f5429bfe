// The built-in GUI skin "GameSkin/GameSkin.guiskin" as the built-in resources file holds it: a
// script object of the engine assembly's GUISkin class whose styles are stored field by field
// with the engine's style serialization, the "GUISkin" script it names, and the 26 textures of
// its styles, drawn here as small rounded panels.
#pragma once

class DataFileBuilder;

// The built-in rows the skin fills; writers of the file skip them.
bool IsBuiltinSkinResource(const char* rowName);
// Writes the textures, the script and the skin at the path IDs of their rows in the built-in
// table, which must be filled; false (logged) when a row is missing.
bool AddBuiltinSkinResources(DataFileBuilder& builder);
