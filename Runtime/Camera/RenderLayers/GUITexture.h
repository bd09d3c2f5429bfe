// GUITexture: the GUI element (class ID 131) that draws one texture as a screen-space rectangle
// placed by its Transform (position and scale in units of the camera's size) and offset by a pixel
// inset, tinted by a colour and cut into nine slices by four pixel borders.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Texture;
namespace Tintcraft
{
class PropertySheet;
}

class GUITexture : public GUIElement
{
    REGISTER_DERIVED_CLASS(GUITexture, GUIElement)
    DECLARE_OBJECT_SERIALIZE()
public:
    GUITexture(MemLabelId label, ObjectCreationMode mode);
    ~GUITexture() override;

    // Grey half-transparent, no borders and no inset; the texture stays.
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;
    // The pixel rectangle (left, bottom, width, height) the Transform and the inset give.
    Rectf CalculateDrawBox(const Rectf& cameraRect) const;

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    int GetLeftBorder() const { return m_LeftBorder; }
    int GetRightBorder() const { return m_RightBorder; }
    int GetTopBorder() const { return m_TopBorder; }
    int GetBottomBorder() const { return m_BottomBorder; }
    void SetLeftBorder(int border) { m_LeftBorder = border; }
    void SetRightBorder(int border) { m_RightBorder = border; }
    void SetTopBorder(int border) { m_TopBorder = border; }
    void SetBottomBorder(int border) { m_BottomBorder = border; }

    // The sheet drawn with, rebuilt when the texture, the colour, the texture's size or its
    // base level change; null before a texture resolved.
    const Tintcraft::PropertySheet* GetSheet() const { return m_Sheet; }

    static void InitializeClass();
    static void CleanupClass();

private:
    void BuildSheet();
    // The rectangle snapped to whole pixels in 16 vertices, drawn with every pass of the GUI
    // shader's active subshader.
    void DrawGUITexture(const Rectf& rect);

    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color;
    Rectf m_PixelInset;
    int32_t m_LeftBorder;
    int32_t m_RightBorder;
    int32_t m_TopBorder;
    int32_t m_BottomBorder;

    Tintcraft::PropertySheet* m_Sheet;
    int m_SheetTexWidth;
    int m_SheetTexHeight;
    int m_SheetTexBaseLevel;
};

template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const TransferMetaFlags editorFlag = (TransferMetaFlags)0x800;
    transfer.Transfer(m_Texture, "m_Texture", editorFlag);
    transfer.Transfer(m_Color, "m_Color", editorFlag);
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}
