// Rendering the 95 printable ASCII characters at 16 pixels: a dynamic font's GetCharacterBitmap
// (face search, transform, size and load flags of its rendering mode) on DejaVu Sans, against
// FreeType's FT_Load_Char with FT_LOAD_RENDER and the same load flags on the same face and size.
#include "Runtime/Filters/Misc/Font.h"

#include <benchmark/benchmark.h>

#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/File/File.h"

namespace
{
const char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kPixelSize = 16;

// The file is read once, on the first call, and the string then lives to the end of the program.
// FT_New_Memory_Face does not copy the buffer it is given, so the bytes have to outlive the face.
const std::string& FontBytes()
{
    static const std::string bytes = [] {
        std::string read;
        ReadStringFromFile(&read, kFontFile);
        return read;
    }();
    return bytes;
}

void BM_FontGetCharacterBitmap(benchmark::State& state)
{
    Font::InitializeClass();
    Font* font = static_cast<Font*>(Font::PRODUCE(MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    font->Reset();
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(kPixelSize);
    font->SetFontData(FontBytes().data(), FontBytes().size());
    font->SetupDynamicFont();
    uint32_t width = 0, height = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    // One glyph is rendered before the timed loop, so work done only on a first request stays out
    // of the measurement, and a font that yields nothing ends as an error instead of a fast
    // result.
    if (font->GetCharacterBitmap(width, height, pitch, vert, advance, 'A', kPixelSize, 0) == nullptr)
        state.SkipWithError("the font renders no glyph");
    for (auto _ : state)
    {
        for (uint32_t character = 32; character < 127; ++character)
            benchmark::DoNotOptimize(font->GetCharacterBitmap(width, height, pitch, vert, advance, character, kPixelSize, 0));
    }
    // One pass covers codes 32 to 126, which is 127 - 32 = 95 glyphs, so the reported rate is in
    // glyphs.
    state.SetItemsProcessed(state.iterations() * 95);
    delete_object_internal(font);
    Font::CleanupClass();
}
BENCHMARK(BM_FontGetCharacterBitmap);

void BM_FreeTypeLoadCharRender(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Each step needs the one before it, and || stops at the first failure. Sizes are in 1/64
    // point: 16 * 64 = 1024, which at 72 dpi is 16 pixels. After SkipWithError the loop over state
    // runs no pass, so a null face is not used there.
    if (FT_Init_FreeType(&library) != 0
        || FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(FontBytes().data()), (FT_Long)FontBytes().size(), 0, &face) != 0
        || FT_Set_Char_Size(face, 0, kPixelSize * 64, 72, 72) != 0)
        state.SkipWithError("FreeType cannot open the font");
    for (auto _ : state)
    {
        for (uint32_t character = 32; character < 127; ++character)
        {
            benchmark::DoNotOptimize(FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_NO_HINTING));
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * 95);
    // The face goes before the library, because FT_Done_FreeType also destroys the faces that
    // still belong to it. The null checks cover a setup that stopped halfway.
    if (face != nullptr)
        FT_Done_Face(face);
    if (library != nullptr)
        FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeLoadCharRender);
}
