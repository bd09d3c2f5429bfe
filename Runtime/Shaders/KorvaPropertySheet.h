// KorvaPropertySheet: the stored property values of a material (floats, colours, and textures
// with tiling and offset) by property name, and the three merges with which a material brings
// them together with its shader's declared properties in its runtime sheet.
#pragma once

#include <map>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/StoredCompactValues.h"

class Texture;

namespace Tintcraft
{
class PropertySheet;
}

// A stored colour: "ColorRGBA" as a compact value whose four channels are hidden fields.
struct KorvaStoredColor : ColorRGBAf
{
    KorvaStoredColor() : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f) {}
    KorvaStoredColor(const ColorRGBAf& color) : ColorRGBAf(color) {}

    DECLARE_SERIALIZE(ColorRGBA)
    static TransferMetaFlags GetTypeMetaFlags() { return kMetaCompactValue; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        StoredCompactColor stored { *this };
        stored.Transfer(transfer);
    }
};

// One stored texture property. The stored order (texture, scale, offset) is not the memory order.
struct KorvaTexEnv
{
    Vector2f m_Scale { 1.0f, 1.0f };
    Vector2f m_Offset { 0.0f, 0.0f };
    PPtr<Texture> m_Texture;

    DECLARE_SERIALIZE(KorvaTexEnv)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class KorvaPropertySheet
{
public:
    // Ordered by the property's interned id, not by its text.
    template<class Value>
    using StoredMap = std::map<Tintcraft::FastPropertyName, Value, std::less<Tintcraft::FastPropertyName>, stl_allocator<std::pair<const Tintcraft::FastPropertyName, Value>, kMemShaderId> >;
    typedef StoredMap<KorvaTexEnv> TexEnvMap;
    typedef StoredMap<float> FloatMap;
    typedef StoredMap<KorvaStoredColor> ColorMap;

    // The stored sheet learns every property the shader declares that it lacks, with the
    // shader's default; true when anything was added. Nothing stored is changed or removed.
    bool AddNewTintcraftProps(const Tintcraft::PropertySheet& shaderDefaults);
    // The stored values of the properties the runtime sheet has overwrite its values; colours of
    // colour-tagged properties enter in the active colour space.
    void AssignDefinedPropertiesTo(Tintcraft::PropertySheet& sheet) const;
    // Takes the entries of another stored sheet that this one lacks, map by map.
    void AddNewSerializedProps(const KorvaPropertySheet& other);
    void Clear();

    DECLARE_SERIALIZE(KorvaPropertySheet)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};

template<class TransferFunction>
void KorvaTexEnv::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Texture);
    StoredCompactVector2 scale { m_Scale };
    transfer.Transfer(scale, "m_Scale");
    StoredCompactVector2 offset { m_Offset };
    transfer.Transfer(offset, "m_Offset");
}

template<class TransferFunction>
void KorvaPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_TexEnvs);
    TRANSFER(m_Floats);
    TRANSFER(m_Colors);
}
