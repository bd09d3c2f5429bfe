// Registration of the internal calls of KorvaEngine.NavMeshObstacle: its sizes, velocity,
// carving switch and carving move threshold.
#pragma once

#include <cstddef>

// Registers the one table; called by the navigation module's internal-call hook, last.
void ExportNavMeshObstacleBindings();
// The table as it is registered, row by row: the name of each internal call and its function at
// the same place.
size_t GetNavMeshObstacleInternalCalls(const char* const** names, const void* const** functions);
