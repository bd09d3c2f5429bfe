// SplatMaterials: shader choice with its "Diffuse" fallback, the pass materials' layer slots,
// tiling and alpha maps, and the base-map material.
#include "Runtime/Terrain/SplatMaterials.h"

#include <algorithm>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Tied to the four channels of an alpha map, the four names per array below, and the "SplatCount"
// value of "4" that GetMaterials looks for. None of these can change alone.
const int kLayersPerPass = 4;

struct SplatPropertyNames
{
    Tintcraft::FastPropertyName splat[4];
    Tintcraft::FastPropertyName normal[4];
    Tintcraft::FastPropertyName mainTex;
    Tintcraft::FastPropertyName control;
};

// Interned on first use; the names never change.
const SplatPropertyNames& GetSplatPropertyNames()
{
    // A function-local static runs the lambda once, even with several threads calling, and later
    // calls only return the reference.
    static const SplatPropertyNames names = [] {
        SplatPropertyNames n;
        const char* const splat[] = {"_Splat0", "_Splat1", "_Splat2", "_Splat3"};
        const char* const normal[] = {"_Normal0", "_Normal1", "_Normal2", "_Normal3"};
        for (int i = 0; i < 4; ++i)
        {
            n.splat[i].Init(splat[i]);
            n.normal[i].Init(normal[i]);
        }
        n.mainTex.Init("_MainTex");
        n.control.Init("_Control");
        return n;
    }();
    return names;
}

// Returns null when there is no script mapper, so callers must handle a missing shader.
Shader* FindShaderByName(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(KorvaStr(name)) : nullptr;
}

// Takes the pointer by reference and clears it, so that the null checks in GetMaterials and
// GetSplatBaseMaterial lead to a new material and not to a deleted one.
void DestroyMaterial(Korva::Material*& material)
{
    DestroySingleObject(material);
    material = nullptr;
}
}

SplatMaterials::SplatMaterials(PPtr<TerrainData> terrainData)
    : m_TerrainData(terrainData)
{
}

SplatMaterials::~SplatMaterials()
{
    Cleanup();
}

// Returns the object to its freshly constructed state. Pointers handed out earlier by GetMaterials
// or GetSplatBaseMaterial are dangling after this. Clearing m_ShadersLoaded makes the next call
// look the shaders up again, and the layer-limit message may appear once more.
void SplatMaterials::Cleanup()
{
    m_BaseMapShader = nullptr;
    m_Shaders[0] = nullptr;
    m_Shaders[1] = nullptr;
    for (Korva::Material*& material : m_AllocatedMaterials)
        DestroyMaterial(material);
    DestroyMaterial(m_BaseMaterial);
    m_CurrentTemplateMaterial = nullptr;
    m_ReportedTooManyLayers = false;
    m_ShadersLoaded = false;
}

// Fills the three shader pointers in order of preference: the template's shader and its
// dependencies, then the built-in names, then "Diffuse". Each step fills only what is still null,
// so a template without an add-pass dependency still gets the built-in one.
void SplatMaterials::LoadSplatShaders(Korva::Material* templateMaterial)
{
    // Once per reload: content without any terrain shader (not even "Diffuse") would otherwise
    // look them up and log on every frame.
    if (m_ShadersLoaded && templateMaterial == m_CurrentTemplateMaterial)
        return;
    // The assignment must follow Cleanup, which resets m_CurrentTemplateMaterial to null.
    // Materials made from the old template's shaders go with it.
    if (templateMaterial != m_CurrentTemplateMaterial)
    {
        Cleanup();
        m_CurrentTemplateMaterial = templateMaterial;
    }
    if (templateMaterial != nullptr)
    {
        if (Shader* shader = (Shader*)templateMaterial->GetShaderPPtr())
        {
            m_Shaders[0] = shader;
            m_Shaders[1] = shader->GetDependency("AddPassShader");
            m_BaseMapShader = shader->GetDependency("BaseMapShader");
        }
    }
    // The base-map shader goes straight to "Diffuse" without a message; only the two pass shaders
    // lead to the error below.
    if (m_BaseMapShader == nullptr)
        m_BaseMapShader = FindShaderByName("Diffuse");
    if (m_Shaders[0] == nullptr)
        m_Shaders[0] = FindShaderByName("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
    if (m_Shaders[1] == nullptr)
        m_Shaders[1] = FindShaderByName("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    bool replaced = false;
    // The error is logged whenever a pass shader had to be replaced, even if "Diffuse" was found.
    // If that is missing too, the pointer stays null and GetMaterials stops at that pass.
    for (Shader*& shader : m_Shaders)
    {
        if (shader == nullptr)
        {
            shader = FindShaderByName("Diffuse");
            replaced = true;
        }
    }
    if (replaced)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
    // Set even when a lookup failed, so the next attempt comes only after Cleanup or a change of
    // template.
    m_ShadersLoaded = true;
}

// Walks the layers in groups of four, creating a pass material when it is first needed and
// refreshing it on every call. It always returns the whole array, and only the first `count`
// entries may be drawn. The array and its materials stay owned by this object.
Korva::Material** SplatMaterials::GetMaterials(Korva::Material* templateMaterial, int& count)
{
    // Zeroed first, so each early return leaves a count that covers only finished passes.
    count = 0;
    TerrainData* terrainData = m_TerrainData;
    LoadSplatShaders(templateMaterial);
    if (terrainData == nullptr)
        return m_AllocatedMaterials;
    SplatDatabase& splats = terrainData->GetSplatDatabase();
    const SplatPropertyNames& names = GetSplatPropertyNames();
    const int layers = (int)splats.GetSplatPrototypes().size();
    // A terrain without layers still gets one pass; its control texture is null and SetupSplat
    // clears its slot.
    int drawn = std::max(1, layers);
    // The cap also keeps the pass index inside m_AllocatedMaterials: layer 127 is pass 31, the
    // last entry.
    if (drawn > kMaxSplatPasses * kLayersPerPass)
    {
        if (!m_ReportedTooManyLayers)
            ErrorStringObject(Format("The terrain has %d texture layers; only the first %d are drawn.", layers, kMaxSplatPasses * kLayersPerPass), terrainData);
        m_ReportedTooManyLayers = true;
        drawn = kMaxSplatPasses * kLayersPerPass;
    }
    // Layer 5, for example, is pass 1, slot 1, weighted by alpha map 1.
    for (int i = 0; i < drawn; ++i)
    {
        const int pass = i / kLayersPerPass;
        Korva::Material*& material = m_AllocatedMaterials[pass];
        // Work that concerns the whole material is done once, at the first layer of its pass.
        if (i == pass * kLayersPerPass)
        {
            if (material == nullptr)
            {
                // Without even "Diffuse" no pass can be drawn.
                Shader* shader = m_Shaders[pass == 0 ? 0 : 1];
                if (shader == nullptr)
                    return m_AllocatedMaterials;
                material = Korva::Material::CreateMaterial(*shader, TerrainData::kGeneratedObjectHideFlags);
                // Later passes blend over earlier ones, so each is queued one place further on:
                // pass 2 gets the shader's queue plus 2.
                material->SetCustomRenderQueue(material->GetActualRenderQueue() + pass);
            }
            // Copied before any texture is bound, so the base map, control map and layers set
            // below replace whatever the template holds in those slots.
            if (templateMaterial != nullptr)
                material->CopyPropertiesFromMaterial(*templateMaterial);
            if (material->HasProperty(names.mainTex))
                material->SetTexture(names.mainTex, splats.GetBasemap());
            // A shader not tagged for four splats cannot take layers, so the chain ends with this
            // one material, which shows the base map if it has a main texture.
            if (material->GetTag(KorvaStr("SplatCount"), false, KorvaStr("")) != KorvaStr("4"))
            {
                count = pass + 1;
                return m_AllocatedMaterials;
            }
        }
        material->SetTexture(names.control, layers > 0 ? splats.GetAlphaTexture(pass) : nullptr);
        SetupSplat(*material, i - pass * kLayersPerPass, i, true);
        count = pass + 1;
    }
    return m_AllocatedMaterials;
}

// Binds textures only where the shader has the property. Tiling and offset are set for the splat
// texture alone.
void SplatMaterials::SetupSplat(Korva::Material& material, int slot, int layer, bool withNormalMap)
{
    const SplatPropertyNames& names = GetSplatPropertyNames();
    // The mask keeps the index within the four names: slot 5 would use the names of slot 1.
    const Tintcraft::FastPropertyName splatName = names.splat[slot & 3];
    const Tintcraft::FastPropertyName normalName = names.normal[slot & 3];
    const bool hasSplat = material.HasProperty(splatName);
    const bool useNormal = withNormalMap && material.HasProperty(normalName);
    TerrainData* terrainData = m_TerrainData;
    const std::vector<SplatPrototype>* prototypes = terrainData != nullptr ? &terrainData->GetSplatDatabase().GetSplatPrototypes() : nullptr;
    // A layer that does not exist, or a destroyed terrain, falls through to the end, where the
    // slot is emptied so that a reused material does not keep an earlier texture.
    if (prototypes != nullptr && layer >= 0 && (size_t)layer < prototypes->size())
    {
        const Vector3f size = terrainData->GetHeightmap().GetSize();
        const SplatPrototype& prototype = (*prototypes)[(size_t)layer];
        // Scale is the number of repetitions across the terrain, with the tile's y running along
        // z. The offset becomes a fraction of a tile: on a 300 wide terrain with tile 7 and offset
        // 3, the scale is 42.86 and the offset 3 / 300 * 42.86 = 0.43, which is 3 / 7.
        const Vector2f scale(size.x / prototype.tileSize.x, size.z / prototype.tileSize.y);
        const Vector2f offset(prototype.tileOffset.x / size.x * scale.x, prototype.tileOffset.y / size.z * scale.y);
        if (hasSplat)
        {
            material.SetTexture(splatName, (Texture2D*)prototype.texture);
            material.SetTextureScale(splatName, scale);
            material.SetTextureOffset(splatName, offset);
        }
        if (useNormal)
            material.SetTexture(normalName, (Texture2D*)prototype.normalMap);
        return;
    }
    if (hasSplat)
        material.SetTexture(splatName, nullptr);
    if (useNormal)
        material.SetTexture(normalName, nullptr);
}

// Returns null when no base-map shader could be found, so callers must check. The material is kept
// between calls and stays owned by this object.
Korva::Material* SplatMaterials::GetSplatBaseMaterial(Korva::Material* templateMaterial)
{
    LoadSplatShaders(templateMaterial);
    TerrainData* terrainData = m_TerrainData;
    Texture2D* basemap = terrainData != nullptr ? terrainData->GetSplatDatabase().GetBasemap() : nullptr;
    const Tintcraft::FastPropertyName mainTex = GetSplatPropertyNames().mainTex;
    // A null main texture means that the base map it was bound to is gone; the material is dropped
    // and built again with the current one.
    if (m_BaseMaterial != nullptr && m_BaseMaterial->GetTexture(mainTex) == nullptr)
        DestroyMaterial(m_BaseMaterial);
    if (m_BaseMaterial == nullptr)
    {
        if (m_BaseMapShader == nullptr)
            return nullptr;
        m_BaseMaterial = Korva::Material::CreateMaterial(*m_BaseMapShader, TerrainData::kGeneratedObjectHideFlags);
        m_BaseMaterial->SetTexture(mainTex, basemap);
    }
    // The template is copied on each call, so changes to it show up. The base map has to be bound
    // again after the copy, which may have replaced the main texture.
    if (templateMaterial != nullptr)
    {
        m_BaseMaterial->CopyPropertiesFromMaterial(*templateMaterial);
        m_BaseMaterial->SetTexture(mainTex, basemap);
    }
    return m_BaseMaterial;
}
