// The material's data: its keyword set, the runtime sheet built from the shader's declared
// properties and the stored values, the batching hashes, the property setters and getters, and
// the ways materials are created, shared and instantiated per owner.
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Korva
{
namespace
{
// Hidden in the hierarchy, not saved, not editable: the shared materials.
const int kMaterialHideAndDontSave = 13;

// Maps 0 to 3 onto r, g, b and a through a table of member addresses, so 2 gives b. There is no
// range check here: the caller has to reject other indices first, as SetColorIndexed does.
float& ColorComponent(ColorRGBAf& color, int component)
{
    float* const components[4] = { &color.r, &color.g, &color.b, &color.a };
    return *components[component];
}

// A missing pass reads nothing, so a true result also tells the caller that the pass pointer can
// be dereferenced. The binary search needs the pass's names sorted by ascending index.
bool PassReadsProperty(const Tintcraft::Pass* pass, Tintcraft::FastPropertyName name)
{
    return pass != nullptr && std::binary_search(pass->m_PropertyNames.names.begin(), pass->m_PropertyNames.names.end(), name.index);
}

// Stored values that are not finite would reach every pixel the material draws: a float or a
// colour leaves the sheet, which then takes the shader's default for it; a texture's placement
// becomes the untiled one.
void DropNonFiniteStoredProperties(const Material& material, KorvaPropertySheet& sheet)
{
    // The header has no increment because erase already returns the next entry. Only an entry that
    // is kept is stepped over; advancing after an erase as well would skip one.
    for (KorvaPropertySheet::FloatMap::iterator entry = sheet.m_Floats.begin(); entry != sheet.m_Floats.end();)
    {
        if (std::isfinite(entry->second))
        {
            ++entry;
            continue;
        }
        // The message reads the entry's name and value, so it has to be written before the erase
        // invalidates the iterator.
        LogStoredFieldError(material, Format("m_SavedProperties.m_Floats '%s'", entry->first.GetName()).c_str(), Format("is %g, not a finite number", entry->second), "the shader's default stands");
        entry = sheet.m_Floats.erase(entry);
    }
    for (KorvaPropertySheet::ColorMap::iterator entry = sheet.m_Colors.begin(); entry != sheet.m_Colors.end();)
    {
        if (IsFinite(entry->second))
        {
            ++entry;
            continue;
        }
        LogStoredFieldError(material, Format("m_SavedProperties.m_Colors '%s'", entry->first.GetName()).c_str(), "is not finite", "the shader's default stands");
        entry = sheet.m_Colors.erase(entry);
    }
    // Unlike floats and colours, the entry stays, because it also holds the texture. One bad
    // number in either vector resets both scale and offset.
    for (KorvaPropertySheet::TexEnvMap::value_type& entry : sheet.m_TexEnvs)
    {
        KorvaTexEnv& texEnv = entry.second;
        if (IsFinite(texEnv.m_Scale) && IsFinite(texEnv.m_Offset))
            continue;
        LogStoredFieldError(material, Format("m_SavedProperties.m_TexEnvs '%s'", entry.first.GetName()).c_str(), "has a scale or offset that is not finite", "they are (1, 1) and (0, 0)");
        texEnv.m_Scale = Vector2f(1.0f, 1.0f);
        texEnv.m_Offset = Vector2f(0.0f, 0.0f);
    }
}
}

// A plain pointer, valid because the destructor clears it when that material dies.
Material* Material::s_DefaultMaterial = nullptr;
// Held as an instance ID rather than a pointer, so GetDefaultDiffuseMaterial looks the object up
// again on each call and makes a new one if the lookup fails.
int Material::s_DefaultDiffuseMaterial = 0;

Material::Material(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

Material::~Material()
{
    ReleaseProperties();
    InvalidateDisplayLists();
    if (s_DefaultMaterial == this)
        s_DefaultMaterial = nullptr;
}

// Order matters here: bad stored values go first, since BuildProperties copies what is stored into
// the sheet, and the keyword set comes before the sheet, since the hashes computed at the end of
// the build take it as input.
void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if ((mode & kAwakeLoadedFromDisk) != 0)
        DropNonFiniteStoredProperties(*this, m_SavedProperties);
    BuildShaderKeywordSet();
    ReleaseProperties();
    // ReleaseProperties returns early when there is no sheet and then leaves the flag alone, so it
    // is set here for that case too.
    m_PropertiesDirty = true;
    BuildProperties();
}

void Material::Reset()
{
    Super::Reset();
    // Negative means no override: GetActualRenderQueue then uses the shader's queue.
    m_CustomRenderQueue = -1;
    ReleaseProperties();
    m_PropertiesDirty = true;
    // Must happen before BuildProperties, which would otherwise copy the old values into the new
    // sheet.
    m_SavedProperties.Clear();
    BuildShaderKeywordSet();
    BuildProperties();
}

// Reports the sheet only if one exists; asking for the size does not build it.
size_t Material::GetRuntimeMemorySize() const
{
    return sizeof(Material) + (m_Properties != nullptr ? (size_t)m_Properties->GetMemoryUsage() : 0);
}

// The list of names is the source and the set is derived from it. Rebuilding from scratch means a
// removed name needs no handling of its own. Call it after a change to the list and before
// UpdateHashes, which reads the set.
void Material::BuildShaderKeywordSet()
{
    m_ShaderKeywordSet.Reset();
    for (const KorvaStr& name : m_ShaderKeywords)
        m_ShaderKeywordSet.Enable(keywords::Create(name));
}

void Material::EnableKeyword(const KorvaStr& name)
{
    // A name that is already listed changes nothing, so no second entry is added and the hashes
    // are not recomputed.
    if (std::find(m_ShaderKeywords.begin(), m_ShaderKeywords.end(), name) != m_ShaderKeywords.end())
        return;
    m_ShaderKeywords.push_back(name);
    BuildShaderKeywordSet();
    // Keywords feed the pass hashes but not the sheet's values, so rehashing is enough and the
    // sheet is kept.
    UpdateHashes();
}

void Material::DisableKeyword(const KorvaStr& name)
{
    const KeywordNames::iterator found = std::find(m_ShaderKeywords.begin(), m_ShaderKeywords.end(), name);
    if (found == m_ShaderKeywords.end())
        return;
    m_ShaderKeywords.erase(found);
    BuildShaderKeywordSet();
    UpdateHashes();
}

void Material::SetShaderKeywords(const KeywordNames& names)
{
    m_ShaderKeywords = names;
    BuildShaderKeywordSet();
    UpdateHashes();
}

// May return null. The hashes and tags use this one, so a material with no shader does not take on
// those of the default shader.
Shader* Material::GetShaderWithoutDefault() const
{
    return m_Shader;
}

// Used where something must be drawable: a material with no shader gets its sheet, pass count and
// queue from the default shader.
Shader* Material::GetShader() const
{
    Shader* shader = m_Shader;
    return shader != nullptr ? shader : Shader::GetDefault();
}

void Material::ReleaseProperties()
{
    if (m_Properties == nullptr)
        return;
    // The link back is cut before the reference is given up, so the sheet does not keep pointing
    // at this material if it outlives the call.
    m_Properties->SetOwnerMaterial(nullptr);
    m_Properties->Release();
    m_Properties = nullptr;
    // Recordings point at the released sheet's values: none of them may be replayed again.
    m_PropertiesDirty = true;
}

// Builds the sheet on first use. It can still be null afterwards, when the shader has no runtime
// shader or makes no sheet, which is why callers test m_Properties after this call.
void Material::EnsureProperties()
{
    if (m_Properties == nullptr)
        BuildProperties();
}

// Replaces the sheet: the shader makes a new one, the stored values are completed with the
// shader's declared defaults and then copied over it, and the hashes follow from the result. A
// value that was set only on the old sheet, such as a matrix or a compute buffer, is not carried
// over.
void Material::BuildProperties()
{
    // The sheet is the shader library's, whichever object is being read or made.
    const bool pushed = push_allocation_root(nullptr, true);
    ReleaseProperties();
    Shader* shader = GetShader();
    Tintcraft::IntShader* runtimeShader = shader != nullptr ? shader->GetShader() : nullptr;
    if (runtimeShader != nullptr)
        m_Properties = shader->MakeProperties();
    if (m_Properties != nullptr)
    {
        m_Properties->SetOwnerMaterial(this);
        // Comes before the copy so that declared properties without a stored value have an entry.
        // The setters rely on it too: they update stored entries they find and do not add new
        // ones.
        if (runtimeShader->m_DefaultProperties != nullptr)
            m_SavedProperties.AddNewTintcraftProps(*runtimeShader->m_DefaultProperties);
        m_SavedProperties.AssignDefinedPropertiesTo(*m_Properties);
        UpdateHashes();
    }
    // Popped only if the push took effect, to keep the allocation root stack balanced.
    if (pushed)
        pop_allocation_root();
}

// Drops the sheet but keeps the stored values, from which the next access builds a new one.
void Material::ClearProperties()
{
    ReleaseProperties();
    m_PropertiesDirty = true;
}

const Tintcraft::PropertySheet* Material::GetProperties()
{
    EnsureProperties();
    return m_Properties;
}

// The caller writes to the sheet directly, past the setters, so the material is marked changed in
// advance. The hashes are not recomputed here.
Tintcraft::PropertySheet* Material::GetWritableProperties()
{
    EnsureProperties();
    m_PropertiesDirty = true;
    return m_Properties;
}

// Takes over the other material's stored values and a copy of its sheet; the shader, the keywords
// and the custom queue stay as they are. The source is not const because its sheet may have to be
// built first.
void Material::CopyPropertiesFromMaterial(Material& other)
{
    // Without this, a self-copy would release the very sheet it is about to duplicate.
    if (&other == this)
        return;
    m_SavedProperties.m_TexEnvs = other.m_SavedProperties.m_TexEnvs;
    m_SavedProperties.m_Floats = other.m_SavedProperties.m_Floats;
    m_SavedProperties.m_Colors = other.m_SavedProperties.m_Colors;
    ReleaseProperties();
    other.EnsureProperties();
    if (other.m_Properties != nullptr)
    {
        const bool pushed = push_allocation_root(this, false);
        // Copying the sheet rather than rebuilding it also brings across values that have no
        // stored entry, such as matrices.
        m_Properties = KORVA_NEW(Tintcraft::PropertySheet, kMemShader)(*other.m_Properties);
        if (pushed)
            pop_allocation_root();
        m_Properties->SetOwnerMaterial(this);
    }
    m_PropertiesDirty = true;
    // The hashes depend on this material's own shader and keywords, so the other material's cannot
    // be reused.
    UpdateHashes();
}

// Recomputes the three batching hashes from the shader, the keyword set and the sheet. They are
// zeroed first, so a material without its own shader or without a sheet ends at 0, as does the
// hash of a pass the shader does not have.
void Material::UpdateHashes()
{
    m_ShadowCasterHash = 0;
    m_ShadowCollectorHash = 0;
    m_StateKeyHash = 0;
    Shader* shader = GetShaderWithoutDefault();
    Tintcraft::IntShader* runtimeShader = shader != nullptr && m_Properties != nullptr ? shader->GetShader() : nullptr;
    if (runtimeShader == nullptr)
        return;
    if (Tintcraft::Pass* caster = shader->GetShadowCasterPass())
        m_ShadowCasterHash = caster->ComputePassValuesHash(m_ShaderKeywordSet, m_Properties);
    if (Tintcraft::Pass* collector = shader->GetShadowCollectorPass())
        m_ShadowCollectorHash = collector->ComputePassValuesHash(m_ShaderKeywordSet, m_Properties);
    m_StateKeyHash = Tintcraft::ComputeStateBlockValuesHash(runtimeShader->m_StateBlockProps, m_Properties);
    // The state blocks are looked up by this key, so they are created as soon as it is known, from
    // the same sheet values that were hashed.
    runtimeShader->CreateStateBlocksForKey(m_StateKeyHash, m_Properties);
}

// The cheaper form of UpdateHashes for a single property: a hash is recomputed only if its pass or
// the state block reads that property. If no runtime shader or sheet is available, the hashes are
// left alone rather than zeroed.
void Material::UpdateHashesOnPropertyChange(Tintcraft::FastPropertyName name)
{
    Shader* shader = GetShaderWithoutDefault();
    Tintcraft::IntShader* runtimeShader = shader != nullptr && m_Properties != nullptr ? shader->GetShader() : nullptr;
    if (runtimeShader == nullptr)
        return;
    Tintcraft::Pass* caster = shader->GetShadowCasterPass();
    if (PassReadsProperty(caster, name))
        m_ShadowCasterHash = caster->ComputePassValuesHash(m_ShaderKeywordSet, m_Properties);
    Tintcraft::Pass* collector = shader->GetShadowCollectorPass();
    if (PassReadsProperty(collector, name))
        m_ShadowCollectorHash = collector->ComputePassValuesHash(m_ShaderKeywordSet, m_Properties);
    const dynamic_array<int32_t>& stateProps = runtimeShader->m_StateBlockProps;
    // A linear search, so unlike the pass names this list needs no particular order.
    if (std::find(stateProps.begin(), stateProps.end(), name.index) != stateProps.end())
    {
        m_StateKeyHash = Tintcraft::ComputeStateBlockValuesHash(stateProps, m_Properties);
        runtimeShader->CreateStateBlocksForKey(m_StateKeyHash, m_Properties);
    }
}

// Setters call this last: the hashes are computed from the sheet, so the new value must already be
// there.
void Material::PropertyChanged(Tintcraft::FastPropertyName name)
{
    m_PropertiesDirty = true;
    UpdateHashesOnPropertyChange(name);
}

// The pattern most setters follow. The sheet is ensured first, because building it also fills in
// the stored entries. The stored value is then updated if the name has one, so it survives a
// rebuild, and the sheet is updated for drawing. A name without a stored entry lives only in the
// sheet and is gone once that is rebuilt.
void Material::SetFloat(Tintcraft::FastPropertyName name, float value)
{
    EnsureProperties();
    const KorvaPropertySheet::FloatMap::iterator stored = m_SavedProperties.m_Floats.find(name);
    if (stored != m_SavedProperties.m_Floats.end())
        stored->second = value;
    if (m_Properties != nullptr)
        m_Properties->SetFloat(name, value);
    PropertyChanged(name);
}

// The stored colour stays as given, while the sheet gets it in the active colour space if the
// property is tagged as a colour. In linear space a grey of 0.5 is stored as 0.5 but reaches the
// sheet as about 0.21. Untagged vectors go through unchanged.
void Material::SetColor(Tintcraft::FastPropertyName name, const ColorRGBAf& color)
{
    EnsureProperties();
    const KorvaPropertySheet::ColorMap::iterator stored = m_SavedProperties.m_Colors.find(name);
    if (stored != m_SavedProperties.m_Colors.end())
        stored->second = color;
    if (m_Properties != nullptr)
    {
        const ColorRGBAf active = m_Properties->GetColorTag(name) ? GammaToActiveColorSpace(color) : color;
        m_Properties->SetVector(name, active.r, active.g, active.b, active.a);
    }
    PropertyChanged(name);
}

void Material::SetColorIndexed(Tintcraft::FastPropertyName name, int component, float value)
{
    // Checked before anything is touched, since ColorComponent indexes a table of four with this
    // number.
    if (component < 0 || component > 3)
    {
        ErrorStringObject(Format("Material '%s': colour component %d of property '%s' does not exist", GetName(), component, name.GetName()), this);
        return;
    }
    EnsureProperties();
    const KorvaPropertySheet::ColorMap::iterator stored = m_SavedProperties.m_Colors.find(name);
    if (stored != m_SavedProperties.m_Colors.end())
        ColorComponent(stored->second, component) = value;
    if (m_Properties != nullptr)
    {
        // Any component goes through the curve, alpha included.
        const bool convert = m_Properties->GetColorTag(name) && GetActiveColorSpace() == kLinearColorSpace;
        m_Properties->SetVectorIndexed(name, component, convert ? GammaToLinearSpace(value) : value);
    }
    PropertyChanged(name);
}

// Matrices have no stored counterpart: the 16 floats go to the sheet only. GetMatrix expects that
// same count.
void Material::SetMatrix(Tintcraft::FastPropertyName name, const Matrix4x4f& matrix)
{
    EnsureProperties();
    if (m_Properties != nullptr)
        m_Properties->SetValueProp(name, 16, matrix.GetPtr());
    PropertyChanged(name);
}

// The stored entry matters for reading as well, since GetTexture answers from it and not from the
// sheet.
void Material::SetTexture(Tintcraft::FastPropertyName name, Texture* texture)
{
    EnsureProperties();
    const KorvaPropertySheet::TexEnvMap::iterator stored = m_SavedProperties.m_TexEnvs.find(name);
    if (stored != m_SavedProperties.m_TexEnvs.end())
        stored->second.m_Texture = texture;
    if (m_Properties != nullptr)
        m_Properties->SetTexture(name, texture);
    PropertyChanged(name);
}

void Material::SetTextureScale(Tintcraft::FastPropertyName name, const Vector2f& scale)
{
    EnsureProperties();
    const KorvaPropertySheet::TexEnvMap::iterator stored = m_SavedProperties.m_TexEnvs.find(name);
    if (stored != m_SavedProperties.m_TexEnvs.end())
        stored->second.m_Scale = scale;
    if (m_Properties != nullptr)
        m_Properties->SetTextureScale(name, scale.x, scale.y);
    PropertyChanged(name);
}

void Material::SetTextureOffset(Tintcraft::FastPropertyName name, const Vector2f& offset)
{
    EnsureProperties();
    const KorvaPropertySheet::TexEnvMap::iterator stored = m_SavedProperties.m_TexEnvs.find(name);
    if (stored != m_SavedProperties.m_TexEnvs.end())
        stored->second.m_Offset = offset;
    if (m_Properties != nullptr)
        m_Properties->SetTextureOffset(name, offset.x, offset.y);
    PropertyChanged(name);
}

// Components 0 and 1 are the scale's x and y, 2 and 3 the offset's x and y. For 3, the test below
// 2 fails and picks the offset, and the odd index picks y.
void Material::SetTextureScaleAndOffsetIndexed(Tintcraft::FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
    {
        ErrorStringObject(Format("Material '%s': tiling component %d of property '%s' does not exist", GetName(), component, name.GetName()), this);
        return;
    }
    EnsureProperties();
    const KorvaPropertySheet::TexEnvMap::iterator stored = m_SavedProperties.m_TexEnvs.find(name);
    if (stored != m_SavedProperties.m_TexEnvs.end())
    {
        Vector2f& placement = component < 2 ? stored->second.m_Scale : stored->second.m_Offset;
        (component % 2 == 0 ? placement.x : placement.y) = value;
    }
    if (m_Properties != nullptr)
        m_Properties->SetTextureScaleAndOffsetIndexed(name, component, value);
    PropertyChanged(name);
}

void Material::SetComputeBuffer(Tintcraft::FastPropertyName name, ComputeBufferID buffer)
{
    EnsureProperties();
    if (m_Properties != nullptr)
        m_Properties->SetComputeBuffer(name, buffer);
    // Only marks the material as changed. The hashes are not recomputed for a buffer, so
    // PropertyChanged is not used.
    m_PropertiesDirty = true;
}

// Reads the sheet, so it also finds values that have no stored entry. An unknown name gives 0. Not
// const, because the first read may build the sheet.
float Material::GetFloat(Tintcraft::FastPropertyName name)
{
    EnsureProperties();
    const float* value = m_Properties != nullptr ? m_Properties->FindFloat(name) : nullptr;
    return value != nullptr ? *value : 0.0f;
}

// Reverses the conversion SetColor made, so callers get gamma values back whichever colour space
// is active. An unknown name gives transparent black.
ColorRGBAf Material::GetColor(Tintcraft::FastPropertyName name)
{
    EnsureProperties();
    const Vector4f* value = m_Properties != nullptr ? m_Properties->FindVector(name) : nullptr;
    if (value == nullptr)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    const ColorRGBAf color(value->x, value->y, value->z, value->w);
    return m_Properties->GetColorTag(name) ? ActiveToGammaColorSpace(color) : color;
}

// The reference points into the sheet's own storage, so it must not be kept across anything that
// releases the sheet, such as SetShader. A missing value, or one that is not exactly 16 floats,
// gives the shared identity matrix.
const Matrix4x4f& Material::GetMatrix(Tintcraft::FastPropertyName name)
{
    EnsureProperties();
    int count = 0;
    const float* values = m_Properties != nullptr ? m_Properties->GetValueProp(name, &count) : nullptr;
    if (values == nullptr || count != 16)
        return Matrix4x4f::identity;
    return *reinterpret_cast<const Matrix4x4f*>(values);
}

Texture* Material::GetTexture(Tintcraft::FastPropertyName name)
{
    EnsureProperties();
    const KorvaPropertySheet::TexEnvMap::const_iterator stored = m_SavedProperties.m_TexEnvs.find(name);
    if (stored == m_SavedProperties.m_TexEnvs.end())
        return nullptr;
    return stored->second.m_Texture;
}

// The sheet's value comes first, then the stored one, and an unknown name counts as untiled, (1,
// 1). GetTextureOffset uses the same order and ends at (0, 0).
Vector2f Material::GetTextureScale(Tintcraft::FastPropertyName name)
{
    EnsureProperties();
    if (const Tintcraft::TexEnv* texEnv = m_Properties != nullptr ? m_Properties->GetTexEnv(name) : nullptr)
        return Vector2f(texEnv->GetScaleX(), texEnv->GetScaleY());
    const KorvaPropertySheet::TexEnvMap::const_iterator stored = m_SavedProperties.m_TexEnvs.find(name);
    return stored != m_SavedProperties.m_TexEnvs.end() ? stored->second.m_Scale : Vector2f(1.0f, 1.0f);
}

Vector2f Material::GetTextureOffset(Tintcraft::FastPropertyName name)
{
    EnsureProperties();
    if (const Tintcraft::TexEnv* texEnv = m_Properties != nullptr ? m_Properties->GetTexEnv(name) : nullptr)
        return Vector2f(texEnv->GetOffsetX(), texEnv->GetOffsetY());
    const KorvaPropertySheet::TexEnvMap::const_iterator stored = m_SavedProperties.m_TexEnvs.find(name);
    return stored != m_SavedProperties.m_TexEnvs.end() ? stored->second.m_Offset : Vector2f(0.0f, 0.0f);
}

bool Material::HasProperty(Tintcraft::FastPropertyName name)
{
    EnsureProperties();
    return m_Properties != nullptr && m_Properties->HasProperty(name);
}

// The stored values are kept across the change, so a property that both shaders declare under the
// same name keeps its value in the new sheet. Existing recordings were made for the old shader and
// are dropped.
void Material::SetShader(Shader* shader)
{
    m_Shader = shader;
    if (shader == nullptr)
        return;
    BuildProperties();
    InvalidateDisplayLists();
}

int Material::GetPassCount() const
{
    Shader* shader = GetShader();
    Tintcraft::IntShader* runtimeShader = shader != nullptr ? shader->GetShader() : nullptr;
    // The count is tested first because the active sub-shader is taken by reference and there has
    // to be one.
    if (runtimeShader == nullptr || runtimeShader->GetSubShaderCount() == 0)
        return 0;
    return runtimeShader->GetActiveSubShader().m_PassCount;
}

int Material::GetActualRenderQueue() const
{
    // Zero is a valid override; only negative values fall through to the shader's queue, or to
    // 2000 when there is no runtime shader.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Shader* shader = GetShader();
    Tintcraft::IntShader* runtimeShader = shader != nullptr ? shader->GetShader() : nullptr;
    return runtimeShader != nullptr ? runtimeShader->m_RenderQueue : 2000;
}

KorvaStr Material::GetTag(const KorvaStr& tag, bool currentSubShaderOnly, const KorvaStr& defaultValue) const
{
    Shader* shader = GetShaderWithoutDefault();
    Tintcraft::IntShader* runtimeShader = shader != nullptr ? shader->GetShader() : nullptr;
    if (runtimeShader == nullptr)
        return defaultValue;
    const int value = runtimeShader->GetTag(Tintcraft::GetShaderTagID(tag), currentSubShaderOnly);
    // -1 is the runtime shader's answer for a tag it does not have.
    return value != -1 ? Tintcraft::GetShaderTagName(value) : defaultValue;
}

Material* Material::CreateMaterial(Shader& shader, int hideFlags, bool)
{
    Material* material = CreateObjectFromCode<Material>(kAwakeCreatedOrInstantiated, MemLabelId(kMemBaseObjectId));
    material->SetHideFlags(hideFlags);
    material->SetName(shader.GetName());
    material->m_Shader = &shader;
    // The object was first made without this shader, so its sheet has to be rebuilt now that the
    // pointer is set.
    material->BuildProperties();
    return material;
}

// The source's sheet is not duplicated, unlike in GetInstantiatedMaterial: the new material builds
// its own from the shader and the stored values.
Material* Material::CreateMaterial(const Material& source, int hideFlags, bool)
{
    Material* material = CreateObjectFromCode<Material>(kAwakeCreatedOrInstantiated, MemLabelId(kMemBaseObjectId));
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->m_SavedProperties.AddNewSerializedProps(source.m_SavedProperties);
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterial(const char* shaderText, int hideFlags, bool flag)
{
    const MemLabelId label(kMemBaseObjectId);
    // This leaves the shader pushed as allocation root, so what it allocates while taking in its
    // text and waking is counted under it. The pop has to come before the material is made, or the
    // material would be counted there too.
    Shader* shader = KORVA_NEW_AS_ROOT_NO_POP(Shader, label)(label, kCreateOnMainThread);
    Object::AllocateAndAssignInstanceID(shader);
    shader->Reset();
    shader->SetHideFlags(hideFlags);
    // The text has to be in place before AwakeFromLoad runs on it.
    shader->SetScript(KorvaStr(shaderText != nullptr ? shaderText : ""));
    shader->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    pop_allocation_root();
    return CreateMaterial(*shader, hideFlags, flag);
}

// Made once and shared. No shader is assigned, so GetShader supplies the default one whenever it
// is asked.
Material* Material::GetDefault()
{
    if (s_DefaultMaterial != nullptr)
        return s_DefaultMaterial;
    s_DefaultMaterial = CreateObjectFromCode<Material>(kAwakeCreatedOrInstantiated, MemLabelId(kMemBaseObjectId));
    s_DefaultMaterial->SetHideFlags(kMaterialHideAndDontSave);
    return s_DefaultMaterial;
}

Material* Material::GetDefaultDiffuseMaterial()
{
    if (Material* existing = dynamic_instanceID_cast<Material*>(s_DefaultDiffuseMaterial))
        return existing;
    ScriptMapper* registry = GetScriptMapperPtr();
    // The lookup by name can fail, either for lack of a registry or of such a shader; the default
    // shader then takes its place.
    Shader* shader = registry != nullptr ? registry->FindShader(KorvaStr("Diffuse")) : nullptr;
    if (shader == nullptr)
        shader = Shader::GetDefault();
    Material* material = CreateMaterial(*shader, kMaterialHideAndDontSave, false);
    s_DefaultDiffuseMaterial = material->GetInstanceID();
    return material;
}

// Gives an owner its own copy of a material. With owner ID 42, a material whose m_Owner is 7 is
// copied and the copy marked 42; passing that copy back for the same owner returns it unchanged.
// The caller therefore has to keep the result, or each call makes another copy. A null material
// starts from the shared diffuse one.
Material* Material::GetInstantiatedMaterial(Material* material, const Object* owner, bool allowInEditMode)
{
    if (material == nullptr)
        material = GetDefaultDiffuseMaterial();
    // No owner counts as ID 0, so a material whose m_Owner is 0 is then returned without copying.
    const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    if (material->m_Owner == ownerID)
        return material;
    // Only reports: the copy is still made and returned.
    if (!allowInEditMode && !IsWorldPlaying())
        ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak materials into the scene. You most likely want to use renderer.sharedMaterial instead.", owner);

    // A procedural material is cloned through its own class, because a plain Material would lose
    // the derived type.
    Material* copy = material->GetClassID() == kProceduralMaterialClassID
        ? static_cast<ProceduralMaterial*>(material)->Clone()
        : CreateObjectFromCode<Material>(kAwakeCreatedOrInstantiated, MemLabelId(kMemBaseObjectId));
    copy->SetName((KorvaStr(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_Owner = ownerID;
    // Drops the sheet the copy got when it was created, before the source's one takes its place.
    copy->ReleaseProperties();
    // A source without a runtime sheet leaves the copy without one: it is built from the copied
    // shader and stored values on first use, not from the default shader the copy was made with.
    if (material->m_Properties != nullptr)
    {
        const bool pushed = push_allocation_root(copy, false);
        copy->m_Properties = KORVA_NEW(Tintcraft::PropertySheet, kMemShader)(*material->m_Properties);
        if (pushed)
            pop_allocation_root();
        copy->m_Properties->SetOwnerMaterial(copy);
    }
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    copy->m_SavedProperties.m_TexEnvs = material->m_SavedProperties.m_TexEnvs;
    copy->m_SavedProperties.m_Floats = material->m_SavedProperties.m_Floats;
    copy->m_SavedProperties.m_Colors = material->m_SavedProperties.m_Colors;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    copy->m_ShaderKeywordSet = material->m_ShaderKeywordSet;
    // The hashes can be copied instead of computed, since the shader, keywords and values they are
    // derived from have just been copied too.
    copy->m_ShadowCasterHash = material->m_ShadowCasterHash;
    copy->m_ShadowCollectorHash = material->m_ShadowCollectorHash;
    copy->m_StateKeyHash = material->m_StateKeyHash;
    return copy;
}

void Material::InvalidateAllDisplayLists()
{
    dynamic_array<Object*, alignof(Object*)> materials(kMemTempAlloc);
    Object::FindObjectsOfType(kMaterialClassID, &materials, false);
    // The cast relies on the search having been made by the material class ID.
    for (Object* material : materials)
        static_cast<Material*>(material)->InvalidateDisplayLists();
}

IMPLEMENT_CLASS(Material)
IMPLEMENT_OBJECT_SERIALIZE(Material)
} // namespace Korva

void RegisterClass_Material()
{
    // Only hands over the address of RegisterClass; it is not called here.
    RegisterInitializeClassCallback(kMaterialClassID, &Korva::Material::RegisterClass, nullptr, nullptr, nullptr);
}
