// What a sprite hands to the drawing code: its vertices (position and texture coordinates, 20
// bytes each) and its 16-bit indices.
#pragma once

#include <cstdint>

struct SpriteVertex
{
    float x, y, z;
    float u, v;
};
static_assert(sizeof(SpriteVertex) == 20, "sprite vertices are stored as 20 bytes");

struct SpriteRenderData
{
    const SpriteVertex* vertices = nullptr;
    uint32_t vertexCount = 0;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
};
