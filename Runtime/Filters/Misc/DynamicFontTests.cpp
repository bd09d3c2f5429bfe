// Tests of dynamic fonts on the DejaVu fonts: each glyph against the bitmap FreeType renders
// directly from the same file with the size, transform and load flags the font must use; the face
// search (embedded faces, style names, fallback fonts and names, the built-in font); and the
// installed-font index over a font folder of the test's own.
#include "Runtime/Filters/Misc/Font.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "PlatformDependent/Linux/FontFolders.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Filters/Misc/BuiltinFontTestSupport.h"
#include "Runtime/Filters/Misc/DynamicFontData.h"
#include "Runtime/Filters/Misc/FontTestSupport.h"
#include "Runtime/Filters/Misc/OSFontLookup.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
using FontTest::DejaVuFile;
using FontTest::GlyphImage;
using FontTest::RenderDirectly;
using FontTest::StoredFont;

// Each test runs on a fresh fixture: SetUp starts FreeType and makes the test's own font folder,
// MakeFont builds fonts from stored records, and Render fetches a glyph in a form that can be
// compared with what RenderDirectly draws. The fonts made belong to the fixture, so a test must
// not destroy them itself.
class DynamicFont : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        // The class callbacks the engine runs at start and shutdown: FreeType starts and stops.
        Font::InitializeClass();
        // The folder starts empty. Tests that copy nothing into it rely on there being no
        // installed font to find.
        m_Folder.Make();
    }

    void TearDown() override
    {
        // Fonts go first, so that their faces are closed while the FreeType library that opened
        // them is still running; Font::CleanupClass shuts it down further below.
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Builtin.Unload();
        m_Folder.Remove();
        Font::CleanupClass();
        ObjectRegistryFixture::TearDown();
    }

    Font* MakeFont(StoredFont<4>& stored)
    {
        // The steps follow those of loading an asset: defaults, then the stored fields, then
        // waking. Waking with kAwakeLoadedFromDisk checks the stored numbers, builds the glyph
        // tables and sets up the dynamic font, so no lookup may come before it.
        Font* font = static_cast<Font*>(Object::Produce(kFontClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        font->Reset();
        // Listed before the record is read, so TearDown destroys the font wherever the test stops.
        m_Made.push_back(font);
        EXPECT_TRUE(FontTest::ReadStored(*font, stored));
        font->AwakeFromLoad(kAwakeLoadedFromDisk);
        return font;
    }

    Font* MakeFont(std::vector<KorvaStr> names, int renderingMode = 0, float ascent = 0.0f)
    {
        StoredFont<4> stored = FontTest::DynamicRecord(std::move(names));
        stored.m_FontRenderingMode = renderingMode;
        stored.m_Ascent = ascent;
        return MakeFont(stored);
    }

    // The glyph as the font renders it, its rows made tight.
    static bool Render(Font& font, uint32_t character, int size, uint32_t style, GlyphImage& image, Rectf& vert)
    {
        uint32_t pitch = 0;
        // A null result means there is no bitmap, which covers both a missing glyph and one
        // without pixels, such as a space. The advance may have been set even then.
        const uint8_t* pixels = font.GetCharacterBitmap(image.width, image.rows, pitch, vert, image.advance, character, size, style);
        if (pixels == nullptr)
            return false;
        // Rows start pitch bytes apart but only width bytes of each are pixels. With width 9 and
        // pitch 12, bytes 0 to 8 and 12 to 20 are taken. The rows are appended, so the caller has
        // to pass an image whose pixels are still empty.
        for (uint32_t y = 0; y < image.rows; ++y)
            image.pixels.insert(image.pixels.end(), pixels + y * pitch, pixels + y * pitch + image.width);
        return true;
    }

    // A null face or name gives an empty string, so a failed search shows up as a mismatch in the
    // test and not as a crash.
    static std::string FamilyOf(FontFace face) { return face != nullptr && face->family_name != nullptr ? face->family_name : ""; }
    static std::string StyleNameOf(FontFace face) { return face != nullptr && face->style_name != nullptr ? face->style_name : ""; }

    FontTest::FontFolder m_Folder;
    BuiltinFontResourcesFile m_Builtin;
    std::vector<Object*> m_Made;
    TestLogCapture log;
};
}

TEST_F(DynamicFont, GlyphsAreRenderedAtTheSizeTransformAndFlagsOfTheRequest)
{
    m_Folder.Copy({ "DejaVuSans.ttf" });
    const struct
    {
        const char* name;
        uint32_t character;
        // 0 asks for the font's own size, which the direct rendering below has to be given as 16.
        int size;
        uint32_t style;
        int renderingMode;
        // FreeType matrix entries in 16.16 fixed point: 0x10000 is 1.0, so 0x14000 stretches a
        // glyph to 1.25 times its width and an xy of 0x4000 shifts it sideways by a quarter of its
        // height.
        FT_Fixed xx, xy;
        FT_Int32 loadFlags;
        bool monochrome;
    } cases[] = {
        { "smooth", 'g', 16, 0, 0, 0x10000, 0, FT_LOAD_NO_HINTING, false },
        { "bold stretched on a regular-only family", 'A', 16, 1, 0, 0x14000, 0, FT_LOAD_NO_HINTING, false },
        { "italic sheared", 'A', 16, 2, 0, 0x10000, 0x4000, FT_LOAD_NO_HINTING, false },
        { "bold italic", 'R', 20, 3, 0, 0x14000, 0x4000, FT_LOAD_NO_HINTING, false },
        { "hinted smooth", 'A', 16, 0, 1, 0x10000, 0, FT_LOAD_DEFAULT, false },
        { "hinted raster", 'A', 16, 0, 2, 0x10000, 0, FT_LOAD_TARGET_MONO, true },
        { "system setting at 4 pixels", 'A', 4, 0, 3, 0x10000, 0, FT_LOAD_TARGET_MONO, true },
        { "system setting at 5 pixels", 'A', 5, 0, 3, 0x10000, 0, FT_LOAD_NO_HINTING, false },
        { "unknown mode renders as smooth", 'A', 16, 0, 5, 0x10000, 0, FT_LOAD_NO_HINTING, false },
        { "size 0 is the font's size", 'W', 0, 0, 0, 0x10000, 0, FT_LOAD_NO_HINTING, false },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Messages of earlier rows are dropped, so that the count at the end of the loop belongs
        // to this row alone.
        log.Clear();
        // An ascent other than 0 makes its subtraction visible in the quad: a glyph top of 12
        // gives a y of -0.5. Half a pixel is exact in a float, so the rectangles can be compared
        // for equality.
        const float ascent = 12.5f;
        Font* font = MakeFont({ "DejaVu Sans" }, row.renderingMode, ascent);
        GlyphImage rendered;
        Rectf vert;
        ASSERT_TRUE(Render(*font, row.character, row.size, row.style, rendered, vert));
        const GlyphImage expected = RenderDirectly(DejaVuFile("DejaVuSans.ttf"), row.character, row.size != 0 ? row.size : 16, row.xx, row.xy, row.loadFlags);
        // Two empty bitmaps would match each other, so the reference must have pixels before the
        // comparison means anything.
        ASSERT_GT(expected.width * expected.rows, 0u);
        EXPECT_EQ(rendered.width, expected.width);
        EXPECT_EQ(rendered.rows, expected.rows);
        EXPECT_EQ(rendered.pixels, expected.pixels);
        // The quad starts at the glyph's top edge, measured from the ascent, and its negative
        // height makes it run downward.
        EXPECT_EQ(vert, Rectf((float)expected.left, (float)expected.top - ascent, (float)expected.width, -(float)expected.rows));
        EXPECT_FLOAT_EQ(rendered.advance, expected.advance);
        // Only the monochrome rows need each pixel to be 0 or 255; for the others the condition
        // below holds whatever the pixels are.
        const bool onlyEmptyAndFull = std::all_of(rendered.pixels.begin(), rendered.pixels.end(), [](uint8_t pixel) { return pixel == 0 || pixel == 255; });
        EXPECT_TRUE(onlyEmptyAndFull || !row.monochrome);
        EXPECT_EQ(log.Count("Unknown font rendering mode."), row.renderingMode == 5 ? 1 : 0) << log.Text();
    }
}

TEST_F(DynamicFont, AFamilysOwnBoldFaceIsUsedUnstretched)
{
    // Both files carry the family name DejaVu Sans, so the bold request can be met by a face of
    // that style.
    m_Folder.Copy({ "DejaVuSans.ttf", "DejaVuSans-Bold.ttf" });
    Font* font = MakeFont({ "DejaVu Sans" });
    GlyphImage rendered;
    Rectf vert;
    ASSERT_TRUE(Render(*font, 'A', 16, Font::kStyleBold, rendered, vert));
    // The matrix is the identity and not the 0x14000 stretch: a face that is bold already must not
    // be widened a second time.
    const GlyphImage expected = RenderDirectly(DejaVuFile("DejaVuSans-Bold.ttf"), 'A', 16, 0x10000, 0, FT_LOAD_NO_HINTING);
    EXPECT_EQ(rendered.pixels, expected.pixels);
    EXPECT_FLOAT_EQ(rendered.advance, expected.advance);
}

TEST_F(DynamicFont, ASpaceHasAnAdvanceAndNoBitmap)
{
    m_Folder.Copy({ "DejaVuSans.ttf" });
    Font* font = MakeFont({ "DejaVu Sans" });
    // The sevens are values the call has to overwrite, since the product of width and height must
    // come out as 0.
    uint32_t width = 7, height = 7, pitch = 7;
    Rectf vert;
    float advance = 0.0f;
    // Null is returned although the glyph exists and its advance is filled in, so a caller cannot
    // read null alone as a missing character.
    EXPECT_EQ(font->GetCharacterBitmap(width, height, pitch, vert, advance, ' ', 16, 0), nullptr);
    EXPECT_EQ(width * height, 0u);
    EXPECT_EQ(advance, RenderDirectly(DejaVuFile("DejaVuSans.ttf"), ' ', 16, 0x10000, 0, FT_LOAD_NO_HINTING).advance);
    EXPECT_GT(advance, 0.0f);
}

TEST_F(DynamicFont, AnEmbeddedBoldFaceAnswersForItsFamilyInBothStyles)
{
    // The record's only name differs from the family name inside the font file. Waking puts the
    // file's family in front, which makes two names, and the search tries them in that order.
    StoredFont<4> stored = FontTest::DynamicRecord({ "Headline" });
    stored.SetFontFile(DejaVuFile("DejaVuSans-Bold.ttf"));
    Font* font = MakeFont(stored);
    ASSERT_EQ(font->GetFontNames().size(), 2u);
    EXPECT_EQ(font->GetFontNames()[0], "DejaVu Sans");
    EXPECT_EQ(font->GetFontNames()[1], "Headline");
    FontFace bold = nullptr;
    FontFace regular = nullptr;
    // The embedded data is stored under style 1 and style 0, each with a face of its own. The
    // regular entry still calls itself Bold, because it comes from the same file.
    ASSERT_TRUE(font->GetDynamicFontData().FindFace(FontRef("DejaVu Sans", 1), bold));
    ASSERT_TRUE(font->GetDynamicFontData().FindFace(FontRef("DejaVu Sans", 0), regular));
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(regular, nullptr);
    EXPECT_NE(bold, regular);
    EXPECT_EQ(StyleNameOf(regular), "Bold");
    // The face is bold itself: a bold request is not stretched, with no installed font at all.
    GlyphImage rendered;
    Rectf vert;
    ASSERT_TRUE(Render(*font, 'B', 16, Font::kStyleBold, rendered, vert));
    EXPECT_EQ(rendered.pixels, RenderDirectly(DejaVuFile("DejaVuSans-Bold.ttf"), 'B', 16, 0x10000, 0, FT_LOAD_NO_HINTING).pixels);
    // Waking again opens the data again under the same keys, with the name already in front.
    font->AwakeFromLoad(kAwakeLoadedFromDisk);
    // The family name is not inserted a second time, so repeated waking does not make the list
    // grow.
    EXPECT_EQ(font->GetFontNames().size(), 2u);
}

TEST_F(DynamicFont, DataThatIsNoFontIsReportedAndTheNamesStillFindInstalledFonts)
{
    m_Folder.Copy({ "DejaVuSans.ttf" });
    StoredFont<4> stored = FontTest::DynamicRecord({ "DejaVu Sans" });
    const char garbage[] = "this is not a font file";
    stored.m_FontData.assign(garbage, garbage + sizeof(garbage));
    Font* font = MakeFont(stored);
    // The failure is logged once and does not stop the waking: the font stays usable through its
    // names.
    EXPECT_EQ(log.Count("Failed to load font from memory"), 1) << log.Text();
    GlyphImage rendered;
    Rectf vert;
    EXPECT_TRUE(Render(*font, 'A', 16, 0, rendered, vert));
}

TEST_F(DynamicFont, FacesAreFoundByNameStyleAndFallbackName)
{
    m_Folder.Copy({ "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf" });
    Font* font = MakeFont({ "DejaVu Serif" });
    DynamicFontData& faces = font->GetDynamicFontData();
    // With no fallback fonts, the searches below can only be answered by this font's own faces and
    // by the installed ones.
    const FallbackFonts none;

    // " Bold" in a name that matches no family is read as the style.
    FontNames boldName;
    // The requested style is 0, so the bold face can only come from the name: without " Bold" it
    // is the family DejaVu Sans with style 1.
    boldName.push_back("DejaVu Sans Bold");
    FontFace bold = faces.GetFaceForCharacter(boldName, none, 0, 'A');
    EXPECT_EQ(FamilyOf(bold), "DejaVu Sans");
    EXPECT_EQ(StyleNameOf(bold), "Bold");

    // Family names are compared byte for byte.
    EXPECT_EQ(faces.GetFaceForFontRef(FontRef("dejavu sans", 0), none), nullptr);
    // The failed lookup above used another key, since the two spellings differ in bytes, so a null
    // recorded for it cannot hide this family.
    EXPECT_NE(faces.GetFaceForFontRef(FontRef("DejaVu Sans", 0), none), nullptr);

    // A character the named family lacks comes from a fallback name; the others from the family.
    EXPECT_EQ(FamilyOf(faces.GetFaceForCharacter(font->GetFontNames(), none, 0, 0x5D0)), "DejaVu Sans");
    // The choice is made for each character: having gone to a fallback name for 0x5D0 does not
    // move later characters away from the font's own family.
    EXPECT_EQ(FamilyOf(faces.GetFaceForCharacter(font->GetFontNames(), none, 0, 'A')), "DejaVu Serif");
    // An italic request on a family without italic faces is answered by its regular face.
    EXPECT_EQ(StyleNameOf(faces.GetFaceForCharacter(font->GetFontNames(), none, Font::kStyleItalic, 'A')), "Book");
}

TEST_F(DynamicFont, AFallbackFontLendsTheFacesItHasOpened)
{
    StoredFont<4> lenderRecord = FontTest::DynamicRecord({ "Lender" });
    lenderRecord.SetFontFile(DejaVuFile("DejaVuSerif.ttf"));
    // The lender has to wake before the borrower renders, because a fallback font only offers
    // faces it has already stored. No font is installed here, so the borrower has no other source
    // for its family.
    Font* lender = MakeFont(lenderRecord);
    StoredFont<4> borrowerRecord = FontTest::DynamicRecord({ "DejaVu Serif" });
    borrowerRecord.m_FallbackFonts.push_back(FontTest::StoredFontReference(lender->GetInstanceID()));
    Font* borrower = MakeFont(borrowerRecord);
    GlyphImage rendered;
    Rectf vert;
    ASSERT_TRUE(Render(*borrower, 'Q', 16, 0, rendered, vert));
    EXPECT_EQ(rendered.pixels, RenderDirectly(DejaVuFile("DejaVuSerif.ttf"), 'Q', 16, 0x10000, 0, FT_LOAD_NO_HINTING).pixels);
    // The borrower keeps no face of its own: the lender's stays the lender's.
    FontFace face = nullptr;
    // False means there is no entry at all, not even a null one for a failed open.
    EXPECT_FALSE(borrower->GetDynamicFontData().FindFace(FontRef("DejaVu Serif", 0), face));
}

TEST_F(DynamicFont, AFontWithNoFaceAnywhereFallsBackToTheBuiltinFont)
{
    Font* font = MakeFont({ "No Such Family" });
    // Recognisable values show whether the call touches its outputs when neither a name, a
    // fallback nor the built-in font gives a face.
    uint32_t width = 3, height = 3, pitch = 3;
    Rectf vert(1, 2, 3, 4);
    float advance = 9.0f;
    EXPECT_EQ(font->GetCharacterBitmap(width, height, pitch, vert, advance, 'A', 16, 0), nullptr);
    // Nothing rendered: the outputs are left as they were.
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(vert, Rectf(1, 2, 3, 4));
    EXPECT_EQ(advance, 9.0f);

    // The same font object renders once the built-in font is there, so the earlier failure must
    // not be remembered as final.
    m_Builtin.Load();
    GlyphImage rendered;
    Rectf builtinVert;
    ASSERT_TRUE(Render(*font, 'A', 16, Font::kStyleBold, rendered, builtinVert));
    // The built-in face is regular, so the bold request is met by stretching it to 1.25 times its
    // width.
    EXPECT_EQ(rendered.pixels, RenderDirectly(DejaVuFile("DejaVuSans.ttf"), 'A', 16, 0x14000, 0, FT_LOAD_NO_HINTING).pixels);
}

// A plain test without the fixture, which would have made a folder of its own; the first call must
// see the default list.
TEST(FontFolders, TheLookupSearchesFontconfigsFoldersUnlessItIsGivenOthers)
{
    std::vector<std::string> folders;
    GetFontFolders(folders);
    EXPECT_NE(std::find(folders.begin(), folders.end(), "/usr/share/fonts"), folders.end());
    SetFontFolders({ "/somewhere" });
    // The vector still holds the default folders here, so the exact match below also shows that
    // the call replaces its contents and does not append.
    GetFontFolders(folders);
    EXPECT_EQ(folders, (std::vector<std::string> { "/somewhere" }));
    // An empty list brings the default folders back, which also keeps this test's setting from
    // reaching later ones.
    SetFontFolders({});
    GetFontFolders(folders);
    EXPECT_NE(std::find(folders.begin(), folders.end(), "/usr/share/fonts"), folders.end());
}

TEST_F(DynamicFont, TheFolderWalkDescendsSkipsFilteredNamesAndEndsLoops)
{
    const std::string root = m_Folder.Path();
    m_Folder.CopyAs(DejaVuFile("DejaVuSerif.ttf"), root + "/b.ttf");
    ASSERT_TRUE(CreateDirectoryRecursive(root + "/a/deeper"));
    // The upper-case extension must be accepted as well.
    m_Folder.CopyAs(DejaVuFile("DejaVuSans.ttf"), root + "/a/deeper/Sans.TTF");
    for (const char* folder : { "/.hidden", "/cvs" })
    {
        ASSERT_TRUE(CreateDirectory(root + folder));
        // Valid fonts are used in the skipped places, so only the folder or file name can be the
        // reason they are left out.
        m_Folder.CopyAs(DejaVuFile("DejaVuSansMono.ttf"), root + folder + "/Mono.ttf");
    }
    for (const char* skipped : { "/notes.txt", "/old.ttf.tmp", "/backup.ttf~", "/.x.ttf" })
        m_Folder.CopyAs(DejaVuFile("DejaVuSansMono.ttf"), root + skipped);
    const char garbage[] = "not a font";
    // The walk goes by file name and does not look inside, so this file is expected among the
    // paths although it holds no font.
    ASSERT_TRUE(WriteBytesToFile(garbage, sizeof(garbage), root + "/broken.otf"));
    // The link leads from a subfolder back to the root; a walk that followed it each time would
    // meet a/loop/a/loop without end.
    ASSERT_EQ(symlink(root.c_str(), (root + "/a/loop").c_str()), 0);

    std::vector<std::string> paths;
    GetFontPaths(paths);
    // The order is part of the check, as is the absence of repeated files reached through the
    // link.
    EXPECT_EQ(paths, (std::vector<std::string> { root + "/a/deeper/Sans.TTF", root + "/b.ttf", root + "/broken.otf" }));
    ASSERT_EQ(GetFontsManager::GetFontDirs().size(), 1u);
    EXPECT_EQ(GetFontsManager::GetFontDirs()[0], root.c_str());

    ReadFontFiles();
    const OSFont* sans = DynamicFontMap::Find(FontRef("DejaVu Sans", 0));
    ASSERT_NE(sans, nullptr);
    EXPECT_EQ(sans->path, (root + "/a/deeper/Sans.TTF").c_str());
    // The Mono face lies only in skipped folders and under skipped names, so finding it would mean
    // one of them had been read.
    EXPECT_EQ(DynamicFontMap::Find(FontRef("DejaVu Sans Mono", 0)), nullptr);
}

TEST_F(DynamicFont, AFamilysRegularFaceIsTheOneNamedForItsStyle)
{
    // Both packages: ExtraLight, Condensed and Book faces of one family share the regular style.
    m_Folder.Copy({ "DejaVuSans-Bold.ttf", "DejaVuSans-BoldOblique.ttf", "DejaVuSans-ExtraLight.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans.ttf",
        "DejaVuSansCondensed-Bold.ttf", "DejaVuSansCondensed-BoldOblique.ttf", "DejaVuSansCondensed-Oblique.ttf", "DejaVuSansCondensed.ttf",
        "DejaVuSerif.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerifCondensed-Italic.ttf", "DejaVuSerifCondensed.ttf" });
    ReadFontFiles();
    // For DejaVu Sans with style 0 several copied files compete, among them the ExtraLight and
    // Condensed ones; the index must settle on the plain file whatever order the walk meets them
    // in.
    const struct
    {
        const char* family;
        int style;
        const char* file;
    } cases[] = {
        { "DejaVu Sans", 0, "DejaVuSans.ttf" },
        { "DejaVu Sans", 1, "DejaVuSans-Bold.ttf" },
        { "DejaVu Sans", 2, "DejaVuSans-Oblique.ttf" },
        { "DejaVu Sans", 3, "DejaVuSans-BoldOblique.ttf" },
        { "DejaVu Serif", 0, "DejaVuSerif.ttf" },
        { "DejaVu Serif", 2, "DejaVuSerif-Italic.ttf" },
    };
    for (const auto& row : cases)
    {
        const OSFont* found = DynamicFontMap::Find(FontRef(row.family, row.style));
        ASSERT_NE(found, nullptr) << row.family << " " << row.style;
        EXPECT_EQ(found->path, (m_Folder.Path() + "/" + row.file).c_str()) << row.family << " " << row.style;
    }

    // Without a face of the canonical name the first one found stays.
    m_Folder.Remove();
    m_Folder.Make();
    // The file names fix the walk order, a before b, and neither face is the family's plain
    // regular one.
    m_Folder.CopyAs(DejaVuFile("DejaVuSansCondensed.ttf"), m_Folder.Path() + "/a.ttf");
    m_Folder.CopyAs(DejaVuFile("DejaVuSans-ExtraLight.ttf"), m_Folder.Path() + "/b.ttf");
    // Reading again must replace the index: the paths found above belong to files that are gone.
    ReadFontFiles();
    const OSFont* first = DynamicFontMap::Find(FontRef("DejaVu Sans", 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->path, (m_Folder.Path() + "/a.ttf").c_str());
}
