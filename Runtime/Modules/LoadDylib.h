// The dynamic-library loader: libraries opened once and cached by path, symbols looked up in
// them, and the platform's library file extension.
#pragma once

#include <string>

void* LoadDynamicLibrary(const std::string& path);
void* LookupSymbol(void* handle, const char* name);
void* LoadAndLookupSymbol(const std::string& path, const char* name);
// Pairs of (symbol name, address of the pointer to fill), ending with a null name.
bool LoadAndLookupSymbols(const char* path, ...);
void UnloadDynamicLibrary(const std::string& path);
void UnloadDynamicLibrary(void* handle);
std::string GetPathWithPlatformSpecificDllExtension(const std::string& path);
