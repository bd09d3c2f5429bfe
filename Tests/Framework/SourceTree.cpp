// The source root comes from the build, for this file alone, so that the other test sources
// compile the same in every clone.
#include "Tests/Framework/SourceTree.h"

#include <fstream>
#include <sstream>

std::string SourceTreePath(const std::string& relativePath)
{
    return std::string(KORVA_SOURCE_ROOT) + "/" + relativePath;
}

bool ReadSourceTreeFile(const std::string& relativePath, std::string& contents)
{
    std::ifstream file(SourceTreePath(relativePath), std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    contents = text.str();
    return true;
}
