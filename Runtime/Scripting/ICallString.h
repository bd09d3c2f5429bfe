// ICallString: a script string argument as an internal call sees it, read as UTF-8 text or
// by its count of 16-bit code units (the signed 32-bit value at byte 16).
#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

struct ICallString
{
    ScriptingStringPtr str;

    int Length() const
    {
        if (str == nullptr)
            return 0;
        int32_t length;
        memcpy(&length, reinterpret_cast<const char*>(str) + 16, sizeof(length));
        return length;
    }
    // The engine text ends at the first NUL character, as C strings do; null reads as empty.
    KorvaStr AsUTF8() const
    {
        const std::string text = scripting_cpp_string_for(str);
        return KorvaStr(text.c_str());
    }
    bool IsNull() const { return str == nullptr; }
};
