// SplatDatabase: the base map's life after loading. The base map itself (its texture, the
// sampling of the layers by their weights) is computed by the splat materials' code.
#include "Runtime/Terrain/SplatDatabase.h"

void SplatDatabase::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if ((mode & kAwakeLoadedOnLoadingThread) != 0)
        return;
    m_BaseMapDirty = true;
}

void SplatDatabase::RecalculateBasemap(bool upload)
{
    if (upload)
        UploadBasemap();
    m_BaseMapDirty = false;
}

bool SplatDatabase::RecalculateBasemapIfDirty()
{
    if (!m_BaseMapDirty)
        return false;
    RecalculateBasemap(true);
    return true;
}

void SplatDatabase::UploadBasemap()
{
}
