// The style's fonts and skins, the choice of the state to draw, the layout of a content's image
// and text, and the measuring the layout code and scripts ask for.
#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyleColors.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/IMGUI/TextFormatting.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char kBuiltinSkinResource[] = "GameSkin/GameSkin.guiskin";
const int kBuiltinSkinCount = 3;
// The narrowest a wrapping text lets the layout make it.
const float kMinWrappingWidth = 32.0f;

// A reference that may stop resolving, for example once the font is destroyed; GetCurrentFont then
// falls through to the built-in font.
PPtr<Font> s_DefaultFont;
// Instance IDs, not pointers, so a skin that has been destroyed is noticed at the next lookup; 0
// marks a slot without a skin.
int s_BuiltinSkins[kBuiltinSkinCount] = { 0, 0, 0 };

// Only the background decides. A hover state with its own text colour but no background is never
// picked, and the control keeps its normal look.
bool IsAvailable(const GUIStyleState& state)
{
    return (Texture2D*)state.m_Background != nullptr;
}

// The data size of the content's image when it resolves, else (0, 0).
Vector2f ImageDataSize(const GUIContent& content)
{
    const Texture* image = content.m_Image;
    return image != nullptr ? Vector2f((float)image->GetDataWidth(), (float)image->GetDataHeight()) : Vector2f(0.0f, 0.0f);
}

// The size of content of these sizes side by side, stacked, or one of them, by image position.
Vector2f CombineContentSizes(int imagePosition, const Vector2f& image, const Vector2f& text)
{
    // An image of 20 by 10 and a text of 50 by 16 give 70 by 16 side by side and 50 by 26 stacked.
    // An unknown position gives no size at all.
    switch (imagePosition)
    {
        case kImageLeft: return Vector2f(image.x + text.x, std::max(image.y, text.y));
        case kImageAbove: return Vector2f(std::max(image.x, text.x), image.y + text.y);
        case kImageOnly: return image;
        case kTextOnly: return text;
        default: return Vector2f(0.0f, 0.0f);
    }
}

// The horizontal and vertical fractions of the free space an anchor puts before the content.
Vector2f AnchorFractions(int alignment)
{
    // The anchors run row by row, three to a row. Alignment 5 gives 5 % 3 = 2 and 5 / 3 = 1, so
    // the fractions are 1.0 and 0.5: right edge, middle height. The integer division has to happen
    // before the cast to float.
    if (alignment < kTextAnchorUpperLeft || alignment > kTextAnchorLowerRight)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(0.5f * (float)(alignment % 3), 0.5f * (float)(alignment / 3));
}

// The image's scale to fit beside or above the text, clamped to 0 to 1; 1 without an image.
float ImageFitScale(float availableA, float imageA, float availableB, float imageB)
{
    // Also keeps the divisions below away from zero. With 20 available for an image of 40, and 100
    // for 50, the ratios are 0.5 and 2, so the scale is 0.5. Spare room never enlarges an image,
    // and a text that leaves negative room shrinks it to nothing.
    if (imageA <= 0.0f || imageB <= 0.0f)
        return 1.0f;
    return std::clamp(std::min(availableA / imageA, availableB / imageB), 0.0f, 1.0f);
}
}

// ---- fonts and skins ----

Font* GUIStyle::GetCurrentFont() const
{
    // The style's own font wins, then the default set by SetDefaultFont, then the built-in one.
    // The result can still be null when the built-in font is not there either, so callers have to
    // check.
    if (Font* font = m_Font)
        return font;
    if (Font* font = s_DefaultFont)
        return font;
    return GetBuiltinFont();
}

void GUIStyle::SetDefaultFont(Font* font)
{
    // The leading :: matters: without it the name would resolve to the member below, which returns
    // the very reference being replaced.
    if (font == nullptr)
        font = ::GetDefaultFont();
    s_DefaultFont = PPtr<Font>(font);
}

// Gives null until a default has been set; the fallback to the built-in font is in GetCurrentFont.
Font* GUIStyle::GetDefaultFont()
{
    return s_DefaultFont;
}

Font* GUIStyle::GetBuiltinFont()
{
    Font* font = ::GetDefaultFont();
    if (font == nullptr)
        LogString("Couldn't load default font or font material!");
    return font;
}

MonoBehaviour* GUIStyle::GetBuiltinSkin(int index)
{
    // Scripts pass any number.
    if (index < 0 || index >= kBuiltinSkinCount)
        return nullptr;
    // Checks slot 0 whatever index was asked for. The skin is loaded on first use and again when
    // its stored ID no longer resolves.
    if (dynamic_instanceID_cast<MonoBehaviour*>(s_BuiltinSkins[0]) == nullptr)
    {
        BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr();
        Object* skin = builtins != nullptr ? builtins->GetResource(kMonoBehaviourClassID, kBuiltinSkinResource) : nullptr;
        // Storing 0 on failure means the next call tries the load again.
        s_BuiltinSkins[0] = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    return s_BuiltinSkins[index] != 0 ? dynamic_instanceID_cast<MonoBehaviour*>(s_BuiltinSkins[index]) : nullptr;
}

// The argument has no effect; each value leads to skin 0.
MonoBehaviour* GUIStyle::GetDefaultSkin(int)
{
    return GetBuiltinSkin(0);
}

// ---- states and geometry ----

GUIStyleState& GUIStyle::GetStyleState(int index)
{
    // The table order is the meaning of the index: 0 to 3 are the plain states, 4 to 7 their "on"
    // versions. Outside indices are clamped, so -1 gives m_Normal and 99 gives m_OnFocused.
    GUIStyleState* const states[kStateCount] = { &m_Normal, &m_Hover, &m_Active, &m_Focused, &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused };
    return *states[std::clamp(index, 0, (int)kStateCount - 1)];
}

void GUIStyle::SetStyleState(int index, const ColorRGBAf& textColor, Texture2D* background)
{
    // Ignored here and not left to the clamping in GetStyleState, which would make an index of -1
    // overwrite the normal state.
    if (index < 0 || index >= kStateCount)
        return;
    GUIStyleState& state = GetStyleState(index);
    state.m_TextColor = textColor;
    state.m_Background = PPtr<Texture2D>(background);
}

// A fixed size of 0 means not fixed. The position is kept, so a fixed size grows or shrinks the
// rectangle from its x and y.
Rectf GUIStyle::ClampRect(const Rectf& rect) const
{
    return Rectf(rect.x, rect.y, m_FixedWidth != 0.0f ? m_FixedWidth : rect.width, m_FixedHeight != 0.0f ? m_FixedHeight : rect.height);
}

// Later checks override earlier ones: hover, then keyboard focus, then active. A focused control
// under the mouse shows its focused state, or its active state while pressed, as long as those
// have backgrounds.
const GUIStyleState& GUIStyle::GetGUIStyleState(const GUIState& state, bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const
{
    const GUIStyleState& hover = on ? m_OnHover : m_Hover;
    const GUIStyleState& focused = on ? m_OnFocused : m_Focused;
    const GUIStyleState& active = on ? m_OnActive : m_Active;
    const GUIStyleState* candidate = isHover && IsAvailable(hover) ? &hover : nullptr;
    // A focused style without a focused background borrows the hover look, even when the mouse is
    // elsewhere.
    if (hasKeyboardFocus)
    {
        if (IsAvailable(focused))
            candidate = &focused;
        else if (IsAvailable(hover))
            candidate = &hover;
    }
    // Needs the mouse over the control as well, so dragging off a pressed control drops its active
    // look.
    if (isActive && isHover && IsAvailable(active))
        candidate = &active;
    // A disabled control loses its hover, focus and active looks but can still show m_OnNormal
    // below, so a toggle that is on stays recognisable.
    if (state.m_OnGUIState.m_Enabled == 0)
        candidate = nullptr;
    if (candidate != nullptr && IsAvailable(*candidate))
        return *candidate;
    if (on && IsAvailable(m_OnNormal))
        return m_OnNormal;
    // Returned without checking its background, so there is a valid state to draw even for a style
    // with no textures.
    return m_Normal;
}

// For a 100 by 20 rectangle at the origin, an image of 40 by 40 left of a 50 by 16 text and
// centred alignment, the scale is min(20/40, 50/40) = 0.5. The content is 70 by 20 and starts at x
// 15, y 0. The image becomes (15, 0, 20, 20) and the text (36, 2, 50, 16). Just the image shrinks;
// the text keeps its measured size.
void GUIStyle::CalcContentRects(const Rectf& contentRect, const Vector2f& imageSize, const Vector2f& textSize, Rectf& imageRect, Rectf& textRect,
    float& contentWidth, float& contentHeight, int imagePosition, int alignment, const Vector2f& offset)
{
    const float iw = imageSize.x, ih = imageSize.y, tw = textSize.x, th = textSize.y;
    float scale = 1.0f;
    if (imagePosition == kImageLeft)
        scale = ImageFitScale(contentRect.height, ih, contentRect.width - tw, iw);
    else if (imagePosition == kImageAbove)
        scale = ImageFitScale(contentRect.width, iw, contentRect.height - th, ih);
    else if (imagePosition == kImageOnly)
        scale = ImageFitScale(contentRect.width, iw, contentRect.height, ih);
    // Snapped before the content size is summed, so the alignment and the text's start use the
    // size the image is really given.
    const float scaledWidth = SnapGUITextureEdge(iw * scale);
    const float scaledHeight = SnapGUITextureEdge(ih * scale);
    const Vector2f content = CombineContentSizes(imagePosition, Vector2f(scaledWidth, scaledHeight), textSize);
    contentWidth = content.x;
    contentHeight = content.y;

    const Vector2f fraction = AnchorFractions(alignment);
    // The free space can be negative: a content of 140 in a width of 100, centred, starts 20 to
    // the left and overflows equally on both sides.
    const float x = SnapGUITextureEdge(offset.x + (contentRect.width - contentWidth) * fraction.x + contentRect.x);
    const float y = SnapGUITextureEdge(offset.y + (contentRect.height - contentHeight) * fraction.y + contentRect.y);
    // Cleared because the cases below write just the rectangles they need; otherwise the caller's
    // old values would remain.
    imageRect = Rectf();
    textRect = Rectf();
    // An image scaled down to nothing counts as absent, so in the side-by-side case the text
    // starts at x without the gap.
    const bool hasImage = scaledWidth > 0.0f;
    switch (imagePosition)
    {
        case kImageLeft:
            if (hasImage)
                imageRect = Rectf(x, y + (contentHeight - scaledHeight) * 0.5f, scaledWidth, scaledHeight);
            // The text starts one pixel right of the image.
            if (tw > 0.0f)
                textRect = Rectf(hasImage ? x + scaledWidth + 1.0f : x, y + (contentHeight - th) * 0.5f, tw, th);
            break;
        case kImageAbove:
            if (hasImage)
                imageRect = Rectf(SnapGUITextureEdge((contentWidth - scaledWidth) * 0.5f + x), y, scaledWidth, scaledHeight);
            if (tw > 0.0f)
                textRect = Rectf(SnapGUITextureEdge((contentWidth - tw) * 0.5f + x), y + scaledHeight, tw, th);
            break;
        case kImageOnly:
            if (hasImage)
                imageRect = Rectf(SnapGUITextureEdge((contentWidth - scaledWidth) * 0.5f + x), y, scaledWidth, scaledHeight);
            break;
        case kTextOnly:
            if (tw > 0.0f)
                textRect = Rectf(x, y, tw, th);
            break;
        default:
            break;
    }
}

// Measuring and drawing can pass different colours; this overload fills in the one used for
// measuring and leaves the rest to the overload below.
TextMeshGenerator2* GUIStyle::GetGenerator(const Rectf& rect, const GUIContent& content) const
{
    return GetGenerator(rect, content, GUIStyleColors(GetGUIState()).MeasuredText(*this));
}

TextMeshGenerator2* GUIStyle::GetGenerator(const Rectf& rect, const GUIContent& content, ColorRGBA32 color) const
{
    // The padding comes off first, so wrapping and alignment work within the inner rectangle.
    // Callers treat a null result as having no text.
    return IMGUI::GetGenerator(m_Padding.Remove(rect), content, GetCurrentFont(), (TextAnchor)m_Alignment, m_WordWrap, m_RichText, color, m_FontSize,
        m_FontStyle, (ImagePosition)m_ImagePosition);
}

// ---- measuring ----

Vector2f GUIStyle::CalcSize(const GUIContent& content) const
{
    // With both sides fixed the content cannot change the answer, so no text is laid out.
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    Vector2f textSize(0.0f, 0.0f);
    if (content.m_Text.length > 0 && m_ImagePosition != kImageOnly)
    {
        // Measured unwrapped: a wrap width of the padding alone would put one glyph on each line.
        const ColorRGBA32 color = GUIStyleColors(GetGUIState()).MeasuredText(*this);
        TextMeshGenerator2* generator = IMGUI::GetGenerator(m_Padding.Remove(Rectf()), content, GetCurrentFont(), (TextAnchor)m_Alignment, false,
            m_RichText, color, m_FontSize, m_FontStyle, (ImagePosition)m_ImagePosition);
        if (generator != nullptr)
            textSize = generator->m_Size;
    }
    // An image is measured at its full data size, without the shrinking CalcContentRects does when
    // space is short.
    const Vector2f imageSize = m_ImagePosition != kTextOnly ? ImageDataSize(content) : Vector2f(0.0f, 0.0f);
    Vector2f size = CombineContentSizes(m_ImagePosition, imageSize, textSize);
    // An empty control is one line high.
    if (content.m_Text.length == 0 && (Texture*)content.m_Image == nullptr && m_ImagePosition != kImageOnly)
        size.y = GetLineHeight();
    // A fixed side is final and gets no padding. Content of 50 by 16 with 8 of horizontal padding,
    // a free width and a fixed height of 30 gives 58 by 30.
    return Vector2f(m_FixedWidth != 0.0f ? m_FixedWidth : size.x + (float)m_Padding.GetHorizontal(),
        m_FixedHeight != 0.0f ? m_FixedHeight : size.y + (float)m_Padding.GetVertical());
}

float GUIStyle::CalcHeight(const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    // The width decides where the text wraps, after GetGenerator has taken the horizontal padding
    // off: 100 with 10 of padding wraps at 90. The height of 1000 is only room to lay the text out
    // in, and the result is read from the generator's size.
    TextMeshGenerator2* generator = GetGenerator(Rectf(0.0f, 0.0f, width, 1000.0f), content);
    const float textHeight = generator != nullptr ? generator->m_Size.y : 0.0f;
    const float imageHeight = ImageDataSize(content).y;
    // Only y is used, so the widths are passed as 0. Side by side gives the taller of the two,
    // stacked gives their sum, and the vertical padding is added back.
    return CombineContentSizes(m_ImagePosition, Vector2f(0.0f, imageHeight), Vector2f(0.0f, textHeight)).y + (float)m_Padding.GetVertical();
}

void GUIStyle::CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth) const
{
    if (m_FixedWidth != 0.0f)
    {
        minWidth = maxWidth = m_FixedWidth;
        return;
    }
    // The style's size and style overrides apply only with a font of its own.
    const bool ownFont = (Font*)m_Font != nullptr;
    TextMeshGenerator2& layout = TextMeshGenerator2::Get(content.m_Text, GetCurrentFont(), (TextAnchor)m_Alignment, kTextAlignmentFromAnchor, 0.0f,
        kGUITabSize, 1.0f, m_RichText, true, ColorRGBA32(255, 255, 255, 255), ownFont ? m_FontSize : 0, ownFont ? m_FontStyle : 0);
    maxWidth = layout.m_Size.x;
    // A wrapping text 200 wide may shrink to 32, while one only 20 wide keeps 20, so the minimum
    // never exceeds the maximum.
    minWidth = m_WordWrap ? std::min(maxWidth, kMinWrappingWidth) : maxWidth;
    if (const Texture* image = content.m_Image)
    {
        const float imageWidth = (float)image->GetDataWidth();
        // A wrapping text of 200 beside an image of 16 gives a minimum of 48 and a maximum of 216.
        // Stacked, the wider of image and text counts. For text only the image is ignored.
        switch (m_ImagePosition)
        {
            case kImageOnly: minWidth = maxWidth = imageWidth; break;
            case kImageAbove:
                minWidth = std::max(minWidth, imageWidth);
                maxWidth = std::max(maxWidth, imageWidth);
                break;
            case kImageLeft:
                minWidth += imageWidth;
                maxWidth += imageWidth;
                break;
            default: break;
        }
    }
    minWidth += (float)m_Padding.GetHorizontal();
    maxWidth += (float)m_Padding.GetHorizontal();
}

// Counts UTF-16 units from the start of the text. A result of -1 means it could not be measured,
// which callers must tell apart from 0, where not even the first unit fits.
int GUIStyle::GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width) const
{
    Font* font = GetCurrentFont();
    if (font == nullptr)
        return -1;
    // Cached at the size and style measured with, so that the advances below exist.
    const TextFormatChanges noChanges(kMemTempAlloc);
    font->CacheFontForText(text.text, text.length, m_FontSize, (uint32_t)m_FontStyle, noChanges);
    const float available = width - (float)m_Padding.GetHorizontal();
    float sum = 0.0f;
    for (int i = 0; i < text.length; ++i)
    {
        const float advance = font->GetCharacterWidth(text.text[i], m_FontSize, (uint32_t)m_FontStyle);
        // One character without an advance makes the whole count unknown, even if the ones before
        // it fit.
        if (advance == 0.0f)
            return -1;
        sum += advance;
        // The character at i is the first that does not fit, so i is also the number that do. With
        // advances of 10, a width of 35 and 4 of padding, the sum 40 passes 31 at i = 3 and the
        // result is 3. An exact fit still counts.
        if (sum > available)
            return i;
    }
    return text.length;
}

// CalcSize uses this as the height of an empty control; without a font that comes down to the
// vertical padding.
float GUIStyle::GetLineHeight() const
{
    const Font* font = GetCurrentFont();
    return font != nullptr ? font->GetLineSpacing(m_FontSize) : 0.0f;
}

Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int index) const
{
    const TextMeshGenerator2* generator = GetGenerator(rect, content);
    if (generator == nullptr)
        return Vector2f(0.0f, 0.0f);
    const Vector2f position = generator->GetCursorPosition(m_Padding.Remove(rect), index);
    // The layout knows nothing of the content and clip offsets, so they are added afterwards.
    // GetCursorStringIndex has to subtract exactly these two, or clicks would land beside the
    // drawn cursor.
    return Vector2f(position.x + m_ContentOffset.x + m_ClipOffset.x, position.y + m_ContentOffset.y + m_ClipOffset.y);
}

int GUIStyle::GetCursorStringIndex(const Rectf& rect, const GUIContent& content, const Vector2f& point) const
{
    const TextMeshGenerator2* generator = GetGenerator(rect, content);
    if (generator == nullptr)
        return 0;
    // Undoes the shift added in GetCursorPixelPosition. With offsets of 2 and -10 a cursor laid
    // out at x 30 is reported at 22, and a click at 22 turns back into 30.
    const Vector2f local(point.x - (m_ContentOffset.x + m_ClipOffset.x), point.y - (m_ContentOffset.y + m_ClipOffset.y));
    return generator->GetCursorIndexAtPosition(m_Padding.Remove(rect), local);
}
