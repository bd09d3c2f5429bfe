// The installed-font index: every scalable face of every font file, by family and style, where
// a later face of a taken key wins only with its style's canonical name; the font folder and
// fallback name lists.
#include "Runtime/Filters/Misc/OSFontLookup.h"

#include "PlatformDependent/Linux/FontFolders.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Misc/FreeTypeLibrary.h"

namespace
{
typedef std::map<FontRef, OSFont, std::less<FontRef>, stl_allocator<std::pair<const FontRef, OSFont>, kMemFontId> > OSFontMap;

OSFontMap* gOSFontMap = nullptr;
FontNames* gFontDirs = nullptr;
FontNames* gFontFallbacks = nullptr;

// The fallback family names games are made against, then the family Debian installs with the
// player's dependencies.
const char* const kFallbackFamilies[] = { "Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic", "LastResort", "DejaVu Sans" };

// Whether a face's style name is the one its style is known by. Many families (DejaVu among
// them) name their regular face "Book" or "Normal"; without these, the first regular-style face
// found in name order (an "ExtraLight", say) would stand for the family.
bool IsCanonicalStyleName(int style, const KorvaStr& styleName)
{
    switch (style)
    {
        case 0:
            return styleName == "Regular" || styleName == "Book" || styleName == "Normal";
        case 1:
            return styleName == "Bold";
        case 2:
            return styleName == "Italic";
        case 3:
            return styleName == "Bold Italic";
        default:
            return false;
    }
}

FontNames& FontDirs()
{
    if (gFontDirs == nullptr)
        gFontDirs = KORVA_NEW(FontNames, kMemFont)();
    return *gFontDirs;
}
}

bool DynamicFontMap::Exists()
{
    return gOSFontMap != nullptr;
}

const OSFont* DynamicFontMap::Find(const FontRef& ref)
{
    if (gOSFontMap == nullptr)
        return nullptr;
    OSFontMap::const_iterator found = gOSFontMap->find(ref);
    return found != gOSFontMap->end() ? &found->second : nullptr;
}

void DynamicFontMap::StaticDestroy()
{
    if (gOSFontMap != nullptr)
        KORVA_DELETE(gOSFontMap, kMemFont);
}

void GetFontsManager::StaticInitialize()
{
    FontDirs();
    if (gFontFallbacks == nullptr)
        gFontFallbacks = KORVA_NEW(FontNames, kMemFont)();
}

void GetFontsManager::StaticDestroy()
{
    if (gFontDirs != nullptr)
        KORVA_DELETE(gFontDirs, kMemFont);
    if (gFontFallbacks != nullptr)
        KORVA_DELETE(gFontFallbacks, kMemFont);
}

const FontNames& GetFontsManager::GetFontDirs()
{
    return FontDirs();
}

void GetFontPaths(std::vector<std::string>& paths)
{
    paths.clear();
    std::vector<std::string> folders;
    GetFontFolders(folders);
    FontNames& dirs = FontDirs();
    dirs.clear();
    for (const std::string& folder : folders)
        dirs.push_back(KorvaStr(folder.c_str()));
    ListFontFiles(folders, paths);
}

bool GetFontMetadata(const std::string& path, KorvaStr& familyName, KorvaStr& styleName, long& styleFlags, long& faceFlags, int faceIndex, int& faceCount)
{
    FT_Library library = FreeTypeLibrary::Get();
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, path.c_str(), faceIndex, &face) != 0)
        return false;
    faceCount = (int)face->num_faces;
    const bool named = face->family_name != nullptr;
    if (named)
    {
        familyName = face->family_name;
        styleName = face->style_name != nullptr ? face->style_name : "";
        styleFlags = face->style_flags;
        faceFlags = face->face_flags;
    }
    FT_Done_Face(face);
    return named;
}

void ReadFontFiles()
{
    DynamicFontMap::StaticDestroy();
    gOSFontMap = KORVA_NEW(OSFontMap, kMemFont)();
    std::vector<std::string> paths;
    GetFontPaths(paths);
    for (const std::string& path : paths)
    {
        int faceCount = 1;
        for (int i = 0; i < faceCount; ++i)
        {
            KorvaStr family, styleName;
            long styleFlags = 0, faceFlags = 0;
            int countInFile = -1;
            const bool described = GetFontMetadata(path, family, styleName, styleFlags, faceFlags, i, countInFile);
            // A face that does not open ends the file: a corrupt face count cannot keep the scan going.
            if (countInFile < 0)
                break;
            faceCount = countInFile;
            if (!described || (faceFlags & FT_FACE_FLAG_SCALABLE) == 0)
                continue;
            const FontRef key(family, StyleFromFaceFlags(styleFlags));
            OSFont value;
            value.path = KorvaStr(path.c_str());
            value.index = i;
            std::pair<OSFontMap::iterator, bool> inserted = gOSFontMap->insert(std::make_pair(key, value));
            if (inserted.second)
                continue;
            const OSFont& stored = inserted.first->second;
            if ((stored.path != value.path || stored.index != value.index) && IsCanonicalStyleName(key.style, styleName))
                inserted.first->second = value;
        }
    }
}

const FontNames& GetFallbacks()
{
    GetFontsManager::StaticInitialize();
    if (gFontFallbacks->empty())
        for (const char* family : kFallbackFamilies)
            gFontFallbacks->push_back(KorvaStr(family));
    return *gFontFallbacks;
}
