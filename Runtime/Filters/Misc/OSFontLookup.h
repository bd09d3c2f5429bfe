// The fonts installed on the machine, indexed once per process by family name and style from
// every scalable face of every font file of the font folders; and the system's fallback family
// names, tried when no named font has a character.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Filters/Misc/DynamicFontData.h"

// An installed face: its file and the face's index in it.
struct OSFont
{
    KorvaStr path;
    int index = 0;
};

// The installed-font index (gOSFontMap), absent until first needed.
namespace DynamicFontMap
{
bool Exists();
// The installed face of that family and style, or null.
const OSFont* Find(const FontRef& ref);
void StaticDestroy();
}

// The folder list and the fallback name list, made with the font class.
namespace GetFontsManager
{
void StaticInitialize();
void StaticDestroy();
// The folders the last GetFontPaths searched.
const FontNames& GetFontDirs();
}

// Builds the installed-font index from the files of GetFontPaths.
void ReadFontFiles();
// The installed font files; the folders searched are kept in GetFontsManager::GetFontDirs.
void GetFontPaths(std::vector<std::string>& paths);
// A face's names and flags. faceCount becomes the file's number of faces whenever the file opens;
// false when it cannot be opened or the face has no family name.
bool GetFontMetadata(const std::string& path, KorvaStr& familyName, KorvaStr& styleName, long& styleFlags, long& faceFlags, int faceIndex, int& faceCount);
// The system's fallback family names, in the order they are tried.
const FontNames& GetFallbacks();
