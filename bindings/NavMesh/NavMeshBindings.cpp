// The internal calls of KorvaEngine.NavMesh (queries of the level's mesh without an agent, and
// the navigation layers), and the one table that also holds those of KorvaEngine.OffMeshLink and
// KorvaEngine.OffMeshLinkData (OffMeshLinkBindings.cpp).
#include "bindings/NavMesh/NavMeshBindings.h"

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Scripting/ICallString.h"
#include "bindings/Graphics/ScriptValueArrays.h"
#include "bindings/NavMesh/NavMeshBindingFunctions.h"
#include "bindings/NavMesh/OffMeshLinkBindingFunctions.h"

// Answers script queries about the current level's navigation mesh without an agent, and passes
// layer costs and names to the layer manager. The mesh is looked up through the level's settings
// on each query, so no pointer to it outlives a call and a change of level or mesh shows at once.
// The spatial queries pair it with a filter built from the caller's layer mask, and without a mesh
// they return false. Two parallel tables at the end register these functions together with those
// of the off-mesh links.
NavMesh* GetLevelNavMesh()
{
    const NavMeshSettings* settings = GetNavMeshSettingsPtr();
    return settings != nullptr ? settings->GetNavMesh() : nullptr;
}

namespace
{
// The filter of the static queries: every layer costs 1, the caller chooses the layers.
dtQueryFilter StaticQueryFilter(int layerMask)
{
    dtQueryFilter filter;
    // Sets the cost for each layer explicitly, so that costs changed through SetLayerCost have no
    // part in these queries: the filter is built from the mask alone.
    for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
        filter.setAreaCost(i, 1.0f);
    // The cast keeps the bit pattern of the script's signed mask: 5 selects bits 0 and 2, and -1
    // selects all 32.
    filter.setIncludeFlags((uint32_t)layerMask);
    return filter;
}

// An out argument receives a script array through the collector's write barrier.
void StoreArray(MonoArray** destination, MonoArray* array)
{
    // The destination may lie in a managed object or on a stack, and the generic store handles
    // both. A plain assignment could hide the new reference from a generational collector. The
    // cast is valid because a Mono array begins with an object header.
    mono_gc_wbarrier_generic_store(destination, reinterpret_cast<MonoObject*>(array));
}

// The element class and T must describe the same layout, such as the int32 class with 32-bit
// integers; nothing in the signature ties them together.
template<class T>
MonoArray* NewArrayOf(MonoClass* elementClass, const dynamic_array<T>& values)
{
    return ScriptValueArrays::NewCopy(elementClass, values.data(), values.size());
}
}

ScriptingBool NavMesh_CUSTOM_INTERNAL_CALL_Raycast(const Vector3f* source, const Vector3f* target, NavMeshHit* hit, int layerMask)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Raycast");
    const NavMesh* navMesh = GetLevelNavMesh();
    if (navMesh == nullptr)
    {
        // The hit is invalidated before returning, so a script that ignores the false result does
        // not read leftovers from an earlier query as a real hit.
        InvalidateNavMeshHit(*hit);
        return 0;
    }
    // The mesh takes the hit first, whereas the script call has it after the two points.
    return navMesh->Raycast(*hit, *source, *target, StaticQueryFilter(layerMask)) ? 1 : 0;
}

ScriptingBool NavMesh_CUSTOM_INTERNAL_CALL_CalculatePathInternal(const Vector3f* source, const Vector3f* target, int layerMask, ScriptingObjectPtr path)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_CalculatePathInternal");
    // The path comes in as a raw object and is wrapped here so that it can be asked for its native
    // pointer and tested. A missing path thus ends in false instead of an exception.
    NavMeshPath* nativePath = ScriptNavMeshPath(path).GetPtr();
    NavMesh* navMesh = GetLevelNavMesh();
    // Either gap ends the call before the path is written, so a path the script passed keeps its
    // previous contents.
    if (nativePath == nullptr || navMesh == nullptr)
        return 0;
    // Only a result above zero counts as success: 3 gives 1, and 0 gives 0.
    return navMesh->CalculatePolygonPath(nativePath, *source, *target, StaticQueryFilter(layerMask)) > 0 ? 1 : 0;
}

ScriptingBool NavMesh_CUSTOM_INTERNAL_CALL_FindClosestEdge(const Vector3f* point, NavMeshHit* hit, int layerMask)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_FindClosestEdge");
    const NavMesh* navMesh = GetLevelNavMesh();
    if (navMesh == nullptr)
    {
        InvalidateNavMeshHit(*hit);
        return 0;
    }
    // Has no distance limit to pass, unlike SamplePosition below, which searches within
    // maxDistance.
    return navMesh->DistanceToEdge(*hit, *point, StaticQueryFilter(layerMask)) ? 1 : 0;
}

ScriptingBool NavMesh_CUSTOM_INTERNAL_CALL_SamplePosition(const Vector3f* point, NavMeshHit* hit, float maxDistance, int layerMask)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SamplePosition");
    const NavMesh* navMesh = GetLevelNavMesh();
    if (navMesh == nullptr)
    {
        InvalidateNavMeshHit(*hit);
        return 0;
    }
    return navMesh->SamplePosition(*hit, *point, StaticQueryFilter(layerMask), maxDistance) ? 1 : 0;
}

void NavMesh_CUSTOM_SetLayerCost(int layer, float cost)
{
    SCRIPTINGAPI_THREAD_CHECK("SetLayerCost");
    // Changes the shared layer manager, not one agent and not the static queries above, whose
    // filter has its own costs. A negative layer becomes a very large unsigned index.
    GetNavMeshLayers().SetLayerCost((unsigned int)layer, cost);
}

float NavMesh_CUSTOM_GetLayerCost(int layer)
{
    SCRIPTINGAPI_THREAD_CHECK("GetLayerCost");
    return GetNavMeshLayers().GetLayerCost((unsigned int)layer);
}

int NavMesh_CUSTOM_GetNavMeshLayerFromName(ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("GetNavMeshLayerFromName");
    // The managed name is converted to UTF-8 for the lookup, and the manager's answer for an
    // unknown name goes back to the script unchanged.
    return GetNavMeshLayers().GetNavMeshLayerFromName(name.AsUTF8());
}

void NavMesh_CUSTOM_TriangulateInternal(MonoArray** vertices, MonoArray** indices, MonoArray** layers)
{
    SCRIPTINGAPI_THREAD_CHECK("TriangulateInternal");
    // Starts out empty and stays so without a mesh. The stores below still run in that case, so
    // the script's three references are replaced whether or not there is a mesh.
    NavMesh::Triangulation triangulation;
    if (const NavMesh* navMesh = GetLevelNavMesh())
        navMesh->Triangulate(triangulation);
    // Each array is stored before the next is allocated. An allocation may start a collection, and
    // by then the earlier array is already reachable through its destination.
    StoreArray(vertices, NewArrayOf(ScriptValueArrays::Classes().vector3, triangulation.vertices));
    StoreArray(indices, NewArrayOf(mono_get_int32_class(), triangulation.indices));
    StoreArray(layers, NewArrayOf(mono_get_int32_class(), triangulation.layers));
}

// The two-array form, which leaves out the layers. Without a mesh it returns before writing, so
// the script's references keep their old values, and either argument may be null to skip that
// array.
void NavMesh_CUSTOM_Triangulate(MonoArray** vertices, MonoArray** indices)
{
    SCRIPTINGAPI_THREAD_CHECK("Triangulate");
    const NavMesh* navMesh = GetLevelNavMesh();
    if (navMesh == nullptr)
        return;
    NavMesh::Triangulation triangulation;
    navMesh->Triangulate(triangulation);
    if (vertices != nullptr)
        StoreArray(vertices, NewArrayOf(ScriptValueArrays::Classes().vector3, triangulation.vertices));
    if (indices != nullptr)
        StoreArray(indices, NewArrayOf(mono_get_int32_class(), triangulation.indices));
}

void NavMesh_CUSTOM_AddOffMeshLinks()
{
    SCRIPTINGAPI_THREAD_CHECK("AddOffMeshLinks");
}

void NavMesh_CUSTOM_RestoreNavMesh()
{
    SCRIPTINGAPI_THREAD_CHECK("RestoreNavMesh");
}

namespace
{
// Holds 28 names: 11 of NavMesh, 16 of OffMeshLink and 1 of OffMeshLinkData. The group order and
// the order within each group must match the function table, since an entry finds its function by
// position only.
const char* const s_NavMesh_IcallNames[] = {
    // NavMesh
    "KorvaEngine.NavMesh::INTERNAL_CALL_Raycast",
    "KorvaEngine.NavMesh::INTERNAL_CALL_CalculatePathInternal",
    "KorvaEngine.NavMesh::INTERNAL_CALL_FindClosestEdge",
    "KorvaEngine.NavMesh::INTERNAL_CALL_SamplePosition",
    "KorvaEngine.NavMesh::SetLayerCost",
    "KorvaEngine.NavMesh::GetLayerCost",
    "KorvaEngine.NavMesh::GetNavMeshLayerFromName",
    "KorvaEngine.NavMesh::TriangulateInternal",
    "KorvaEngine.NavMesh::Triangulate",
    "KorvaEngine.NavMesh::AddOffMeshLinks",
    "KorvaEngine.NavMesh::RestoreNavMesh",
    // OffMeshLink
    "KorvaEngine.OffMeshLink::get_activated",
    "KorvaEngine.OffMeshLink::set_activated",
    "KorvaEngine.OffMeshLink::get_occupied",
    "KorvaEngine.OffMeshLink::get_costOverride",
    "KorvaEngine.OffMeshLink::set_costOverride",
    "KorvaEngine.OffMeshLink::get_biDirectional",
    "KorvaEngine.OffMeshLink::set_biDirectional",
    "KorvaEngine.OffMeshLink::UpdatePositions",
    "KorvaEngine.OffMeshLink::get_navMeshLayer",
    "KorvaEngine.OffMeshLink::set_navMeshLayer",
    "KorvaEngine.OffMeshLink::get_autoUpdatePositions",
    "KorvaEngine.OffMeshLink::set_autoUpdatePositions",
    "KorvaEngine.OffMeshLink::get_startTransform",
    "KorvaEngine.OffMeshLink::set_startTransform",
    "KorvaEngine.OffMeshLink::get_endTransform",
    "KorvaEngine.OffMeshLink::set_endTransform",
    // OffMeshLinkData
    "KorvaEngine.OffMeshLinkData::GetOffMeshLinkInternal",
};

// The link functions are defined elsewhere and only their addresses are taken here. The casts drop
// their types, so a wrong pairing with the names would compile.
const void* const s_NavMesh_IcallFuncs[] = {
    // NavMesh
    reinterpret_cast<const void*>(&NavMesh_CUSTOM_INTERNAL_CALL_Raycast),
    reinterpret_cast<const void*>(&NavMesh_CUSTOM_INTERNAL_CALL_CalculatePathInternal),
    reinterpret_cast<const void*>(&NavMesh_CUSTOM_INTERNAL_CALL_FindClosestEdge),
    reinterpret_cast<const void*>(&NavMesh_CUSTOM_INTERNAL_CALL_SamplePosition),
    reinterpret_cast<const void*>(&NavMesh_CUSTOM_SetLayerCost),
    reinterpret_cast<const void*>(&NavMesh_CUSTOM_GetLayerCost),
    reinterpret_cast<const void*>(&NavMesh_CUSTOM_GetNavMeshLayerFromName),
    reinterpret_cast<const void*>(&NavMesh_CUSTOM_TriangulateInternal),
    reinterpret_cast<const void*>(&NavMesh_CUSTOM_Triangulate),
    reinterpret_cast<const void*>(&NavMesh_CUSTOM_AddOffMeshLinks),
    reinterpret_cast<const void*>(&NavMesh_CUSTOM_RestoreNavMesh),
    // OffMeshLink
    reinterpret_cast<const void*>(&OffMeshLink_Get_Custom_PropActivated),
    reinterpret_cast<const void*>(&OffMeshLink_Set_Custom_PropActivated),
    reinterpret_cast<const void*>(&OffMeshLink_Get_Custom_PropOccupied),
    reinterpret_cast<const void*>(&OffMeshLink_Get_Custom_PropCostOverride),
    reinterpret_cast<const void*>(&OffMeshLink_Set_Custom_PropCostOverride),
    reinterpret_cast<const void*>(&OffMeshLink_Get_Custom_PropBiDirectional),
    reinterpret_cast<const void*>(&OffMeshLink_Set_Custom_PropBiDirectional),
    reinterpret_cast<const void*>(&OffMeshLink_CUSTOM_UpdatePositions),
    reinterpret_cast<const void*>(&OffMeshLink_Get_Custom_PropNavMeshLayer),
    reinterpret_cast<const void*>(&OffMeshLink_Set_Custom_PropNavMeshLayer),
    reinterpret_cast<const void*>(&OffMeshLink_Get_Custom_PropAutoUpdatePositions),
    reinterpret_cast<const void*>(&OffMeshLink_Set_Custom_PropAutoUpdatePositions),
    reinterpret_cast<const void*>(&OffMeshLink_Get_Custom_PropStartTransform),
    reinterpret_cast<const void*>(&OffMeshLink_Set_Custom_PropStartTransform),
    reinterpret_cast<const void*>(&OffMeshLink_Get_Custom_PropEndTransform),
    reinterpret_cast<const void*>(&OffMeshLink_Set_Custom_PropEndTransform),
    // OffMeshLinkData
    reinterpret_cast<const void*>(&OffMeshLinkData_CUSTOM_GetOffMeshLinkInternal),
};
}

// One call registers all three script classes, so the link bindings need no registration of their
// own.
void ExportNavMeshBindings()
{
    AddInternalCalls(s_NavMesh_IcallNames, s_NavMesh_IcallFuncs);
}

// Gives read access to the static tables, which the caller must not free; both out pointers must
// be non-null.
size_t GetNavMeshInternalCalls(const char* const** names, const void* const** functions)
{
    *names = s_NavMesh_IcallNames;
    *functions = s_NavMesh_IcallFuncs;
    return sizeof(s_NavMesh_IcallNames) / sizeof(s_NavMesh_IcallNames[0]);
}
