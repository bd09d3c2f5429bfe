// SplatMaterials: the materials one terrain renderer draws its texture layers with: a chain of
// pass materials, each blending four layers under one alpha map, and the base-map material for
// distant patches. A template material's shader, when given, decides the passes.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"

class Shader;
class TerrainData;
namespace Korva
{
class Material;
}

class SplatMaterials
{
public:
    // Four layers per pass: at most 128 layers are drawn.
    static const int kMaxSplatPasses = 32;

    explicit SplatMaterials(PPtr<TerrainData> terrainData);
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    // Forgets the shaders and the template and destroys every generated material.
    void Cleanup();
    // Chooses the shaders for the template (or the built-in ones); a change of template drops
    // everything first.
    void LoadSplatShaders(Korva::Material* templateMaterial);
    // The pass materials; the first `count` are set up for this frame.
    Korva::Material** GetMaterials(Korva::Material* templateMaterial, int& count);
    Korva::Material* GetSplatBaseMaterial(Korva::Material* templateMaterial);
    // Binds layer `layer` (or none past the layers) to slot 0 to 3 of a pass material.
    void SetupSplat(Korva::Material& material, int slot, int layer, bool withNormalMap);

    Shader* GetBaseMapShader() const { return m_BaseMapShader; }
    Shader* GetFirstPassShader() const { return m_Shaders[0]; }
    Shader* GetAddPassShader() const { return m_Shaders[1]; }

private:
    PPtr<TerrainData> m_TerrainData;
    Shader* m_BaseMapShader = nullptr;
    Shader* m_Shaders[2] = {};
    Korva::Material* m_AllocatedMaterials[kMaxSplatPasses] = {};
    Korva::Material* m_BaseMaterial = nullptr;
    Korva::Material* m_CurrentTemplateMaterial = nullptr;
    // Layers past 128 are reported once per shader reload.
    bool m_ReportedTooManyLayers = false;
    bool m_ShadersLoaded = false;
};
