// KorvaStr: the engine's string, a standard string over the labelled allocator. Every
// serialized string is one.
#pragma once

#include <string>

#include "Runtime/Containers/stl_allocator.h"

typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemStringId, 16> > KorvaStr;
