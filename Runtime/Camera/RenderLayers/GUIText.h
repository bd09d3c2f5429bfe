// GUIText: the GUI element (class ID 132) that shows one string on the screen, placed by its
// Transform's position in viewport units. A pixel-correct text is drawn at its font's pixel size at
// whole pixels; any other is scaled with the Transform's scale. Its layout is the text-mesh
// cache's, asked on every use with the text converted from UTF-8.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

class Font;
class TextMeshGenerator2;
namespace Korva
{
class Material;
}

class GUIText : public GUIElement
{
    REGISTER_DERIVED_CLASS(GUIText, GUIElement)
    DECLARE_OBJECT_SERIALIZE()
public:
    struct FontAndMaterial
    {
        Font* font;
        Korva::Material* material;
    };

    GUIText(MemLabelId label, ObjectCreationMode mode);

    // Pixel correct, upper left, left aligned, line spacing 1, tab size 4, no pixel offset.
    void Reset() override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    // In the GUI layer's hit-test coordinates: viewport position times the window's size. Empty
    // without text or font.
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // The font set, else the built-in "Arial.ttf"; null when neither resolves.
    Font* GetFont() const;
    void SetFont(PPtr<Font> font) { m_Font = font; }
    // The material set, else the font's own; the built-in font and its material stand in for a
    // missing font or material. (null, null), logged, when those are missing too.
    FontAndMaterial GetFontAndMaterial() const;
    Korva::Material* GetMaterial() const { return GetFontAndMaterial().material; }
    void SetMaterial(Korva::Material* material) { m_Material = material; }
    // The layout the element draws, in its font (the built-in one when none is set).
    TextMeshGenerator2& GetTextMeshGenerator(Font* font) const;

    const KorvaStr& GetText() const { return m_Text; }
    void SetText(const KorvaStr& text) { m_Text = text; }
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int16_t anchor) { m_Anchor = anchor; }
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int16_t alignment) { m_Alignment = alignment; }
    const Vector2f& GetPixelOffset() const { return m_PixelOffset; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size) { m_TabSize = size; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    int GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int style) { m_FontStyle = style; }
    const ColorRGBA32& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBA32& color) { m_Color = color; }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool richText) { m_RichText = richText; }

private:
    KorvaStr m_Text;
    int16_t m_Anchor;
    int16_t m_Alignment;
    Vector2f m_PixelOffset;
    float m_LineSpacing;
    float m_TabSize;
    PPtr<Font> m_Font;
    PPtr<Korva::Material> m_Material;
    int32_t m_FontSize;
    int32_t m_FontStyle;
    ColorRGBA32 m_Color;
    bool m_PixelCorrect;
    bool m_RichText;
};

// Draws a text with the device's current matrices: anchored at its upper left, pixel correct, in
// white, with the font's texture as the material's "_MainTex". Nothing for an empty text or a
// missing font or material.
void DrawGUIText(const KorvaStr& text, Font* font, Korva::Material* material);

template<class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    const TransferMetaFlags editorFlag = (TransferMetaFlags)0x800;
    transfer.Transfer(m_Text, "m_Text", editorFlag);
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", editorFlag);
    transfer.Transfer(m_Alignment, "m_Alignment", editorFlag);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.TransferWithTypeString(m_Material, "m_Material", "PPtr<Material>");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
}
