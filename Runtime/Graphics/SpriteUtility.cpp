// Sprite outline generation over SpriteMeshGenerator: the pixel block of the rect (clamped to
// the pixels the texture has), the mapping of block pixels into sprite space and texture
// coordinates, and the 16-bit mesh the sprite draws.
#include "Runtime/Graphics/SpriteUtility.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/SpriteMeshGenerator.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// floor or ceil of a rect edge as an int; edges far outside any texture stay far outside.
int SpriteEdgeToInt(double edge)
{
    // Written as a negation so that NaN also lands here, since converting it to int would be
    // undefined. The limits of plus and minus 2^30 leave room for the differences the callers
    // take, such as right - texW, to fit in an int.
    if (!(edge > -1073741824.0))
        return -1073741824;
    return edge < 1073741824.0 ? (int)edge : 1073741824;
}

// The level-0 pixels as GetPixels32 writes them: small levels of block formats decode to a
// whole block, so the rows may be wider than the data.
bool ReadSpriteTexturePixels(const Texture2D& texture, dynamic_array<ColorRGBA32>& pixels, int& rowLength)
{
    const int count = texture.GetPixels32ColorCount(0);
    if (count <= 0)
        return false;
    // The row length is worked out from the colour count. If a 2 x 2 texture in a format with 4 x
    // 4 blocks reports 16 colours, rows becomes 4 and rowLength 4. Using the data width of 2
    // instead would pick pixels from the wrong rows.
    int rows = texture.GetDataHeight();
    if (IsCompressedTextureFormat(texture.GetTextureFormat()))
        rows = std::max(rows, GetMinimumTextureMipSizeForFormat(texture.GetTextureFormat()));
    if (rows <= 0)
        return false;
    rowLength = count / rows;
    // Left uninitialised because GetPixels32 fills it. When that call fails, the contents must not
    // be used.
    pixels.resize_uninitialized((size_t)count);
    return texture.GetPixels32(0, pixels.data(), count);
}
}

bool GetSpriteMeshRectPixelBounds(const Texture2D& texture, const Rectf& rect, int& x0, int& y0, int& x1, int& y1)
{
    const int texW = texture.GetGLWidth();
    const int texH = texture.GetGLHeight();
    x0 = SpriteEdgeToInt(std::floor((double)rect.x));
    y0 = SpriteEdgeToInt(std::floor((double)rect.y));
    // The sum is made in double, so a large x does not lose the fraction of the width before
    // rounding up.
    const int right = SpriteEdgeToInt(std::ceil((double)rect.x + rect.width));
    const int top = SpriteEdgeToInt(std::ceil((double)rect.y + rect.height));
    x1 = std::min(right, texW);
    y1 = std::min(top, texH);
    // True when the rect starts below 0 or passes the right or top edge by more than one pixel. In
    // a width of 64, an end at 64.5 rounds to 65 and is tolerated, with x1 cut to 64, while 65.5
    // rounds to 66 and is reported. x0 and y0 are not clamped, so they can be negative.
    return rect.x < 0 || rect.y < 0 || right - texW > 1 || top - texH > 1;
}

// The caller provides room for four corners. They come out bottom left, bottom right, top left,
// top right, all at the centre's depth; the depth extent is not used.
void GetAABBVerticesForSprite(const AABB& aabb, Vector3f* corners)
{
    const Vector3f& c = aabb.m_Center;
    const Vector3f& e = aabb.m_Extent;
    corners[0] = Vector3f(c.x - e.x, c.y - e.y, c.z);
    corners[1] = Vector3f(c.x + e.x, c.y - e.y, c.z);
    corners[2] = Vector3f(c.x - e.x, c.y + e.y, c.z);
    corners[3] = Vector3f(c.x + e.x, c.y + e.y, c.z);
}

// Traces the opaque pixels of the rect and fills whichever outputs are given. Vertices and indices
// are made only when both are passed. Every return of false comes before the first output is
// written, so a failed call leaves them all as they were.
bool GenerateSpriteOutline(PPtr<Texture2D> texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset, float detail, uint8_t alphaTolerance, bool holeDetection, unsigned int extrude,
    Polygon2D::TPaths* outlines, SpriteRenderData::VertexContainer* vertices, SpriteRenderData::IndexContainer* indices, Rectf* meshRect)
{
    const Texture2D* tex = texture;
    if (tex == nullptr)
        return false;
    // The negated comparison refuses NaN as well as zero and negative ratios, before the division
    // below.
    if (!(pixelsToUnits > 0))
    {
        ErrorStringObject(Format("The sprite outline of texture '%s' needs a positive pixels-to-units ratio, not %g", tex->GetName(), pixelsToUnits), tex);
        return false;
    }
    const int texW = tex->GetGLWidth();
    const int texH = tex->GetGLHeight();

    // The rect's block; its mapping into sprite space counts from (x0, y0) even where the rect
    // starts outside the texture, but only pixels the texture has are read.
    int x0, y0, x1, y1;
    GetSpriteMeshRectPixelBounds(*tex, rect, x0, y0, x1, y1);
    const int w = x1 - x0;
    const int h = y1 - y0;
    // For a rect starting at -4, x0 stays -4 but reading starts at 0, and shiftX later makes up
    // the 4 pixels between them.
    const int readX0 = std::max(x0, 0);
    const int readY0 = std::max(y0, 0);
    const int readX1 = std::min(x1, tex->GetDataWidth());
    const int readY1 = std::min(y1, tex->GetDataHeight());
    const int readW = readX1 - readX0;
    const int readH = readY1 - readY0;
    if (readW <= 0 || readH <= 0)
    {
        ErrorStringObject(Format("The sprite rect (%g, %g, %g, %g) lies outside texture '%s' of %d x %d pixels; no outline is traced", rect.x, rect.y, rect.width, rect.height, tex->GetName(), tex->GetDataWidth(), tex->GetDataHeight()), tex);
        return false;
    }

    dynamic_array<ColorRGBA32> whole(kMemTempAlloc);
    int rowLength = 0;
    if (!ReadSpriteTexturePixels(*tex, whole, rowLength))
    {
        ErrorStringObject(Format("The sprite outline needs the pixels of texture '%s', which are not readable", tex->GetName()), tex);
        return false;
    }
    dynamic_array<ColorRGBA32> block((size_t)readW * readH, kMemTempAlloc);
    for (int row = 0; row < readH; ++row)
        std::copy_n(whole.data() + (size_t)(readY0 + row) * rowLength + readX0, readW, block.data() + (size_t)row * readW);
    // Frees the copy of the whole texture before tracing, which needs only the block.
    whole.clear_dealloc();

    // The generator's scale runs the other way: detail 0 becomes 1, 0.25 becomes 0.75, and
    // anything from 1 up becomes 0. Negative values pass through unchanged.
    const float generatorDetail = detail < 0 ? detail : 1.0f - std::min(detail, 1.0f);
    // Extrusion 0 still grows the shape by one pixel, 6 stays 6, and 100 is cut to 32.
    const unsigned int dilation = extrude == 0 ? 1 : std::min(extrude, 32u);
    SpriteMeshGenerator generator;
    generator.MakeShape(block.data(), readW, readH, generatorDetail, alphaTolerance, holeDetection, dilation);

    // Block pixel (px, py) is pixel (px + shiftX, py + shiftY) of the rect's block.
    const float shiftX = (float)(readX0 - x0);
    const float shiftY = (float)(readY0 - y0);
    const float s = 1.0f / pixelsToUnits;
    const float fx = rect.x - (float)x0;
    const float fy = rect.y - (float)y0;
    // The pivot in block pixels. A rect 64 wide starting at 16 with its pivot at a quarter has
    // offset -16, so cx = 32 - 16 = 16, which is texture pixel 32. Subtracting cx and scaling by s
    // gives sprite space.
    const float cx = (float)w * 0.5f + offset.x - fx - shiftX;
    const float cy = (float)h * 0.5f + offset.y - fy - shiftY;

    dynamic_array<Vector2f> points(kMemTempAlloc);
    dynamic_array<int> triangleIndices(kMemTempAlloc);
    if (vertices != nullptr && indices != nullptr)
    {
        generator.Decompose(points, triangleIndices);
        // Checked before any output is written. It also guarantees that the later casts to
        // uint16_t lose nothing.
        if (points.size() > SpriteRenderData::kMaxVertexCount)
        {
            ErrorStringObject(Format("The tight sprite mesh of texture '%s' needs %zu vertices; 16-bit indices reach %zu, so it is not made", tex->GetName(), points.size(), SpriteRenderData::kMaxVertexCount), tex);
            return false;
        }
    }

    const SpriteMeshGenerator::path_list& paths = generator.GetPaths();
    if (outlines != nullptr)
    {
        outlines->resize(paths.size());
        for (size_t i = 0; i < paths.size(); ++i)
        {
            Polygon2D::TPath& outline = (*outlines)[i];
            outline.clear();
            outline.reserve(paths[i].points.size());
            for (const SpriteMeshGenerator::vertex& point : paths[i].points)
                outline.push_back(Vector2f((point.position.x - cx) * s, (point.position.y - cy) * s));
        }
    }

    // With no triangles both containers are left as passed, not cleared, so a caller that wants
    // empty lists must hand in empty ones.
    if (vertices != nullptr && indices != nullptr && !triangleIndices.empty())
    {
        vertices->clear();
        indices->clear();
        // Reversed as a whole: the triangles come out clockwise, like the quad's.
        indices->reserve(triangleIndices.size());
        // The index is unsigned, so it is tested before it is decremented; a test for i >= 0 would
        // never end.
        for (size_t i = triangleIndices.size(); i-- > 0;)
            indices->push_back((uint16_t)triangleIndices[i]);
        const float invTexW = (float)(1.0 / (double)texW);
        const float invTexH = (float)(1.0 / (double)texH);
        vertices->reserve(points.size());
        for (const Vector2f& point : points)
        {
            SpriteVertex vertex;
            vertex.pos = Vector3f((point.x - cx) * s, (point.y - cy) * s, 0);
            // Texture coordinates ignore the pivot: block pixel plus shift plus rect corner is the
            // texture pixel. Point 34 in a rect starting at 16 of a texture 96 wide gives 50 / 96.
            vertex.uv = Vector2f((point.x + shiftX + rect.x) * invTexW, (point.y + shiftY + rect.y) * invTexH);
            vertices->push_back(vertex);
        }
    }

    if (meshRect != nullptr)
    {
        // The bounds are in block pixels, and the shift makes them count from the corner of the
        // rect's block. If no bounds are found, the whole block stands in, and the call still
        // succeeds.
        if (generator.FindBounds(*meshRect))
        {
            meshRect->x += shiftX;
            meshRect->y += shiftY;
        }
        else
            *meshRect = Rectf(0, 0, (float)w, (float)h);
    }
    return true;
}
