// The internal calls of KorvaEngine.NavMeshPath: the native path its first field owns, made by
// its constructor and freed by its finaliser, its status and its corners.
#include "bindings/NavMesh/NavMeshBindings.h"

#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "bindings/Graphics/ScriptValueArrays.h"
#include "bindings/NavMesh/NavMeshBindingFunctions.h"

namespace
{
// Corner buffers up to this size (165 corners, a path of 163 polygons) stay off the heap.
const size_t kCornerStackBytes = 1999;
}

// The thread check comes before the allocation, so a refused constructor leaves no native path
// behind.
void NavMeshPath_CUSTOM__ctor(ScriptNavMeshPath self)
{
    SCRIPTINGAPI_THREAD_CHECK(".ctor");
    self.SetPtr(KORVA_NEW(NavMeshPath, kMemDefault)());
    // The second field is the script side's cache of corners.
    ScriptingObjectPtr cleared = nullptr;
    // The collector has to learn of reference stores into a managed object, hence the barrier
    // instead of a plain assignment. The address skips the object header and one pointer, the
    // native path, so it depends on the cache being the script class's second field.
    mono_gc_wbarrier_generic_store(reinterpret_cast<char*>(self.GetScriptingObject()) + Scripting::kFirstFieldOffset + sizeof(void*), cleared);
}

// Runs from the collector's finaliser thread: no thread check.
void NavMeshPath_CUSTOM_DestroyNavMeshPath(ScriptNavMeshPath self)
{
    // The pointer can be null when the finaliser runs for an object whose constructor was refused,
    // or when the path has been freed before. Clearing the field after the delete makes a second
    // call harmless.
    if (NavMeshPath* path = self.GetPtr())
    {
        KORVA_DELETE(path, kMemDefault);
        self.SetPtr(nullptr);
    }
}

MonoArray* NavMeshPath_CUSTOM_CalculateCornersInternal(ScriptNavMeshPath self)
{
    SCRIPTINGAPI_THREAD_CHECK("CalculateCornersInternal");
    const NavMeshPath& path = *self;
    const NavMesh* navMesh = GetLevelNavMesh();
    MonoClass* vector3 = ScriptValueArrays::Classes().vector3;
    // Without a mesh or polygons, for instance after ClearCornersInternal, scripts get an empty
    // array and not null.
    if (navMesh == nullptr || path.GetPolygonCount() <= 0)
        return ScriptValueArrays::New(vector3, 0);

    // The two extra places leave room for the start and the end: a path of 200 polygons gets 202.
    const int capacity = path.GetPolygonCount() + 2;
    const size_t bytes = (size_t)capacity * sizeof(Vector3f) + 15;
    void* heap = nullptr;
    // Stack memory from alloca lasts until this function returns, so this step cannot move into a
    // helper. heap stays null in that case, which later decides whether anything is freed.
    void* buffer = bytes <= kCornerStackBytes ? alloca(bytes) : (heap = KORVA_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
    // Rounds up to a multiple of 16, for which the 15 spare bytes were added: an address ending in
    // 0x09 moves to 0x10, and an aligned one stays.
    Vector3f* corners = reinterpret_cast<Vector3f*>(((uintptr_t)buffer + 15) & ~(uintptr_t)15);
    const int count = navMesh->CalculatePathCorners(corners, capacity, path);
    // The corners are copied into the managed array before the buffer is freed; a count of zero or
    // less gives an empty array.
    MonoArray* array = ScriptValueArrays::NewCopy(vector3, corners, count > 0 ? (size_t)count : 0);
    if (heap != nullptr)
        KORVA_FREE(kMemTempAlloc, heap);
    return array;
}

void NavMeshPath_CUSTOM_ClearCornersInternal(ScriptNavMeshPath self)
{
    SCRIPTINGAPI_THREAD_CHECK("ClearCornersInternal");
    // The status is not touched, so a cleared path that was complete still reports PathComplete.
    self->SetPolygonCount(0);
}

int NavMeshPath_Get_Custom_PropStatus(ScriptNavMeshPath self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_status");
    // The number crosses as a plain int, so the native and script enums must agree in their
    // values.
    return (int)self->GetStatus();
}

namespace
{
const char* const s_NavMeshPath_IcallNames[] = {
    "KorvaEngine.NavMeshPath::.ctor",
    "KorvaEngine.NavMeshPath::DestroyNavMeshPath",
    "KorvaEngine.NavMeshPath::CalculateCornersInternal",
    "KorvaEngine.NavMeshPath::ClearCornersInternal",
    "KorvaEngine.NavMeshPath::get_status",
};

const void* const s_NavMeshPath_IcallFuncs[] = {
    reinterpret_cast<const void*>(&NavMeshPath_CUSTOM__ctor),
    reinterpret_cast<const void*>(&NavMeshPath_CUSTOM_DestroyNavMeshPath),
    reinterpret_cast<const void*>(&NavMeshPath_CUSTOM_CalculateCornersInternal),
    reinterpret_cast<const void*>(&NavMeshPath_CUSTOM_ClearCornersInternal),
    reinterpret_cast<const void*>(&NavMeshPath_Get_Custom_PropStatus),
};
}

void ExportNavMeshPathBindings()
{
    AddInternalCalls(s_NavMeshPath_IcallNames, s_NavMeshPath_IcallFuncs);
}

size_t GetNavMeshPathInternalCalls(const char* const** names, const void* const** functions)
{
    *names = s_NavMeshPath_IcallNames;
    *functions = s_NavMeshPath_IcallFuncs;
    return sizeof(s_NavMeshPath_IcallNames) / sizeof(s_NavMeshPath_IcallNames[0]);
}
