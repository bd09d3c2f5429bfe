// Registration of the internal calls of the navigation script classes: the static queries of
// KorvaEngine.NavMesh with the off-mesh link component's members, the paths of
// KorvaEngine.NavMeshPath, and the agent's members.
#pragma once

#include <cstddef>

// Each registers its one table; called by the navigation module's internal-call hook.
void ExportNavMeshBindings();
void ExportNavMeshPathBindings();
void ExportNavMeshAgentBindings();

// A table as it is registered, row by row: the name of each internal call and its function at
// the same place.
size_t GetNavMeshInternalCalls(const char* const** names, const void* const** functions);
size_t GetNavMeshPathInternalCalls(const char* const** names, const void* const** functions);
size_t GetNavMeshAgentInternalCalls(const char* const** names, const void* const** functions);
