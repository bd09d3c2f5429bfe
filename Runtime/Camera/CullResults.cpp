// The cull result's buffers: index lists in temporary memory sized to their groups.
#include "Runtime/Camera/CullResults.h"

#include "External/OcclusionKit/OcclusionQuery.h"
#include "External/OcclusionKit/OcclusionTome.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/ShadowCulling.h"

// Allocates and releases the temporary memory behind one cull: an index list per node group and,
// when occlusion data is given, the records the occlusion kit fills. Init makes the lists first,
// because the kit's object list is laid over the static group's buffer. Teardown runs the other
// way, dropping the kit's records before the buffers they refer to. Each list gets room for its
// whole group, so a cull in which every node is visible still fits.
void InitIndexList(IndexList& list, int32_t reservedSize)
{
    list.size = 0;
    list.reservedSize = reservedSize > 0 ? reservedSize : 0;
    list.indices = list.reservedSize > 0 ? (int32_t*)KORVA_MALLOC_ALIGNED(kMemTempAlloc, sizeof(int32_t) * (size_t)list.reservedSize, 16) : nullptr;
}

// Resetting the fields makes a second call harmless, and the list can be initialised again.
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
    DestroyUmbraRecords();
    DestroyCullingOutput(output);
    KORVA_DELETE(shadowCullData, kMemTempAlloc);
}

void CullResults::Init(const UmbraTomeData& tome, const RendererCullData groups[kVisibleListCount])
{
    DestroyUmbraRecords();
    DestroyCullingOutput(output);
    CreateCullingOutput(groups, output);
    // Without occlusion data the index lists are ready for use and no kit records are made.
    if (tome.tome == nullptr)
        return;

    IndexList& statics = output.visible[kStaticRenderers];
    // Just the buffer and its capacity are shared; statics.size is still 0 when Init returns.
    umbraObjects = KORVA_NEW(Umbra::IndexList, kMemTempAlloc)(statics.indices, statics.reservedSize, 0);
    umbraOcclusionBuffer = KORVA_NEW(Umbra::OcclusionBuffer, kMemTempAlloc)();
    output.umbraVisibility = KORVA_NEW(Umbra::Visibility, kMemTempAlloc)(umbraObjects, umbraOcclusionBuffer);
    const int clusterCount = tome.tome->getClusterCount();
    // With no clusters the buffer stays null and the cluster list below is made with capacity 0.
    if (clusterCount > 0)
        umbraClusterBuffer = (int32_t*)KORVA_MALLOC(kMemTempAlloc, sizeof(int32_t) * (size_t)clusterCount);
    umbraClusters = KORVA_NEW(Umbra::IndexList, kMemTempAlloc)(umbraClusterBuffer, clusterCount, 0);
    output.umbraVisibility->setOutputClusters(umbraClusters);
}

void CullResults::DestroyUmbraRecords()
{
    if (umbraClusterBuffer != nullptr)
        KORVA_FREE(kMemTempAlloc, umbraClusterBuffer);
    // Init assigns this only for a positive cluster count, so a stale pointer would otherwise
    // reach the next cluster list.
    umbraClusterBuffer = nullptr;
    if (umbraObjects != nullptr)
        KORVA_DELETE(umbraObjects, kMemTempAlloc);
    if (umbraOcclusionBuffer != nullptr)
        KORVA_DELETE(umbraOcclusionBuffer, kMemTempAlloc);
    if (umbraClusters != nullptr)
        KORVA_DELETE(umbraClusters, kMemTempAlloc);
    if (output.umbraVisibility != nullptr)
        KORVA_DELETE(output.umbraVisibility, kMemTempAlloc);
}
