// Name tables of the animation assets (an avatar's and a controller's "m_TOS"): the CRC-32 of a
// name mapped to the name, plus the small string helpers that build and shorten such names.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Containers/KorvaString.h"

typedef std::map<uint32_t, KorvaStr, std::less<uint32_t>, stl_allocator<std::pair<const uint32_t, KorvaStr>, kMemAnimationId> > TOSVector;

// Adds the name under its CRC-32 (up to the first NUL) unless that ID is taken, and answers the ID.
// An entry already under the ID is never replaced, so a colliding name keeps the first one's text.
uint32_t ProccessString(TOSVector& table, const KorvaStr& name);
// The text stored under the ID; empty when the ID has none.
KorvaStr FindString(const TOSVector& table, uint32_t id);
// "from -> to".
KorvaStr BuildTransitionName(const KorvaStr& from, const KorvaStr& to);
// The last component of a path written with either separator.
KorvaStr FileName(const KorvaStr& path);
// FileName without its extension.
KorvaStr FileNameNoExt(const KorvaStr& path);
