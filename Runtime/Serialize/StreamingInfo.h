// StreamingInfo: where the bytes of a field stored for streaming lie in a resource image file.
#pragma once

#include <cstdint>

#include "Runtime/Containers/KorvaString.h"

struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    KorvaStr path;
};
