// The stored NavMesh record: "m_Name", "m_MeshData" (a byte vector, then alignment to 4 bytes)
// and "m_Heightmaps" (a vector of "HeightmapData": a "Vector3f" and a "PPtr<Object>").
#include "Tools/DataFolderBuilder/StoredNavMesh.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/DataFileDescription.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

namespace
{
// Describes the stored NavMesh as plain records and hands one to the builder as a value.
// AddStoredNavMesh first settles the byte order of the blob, then fills a StoredNavMeshRecord with
// a StoredHeightmapRecord for each terrain. The Transfer methods define the layout, so the order
// of their calls and the name strings are the stored format.
struct StoredHeightmapRecord
{
    Vector3f position;
    DescribedReference terrainData;

    DECLARE_SERIALIZE(HeightmapData)

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.TransferWithTypeString(terrainData, "terrainData", "PPtr<Object>");
    }
};

struct StoredNavMeshRecord
{
    KorvaStr name;
    dynamic_array<uint8_t> meshData;
    std::vector<StoredHeightmapRecord> heightmaps;

    StoredNavMeshRecord() : meshData(kMemTempAlloc) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name", kMetaHiddenField);
        transfer.Transfer(meshData, "m_MeshData");
        // The blob can end at any offset: after 5 bytes, 3 of padding bring the heightmap count
        // back to a multiple of 4.
        transfer.Align();
        transfer.Transfer(heightmaps, "m_Heightmaps");
    }
};
}

bool AddStoredNavMesh(DataFileBuilder& builder, int64_t pathID, const std::string& name, const std::vector<uint8_t>& blob,
    const std::vector<StoredNavMeshHeightmap>& heightmaps, bool blobInFileOrder)
{
    std::vector<uint8_t> stored = blob;
    const bool otherOrder = builder.GetOptions().bigEndian;
    // An empty blob skips the conversion and is stored empty instead of being refused. On failure
    // nothing has been added to the builder yet.
    if (otherOrder && !blobInFileOrder && !blob.empty() && !NavMeshSetInOtherByteOrder(blob, stored))
        return false;
    StoredNavMeshRecord record;
    record.name = KorvaStr(name.c_str(), name.size());
    record.meshData.assign(stored.begin(), stored.end());
    for (const StoredNavMeshHeightmap& heightmap : heightmaps)
    {
        StoredHeightmapRecord element;
        element.position = heightmap.position;
        element.terrainData.fileID = heightmap.terrainFileID;
        element.terrainData.pathID = heightmap.terrainPathID;
        record.heightmaps.push_back(element);
    }
    // The class ID and type name are given by hand because the record is not the engine's own
    // class.
    builder.AddValue(pathID, kNavMeshClassID, "NavMesh", record);
    return true;
}
