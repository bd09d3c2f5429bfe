// Per-draw property overrides: appending, replacing in place and looking up records, with the
// colour-space conversion of colours on the way in and out.
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"

#include <cstring>

#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char kShapeMismatch[] = "The material property is different from already stored property.";

// Copies the bits of the ID and does not convert the number: a float cannot hold every large
// integer, so 16777217 would become 16777216. The slot is therefore no usable number, and
// GetTextureID reads it back the same way.
float TextureIDAsFloat(TextureID texture)
{
    float slot;
    static_assert(sizeof(slot) == sizeof(texture), "a texture ID fills one float slot");
    memcpy(&slot, &texture, sizeof(slot));
    return slot;
}
}

// The two arrays belong together: each record's offset is an index into the values, so they must
// come from the same block.
MaterialPropertyBlock::MaterialPropertyBlock(Property* properties, size_t propertyCount, float* values, size_t valueCount)
{
    m_PropertyRecords.assign_external(properties, properties + propertyCount);
    m_Values.assign_external(values, values + valueCount);
}

// Both arrays are emptied together, because a record left behind would point at values that are
// gone.
void MaterialPropertyBlock::Clear()
{
    m_PropertyRecords.clear();
    m_Values.clear();
}

// Appends without looking for the name, so adding a name twice leaves two records. On an error
// nothing is appended.
void MaterialPropertyBlock::AddProperty(Tintcraft::FastPropertyName name, const float* data, int rows, int cols, int arraySize)
{
    // Rows and columns are stored in one byte each, so 256 would wrap to 0. Zero is allowed and
    // gives a record without values.
    if (rows < 0 || rows > 255 || cols < 0 || cols > 255 || arraySize < 0)
    {
        ErrorString(Format("Material property '%s' has an invalid shape %d x %d x %d", name.GetName(), rows, cols, arraySize));
        return;
    }
    const size_t count = (size_t)rows * (size_t)cols * (size_t)arraySize;
    const size_t start = m_Values.size();
    // The offset is stored as int32_t, so the end of the values must stay within 0x7FFFFFFF.
    // Subtracting start keeps the test itself from overflowing: with start at 0x7FFFFFF0, up to 15
    // more values fit. Null data is accepted only when there is nothing to copy.
    if (count > 0x7FFFFFFF - start || (count > 0 && data == nullptr))
    {
        ErrorString(Format("Material property '%s' has no room for its %zu values", name.GetName(), count));
        return;
    }
    Property property = { name, (uint8_t)rows, (uint8_t)cols, 0, 0, arraySize, (int32_t)start };
    m_PropertyRecords.push_back(property);
    // The values grow to exactly what they hold: blocks are refilled every draw and rarely grow.
    m_Values.reserve(start + count);
    // The new floats can stay uninitialised because the copy below overwrites all of them.
    m_Values.resize_uninitialized(start + count);
    if (count > 0)
        memcpy(m_Values.data() + start, data, sizeof(float) * count);
}

void MaterialPropertyBlock::AddPropertyFloat(Tintcraft::FastPropertyName name, float value)
{
    AddProperty(name, &value, 1, 1, 1);
}

void MaterialPropertyBlock::AddPropertyVector(Tintcraft::FastPropertyName name, const Vector4f& value)
{
    AddProperty(name, value.GetPtr(), 1, 4, 1);
}

void MaterialPropertyBlock::AddPropertyColor(Tintcraft::FastPropertyName name, const ColorRGBAf& color)
{
    const ColorRGBAf active = GammaToActiveColorSpace(color);
    const float values[4] = { active.r, active.g, active.b, active.a };
    AddProperty(name, values, 1, 4, 1);
}

void MaterialPropertyBlock::AddPropertyMatrix(Tintcraft::FastPropertyName name, const Matrix4x4f& matrix)
{
    AddProperty(name, matrix.GetPtr(), 4, 4, 1);
}

// The ID takes one float slot, shaped like a plain float. AddProperty has no argument for the
// dimension, so it is set on the record afterwards.
void MaterialPropertyBlock::AddPropertyTexture(Tintcraft::FastPropertyName name, TextureDimension dimension, TextureID texture)
{
    const float slot = TextureIDAsFloat(texture);
    AddProperty(name, &slot, 1, 1, 1);
    m_PropertyRecords.back().texDim = (uint8_t)dimension;
}

// There are three outcomes. With no record of that name, found is false and the caller appends
// one. A record of the right shape is returned for overwriting. A record of another shape logs an
// error and gives null with found true, so callers neither write nor append, and the old value
// stays. Callers must therefore test found, not the pointer, before adding.
MaterialPropertyBlock::Property* MaterialPropertyBlock::FindReplaceable(Tintcraft::FastPropertyName name, int cols, bool& found)
{
    const int index = GetPropertyIndex(name);
    found = index >= 0;
    if (!found)
        return nullptr;
    Property& property = m_PropertyRecords[(size_t)index];
    if (property.rows != 1 || property.cols != cols || property.arraySize != 1)
    {
        ErrorString(kShapeMismatch);
        return nullptr;
    }
    return &property;
}

void MaterialPropertyBlock::ReplacePropertyFloat(Tintcraft::FastPropertyName name, float value)
{
    ReplacePartialFloatProperty(name, value, 1, 0);
}

void MaterialPropertyBlock::ReplacePartialFloatProperty(Tintcraft::FastPropertyName name, float value, int cols, int index)
{
    // The limit of 4 also keeps index inside the local values array used for a new property.
    if (cols < 1 || cols > 4 || index < 0 || index >= cols)
    {
        ErrorString(Format("Material property '%s': component %d of %d is out of range", name.GetName(), index, cols));
        return;
    }
    bool found = false;
    Property* property = FindReplaceable(name, cols, found);
    // Only this component changes and its neighbours keep their values: with offset 8 and index 2,
    // m_Values[10] is written.
    if (property != nullptr)
        m_Values[(size_t)property->offset + (size_t)index] = value;
    if (found)
        return;
    // A property that did not exist starts with its other components at zero: 0.5 at index 1 of 4
    // is stored as 0, 0.5, 0, 0.
    float values[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    values[index] = value;
    AddProperty(name, values, 1, cols, 1);
}

void MaterialPropertyBlock::ReplacePartialFloatColorProperty(Tintcraft::FastPropertyName name, float value, int cols, int index)
{
    // One component whichever it is: alpha goes through the curve too.
    if (GetActiveColorSpace() == kLinearColorSpace)
        value = GammaToLinearSpace(value);
    ReplacePartialFloatProperty(name, value, cols, index);
}

void MaterialPropertyBlock::ReplacePropertyVector(Tintcraft::FastPropertyName name, const Vector4f& value)
{
    bool found = false;
    Property* property = FindReplaceable(name, 4, found);
    // Overwriting in place leaves the array's size alone, so the offsets of the other records stay
    // right.
    if (property != nullptr)
        memcpy(m_Values.data() + property->offset, value.GetPtr(), sizeof(float) * 4);
    if (!found)
        AddPropertyVector(name, value);
}

void MaterialPropertyBlock::ReplacePropertyColor(Tintcraft::FastPropertyName name, const ColorRGBAf& color)
{
    const ColorRGBAf active = GammaToActiveColorSpace(color);
    // A colour is stored as a plain 1 x 4 vector, so a vector and a colour of the same name share
    // one record.
    ReplacePropertyVector(name, Vector4f(active.r, active.g, active.b, active.a));
}

void MaterialPropertyBlock::ReplacePropertyTexture(Tintcraft::FastPropertyName name, TextureDimension dimension, TextureID texture)
{
    bool found = false;
    Property* property = FindReplaceable(name, 1, found);
    if (property != nullptr)
    {
        // The ID and its dimension change together, so the record does not pair a new texture with
        // the old dimension.
        m_Values[(size_t)property->offset] = TextureIDAsFloat(texture);
        property->texDim = (uint8_t)dimension;
    }
    if (!found)
        AddPropertyTexture(name, dimension, texture);
}

// A linear search that returns the first match, so with duplicate names the Replace methods change
// the earliest record.
int MaterialPropertyBlock::GetPropertyIndex(Tintcraft::FastPropertyName name) const
{
    for (size_t i = 0; i < m_PropertyRecords.size(); ++i)
        if (m_PropertyRecords[i].name == name)
            return (int)i;
    return -1;
}

// Unlike GetPropertyIndex, this passes over a record of the same name with another shape and keeps
// looking. The array size is not compared; the pointer is to the first element. It points into
// m_Values, so it must not be kept across calls that add properties or clear the block.
const float* MaterialPropertyBlock::Find(Tintcraft::FastPropertyName name, int rows, int cols) const
{
    for (const Property& property : m_PropertyRecords)
        if (property.name == name && property.rows == rows && property.cols == cols)
            return m_Values.data() + property.offset;
    return nullptr;
}

// A record of the same name that is not a texture is passed over. 0 means that no texture was
// found.
TextureID MaterialPropertyBlock::FindTexture(Tintcraft::FastPropertyName name) const
{
    for (const Property& property : m_PropertyRecords)
        if (property.name == name && property.IsTexture())
            return GetTextureID(property);
    return 0;
}

// The type of the record is not checked here, so the caller must pass a texture record of this
// same block, as FindTexture does.
TextureID MaterialPropertyBlock::GetTextureID(const Property& property) const
{
    TextureID texture;
    memcpy(&texture, m_Values.data() + property.offset, sizeof(texture));
    return texture;
}

bool MaterialPropertyBlock::GetColor(Tintcraft::FastPropertyName name, ColorRGBAf& out) const
{
    const float* values = FindVector(name);
    if (values == nullptr)
        return false;
    // Undoes the conversion made when the colour was stored, so callers get gamma values back.
    // When nothing is found, out is left untouched.
    out = ActiveToGammaColorSpace(ColorRGBAf(values[0], values[1], values[2], values[3]));
    return true;
}
