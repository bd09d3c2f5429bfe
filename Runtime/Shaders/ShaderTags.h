// The shader tag table: the strings of shader and pass "Tags" blocks (keys and values alike)
// interned into ids 0, 1, 2, ... in order of first use, matched without regard to case.
#pragma once

#include "Runtime/Containers/KorvaString.h"

namespace Tintcraft
{
int GetShaderTagID(const KorvaStr& tag);
// The string as first interned, or "<unknown tag>".
KorvaStr GetShaderTagName(int id);
// Empties the table; part of the library's static clean-up.
void CleanupShaderTags();
}
