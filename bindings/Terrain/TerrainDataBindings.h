// Registration of the internal calls of the script class KorvaEngine.TerrainData: the terrain
// asset's heightmap, detail layers, trees and texture layers as scripts reach them.
#pragma once

#include <cstddef>

// Registers the 66 calls; the terrain module's internal-call hook runs it after the terrain
// component's calls and before the wind zone's.
void ExportTerrainDataBindings();

// The table as it is registered, row by row.
size_t GetTerrainDataInternalCalls(const char* const** names, const void* const** functions);
