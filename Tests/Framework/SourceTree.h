// Files of the source tree that tests read as fixtures: built-in shader texts, reference images.
#pragma once

#include <string>

// The path of a file given relative to the source root.
std::string SourceTreePath(const std::string& relativePath);
// The whole file; false when it cannot be read.
bool ReadSourceTreeFile(const std::string& relativePath, std::string& contents);
