// A structural check of a CLI assembly file made before the script runtime opens it: the runtime's
// own readers trust the file's headers, tables, heaps and method bodies and abort on damaged ones,
// so a game's assemblies are checked here and refused with the cause instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// True when the bytes hold a well-formed assembly image; otherwise false with the cause in `cause`
// (a short phrase such as "the metadata table 'TypeDef' row 3 names string 0x1234 past the string heap").
bool ValidateAssemblyImage(const uint8_t* bytes, size_t size, std::string& cause);
