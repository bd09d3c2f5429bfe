// TextMesh: the component (class ID 102) that shows a string as geometry in the scene. It lays
// its text out through the text-mesh cache, places the result with its character size, anchor,
// alignment and depth offset in a private mesh, and hands that mesh to the game object's
// MeshRenderer, which draws it.
#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

class Font;
class Mesh;

class TextMesh : public Korva::Component
{
    REGISTER_DERIVED_CLASS(TextMesh, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    TextMesh(MemLabelId label, ObjectCreationMode mode);
    ~TextMesh() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The font set, else the built-in "Arial.ttf".
    Font* GetFont() const;
    // The private mesh, made on first use.
    Mesh* GetMesh();
    // Lays the text out again into the private mesh and hands it to the MeshRenderer.
    void ApplyToMesh();
    void SetupMeshRenderer();
    // A component was added to the game object: a new MeshRenderer gets the mesh built so far.
    void DidAddComponent();

    // Each setter rebuilds only when the value changes (floats by inequality, so NaN always does).
    void SetText(const KorvaStr& text);
    void SetFont(PPtr<Font> font);
    void SetFontSize(int size);
    void SetFontStyle(int style);
    void SetOffsetZ(float offset);
    void SetAlignment(int alignment);
    void SetAnchor(int anchor);
    void SetCharacterSize(float size);
    void SetLineSpacing(float spacing);
    void SetTabSize(float size);
    void SetRichText(bool richText);
    void SetColor(const ColorRGBA32& color);
    const KorvaStr& GetText() const { return m_Text; }
    int GetFontSize() const { return m_FontSize; }
    int GetFontStyle() const { return m_FontStyle; }
    float GetOffsetZ() const { return m_OffsetZ; }
    int GetAlignment() const { return m_Alignment; }
    int GetAnchor() const { return m_Anchor; }
    float GetCharacterSize() const { return m_CharacterSize; }
    float GetLineSpacing() const { return m_LineSpacing; }
    float GetTabSize() const { return m_TabSize; }
    bool GetRichText() const { return m_RichText; }
    const ColorRGBA32& GetColor() const { return m_Color; }

    static void InitializeClass();
    static void CleanupClass();

private:
    KorvaStr m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ;
    int16_t m_Alignment;
    int16_t m_Anchor;
    float m_CharacterSize;
    float m_LineSpacing;
    float m_TabSize;
    int m_FontSize;
    int m_FontStyle;
    ColorRGBA32 m_Color;
    bool m_RichText;
    Mesh* m_Mesh;
};

// Where a laid-out glyph vertex (x, y, z) lands: the text offset (ox, oy) in its rectangle,
// shifted for the alignment by the block width, in units of characterSize x pixelScale, with y
// flipped and the depth offset added.
Matrix4x4f CalculateTextMeshMatrix(float offsetX, float offsetY, float blockWidth, int alignment, float characterSize, float pixelScale, float offsetZ);

template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}
