// Registration of the internal calls of the script classes KorvaEngine.Terrain (the terrain
// component, whose native side is a TerrainInstance passed back as a handle) and
// KorvaEngine.Tree.
#pragma once

#include <cstddef>

// Registers the 48 calls; the terrain module's internal-call hook runs it first.
void ExportTerrains();

// The table as it is registered, row by row.
size_t GetTerrainsInternalCalls(const char* const** names, const void* const** functions);
