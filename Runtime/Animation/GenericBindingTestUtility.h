// Test support for the generic bindings: a binding written inline, and zlib's CRC-32, the
// reference the path and attribute hashes are checked against.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>

#include "Runtime/Animation/GenericAnimationBindingCache.h"

inline uint32_t ZlibCrc(const char* text)
{
    return (uint32_t)crc32(0L, reinterpret_cast<const Bytef*>(text), (uInt)strlen(text));
}

inline KorvaEngine::Animation::GenericBinding MakeGenericBinding(uint32_t path, int classID, uint32_t attribute, int customType = 0, bool pptr = false)
{
    KorvaEngine::Animation::GenericBinding binding;
    binding.path = path;
    binding.classID = (uint16_t)classID;
    binding.attribute = attribute;
    binding.customType = (uint8_t)customType;
    binding.isPPtrCurve = pptr ? 1 : 0;
    return binding;
}
