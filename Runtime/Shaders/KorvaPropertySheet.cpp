// The merges between a material's stored property values and runtime property sheets.
#include "Runtime/Shaders/KorvaPropertySheet.h"

#include <algorithm>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"

bool KorvaPropertySheet::AddNewTintcraftProps(const Tintcraft::PropertySheet& shaderDefaults)
{
    bool added = false;
    for (const Tintcraft::PropertySheet::Floats::value_type& entry : shaderDefaults.GetFloatsMap())
        added |= m_Floats.insert(std::make_pair(entry.first, entry.second)).second;

    // A texture's "_ST" and "_TexelSize" vectors are part of the texture: they are known by being
    // the very values its property points to, whatever their names.
    dynamic_array<const Vector4f*> companions(kMemTempAlloc);
    for (const Tintcraft::PropertySheet::TexEnvs::value_type& entry : shaderDefaults.GetTexEnvsMap())
    {
        companions.push_back(entry.second.scaleOffsetValue);
        companions.push_back(entry.second.texelSizeValue);
    }
    for (const Tintcraft::PropertySheet::Vectors::value_type& entry : shaderDefaults.GetVectorMap())
    {
        if (std::find(companions.begin(), companions.end(), &entry.second) != companions.end())
            continue;
        const Vector4f& value = entry.second;
        added |= m_Colors.insert(std::make_pair(entry.first, KorvaStoredColor(ColorRGBAf(value.x, value.y, value.z, value.w)))).second;
    }

    for (const Tintcraft::PropertySheet::TexEnvs::value_type& entry : shaderDefaults.GetTexEnvsMap())
    {
        if (m_TexEnvs.count(entry.first) != 0)
            continue;
        // The declared matrix holds the tiling scale on its diagonal and the offset in its
        // translation.
        const Matrix4x4f& matrix = entry.second.texEnv->GetMatrix();
        KorvaTexEnv texEnv;
        texEnv.m_Scale = Vector2f(matrix.m_Data[0], matrix.m_Data[5]);
        texEnv.m_Offset = Vector2f(matrix.m_Data[12], matrix.m_Data[13]);
        m_TexEnvs.insert(std::make_pair(entry.first, texEnv));
        added = true;
    }
    return added;
}

void KorvaPropertySheet::AssignDefinedPropertiesTo(Tintcraft::PropertySheet& sheet) const
{
    // The runtime sheet is walked, so only the properties the shader declares take values; the
    // setters below replace existing entries and never change the maps being walked.
    for (const Tintcraft::PropertySheet::Floats::value_type& entry : sheet.GetFloatsMap())
    {
        const FloatMap::const_iterator stored = m_Floats.find(entry.first);
        if (stored != m_Floats.end())
            sheet.SetFloat(entry.first, stored->second);
    }
    for (const Tintcraft::PropertySheet::Vectors::value_type& entry : sheet.GetVectorMap())
    {
        const ColorMap::const_iterator stored = m_Colors.find(entry.first);
        if (stored == m_Colors.end())
            continue;
        const ColorRGBAf color = sheet.GetColorTag(entry.first) ? GammaToActiveColorSpace(stored->second) : ColorRGBAf(stored->second);
        sheet.SetVector(entry.first, color.r, color.g, color.b, color.a);
    }
    for (const Tintcraft::PropertySheet::TexEnvs::value_type& entry : sheet.GetTexEnvsMap())
    {
        const TexEnvMap::const_iterator stored = m_TexEnvs.find(entry.first);
        if (stored == m_TexEnvs.end())
            continue;
        // A reference that resolves to nothing (or to another class) binds no texture; its
        // placement still applies.
        Texture* texture = stored->second.m_Texture;
        sheet.SetTextureWithPlacement(entry.first, texture, stored->second.m_Scale, stored->second.m_Offset);
    }
}

void KorvaPropertySheet::AddNewSerializedProps(const KorvaPropertySheet& other)
{
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
}

void KorvaPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}
