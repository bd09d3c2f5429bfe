/*
 * Finds the build folder from the running executable, and the source tree from a text file in that
 * folder. Both paths are worked out on first use and kept for the process, and the source file
 * readers build on them.
 */
#include "Tests/Framework/TestBuildFolder.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

const std::string& TestBuildFolder()
{
    static const std::string folder = [] {
        char path[PATH_MAX];
        // readlink adds no terminator, so the returned length bounds the string.
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        std::string executable = length > 0 ? std::string(path, (size_t)length) : std::string();
        // The program's folder is "bin"; its parent is the build folder.
        for (int i = 0; i < 2; i++)
        {
            // Each pass drops one path component: "/b/bin/tests" becomes "/b/bin", then "/b".
            // Without a slash the result is ".".
            const size_t slash = executable.rfind('/');
            executable = slash == std::string::npos ? std::string(".") : executable.substr(0, slash);
        }
        return executable;
    }();
    return folder;
}

const std::string& TestSourceFolder()
{
    static const std::string folder = [] {
        std::ifstream stream(TestBuildFolder() + "/source-folder");
        std::string path;
        std::getline(stream, path);
        return path;
    }();
    return folder;
}

std::string SourceTreePath(const std::string& relativePath)
{
    return TestSourceFolder() + "/" + relativePath;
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

std::string ReadSourceTreeFile(const std::string& relativePath)
{
    // Stays empty if the read fails, so callers can't tell that from an empty file.
    std::string contents;
    ReadSourceTreeFile(relativePath, contents);
    return contents;
}
