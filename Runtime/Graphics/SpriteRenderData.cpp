// The two meshes a sprite's render data is made of: the quad over its rect, and the tight mesh
// traced from the texture's alpha by the outline utility.
#include "Runtime/Graphics/SpriteRenderData.h"

#include "Runtime/Graphics/SpriteUtility.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

bool SpriteRenderData::GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits)
{
    const Texture2D* tex = texture;
    if (tex == nullptr)
    {
        ErrorString("The sprite's quad needs its texture, which is missing");
        return false;
    }
    // Negating the comparison also refuses NaN, which a plain <= 0 test would let through to the
    // division below.
    if (!(pixelsToUnits > 0))
    {
        ErrorString(Format("The sprite's quad needs a positive pixels-to-units ratio, not %g", pixelsToUnits));
        return false;
    }
    const float texW = (float)tex->GetGLWidth();
    const float texH = (float)tex->GetGLHeight();
    const float s = 1.0f / pixelsToUnits;
    // Half sizes in units, since positions start from the rect's centre. A 100 x 50 rect at 100
    // pixels per unit gives 0.5 and 0.25; an offset of (50, 0) then makes x run from -1 to 0, with
    // the pivot on the right edge.
    const float hw = rect.width * 0.5f * s;
    const float hh = rect.height * 0.5f * s;
    const float ox = offset.x * s;
    const float oy = offset.y * s;
    const float left = rect.x / texW;
    const float right = (rect.x + rect.width) / texW;
    const float bottom = rect.y / texH;
    const float top = (rect.y + rect.height) / texH;

    // The index table relies on this corner order: top left, top right, bottom left, bottom right.
    // The triangles share the diagonal from corner 1 to corner 2.
    vertices.resize_initialized(4);
    vertices[0] = { Vector3f(-hw - ox, hh - oy, 0), Vector2f(left, top) };
    vertices[1] = { Vector3f(hw - ox, hh - oy, 0), Vector2f(right, top) };
    vertices[2] = { Vector3f(-hw - ox, -hh - oy, 0), Vector2f(left, bottom) };
    vertices[3] = { Vector3f(hw - ox, -hh - oy, 0), Vector2f(right, bottom) };
    // Both triangles clockwise with y up.
    static const uint16_t kQuadIndices[6] = { 0, 1, 2, 2, 1, 3 };
    indices.assign(kQuadIndices, kQuadIndices + 6);
    return true;
}

bool SpriteRenderData::GenerateFullMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits, unsigned int extrude, Rectf& meshRect)
{
    // The outline goes straight into this struct's own containers, while the covered block goes
    // only to the caller's meshRect; textureRect is not set here.
    return GenerateSpriteOutline(texture, pixelsToUnits, rect, offset, -1.0f, 0, true, extrude, nullptr, &vertices, &indices, &meshRect);
}
