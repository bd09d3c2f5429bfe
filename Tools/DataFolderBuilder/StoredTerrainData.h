// Terrain data as it is stored, written as a value so that a heightmap and detail patches of any
// shape can be described (the engine's own heightmap keeps its arrays in step with its shape).
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicMaterial.h"

struct StoredHeightmap
{
    static const char* GetTypeString() { return "Heightmap"; }
    std::vector<int16_t> m_Heights;
    std::vector<float> m_PrecomputedError;
    std::vector<float> m_MinMaxPatchHeights;
    PPtr<PhysicMaterial> m_DefaultPhysicMaterial;
    int m_Width = 33;
    int m_Height = 33;
    int m_Levels = 1;
    Vector3f m_Scale = Vector3f(1.0f, 1.0f, 1.0f);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferHeightmapFields(*this, transfer); }
};

struct StoredTerrainData
{
    KorvaStr m_Name;
    TreeDatabase trees;
    SplatDatabase m_SplatDatabase;
    DetailDatabase m_DetailDatabase {nullptr, trees};
    StoredHeightmap m_Heightmap;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name", kMetaHiddenField);
        TRANSFER_WITH_FLAGS(m_SplatDatabase, kMetaHiddenField);
        TRANSFER_WITH_FLAGS(m_DetailDatabase, kMetaHiddenField);
        TRANSFER_WITH_FLAGS(m_Heightmap, kMetaHiddenField);
    }
};
