// The build folder the test programs run from. They live in its "bin", beside the built script
// assemblies, the player and the sample game. It is found from the running program, so that no
// build path is compiled into a test and a build in another folder shares the compiler cache.
#pragma once

#include <string>

const std::string& TestBuildFolder();

// The source tree the build was configured from (for fixtures kept in it, such as reference
// images and the built-in shaders' texts): the build writes its path into "source-folder".
const std::string& TestSourceFolder();
// A file given relative to the source root, and the whole of it (false when it cannot be read;
// the second form gives an empty text then).
std::string SourceTreePath(const std::string& relativePath);
bool ReadSourceTreeFile(const std::string& relativePath, std::string& contents);
std::string ReadSourceTreeFile(const std::string& relativePath);
