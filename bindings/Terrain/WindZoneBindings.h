// Registration of the internal calls of KorvaEngine.WindZone: its mode, radius and the four
// strengths of its wind.
#pragma once

#include <cstddef>

// Registers the one table; the terrain module's internal-call hook calls it, last.
void ExportWindZoneBindings();
// The table as it is registered, row by row: the name of each internal call and its function at
// the same place.
size_t GetWindZoneInternalCalls(const char* const** names, const void* const** functions);
