// libFuzzer target of the mesh reader: every input is opened by the persistent manager as a data
// file over memory blocks, and each stored mesh is read through the manager (raw or compressed,
// fast or tolerant, in either byte order, as the file says) and woken. What was read is then
// queried, written again (compressed again at its own level) and read back, which must give the
// same vertex count and indices; a difference stops the run. Log output is dropped to keep the
// runs fast.
#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const size_t kBlockSize = 102400;
// Inputs past this are cut: enough for several meshes, short enough for fast runs.
const size_t kMaximumInputBytes = 65536;
const size_t kMaximumMeshesRead = 16;
const char* const kFuzzedPath = "fuzzed.assets";

bool DropLogEntry(LogType, const char*, va_list)
{
    return false;
}

void ExerciseMesh(Mesh& mesh)
{
    // A count of vertices without channels takes no memory, so only positions read are made room for.
    const unsigned int vertexCount = mesh.GetVertexCount();
    if (mesh.GetVertexData().HasChannel(kShaderChannelVertex))
    {
        std::vector<Vector3f> positions(vertexCount);
        mesh.ExtractVertexArray(positions.data());
    }
    Mesh::TemporaryIndexContainer triangles(kMemTempAlloc);
    mesh.GetTriangles(triangles);
    for (uint32_t index : triangles)
    {
        if (index >= vertexCount)
            abort();
    }

    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToVector(mesh, &written);
    Mesh* again = static_cast<Mesh*>(Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    ReadObjectFromVector(again, written);
    const bool same = again->GetVertexCount() == vertexCount && again->GetIndexBuffer().size() == mesh.GetIndexBuffer().size()
        && std::equal(mesh.GetIndexBuffer().begin(), mesh.GetIndexBuffer().end(), again->GetIndexBuffer().begin());
    DestroySingleObject(again);
    if (!same)
        abort();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    SetLogEntryHandler(&DropLogEntry);
    RegisterAllClasses();
    Object::InitializeAllClasses();
    ManagerContextInitializeClasses();
    InitPathNamePersistentManager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size = size < kMaximumInputBytes ? size : kMaximumInputBytes;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < size || at == 0; at += kBlockSize)
        blocks.push_back(bytes.data() + at);

    PersistentManager& manager = GetPersistentManager();
    if (manager.LoadMemoryBlockStream(kFuzzedPath, blocks.data(), 0, (int)size, "fuzzed data file"))
    {
        std::vector<int32_t> localIDs;
        manager.GetAllFileIDs(kFuzzedPath, localIDs);
        size_t read = 0;
        for (int32_t localID : localIDs)
        {
            if (manager.GetClassIDFromPathAndFileID(kFuzzedPath, localID) != kMeshClassID)
                continue;
            if (read++ == kMaximumMeshesRead)
                break;
            Object* object = manager.ReadObject(manager.GetInstanceIDFromPathAndFileID(kFuzzedPath, localID));
            if (Mesh* mesh = dynamic_cast<Mesh*>(object))
                ExerciseMesh(*mesh);
        }
        InstanceIDSet loaded;
        manager.GetLoadedInstanceIDsAtPath(kFuzzedPath, loaded);
        for (int32_t instanceID : loaded)
        {
            if (Object* object = Object::IDToPointer(instanceID))
                UnloadObject(object);
        }
    }
    manager.UnloadStream(kFuzzedPath);
    return 0;
}
