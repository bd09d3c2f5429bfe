// TextureIdMap: the one process-wide map from a device texture identifier to its native object
// (on OpenGL the texture name). Read on every texture bind, so it is an open-addressing table
// (sparsehash's dense table) with the instance-ID map's cheap integer hash, and the look-up is
// inline; 0 stands for "no native object". Include it only where textures are bound.
#pragma once

#include <cstdint>
#include <functional>

#include "Runtime/BaseClasses/InstanceIDHashMap.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class TextureIdMap
{
public:
    // Robert Jenkins' 32-bit integer hash, as for instance IDs.
    typedef InstanceIDHashFunctor TextureIDHashFunctor;
    typedef google::dense_hash_map<int32_t, intptr_t, TextureIDHashFunctor, std::equal_to<int32_t>, InstanceIDMapAllocator<std::pair<const int32_t, intptr_t> > > TextureMap;

    // -1 marks empty buckets and -2 erased ones; neither is ever handed out.
    enum { kEmptyKey = -1, kDeletedKey = -2 };

    // Sets up the map once per process; later calls do nothing.
    static void Initialize();
    // The map lives until the process ends.
    static void Uninitialize() {}

    static intptr_t QueryNativeTexture(TextureID texture)
    {
        if (s_Textures == nullptr)
            return 0;
        const TextureMap::const_iterator found = s_Textures->find((int32_t)texture);
        return found != s_Textures->end() ? found->second : 0;
    }
    static void UpdateTexture(TextureID texture, intptr_t nativeTexture);
    static void RemoveTexture(TextureID texture);

    static TextureMap* s_Textures;
};
