// Registration of the internal calls of the 2D physics script classes.
#pragma once

#include <cstddef>

// Registers the one table of 2D physics internal calls, grouped by class; called once by the 2D
// physics module's internal-call hook before any script runs.
void ExportPhysics2DBindings();

// The registration table as it is registered, row by row: the name of each internal call and its
// function at the same place.
size_t GetPhysics2DInternalCalls(const char* const** names, const void* const** functions);
