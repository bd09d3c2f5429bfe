// Registration of the internal calls of KorvaEngine.ProceduralMaterial and
// KorvaEngine.ProceduralTexture, in the order of their one table.
#pragma once

#include <cstddef>

void ExportSubstanceUtility();
// The table as it is registered: the name of each internal call and its function at the same place.
size_t GetSubstanceInternalCalls(const char* const** names, const void* const** functions);
