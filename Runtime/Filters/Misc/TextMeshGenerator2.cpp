// The text layout cache and the layout itself: word wrapping, tabs, line spacing, the alignment
// of each line, pixel snapping, kerning, rich-text formats over up to eight submeshes and inline
// image quads, written straight into the mesh's vertex memory, four vertices per character; and
// the text utilities and default font of engine text.
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/IMGUI/TextFormatting.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Serves both as the resource key and as the name KeptOrLookedUp expects of a kept font. If the
// two differed, each call would look the font up again.
const char kDefaultFontResource[] = "Arial.ttf";
// Hidden and not saved: the mesh belongs to its layout alone.
const int kGeneratorMeshHideFlags = 13;
// A layout not asked for in this many rendered frames is freed.
const int kFramesKept = 6;
// The index buffer of submesh 0 stays on the stack for texts of up to 165 characters.
const int kStackIndexBytes = 1999;
// Six indices for each of 165 characters: 6 x 165 = 990.
const int kStackIndexUnits = 990;
// Stands for the x of a cursor neighbour that lies on another line. Its midpoint with a real
// position is about 5000 away, so the point being looked up falls on the near side of it.
const float kNoNeighbour = 10000.0f;
const unsigned int kGeneratorChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

PROFILER_INFORMATION(gTextMeshGenerator, "TextRendering.Cleanup", kProfilerRender);

PPtr<Font> gDefaultFont;
// The text utilities' current font and material, and their own default font.
PPtr<Font> gTextFont;
// Kept apart from gDefaultFont, so that GetTextFont sees its own first look-up and can report a
// failure even when GetDefaultFont has run before.
PPtr<Font> gTextDefaultFont;
PPtr<Korva::Material> gDrawTextMaterial;

int RenderedFrameCount()
{
    // Without a time manager the count is 0. No layout then reaches the age limit, and
    // GarbageCollect frees nothing.
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetRenderFrameCount() : 0;
}

Font* LookUpBuiltinFont()
{
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    Object* builtin = resources != nullptr ? resources->GetResource(kFontClassID, kDefaultFontResource) : nullptr;
    return ClassTestedCast<Font>(builtin);
}

// The kept font while it exists, else a new look-up; lookedUp tells which. A registry started
// anew gives the IDs out again: a kept ID counts only while it names the built-in font.
Font* KeptOrLookedUp(PPtr<Font>& kept, bool& lookedUp)
{
    lookedUp = false;
    Font* keptFont = kept;
    if (keptFont != nullptr && strcmp(keptFont->GetName(), kDefaultFontResource) == 0)
        return keptFont;
    lookedUp = true;
    Font* font = LookUpBuiltinFont();
    // A failed look-up stores ID 0, so the next call searches again instead of remembering the
    // failure.
    kept = PPtr<Font>(font != nullptr ? font->GetInstanceID() : 0);
    return font;
}
}

// Indexed by anchor, three columns to a row, so the column decides: anchor 5 is in row 1, column
// 2, and aligns right.
const TextAlignment kTextAnchorToAlignment[9] = {
    kTextAlignmentLeft, kTextAlignmentCenter, kTextAlignmentRight,
    kTextAlignmentLeft, kTextAlignmentCenter, kTextAlignmentRight,
    kTextAlignmentLeft, kTextAlignmentCenter, kTextAlignmentRight
};

// Owns its generators. References handed out by Get stay valid only until GarbageCollect or Flush
// deletes the entry.
dynamic_array<TextMeshGenerator2*> TextMeshGenerator2::s_Generators { MemLabelId(kMemFontId) };

Font* GetDefaultFont()
{
    bool lookedUp = false;
    return KeptOrLookedUp(gDefaultFont, lookedUp);
}

// ---- the generation ----

// The working state of one layout, discarded at its end.
class TextMeshGenerationData
{
public:
    // Keeps references to the generator and the font and a raw pointer to the generator's text, so
    // all three must outlive this object. Any wrap width other than 0 turns wrapping on.
    TextMeshGenerationData(TextMeshGenerator2& generator, Font& font)
        : m_Generator(generator)
        , m_Font(font)
        , m_Changes(kMemTempAlloc)
        , m_Text(generator.m_UTF16Text.text)
        , m_Wrap(generator.m_WordWrapWidth != 0.0f)
        , m_SwizzleColors(GetGraphicsCaps().needsToSwizzleVertexColors)
    {
    }

    void Run();

private:
    float Snap(float value) const { return m_Generator.Snap(value); }
    int NominalSize() const { return m_Font.GetFontSize(); }
    const TextFormat& Top() const { return m_Formats.back(); }
    ColorRGBA32 VertexColor() const
    {
        // The quads are written straight into vertex memory, so the exchange of red and blue that
        // some devices need has to happen here.
        ColorRGBA32 color = Top().color;
        if (m_SwizzleColors)
            std::swap(color.r, color.b);
        return color;
    }
    // The slot is fixed by the character's index: character 3 has vertices 12 to 15. Tags and
    // whitespace keep their slots too, which lets Move shift a range of characters without a
    // lookup table.
    TextMeshGenerator2::Vertex* QuadOf(int index) { return m_Vertices + 4 * (size_t)index; }

    void ReadFormats();
    bool PrepareMesh();
    void ApplyFormatChanges(int& i);
    void WriteDegenerateQuad(int index);
    void WriteImage(int index, const TextFormatChange& change);
    void AddTriangles(int index);
    void Space(int i);
    void Tab(int i);
    void EndLine(int i);
    void VisibleCharacter(int i, uint32_t character);
    void FixLineOffset(float width, int first, int count);
    void Move(int first, int last, float dx, float dy);
    void Finish();

    TextMeshGenerator2& m_Generator;
    Font& m_Font;
    TextFormatChanges m_Changes;
    FormatStack m_Formats;
    const uint16_t* m_Text;
    TextMeshGenerator2::Vertex* m_Vertices = nullptr;
    // Submesh 0 writes into a buffer it never outgrows; the others grow as needed.
    uint16_t m_StackIndices[kStackIndexUnits];
    dynamic_array<uint16_t> m_HeapIndices { kMemTempAlloc };
    // Points at either the stack or the heap buffer, as PrepareMesh chooses by the text length.
    uint16_t* m_FirstIndices = nullptr;
    size_t m_FirstIndexCount = 0;
    dynamic_array<uint16_t> m_Indices[TextMeshGenerator2::kMaxMaterials];
    // Next entry of m_Changes to apply. It only moves forward, so the changes have to be ordered
    // by start position.
    size_t m_NextChange = 0;
    bool m_ChangesDone = false;
    // Stays -1 until the first visible character is placed, and no kerning is looked up before
    // that.
    int m_PreviousCharacter = -1;
    // Index of the first character of the current word, which is the place where a wrap would
    // break the line.
    int m_WordStart = 0;
    int m_LineStart = 0;
    int m_Length = 0;
    int m_SubMeshCount = 1;
    int m_MaxSize = 0;
    float m_LineHeight = 0.0f;
    float m_LineWidth = 0.0f;
    // Sum of the advances in the current word. When the word wraps, this becomes the width of the
    // new line.
    float m_WordWidth = 0.0f;
    // Pen x where the latest run of whitespace began. If the line breaks after that run, this is
    // the line's finished width.
    float m_WhitespaceStartX = 0.0f;
    float m_WordStartX = 0.0f;
    // Width of spaces not yet counted in m_LineWidth. The next visible character adds it, while
    // EndLine drops it.
    float m_WhitespaceWidth = 0.0f;
    float m_Widest = 0.0f;
    bool m_Wrap;
    bool m_SwizzleColors;
    Vector3f m_Pen = Vector3f(0.0f, 0.0f, 0.0f);
    // How far the first baseline is pushed down to make room for the largest size. Cursor
    // positions and the final height have it taken off again.
    float m_BaselineOffset = 0.0f;
};

void TextMeshGenerationData::ReadFormats()
{
    TextMeshGenerator2& g = m_Generator;
    if (g.m_RichText && g.m_UTF16Text.length > 0)
        GetFormatString(g.m_UTF16Text, m_Changes);
    const int nominal = NominalSize();
    // A size of 0 stands for the font's own size. The maximum sets one line height for the whole
    // text: with size 16 and a single tag of size 32, all lines are spaced for 32.
    m_MaxSize = g.m_FontSize != 0 ? g.m_FontSize : nominal;
    for (TextFormatChange& change : m_Changes)
    {
        if ((change.flags & kFormatSize) != 0)
            m_MaxSize = std::max(m_MaxSize, change.format.size != 0 ? change.format.size : nominal);
        if ((change.flags & (kFormatMaterial | kFormatImage)) != 0)
        {
            // The number later indexes m_Indices, so one outside the array falls back to material
            // 0.
            if (change.format.material < 0 || change.format.material >= TextMeshGenerator2::kMaxMaterials)
            {
                WarningString(Format("Only %d materials are allowed per TextMesh.", (int)TextMeshGenerator2::kMaxMaterials));
                change.format.material = 0;
            }
            // The count is the highest material used plus one. A text that uses material 2 gets
            // three submeshes even if material 1 never occurs.
            m_SubMeshCount = std::max(m_SubMeshCount, change.format.material + 1);
        }
    }
    TextFormat initial;
    initial.style = g.m_FontStyle;
    initial.color = g.m_Color;
    initial.size = g.m_FontSize;
    // Top() reads the last entry, so the stack needs this base format before the first quad is
    // written.
    m_Formats.push_back(initial);
}

bool TextMeshGenerationData::PrepareMesh()
{
    TextMeshGenerator2& g = m_Generator;
    if (g.m_Mesh == nullptr)
    {
        g.m_Mesh = CreateObjectFromCode<Mesh>(kAwakeCreatedOrInstantiated, MemLabelId(kMemBaseObjectId));
        if (g.m_Mesh == nullptr)
            return false;
        g.m_Mesh->SetHideFlags(kGeneratorMeshHideFlags);
        // Layouts come and go with the text on screen: the device's buffer totals leave them out.
        g.m_Mesh->SetExcludeFromVBOStats(true);
    }
    else
        g.m_Mesh->Clear(false);
    Mesh& mesh = *g.m_Mesh;
    // The extra quad belongs to the end of the text, where EndLine writes at index m_Length. A
    // text of 3 characters has 16 vertices, and an empty one has 4.
    const unsigned int vertexCount = 4u * (unsigned int)m_Length + 4u;
    mesh.ResizeVertices(vertexCount, kGeneratorChannels, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    mesh.SwizzleVertexColorsIfNeeded();
    const VertexData& data = mesh.GetVertexData();
    // The vertices are written as records: the layout must be the record's.
    if (data.GetVertexCount() != vertexCount || data.GetChannelStride(kShaderChannelVertex) != sizeof(TextMeshGenerator2::Vertex)
        || data.GetChannel(kShaderChannelColor).offset != offsetof(TextMeshGenerator2::Vertex, color)
        || data.GetChannel(kShaderChannelTexCoord0).offset != offsetof(TextMeshGenerator2::Vertex, uv)
        || data.GetChannelDataPtr(kShaderChannelVertex) == nullptr)
    {
        ErrorString("The text mesh's vertex layout differs from its vertex record; the text is not laid out.");
        mesh.Clear(false);
        return false;
    }
    m_Vertices = reinterpret_cast<TextMeshGenerator2::Vertex*>(data.GetChannelDataPtr(kShaderChannelVertex));

    g.m_CursorPos.clear();
    // One position more than there are characters, for the cursor behind the last one.
    g.m_CursorPos.resize_initialized((size_t)m_Length + 1, Vector2f(0.0f, 0.0f));

    const size_t firstUnits = 6 * (size_t)m_Length;
    // A text of 165 characters gives 12 x 165 + 15 = 1995 and stays on the stack. With 166 the sum
    // is 2007 and the heap buffer is used.
    if (12 * (size_t)m_Length + 15 <= (size_t)kStackIndexBytes)
        m_FirstIndices = m_StackIndices;
    else
    {
        m_HeapIndices.resize_uninitialized(firstUnits);
        m_FirstIndices = m_HeapIndices.data();
    }
    return true;
}

void TextMeshGenerationData::Run()
{
    TextMeshGenerator2& g = m_Generator;
    // Bounds the loop, the vertices and the cursor positions. Characters beyond the maximum are
    // not laid out.
    m_Length = std::min(std::max(g.m_UTF16Text.length, 0), (int)TextMeshGenerator2::kMaxCharacters);
    // Comes before the font calls because it finds the format changes that CacheFontForText needs,
    // and the largest size that fixes the baseline and the line height.
    ReadFormats();
    // Glyphs for the whole text and all its formats are requested before the loop starts reading
    // their atlas rectangles.
    m_Font.CacheFontForText(m_Text, std::max(g.m_UTF16Text.length, 0), g.m_FontSize, (uint32_t)g.m_FontStyle, m_Changes);

    // A font without a nominal size keeps its lines where they are, whatever the sizes asked.
    const int nominal = NominalSize();
    // With nominal size 16, largest size 32 and ascent 12, the offset is (2 - 1) x 12 = 12. y
    // grows downwards here, so the first baseline moves 12 down.
    m_BaselineOffset = nominal != 0 ? Snap(((float)m_MaxSize / (float)nominal - 1.0f) * m_Font.GetAscent()) : 0.0f;
    m_LineHeight = Snap(m_Font.GetLineSpacing(m_MaxSize) * g.m_LineSpacing);
    m_Pen = Vector3f(0.0f, m_BaselineOffset, 0.0f);
    if (!PrepareMesh())
        return;

    // Runs one step past the last character, so that the last line is closed like those ending in
    // a newline. An empty text therefore still has the height of one line, and a text ending in a
    // newline has one line more.
    for (int i = 0; i <= m_Length; ++i)
    {
        // Takes i by reference and may move it past one or more tags, even to the end of the text.
        // The end test has to come after it.
        ApplyFormatChanges(i);
        g.m_CursorPos[(size_t)i] = Vector2f(m_Pen.x, m_Pen.y - m_BaselineOffset);
        if (i == m_Length)
        {
            EndLine(i);
            break;
        }
        const uint32_t character = m_Text[i];
        if (character == '\t')
            Tab(i);
        else if (character == ' ')
            Space(i);
        else if (character == '\n')
            EndLine(i);
        else
            VisibleCharacter(i, character);
    }
    Finish();
}

void TextMeshGenerationData::ApplyFormatChanges(int& i)
{
    // A loop, because tags can follow one another directly. A tag at 2 that skips 3 units moves i
    // to 5, and a tag starting at 5 is then applied in the same call.
    while (!m_ChangesDone && m_NextChange < m_Changes.size() && m_Changes[m_NextChange].startPosition <= i)
    {
        const TextFormatChange& change = m_Changes[m_NextChange];
        // Summed in 64 bits, so that a large skip count cannot overflow. A negative count is taken
        // as 0.
        const int64_t end = (int64_t)i + std::max(change.skipCharacters, 0);
        // The tag's units take no room: each gets a quad of no size at the pen.
        for (int skipped = i; skipped < std::min<int64_t>(end, m_Length); ++skipped)
            WriteDegenerateQuad(skipped);
        if (end > m_Length)
        {
            // A tag cut off by the end of the text changes nothing.
            i = m_Length;
            m_ChangesDone = true;
            return;
        }
        i = (int)end;
        // Pushed before the image is written, because WriteImage takes its size, colour and
        // material from the top of the stack.
        m_Formats.PushFormat(change);
        // The image takes the quad slot of the tag's last unit, replacing the empty quad written
        // there just before.
        if ((change.flags & kFormatImage) != 0 && (change.flags & kFormatPop) == 0 && i > 0)
            WriteImage(i - 1, change);
        ++m_NextChange;
    }
}

// Fills the slot of a character that shows nothing. All four corners sit at the pen and no
// triangles are added, so the vertex count stays at four per character. Index m_Length is allowed
// and uses the spare quad at the end.
void TextMeshGenerationData::WriteDegenerateQuad(int index)
{
    TextMeshGenerator2::Vertex* quad = QuadOf(index);
    const ColorRGBA32 color = VertexColor();
    for (int corner = 0; corner < 4; ++corner)
    {
        quad[corner].position = m_Pen;
        quad[corner].color = color;
        quad[corner].uv = Vector2f(0.0f, 0.0f);
    }
}

void TextMeshGenerationData::AddTriangles(int index)
{
    const uint16_t first = (uint16_t)(4 * index);
    // Corners run top left, top right, bottom right, bottom left. For index 2 the first vertex is
    // 8, and the triangles are 9, 10, 8 and 10, 11, 8.
    const uint16_t triangles[6] = { (uint16_t)(first + 1), (uint16_t)(first + 2), first, (uint16_t)(first + 2), (uint16_t)(first + 3), first };
    const int material = std::min(std::max(Top().material, 0), (int)TextMeshGenerator2::kMaxMaterials - 1);
    if (material == 0)
    {
        std::copy(triangles, triangles + 6, m_FirstIndices + m_FirstIndexCount);
        m_FirstIndexCount += 6;
        return;
    }
    for (uint16_t index16 : triangles)
        m_Indices[material].push_back(index16);
}

void TextMeshGenerationData::WriteImage(int index, const TextFormatChange& change)
{
    const int nominal = NominalSize();
    const int size = Top().size != 0 ? Top().size : nominal;
    const float ascent = m_Font.GetAscent();
    // Without a nominal size an image is as tall as the ascent.
    const float height = nominal == 0 ? ascent : (float)size / (float)nominal * ascent;
    const Rectf& image = change.format.imageRect;
    // Keeps the image's proportions. At size 32 in a font of nominal size 16 and ascent 12 the
    // height is 24, and an image twice as wide as high becomes 48 wide. An image rectangle of
    // height 0 gets width 0 instead of a division by zero.
    const float width = image.height != 0.0f ? image.width / image.height * height : 0.0f;
    // The bottom edge is fixed one ascent below the pen and the image grows upwards from it. With
    // height 24, ascent 12 and the pen at y = 0 it covers -12 to 12.
    const float top = m_Pen.y + ascent - height;
    const float bottom = m_Pen.y + ascent;
    TextMeshGenerator2::Vertex* quad = QuadOf(index);
    quad[0].position = Vector3f(m_Pen.x, top, m_Pen.z);
    quad[1].position = Vector3f(m_Pen.x + width, top, m_Pen.z);
    quad[2].position = Vector3f(m_Pen.x + width, bottom, m_Pen.z);
    quad[3].position = Vector3f(m_Pen.x, bottom, m_Pen.z);
    // Position y grows downwards but the texture's v grows upwards, so the top corners take the
    // larger v.
    quad[0].uv = Vector2f(image.x, image.y + image.height);
    quad[1].uv = Vector2f(image.x + image.width, image.y + image.height);
    quad[2].uv = Vector2f(image.x + image.width, image.y);
    quad[3].uv = Vector2f(image.x, image.y);
    const ColorRGBA32 color = VertexColor();
    for (int corner = 0; corner < 4; ++corner)
        quad[corner].color = color;
    AddTriangles(index);
    // Word wrapping leaves images out: the word start and width stay as they were.
    m_Pen.x += Snap(width);
    m_LineWidth = m_Pen.x;
}

void TextMeshGenerationData::Space(int i)
{
    WriteDegenerateQuad(i);
    const float advance = m_Font.GetCharacterWidth(' ', Top().size, (uint32_t)Top().style);
    // Only the first space of a run records where the run began. A break after several spaces then
    // ends the line at the last word.
    if (m_WhitespaceWidth == 0.0f)
        m_WhitespaceStartX = m_Pen.x;
    m_WhitespaceWidth += advance;
    // The character after the space may start a word. The wrap test itself waits until
    // VisibleCharacter places something there.
    m_WordStart = i + 1;
    m_WordWidth = 0.0f;
    // Trailing whitespace never widens a line: the line width waits for the next word.
    m_Pen.x += advance;
    m_WordStartX = m_Pen.x;
}

void TextMeshGenerationData::Tab(int i)
{
    const TextMeshGenerator2& g = m_Generator;
    if (m_WhitespaceWidth == 0.0f)
        m_WhitespaceStartX = m_Pen.x;
    // A tab is counted at once by setting the line width to the stop, so no pending whitespace may
    // be added on top of it.
    m_WhitespaceWidth = 0.0f;
    // A pen already on a stop moves to the next one. Without a tab size (the GUI text element
    // passes 0) there are no stops: the pen stays.
    const float tabSize = g.m_TabSize;
    const bool hasStops = tabSize > 0.0f;
    // With stops every 16, a pen at 20 moves to (1 + 1) x 16 = 32, and a pen at 32 moves on to 48.
    const float stop = hasStops ? (std::floor(m_Pen.x / tabSize) + 1.0f) * tabSize : m_Pen.x;
    if (m_Wrap && hasStops && stop > g.m_WordWrapWidth)
    {
        // The count leaves the tab itself out, because its quad is written further down, on the
        // new line.
        FixLineOffset(m_LineWidth, m_LineStart, i - m_LineStart);
        m_Pen.y += m_LineHeight;
        m_Pen.x = tabSize;
        m_LineWidth = tabSize;
        m_WordStart = i + 1;
        m_LineStart = i + 1;
        m_Widest = std::max(m_Widest, tabSize);
        WriteDegenerateQuad(i);
        return;
    }
    m_Pen.x = stop;
    m_LineWidth = stop;
    WriteDegenerateQuad(i);
    m_WordStart = i + 1;
    m_WordWidth = 0.0f;
    m_WordStartX = m_Pen.x;
}

void TextMeshGenerationData::EndLine(int i)
{
    WriteDegenerateQuad(i);
    // The + 1 includes the character that ends the line, so its cursor position moves with the
    // aligned line. At the end of the text this is the spare slot at m_Length.
    FixLineOffset(m_LineWidth, m_LineStart, i - m_LineStart + 1);
    m_Pen.x = 0.0f;
    m_Pen.y += m_LineHeight;
    m_Widest = std::max(m_Widest, m_LineWidth);
    m_LineWidth = 0.0f;
    m_WhitespaceWidth = 0.0f;
    m_WordStart = i + 1;
    m_LineStart = i + 1;
}

void TextMeshGenerationData::VisibleCharacter(int i, uint32_t character)
{
    const TextMeshGenerator2& g = m_Generator;
    const int size = Top().size;
    const uint32_t style = (uint32_t)Top().style;
    Rectf glyph;
    Rectf uv;
    bool flipped = false;
    m_Font.GetCharacterRenderInfo(character, size, style, glyph, uv, flipped);
    float advance = m_Font.GetCharacterWidth(character, size, style);
    if (g.m_PixelCorrect)
    {
        advance = Snap(advance);
        glyph = Rectf(Snap(glyph.x), Snap(glyph.y), Snap(glyph.width), Snap(glyph.height));
    }
    if (m_PreviousCharacter != -1 && !m_Font.GetKerningValues().empty())
    {
        // Looked up by the ordered pair of the previous visible character and this one. A pair
        // without an entry gives null and leaves the pen alone.
        if (const float* kerning = m_Font.FindKerning((uint32_t)m_PreviousCharacter, character))
        {
            // An amount of -2 in a font of nominal size 16 becomes -4 when size 32 is asked for.
            float amount = *kerning;
            // The stored amounts are at the font's own size.
            if (g.m_FontSize != 0 && NominalSize() != 0)
                amount = Snap(amount * (float)g.m_FontSize / (float)NominalSize());
            m_Pen.x += amount;
        }
    }

    TextMeshGenerator2::Vertex* quad = QuadOf(i);
    const float left = m_Pen.x + glyph.x;
    const float right = left + glyph.width;
    const float top = m_Pen.y - glyph.y;
    const float bottom = m_Pen.y - (glyph.y + glyph.height);
    quad[0].position = Vector3f(left, top, m_Pen.z);
    quad[1].position = Vector3f(right, top, m_Pen.z);
    quad[2].position = Vector3f(right, bottom, m_Pen.z);
    quad[3].position = Vector3f(left, bottom, m_Pen.z);
    quad[0].uv = Vector2f(uv.x, uv.y + uv.height);
    quad[1].uv = Vector2f(uv.x + uv.width, uv.y + uv.height);
    quad[2].uv = Vector2f(uv.x + uv.width, uv.y);
    quad[3].uv = Vector2f(uv.x, uv.y);
    // A glyph stored turned a quarter reads its image from the opposite corners.
    if (flipped)
        std::swap(quad[0].uv, quad[2].uv);
    const ColorRGBA32 color = VertexColor();
    for (int corner = 0; corner < 4; ++corner)
        quad[corner].color = color;
    AddTriangles(i);

    // Tested after the quad is written, so the current character moves along with its word. Take
    // width 50, advances of 10 and "abc def": at "e" the pen is at 50 and 60 exceeds 50. The first
    // line ends at width 30, "d" and "e" move left by 40 and down one line, and the pen continues
    // from 10.
    if (m_Wrap && m_Pen.x + advance > g.m_WordWrapWidth)
    {
        float finishedWidth = m_WhitespaceStartX;
        // There is no earlier break point on this line. With width 25 and advances of 10, "abc"
        // breaks at "c": the finished line is 20 wide and "c" starts the next one.
        if (m_WordStart == m_LineStart)
        {
            // The word began the line: it breaks before this character.
            m_WordStart = i;
            m_WordWidth = 0.0f;
            m_WordStartX = m_Pen.x;
            m_WhitespaceStartX = m_Pen.x;
            finishedWidth = m_Pen.x;
        }
        // Aligns the finished line before the word moves away. The count stops at the word's first
        // character, which will be aligned with its own line.
        FixLineOffset(finishedWidth, m_LineStart, m_WordStart - m_LineStart);
        Move(m_WordStart, i, -m_WordStartX, m_LineHeight);
        m_Widest = std::max(m_Widest, finishedWidth);
        // Follows Move, which needs the word's old start, and precedes the reset of m_WordStartX
        // to 0 for the new line.
        m_Pen.x -= m_WordStartX;
        m_LineWidth = m_WordWidth;
        m_Pen.y += m_LineHeight;
        m_LineStart = m_WordStart;
        m_WordStartX = 0.0f;
        m_WhitespaceWidth = 0.0f;
    }
    m_WordWidth += advance;
    m_Pen.x += advance;
    // Spaces before this character count now that something visible follows them. In "abc def"
    // with advances of 10, placing "d" takes the line width from 30 to 30 + 10 + 10 = 50.
    m_LineWidth += advance + m_WhitespaceWidth;
    m_WhitespaceWidth = 0.0f;
    m_PreviousCharacter = (int)character;
}

// Shifts the quads and cursor positions of first to last, both included, by the same amount, so
// that the cursor stays on its glyph. Indices outside 0 to m_Length are left out.
void TextMeshGenerationData::Move(int first, int last, float dx, float dy)
{
    dynamic_array<Vector2f>& cursor = m_Generator.m_CursorPos;
    for (int index = std::max(first, 0); index <= last && index <= m_Length; ++index)
    {
        TextMeshGenerator2::Vertex* quad = QuadOf(index);
        for (int corner = 0; corner < 4; ++corner)
        {
            quad[corner].position.x += dx;
            quad[corner].position.y += dy;
        }
        cursor[(size_t)index].x += dx;
        cursor[(size_t)index].y += dy;
    }
}

void TextMeshGenerationData::FixLineOffset(float width, int first, int count)
{
    float dx = 0.0f;
    if (m_Generator.m_Alignment == kTextAlignmentCenter)
        dx = Snap(-width * 0.5f);
    else if (m_Generator.m_Alignment == kTextAlignmentRight)
        dx = -width;
    // A left-aligned line needs no shift, and a count of 0 arises when a line breaks before its
    // first character.
    if (dx == 0.0f || count <= 0)
        return;
    Move(first, first + count - 1, dx, 0.0f);
}

void TextMeshGenerationData::Finish()
{
    TextMeshGenerator2& g = m_Generator;
    const float widest = Snap(m_Widest);
    // After the last EndLine the pen is one line height below the last baseline. Without the
    // baseline offset, three lines of height 20 give 60.
    g.m_Size = Vector2f(widest, m_Pen.y - m_BaselineOffset);
    // m_Offset is the left edge of the block after alignment: -15 for a centred block 30 wide, -30
    // for a right-aligned one.
    if (g.m_Alignment == kTextAlignmentCenter)
        g.m_Offset = Vector2f(-Snap(m_Widest * 0.5f), 0.0f);
    else if (g.m_Alignment == kTextAlignmentRight)
        g.m_Offset = Vector2f(-widest, 0.0f);
    else
        g.m_Offset = Vector2f(0.0f, 0.0f);

    Mesh& mesh = *g.m_Mesh;
    mesh.SetSubMeshCount((unsigned int)m_SubMeshCount);
    const Vector3f low(g.m_Offset.x, 0.0f, 0.0f);
    const Vector3f high(g.m_Offset.x + g.m_Size.x, g.m_Size.y, 0.0f);
    // Centre and half size. A centred block 30 wide and 60 high has its centre at (0, 30) and
    // extents (15, 30).
    mesh.SetBounds(AABB((low + high) * 0.5f, (high - low) * 0.5f));
    const int options = Mesh::k16BitIndices | Mesh::kDontComputeSubMeshRange;
    if (m_FirstIndexCount != 0)
        mesh.SetIndicesComplex(m_FirstIndices, (unsigned int)m_FirstIndexCount, 0, kPrimitiveTriangles, options);
    for (int material = 1; material < m_SubMeshCount; ++material)
    {
        // A submesh below the highest material may have no characters. It still counts, so that
        // material numbers and submesh numbers stay equal.
        const dynamic_array<uint16_t>& indices = m_Indices[material];
        if (!indices.empty())
            mesh.SetIndicesComplex(indices.data(), (unsigned int)indices.size(), (unsigned int)material, kPrimitiveTriangles, options);
    }
    // The vertices were written through a raw pointer, so the mesh has to be told that these
    // channels changed.
    mesh.SetChannelsDirty(kGeneratorChannels, true);
}

// ---- the generator ----

TextMeshGenerator2::TextMeshGenerator2(const UTF16String& text, int fontID, TextAnchor anchor, TextAlignment alignment, float wordWrapWidth, float tabSize,
    float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle)
    : m_Size(0.0f, 0.0f)
    , m_Offset(0.0f, 0.0f)
    , m_WordWrapWidth(wordWrapWidth)
    , m_Anchor(anchor)
    , m_Alignment(alignment)
    , m_LineSpacing(lineSpacing)
    , m_TabSize(tabSize)
    , m_RichText(richText)
    , m_PixelCorrect(pixelCorrect)
    , m_FontID(fontID)
    , m_FontSize(fontSize)
    , m_FontStyle(fontStyle)
    , m_Color(color)
    , m_UTF16Text(text)
    , m_Mesh(nullptr)
    , m_CursorPos(MemLabelId(kMemFontId))
    , m_LastUsedFrame(0)
{
}

TextMeshGenerator2::~TextMeshGenerator2()
{
    if (m_Mesh != nullptr)
        DestroySingleObject(m_Mesh);
}

float TextMeshGenerator2::Snap(float value) const
{
    // Halves round up: 7.5 becomes 8 and -2.5 becomes -2. Without pixel correction the value
    // passes through unchanged.
    return m_PixelCorrect ? std::floor(value + 0.5f) : value;
}

Font* TextMeshGenerator2::GetFont() const
{
    // Only the font's ID is stored, so the font is resolved anew on each call and the default
    // steps in once it is gone.
    if (Font* font = PPtr<Font>(m_FontID))
        return font;
    return GetDefaultFont();
}

void TextMeshGenerator2::Generate()
{
    Font* font = GetFont();
    // The mesh stays null and the size zero in this case. RenderRaw, Render and
    // TextMesh::ApplyToMesh each test for the missing mesh.
    if (font == nullptr)
    {
        // Nothing to measure with: an empty layout with its cursor positions.
        m_CursorPos.resize_initialized((size_t)std::min(std::max(m_UTF16Text.length, 0), (int)kMaxCharacters) + 1, Vector2f(0.0f, 0.0f));
        return;
    }
    TextMeshGenerationData generation(*this, *font);
    generation.Run();
}

bool TextMeshGenerator2::Matches(const UTF16String& text, int fontID, TextAnchor anchor, TextAlignment alignment, float wordWrapWidth, float tabSize,
    float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle) const
{
    // The cheap keys first; floats compare exactly, so NaN never matches.
    return m_FontID == fontID && (anchor == kTextAnchorAny || (m_Anchor == anchor && m_Alignment == alignment))
        && m_WordWrapWidth == wordWrapWidth && m_TabSize == tabSize && m_LineSpacing == lineSpacing && m_UTF16Text.length == text.length
        && m_FontSize == fontSize && m_FontStyle == fontStyle && m_RichText == richText && m_PixelCorrect == pixelCorrect && m_Color == color
        && m_UTF16Text == text;
}

TextMeshGenerator2& TextMeshGenerator2::Get(const UTF16String& text, Font* font, TextAnchor anchor, TextAlignment alignment, float wordWrapWidth, float tabSize,
    float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle)
{
    if (font == nullptr)
        font = GetDefaultFont();
    // The arguments are brought to one form before the search. A null font becomes the default
    // font, and an alignment taken from the anchor becomes a concrete one, so equal requests find
    // the same layout.
    const int fontID = font != nullptr ? font->GetInstanceID() : 0;
    // A static font has one size and one style.
    const bool dynamic = font != nullptr && font->IsDynamic();
    // For a static font both values become 0, so requests that differ only in size or style share
    // one layout.
    const int size = dynamic ? fontSize : 0;
    const int style = dynamic ? fontStyle : 0;
    if (alignment == kTextAlignmentFromAnchor)
        alignment = anchor >= kTextAnchorUpperLeft && anchor <= kTextAnchorLowerRight ? kTextAnchorToAlignment[anchor] : kTextAlignmentLeft;

    for (TextMeshGenerator2* generator : s_Generators)
    {
        if (generator->Matches(text, fontID, anchor, alignment, wordWrapWidth, tabSize, lineSpacing, richText, pixelCorrect, color, size, style))
        {
            // Being asked for counts as use and restarts the age that GarbageCollect measures.
            generator->m_LastUsedFrame = RenderedFrameCount();
            return *generator;
        }
    }

    // Reached only when no cached layout matches, so a text drawn from the cache does not repeat
    // the warning.
    if (font != nullptr && !dynamic && (fontSize != 0 || fontStyle != 0))
        WarningStringObject("Font size and style overrides are only supported for dynamic fonts.", font);
    // A layout made for any anchor is stored as upper left, so a later request for that anchor
    // with the same alignment can reuse it.
    const TextAnchor storedAnchor = anchor == kTextAnchorAny ? kTextAnchorUpperLeft : anchor;
    TextMeshGenerator2* generator = KORVA_NEW(TextMeshGenerator2, kMemFont)(text, fontID, storedAnchor, alignment, wordWrapWidth, tabSize, lineSpacing,
        richText, pixelCorrect, color, size, style);
    // Appended only when laid out: a flush that the layout's own atlas rebuild causes leaves it.
    generator->Generate();
    s_Generators.push_back(generator);
    return *generator;
}

void TextMeshGenerator2::GarbageCollect()
{
    const int frame = RenderedFrameCount();
    // Runs backwards, because erasing an entry shifts only those behind it, and these have already
    // been visited.
    for (size_t i = s_Generators.size(); i-- > 0;)
    {
        PROFILER_AUTO(gTextMeshGenerator, nullptr);
        TextMeshGenerator2* generator = s_Generators[i];
        // A layout last used in frame 100 is kept through frame 105 and freed in frame 106.
        if (frame - generator->m_LastUsedFrame < kFramesKept)
            continue;
        KORVA_DELETE(generator, kMemFont);
        s_Generators.erase(s_Generators.begin() + i);
    }
}

// Deletes all cached layouts whatever their age, so references obtained from Get before this call
// must not be used after it.
void TextMeshGenerator2::Flush()
{
    for (size_t i = s_Generators.size(); i-- > 0;)
        KORVA_DELETE(s_Generators[i], kMemFont);
    s_Generators.clear();
}

namespace
{
// The cached layouts' meshes go first in a device reset, while the old device still renders.
RegisterGfxDeviceResetCallback s_TextMeshGeneratorDeviceReset(kGfxResetFlushTextMeshes, &TextMeshGenerator2::Flush);
}

// ---- placing and drawing ----

Vector2f TextMeshGenerator2::GetTextOffset(const Rectf& rect) const
{
    // An anchor outside the nine positions places the text at the origin, without regard to the
    // rectangle.
    if (m_Anchor < kTextAnchorUpperLeft || m_Anchor > kTextAnchorLowerRight)
        return Vector2f(0.0f, 0.0f);
    const int column = (int)m_Anchor % 3;
    const int row = (int)m_Anchor / 3;
    float x = rect.x;
    // The width of the block is not subtracted, because the lines were already shifted around x =
    // 0 by their alignment. For a rectangle at (10, 20), 100 by 50, and a block 20 high, the
    // middle centre gives x = 60 and y = 20 + 15 = 35.
    if (column == 1)
        x = rect.x + rect.width * 0.5f;
    else if (column == 2)
        x = rect.x + rect.width;
    float y = rect.y;
    if (row == 1)
        y = rect.y + (rect.height - m_Size.y) * 0.5f;
    else if (row == 2)
        y = rect.y + rect.height - m_Size.y;
    return Vector2f(Snap(x), Snap(y));
}

void TextMeshGenerator2::RenderRaw(const ChannelAssigns& channels)
{
    // Drawing keeps the layout in the cache just as asking for it does. This method sets no
    // matrices, so the text lands wherever the device's current ones put it.
    m_LastUsedFrame = RenderedFrameCount();
    if (m_Mesh != nullptr)
        DrawUtil::DrawMeshRaw(channels, *m_Mesh, 0);
}

void TextMeshGenerator2::Render(const Rectf& rect, const ChannelAssigns& channels)
{
    m_LastUsedFrame = RenderedFrameCount();
    if (m_Mesh == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Both matrices are saved before the view is replaced, because setting the view also changes
    // the world matrix.
    const Matrix4x4f view(device.GetViewMatrix());
    const Matrix4x4f world(device.GetWorldMatrix());
    const Vector2f offset = GetTextOffset(rect);
    Matrix4x4f placed;
    placed.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    device.SetViewMatrix(placed.GetPtr());
    DrawUtil::DrawMeshRaw(channels, *m_Mesh, 0);
    // Setting the view resets the world matrix: the view goes back first.
    device.SetViewMatrix(view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
}

Vector2f TextMeshGenerator2::GetCursorPosition(const Rectf& rect, int index) const
{
    const Vector2f offset = GetTextOffset(rect);
    if (m_CursorPos.empty())
        return offset;
    const int last = (int)m_CursorPos.size() - 1;
    // Indices outside the text go to the nearest end: in a text of 3 characters, index 99 gives
    // the position behind the last one.
    const int clamped = std::min(std::max(index, 0), last);
    const Vector2f& position = m_CursorPos[(size_t)clamped];
    return Vector2f(offset.x + position.x, offset.y + position.y);
}

// A binary search over the cursor positions, which run line by line and from left to right when
// lines wrap normally. It settles the line by y first and then the character by the midpoints to
// its neighbours.
int TextMeshGenerator2::GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const
{
    if (m_CursorPos.empty())
        return 0;
    const Vector2f offset = GetTextOffset(rect);
    const Vector2f p(point.x - offset.x, point.y - offset.y);
    const Font* font = GetFont();
    // The lines' own height, without the spacing multiplier or rich-text sizes.
    const float lineHeight = Snap(font != nullptr ? font->GetLineSpacing(m_FontSize) : 0.0f);
    const dynamic_array<Vector2f>& positions = m_CursorPos;
    const int last = (int)positions.size() - 1;
    int low = 0;
    int high = last;
    for (;;)
    {
        // The search ran past an end. A point before the first position gives 0, and one beyond
        // the last gives the last index.
        if (high < low)
            return std::max(high, 0);
        const int mid = (low + high) / 2;
        // At either end the position is its own neighbour, so the midpoint is its own x. A point
        // beyond it then moves the search out of the range and into the exit above.
        const int next = mid == last ? last : mid + 1;
        const int previous = mid == 0 ? 0 : mid - 1;
        const Vector2f& at = positions[(size_t)mid];
        // A line covers y from its cursor position up to, but not including, one line height
        // further down.
        if (at.y <= p.y - lineHeight)
            low = mid + 1;
        else if (p.y < at.y)
            high = mid - 1;
        else
        {
            const float right = positions[(size_t)next].y == at.y ? positions[(size_t)next].x : kNoNeighbour;
            // With positions at 0, 10, 20 and 30, a point at x = 14 lies between the midpoints 5
            // and 15 and gives index 1. At x = 16 the search moves right and gives 2.
            if ((right + at.x) * 0.5f < p.x)
            {
                low = mid + 1;
                continue;
            }
            const float left = positions[(size_t)previous].y == at.y ? positions[(size_t)previous].x : -kNoNeighbour;
            if ((at.x + left) * 0.5f <= p.x)
                return mid;
            high = mid - 1;
        }
    }
}

// ---- the text utilities ----

void SetTextFont(Font* font)
{
    gTextFont = PPtr<Font>(font != nullptr ? font->GetInstanceID() : 0);
}

Font* GetTextFont()
{
    // The font set by SetTextFont wins while it exists. After that the text utilities use their
    // own kept default.
    if (Font* font = gTextFont)
        return font;
    bool lookedUp = false;
    Font* font = KeptOrLookedUp(gTextDefaultFont, lookedUp);
    // Reports only after a real look-up, not on calls served by the kept font. A font that is not
    // found is looked up again, and reported again, on each call.
    if (lookedUp && (font == nullptr || static_cast<Korva::Material*>(font->GetMaterial()) == nullptr))
        LogString("Couldn't load default font or font material!");
    return font;
}

void SetDrawTextMaterial(Korva::Material* material)
{
    // Only the ID is kept, so the material stays the caller's. Null clears the setting.
    gDrawTextMaterial = PPtr<Korva::Material>(material != nullptr ? material->GetInstanceID() : 0);
}

Korva::Material* GetDrawTextMaterial()
{
    return gDrawTextMaterial;
}

namespace
{
// One fixed set of settings for all measuring calls, so that sizes and cursor positions agree with
// one another and repeated questions about a text reuse its cached layout.
TextMeshGenerator2& MeasuredLayout(const UTF16String& text, TextAnchor anchor, float wrapWidth)
{
    return TextMeshGenerator2::Get(text, GetTextFont(), anchor, kTextAlignmentFromAnchor, wrapWidth, 16.0f, 1.0f, false, true, ColorRGBA32(255, 255, 255, 255), 0, 0);
}
}

Vector2f GetCursorPosition(const Rectf& rect, const UTF16String& text, TextAnchor anchor, bool wordWrap, int index)
{
    // Wrap width 0 means no wrapping, so a rectangle of width 0 is measured unwrapped even when
    // wordWrap is set.
    return MeasuredLayout(text, anchor, wordWrap ? rect.width : 0.0f).GetCursorPosition(rect, index);
}

Vector2f CalcTextSize(const UTF16String& text)
{
    // The size does not depend on the anchor, so a layout already cached for this text under any
    // anchor can answer. The size is returned by value and outlives that layout.
    return MeasuredLayout(text, kTextAnchorAny, 0.0f).m_Size;
}

float CalcTextHeight(const UTF16String& text, float width)
{
    // The wrapped text's height is its number of lines times the line height. A width of 0 turns
    // wrapping off, so only newlines add lines.
    return MeasuredLayout(text, kTextAnchorAny, width).m_Size.y;
}
