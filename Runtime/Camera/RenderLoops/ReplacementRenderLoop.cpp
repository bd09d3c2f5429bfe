// Replacement drawing: the records of a render loop list or of visible nodes, one per material
// slot with a matching replacement subshader, sorted and drawn pass by pass.
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{
// The current camera's view, identity without one.
Matrix4x4f CurrentWorldToCamera()
{
    // The current camera is looked up by instance ID, so this is null both when no camera was set
    // and when the one set has since been destroyed.
    const Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    return camera != nullptr ? camera->GetWorldToCameraMatrix() : Matrix4x4f::identity;
}

// The third row of the view matrix applied to (p, 1); x and y are not needed for sorting. View
// space looks down negative z, so a point 5 units ahead gives -5 and one 20 ahead gives -20: the
// nearer has the larger value.
float ViewSpaceZ(const Matrix4x4f& view, const Vector3f& p)
{
    return view.Get(2, 0) * p.x + view.Get(2, 1) * p.y + view.Get(2, 2) * p.z + view.Get(2, 3);
}
}

bool ROSorterReplacement::operator()(uint32_t indexA, uint32_t indexB) const
{
    const RODataReplacement& a = records[indexA];
    const RODataReplacement& b = records[indexB];
    if (a.sortingLayer != b.sortingLayer)
        return a.sortingLayer < b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder)
        return a.sortingOrder < b.sortingOrder;
    if (a.subShaderIndex != b.subShaderIndex)
        return a.subShaderIndex < b.subShaderIndex;
    // A plain float comparison would break the strict weak ordering std::sort relies on as soon as
    // one distance is NaN.
    const int byDistance = CompareSortDistance(a.sortDistance, b.sortDistance, false);
    if (byDistance != 0)
        return byDistance < 0;
    // With this last key no two different positions are equivalent, so std::sort, which is not
    // stable, still gives one defined order.
    return indexA < indexB;
}

// The tag is looked up twice: its value comes from the material's own shader, then the replacement
// is searched for a subshader with that value. If the own shader answers 7 and the replacement's
// subshader 2 carries 7, the record gets index 2.
void AddReplacementObject(RenderObjectsReplacement& records, Korva::Material* material, Shader* replacement, bool noTag, int tagID, const VisibleNode* node,
    float distance, int materialIndex, int16_t sortingLayer, int16_t sortingOrder)
{
    // Replaced before the tag lookup, so an empty slot is matched by the default material's
    // shader, and the drawing can dereference the record's material.
    if (material == nullptr)
        material = Korva::Material::GetDefault();
    int subShaderIndex = 0;
    if (!noTag)
    {
        Shader* own = material->GetShader();
        Tintcraft::IntShader* ownRuntime = own != nullptr ? own->GetShader() : nullptr;
        // A material without a shader, or a shader without its runtime part, counts as lacking the
        // tag and drops the slot.
        const int value = ownRuntime != nullptr ? ownRuntime->GetTag(tagID, true) : -1;
        if (value < 0)
            return;
        subShaderIndex = replacement->GetSubShaderWithTagValue(tagID, value);
        if (subShaderIndex < 0)
            return;
    }
    RODataReplacement& record = records.emplace_back();
    record.sortDistance = distance;
    record.subShaderIndex = subShaderIndex;
    record.material = material;
    // Kept by address: the caller's nodes must stay in place until the records are drawn.
    record.visibleNode = node;
    record.shader = replacement;
    record.materialIndex = materialIndex;
    record.sortingLayer = sortingLayer;
    record.sortingOrder = sortingOrder;
}

void PerformRenderingReplacement(const Matrix4x4f& worldToCamera, RenderObjectsReplacement& records)
{
    // Positions are sorted, not records, so that ties keep the records' list order.
    dynamic_array<uint32_t> order(kMemTempAlloc);
    order.resize_uninitialized(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        order[i] = (uint32_t)i;
    // With equal layer and order, subshaders 1, 0, 0 and distances -2, -9, -4 give the order 2, 1,
    // 0: subshader 0 first, and within it -4 before -9.
    std::sort(order.begin(), order.end(), ROSorterReplacement{ records.data() });

    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(worldToCamera.GetPtr());
    for (uint32_t index : order)
    {
        const RODataReplacement& record = records[index];
        Tintcraft::IntShader* runtime = record.shader->GetShader();
        // Subshader 0, taken when there is no tag, was not checked against the count before; a
        // replacement with no subshaders is passed over here.
        if (runtime == nullptr || record.subShaderIndex >= runtime->GetSubShaderCount())
            continue;
        BaseRenderer& renderer = *record.visibleNode->renderer;
        device.SetInverseScale(1.0f);
        renderer.ApplyCustomProperties(*record.material, record.shader, record.subShaderIndex);
        const int passCount = runtime->GetSubShader(record.subShaderIndex).GetValidPassCount();
        for (int pass = 0; pass < passCount; ++pass)
        {
            const ChannelAssigns* channels = record.material->SetPassWithShader(pass, *record.shader, record.subShaderIndex);
            // Only this pass is left out; the record's later passes are still tried.
            if (channels == nullptr)
                continue;
            SetupObjectMatrix(record.visibleNode->worldMatrix, record.visibleNode->transformType);
            // The record holds a material slot; the renderer translates it to the subset of its
            // geometry.
            renderer.Render(renderer.GetSubsetIndex(record.materialIndex), *channels);
        }
    }
}

void RenderSceneShaderReplacement(const RenderObjectDataContainer& objects, Shader* shader, const KorvaStr& tag)
{
    if (shader == nullptr || shader->GetShader() == nullptr)
        return;
    const bool noTag = tag.empty();
    // The 0 is a filler: AddReplacementObject does not read the ID when noTag is set.
    const int tagID = noTag ? 0 : Tintcraft::GetShaderTagID(tag);
    RenderObjectsReplacement records(kMemTempAlloc);
    // A starting size only, as the list grows on demand: 100 objects reserve 25 records.
    records.reserve(objects.size() / 4);
    for (const RenderObjectData& object : objects)
    {
        const BaseRenderer& renderer = *object.visibleNode->renderer;
        Korva::Material* material = renderer.GetMaterial(object.materialIndex);
        AddReplacementObject(records, material, shader, noTag, tagID, object.visibleNode, object.sortDistance, object.materialIndex, renderer.GetRenderSortingLayer(),
            renderer.GetRenderSortingOrder());
    }
    PerformRenderingReplacement(CurrentWorldToCamera(), records);
}

void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, Shader* shader, const KorvaStr& tag)
{
    ShaderReplaceData replace;
    replace.replacementShader = shader;
    replace.replacementTagSet = !tag.empty();
    replace.replacementTagID = replace.replacementTagSet ? Tintcraft::GetShaderTagID(tag) : 0;
    RenderSceneShaderReplacement(nodes, replace);
}

void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& shaderReplace)
{
    Shader* shader = shaderReplace.replacementShader;
    if (shader == nullptr || shader->GetShader() == nullptr)
        return;
    // Read once, so that the distances and the drawing use the same view.
    const Matrix4x4f worldToCamera = CurrentWorldToCamera();
    RenderObjectsReplacement records(kMemTempAlloc);
    records.reserve(nodes.size() / 4);
    for (const VisibleNode& node : nodes)
    {
        const BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr)
            continue;
        // One distance for the whole renderer, from the centre of its bounds. Its slots therefore
        // tie when they share a subshader, and the position tie-break draws them in slot order.
        const float distance = ViewSpaceZ(worldToCamera, node.worldAABB.m_Center);
        const int materialCount = renderer->GetMaterialCount();
        for (int slot = 0; slot < materialCount; ++slot)
            AddReplacementObject(records, renderer->GetMaterial(slot), shader, !shaderReplace.replacementTagSet, shaderReplace.replacementTagID, &node, distance, slot,
                renderer->GetRenderSortingLayer(), renderer->GetRenderSortingOrder());
    }
    PerformRenderingReplacement(worldToCamera, records);
}
