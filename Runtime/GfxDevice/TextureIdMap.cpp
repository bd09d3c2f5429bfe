// Setting up, filling and erasing the texture identifier map.
#include "Runtime/GfxDevice/TextureIdMap.h"

#include "Runtime/Allocator/MemoryMacros.h"

// Creates the process-wide identifier table when it is first needed and keeps the table's two
// marker keys out of insertions and erasures. UpdateTexture sets the table up itself, so no
// earlier Initialize call is required, and RemoveTexture does nothing while there is no table.
TextureIdMap::TextureMap* TextureIdMap::s_Textures = nullptr;

namespace
{
// sparsehash makes 32 buckets for up to 15 expected items.
const size_t kInitialExpectedItems = 15;

bool IsReservedKey(int32_t key)
{
    return key == TextureIdMap::kEmptyKey || key == TextureIdMap::kDeletedKey;
}
}

void TextureIdMap::Initialize()
{
    if (s_Textures != nullptr)
        return;
    s_Textures = KORVA_NEW(TextureMap, kMemGfxDevice)(kInitialExpectedItems);
    // A dense_hash_map needs its empty key before the first insertion and its deleted key before
    // the first erase.
    s_Textures->set_empty_key(kEmptyKey);
    s_Textures->set_deleted_key(kDeletedKey);
}

void TextureIdMap::UpdateTexture(TextureID texture, intptr_t nativeTexture)
{
    if (IsReservedKey((int32_t)texture))
        return;
    Initialize();
    (*s_Textures)[(int32_t)texture] = nativeTexture;
}

void TextureIdMap::RemoveTexture(TextureID texture)
{
    if (s_Textures == nullptr || IsReservedKey((int32_t)texture))
        return;
    s_Textures->erase((int32_t)texture);
}
