// The font folders from fontconfig's configuration (read without scanning any fonts) and the walk
// that lists the font files below them.
#include "PlatformDependent/Linux/FontFolders.h"

#include <sys/stat.h>

#include <set>
#include <utility>

#include <fontconfig/fontconfig.h>

#include "Runtime/File/File.h"

namespace
{
std::vector<std::string> gFontFolderOverride;

bool HasFontExtension(const std::string& path)
{
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.')
        return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c + ('a' - 'A'));
    return extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont";
}

typedef std::set<std::pair<dev_t, ino_t> > VisitedFolders;

void ListFolder(const std::string& folder, VisitedFolders& visited, std::vector<std::string>& paths)
{
    // Links are followed, and a folder reached again (through a link or a nested configured
    // folder) is not walked twice, so no loop of links can keep the walk going.
    struct stat status;
    if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || !visited.insert(std::make_pair(status.st_dev, status.st_ino)).second)
        return;
    std::set<std::string> entries;
    if (!GetFolderContentsAtPath(folder, entries))
        return;
    for (const std::string& entry : entries)
    {
        if (stat(entry.c_str(), &status) != 0)
            continue;
        if (S_ISDIR(status.st_mode))
            ListFolder(entry, visited, paths);
        else if (S_ISREG(status.st_mode) && HasFontExtension(entry))
            paths.push_back(entry);
    }
}
}

void GetFontFolders(std::vector<std::string>& folders)
{
    folders.clear();
    if (!gFontFolderOverride.empty())
    {
        folders = gFontFolderOverride;
        return;
    }
    // The configuration alone: loading it does not scan or cache any font.
    FcConfig* config = FcInitLoadConfig();
    if (config == nullptr)
        return;
    if (FcStrList* list = FcConfigGetFontDirs(config))
    {
        while (FcChar8* folder = FcStrListNext(list))
            folders.push_back(reinterpret_cast<const char*>(folder));
        FcStrListDone(list);
    }
    FcConfigDestroy(config);
}

void SetFontFolders(const std::vector<std::string>& folders)
{
    gFontFolderOverride = folders;
}

void ListFontFiles(const std::vector<std::string>& folders, std::vector<std::string>& paths)
{
    VisitedFolders visited;
    for (const std::string& folder : folders)
        ListFolder(folder, visited, paths);
}
