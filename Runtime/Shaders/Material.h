// Korva::Material (class ID 21): the asset every renderer draws with: a shader, keyword names,
// an optional render queue of its own and stored property values. At run time it keeps a
// property sheet built from the shader's declared properties, the hashes the render loops batch
// and cache by, and per-pass caches of the display lists its passes were recorded into.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/KorvaPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class ChannelAssigns;
class ColorRGBAf;
class GfxDisplayList;
class Matrix4x4f;
class Shader;
class Texture;
class Vector2f;

namespace Tintcraft
{
class Pass;
class PropertySheet;
}

// One cached pass: what it returned and the keyword set (and, for normal passes, the fog mode)
// it was recorded under. The entry holds one reference of its recording.
struct CachedShaderPass
{
    GfxDisplayList* displayList;
    const ChannelAssigns* channelAssigns;
    ShaderKeywordSet keywords;
    int32_t fogMode;
};

// The caches of one subshader index of the material's shader.
struct CachedSubShader
{
    dynamic_array<CachedShaderPass> passes;
    CachedShaderPass shadowCaster = {};
    CachedShaderPass shadowCollector = {};
};

namespace Korva
{
class Material : public NamedObject
{
    REGISTER_DERIVED_CLASS(Material, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<KorvaStr, stl_allocator<KorvaStr, kMemShaderId> > KeywordNames;

    Material(MemLabelId label, ObjectCreationMode mode);
    ~Material() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    size_t GetRuntimeMemorySize() const override;

    // Keywords: a name occurs in the set once however often it is listed.
    void EnableKeyword(const KorvaStr& name);
    void DisableKeyword(const KorvaStr& name);
    void SetShaderKeywords(const KeywordNames& names);
    const KeywordNames& GetShaderKeywords() const { return m_ShaderKeywords; }
    ShaderKeywordSet GetShaderKeywordSet() const { return m_ShaderKeywordSet; }

    // Setters change the runtime sheet and, for names it already holds, the stored sheet; every
    // getter and setter builds the runtime sheet first when it is missing.
    void SetFloat(Tintcraft::FastPropertyName name, float value);
    // A gamma-space colour; it enters the runtime sheet in the active colour space.
    void SetColor(Tintcraft::FastPropertyName name, const ColorRGBAf& color);
    void SetColorIndexed(Tintcraft::FastPropertyName name, int component, float value);
    void SetMatrix(Tintcraft::FastPropertyName name, const Matrix4x4f& matrix);
    void SetTexture(Tintcraft::FastPropertyName name, Texture* texture);
    void SetTextureScale(Tintcraft::FastPropertyName name, const Vector2f& scale);
    void SetTextureOffset(Tintcraft::FastPropertyName name, const Vector2f& offset);
    // Components 0 and 1 are the scale, 2 and 3 the offset.
    void SetTextureScaleAndOffsetIndexed(Tintcraft::FastPropertyName name, int component, float value);
    void SetComputeBuffer(Tintcraft::FastPropertyName name, ComputeBufferID buffer);
    float GetFloat(Tintcraft::FastPropertyName name);
    ColorRGBAf GetColor(Tintcraft::FastPropertyName name);
    // The identity when the property is not a 16-float value.
    const Matrix4x4f& GetMatrix(Tintcraft::FastPropertyName name);
    // The stored texture of the name; null when none is stored or it cannot be loaded.
    Texture* GetTexture(Tintcraft::FastPropertyName name);
    Vector2f GetTextureScale(Tintcraft::FastPropertyName name);
    Vector2f GetTextureOffset(Tintcraft::FastPropertyName name);
    bool HasProperty(Tintcraft::FastPropertyName name);

    // The runtime sheet from the shader's declared properties and the stored values; stored
    // values of undeclared names stay stored, declared names missing from it join it.
    void BuildProperties();
    // Releases the runtime sheet; the next use builds it again.
    void ClearProperties();
    // Null only when no runtime shader can be had (no graphics device).
    const Tintcraft::PropertySheet* GetProperties();
    // For callers that change the runtime sheet directly: the cached passes are dropped.
    Tintcraft::PropertySheet* GetWritableProperties();
    // The other material's stored values and a copy of its runtime sheet; keywords, queue and
    // shader stay.
    void CopyPropertiesFromMaterial(Material& other);
    void UpdateHashes();
    void UpdateHashesOnPropertyChange(Tintcraft::FastPropertyName name);
    uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
    uint32_t GetShadowCollectorHash() const { return m_ShadowCollectorHash; }
    uint32_t GetStateKeyHash() const { return m_StateKeyHash; }
    const KorvaPropertySheet& GetSavedProperties() const { return m_SavedProperties; }

    // Never null: the default shader stands in for a missing one.
    Shader* GetShader() const;
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
    void SetShader(Shader* shader);
    int GetPassCount() const;
    int GetActualRenderQueue() const;
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    KorvaStr GetTag(const KorvaStr& tag, bool currentSubShaderOnly, const KorvaStr& defaultValue) const;
    int GetOwner() const { return m_Owner; }
    void ApplyMaterialPropertyDrawers() {}

    // Passes: the material's keywords join the global ones for the call, and where the device
    // records, a pass is recorded once and replayed until what it depends on changes. Indices
    // come from the same shader; the channels the draw binds with are returned.
    const ChannelAssigns* SetPass(int passIndex, int subShaderIndex = 0, bool allowRecording = true);
    const ChannelAssigns* SetPassWithShader(int passIndex, Shader& shader, int subShaderIndex);
    const ChannelAssigns* SetShadowCasterPass(int subShaderIndex);
    const ChannelAssigns* SetShadowCasterPassWithShader(Shader& shader, int subShaderIndex);
    const ChannelAssigns* SetShadowCollectorPass(int subShaderIndex);
    const ChannelAssigns* SetShadowCollectorPassWithShader(Shader& shader, int subShaderIndex);
    // Drops every recording; the cache arrays keep their sizes.
    void InvalidateDisplayLists();
    const std::vector<CachedSubShader, stl_allocator<CachedSubShader, kMemShaderId> >& GetCachedSubShaders() const { return m_CachedSubShaders; }

    // A property changed behind the material's back (a bound texture's UV scale or mip bias):
    // the cached passes are dropped before the next one.
    void SetPropertiesDirty() { m_PropertiesDirty = true; }
    bool ArePropertiesDirty() const { return m_PropertiesDirty; }

    // Created from code under the base-object label; the flag has no effect.
    static Material* CreateMaterial(const Material& source, int hideFlags, bool flag = false);
    static Material* CreateMaterial(Shader& shader, int hideFlags, bool flag = false);
    static Material* CreateMaterial(const char* shaderText, int hideFlags, bool flag = false);
    // A shared hidden material without a shader.
    static Material* GetDefault();
    // A shared hidden material on the "Diffuse" shader (the default shader when there is none).
    static Material* GetDefaultDiffuseMaterial();
    // The copy of the material that belongs to the owner, made on first request; a null
    // material means the default diffuse one.
    static Material* GetInstantiatedMaterial(Material* material, const Object* owner, bool allowInEditMode);

    // Every material drops its recordings; the device's passes are about to go away.
    static void InvalidateAllDisplayLists();

private:
    Shader* GetShaderWithoutDefault() const;
    void EnsureProperties();
    void ReleaseProperties();
    void BuildShaderKeywordSet();
    // The property changed: recordings are stale, and the hashes that read it follow.
    void PropertyChanged(Tintcraft::FastPropertyName name);
    CachedShaderPass& GetCachedPass(int subShaderIndex, int passIndex);
    CachedSubShader& GetCachedSubShader(int subShaderIndex);
    const ChannelAssigns* SetShadowPass(int subShaderIndex, bool caster);
    const ChannelAssigns* SetShadowPassWithShader(Shader& shader, int subShaderIndex, bool caster);

    PPtr<Shader> m_Shader;
    Tintcraft::PropertySheet* m_Properties = nullptr;
    bool m_PropertiesDirty = false;
    std::vector<CachedSubShader, stl_allocator<CachedSubShader, kMemShaderId> > m_CachedSubShaders;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_Owner = 0;
    KorvaPropertySheet m_SavedProperties;
    KeywordNames m_ShaderKeywords;
    ShaderKeywordSet m_ShaderKeywordSet;
    uint32_t m_ShadowCollectorHash = 0;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_StateKeyHash = 0;

    static Material* s_DefaultMaterial;
    // An instance ID: the shared material may be destroyed with everything else.
    static int s_DefaultDiffuseMaterial;
};

template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    TRANSFER(m_Shader);
    TRANSFER(m_ShaderKeywords);
    TRANSFER(m_CustomRenderQueue);
    TRANSFER(m_SavedProperties);
}
} // namespace Korva
