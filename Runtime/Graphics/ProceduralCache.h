// The procedural output cache's file layout: one file per generated output in the material's
// folder of the download cache, a 20-byte header and the pixels of every mip level. The
// operations are ProceduralMaterial's (PreProcess, PostProcess and their helpers).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/TextureFormat.h"

struct SubstanceTexture_;

namespace ProceduralCacheFile
{
// The kit's 16-byte result record with the buffer field zeroed, then the u32 data size.
const size_t kHeaderSize = 20;

// The bytes of every level of a result in that format; a mip count of 0 is the full chain.
int64_t GetDataSize(const SubstanceTexture_& result, TextureFormat format);
void WriteHeader(const SubstanceTexture_& result, uint32_t dataSize, uint8_t header[kHeaderSize]);
// The record's fields (the buffer left null) and the stored data size.
void ReadHeader(const uint8_t header[kHeaderSize], SubstanceTexture_& result, uint32_t& dataSize);
}
