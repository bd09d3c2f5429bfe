// The one entry to sprite outline generation: cuts a sprite's pixel block out of its texture,
// traces it and hands back, in sprite space, the outlines, a triangle mesh with texture
// coordinates and the covered rectangle; with two small helpers on sprite rects and bounds.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Polygon2D.h"
#include "Runtime/Graphics/SpriteRenderData.h"

class AABB;
class Rectf;
class Texture2D;
class Vector3f;

// Sprite space: the pivot at the origin, pixelsToUnits texture pixels a unit, y up; offset is
// the pivot's position relative to the rect's centre, in pixels. detail 0..1 is the fraction of
// outline vertices to keep (negative: chosen from the area); extrude grows the opaque area by
// that many pixels (0 counts as 1, at most 32). Each output is optional (null); vertices and
// indices go together, and keep their contents when no triangle comes out. meshRect is in
// pixels of the rect's block. False, every output untouched, when the texture is missing, its
// pixels cannot be read, the rect lies outside it or the mesh would not fit 16-bit indices.
bool GenerateSpriteOutline(PPtr<Texture2D> texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset, float detail, uint8_t alphaTolerance, bool holeDetection, unsigned int extrude,
    Polygon2D::TPaths* outlines, SpriteRenderData::VertexContainer* vertices, SpriteRenderData::IndexContainer* indices, Rectf* meshRect);

// The whole-pixel block of a rect, its far edges clamped to the texture's device size; true when
// the rect starts below 0 or its far edges lie more than a pixel beyond the texture.
bool GetSpriteMeshRectPixelBounds(const Texture2D& texture, const Rectf& rect, int& x0, int& y0, int& x1, int& y1);

// The four corners of the box's x-y extent at its centre's z: (-x, -y), (+x, -y), (-x, +y),
// (+x, +y).
void GetAABBVerticesForSprite(const AABB& aabb, Vector3f* corners);
