// DetailDatabase: the layout check of stored patches and the prototypes' refresh. The source
// meshes and the atlas texture are made by the detail renderer's code.
#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/BaseClasses/Object.h"

bool IsDetailPrototypeObjectAvailable(int instanceID)
{
    return instanceID != 0 && IsObjectAvailable(instanceID);
}

void DetailDatabase::SetPatchLayout(int patchCount, int patchSamples)
{
    m_PatchCount = patchCount;
    m_PatchSamples = patchSamples;
}

bool DetailDatabase::ClearIfMalformed()
{
    bool malformed = m_PatchCount < 0 || m_PatchSamples < 0 || m_PatchCount > 4096 || m_PatchSamples > 4096
        || (size_t)m_PatchCount * (size_t)m_PatchCount != m_Patches.size();
    const size_t samples = malformed ? 0 : (size_t)m_PatchSamples * (size_t)m_PatchSamples;
    for (size_t i = 0; !malformed && i < m_Patches.size(); ++i)
    {
        const DetailPatch& patch = m_Patches[i];
        malformed = patch.numberOfObjects.size() != patch.layerIndices.size() * samples;
    }
    if (!malformed)
        return false;
    m_Patches.clear();
    m_PatchCount = 0;
    return true;
}

void DetailDatabase::UpdateDetailPrototypesIfDirty()
{
    if (m_IsPrototypesDirty)
        RefreshPrototypes();
}

void DetailDatabase::RefreshPrototypes()
{
    m_IsPrototypesDirty = false;
}

void DetailDatabase::GenerateTextureAtlasThreaded()
{
    if (m_PreloadTextureAtlasData.empty())
        return;
    m_PreloadTextureAtlasUVLayout.assign(m_PreloadTextureAtlasData.size(), Rectf());
}
