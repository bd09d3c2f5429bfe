// The frustum kernel in two passes over each group, the plane test and then the per-node test,
// both writing into the group's preallocated index list.
#include "Runtime/Camera/SceneCulling.h"

#include <algorithm>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"

bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    // Layers index 32-entry tables: a layer outside 0..31 is taken modulo 32, never past them.
    const uint32_t layer = (uint32_t)node.layer & 31u;
    if ((parameters.cullingMask & (1u << layer)) == 0 || node.renderer == nullptr || node.pendingRemoval)
        return false;

    if (node.lodIndexMask != 0)
    {
        // A group index this cull has no mask for selects nothing.
        if (parameters.lodMasks == nullptr || node.lodGroupIndex >= parameters.lodGroupCount)
            return false;
        if ((node.lodIndexMask & parameters.lodMasks[node.lodGroupIndex]) == 0)
            return false;
    }

    switch (parameters.layerCull)
    {
        case kLayerCullPlanar:
        {
            const Plane layerFar(parameters.cullingPlanes[5].normal, parameters.layerCullDistances[layer]);
            return IntersectAABBPlaneBounds(bounds, &layerFar, 1);
        }
        case kLayerCullSpherical:
        {
            const float distance = parameters.layerCullDistances[layer];
            if (distance == 0.0f)
                return true;
            return SqrMagnitude(bounds.m_Center - parameters.position) <= distance * distance;
        }
        default:
            return true;
    }
}

void CullSceneWithoutUmbra(const SceneCullingParameters& parameters, CullingOutput& output)
{
    const int planeCount = std::clamp((int)parameters.cullingPlaneCount, 0, (int)CullingParameters::kMaxCullingPlanes);
    for (int group = 0; group < kVisibleListCount; ++group)
    {
        const RendererCullData& nodes = parameters.nodeGroups[group];
        IndexList& visible = output.visible[group];
        visible.size = 0;
        // The list was sized to the group when the output was made.
        const int32_t count = (int32_t)std::min(nodes.size, (size_t)visible.reservedSize);
        if (count == 0)
            continue;

        int32_t passed = 0;
        for (int32_t i = 0; i < count; ++i)
            if (IntersectAABBPlaneBounds(nodes.bounds[i], parameters.cullingPlanes, planeCount))
                visible.indices[passed++] = i;

        int32_t kept = 0;
        for (int32_t i = 0; i < passed; ++i)
        {
            const int32_t index = visible.indices[i];
            if (IsNodeVisible(nodes.nodes[index], nodes.bounds[index], parameters))
                visible.indices[kept++] = index;
        }
        visible.size = kept;
    }
}
