// GUIText: its stored settings, the font and material it falls back to, its screen rectangle and
// its drawing as the layout's mesh at whole pixels or scaled in viewport units.
#include "Runtime/Camera/RenderLayers/GUIText.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/UTF16String.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

// Places and draws one string in two ways that share a font lookup, a cached layout and an anchor
// offset. Drawing resolves a font and a material, asks the cache for the layout, builds a
// placement matrix and renders once per material pass. The screen rectangle repeats the same
// placement arithmetic in window pixels without touching the device, so a change to rounding,
// anchoring or scaling has to be made in both. A free function draws a text with no element behind
// it, under whatever matrices the device already holds.
PROFILER_INFORMATION(gRenderGUIText, "GUIText.Render", kProfilerRender);

namespace
{
// A font pixel of a text that is not pixel correct is this part of the view at scale 1, times the
// font's pixel scale.
const float kViewportUnitsPerFontPixel = 0.05f;

float Snap(float value)
{
    return std::floor(value + 0.5f);
}

// Null when the component has no game object or the object has no Transform; callers then use
// position zero and scale one.
const Transform* TransformOf(const Korva::Component& component)
{
    Korva::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

// Where the layout's origin goes so that the block sits around its anchor point: x 0, -w/2 or -w
// and y 0, h/2 or h, the mesh's y growing downward.
Vector2f AnchorOffset(const TextMeshGenerator2& layout)
{
    // The negative width and doubled height are what turn the layout's own offset into the signs
    // described above.
    return layout.GetTextOffset(Rectf(0.0f, 0.0f, -layout.m_Size.x, 2.0f * layout.m_Size.y));
}

// Every pass of the material draws the layout with the device's matrices.
void RenderLayout(TextMeshGenerator2& layout, Korva::Material& material)
{
    const int passCount = material.GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
        if (const ChannelAssigns* channels = material.SetPass(pass))
            layout.RenderRaw(*channels);
}
}

GUIText::GUIText(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Anchor(0)
    , m_Alignment(0)
    , m_PixelOffset(0.0f, 0.0f)
    , m_LineSpacing(1.0f)
    , m_TabSize(4.0f)
    , m_FontSize(0)
    , m_FontStyle(0)
    , m_Color(255, 255, 255, 255)
    , m_PixelCorrect(true)
    , m_RichText(true)
{
}

// Font, material, text, colour, font size, font style and the rich text flag keep their values.
void GUIText::Reset()
{
    Super::Reset();
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
}

// Ignores the material, so a text can have a font here while the font and material lookup still
// comes back empty.
Font* GUIText::GetFont() const
{
    if (Font* font = m_Font)
        return font;
    return GetDefaultFont();
}

GUIText::FontAndMaterial GUIText::GetFontAndMaterial() const
{
    Font* font = m_Font;
    Korva::Material* material = m_Material;
    if (font != nullptr && material == nullptr)
        material = font->GetMaterial();
    // A complete pair returns here, before the built-in font is asked for.
    if (font != nullptr && material != nullptr)
        return FontAndMaterial { font, material };

    Font* defaultFont = GetDefaultFont();
    if (defaultFont == nullptr)
    {
        LogString("Couldn't load default font!");
        return FontAndMaterial { nullptr, nullptr };
    }
    // Needed even when only the font is missing: an element with its own material still gets
    // (null, null) if the built-in font has no material.
    Korva::Material* defaultMaterial = defaultFont->GetMaterial();
    if (defaultMaterial == nullptr)
    {
        LogString("Couldn't load default font material!");
        return FontAndMaterial { nullptr, nullptr };
    }
    // Each half is replaced separately. A font without a material keeps its glyph layout and
    // borrows the built-in font's material.
    return FontAndMaterial { font != nullptr ? font : defaultFont, material != nullptr ? material : defaultMaterial };
}

// Does not fall back by itself: the font passed in is used as it is. The reference belongs to the
// cache, so ask again after changing a setting rather than keeping it.
TextMeshGenerator2& GUIText::GetTextMeshGenerator(Font* font) const
{
    const UTF16String text(m_Text.c_str());
    return TextMeshGenerator2::Get(text, font, (TextAnchor)m_Anchor, (TextAlignment)m_Alignment, 0.0f, m_TabSize, m_LineSpacing, m_RichText, m_PixelCorrect,
        m_Color, m_FontSize, m_FontStyle);
}

void GUIText::RenderGUIElement(const Rectf& cameraRect)
{
    // Checked before the font lookup, so an empty text never logs a missing built-in font.
    if (m_Text.empty())
        return;
    const FontAndMaterial drawn = GetFontAndMaterial();
    if (drawn.font == nullptr || drawn.material == nullptr)
        return;
    PROFILER_AUTO(gRenderGUIText, this);
    // Has to stay in scope until the layout is drawn: projection and view are both replaced below
    // and nothing else here puts them back.
    const DeviceMVPMatricesState savedMatrices;
    GfxDevice& device = GetGfxDevice();

    TextMeshGenerator2& layout = GetTextMeshGenerator(drawn.font);
    const float width = layout.m_Size.x;
    // The lines are aligned around x = 0: shifted back, the block's left edge lands at the offset.
    Vector2f offset = AnchorOffset(layout);
    // Centred lines of a 20 wide block run from -10 to 10, so half the width moves them to 0 to
    // 20; right-aligned ones run from -20 to 0 and need all of it.
    if (m_Alignment == 1)
        offset.x += m_PixelCorrect ? Snap(width * 0.5f) : width * 0.5f;
    else if (m_Alignment == 2)
        offset.x += width;

    const Transform* transform = TransformOf(*this);
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    Matrix4x4f matrix;
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), device, true, false);
        // Position and pixel offset are added before rounding, so their fractions are rounded
        // once, together.
        matrix.SetTranslate(Vector3f(Snap(m_PixelOffset.x + position.x * cameraRect.width), Snap(m_PixelOffset.y + cameraRect.height * position.y), 0.0f));
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        matrix *= flip;
        Matrix4x4f placed;
        // This translation acts before the flip, hence the negated y: an offset of 16 ends up 16
        // pixels higher on the screen.
        placed.SetTranslate(Vector3f(offset.x, -offset.y, 0.0f));
        matrix *= placed;
    }
    else
    {
        Matrix4x4f projection;
        // The view spans 0 to 1 both ways, so the Transform's position serves directly as a
        // viewport position. The pixel offset plays no part in this branch.
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(projection);
        const Vector3f lossy = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f::one;
        const float pixelScale = drawn.font->GetPixelScale() * kViewportUnitsPerFontPixel;
        const Vector3f scale(pixelScale * lossy.x, -pixelScale * lossy.y, 1.0f);
        // The translation acts after the scaling, so the offset is scaled by hand. With scale.y at
        // -0.05, an offset of 16 raises the text by 0.8 of the view.
        matrix.SetTranslate(Vector3f(offset.x * scale.x + position.x, position.y - offset.y * scale.y, 0.0f));
        Matrix4x4f scaling;
        scaling.SetScale(scale);
        matrix *= scaling;
    }
    device.SetViewMatrix(matrix.GetPtr());
    RenderLayout(layout, *drawn.material);
}

// The camera rectangle is ignored; the window's size is used instead. Alignment is left out
// because drawing shifts aligned lines back into the same block.
Rectf GUIText::GetScreenRect(const Rectf&)
{
    Font* font = GetFont();
    if (m_Text.empty() || font == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const TextMeshGenerator2& layout = GetTextMeshGenerator(font);
    const float width = layout.m_Size.x;
    const float height = layout.m_Size.y;
    const Vector2f offset = AnchorOffset(layout);
    const Rectf& window = GetRenderManager().GetWindowRect();
    const Transform* transform = TransformOf(*this);
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    if (m_PixelCorrect)
    {
        const float x = offset.x + Snap(m_PixelOffset.x + position.x * window.width);
        // The anchor point plus the offset is the block's top; taking off the height gives the
        // bottom.
        const float y = offset.y + Snap(position.y * window.height + m_PixelOffset.y) - height;
        return Rectf(x, y, width, height);
    }
    const Vector3f lossy = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f::one;
    const float scaleX = lossy.x * font->GetPixelScale() * kViewportUnitsPerFontPixel;
    const float scaleY = -lossy.y * font->GetPixelScale() * kViewportUnitsPerFontPixel;
    Rectf rect((position.x + offset.x * scaleX) * window.width, (position.y - offset.y * scaleY) * window.height, width * scaleX * window.width,
        height * scaleY * window.height);
    // Text grows downward from its top: the rectangle is given from its bottom, its height positive.
    if (rect.height < 0.0f)
    {
        // A top at 360 with height -384 becomes a bottom at -24 with height 384. A text flipped by
        // a negative y scale already has a positive height and skips this.
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return rect;
}

void DrawGUIText(const KorvaStr& text, Font* font, Korva::Material* material)
{
    if (text.empty() || font == nullptr || material == nullptr)
        return;
    PROFILER_AUTO(gRenderGUIText, nullptr);
    const UTF16String units(text.c_str());
    // Rich text is off, so markup is laid out as ordinary characters.
    TextMeshGenerator2& layout = TextMeshGenerator2::Get(units, font, kTextAnchorUpperLeft, kTextAlignmentFromAnchor, 0.0f, 0.0f, 1.0f, false, true,
        ColorRGBA32(255, 255, 255, 255), 0, 0);
    const Tintcraft::FastPropertyName mainTex("_MainTex");
    Texture* texture = font->GetTexture();
    if (texture == nullptr)
    {
        Korva::Material* fontMaterial = font->GetMaterial();
        texture = fontMaterial != nullptr ? fontMaterial->GetTexture(mainTex) : nullptr;
    }
    // The texture stays set on the caller's material afterwards, and is null when neither the font
    // nor its material has one.
    material->SetTexture(mainTex, texture);
    RenderLayout(layout, *material);
}

IMPLEMENT_CLASS(GUIText)
IMPLEMENT_OBJECT_SERIALIZE(GUIText)

IMPLEMENT_REGISTER_CLASS(GUIText, nullptr, nullptr, nullptr)
