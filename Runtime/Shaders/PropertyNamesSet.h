// PropertyNamesSet: the property ids a pass's programs read, kept sorted without duplicates, and
// the bytes their values take; the programs' parameter lists add to it as they are built.
#pragma once

#include <algorithm>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

struct PropertyNamesSet
{
    PropertyNamesSet() : names(kMemShader) {}

    // True when the id was new; only then its bytes count.
    bool Insert(int32_t id, int byteSize)
    {
        int32_t* position = std::lower_bound(names.begin(), names.end(), id);
        if (position != names.end() && *position == id)
            return false;
        names.insert(position, id);
        valueSize += byteSize;
        return true;
    }

    dynamic_array<int32_t> names;
    int32_t valueSize = 0;
};
