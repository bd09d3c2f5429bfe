// The renderer animation bindings: parsing the curve paths into attributes, binding them, and
// reading and writing material slots, property-block values and sprites.
#include "Runtime/Filters/RendererAnimationBinding.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Filters/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
RendererAnimationBinding* gRendererBinding = nullptr;
RendererMaterialAnimationBinding* gMaterialBinding = nullptr;
SpriteRendererAnimationBinding* gSpriteRendererBinding = nullptr;

const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
const char kMaterialPropertyPrefix[] = "material.";
const uint32_t kPropertyNameBits = 0x0FFFFFFFu;

uint32_t MakePropertyAttribute(int kind, int component, uint32_t name)
{
    return ((uint32_t)kind << 30) | ((uint32_t)component << 28) | (name & kPropertyNameBits);
}
int PropertyKind(uint32_t attribute) { return (int)(attribute >> 30); }
int PropertyComponent(uint32_t attribute) { return (int)((attribute >> 28) & 3u); }
// The interned name a bound curve holds; all ones stand for a name no property has.
int32_t PropertyNameID(uint32_t attribute)
{
    const uint32_t name = attribute & kPropertyNameBits;
    return name == kPropertyNameBits ? -1 : (int32_t)name;
}

Renderer& BoundRenderer(const BoundCurve& bound)
{
    return *static_cast<Renderer*>(bound.targetObject);
}

// The value the block holds for the first record of that name and shape; null when none.
const float* FindBlockValue(const MaterialPropertyBlock& block, int32_t name, int rows, int cols)
{
    for (const MaterialPropertyBlock::Property& property : block.GetProperties())
        if (property.nameIndex == name && property.rows == rows && property.cols == cols)
            return block.GetBufferBegin() + property.offset;
    return nullptr;
}

// One component of a row of cols floats: written into the first record of that name, or added
// as a new record whose other components are 0. A record of another shape is left alone.
void ReplaceBlockPartialFloat(MaterialPropertyBlock& block, int32_t name, float value, int cols, int component)
{
    const dynamic_array<MaterialPropertyBlock::Property>& properties = block.GetProperties();
    size_t found = properties.size();
    for (size_t i = 0; i < properties.size() && found == properties.size(); ++i)
        if (properties[i].nameIndex == name)
            found = i;
    if (found == properties.size())
    {
        float values[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        values[component] = value;
        block.AddProperty(name, values, 1, cols, kTexDimNone);
        return;
    }
    if (properties[found].rows != 1 || properties[found].cols != cols)
    {
        ErrorString("The material property is different from already stored property.");
        return;
    }
    // The block's buffer is reached only through its records: it is rebuilt with the one value
    // changed, records and order kept.
    MaterialPropertyBlock rebuilt;
    dynamic_array<float> values(kMemTempAlloc);
    for (size_t i = 0; i < properties.size(); ++i)
    {
        const MaterialPropertyBlock::Property& property = properties[i];
        const size_t count = (size_t)property.rows * property.cols;
        const float* stored = block.GetBufferBegin() + property.offset;
        values.assign(stored, stored + count);
        if (i == found)
            values[(size_t)component] = value;
        rebuilt.AddProperty(property.nameIndex, values.data(), property.rows, property.cols, (TextureDimension)property.texDim);
    }
    block = rebuilt;
}
}

// ---- material slots ----

bool RendererAnimationBinding::GenerateBinding(const KorvaStr& attribute, bool pptrCurve, GenericBinding& outputBinding) const
{
    const size_t open = attribute.find('[');
    if (attribute.empty() || open == KorvaStr::npos || attribute.find(']') == KorvaStr::npos || !BeginsWith(attribute.c_str(), kMaterialSlotPrefix) || !pptrCurve)
        return false;
    const long slot = StringToInt(attribute.c_str() + open + 1);
    if (slot < 0)
        return false;
    outputBinding.attribute = (uint32_t)slot;
    return true;
}

int RendererAnimationBinding::BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const
{
    bound.attribute = binding.attribute;
    return kMaterialClassID;
}

int RendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    const Renderer& renderer = BoundRenderer(bound);
    const uint32_t slot = (uint32_t)bound.attribute;
    return slot < (uint32_t)renderer.GetMaterialCount() ? renderer.GetMaterial((int)slot).GetInstanceID() : 0;
}

void RendererAnimationBinding::SetPPtrValue(const BoundCurve& bound, int instanceID) const
{
    Renderer& renderer = BoundRenderer(bound);
    const uint32_t slot = (uint32_t)bound.attribute;
    if (slot < (uint32_t)renderer.GetMaterialCount())
        renderer.SetMaterial(PPtr<Material>(instanceID), (int)slot);
}

// ---- material properties ----

bool RendererMaterialAnimationBinding::GenerateBinding(const KorvaStr& attribute, bool pptrCurve, GenericBinding& outputBinding) const
{
    if (pptrCurve || !BeginsWith(attribute.c_str(), kMaterialPropertyPrefix))
        return false;
    const KorvaStr property = attribute.substr(sizeof(kMaterialPropertyPrefix) - 1);
    const size_t dot = property.find('.');
    if (dot == KorvaStr::npos)
    {
        outputBinding.attribute = MakePropertyAttribute(kMaterialPropertyFloat, 0, Tintcraft::GenerateFastPropertyName28BitHash(property.c_str()));
        return true;
    }
    // One letter after the name's point chooses the component.
    if (property.size() != dot + 2)
        return false;
    static const char kComponents[] = "rgbaxyzw";
    const char* letter = strchr(kComponents, property[dot + 1]);
    if (letter == nullptr || property[dot + 1] == '\0')
        return false;
    const int position = (int)(letter - kComponents);
    const int kind = position < 4 ? kMaterialPropertyColorComponent : kMaterialPropertyVectorComponent;
    const KorvaStr name = property.substr(0, dot);
    outputBinding.attribute = MakePropertyAttribute(kind, position % 4, Tintcraft::GenerateFastPropertyName28BitHash(name.c_str()));
    return true;
}

int RendererMaterialAnimationBinding::BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const
{
    Tintcraft::FastPropertyName name;
    name.InitBy28BitHash(binding.attribute & kPropertyNameBits);
    bound.attribute = (binding.attribute & ~kPropertyNameBits) | ((uint32_t)name.index & kPropertyNameBits);
    return kMessageParamFloat;
}

void RendererMaterialAnimationBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    Renderer& renderer = BoundRenderer(bound);
    const uint32_t attribute = (uint32_t)bound.attribute;
    const int32_t name = PropertyNameID(attribute);
    const int component = PropertyComponent(attribute);
    MaterialPropertyBlock& block = renderer.GetPropertyBlockRememberToUpdateHash();
    switch (PropertyKind(attribute))
    {
        case kMaterialPropertyFloat:
            ReplaceBlockPartialFloat(block, name, value, 1, 0);
            break;
        case kMaterialPropertyVectorComponent:
            ReplaceBlockPartialFloat(block, name, value, 4, component);
            break;
        case kMaterialPropertyColorComponent:
            // Block colours are kept in the active colour space; alpha is converted as well.
            ReplaceBlockPartialFloat(block, name, GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearSpace(value) : value, 4, component);
            break;
        default:
            break;
    }
    renderer.ComputeCustomPropertiesHash();
}

float RendererMaterialAnimationBinding::GetFloatValue(const BoundCurve& bound) const
{
    const Renderer& renderer = BoundRenderer(bound);
    const uint32_t attribute = (uint32_t)bound.attribute;
    const int32_t name = PropertyNameID(attribute);
    const int component = PropertyComponent(attribute);
    const MaterialPropertyBlock* block = renderer.GetCustomProperties();
    if (block == nullptr)
        return 0.0f;
    switch (PropertyKind(attribute))
    {
        case kMaterialPropertyFloat:
            if (const float* value = FindBlockValue(*block, name, 1, 1))
                return *value;
            break;
        case kMaterialPropertyVectorComponent:
            if (const float* value = FindBlockValue(*block, name, 1, 4))
                return value[component];
            break;
        case kMaterialPropertyColorComponent:
            if (const float* value = FindBlockValue(*block, name, 1, 4))
            {
                const ColorRGBAf color = ActiveToGammaColorSpace(ColorRGBAf(value[0], value[1], value[2], value[3]));
                const float components[4] = { color.r, color.g, color.b, color.a };
                return components[component];
            }
            break;
        default:
            break;
    }
    return 0.0f;
}

// ---- sprites ----

bool SpriteRendererAnimationBinding::GenerateBinding(const KorvaStr& attribute, bool pptrCurve, GenericBinding& outputBinding) const
{
    if (!pptrCurve || attribute != "m_Sprite")
        return false;
    outputBinding.attribute = 0;
    return true;
}

int SpriteRendererAnimationBinding::BindValue(Object&, const GenericBinding&, BoundCurve&) const
{
    return kSpriteClassID;
}

int SpriteRendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    return static_cast<SpriteRenderer*>(bound.targetObject)->GetSprite().GetInstanceID();
}

void SpriteRendererAnimationBinding::SetPPtrValue(const BoundCurve& bound, int instanceID) const
{
    static_cast<SpriteRenderer*>(bound.targetObject)->SetSprite(PPtr<Sprite>(instanceID));
}

// ---- installation ----

namespace
{
template<class Binding>
void InstallRendererBinding(Binding*& binding, int classID, int customType)
{
    if (binding != nullptr)
        return;
    binding = KORVA_NEW(Binding, kMemAnimation)();
    GetGenericAnimationBindingCache().RegisterIAnimationBinding(classID, customType, binding);
}

template<class Binding>
void RemoveRendererBinding(Binding*& binding, int customType)
{
    if (binding == nullptr)
        return;
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    if (cache.GetIAnimationBinding(customType) == binding)
        cache.UnregisterIAnimationBinding(customType);
    KORVA_DELETE(binding, kMemAnimation);
}
}

void InitializeRendererAnimationBindingInterface()
{
    InstallRendererBinding(gRendererBinding, kRendererClassID, kRendererMaterialSlotBinding);
    InstallRendererBinding(gMaterialBinding, kRendererClassID, kRendererMaterialPropertyBinding);
}

void CleanupRendererAnimationBindingInterface()
{
    RemoveRendererBinding(gRendererBinding, kRendererMaterialSlotBinding);
    RemoveRendererBinding(gMaterialBinding, kRendererMaterialPropertyBinding);
}

void InitializeSpriteRendererAnimationBindingInterface()
{
    InstallRendererBinding(gSpriteRendererBinding, kSpriteRendererClassID, kSpriteRendererSpriteBinding);
}

void CleanupSpriteRendererAnimationBindingInterface()
{
    RemoveRendererBinding(gSpriteRendererBinding, kSpriteRendererSpriteBinding);
}
