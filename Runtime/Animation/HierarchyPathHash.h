// Path hashing of an animated hierarchy: a transform's ID is the CRC-32 of its path of names below
// the animated root, joined by "/", and it is built from its parent's running register.
#pragma once

#include "Runtime/kinetra/generic/crc32.h"

// Continues a path register with "/" (unless the register still holds the empty path,
// 0xFFFFFFFF) and the name; the complement of the result is the ID of the longer path.
kinetra::crc32 AppendPathToHash(const kinetra::crc32& path, const char* name);
