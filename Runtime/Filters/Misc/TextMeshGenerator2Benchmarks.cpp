// A 500-character label word-wrapped at 300 pixels in DejaVu Sans at 16 pixels: a new layout of
// it each iteration (the cache emptied first, every glyph already in the atlas) against only
// measuring the same text with FreeType's advances and kerning, in the same run.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FreeTypeLibrary.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/TextFormatting.h"
#include "Runtime/File/File.h"
#include "Tests/Framework/BenchmarkGLView.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace
{
// The same file feeds both the engine font and the FreeType face, so the two benchmarks measure
// the same glyphs.
const char kLabelFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kLabelFontSize = 16;
const float kLabelWrapWidth = 300.0f;

std::string LabelText()
{
    // The phrase has 63 characters, so eight copies give 504 and the resize drops the last four;
    // the label ends in "Tok". It is plain ASCII, so its byte count equals its UTF-16 length and
    // both benchmarks count 500 items.
    const std::string words = "The quick brown fox jumps over the lazy dog, AVAST Wavy Tokyo. ";
    std::string text;
    while (text.size() < 500)
        text += words;
    text.resize(500);
    return text;
}

template<class T>
T* ProduceForBench(int classID)
{
    return static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
}

// The face at the label's size, as the baseline measures with it and the font is measured by.
struct LabelFace
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    LabelFace()
    {
        // The size is in 26.6 fixed point: 16 * 64 = 1024, and at 72 dpi a point is a pixel. A
        // failing step stops the chain and leaves face null, which is what callers test.
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kLabelFontFile, 0, &face) != 0 || FT_Set_Char_Size(face, 0, kLabelFontSize * 64, 72, 72) != 0)
            face = nullptr;
    }
    ~LabelFace()
    {
        // The face goes first, because FT_Done_FreeType destroys the library together with the
        // faces it still owns.
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

LabelFace& GetLabelFace()
{
    // The face is opened on the first call and then shared by the scene, which reads its metrics,
    // and the baseline.
    static LabelFace face;
    return face;
}

// Everything the generator benchmark needs, built once. Every early return in the constructor
// leaves ready false, and the benchmark then skips.
struct TextLayoutBenchScene
{
    bool ready = false;
    Font* font = nullptr;
    UTF16String text;

    TextLayoutBenchScene() : text(LabelText().c_str())
    {
        const FT_Face face = GetLabelFace().face;
        if (face == nullptr)
            return;
        if (Object::ClassIDToRTTI(kFontClassID) == nullptr)
        {
            RegisterAllClasses();
            Object::InitializeAllClasses();
        }
        // Another benchmark's set-up may have registered the classes without starting them.
        if (FreeTypeLibrary::Get() == nullptr)
            Font::InitializeClass();
        // The other device benchmarks may have made the context and device already.
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
        // The direct threading mode has to be set before this call, since the device is created
        // here.
        if (!BenchmarkGL::StartDevice())
            return;
        std::string bytes;
        if (!ReadStringFromFile(&bytes, kLabelFontFile))
            return;
        Texture2D* atlas = ProduceForBench<Texture2D>(kTexture2DClassID);
        atlas->Reset();
        font = ProduceForBench<Font>(kFontClassID);
        font->Reset();
        font->SetConvertCase(Font::kDynamicFont);
        font->SetFontNames(FontNames { "DejaVu Sans" });
        font->SetFontData(bytes.data(), bytes.size());
        font->SetFontSize(kLabelFontSize);
        // FreeType's size metrics are in 26.6 fixed point, so dividing by 64 gives pixels.
        font->SetAscent((float)face->size->metrics.ascender / 64.0f);
        font->SetLineSpacing((float)face->size->metrics.height / 64.0f);
        font->SetTexture(PPtr<Texture>(atlas->GetInstanceID()));
        // Waking comes after all the setters, so the font starts with its data, size, metrics and
        // atlas in place.
        font->AwakeFromLoad(kAwakeLoadedFromDisk);
        TextFormatChanges changes(kMemTempAlloc);
        if (!font->CacheFontForText(text.text, text.length, 0, 0, changes))
            return;
        // The label must wrap onto several lines and have a quad for every character.
        TextMeshGenerator2& layout = TextMeshGenerator2::Get(text, font, kTextAnchorUpperLeft, kTextAlignmentLeft, kLabelWrapWidth, 16.0f, 1.0f, false,
            true, ColorRGBA32(255, 255, 255, 255));
        const Mesh* mesh = layout.GetMesh();
        // For 500 characters this asks for at least 2000 vertices, so a layout that lost its
        // glyphs or never wrapped is not timed.
        ready = layout.m_Size.x <= kLabelWrapWidth && layout.m_Size.y > 10.0f * font->GetLineSpacing() && mesh != nullptr
            && mesh->GetVertexCount() >= 4u * (uint32_t)text.length;
        TextMeshGenerator2::Flush();
    }
};

TextLayoutBenchScene& GetTextLayoutBenchScene()
{
    static TextLayoutBenchScene scene;
    // This runs on every access, not only when the scene is first built.
    BenchmarkGL::StartDevice();
    return scene;
}

void TextLayout500_Generator(benchmark::State& state)
{
    TextLayoutBenchScene& scene = GetTextLayoutBenchScene();
    if (!scene.ready)
    {
        state.SkipWithError("no device, no DejaVu Sans or no layout of the label");
        return;
    }
    for (auto _ : state)
    {
        // Without the flush, Get would find the layout of the previous iteration and the loop
        // would time a cache lookup. The cost of the flush is part of the measured time.
        TextMeshGenerator2::Flush();
        TextMeshGenerator2& layout = TextMeshGenerator2::Get(scene.text, scene.font, kTextAnchorUpperLeft, kTextAlignmentLeft, kLabelWrapWidth, 16.0f,
            1.0f, false, true, ColorRGBA32(255, 255, 255, 255));
        benchmark::DoNotOptimize(layout.m_Size);
    }
    TextMeshGenerator2::Flush();
    state.SetItemsProcessed(state.iterations() * scene.text.length);
}
benchmark::internal::Benchmark* const kTextLayout500_GeneratorRegistration = BenchmarkIsolation::RegisterInChildProcess("TextLayout500_Generator", &TextLayout500_Generator);

void TextLayout500_FreeTypeAdvancesAndKerning(benchmark::State& state)
{
    const FT_Face face = GetLabelFace().face;
    if (face == nullptr)
    {
        state.SkipWithError("no DejaVu Sans");
        return;
    }
    const std::string text = LabelText();
    for (auto _ : state)
    {
        FT_Pos width = 0;
        FT_UInt previous = 0;
        for (unsigned char character : text)
        {
            const FT_UInt glyph = FT_Get_Char_Index(face, character);
            FT_Fixed advance = 0;
            // The scaled advance comes in 16.16 pixels, and shifting right by 10 makes it 26.6,
            // the unit of the kerning: 10 pixels are 655360, then 640.
            FT_Get_Advance(face, glyph, FT_LOAD_NO_HINTING, &advance);
            width += advance >> 10;
            // Glyph 0 means a missing character, and previous is also 0 before the first one;
            // neither has a pair to kern.
            if (previous != 0 && glyph != 0)
            {
                FT_Vector kerning;
                if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kerning) == 0)
                    width += kerning.x;
            }
            previous = glyph;
        }
        benchmark::DoNotOptimize(width);
    }
    // Items are characters, as in the generator benchmark, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * (int64_t)text.size());
}
benchmark::internal::Benchmark* const kTextLayout500_FreeTypeAdvancesAndKerningRegistration = BenchmarkIsolation::RegisterInChildProcess("TextLayout500_FreeTypeAdvancesAndKerning", &TextLayout500_FreeTypeAdvancesAndKerning);
}
