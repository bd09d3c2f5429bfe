// The internal calls of the static script class StaticBatchingUtility: the two engine steps of
// static batching, the vertices of placed meshes combined into a new mesh and then the renderers'
// submeshes as submeshes of it. Both check that they run on the main thread. The script records
// name meshes by instance ID: an ID of anything but a mesh counts as no mesh.
#include "bindings/Graphics/StaticBatchingBindings.h"

#include <cstddef>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace StaticBatchingBindings
{
namespace
{
// The records the script side passes in arrays.
struct MonoMeshInstance
{
    int meshInstanceID;
    Matrix4x4f transform;
    Vector4f lightmapTilingOffset;
};
static_assert(sizeof(MonoMeshInstance) == 84 && offsetof(MonoMeshInstance, transform) == 4 && offsetof(MonoMeshInstance, lightmapTilingOffset) == 68,
    "the 84-byte mesh instance");

struct MonoSubMeshInstance
{
    int meshInstanceID;
    int vertexOffset;
    // The script side's game object; not read.
    int gameObjectInstanceID;
    int subMeshIndex;
    Matrix4x4f transform;
};
static_assert(sizeof(MonoSubMeshInstance) == 80 && offsetof(MonoSubMeshInstance, vertexOffset) == 4 && offsetof(MonoSubMeshInstance, subMeshIndex) == 12
        && offsetof(MonoSubMeshInstance, transform) == 16,
    "the 80-byte submesh instance");

template<class Record>
const Record* Records(MonoArray* array, int count)
{
    return count > 0 ? reinterpret_cast<const Record*>(mono_array_addr_with_size(array, sizeof(Record), 0)) : nullptr;
}

ScriptingObjectPtr StaticBatchingUtility_CUSTOM_InternalCombineVertices(MonoArray* meshes, MonoString* meshName)
{
    SCRIPTINGAPI_THREAD_CHECK("InternalCombineVertices");
    const int count = mono_array_length_safe(meshes);
    const MonoMeshInstance* records = Records<MonoMeshInstance>(meshes, count);
    CombineInstances instances(kMemTempAlloc);
    instances.resize_initialized((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        CombineInstance& instance = instances[(size_t)i];
        instance.mesh = dynamic_instanceID_cast<Mesh*>(records[i].meshInstanceID);
        instance.submesh = 0;
        instance.transform = records[i].transform;
        instance.lightmapScaleOffset = records[i].lightmapTilingOffset;
        instance.vertexOffset = 0;
    }
    Mesh* combined = CreateObjectFromCode<Mesh>(kAwakeDefault, MemLabelId(kMemBaseObjectId));
    if (combined == nullptr)
        return nullptr;
    CombineMeshVerticesForStaticBatching(instances, ICallString { meshName }.AsUTF8().c_str(), *combined, true);
    return Scripting::ScriptingWrapperFor(combined);
}

// The combined mesh is looked up first: without it there is nothing to write the submeshes to.
void StaticBatchingUtility_CUSTOM_InternalCombineIndices(MonoArray* submeshes, ReadOnlyScriptingObjectOfType<Mesh> combinedMesh)
{
    SCRIPTINGAPI_THREAD_CHECK("InternalCombineIndices");
    Mesh& combined = *combinedMesh;
    const int count = mono_array_length_safe(submeshes);
    const MonoSubMeshInstance* records = Records<MonoSubMeshInstance>(submeshes, count);
    CombineInstances instances(kMemTempAlloc);
    instances.resize_initialized((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        CombineInstance& instance = instances[(size_t)i];
        instance.mesh = dynamic_instanceID_cast<Mesh*>(records[i].meshInstanceID);
        instance.submesh = records[i].subMeshIndex;
        instance.transform = records[i].transform;
        instance.lightmapScaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
        instance.vertexOffset = records[i].vertexOffset;
    }
    CombineMeshIndicesForStaticBatching(instances, combined, false, true);
    // The combined geometry serves the renderers only: scripts may not read it, and the device
    // copy needs the indices kept for the batches drawn from it.
    combined.SetIsReadable(false);
    combined.SetKeepIndices(true);
    combined.AwakeFromLoad(kAwakeDefault);
}

const char* const s_StaticBatching_IcallNames[] = {
    "KorvaEngine.StaticBatchingUtility::InternalCombineVertices",
    "KorvaEngine.StaticBatchingUtility::InternalCombineIndices",
};

const void* const s_StaticBatching_IcallFuncs[] = {
    reinterpret_cast<const void*>(&StaticBatchingUtility_CUSTOM_InternalCombineVertices),
    reinterpret_cast<const void*>(&StaticBatchingUtility_CUSTOM_InternalCombineIndices),
};
}
}

void AddStaticBatchingInternalCalls()
{
    AddInternalCalls(StaticBatchingBindings::s_StaticBatching_IcallNames, StaticBatchingBindings::s_StaticBatching_IcallFuncs);
}
