// Procedural material presets: a line-per-element text holding the value of every input of a
// material (ProceduralMaterial::GetPreset and SetPreset), and the two helpers of its reader,
// which relies on the writer's layout instead of parsing XML.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The line from position to the next "\n" (without it) or to the end; position moves past it.
std::string ProceduralPreset_getLine(size_t& position, const std::string& text);
// The comma-separated pieces of the attribute's quoted value in line (the first occurrence of
// the name); the number of pieces, 0 when the attribute is missing or not followed by ="
int ProceduralPreset_parseValues(std::vector<std::string>& values, const char* attribute, const std::string& line);
