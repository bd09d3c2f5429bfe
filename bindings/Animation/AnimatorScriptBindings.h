// The name hash of a script string, as Animator.StringToHash gives it: the CRC-32 of its UTF-8
// text, 0 for null and for the empty string.
#pragma once

#include <cstdint>

struct ICallString;

uint32_t ScriptingStringToCRC32(const ICallString& name);
