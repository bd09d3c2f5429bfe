// File utilities of the loading layer that the runtime services call: creating a folder with
// every missing parent.
#pragma once

#include <string>

// True when the folder exists afterwards; false when a parent cannot be made or the path names
// an existing file.
bool CreateDirectoryRecursive(const std::string& path);
