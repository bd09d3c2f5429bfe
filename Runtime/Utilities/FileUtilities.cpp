// Recursive folder creation, parents first.
#include "Runtime/Utilities/FileUtilities.h"

#include "Runtime/File/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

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

std::string WriteTemporaryFileBeside(const std::string& path, const std::string& contents)
{
    std::string temporaryPath = path + ".XXXXXX";
    const int descriptor = mkstemp(temporaryPath.data());
    if (descriptor == -1)
        return std::string();
    size_t written = 0;
    while (written < contents.size())
    {
        const ssize_t result = write(descriptor, contents.data() + written, contents.size() - written);
        if (result <= 0)
            break;
        written += static_cast<size_t>(result);
    }
    const bool complete = written == contents.size() && fsync(descriptor) == 0;
    close(descriptor);
    if (!complete)
    {
        unlink(temporaryPath.c_str());
        return std::string();
    }
    return temporaryPath;
}
