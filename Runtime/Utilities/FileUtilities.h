// File utilities of the loading layer that the runtime services call: creating a folder with
// every missing parent, and the first half of replacing a file whole.
#pragma once

#include <string>

// True when the folder exists afterwards; false when a parent cannot be made or the path names
// an existing file.
bool CreateDirectoryRecursive(const std::string& path);

// Writes the contents to a new temporary file beside path and flushes it to disk; its path, to be
// renamed over path, or empty when it could not be written whole (nothing is left behind then).
std::string WriteTemporaryFileBeside(const std::string& path, const std::string& contents);
