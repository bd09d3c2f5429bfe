// Tintcraft::PropertySheet: the current values of named shader properties (floats, vectors,
// float arrays, textures and compute buffers). Shaders hold their declared defaults in one,
// each material a working copy, and the library the global sheet. A texture property is a
// texture environment plus its "_ST" and "_TexelSize" companion vectors, kept in step with it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class Texture;

namespace Korva
{
class Material;
}

namespace Tintcraft
{
class TexEnv;

class PropertySheet
{
public:
    // An array's place in the value buffer, in floats.
    struct ValueProperty
    {
        int32_t start;
        int32_t count;
    };

    // The companions point into this sheet's vectors (map entries never move), or at the
    // device's value when the companion's name is a built-in vector.
    struct TextureProperty
    {
        TexEnv* texEnv;
        Vector4f* scaleOffsetValue;
        Vector4f* texelSizeValue;
    };

    template<class Value>
    using PropertyMap = std::map<FastPropertyName, Value, std::less<FastPropertyName>, stl_allocator<std::pair<const FastPropertyName, Value>, kMemShaderId> >;
    typedef PropertyMap<float> Floats;
    typedef PropertyMap<Vector4f> Vectors;
    typedef PropertyMap<ValueProperty> ValueProps;
    typedef PropertyMap<TextureProperty> TexEnvs;
    typedef PropertyMap<ComputeBufferID> Buffers;
    typedef std::set<FastPropertyName, std::less<FastPropertyName>, stl_allocator<FastPropertyName, kMemShaderId> > ColorTags;

    static const float defaultFloat;
    static const Vector4f defaultColor;
    static const ComputeBufferID defaultBuffer;

    PropertySheet();
    // A deep copy: its texture environments are new users of the same textures.
    PropertySheet(const PropertySheet& other);
    PropertySheet& operator=(const PropertySheet&) = delete;
    virtual ~PropertySheet();

    void AddRef() { m_RefCount.fetch_add(1); }
    // Destroys and frees the sheet (allocated under kMemShader) when the last holder lets go.
    void Release();
    int GetRefCount() const { return m_RefCount.load(); }

    const float& GetFloat(FastPropertyName name) const;
    const Vector4f& GetVector(FastPropertyName name) const;
    const float* GetValueProp(FastPropertyName name, int* count) const;
    TexEnv* GetTexEnv(FastPropertyName name) const;
    TextureProperty* GetTextureProperty(FastPropertyName name);
    const ComputeBufferID& GetComputeBuffer(FastPropertyName name) const;
    bool GetColorTag(FastPropertyName name) const { return m_ColorTags.count(name) != 0; }
    bool HasProperty(FastPropertyName name) const;
    int GetMemoryUsage() const;

    // Pointers to a stored value, for the look-up chain; null when absent.
    const float* FindFloat(FastPropertyName name) const;
    const Vector4f* FindVector(FastPropertyName name) const;
    const ComputeBufferID* FindComputeBuffer(FastPropertyName name) const;

    void SetFloat(FastPropertyName name, float value);
    void SetVector(FastPropertyName name, float x, float y, float z, float w);
    void SetVector(FastPropertyName name, const float* values) { SetVector(name, values[0], values[1], values[2], values[3]); }
    void SetVectorIndexed(FastPropertyName name, int component, float value);
    void SetValueProp(FastPropertyName name, int count, const float* values);
    void SetComputeBuffer(FastPropertyName name, ComputeBufferID buffer);
    void SetColorTag(FastPropertyName name) { m_ColorTags.insert(name); }

    TextureProperty& GetOrCreateTextureProperty(FastPropertyName name);
    // Adds a texture property whose environment is a copy of the declared one (its required
    // dimension, fallback texture and matrix), as the shader build enters its declared
    // properties; an existing property is returned unchanged.
    TextureProperty& AddTextureProperty(FastPropertyName name, const TexEnv& declared);
    void SetupTextureProperties(FastPropertyName name, TextureProperty& property);
    // Drops the companions that point into [begin, end), the values of a device that is going
    // away; the next set of the texture finds them again on the device then current.
    void ForgetCompanionsIn(const void* begin, const void* end);
    void InitTextureProperty(FastPropertyName name, TextureProperty& property, const TextureProperty* source);
    void SetTexture(FastPropertyName name, Texture* texture);
    void SetTextureWithPlacement(FastPropertyName name, Texture* texture, const Vector2f& scale, const Vector2f& offset);
    void SetRectTextureID(FastPropertyName name, TextureID id, int width, int height, float texelWidth, float texelHeight, float uvScaleX, float uvScaleY);
    void SetTextureScale(FastPropertyName name, float x, float y);
    void SetTextureOffset(FastPropertyName name, float x, float y);
    void SetTextureScaleAndOffsetIndexed(FastPropertyName name, int component, float value);

    // This sheet's floats and vectors of a's names become a * (1 - t) + b * t; t is not clamped.
    void LerpProperties(const PropertySheet& a, const PropertySheet& b, float t);

    Korva::Material* GetOwnerMaterial() const { return m_OwnerMaterial; }
    void SetOwnerMaterial(Korva::Material* material) { m_OwnerMaterial = material; }

    const Floats& GetFloatsMap() const { return m_FloatProps; }
    // Changes with every change of the float properties and is never the same for two sheets:
    // equal stamps mean the same floats with the same values. Never 0.
    uint64_t GetFloatsStamp() const { return m_FloatsStamp; }
    const Vectors& GetVectorMap() const { return m_VectorProps; }
    const ValueProps& GetValuePropsMap() const { return m_ValueProps; }
    const TexEnvs& GetTexEnvsMap() const { return m_TextureProps; }
    const Buffers& GetComputeBuffersMap() const { return m_BufferProps; }
    const ColorTags& GetColorTags() const { return m_ColorTags; }
    // Floats of the value buffer, the space of moved arrays included.
    size_t GetValueBufferSize() const { return m_ValueBuffer.size(); }

private:
    void UpdateScaleOffset(const TextureProperty& property);
    void SetTexelSize(const TextureProperty& property, Texture* texture);
    void CheckTextureDimension(FastPropertyName name, const TexEnv& texEnv, Texture* texture);
    // Rewrites the value buffer with only the live arrays once moved ones leave more dead than
    // live floats, so that a sheet whose arrays keep growing does not grow without bound.
    void CompactValueBufferIfWasteful();

    std::atomic<int32_t> m_RefCount;
    Floats m_FloatProps;
    uint64_t m_FloatsStamp;
    Vectors m_VectorProps;
    ValueProps m_ValueProps;
    dynamic_array<float> m_ValueBuffer;
    TexEnvs m_TextureProps;
    ColorTags m_ColorTags;
    Buffers m_BufferProps;
    Korva::Material* m_OwnerMaterial = nullptr;
    // Floats of the value buffer that live arrays use.
    size_t m_LiveValueCount = 0;
};
}
