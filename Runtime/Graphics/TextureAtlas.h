// Texture atlas packing: a binary-tree rectangle packer with padding, the packing of textures
// into one power-of-two atlas texture (kept in DXT1 or DXT5 by copying blocks when the inputs
// allow it, else ARGB32 by copying or scaling pixels), and the packing of plain rectangles into
// as many square atlases as needed.
#pragma once

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Texture2D;

// A node of the packing tree: a leaf holds one item when taken; a split leaf gets two children.
class Node
{
public:
    explicit Node(const Rectf& area) : rect(area) {}
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The leaf that now holds a width x height item with padding, or null when it does not
    // fit. alignTo4 keeps split positions on multiples of 4 (for compressed blocks).
    Node* Insert(float width, float height, float padding, bool alignTo4);

    Node* first = nullptr;
    Node* second = nullptr;
    Rectf rect;
    bool taken = false;
};

// Packs the textures into atlas (made again with InitTexture, not uploaded) and gives each its
// rectangle in 0..1 of the atlas. False, the atlas untouched, when nothing fits or the input
// cannot be packed (no textures, all of size 0, a missing one, negative padding).
bool PackTextureAtlas(Texture2D* atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* outRects, int padding, int extraFlags);

// As PackTextureAtlas, with null entries (rectangle (0, 0, 0, 0)) and repeated textures (packed
// once) allowed, the size limited to what the device takes, and an upload on request; an atlas
// made no longer readable cannot be read again from a file, so it survives device resets.
bool PackTextureAtlasSimple(Texture2D* atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* outRects, int padding, bool upload, bool makeNoLongerReadable);

// Rectangles into square atlases of side atlasSize, each placed in the first atlas it fits;
// one larger than an atlas is scaled down (sizes is updated) into an atlas of its own.
void PackAtlases(dynamic_array<Vector2f>& sizes, int atlasSize, float padding, dynamic_array<Vector2f>& offsets, dynamic_array<int>& atlasIndices, int& atlasCount);
