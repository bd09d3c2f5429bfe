// The occlusion kernels. The kit writes the visible static indices straight into the static
// list's buffer; the other groups go through its occlusion buffer; shadow casters are numbered
// over the concatenated dynamic groups, one numbering for the kit's boxes, the camera's visible
// lists and the caster lists.
#include "Runtime/Camera/OcclusionCulling.h"

#include <algorithm>
#include <cstring>

#include "External/OcclusionKit/OcclusionQuery.h"
#include "External/OcclusionKit/OcclusionShadowCuller.h"
#include "External/OcclusionKit/OcclusionTome.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The scratch list of dynamic casters stays on the stack up to this many bytes.
const size_t kMaxStackScratchBytes = 1999;

Umbra::Vector3 ToKit(const Vector3f& v)
{
    return Umbra::Vector3(v.x, v.y, v.z);
}

Umbra::Matrix4x4 ToKit(const Matrix4x4f& matrix)
{
    Umbra::Matrix4x4 kit;
    memcpy(kit.m, matrix.GetPtr(), sizeof(kit.m));
    return kit;
}

// Keeps, in order, the listed nodes that pass the per-node rules; indices outside the group
// (never written by a sound kit) are dropped too.
void CompactWithNodeRules(IndexList& list, const RendererCullData& group, const SceneCullingParameters& parameters)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < list.size; ++i)
    {
        const int32_t index = list.indices[i];
        if (index < 0 || (size_t)index >= group.size)
            continue;
        if (IsNodeVisible(group.nodes[index], group.bounds[index], parameters))
            list.indices[kept++] = index;
    }
    list.size = kept;
}

void FallBackToFrustum(SceneCullingParameters& parameters, CullingOutput& output)
{
    parameters.useOcclusionCulling = false;
    parameters.useShadowOcclusionCulling = false;
    CullSceneWithoutUmbra(parameters, output);
}
} // namespace

void CullSceneWithUmbra(SceneCullingParameters& parameters, CullingOutput& output)
{
    Umbra::Visibility* visibility = output.umbraVisibility;
    Umbra::QueryExt* query = parameters.umbraQuery;
    IndexList& statics = output.visible[kStaticRenderers];
    if (visibility == nullptr || query == nullptr || visibility->getOutputObjects() == nullptr || visibility->getOutputObjects()->getPtr() != statics.indices)
    {
        FallBackToFrustum(parameters, output);
        return;
    }

    Umbra::CameraTransform camera;
    const int planeCount = std::min((int)parameters.cullingPlaneCount, (int)CullingParameters::kMaxCullingPlanes);
    if (planeCount > 6)
    {
        Umbra::Vector4 userPlanes[CullingParameters::kMaxCullingPlanes];
        for (int i = 6; i < planeCount; ++i)
        {
            const Plane& plane = parameters.cullingPlanes[i];
            userPlanes[i - 6] = Umbra::Vector4(plane.normal.x, plane.normal.y, plane.normal.z, plane.d);
        }
        camera.setUserClipPlanes(userPlanes, planeCount - 6);
    }
    camera.set(ToKit(parameters.worldToClipMatrix), ToKit(parameters.position));
    query->setDebugRenderer(nullptr);
    const int result = query->queryPortalVisibility(0, *visibility, camera, 0.0f, -1.0f, nullptr, 0, 1);
    if (result == Umbra::Query::ERROR_USE_FRUSTUM)
    {
        FallBackToFrustum(parameters, output);
        return;
    }

    // The kit wrote the visible static indices into the static list's buffer, in its order.
    Umbra::IndexList& objects = *visibility->getOutputObjects();
    statics.size = std::min(objects.getSize(), statics.reservedSize);
    CompactWithNodeRules(statics, parameters.nodeGroups[kStaticRenderers], parameters);
    objects.setSize(statics.size);

    // The occlusion buffer stands in for the frustum for every other group.
    const Umbra::OcclusionBuffer& buffer = *visibility->getOutputBuffer();
    for (int group = kDynamicRenderers; group < kVisibleListCount; ++group)
    {
        const RendererCullData& nodes = parameters.nodeGroups[group];
        IndexList& list = output.visible[group];
        list.size = 0;
        const int32_t count = (int32_t)std::min(nodes.size, (size_t)list.reservedSize);
        for (int32_t i = 0; i < count; ++i)
        {
            const AABB& bounds = nodes.bounds[i];
            if (buffer.testAABBVisibility(ToKit(bounds.GetMin()), ToKit(bounds.GetMax()), 0) != 0)
                list.indices[list.size++] = i;
        }
        CompactWithNodeRules(list, nodes, parameters);
    }
}

void CullShadowCastersWithUmbra(const SceneCullingParameters& parameters, CullingOutput& output)
{
    const CullResults* camera = parameters.cullResults;
    const Umbra::QueryExt* query = parameters.umbraQuery;
    if (camera == nullptr || camera->output.umbraVisibility == nullptr || query == nullptr || parameters.umbraTome == nullptr)
    {
        CullSceneWithoutUmbra(parameters, output);
        return;
    }

    // One numbering of the dynamic boxes, by the groups' node counts. The camera's lists and the
    // output's were made for the same groups, so their sizes must agree with it; lists of other
    // sizes would number the boxes differently, and the kit would read past them.
    int32_t groupOffset[kVisibleListCount] = {};
    size_t boxCount = 0;
    bool listsAgree = output.visible[kStaticRenderers].reservedSize >= (int32_t)parameters.nodeGroups[kStaticRenderers].size;
    for (int group = kDynamicRenderers; group < kVisibleListCount; ++group)
    {
        groupOffset[group] = (int32_t)boxCount;
        const size_t size = parameters.nodeGroups[group].size;
        boxCount += size;
        listsAgree = listsAgree && (size_t)camera->output.visible[group].reservedSize == size && (size_t)output.visible[group].reservedSize == size;
    }
    AssertMsg(listsAgree, "Shadow caster lists were not made for the camera's node groups");
    if (!listsAgree || boxCount > 0x3FFFFFFF)
    {
        CullSceneWithoutUmbra(parameters, output);
        return;
    }
    const int boxTotal = (int)boxCount;

    dynamic_array<int32_t> cameraVisible(kMemTempAlloc);
    dynamic_array<Umbra::Vector3> corners(kMemTempAlloc);
    corners.reserve(boxCount * 2);
    for (int group = kDynamicRenderers; group < kVisibleListCount; ++group)
    {
        const IndexList& seen = camera->output.visible[group];
        for (int32_t i = 0; i < seen.size; ++i)
            cameraVisible.push_back(groupOffset[group] + seen.indices[i]);
        const RendererCullData& nodes = parameters.nodeGroups[group];
        for (size_t i = 0; i < nodes.size; ++i)
        {
            corners.push_back(ToKit(nodes.bounds[i].GetMin()));
            corners.push_back(ToKit(nodes.bounds[i].GetMax()));
        }
    }

    alignas(16) int32_t stackScratch[(kMaxStackScratchBytes - 15) / sizeof(int32_t)];
    const bool scratchOnStack = 4 * boxCount + 15 <= kMaxStackScratchBytes;
    int32_t* scratch = scratchOnStack ? stackScratch : (int32_t*)KORVA_MALLOC_ALIGNED(kMemTempAlloc, sizeof(int32_t) * boxCount, 16);

    const Umbra::IndexList visibleList(cameraVisible.data(), (int)cameraVisible.size(), (int)cameraVisible.size());
    Umbra::ShadowCullerExt culler(parameters.umbraTome, camera->output.umbraVisibility, ToKit(parameters.lightDirection), corners.data(), boxTotal, &visibleList);
    IndexList& statics = output.visible[kStaticRenderers];
    Umbra::IndexList staticCasters(statics.indices, statics.reservedSize, 0);
    Umbra::IndexList dynamicCasters(scratch, boxTotal, 0);
    const bool answered = query->queryStaticShadowCasters(culler, staticCasters, 0, 1) == Umbra::Query::ERROR_OK &&
        query->queryDynamicShadowCasters(culler, dynamicCasters, corners.data(), boxTotal) == Umbra::Query::ERROR_OK;

    if (answered)
    {
        statics.size = staticCasters.getSize();
        for (int group = kDynamicRenderers; group < kVisibleListCount; ++group)
            output.visible[group].size = 0;
        for (int i = 0; i < dynamicCasters.getSize(); ++i)
        {
            const int32_t caster = scratch[i];
            int group = kVisibleListCount - 1;
            while (group > kDynamicRenderers && groupOffset[group] > caster)
                --group;
            IndexList& list = output.visible[group];
            const int32_t index = caster - groupOffset[group];
            if (index >= 0 && index < list.reservedSize && list.size < list.reservedSize)
                list.indices[list.size++] = index;
        }
        for (int group = 0; group < kVisibleListCount; ++group)
            CompactWithNodeRules(output.visible[group], parameters.nodeGroups[group], parameters);
    }
    if (!scratchOnStack)
        KORVA_FREE(kMemTempAlloc, scratch);
    if (!answered)
        CullSceneWithoutUmbra(parameters, output);
}
