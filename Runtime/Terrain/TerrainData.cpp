// TerrainData: its heightmap and tree arrays, the terrain manager its class installs, and the
// word to the game objects of its colliders when it goes.
#include "Runtime/Terrain/TerrainData.h"

#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
TerrainManager* gTerrainManager = nullptr;
}

TerrainData::TerrainData(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_DetailDatabase(m_TreeDatabase)
    , m_Heightmap(*this)
{
}

void TerrainData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Heightmap.ResetIfMalformed();
    if (m_DetailDatabase.ClearIfMalformed())
        ErrorStringObject(Format("The detail patches of terrain data '%s' do not match their stored layout; the terrain data has no details.", GetName()), this);
}

TerrainData::~TerrainData()
{
    // Whoever uses the height field hears that it goes.
    const std::vector<TerrainCollider*> colliders = m_Heightmap.GetColliders();
    for (TerrainCollider* collider : colliders)
    {
        MessageData data = MessageData::Int(kWillBeDestroyed);
        if (Korva::GameObject* gameObject = collider->GetGameObjectPtr())
            gameObject->SendMessageAny(kTerrainChanged, data);
    }
}

void TerrainData::InitializeClass()
{
    gTerrainManager = KORVA_NEW(TerrainManager, kMemTerrain)();
    SetITerrainManager(gTerrainManager);
}

void TerrainData::CleanupClass()
{
    if (GetITerrainManager() == gTerrainManager)
        SetITerrainManager(nullptr);
    KORVA_DELETE(gTerrainManager, kMemTerrain);
    gTerrainManager = nullptr;
}

IMPLEMENT_CLASS(TerrainData)
IMPLEMENT_OBJECT_SERIALIZE(TerrainData)

IMPLEMENT_REGISTER_CLASS(TerrainData, &TerrainData::InitializeClass, nullptr, &TerrainData::CleanupClass)
