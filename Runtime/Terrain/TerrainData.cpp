// TerrainData's registration and factory.
#include "Runtime/Terrain/TerrainData.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

TerrainData::TerrainData(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void TerrainData::InitializeClass()
{
}

void TerrainData::CleanupClass()
{
}

IMPLEMENT_CLASS(TerrainData)
IMPLEMENT_OBJECT_SERIALIZE(TerrainData)

IMPLEMENT_REGISTER_CLASS(TerrainData, &TerrainData::InitializeClass, nullptr, &TerrainData::CleanupClass)
