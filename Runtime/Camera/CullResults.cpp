// The cull result's buffers: index lists in temporary memory sized to their groups.
#include "Runtime/Camera/CullResults.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/ShadowCulling.h"

void InitIndexList(IndexList& list, int32_t reservedSize)
{
    list.size = 0;
    list.reservedSize = reservedSize > 0 ? reservedSize : 0;
    list.indices = list.reservedSize > 0 ? (int32_t*)KORVA_MALLOC_ALIGNED(kMemTempAlloc, sizeof(int32_t) * (size_t)list.reservedSize, 16) : nullptr;
}

void DestroyIndexList(IndexList& list)
{
    if (list.indices != nullptr)
        KORVA_FREE(kMemTempAlloc, list.indices);
    list.indices = nullptr;
    list.size = 0;
    list.reservedSize = 0;
}

void CreateCullingOutput(const RendererCullData groups[kVisibleListCount], CullingOutput& output)
{
    for (int group = 0; group < kVisibleListCount; ++group)
        InitIndexList(output.visible[group], (int32_t)groups[group].size);
}

void DestroyCullingOutput(CullingOutput& output)
{
    for (IndexList& list : output.visible)
        DestroyIndexList(list);
}

CullResults::CullResults()
    : nodes(kMemTempAlloc)
    , perObjectLightIndices(kMemTempAlloc)
    , perObjectLightOffsets(kMemTempAlloc)
    , shadowedLights(kMemTempAlloc)
    , lodMaskStorage(kMemTempAlloc)
    , lodFadeStorage(kMemTempAlloc)
    , treeSceneNodes(kMemTempAlloc)
    , treeBoundingBoxes(kMemTempAlloc)
{
}

CullResults::~CullResults()
{
    DestroyCullingOutput(output);
    KORVA_DELETE(shadowCullData, kMemTempAlloc);
}

void CullResults::Init(const UmbraTomeData& tome, const RendererCullData groups[kVisibleListCount])
{
    (void)tome;
    DestroyCullingOutput(output);
    CreateCullingOutput(groups, output);
    output.umbraVisibility = nullptr;
}
