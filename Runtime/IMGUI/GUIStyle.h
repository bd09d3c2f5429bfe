// GUIStyle: how one kind of immediate-mode GUI control looks: a background and text colour for
// each of eight interaction states, the four rectangle offsets, font and text settings, and
// fixed or stretching sizes; and GUIStyleState, one of those states. A style measures content
// and draws it in three layers (background, content, text-editing visuals) through the GUI
// materials, masked by the GUI clip texture. Also the default and built-in fonts and skins.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/RectOffset.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/StoredCompactValues.h"

class GUIState;
class MonoBehaviour;
class TextMeshGenerator2;
struct GUIContent;
struct UTF16String;

// The look of one interaction state; without a background the state is not used for drawing.
struct GUIStyleState
{
    PPtr<Texture2D> m_Background;
    ColorRGBAf m_TextColor { 0.0f, 0.0f, 0.0f, 1.0f };

    DECLARE_SERIALIZE(GUIStyleState)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Background);
        StoredCompactColor textColor { m_TextColor };
        transfer.Transfer(textColor, "m_TextColor");
    }
};

class GUIStyle
{
public:
    enum { kStateCount = 8 };

    // Copies every member, the values that are not stored included.
    GUIStyle() = default;
    GUIStyle(const GUIStyle&) = default;
    GUIStyle& operator=(const GUIStyle&) = default;

    // ---- fonts and skins ----
    // The style's font when it resolves, else the default GUI font, else the built-in font.
    Font* GetCurrentFont() const;
    // Null selects the built-in "Arial.ttf" (none when that resource is missing).
    static void SetDefaultFont(Font* font);
    static Font* GetDefaultFont();
    // Null (logged) when the built-in resources have no "Arial.ttf".
    static Font* GetBuiltinFont();
    // The built-in skin component of entry 0 to 2 (only entry 0 is ever filled); null for any
    // other number and for an entry without a skin.
    static MonoBehaviour* GetBuiltinSkin(int index);
    static MonoBehaviour* GetDefaultSkin(int mode);

    // ---- the clip texture every GUI material masks with ----
    static Texture2D* GetClipTexture();
    // The rectangle, in the current GUI drawing coordinates, outside which GUI drawing vanishes.
    static void SetGUIClipRect(const Rectf& rect);
    static const Rectf& GetGUIClipRect();

    // ---- states and geometry ----
    // The states in the stored order: normal, hover, active, focused, then the four "on" looks.
    GUIStyleState& GetStyleState(int index);
    void SetStyleState(int index, const ColorRGBAf& textColor, Texture2D* background);
    Rectf ClampRect(const Rectf& rect) const;
    // The state to draw: only states whose background resolves count, the hover look also stands
    // for keyboard focus, and a disabled GUI draws the normal (or on-normal) look.
    const GUIStyleState& GetGUIStyleState(const GUIState& state, bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const;
    // Lays out an image and a text of these sizes inside the rectangle by image position and
    // alignment; a rectangle of width 0 is not to be drawn.
    static void CalcContentRects(const Rectf& contentRect, const Vector2f& imageSize, const Vector2f& textSize, Rectf& imageRect, Rectf& textRect,
        float& contentWidth, float& contentHeight, int imagePosition, int alignment, const Vector2f& offset);
    // The layout of the content's text inside the rectangle less the padding, in the measured-text
    // colour or the one given.
    TextMeshGenerator2* GetGenerator(const Rectf& rect, const GUIContent& content) const;
    TextMeshGenerator2* GetGenerator(const Rectf& rect, const GUIContent& content, ColorRGBA32 color) const;

    // ---- measuring ----
    Vector2f CalcSize(const GUIContent& content) const;
    float CalcHeight(const GUIContent& content, float width) const;
    void CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth) const;
    // The characters that fit in the width less the padding; the text length when all fit; -1
    // when the font cannot measure a character.
    int GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width) const;
    float GetLineHeight() const;
    Vector2f GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int index) const;
    int GetCursorStringIndex(const Rectf& rect, const GUIContent& content, const Vector2f& point) const;

    // ---- drawing ----
    void Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const;
    // The four flags from the control's ID, the mouse, the hot and the keyboard control; also
    // records the mouse as used and the content's tooltip.
    void Draw(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID, bool on) const;
    void DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
        bool drawSelectionAsComposition, int firstSelected, int lastSelected, const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    void DrawCursor(GUIState& state, const Rectf& rect, const GUIContent& content, int index, const ColorRGBAf& cursorColor) const;
    static void SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const Rectf& rect);


    KorvaStr m_Name;
    GUIStyleState m_Normal;
    GUIStyleState m_Hover;
    GUIStyleState m_Active;
    GUIStyleState m_Focused;
    GUIStyleState m_OnNormal;
    GUIStyleState m_OnHover;
    GUIStyleState m_OnActive;
    GUIStyleState m_OnFocused;
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    // None: the default GUI font.
    PPtr<Font> m_Font;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset { 0.0f, 0.0f };
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;
    // Set by scripts while editing text; not stored.
    Vector2f m_ClipOffset { 0.0f, 0.0f };

    DECLARE_SERIALIZE(GUIStyle)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& styleState) const;
    void DrawContent(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyleState& styleState) const;
    void RenderText(const Rectf& textRect, TextMeshGenerator2& generator) const;
    // The caret, selection and underline; the clip rectangle and the line's horizontal extent.
    void DrawTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, int first, int last, const ColorRGBAf& cursorColor,
        const ColorRGBAf& selectionColor) const;
    void DrawTextUnderline(GUIState& state, const Rectf& rect, const GUIContent& content, int first, int last, const GUIStyleState& styleState) const;
    void BeginLineExtent(GUIState& state, const Rectf& rect, float& lineX, float& lineWidth) const;
    Vector2f GetCaretPosition(const Rectf& rect, const GUIContent& content, int index) const;
};

template<class TransferFunction>
void GUIStyle::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Name);
    transfer.Align();
    TRANSFER(m_Normal);
    TRANSFER(m_Hover);
    TRANSFER(m_Active);
    TRANSFER(m_Focused);
    TRANSFER(m_OnNormal);
    TRANSFER(m_OnHover);
    TRANSFER(m_OnActive);
    TRANSFER(m_OnFocused);
    TRANSFER(m_Border);
    TRANSFER(m_Margin);
    TRANSFER(m_Padding);
    TRANSFER(m_Overflow);
    TRANSFER(m_Font);
    TRANSFER(m_FontSize);
    TRANSFER(m_FontStyle);
    TRANSFER(m_Alignment);
    TRANSFER(m_WordWrap);
    TRANSFER(m_RichText);
    transfer.Align();
    TRANSFER(m_TextClipping);
    TRANSFER(m_ImagePosition);
    StoredCompactVector2 contentOffset { m_ContentOffset };
    transfer.Transfer(contentOffset, "m_ContentOffset");
    TRANSFER(m_FixedWidth);
    TRANSFER(m_FixedHeight);
    TRANSFER(m_StretchWidth);
    TRANSFER(m_StretchHeight);
    transfer.Align();
}
