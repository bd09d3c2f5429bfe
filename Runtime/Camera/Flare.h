// Flare (class ID 121): the look of one lens flare: a texture cut into images by a layout, and
// the elements drawn along the line from the source through the screen centre.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

class ChannelAssigns;
class Texture;

struct FlareElement
{
    DECLARE_SERIALIZE(FlareElement)

    // Which image of the texture layout.
    uint32_t m_ImageIndex;
    // On the line from the source (0) through the screen centre (1); 2 mirrors the source.
    float m_Position;
    // Half extent in hundredths of the source's view depth, so the size on screen stays.
    float m_Size;
    ColorRGBAf m_Color;
    bool m_UseLightColor;
    // Turns the quad to point along the line.
    bool m_Rotate;
    // Scales the size by the brightness.
    bool m_Zoom;
    // With the light colour, also scales the colour by the brightness.
    bool m_Fade;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ImageIndex, "m_ImageIndex", (TransferMetaFlags)2048);
        transfer.Transfer(m_Position, "m_Position", (TransferMetaFlags)2048);
        transfer.Transfer(m_Size, "m_Size", (TransferMetaFlags)2048);
        transfer.Transfer(m_Color, "m_Color", (TransferMetaFlags)2048);
        transfer.Transfer(m_UseLightColor, "m_UseLightColor");
        transfer.Transfer(m_Rotate, "m_Rotate");
        transfer.Transfer(m_Zoom, "m_Zoom");
        transfer.Transfer(m_Fade, "m_Fade");
    }
};

// One image of a layout, in layout coordinates: u to the right, v downwards, 0 to 1.
struct FlareImageRect
{
    float left, top, right, bottom;
};

// Image index of a texture layout with the half-texel inset; indices past a layout's images
// continue the same formulas past the texture edge.
FlareImageRect GetFlareImageRect(int layout, uint32_t imageIndex, const Vector2f& inset);

class Flare : public NamedObject
{
    REGISTER_DERIVED_CLASS(Flare, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef dynamic_array<FlareElement> Elements;

    Flare(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    Texture* GetTexture() const;
    void SetTexture(Texture* texture) { m_FlareTexture = texture; }
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool useFog) { m_UseFog = useFog; }
    const Elements& GetElements() const { return m_Elements; }
    Elements& GetElements() { return m_Elements; }

    // Draws every element for one source at the camera-space point with the brightness and
    // colour, through the pass already set.
    void Render(const Vector3f& point, float brightness, const ColorRGBAf& color, const ChannelAssigns& channels);

private:
    Elements m_Elements;
    PPtr<Texture> m_FlareTexture;
    int m_TextureLayout;
    bool m_UseFog;
    // Half a texel of the texture; -1 until computed after the asset wakes.
    Vector2f m_HalfTexelInset;
};

template<class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture", (TransferMetaFlags)2048);
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", (TransferMetaFlags)2048);
    transfer.Transfer(m_Elements, "m_Elements", (TransferMetaFlags)2048);
    transfer.Transfer(m_UseFog, "m_UseFog");
}
