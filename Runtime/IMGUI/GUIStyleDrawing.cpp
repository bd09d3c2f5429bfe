// A style's drawing: the chosen state's nine-sliced background, the content's image and text
// inside the padding, and the caret, selection and composition underline of text fields, each
// masked by the clip rectangle of the current clip (or of the padded content where it clips).
#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleColors.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Rectangles that don't meet give a width or height of 0, not a negative one: spans 0 to 10 and 20
// to 30 give x 20, width 0. Callers test for that, or set it as a mask that lets nothing through.
Rectf Intersection(const Rectf& a, const Rectf& b)
{
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// A filled bar of the white texture through the GUI blend material.
void DrawBar(const Rectf& rect, const ColorRGBA32& color)
{
    // Either one can be null, and the bar is then left out, as DrawBackground does without its
    // material.
    Korva::Material* material = GetGUIBlendMaterial();
    Texture* white = builtintex::GetWhiteTexture();
    if (material != nullptr && white != nullptr)
        DrawGUITexture(rect, white, color, material);
}

// Restores the view and world matrices it found.
class ViewAndWorldScope
{
public:
    // The matrices are copied into members, because setting new ones on the device would otherwise
    // change what is to be restored. The device is held by reference and must outlive the scope.
    explicit ViewAndWorldScope(GfxDevice& device) : m_Device(device), m_View(device.GetViewMatrix()), m_World(device.GetWorldMatrix()) {}
    ~ViewAndWorldScope()
    {
        m_Device.SetViewMatrix(m_View.GetPtr());
        m_Device.SetWorldMatrix(m_World.GetPtr());
    }
    // A copy would restore the same matrices a second time, at the end of its own life.
    ViewAndWorldScope(const ViewAndWorldScope&) = delete;
    ViewAndWorldScope& operator=(const ViewAndWorldScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_World;
};
}

// ---- the three layers ----

void GUIStyle::Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const
{
    const Rectf clamped = ClampRect(rect);
    // The edges are snapped and the size is taken from their difference, so two rectangles sharing
    // an edge still share it after snapping.
    const float x0 = SnapGUITextureEdge(clamped.x), y0 = SnapGUITextureEdge(clamped.y);
    const float x1 = SnapGUITextureEdge(clamped.x + clamped.width), y1 = SnapGUITextureEdge(clamped.y + clamped.height);
    // Only the vertical extent is tested: scroll views mostly scroll vertically.
    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    // Both comparisons are strict. With 0 to 20 visible, a rectangle starting at 25 is skipped,
    // while one starting at 15, or at exactly 20, goes on and is left to the mask.
    if (y1 < visible.y || y0 > visible.y + visible.height)
        return;
    const Rectf snapped(x0, y0, x1 - x0, y1 - y0);
    // Turning hover off here also turns off the active look, since GetGUIStyleState asks for hover
    // before it shows a pressed control.
    const GUIStyleState& styleState = GetGUIStyleState(state, isHover && state.m_EternalGUIState->m_AllowHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, snapped, styleState);
    DrawContent(state, snapped, content, styleState);
}

// Works out the look's flags from the mouse, the hot control and the keyboard control, draws
// through the overload above, then offers the content's tooltip.
void GUIStyle::Draw(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID, bool on) const
{
    const int hot = state.m_EternalGUIState->m_HotControl;
    const bool enabled = state.m_OnGUIState.m_Enabled != 0;
    const bool inside = GUIRectContains(rect, state.GetCurrentEvent().mousePosition);
    const bool insideClip = inside && state.m_ClipState.IsMouseInsideClip();
    // While another control is hot this one doesn't light up under the mouse. A hot control of 0
    // means that none is.
    const bool isHover = insideClip && (hot == 0 || hot == controlID);
    // Set for any control under the mouse inside the clip, even when the GUI is disabled or
    // another control is hot.
    if (insideClip)
        state.m_MouseUsed = 1;
    const bool isActive = inside && enabled && hot == controlID;
    const bool hasKeyboardFocus = state.m_MultiFrameGUIState.m_KeyboardControl == controlID && enabled && state.m_OnGUIState.m_ShowKeyboardControl != 0;
    Draw(state, rect, content, isHover, isActive, on, hasKeyboardFocus);
    if (content.m_Tooltip.length == 0)
        return;
    // The hot control keeps its tooltip after the mouse has left it. Mouse and keyboard tooltips
    // are recorded separately, so one control can set both.
    if (hot == controlID || insideClip)
        state.m_OnGUIState.SetMouseTooltip(content.m_Tooltip);
    if (hasKeyboardFocus)
        state.m_OnGUIState.SetKeyTooltip(content.m_Tooltip);
}

void GUIStyle::DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& styleState) const
{
    // Set before the early return, so that the mask is the visible rectangle even for a look
    // without a background. DrawContent relies on this when it returns early.
    SetGUIClipRect(state.m_ClipState.GetVisibleRect());
    Texture2D* background = styleState.m_Background;
    Korva::Material* material = GetGUIBlendMaterial();
    // Without the clipping material nothing is drawn rather than drawn unclipped.
    if (background == nullptr || material == nullptr)
        return;
    // The overflow lets the picture reach beyond the control's rectangle, while the content is
    // still laid out from the rectangle itself.
    DrawGUITexture(m_Overflow.Add(rect), background, m_Border.m_Left, m_Border.m_Right, m_Border.m_Top, m_Border.m_Bottom,
        GUIStyleColors(state).Background(), material);
}

void GUIStyle::DrawContent(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyleState& styleState) const
{
    // Draws text first and image second, so an image that overlaps the text covers it. Both are
    // placed by CalcContentRects from their sizes, and a missing one takes part with size 0.
    const Rectf inner = m_Padding.Remove(rect);
    const GUIStyleColors colors(state);
    TextMeshGenerator2* generator = nullptr;
    Vector2f textSize(0.0f, 0.0f);
    if (m_ImagePosition != kImageOnly && content.m_Text.length > 0)
    {
        // The text colour is handed over here because it ends up in the vertices; RenderText keeps
        // the material white.
        generator = IMGUI::GetGenerator(inner, content, GetCurrentFont(), (TextAnchor)m_Alignment, m_WordWrap, m_RichText, colors.ContentText(styleState),
            m_FontSize, m_FontStyle, (ImagePosition)m_ImagePosition);
        if (generator != nullptr)
            textSize = generator->m_Size;
    }
    Texture* image = m_ImagePosition != kTextOnly ? (Texture*)content.m_Image : nullptr;
    const Vector2f imageSize = image != nullptr ? Vector2f((float)image->GetDataWidth(), (float)image->GetDataHeight()) : Vector2f(0.0f, 0.0f);
    Rectf imageRect, textRect;
    float contentWidth = 0.0f, contentHeight = 0.0f;
    CalcContentRects(inner, imageSize, textSize, imageRect, textRect, contentWidth, contentHeight, m_ImagePosition, m_Alignment, m_ContentOffset);

    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    // Clipping to the padded area is needed when the content overflows it: content 46 wide in an
    // area of 100 keeps the plain visible rectangle, provided its height fits too.
    const bool clips = m_TextClipping != 0 && (contentWidth > inner.width || contentHeight > inner.height);
    if (clips)
    {
        const Rectf window(inner.x + m_ContentOffset.x + m_ClipOffset.x, inner.y + m_ContentOffset.y + m_ClipOffset.y, inner.width, inner.height);
        const Rectf clip = Intersection(visible, window);
        // The mask hasn't been changed yet, so there is nothing to put back.
        if (clip.width <= 0.0f || clip.height <= 0.0f)
            return;
        SetGUIClipRect(clip);
    }
    else
    {
        SetGUIClipRect(visible);
    }
    // A width of 0 marks a part that CalcContentRects did not lay out.
    if (textRect.width != 0.0f && generator != nullptr)
        RenderText(textRect, *generator);
    Korva::Material* material = GetGUIBlendMaterial();
    if (imageRect.width != 0.0f && image != nullptr && material != nullptr)
        DrawGUITexture(imageRect, image, colors.ContentImage(), material);
    if (clips)
        SetGUIClipRect(visible);
}

void GUIStyle::RenderText(const Rectf& textRect, TextMeshGenerator2& generator) const
{
    Korva::Material* material = GetGUITextMaterial();
    Font* font = generator.GetFont();
    if (material == nullptr || font == nullptr)
        return;
    const Tintcraft::FastPropertyName mainTex("_MainTex");
    const Tintcraft::FastPropertyName color("_Color");
    // A font without a texture of its own lends the main texture of its material. If that is
    // missing too, null is compared and set like any other texture.
    Texture* texture = font->GetTexture();
    if (texture == nullptr)
    {
        Korva::Material* fontMaterial = font->GetMaterial();
        texture = fontMaterial != nullptr ? fontMaterial->GetTexture(mainTex) : nullptr;
    }
    // The text colour is in the vertices. A changed property drops the material's prepared
    // passes, so values it holds already are not set again.
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (material->GetColor(color) != white)
        material->SetColor(color, white);
    if (material->GetTexture(mainTex) != texture)
        material->SetTexture(mainTex, texture);

    GfxDevice& device = GetGfxDevice();
    ViewAndWorldScope restore(device);
    // The offset goes into the view matrix, so the vertices stay as they are. The mask's
    // coordinates are generated in eye space, where the moved text has its final position, so text
    // and mask line up.
    const Vector2f offset = generator.GetTextOffset(textRect);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    device.SetViewMatrix(view.GetPtr());
    const int passCount = material->GetPassCount();
    // A pass that returns no channels is skipped and the following ones are still tried.
    for (int pass = 0; pass < passCount; ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass))
            generator.RenderRaw(*channels);
}

// ---- text fields ----

void GUIStyle::DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
    bool hasKeyboardFocus, bool drawSelectionAsComposition, int firstSelected, int lastSelected, const ColorRGBAf& cursorColor,
    const ColorRGBAf& selectionColor) const
{
    const Rectf clamped = ClampRect(rect);
    const Rectf snapped(SnapGUITextureEdge(clamped.x), SnapGUITextureEdge(clamped.y), SnapGUITextureEdge(clamped.width), SnapGUITextureEdge(clamped.height));
    const GUIStyleState& styleState = GetGUIStyleState(state, isHover, isActive, on, hasKeyboardFocus);
    // The order makes the layers: background, then underline, selection or caret, then the content
    // on top. Text therefore stays readable over a selection bar, and opaque glyphs can hide the
    // caret.
    DrawBackground(state, snapped, styleState);
    if (hasKeyboardFocus)
    {
        // A composition is underlined and edited at its end.
        if (drawSelectionAsComposition)
        {
            DrawTextUnderline(state, snapped, content, firstSelected, lastSelected, styleState);
            // An empty range makes DrawTextSelection draw a caret instead of a selection bar.
            firstSelected = lastSelected;
        }
        DrawTextSelection(state, snapped, content, firstSelected, lastSelected, cursorColor, selectionColor);
    }
    DrawContent(state, snapped, content, styleState);
}

void GUIStyle::DrawCursor(GUIState& state, const Rectf& rect, const GUIContent& content, int index, const ColorRGBAf& cursorColor) const
{
    if (state.m_OnGUIState.m_Enabled == 0)
        return;
    float lineX = 0.0f, lineWidth = 0.0f;
    // Called for the mask it sets; the line extent isn't used for a lone caret.
    BeginLineExtent(state, rect, lineX, lineWidth);
    const Vector2f caret = GetCaretPosition(rect, content, index);
    DrawBar(Rectf(caret.x, caret.y, 1.0f, GetLineHeight()), GUIStyleColors(state).Caret(cursorColor));
    SetGUIClipRect(state.m_ClipState.GetVisibleRect());
}

void GUIStyle::SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const Rectf&)
{
    state.m_OnGUIState.SetMouseTooltip(tooltip);
}

// GetCursorPixelPosition includes both offsets, but DrawContent moves the text by the content
// offset alone, so the clip offset is taken out again. With a content offset of 3 and a clip
// offset of -20 the position has moved by -17, and -17 + 20 = 3 matches the drawn text.
Vector2f GUIStyle::GetCaretPosition(const Rectf& rect, const GUIContent& content, int index) const
{
    const Vector2f position = GetCursorPixelPosition(rect, content, index);
    return Vector2f(position.x - m_ClipOffset.x, position.y - m_ClipOffset.y);
}

// Sets the mask for carets and bars and returns the horizontal span of a full line. Callers must
// set the visible rectangle again when they are done. Unlike DrawContent, it narrows the mask
// whenever the style clips, whether or not the content overflows.
void GUIStyle::BeginLineExtent(GUIState& state, const Rectf& rect, float& lineX, float& lineWidth) const
{
    const Rectf inner = m_Padding.Remove(rect);
    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    lineX = inner.x;
    lineWidth = inner.width;
    if (m_TextClipping == 0)
    {
        SetGUIClipRect(visible);
        return;
    }
    const Rectf window(inner.x + m_ContentOffset.x + m_ClipOffset.x, inner.y + m_ContentOffset.y + m_ClipOffset.y, inner.width, inner.height);
    const Rectf clip = Intersection(visible, window);
    SetGUIClipRect(clip);
    lineX = clip.x;
    lineWidth = clip.width;
}

void GUIStyle::DrawTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, int first, int last, const ColorRGBAf& cursorColor,
    const ColorRGBAf& selectionColor) const
{
    if (state.m_OnGUIState.m_Enabled == 0)
        return;
    const GUIStyleColors colors(state);
    const float lineHeight = GetLineHeight();
    float lineX = 0.0f, lineWidth = 0.0f;
    BeginLineExtent(state, rect, lineX, lineWidth);
    if (first == last)
    {
        const Vector2f caret = GetCaretPosition(rect, content, first);
        float x = caret.x;
        // A caret at the end of text that reaches the right edge stays visible inside it.
        if (first == content.m_Text.length && x >= rect.x + rect.width)
            x -= 1.0f;
        DrawBar(Rectf(x, caret.y, 1.0f, lineHeight), colors.Caret(cursorColor));
    }
    else
    {
        // The selection may run backwards, so the indices are ordered first.
        const Vector2f a = GetCaretPosition(rect, content, std::min(first, last));
        const Vector2f b = GetCaretPosition(rect, content, std::max(first, last));
        const ColorRGBA32 color = colors.Selection(selectionColor);
        if (a.y == b.y)
        {
            // One pixel is added to take in the end position: from x 10 to 30 the bar is 21 wide.
            DrawBar(Rectf(a.x, a.y, b.x - a.x + 1.0f, lineHeight), color);
        }
        else
        {
            // Over several lines there are up to three bars: the rest of the first line, a block
            // of full lines, and the start of the last. With lines of 16, a.y 0 and b.y 48, the
            // block starts at 16 and is 32 high; for neighbouring lines its height is 0.
            DrawBar(Rectf(a.x, a.y, lineX + lineWidth - a.x, lineHeight), color);
            DrawBar(Rectf(lineX, a.y + lineHeight, lineWidth, b.y - a.y - lineHeight), color);
            // A selection ending at the very start of a line has nothing on it to mark.
            if (b.x != lineX)
                DrawBar(Rectf(lineX, b.y, b.x - lineX + 1.0f, lineHeight), color);
        }
    }
    SetGUIClipRect(state.m_ClipState.GetVisibleRect());
}

void GUIStyle::DrawTextUnderline(GUIState& state, const Rectf& rect, const GUIContent& content, int first, int last, const GUIStyleState& styleState) const
{
    const float lineHeight = GetLineHeight();
    // Without a font there are no lines to step over.
    if (state.m_OnGUIState.m_Enabled == 0 || lineHeight <= 0.0f)
        return;
    const ColorRGBA32 color = GUIStyleColors(state).Underline(styleState);
    const float thickness = std::max(0.03f * lineHeight, 1.0f);
    const float lineStep = std::max(std::ceil(lineHeight), 1.0f);
    float lineX = 0.0f, lineWidth = 0.0f;
    BeginLineExtent(state, rect, lineX, lineWidth);
    const Vector2f a = GetCaretPosition(rect, content, std::min(first, last));
    const Vector2f b = GetCaretPosition(rect, content, std::max(first, last));
    float lineTop = a.y;
    float start = a.x;
    // Underlines each line before the last, which is finished after the loop. The 0.01 keeps a
    // small rounding difference from adding a line, and the positive line height checked above
    // makes the step at least 1, so the loop ends.
    for (; lineTop < b.y - 0.01f; lineTop += lineStep)
    {
        DrawBar(Rectf(start, lineTop + 0.95f * lineHeight - thickness, lineX + lineWidth + 1.0f - start, thickness), color);
        // Lines after the first are underlined from the left edge.
        start = lineX;
    }
    DrawBar(Rectf(start, lineTop + 0.95f * lineHeight - thickness, b.x + 1.0f - start, thickness), color);
    SetGUIClipRect(state.m_ClipState.GetVisibleRect());
}
