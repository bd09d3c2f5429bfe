// The atlas packer: tree insertion, the search for an atlas size that takes every texture
// (growing it, then shrinking the textures), and the assembly of the atlas by block copies or
// pixel blits, one mip level at a time.
#include "Runtime/Graphics/TextureAtlas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Packs rectangles into a binary tree of free space and builds texture atlases from the result.
// PackTextureAtlas picks packing sizes and a copy mode, retries InsertAtlasTextures until
// everything fits, writes the normalized rectangles, then fills the atlas by compressed blocks or
// by pixels. PackTextureAtlasSimple wraps it, merging repeated textures beforehand and uploading
// afterwards. PackAtlases uses the same tree for plain rectangles and opens further atlases as
// needed. Nodes handed out by Insert belong to their tree, so the tree has to outlive every use of
// them.
ProfilerInformation gPackTextureAtlasProfile("Texture.PackTextureAtlas", kProfilerRender);

// Shrink passes after which the textures are taken not to fit.
const int kMaxAtlasShrinkPasses = 100;

// Block copies need all textures to be DXT1 or DXT5 at their original size. One DXT5 texture makes
// the whole atlas DXT5, and anything else falls back to pixels.
enum AtlasBlockMode
{
    kAtlasNoBlocks = 0,
    kAtlasDXT1 = 1,
    kAtlasDXT5 = 2
};

int64_t AtlasNextPowerOfTwo(int64_t value)
{
    // Rounds up: 300 gives 512, 256 stays 256, and values up to 1 give 1.
    return value <= 1 ? 1 : (int64_t)std::bit_ceil((uint64_t)value);
}

int AlignUpTo4(int value)
{
    // Rounds up to a whole 4-texel block: 33 gives 36 and 36 stays.
    return (value + 3) & ~3;
}

struct AtlasNodeDeleter
{
    // Deleting the root is enough, since each node deletes its children. The label must match the
    // one in NewAtlasTree.
    void operator()(Node* node) const { KORVA_DELETE(node, kMemTexture); }
};
typedef std::unique_ptr<Node, AtlasNodeDeleter> AtlasTree;

AtlasTree NewAtlasTree(float width, float height)
{
    return AtlasTree(KORVA_NEW(Node, kMemTexture)(Rectf(0, 0, width, height)));
}
}

// ---- the packing tree ------------------------------------------------------------------------

Node::~Node()
{
    if (first != nullptr)
        KORVA_DELETE(first, kMemTexture);
    if (second != nullptr)
        KORVA_DELETE(second, kMemTexture);
}

// Finds a free leaf for the size plus padding and splits it until a piece fits closely. For 30 x
// 20 with padding 2 in an empty 64 x 64 node, the slack is 34 x 44, so it is cut into heights 22
// and 42. The 64 x 22 part is then cut into two widths of 32, and the leaf at (0, 0) is taken.
// Returns null when nothing fits. The leaf's rectangle includes the padding, so callers keep the
// real size themselves.
Node* Node::Insert(float width, float height, float padding, bool alignTo4)
{
    // Negative or undefined sizes would split leaves forever.
    if (!(width >= 0 && height >= 0 && padding >= 0))
        return nullptr;
    // Leaves are tried depth first, a first child before its sibling; the walk keeps deep
    // trees off the call stack.
    dynamic_array<Node*> pending(kMemTempAlloc);
    pending.push_back(this);
    while (!pending.empty())
    {
        Node* node = pending.back();
        pending.pop_back();
        // Children are created in pairs, so testing one is enough. The second is pushed first
        // because the stack hands back the last entry.
        if (node->first != nullptr)
        {
            pending.push_back(node->second);
            pending.push_back(node->first);
            continue;
        }
        // A leaf: take it, split it and go on in its first part, or give up on it.
        for (Node* leaf = node;;)
        {
            if (leaf->taken)
                break;
            const Rectf& r = leaf->rect;
            // Padding is required even at the edge of the atlas; the half texel absorbs rounding.
            // In a leaf 64 wide with padding 2, a width of 62 fits and 63 does not.
            if (width > r.width - padding + 0.5f || height > r.height - padding + 0.5f)
                break;
            const float dw = r.width - width;
            const float dh = r.height - height;
            // Slack of up to twice the padding is given away rather than split off. With
            // alignment, slack under 4 texels on both sides could not hold another block.
            if ((dw <= 2 * padding && dh <= 2 * padding) || (alignTo4 && dw < 4 && dh < 4))
            {
                leaf->taken = true;
                return leaf;
            }
            // The sibling starts at a whole texel and, with alignment, at a multiple of 4, as
            // block copies need. A width of 30 with padding 3 gives 33, so the sibling begins 36
            // further on.
            int along = (int)(width + padding);
            int up = (int)(height + padding);
            if (alignTo4)
            {
                along = AlignUpTo4(along);
                up = AlignUpTo4(up);
            }
            // Cutting across the axis with more slack keeps the larger leftover in one piece.
            if (dw > dh)
            {
                leaf->first = KORVA_NEW(Node, kMemTexture)(Rectf(r.x, r.y, width + padding, r.height));
                leaf->second = KORVA_NEW(Node, kMemTexture)(Rectf(r.x + along, r.y, r.width - along, r.height));
            }
            else
            {
                leaf->first = KORVA_NEW(Node, kMemTexture)(Rectf(r.x, r.y, r.width, height + padding));
                leaf->second = KORVA_NEW(Node, kMemTexture)(Rectf(r.x, r.y + up, r.width, r.height - up));
            }
            // The first part was cut to the size plus padding along one axis, so it passes the
            // size test again and needs at most one more cut.
            leaf = leaf->first;
        }
    }
    return nullptr;
}

// ---- textures into one atlas -----------------------------------------------------------------

namespace
{
struct AtlasPackingSize
{
    int width;
    int height;
};

// Places every texture in sorted order in a fresh tree of W x H; false when one does not fit.
bool InsertAtlasTextures(const AtlasPackingSize* sizes, const int* order, int count, int W, int H, int padding, bool alignTo4, AtlasTree& tree, Node** placed)
{
    // Replacing the tree deletes the previous attempt's nodes, so entries in placed are valid only
    // after a call that returns true.
    tree = NewAtlasTree((float)W, (float)H);
    for (int i = 0; i < count; ++i)
    {
        const int texture = order[i];
        // Stored under the texture's own index, not its sorted position, to line up with the sizes
        // and the output rectangles.
        placed[texture] = tree->Insert((float)sizes[texture].width, (float)sizes[texture].height, (float)padding, alignTo4);
        if (placed[texture] == nullptr)
            return false;
    }
    return true;
}

void CopyAtlasBlocks(Texture2D& atlas, int W, int H, TextureFormat atlasFormat, Texture2D& texture, const Node& node, const AtlasPackingSize& size)
{
    // A texture without readable data is logged and skipped. Its area keeps the zeros written
    // beforehand, and packing goes on.
    if (texture.GetRawImageData() == nullptr)
    {
        ErrorStringObject(Format("Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in the texture importer advanced settings\n", texture.GetName()), &texture);
        return;
    }
    const TextureFormat format = texture.GetTextureFormat();
    // A 4 x 4 block takes 8 bytes in DXT1 and 16 in DXT5.
    const int blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    const int levels = std::min(atlas.CountDataMipmaps(), texture.CountDataMipmaps());
    int x = (int)node.rect.x;
    int y = (int)node.rect.y;
    int rw = (int)node.rect.width;
    int rh = (int)node.rect.height;
    int AW = W, AH = H;
    int w = size.width, h = size.height;
    uint8_t* atlasLevel = atlas.GetRawImageData();
    const uint8_t* textureLevel = texture.GetRawImageData();
    for (int level = 0; level < levels; ++level)
    {
        // Counts whole blocks: each row of blocks holds AW / 4 of them. At x = 64, y = 32 in a
        // DXT5 level 256 wide, the offset is (512 + 16) * 16 = 8448 bytes.
        uint8_t* destination = atlasLevel + (size_t)((AW * (y / 4)) / 4 + x / 4) * blockBytes;
        // The other case is a DXT1 texture in a DXT5 atlas, whose blocks are converted during the
        // copy.
        if (format == atlasFormat)
            BlitCopyCompressedImage(format, textureLevel, w, h, destination, AW, AH, false);
        else
            BlitCopyCompressedDXT1ToDXT5(textureLevel, w, h, destination, AW, AH);
        // Deeper levels only while the position stays on whole blocks.
        if ((x / 2) % 4 != 0 || (y / 2) % 4 != 0 || rw < 8 || rh < 8)
            break;
        // Both pointers skip the level just copied, so they must move before the sizes are halved.
        // With x = 8 the next level lands at 4 and is copied; the one after would land at 2,
        // inside a block, so the loop ends there.
        textureLevel += CalculateImageSize(w, h, format);
        atlasLevel += CalculateImageSize(AW, AH, atlasFormat);
        x /= 2;
        y /= 2;
        rw /= 2;
        rh /= 2;
        // Sides stop at 4, the smallest extent a compressed block covers.
        w = w < 8 ? 4 : w / 2;
        h = h < 8 ? 4 : h / 2;
        AW = AW < 8 ? 4 : AW / 2;
        AH = AH < 8 ? 4 : AH / 2;
    }
}

void BlitAtlasPixels(Texture2D& atlas, Texture2D& texture, const Node& node, const AtlasPackingSize& size, int padding, Image& extracted)
{
    int x = (int)node.rect.x;
    int y = (int)node.rect.y;
    int w = size.width;
    int h = size.height;
    // Takes the padding back off the leaf and caps the result at the packing size. A leaf 32 wide
    // with padding 2 gives 30 for a texture 30 wide, while a texture of width 0 gives 0 and is not
    // drawn.
    int regionW = std::min(std::max(1, (int)node.rect.width - padding), w);
    int regionH = std::min(std::max(1, (int)node.rect.height - padding), h);
    const int levels = std::min(atlas.CountDataMipmaps(), texture.CountDataMipmaps());
    for (int level = 0; level < levels; ++level)
    {
        ImageReference atlasLevel;
        if (regionW > 0 && regionH > 0 && atlas.GetWriteImageReference(&atlasLevel, 0, level))
        {
            ImageReference destination = atlasLevel.ClipImage(x, y, regionW, regionH);
            ImageReference source;
            if (!texture.GetImageReferenceInternal(&source, 0, level))
            {
                // Compressed or without pixels: decoded (and scaled) to the packing size.
                extracted.SetImage(w, h, kTexFormatRGBA32, false);
                texture.ExtractImage(&extracted, 0);
                source = extracted;
            }
            // Sizes differ when the texture was scaled down to fit, and the bilinear blit then
            // does the scaling.
            const bool sameSize = source.GetWidth() == destination.GetWidth() && source.GetHeight() == destination.GetHeight();
            destination.BlitImage(source, sameSize ? ImageReference::kBlitCopy : ImageReference::kBlitBilinearScale);
        }
        // The image size stops at 1 so that an extraction keeps a valid size. The region may reach
        // 0, which ends the drawing for deeper levels.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        x /= 2;
        y /= 2;
        regionW /= 2;
        regionH /= 2;
    }
}
}

bool PackTextureAtlas(Texture2D* atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* outRects, int padding, int extraFlags)
{
    if (atlas == nullptr || count <= 0 || textures == nullptr || outRects == nullptr)
    {
        ErrorString("PackTextures needs an atlas and at least one texture");
        return false;
    }
    if (padding < 0)
    {
        ErrorString(Format("PackTextures: the padding %d is negative", padding));
        return false;
    }
    // All inputs are checked before the atlas is touched, so a missing texture leaves it as it
    // was.
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
        {
            ErrorString(Format("PackTextures: texture %d is missing", i));
            return false;
        }
    }
    PROFILER_AUTO(gPackTextureAtlasProfile, atlas);
    const int M = std::max(maxAtlasSize, 8);

    dynamic_array<AtlasPackingSize> sizes((size_t)count, kMemTempAlloc);
    int blockMode = kAtlasDXT1;
    bool anyMips = false;
    bool anyWithoutMips = false;
    for (int i = 0; i < count; ++i)
    {
        const Texture2D& texture = *textures[i];
        AtlasPackingSize& size = sizes[i];
        size.width = texture.GetDataWidth();
        size.height = texture.GetDataHeight();
        bool halved = false;
        // Each side is halved on its own until it fits or is down to 4: with a limit of 1024, 3000
        // becomes 1500 and then 750. A halved texture rules out block copies, which cannot scale.
        while (size.width > M && size.width > 4)
        {
            size.width /= 2;
            halved = true;
        }
        while (size.height > M && size.height > 4)
        {
            size.height /= 2;
            halved = true;
        }
        const TextureFormat format = texture.GetTextureFormat();
        // Once set to no blocks, the mode stays there, because the DXT5 upgrade is made just from
        // DXT1. The outcome therefore does not depend on the order of the textures.
        if (halved || (format != kTexFormatDXT1 && format != kTexFormatDXT5))
            blockMode = kAtlasNoBlocks;
        else if (format == kTexFormatDXT5 && blockMode == kAtlasDXT1)
            blockMode = kAtlasDXT5;
        if (texture.HasMipMap())
            anyMips = true;
        else
            anyWithoutMips = true;
    }
    // Textures with and without mips cannot share a block-copied chain. The pixel path is used
    // instead, and the atlas still gets mips.
    if (anyMips && anyWithoutMips)
        blockMode = kAtlasNoBlocks;

    // Largest first; equal areas keep their order.
    dynamic_array<int> order((size_t)count, kMemTempAlloc);
    // Indices are sorted instead of sizes, so sizes, textures and output rectangles keep the
    // caller's order. Areas are compared in 64 bits to avoid overflow.
    for (int i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&sizes](int a, int b) {
        return (int64_t)sizes[a].width * sizes[a].height > (int64_t)sizes[b].width * sizes[b].height;
    });

    int64_t totalArea = 0;
    for (const AtlasPackingSize& size : sizes)
        totalArea += (int64_t)std::max(size.width, 0) * std::max(size.height, 0);
    // Textures of no size have no start size: the atlas would be 0 wide.
    if (totalArea <= 0)
    {
        ErrorString("PackTextures: the textures have no pixels to pack");
        return false;
    }
    // Starts near a square of the total area, padding left out. For 100 x 100 and 50 x 50 the area
    // is 12500: the root 111 gives W = 128, and 12500 / 128 = 97 gives H = 128. W is at least 1,
    // so the division is defined.
    int W = (int)std::min<int64_t>(M, AtlasNextPowerOfTwo((int64_t)std::sqrt((float)totalArea)));
    int H = (int)std::min<int64_t>(M, AtlasNextPowerOfTwo(totalArea / W));

    AtlasTree tree;
    dynamic_array<Node*> placed((size_t)count, nullptr, kMemTempAlloc);
    int shrinkPasses = 0;
    // Every attempt packs all textures anew into an empty tree. With a maximum of 512, 128 x 128
    // grows to 128 x 256, 256 x 256, 256 x 512 and 512 x 512 before any texture is shrunk.
    while (!InsertAtlasTextures(sizes.data(), order.data(), count, W, H, padding, blockMode != kAtlasNoBlocks, tree, placed.data()))
    {
        // Grow towards the maximum; doubling stops at it, so a maximum that is not a power of
        // two is reached too.
        if (W < M)
        {
            if (H == M || W < H)
                W = (int)std::min<int64_t>((int64_t)W * 2, M);
            else
                H = (int)std::min<int64_t>((int64_t)H * 2, M);
        }
        else if (H < M)
            H = (int)std::min<int64_t>((int64_t)H * 2, M);
        else
        {
            // Reached once both sides are at the maximum. Each pass keeps three quarters of a
            // texture's sides, so 100 x 60 becomes 75 x 45 and then 56 x 33. A texture with a side
            // of 4 or less stays as it is.
            for (AtlasPackingSize& size : sizes)
            {
                if (size.width > 4 && size.height > 4)
                {
                    size.width = size.width * 3 / 4;
                    size.height = size.height * 3 / 4;
                }
            }
            // Scaled textures need the pixel path, which also lifts the 4-texel alignment on the
            // next attempt.
            blockMode = kAtlasNoBlocks;
            if (++shrinkPasses >= kMaxAtlasShrinkPasses)
                return false;
        }
    }

    for (int i = 0; i < count; ++i)
    {
        const float x = placed[i]->rect.x;
        const float y = placed[i]->rect.y;
        const float w = (float)sizes[i].width;
        const float h = (float)sizes[i].height;
        // Built from the packing size, so the padding stays outside. A 30 x 20 texture at (32, 0)
        // in a 64 x 64 atlas gives (0.5, 0, 0.46875, 0.3125).
        outRects[i] = Rectf(x / W, y / H, (x + w) / W - x / W, (y + h) / H - y / H);
    }

    const TextureFormat atlasFormat = blockMode == kAtlasDXT5 ? kTexFormatDXT5 : (blockMode == kAtlasDXT1 ? kTexFormatDXT1 : kTexFormatARGB32);
    if (!atlas->InitTexture(W, H, atlasFormat, extraFlags | (anyMips ? Texture2D::kMipmapMask : 0), 1, 0))
        return false;
    if (atlas->GetRawImageData() == nullptr)
        return false;
    // Padding, unused space and levels that the copies skip are not written later on, so they
    // would otherwise show whatever the buffer held.
    memset(atlas->GetRawImageData(), 0, (size_t)atlas->GetCompleteImageSize());

    if (blockMode != kAtlasNoBlocks)
    {
        for (int i = 0; i < count; ++i)
        {
            const int texture = order[i];
            CopyAtlasBlocks(*atlas, W, H, atlasFormat, *textures[texture], *placed[texture], sizes[texture]);
        }
    }
    else
    {
        Image extracted;
        for (int i = 0; i < count; ++i)
        {
            const int texture = order[i];
            BlitAtlasPixels(*atlas, *textures[texture], *placed[texture], sizes[texture], padding, extracted);
        }
    }
    return true;
}

bool PackTextureAtlasSimple(Texture2D* atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* outRects, int padding, bool upload, bool makeNoLongerReadable)
{
    // A count of 0 is allowed: packing is skipped, but the upload steps still run on the atlas.
    if (atlas == nullptr || count < 0 || (count > 0 && (textures == nullptr || outRects == nullptr)))
    {
        ErrorString("PackTextures needs an atlas and a list of textures");
        return false;
    }
    maxAtlasSize = std::min(maxAtlasSize, GetGraphicsCaps().maxTextureSize);

    // Distinct textures in order of first appearance; each entry remembers its texture's slot.
    dynamic_array<Texture2D*> distinct(kMemTempAlloc);
    // The slot stays -1 for a missing texture, which gets an empty rectangle. The list A, null, B,
    // A yields slots 0, -1, 1, 0, and both uses of A receive the same rectangle.
    dynamic_array<int> slotOf((size_t)count, -1, kMemTempAlloc);
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
        {
            outRects[i] = Rectf(0, 0, 0, 0);
            continue;
        }
        const auto found = std::find(distinct.begin(), distinct.end(), textures[i]);
        // Taken before push_back, which may invalidate the iterator; for a new texture, the end
        // position is the slot it is about to fill.
        slotOf[i] = (int)(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }

    if (!distinct.empty())
    {
        dynamic_array<Rectf> distinctRects(distinct.size(), kMemTempAlloc);
        if (!PackTextureAtlas(atlas, maxAtlasSize, (int)distinct.size(), distinct.data(), distinctRects.data(), padding, upload ? 0 : Texture2D::kThreadedInitialize))
            return false;
        for (int i = 0; i < count; ++i)
        {
            if (slotOf[i] >= 0)
                outRects[i] = distinctRects[(size_t)slotOf[i]];
        }
    }

    if (upload)
    {
        // A compressed atlas keeps the mip levels copied block by block, while a pixel atlas has
        // its chain rebuilt from the top level.
        if (!IsCompressedTextureFormat(atlas->GetTextureFormat()))
            atlas->RebuildMipMap();
        if (makeNoLongerReadable)
        {
            // Made in code, the atlas has no file to be read again from after a device reset:
            // it keeps its device texture instead, as an applied texture does.
            atlas->SetIsReadable(false);
            atlas->SetIsUnreloadable(true);
        }
        atlas->AwakeFromLoad(kAwakeDefault);
    }
    return true;
}

// ---- rectangles into square atlases ----------------------------------------------------------

void PackAtlases(dynamic_array<Vector2f>& sizes, int atlasSize, float padding, dynamic_array<Vector2f>& offsets, dynamic_array<int>& atlasIndices, int& atlasCount)
{
    // Outputs are reset before the arguments are checked, so a refused call leaves no atlases and
    // an index of -1 for each rectangle.
    atlasCount = 0;
    offsets.resize_initialized(sizes.size(), Vector2f(0, 0));
    atlasIndices.resize_initialized(sizes.size(), -1);
    // Written as a negation so that an undefined padding is refused too.
    if (!(padding >= 0) || atlasSize <= 0)
    {
        ErrorString(Format("PackAtlases needs a positive atlas size and a padding of at least 0, not %d and %g", atlasSize, padding));
        return;
    }
    const float side = (float)atlasSize;
    dynamic_array<Node*> atlases(kMemTempAlloc);
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        Vector2f& size = sizes[i];
        Node* placed = nullptr;
        int atlas = 0;
        // Atlases are tried from the oldest on, and rectangles are taken in the caller's order
        // without sorting. The counter advances once more after a hit, which the decrement below
        // undoes: a hit in atlas 0 leaves it at 1.
        for (; atlas < (int)atlases.size() && placed == nullptr; ++atlas)
            placed = atlases[(size_t)atlas]->Insert(size.x, size.y, padding, false);
        if (placed != nullptr)
            --atlas;
        else
        {
            atlases.push_back(KORVA_NEW(Node, kMemTexture)(Rectf(0, 0, side, side)));
            atlas = (int)atlases.size() - 1;
            placed = atlases.back()->Insert(size.x, size.y, padding, false);
            if (placed == nullptr && size.x > 0 && size.y > 0)
            {
                // Too large even for an empty atlas: scaled to fit, keeping its aspect.
                size = size.x > size.y ? Vector2f(side, size.y * side / size.x) : Vector2f(size.x * side / size.y, side);
                // The scaled rectangle fills one side of the atlas completely, so there is no room
                // for padding. On a side of 256, 512 x 128 becomes 256 x 64. The size is a
                // reference, so the caller sees the new value in its own array.
                placed = atlases.back()->Insert(size.x, size.y, 0, false);
            }
        }
        if (placed != nullptr)
        {
            offsets[i] = Vector2f(placed->rect.x, placed->rect.y);
            atlasIndices[i] = atlas;
        }
        else
            ErrorString(Format("PackAtlases: rectangle %zu of %g x %g cannot be placed", i, size.x, size.y));
    }
    // Positions were copied out above, so the trees can be deleted here.
    atlasCount = (int)atlases.size();
    for (Node* root : atlases)
        KORVA_DELETE(root, kMemTexture);
}
