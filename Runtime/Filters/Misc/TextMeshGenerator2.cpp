// The cache of laid-out texts and the placement of a text block for its anchor. Laying text out
// into a mesh belongs to the font and text code; until it exists, a new entry has no mesh.
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"

#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Rect.h"

namespace
{
dynamic_array<TextMeshGenerator2*> gTextMeshGenerators { MemLabelId(kMemFontId) };
}

bool TextLayoutSettings::operator==(const TextLayoutSettings& other) const
{
    return text == other.text && fontInstanceID == other.fontInstanceID && anchor == other.anchor && alignment == other.alignment
        && wrapWidth == other.wrapWidth && tabSize == other.tabSize && lineSpacing == other.lineSpacing && richText == other.richText
        && pixelCorrect == other.pixelCorrect && color == other.color && fontSize == other.fontSize && fontStyle == other.fontStyle;
}

TextMeshGenerator2& TextMeshGenerator2::Get(const TextLayoutSettings& settings)
{
    for (TextMeshGenerator2* generator : gTextMeshGenerators)
        if (generator->m_Settings == settings)
            return *generator;
    TextMeshGenerator2* generator = KORVA_NEW(TextMeshGenerator2, kMemFont)(settings);
    gTextMeshGenerators.push_back(generator);
    return *generator;
}

TextMeshGenerator2::~TextMeshGenerator2()
{
    if (m_Mesh != nullptr)
        DestroySingleObject(m_Mesh);
}

void TextMeshGenerator2::SetLayout(Mesh* mesh, float width, float height)
{
    if (m_Mesh != nullptr && m_Mesh != mesh)
        DestroySingleObject(m_Mesh);
    m_Mesh = mesh;
    m_Width = width;
    m_Height = height;
}

Vector2f TextMeshGenerator2::GetTextOffset(const Rectf& rect) const
{
    const int column = m_Settings.anchor % 3;
    const int row = m_Settings.anchor / 3;
    const float x = rect.x + (rect.width - m_Width) * 0.5f * (float)column;
    const float y = rect.y + (rect.height - m_Height) * 0.5f * (float)row;
    return Vector2f(x, y);
}

void TextMeshGenerator2::GarbageCollect()
{
}

void TextMeshGenerator2::Flush()
{
    for (TextMeshGenerator2* generator : gTextMeshGenerators)
        KORVA_DELETE(generator, kMemFont);
    gTextMeshGenerators.clear();
}
