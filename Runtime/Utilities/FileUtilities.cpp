// Recursive folder creation, parents first.
#include "Runtime/Utilities/FileUtilities.h"

#include "Runtime/File/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

bool CreateDirectoryRecursive(const std::string& path)
{
    if (path.empty())
        return false;
    if (IsDirectoryCreated(path))
        return true;
    if (IsFileCreated(path))
        return false;

    // A trailing "/" names the same folder.
    if (path.size() > 1 && path.back() == '/')
        return CreateDirectoryRecursive(path.substr(0, path.size() - 1));

    const std::string parent = DeleteLastPathNameComponent(path);
    // Without a "/" the parent is the engine's current directory, which CreateDirectory
    // resolves against; a name directly under the root has the root as parent.
    if (!parent.empty() && !CreateDirectoryRecursive(parent))
        return false;
    return CreateDirectory(path);
}
