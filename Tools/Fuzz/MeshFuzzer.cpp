// libFuzzer target of the mesh reader: every input is opened by the persistent manager as a data
// file over memory blocks, and each stored mesh is read through the manager (raw or compressed,
// fast or tolerant, in either byte order, as the file says) and woken. What was read is then
// queried, written again (compressed again at its own level) and read back, which must give the
// same vertex count and indices; a difference stops the run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tools/Fuzz/FuzzedDataFile.h"

namespace
{
const size_t kMaximumMeshesRead = 16;

bool IsMesh(int classID)
{
    return classID == kMeshClassID;
}

void ExerciseMesh(Object& object)
{
    Mesh* read = dynamic_cast<Mesh*>(&object);
    if (read == nullptr)
        return;
    Mesh& mesh = *read;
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
    FuzzedDataFile::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataFile::Read(data, size, &IsMesh, kMaximumMeshesRead, &ExerciseMesh);
    return 0;
}
