// The renderer animation bindings: parsing the curve paths into attributes, binding them, and
// reading and writing material slots, property-block values and sprites.
#include "Runtime/Filters/RendererAnimationBinding.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Filters/SpriteRenderer.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/Word.h"

using namespace KorvaEngine::Animation;

namespace
{
// One shared object per binding class, null until its Initialize function runs and owned here. The
// objects hold no state of their own: what a curve needs at run time sits in its BoundCurve, as
// the target object and one handler word.
RendererAnimationBinding* gRendererBinding = nullptr;
RendererMaterialAnimationBinding* gMaterialBinding = nullptr;
SpriteRendererAnimationBinding* gSpriteRendererBinding = nullptr;

const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
const char kMaterialPropertyPrefix[] = "material.";
// The low 28 bits hold the name, first as a hash and after binding as an interned index. All 28
// bits set is reserved for no name.
const uint32_t kPropertyNameBits = 0x0FFFFFFFu;

// Packs kind into bits 30 and 31, component into bits 28 and 29 and the name below them. Alpha of
// a colour (kind 1, component 3) gives 0x70000000 plus the name bits. The name is masked so that
// it cannot spill into the component.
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
    // An index of -1 loses its top four bits when packed and comes back as 0x0FFFFFFF. Without
    // this step it would read as the positive index 268435455.
    return name == kPropertyNameBits ? -1 : (int32_t)name;
}

// The cast is unchecked, so the curve must have been bound to a Renderer or a class derived from
// it.
Renderer& BoundRenderer(const BoundCurve& bound)
{
    return *static_cast<Renderer*>(bound.targetObject);
}

float ColorComponent(const ColorRGBAf& color, int component)
{
    const float components[4] = { color.r, color.g, color.b, color.a };
    return components[component & 3];
}

// Expects the handler word that BindValue made. The attribute from GenerateBinding holds a hash in
// the same bits, which would be taken for an index here.
Tintcraft::FastPropertyName BoundPropertyName(uint32_t attribute)
{
    Tintcraft::FastPropertyName name;
    name.index = PropertyNameID(attribute);
    return name;
}

// The value the property block holds for the curve; false when it holds none of that shape.
bool ReadBlockValue(const MaterialPropertyBlock& block, uint32_t attribute, float& value)
{
    // The kind decides which lookup is used, so a name stored in another shape counts as not found
    // and the caller goes on to the materials.
    const Tintcraft::FastPropertyName name = BoundPropertyName(attribute);
    const int component = PropertyComponent(attribute);
    switch (PropertyKind(attribute))
    {
        case kMaterialPropertyFloat:
            if (const float* found = block.FindFloat(name))
            {
                value = *found;
                return true;
            }
            return false;
        case kMaterialPropertyVectorComponent:
            if (const float* found = block.FindVector(name))
            {
                value = found[component];
                return true;
            }
            return false;
        case kMaterialPropertyColorComponent:
        {
            ColorRGBAf color;
            if (!block.GetColor(name, color))
                return false;
            value = ColorComponent(color, component);
            return true;
        }
        // Two bits can also hold kind 3, which no path produces; it reads as not found.
        default:
            return false;
    }
}

// The value of the first material in slot order that has the property; vectors are read
// through the colour accessor like colours. False when no material has it.
bool ReadMaterialValue(const Renderer& renderer, uint32_t attribute, float& value)
{
    const int kind = PropertyKind(attribute);
    if (kind != kMaterialPropertyFloat && kind != kMaterialPropertyVectorComponent && kind != kMaterialPropertyColorComponent)
        return false;
    const Tintcraft::FastPropertyName name = BoundPropertyName(attribute);
    // A name that was unknown at binding time cannot match, so no material is asked.
    if (!name.IsValid())
        return false;
    const int materialCount = renderer.GetMaterialCount();
    for (int slot = 0; slot < materialCount; ++slot)
    {
        Korva::Material* material = renderer.GetMaterial(slot);
        // Empty slots and materials without the property are passed over, so slot 0 need not have
        // it for a later slot to supply the value.
        if (material == nullptr || !material->HasProperty(name))
            continue;
        if (kind == kMaterialPropertyFloat)
            value = material->GetFloat(name);
        else
            value = ColorComponent(material->GetColor(name), PropertyComponent(attribute));
        return true;
    }
    return false;
}
}

// ---- material slots ----

bool RendererAnimationBinding::GenerateBinding(const KorvaStr& attribute, bool pptrCurve, GenericBinding& outputBinding) const
{
    // The prefix ends in its only bracket, so for a matching path this finds index 22 and the
    // digits start at 23: "m_Materials.Array.data[12]" gives slot 12. Only reference curves are
    // accepted, because a slot holds a material and not a number.
    const size_t open = attribute.find('[');
    if (attribute.empty() || open == KorvaStr::npos || attribute.find(']') == KorvaStr::npos || !BeginsWith(attribute.c_str(), kMaterialSlotPrefix) || !pptrCurve)
        return false;
    const long slot = StringToInt(attribute.c_str() + open + 1);
    if (slot < 0)
        return false;
    // There is no upper limit here, since no renderer is known yet; reads and writes compare the
    // slot with the material count.
    outputBinding.attribute = (uint32_t)slot;
    return true;
}

// The slot needs no translation, so it becomes the handler word as it is. The return value names
// the class of object the curve refers to.
int RendererAnimationBinding::BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const
{
    bound.SetHandlerWord(binding.attribute);
    return kMaterialClassID;
}

int RendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    const Renderer& renderer = BoundRenderer(bound);
    const uint32_t slot = (uint32_t)bound.GetHandlerWord();
    // The count is checked on each call because it can change after binding. A slot past the end
    // reads as 0, no object.
    return slot < (uint32_t)renderer.GetMaterialCount() ? renderer.GetMaterial((int)slot).GetInstanceID() : 0;
}

void RendererAnimationBinding::SetPPtrValue(const BoundCurve& bound, int instanceID) const
{
    Renderer& renderer = BoundRenderer(bound);
    const uint32_t slot = (uint32_t)bound.GetHandlerWord();
    // SetMaterial refuses an invalid slot with an error, so the check keeps a clip made for more
    // slots from logging at each write.
    if (slot < (uint32_t)renderer.GetMaterialCount())
        renderer.SetMaterial(PPtr<Korva::Material>(instanceID), (int)slot);
}

// ---- material properties ----

bool RendererMaterialAnimationBinding::GenerateBinding(const KorvaStr& attribute, bool pptrCurve, GenericBinding& outputBinding) const
{
    if (pptrCurve || !BeginsWith(attribute.c_str(), kMaterialPropertyPrefix))
        return false;
    // The array size counts the terminator, hence the minus one: nine characters are cut, and
    // "material._Color.a" leaves "_Color.a".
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
    // strchr also finds the terminator. A NUL letter would otherwise give position 8 and pass as
    // component 0 of a vector.
    if (letter == nullptr || property[dot + 1] == '\0')
        return false;
    // The first four letters mean a colour and the last four a vector, and the remainder by four
    // is the component. 'a' is at 3: colour, component 3. 'z' is at 6: vector, component 2.
    const int position = (int)(letter - kComponents);
    const int kind = position < 4 ? kMaterialPropertyColorComponent : kMaterialPropertyVectorComponent;
    const KorvaStr name = property.substr(0, dot);
    outputBinding.attribute = MakePropertyAttribute(kind, position % 4, Tintcraft::GenerateFastPropertyName28BitHash(name.c_str()));
    return true;
}

// Swaps the name hash for the interned index and keeps the top four bits, so that playback needs
// no hash lookup. The name is resolved only here: one interned later is not picked up until the
// curve is bound again.
int RendererMaterialAnimationBinding::BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const
{
    Tintcraft::FastPropertyName name;
    name.InitBy28BitHash(binding.attribute & kPropertyNameBits);
    bound.SetHandlerWord((binding.attribute & ~kPropertyNameBits) | ((uint32_t)name.index & kPropertyNameBits));
    return kMessageParamFloat;
}

// Writes go to the renderer's property block and leave its materials alone, so other renderers
// that share a material keep their look.
void RendererMaterialAnimationBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    Renderer& renderer = BoundRenderer(bound);
    const uint32_t attribute = (uint32_t)bound.GetHandlerWord();
    const Tintcraft::FastPropertyName name = BoundPropertyName(attribute);
    const int component = PropertyComponent(attribute);
    MaterialPropertyBlock& block = renderer.GetPropertyBlockRememberToUpdateHash();
    switch (PropertyKind(attribute))
    {
        case kMaterialPropertyFloat:
            block.ReplacePropertyFloat(name, value);
            break;
        case kMaterialPropertyVectorComponent:
            // Replaces one of four components and leaves the others, so the separate curves for x,
            // y, z and w build up one vector.
            block.ReplacePartialFloatProperty(name, value, 4, component);
            break;
        case kMaterialPropertyColorComponent:
            block.ReplacePartialFloatColorProperty(name, value, 4, component);
            break;
        default:
            break;
    }
    // The block was changed in place, so the hash must be recomputed after the write or it would
    // still describe the old values.
    renderer.ComputeCustomPropertiesHash();
}

// The block comes first, so a value written by SetFloatValue is read back whatever the materials
// hold. Then come the materials, and 0 when neither has the property.
float RendererMaterialAnimationBinding::GetFloatValue(const BoundCurve& bound) const
{
    const Renderer& renderer = BoundRenderer(bound);
    const uint32_t attribute = (uint32_t)bound.GetHandlerWord();
    float value = 0.0f;
    const MaterialPropertyBlock* block = renderer.GetCustomProperties();
    if (block != nullptr && ReadBlockValue(*block, attribute, value))
        return value;
    if (ReadMaterialValue(renderer, attribute, value))
        return value;
    return 0.0f;
}

// ---- sprites ----

bool SpriteRendererAnimationBinding::GenerateBinding(const KorvaStr& attribute, bool pptrCurve, GenericBinding& outputBinding) const
{
    if (!pptrCurve || attribute != "m_Sprite")
        return false;
    // There is just one sprite to address, so the attribute carries nothing and BindValue leaves
    // the handler word alone.
    outputBinding.attribute = 0;
    return true;
}

int SpriteRendererAnimationBinding::BindValue(Object&, const GenericBinding&, BoundCurve&) const
{
    return kSpriteClassID;
}

int SpriteRendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    // The unchecked cast relies on the binding being registered for the sprite renderer class.
    return static_cast<SpriteRenderer*>(bound.targetObject)->GetSprite().GetInstanceID();
}

void SpriteRendererAnimationBinding::SetPPtrValue(const BoundCurve& bound, int instanceID) const
{
    static_cast<SpriteRenderer*>(bound.targetObject)->SetSprite(PPtr<Sprite>(instanceID));
}

// ---- installation ----

namespace
{
// Takes the global pointer by reference so that it can fill it in. A second call finds it set and
// does nothing, which avoids a leak and a double registration.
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
    // The cache was given the bare pointer, so the binding has to leave it before the object is
    // deleted.
    GenericAnimationBindingCache::UnregisterIfInstalled(customType, binding);
    // The memory label must be the one used for the allocation in InstallRendererBinding.
    KORVA_DELETE(binding, kMemAnimation);
}
}

void InitializeRendererAnimationBindingInterface()
{
    // Both bindings serve the same class ID; the custom type tells them apart.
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
