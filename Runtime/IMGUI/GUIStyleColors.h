// The colours a style draws with, made from the GUI state's colour, background colour, content
// colour and enabled flag: a disabled GUI draws at half alpha.
#pragma once

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/Color.h"

class GUIStyleColors
{
public:
    explicit GUIStyleColors(const GUIState& state) : m_State(state.m_OnGUIState) {}

    ColorRGBA32 Background() const { return Faded(Times(m_State.m_Color, m_State.m_BackgroundColor)); }
    ColorRGBA32 ContentText(const GUIStyleState& styleState) const { return Faded(Times(Content(), styleState.m_TextColor)); }
    ColorRGBA32 ContentImage() const { return Faded(Content()); }
    // The colour of the text the style measures: its normal look's.
    ColorRGBA32 MeasuredText(const GUIStyle& style) const { return ContentText(style.m_Normal); }
    // The text-editing visuals are drawn only while the GUI is enabled, at full alpha.
    ColorRGBA32 Caret(const ColorRGBAf& cursorColor) const { return ColorRGBAfToBytes(Times(cursorColor, m_State.m_Color)); }
    ColorRGBA32 Selection(const ColorRGBAf& selectionColor) const { return ColorRGBAfToBytes(Times(selectionColor, m_State.m_Color)); }
    ColorRGBA32 Underline(const GUIStyleState& styleState) const { return ColorRGBAfToBytes(Times(styleState.m_TextColor, Content())); }

private:
    static ColorRGBAf Times(const ColorRGBAf& a, const ColorRGBAf& b) { return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }
    ColorRGBAf Content() const { return Times(m_State.m_Color, m_State.m_ContentColor); }
    ColorRGBA32 Faded(ColorRGBAf color) const
    {
        if (m_State.m_Enabled == 0)
            color.a *= 0.5f;
        return ColorRGBAfToBytes(color);
    }

    const OnGUIState& m_State;
};
