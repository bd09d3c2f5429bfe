// The NavMesh asset as a game's data file stores it, written from its field list rather than
// through the engine's class: a name, the set blob in the byte order of the file (a set made on
// this machine is converted for a file of the other order) and the terrains listed for heights.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"

class DataFileBuilder;

// One "m_Heightmaps" element: the terrain's world position and its data as (file ID, path ID).
struct StoredNavMeshHeightmap
{
    Vector3f position;
    int32_t terrainFileID = 0;
    int32_t terrainPathID = 0;
};

// Adds the asset at pathID. A blob in this machine's byte order is converted when the builder
// writes the other order; one given already in the file's order is stored as it is. False when
// a blob to convert is not a well-formed set.
bool AddStoredNavMesh(DataFileBuilder& builder, int64_t pathID, const std::string& name, const std::vector<uint8_t>& blob,
    const std::vector<StoredNavMeshHeightmap>& heightmaps = {}, bool blobInFileOrder = false);
