// What a sprite hands to the drawing code: the texture it samples, a small mesh in sprite space
// (positions and texture coordinates, 20 bytes a vertex, with 16-bit triangle indices), the part
// of the texture the mesh covers and the packing bits the asset pipeline set.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Texture2D;

struct SpriteVertex
{
    // Sprite space: the pivot at the origin, y up, z always 0.
    Vector3f pos;
    // 0..1 of the texture's device width and height.
    Vector2f uv;

    static const char* GetTypeString() { return "SpriteVertex"; }
    // Five floats, stored as they lie in memory.
    static constexpr bool AllowTransferOptimization() { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(pos, "pos");
        transfer.Transfer(uv, "uv");
    }
};
static_assert(sizeof(SpriteVertex) == 20, "sprite vertices are stored as 20 bytes");

struct SpriteRenderData
{
    typedef dynamic_array<SpriteVertex> VertexContainer;
    typedef dynamic_array<uint16_t> IndexContainer;

    // Three 16-bit indices per triangle reach this many vertices.
    static const size_t kMaxVertexCount = 65536;

    PPtr<Texture2D> texture;
    VertexContainer vertices;
    IndexContainer indices;
    // The part of the texture the mesh covers, in pixels, and its corner minus the sprite
    // rect's corner; neither is meaningful for a sprite packed tightly.
    Rectf textureRect;
    Vector2f textureRectOffset;
    // Bit 0 packed, bit 1 packing mode (1 whole rectangle, 0 tight), bits 2-5 packing rotation.
    uint32_t settingsRaw;

    // Here, not with the meshes' code: the device batches sprites and keeps one of its own.
    SpriteRenderData()
        : vertices(kMemSprites)
        , indices(kMemSprites)
        , textureRect(0, 0, 0, 0)
        , textureRectOffset(0, 0)
        , settingsRaw(0)
    {
    }

    bool IsPacked() const { return (settingsRaw & 1) != 0; }

    // The four-vertex quad over rect (pixels) with the pivot offset (pixels from the rect's
    // centre). False, with the mesh unchanged, when the texture is gone or pixelsToUnits is not
    // positive: the texture coordinates need the texture's size.
    bool GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits);
    // The tight mesh traced from the texture's alpha; meshRect receives the covered pixel
    // block, relative to the rect's block. False when no mesh could be made (logged).
    bool GenerateFullMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits, unsigned int extrude, Rectf& meshRect);

    static const char* GetTypeString() { return "SpriteRenderData"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        transfer.Align();
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset");
        transfer.Transfer(settingsRaw, "settingsRaw");
    }
};
