// DynamicFontData: the FreeType faces one dynamic font has opened, keyed by family name and style,
// and the search for a face that has a character: the font's own faces, those its fallback fonts
// opened, the installed fonts, and the system's fallback family names.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"

class Font;
struct FT_FaceRec_;
typedef FT_FaceRec_* FontFace;

// A family name (compared byte for byte) and style bits (1 bold, 2 italic).
struct FontRef
{
    KorvaStr family;
    int style = 0;

    FontRef() = default;
    FontRef(const KorvaStr& familyName, int styleBits) : family(familyName), style(styleBits) {}
    bool operator<(const FontRef& other) const;
    bool operator==(const FontRef& other) const { return style == other.style && family == other.family; }
};

typedef std::vector<KorvaStr, stl_allocator<KorvaStr, kMemFontId> > FontNames;
typedef std::vector<PPtr<Font>, stl_allocator<PPtr<Font>, kMemFontId> > FallbackFonts;

// FreeType load flags of a rendering mode (0 smooth, 1 hinted smooth, 2 hinted raster, 3 the
// system's choice by size); another mode logs an error and renders as mode 0.
int GetLoadTarget(int size, int renderingMode);

class DynamicFontData
{
public:
    DynamicFontData() = default;
    DynamicFontData(const DynamicFontData&) = delete;
    DynamicFontData& operator=(const DynamicFontData&) = delete;
    // Closes every face the font opened.
    ~DynamicFontData();

    // The face stored under ref, else one a fallback font has stored under it, else the installed
    // font of that family and style (opened now and kept, null recorded when it fails); null
    // when there is none.
    FontFace GetFaceForFontRef(const FontRef& ref, const FallbackFonts& fallbacks);
    // A face of ref's family that has the character: of ref's style, else (for a styled request)
    // the regular one.
    FontFace GetFaceForCharacterIfAvailableInFont(const FontRef& ref, const FallbackFonts& fallbacks, uint32_t character);
    // The first of the names (also with " Bold" and " Italic" read as style), then of the system
    // fallback names, that has a face with the character.
    FontFace GetFaceForCharacter(const FontNames& names, const FallbackFonts& fallbacks, uint32_t style, uint32_t character);

    // Stores a face under ref (null records a failed open); a face it replaces is closed.
    void AddFace(const FontRef& ref, FontFace face);
    // Whether ref has an entry; the entry's face (possibly null) goes to face.
    bool FindFace(const FontRef& ref, FontFace& face) const;
    void CloseAllFaces();

private:
    typedef std::map<FontRef, FontFace, std::less<FontRef>, stl_allocator<std::pair<const FontRef, FontFace>, kMemFontId> > FaceMap;
    FaceMap m_Faces;
    // The FreeType library the faces were opened with; faces of a library that was shut down are
    // gone with it.
    uint32_t m_LibraryGeneration = 0;
};
