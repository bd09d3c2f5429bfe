// MaterialPropertyBlock: shader property values that override a material's for one draw, as a
// list of small records over one buffer of floats. Renderers keep one each, the device keeps a
// copy of the block set for the next draw, and the render thread reads blocks over its own
// command-stream data without copying them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ColorRGBAf;
class Matrix4x4f;
class Vector4f;

class MaterialPropertyBlock
{
public:
    // A property takes rows x cols x arraySize consecutive floats from offset on; a texture
    // (texDim not 0) takes one slot holding its TextureID.
    struct Property
    {
        Tintcraft::FastPropertyName name;
        uint8_t rows;
        uint8_t cols;
        uint8_t texDim;
        uint8_t unused;
        int32_t arraySize;
        int32_t offset;

        bool IsTexture() const { return texDim != 0; }
        int GetFloatCount() const { return (int)rows * (int)cols * arraySize; }
    };

    MaterialPropertyBlock() = default;
    // Reads the caller's records and values as they are, without copying or owning them; the
    // first property added moves both into storage of the block's own.
    MaterialPropertyBlock(Property* properties, size_t propertyCount, float* values, size_t valueCount);
    MaterialPropertyBlock(const MaterialPropertyBlock& other) = default;
    // Copies of the other block's records and values, in storage of this block's own.
    MaterialPropertyBlock& operator=(const MaterialPropertyBlock& other) = default;

    // Length 0, storage kept.
    void Clear();

    // Names need not be unique: every lookup takes the first record of a name.
    void AddProperty(Tintcraft::FastPropertyName name, const float* data, int rows, int cols, int arraySize);
    void AddPropertyFloat(Tintcraft::FastPropertyName name, float value);
    void AddPropertyVector(Tintcraft::FastPropertyName name, const Vector4f& value);
    // Stored in the active colour space.
    void AddPropertyColor(Tintcraft::FastPropertyName name, const ColorRGBAf& color);
    void AddPropertyMatrix(Tintcraft::FastPropertyName name, const Matrix4x4f& matrix);
    void AddPropertyTexture(Tintcraft::FastPropertyName name, TextureDimension dimension, TextureID texture);

    // Each overwrites the first record of the name when it has the same shape, adds one when
    // there is none, and logs an error (changing nothing) when the stored shape differs.
    void ReplacePropertyFloat(Tintcraft::FastPropertyName name, float value);
    // Float `index` of a one-row property of `cols` columns; a new property's other floats are 0.
    void ReplacePartialFloatProperty(Tintcraft::FastPropertyName name, float value, int cols, int index);
    // The value is a gamma-space colour component, alpha included.
    void ReplacePartialFloatColorProperty(Tintcraft::FastPropertyName name, float value, int cols, int index);
    void ReplacePropertyVector(Tintcraft::FastPropertyName name, const Vector4f& value);
    void ReplacePropertyColor(Tintcraft::FastPropertyName name, const ColorRGBAf& color);
    void ReplacePropertyTexture(Tintcraft::FastPropertyName name, TextureDimension dimension, TextureID texture);

    // The first record of the name, else -1.
    int GetPropertyIndex(Tintcraft::FastPropertyName name) const;
    // The values of the first record of the name with that shape (any array size); null when none.
    const float* Find(Tintcraft::FastPropertyName name, int rows, int cols) const;
    const float* FindFloat(Tintcraft::FastPropertyName name) const { return Find(name, 1, 1); }
    const float* FindVector(Tintcraft::FastPropertyName name) const { return Find(name, 1, 4); }
    const float* FindMatrix(Tintcraft::FastPropertyName name) const { return Find(name, 4, 4); }
    // The first texture record of the name; 0 when none.
    TextureID FindTexture(Tintcraft::FastPropertyName name) const;
    // The first one-row, four-column record of the name, back in gamma space; false (out left
    // alone) when none.
    bool GetColor(Tintcraft::FastPropertyName name, ColorRGBAf& out) const;

    // Reading the whole block: the records in insertion order and the floats they point into.
    const dynamic_array<Property>& GetProperties() const { return m_PropertyRecords; }
    size_t GetPropertyCount() const { return m_PropertyRecords.size(); }
    const Property& GetProperty(size_t index) const { return m_PropertyRecords[index]; }
    const float* GetValues(const Property& property) const { return m_Values.data() + property.offset; }
    // The texture a texture record holds.
    TextureID GetTextureID(const Property& property) const;
    const float* GetValuesBegin() const { return m_Values.data(); }
    size_t GetValueCount() const { return m_Values.size(); }

private:
    // The first record of the name, its shape checked; null when there is none, and also (after
    // the error is logged) when its shape is another.
    Property* FindReplaceable(Tintcraft::FastPropertyName name, int cols, bool& found);

    dynamic_array<Property> m_PropertyRecords;
    dynamic_array<float> m_Values;
};

static_assert(sizeof(MaterialPropertyBlock::Property) == 16, "a property record is 16 bytes");
