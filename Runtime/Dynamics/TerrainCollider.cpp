// TerrainCollider's registration and factory.
#include "Runtime/Dynamics/TerrainCollider.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

TerrainCollider::TerrainCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void TerrainCollider::InitializeClass()
{
}

void TerrainCollider::CleanupClass()
{
}

IMPLEMENT_CLASS(TerrainCollider)
IMPLEMENT_OBJECT_SERIALIZE(TerrainCollider)

IMPLEMENT_REGISTER_CLASS(TerrainCollider, &TerrainCollider::InitializeClass, nullptr, &TerrainCollider::CleanupClass)
