// Replacement drawing: per visible renderer and material slot, the matching replacement
// subshader's passes in order, each object with its own matrix.
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"

void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, Shader* shader, const KorvaStr& tag)
{
    Tintcraft::IntShader* replacement = shader != nullptr ? shader->GetShader() : nullptr;
    if (replacement == nullptr)
        return;
    const bool tagSet = !tag.empty();
    const int tagID = tagSet ? Tintcraft::GetShaderTagID(tag) : 0;
    for (const VisibleNode& node : nodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr)
            continue;
        for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
        {
            Korva::Material* material = renderer->GetMaterial(slot);
            int subShaderIndex = 0;
            if (tagSet)
            {
                Shader* own = material != nullptr ? material->GetShader() : nullptr;
                Tintcraft::IntShader* ownRuntime = own != nullptr ? own->GetShader() : nullptr;
                const int value = ownRuntime != nullptr ? ownRuntime->GetTag(tagID, true) : -1;
                subShaderIndex = value >= 0 ? shader->GetSubShaderWithTagValue(tagID, value) : -1;
                if (subShaderIndex < 0)
                    continue;
            }
            const int passCount = replacement->GetSubShader(subShaderIndex).GetValidPassCount();
            const TransformInfo& info = renderer->GetTransformInfo();
            for (int pass = 0; pass < passCount; ++pass)
            {
                const ChannelAssigns* channels = shader->SetPass(subShaderIndex, pass, 0, material != nullptr ? material->GetProperties() : nullptr);
                if (channels == nullptr)
                    continue;
                SetupObjectMatrix(info.worldMatrix, info.transformType);
                renderer->Render(renderer->GetSubsetIndex(slot), *channels);
            }
        }
    }
}
