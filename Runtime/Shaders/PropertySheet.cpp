// Property sheets: values by property id, texture properties with their companion vectors,
// array storage in one value buffer, interpolation and deep copies.
#include "Runtime/Shaders/PropertySheet.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Tintcraft
{
// Keeps each kind of property in its own map, so one name may hold a float and a vector at once;
// getters answer an absent name with a shared default or null and add nothing. A texture setter
// finds or creates the property, fills in missing companion pointers, binds the environment and
// then copies its tiling and size into the companions. Array floats lie in one buffer, addressed
// by start and count, and a running total of live floats decides when that buffer is rewritten.
// Changes of the floats take a new stamp from a counter shared by the whole process.
const float PropertySheet::defaultFloat = 0.0f;
const Vector4f PropertySheet::defaultColor(0.0f, 0.0f, 0.0f, 0.0f);
const ComputeBufferID PropertySheet::defaultBuffer = 0;

namespace
{
const Vector4f kScaleOffsetCreationValue(1.0f, 1.0f, 0.0f, 0.0f);

// Shared by every sheet, so that a stamp names one sheet's floats at one moment: a sheet made
// where a freed one was never takes over the freed one's stamps.
std::atomic<uint64_t> gNextFloatsStamp{ 1 };

// Relaxed order is enough, because a stamp only has to be unique and no other data is published
// through it. The value before the addition is returned, so the first stamp is 1.
uint64_t NewFloatsStamp()
{
    return gNextFloatsStamp.fetch_add(1, std::memory_order_relaxed);
}
const Vector4f kTexelSizeCreationValue(1.0f, 1.0f, 1.0f, 1.0f);

// A companion vector: the device's built-in value when the name is a built-in vector (the
// device keeps the texel sizes of its own textures), else this sheet's entry of that name.
Vector4f* FindOrAddCompanion(PropertySheet::Vectors& vectors, const char* propertyName, const char* suffix, const Vector4f& creationValue)
{
    KorvaStr companionName(propertyName);
    companionName += suffix;
    int builtinIndex = -1;
    // Without a device a built-in companion has nowhere to point and stays null. Code that writes
    // through a companion therefore tests it first.
    if (IsVectorBuiltinParam(companionName.c_str(), &builtinIndex))
        return IsGfxDevice() ? &GetGfxDevice().GetBuiltinParamValues().GetWritableVectorParam((BuiltinShaderVectorParam)builtinIndex) : nullptr;
    FastPropertyName companion(companionName.c_str());
    // An existing entry is left alone by insert, so a vector set earlier under this name keeps its
    // value. The address stays good as long as the entry exists, because map nodes do not move.
    return &vectors.insert(std::make_pair(companion, creationValue)).first->second;
}

void DeleteTexEnv(TexEnv* texEnv)
{
    KORVA_DELETE(texEnv, kMemShader);
}
}

PropertySheet::PropertySheet()
    : m_RefCount(1)
    , m_FloatsStamp(NewFloatsStamp())
    , m_ValueBuffer(MemLabelId(kMemShaderId, get_current_allocation_root_header_internal()))
{
}

// Texture properties are missing from the list because their pointers lead to the source's vectors
// and environments; the body builds new ones. The vectors are copied before that, so the
// companions are found among them. Array places and buffer are copied together, which keeps each
// start valid. The copy has one reference and no owner material.
PropertySheet::PropertySheet(const PropertySheet& other)
    : m_RefCount(1)
    , m_FloatProps(other.m_FloatProps)
    , m_FloatsStamp(NewFloatsStamp())
    , m_VectorProps(other.m_VectorProps)
    , m_ValueProps(other.m_ValueProps)
    , m_ValueBuffer(other.m_ValueBuffer)
    , m_ColorTags(other.m_ColorTags)
    , m_BufferProps(other.m_BufferProps)
    , m_LiveValueCount(other.m_LiveValueCount)
{
    for (const TexEnvs::value_type& entry : other.m_TextureProps)
    {
        TextureProperty property = {};
        property.texEnv = KORVA_NEW(TexEnv, kMemShader)(*entry.second.texEnv);
        property.texEnv->SetOwner(this);
        // This must come before the environment is given its "_ST" address, since the copy's own
        // companions are only found here.
        InitTextureProperty(entry.first, property, &entry.second);
        // A copied environment that kept the source's "_ST" up to date keeps the copy's, so
        // that a later UV-scale change of its texture reaches the copy's sheet.
        if (entry.second.texEnv->GetScaleOffsetValue() != nullptr)
            property.texEnv->SetScaleOffsetValue(property.scaleOffsetValue);
        m_TextureProps.insert(std::make_pair(entry.first, property));
    }
}

PropertySheet::~PropertySheet()
{
    for (TexEnvs::value_type& entry : m_TextureProps)
        DeleteTexEnv(entry.second.texEnv);
}

void PropertySheet::Release()
{
    // The count before the subtraction is returned, so 1 means the caller held the last reference.
    // The sheet must not be used after that.
    if (m_RefCount.fetch_sub(1) == 1)
    {
        PropertySheet* self = this;
        KORVA_DELETE(self, kMemShader);
    }
}

const float& PropertySheet::GetFloat(FastPropertyName name) const
{
    Floats::const_iterator found = m_FloatProps.find(name);
    return found != m_FloatProps.end() ? found->second : defaultFloat;
}

const Vector4f& PropertySheet::GetVector(FastPropertyName name) const
{
    Vectors::const_iterator found = m_VectorProps.find(name);
    return found != m_VectorProps.end() ? found->second : defaultColor;
}

// An absent name leaves count as it was, so test the pointer first. The pointer leads into the
// shared buffer and is good only until a SetValueProp call, for whatever name, resizes or compacts
// it.
const float* PropertySheet::GetValueProp(FastPropertyName name, int* count) const
{
    ValueProps::const_iterator found = m_ValueProps.find(name);
    if (found == m_ValueProps.end())
        return nullptr;
    if (count != nullptr)
        *count = found->second.count;
    return m_ValueBuffer.data() + found->second.start;
}

TexEnv* PropertySheet::GetTexEnv(FastPropertyName name) const
{
    TexEnvs::const_iterator found = m_TextureProps.find(name);
    return found != m_TextureProps.end() ? found->second.texEnv : nullptr;
}

PropertySheet::TextureProperty* PropertySheet::GetTextureProperty(FastPropertyName name)
{
    TexEnvs::iterator found = m_TextureProps.find(name);
    return found != m_TextureProps.end() ? &found->second : nullptr;
}

const ComputeBufferID& PropertySheet::GetComputeBuffer(FastPropertyName name) const
{
    Buffers::const_iterator found = m_BufferProps.find(name);
    return found != m_BufferProps.end() ? found->second : defaultBuffer;
}

const float* PropertySheet::FindFloat(FastPropertyName name) const
{
    Floats::const_iterator found = m_FloatProps.find(name);
    return found != m_FloatProps.end() ? &found->second : nullptr;
}

const Vector4f* PropertySheet::FindVector(FastPropertyName name) const
{
    Vectors::const_iterator found = m_VectorProps.find(name);
    return found != m_VectorProps.end() ? &found->second : nullptr;
}

const ComputeBufferID* PropertySheet::FindComputeBuffer(FastPropertyName name) const
{
    Buffers::const_iterator found = m_BufferProps.find(name);
    return found != m_BufferProps.end() ? &found->second : nullptr;
}

// Color tags do not count, so a name that is only tagged gives false. Companions kept in the
// vector map do count, under their own names.
bool PropertySheet::HasProperty(FastPropertyName name) const
{
    return m_FloatProps.count(name) != 0 || m_VectorProps.count(name) != 0 || m_ValueProps.count(name) != 0
        || m_TextureProps.count(name) != 0 || m_BufferProps.count(name) != 0;
}

// An estimate from fixed weights per entry. The value buffer counts in full, dead space included:
// a single array of 16 floats adds 12 + 64 = 76 bytes.
int PropertySheet::GetMemoryUsage() const
{
    return (int)(sizeof(PropertySheet) + 8 * m_FloatProps.size() + 8 * m_ColorTags.size() + 20 * m_VectorProps.size()
        + 12 * m_ValueProps.size() + 4 * m_ValueBuffer.size() + 28 * m_TextureProps.size() + 8 * m_BufferProps.size());
}

void PropertySheet::SetFloat(FastPropertyName name, float value)
{
    m_FloatProps[name] = value;
    // Storing the same value again changes the stamp too, so different stamps do not prove
    // different floats.
    m_FloatsStamp = NewFloatsStamp();
}

void PropertySheet::SetVector(FastPropertyName name, float x, float y, float z, float w)
{
    m_VectorProps[name] = Vector4f(x, y, z, w);
}

void PropertySheet::SetVectorIndexed(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    // An absent vector starts as zeros: component 2 set to 5 gives (0, 0, 5, 0). An existing one
    // keeps its other three components.
    Vector4f& vector = m_VectorProps.insert(std::make_pair(name, defaultColor)).first->second;
    vector[component] = value;
}

void PropertySheet::SetValueProp(FastPropertyName name, int count, const float* values)
{
    if (count < 0 || (count > 0 && values == nullptr))
        return;
    ValueProps::iterator found = m_ValueProps.find(name);
    // The stored count is also the room that may be reused, and shrinking forgets the rest. An
    // array of 16 cut to 4 and set to 16 again therefore moves, although its old place was large
    // enough.
    const bool moves = found != m_ValueProps.end() && found->second.count < count;
    if (found == m_ValueProps.end() || moves)
    {
        // A new array, or one that outgrew its place, goes to the end of the buffer.
        ValueProperty& property = m_ValueProps[name];
        // The old place dies as a whole, so its count leaves the live total here, before it is
        // overwritten below.
        if (moves)
            m_LiveValueCount -= (size_t)property.count;
        property.start = (int32_t)m_ValueBuffer.size();
        property.count = count;
        m_ValueBuffer.resize_uninitialized(m_ValueBuffer.size() + (size_t)count);
        m_LiveValueCount += (size_t)count;
        found = m_ValueProps.find(name);
    }
    else
    {
        // Shrinking from 10 to 1 takes 9 off the live total, and those 9 floats stay in the buffer
        // as dead space. An equal count takes off 0.
        m_LiveValueCount -= (size_t)(found->second.count - count);
        found->second.count = count;
    }
    // With count 0 values may be null; the name is then stored with an empty array and HasProperty
    // finds it.
    if (count > 0)
        memcpy(m_ValueBuffer.data() + found->second.start, values, sizeof(float) * (size_t)count);
    // Only a move leaves a whole old place behind; that is when the buffer may be compacted.
    if (moves)
        CompactValueBufferIfWasteful();
}

void PropertySheet::CompactValueBufferIfWasteful()
{
    const size_t deadCount = m_ValueBuffer.size() - m_LiveValueCount;
    // Equal amounts are left alone: 16 dead and 16 live stay 32 floats, while 10 dead and 6 live
    // shrink to 6. A rewrite thus copies fewer floats than it frees.
    if (deadCount <= m_LiveValueCount)
        return;
    dynamic_array<float> compacted(m_ValueBuffer.get_memory_label());
    compacted.resize_uninitialized(m_LiveValueCount);
    int32_t start = 0;
    // The walk goes by name, which need not be the order in the buffer, so copying within one
    // buffer could overwrite an array not yet reached. The old start is read before it is
    // replaced.
    for (ValueProps::value_type& entry : m_ValueProps)
    {
        if (entry.second.count > 0)
            memcpy(compacted.data() + start, m_ValueBuffer.data() + entry.second.start, sizeof(float) * (size_t)entry.second.count);
        entry.second.start = start;
        start += entry.second.count;
    }
    m_ValueBuffer.swap(compacted);
}

void PropertySheet::SetComputeBuffer(FastPropertyName name, ComputeBufferID buffer)
{
    m_BufferProps[name] = buffer;
}

// Only null pointers are filled, so a repeated call is harmless and finds dropped companions
// again. The setters that bind a texture call it on existing properties too; the scale and offset
// setters do not and skip a null companion.
void PropertySheet::SetupTextureProperties(FastPropertyName name, TextureProperty& property)
{
    if (property.scaleOffsetValue == nullptr)
        property.scaleOffsetValue = FindOrAddCompanion(m_VectorProps, name.GetName(), "_ST", kScaleOffsetCreationValue);
    if (property.texelSizeValue == nullptr)
        property.texelSizeValue = FindOrAddCompanion(m_VectorProps, name.GetName(), "_TexelSize", kTexelSizeCreationValue);
}

void PropertySheet::ForgetCompanionsIn(const void* begin, const void* end)
{
    const auto inside = [begin, end](const Vector4f* value) {
        return value != nullptr && (const void*)value >= begin && (const void*)value < end;
    };
    for (TexEnvs::value_type& entry : m_TextureProps)
    {
        TextureProperty& property = entry.second;
        if (inside(property.scaleOffsetValue))
        {
            // The environment keeps the "_ST" address itself and writes there when the UV scale
            // changes, so it must let go as well. The comparison needs the property's pointer,
            // which is why that is cleared afterwards.
            if (property.texEnv != nullptr && property.texEnv->GetScaleOffsetValue() == property.scaleOffsetValue)
                property.texEnv->SetScaleOffsetValue(nullptr);
            property.scaleOffsetValue = nullptr;
        }
        if (inside(property.texelSizeValue))
            property.texelSizeValue = nullptr;
    }
}

// Values are copied from the source, not addresses, so two sheets with their own vectors can
// change tiling independently. With a null source the companions keep what they hold.
void PropertySheet::InitTextureProperty(FastPropertyName name, TextureProperty& property, const TextureProperty* source)
{
    SetupTextureProperties(name, property);
    if (source == nullptr)
        return;
    if (source->scaleOffsetValue != nullptr && property.scaleOffsetValue != nullptr)
        *property.scaleOffsetValue = *source->scaleOffsetValue;
    if (source->texelSizeValue != nullptr && property.texelSizeValue != nullptr)
        *property.texelSizeValue = *source->texelSizeValue;
}

// A new environment does not write its tiling here, so an "_ST" vector that already existed keeps
// its value until a texture or tiling setter overwrites it.
PropertySheet::TextureProperty& PropertySheet::GetOrCreateTextureProperty(FastPropertyName name)
{
    TexEnvs::iterator found = m_TextureProps.find(name);
    if (found != m_TextureProps.end())
        return found->second;
    TextureProperty property = {};
    property.texEnv = KORVA_NEW(TexEnv, kMemShader)();
    property.texEnv->SetOwner(this);
    SetupTextureProperties(name, property);
    return m_TextureProps.insert(std::make_pair(name, property)).first->second;
}

PropertySheet::TextureProperty& PropertySheet::AddTextureProperty(FastPropertyName name, const TexEnv& declared)
{
    TexEnvs::iterator found = m_TextureProps.find(name);
    if (found != m_TextureProps.end())
        return found->second;
    TextureProperty property = {};
    property.texEnv = KORVA_NEW(TexEnv, kMemShader)(declared);
    property.texEnv->SetOwner(this);
    InitTextureProperty(name, property, nullptr);
    return m_TextureProps.insert(std::make_pair(name, property)).first->second;
}

void PropertySheet::UpdateScaleOffset(const TextureProperty& property)
{
    if (property.scaleOffsetValue != nullptr)
        *property.scaleOffsetValue = property.texEnv->GetScaleOffset();
}

void PropertySheet::SetTexelSize(const TextureProperty& property, Texture* texture)
{
    if (property.texelSizeValue == nullptr)
        return;
    if (texture == nullptr)
        *property.texelSizeValue = kTexelSizeCreationValue;
    else
        *property.texelSizeValue = Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), (float)texture->GetGLWidth(), (float)texture->GetGLHeight());
}

// A mismatch is only logged, and the binding made by the caller stays. The texture must not be
// null.
void PropertySheet::CheckTextureDimension(FastPropertyName name, const TexEnv& texEnv, Texture* texture)
{
    const TextureDimension required = texEnv.GetRequiredDim();
    if (required != kTexDimAny && texture->GetDimension() != required)
        ErrorString(Format("Error assigning %s texture to %s texture property '%s': Dimensions must match", GetTextureDimensionName(texture->GetDimension()), GetTextureDimensionName(required), name.GetName()));
}

void PropertySheet::SetTexture(FastPropertyName name, Texture* texture)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    // An existing property may have lost its companions along with a device, and the next step
    // hands the "_ST" address to the environment, so they are looked up first.
    SetupTextureProperties(name, property);
    if (texture != nullptr)
    {
        property.texEnv->SetTextureInfo(texture->GetTextureID(), texture->GetDimension(), texture, property.scaleOffsetValue);
        SetTexelSize(property, texture);
        CheckTextureDimension(name, *property.texEnv, texture);
    }
    else
    {
        property.texEnv->SetTextureInfo(0, kTexDimNone, nullptr, property.scaleOffsetValue);
        SetTexelSize(property, nullptr);
    }
    // This follows SetTextureInfo because binding can change the environment's UV scale: after
    // unbinding it is 1 again, and "_ST" must show that.
    UpdateScaleOffset(property);
}

void PropertySheet::SetTextureWithPlacement(FastPropertyName name, Texture* texture, const Vector2f& scale, const Vector2f& offset)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    SetupTextureProperties(name, property);
    if (texture != nullptr)
        property.texEnv->SetTextureInfo(texture->GetTextureID(), texture->GetDimension(), texture, property.scaleOffsetValue);
    else
        property.texEnv->SetTextureInfo(0, kTexDimNone, nullptr, property.scaleOffsetValue);
    property.texEnv->SetTextureOffset(offset.x, offset.y);
    property.texEnv->SetTextureScale(scale.x, scale.y);
    UpdateScaleOffset(property);
    SetTexelSize(property, texture);
    if (texture != nullptr)
        CheckTextureDimension(name, *property.texEnv, texture);
}

void PropertySheet::SetRectTextureID(FastPropertyName name, TextureID id, int width, int height, float texelWidth, float texelHeight, float uvScaleX, float uvScaleY)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    SetupTextureProperties(name, property);
    if (id != 0)
    {
        property.texEnv->SetTextureInfo(id, kTexDim2D, nullptr, property.scaleOffsetValue);
        // No Texture object comes with the id, so the caller supplies the UV scale and sizes. With
        // id 0 those arguments are ignored.
        property.texEnv->TextureUVScaleChanged(uvScaleX, uvScaleY);
        if (property.texelSizeValue != nullptr)
            *property.texelSizeValue = Vector4f(texelWidth, texelHeight, (float)width, (float)height);
    }
    else
    {
        property.texEnv->SetTextureInfo(0, kTexDimNone, nullptr, property.scaleOffsetValue);
        SetTexelSize(property, nullptr);
    }
    UpdateScaleOffset(property);
}

void PropertySheet::SetTextureScale(FastPropertyName name, float x, float y)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    property.texEnv->SetTextureScale(x, y);
    if (property.scaleOffsetValue != nullptr)
    {
        // Scale 2 with UV scale 0.5 stores 1. The offset in z and w is left as it is.
        property.scaleOffsetValue->x = property.texEnv->GetScaleX() * property.texEnv->GetUVScaleX();
        property.scaleOffsetValue->y = property.texEnv->GetScaleY() * property.texEnv->GetUVScaleY();
    }
}

void PropertySheet::SetTextureOffset(FastPropertyName name, float x, float y)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    property.texEnv->SetTextureOffset(x, y);
    if (property.scaleOffsetValue != nullptr)
    {
        property.scaleOffsetValue->z = property.texEnv->GetOffsetX();
        property.scaleOffsetValue->w = property.texEnv->GetOffsetY();
    }
}

void PropertySheet::SetTextureScaleAndOffsetIndexed(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    TextureProperty& property = GetOrCreateTextureProperty(name);
    property.texEnv->SetTextureScaleAndOffsetIndexed(component, value);
    if (property.scaleOffsetValue == nullptr)
        return;
    // Components 0 and 1 are scales, 2 and 3 offsets, which take no UV scale. The test for
    // component < 2 also keeps the index inside this array. With a UV scale y of 0.25, component 1
    // set to 4 stores 1.
    const float uvScale[2] = { property.texEnv->GetUVScaleX(), property.texEnv->GetUVScaleY() };
    (*property.scaleOffsetValue)[component] = component < 2 ? value * uvScale[component] : value;
}

// Names found only in b are skipped, and textures, arrays and buffers are not touched. An "_ST"
// vector is blended like the others, without its environment learning of it.
void PropertySheet::LerpProperties(const PropertySheet& a, const PropertySheet& b, float t)
{
    for (const Floats::value_type& entry : a.m_FloatProps)
    {
        const float* other = b.FindFloat(entry.first);
        // A float missing from b counts as 0: at t = 0.25, 4 against 8 gives 5, and 4 against
        // nothing gives 3.
        m_FloatProps[entry.first] = entry.second * (1.0f - t) + (other != nullptr ? *other : 0.0f) * t;
    }
    m_FloatsStamp = NewFloatsStamp();
    for (const Vectors::value_type& entry : a.m_VectorProps)
    {
        const Vector4f& other = b.GetVector(entry.first);
        Vector4f& result = m_VectorProps[entry.first];
        for (int i = 0; i < 4; ++i)
            result[i] = entry.second[i] * (1.0f - t) + other[i] * t;
    }
}
}
