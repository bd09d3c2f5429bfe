// Sprite: set-up from code, bounds, outlines, the render-thread fence that guards its render
// data, and the checks of loaded render data.
#include "Runtime/Graphics/Sprite.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/SpriteUtility.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Tight meshes of smaller rects are not worth tracing.
const float kMinTightMeshSide = 32.0f;
// Used for new sprites and again when loaded data is refused, so that the divisions in GetBounds
// have a positive ratio.
const float kDefaultPixelsToUnits = 100.0f;

// The rect covers only pixels the texture has (undefined sizes and sides never do).
bool IsRectInsideTexture(const Rectf& rect, const Texture2D& texture)
{
    // Every comparison is false for an undefined number, so such a rect is refused. The sums are
    // made in double because float would round a small overhang away: 0.00001 + 2048 is exactly
    // 2048 in float and would pass for a texture 2048 wide.
    return rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0
        && (double)rect.x + rect.width <= texture.GetDataWidth() && (double)rect.y + rect.height <= texture.GetDataHeight();
}
}

Sprite::Sprite(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Rect(0, 0, 0, 0)
    , m_Offset(0, 0)
    , m_PixelsToUnits(kDefaultPixelsToUnits)
    , m_Extrude(0)
    , m_RenderFence(0)
    , m_RenderFencePending(false)
{
}

Sprite::~Sprite()
{
    // The render thread may still read the vertices and indices of a submitted draw.
    WaitOnRenderThreadUse();
    // Users are told while the sprite's members still exist, and before Clear empties the list of
    // those to tell.
    m_IntermediateUsers.Notify(kImNotifyAssetDeleted);
    m_IntermediateUsers.Clear();
}

Vector2f Sprite::PivotToOffset(const Rectf& rect, const Vector2f& pivot)
{
    // The rect's position cancels out. For a rect at (10, 20) of 64 x 32, pivot (0, 0) gives (-32,
    // -16), and pivot (0.5, 0.5) gives (0, 0).
    return Vector2f(rect.width * pivot.x + rect.x - (rect.width * 0.5f + rect.x), rect.height * pivot.y + rect.y - (rect.height * 0.5f + rect.y));
}

bool Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits, unsigned int extrude, SpriteMeshType meshType)
{
    // All checks come before the first write, which is what leaves the sprite unchanged on
    // failure.
    if (texture == nullptr)
    {
        ErrorStringObject("A sprite needs a texture; the sprite is not set up", this);
        return false;
    }
    // Written as a negation so that an undefined ratio is refused as well as zero and negative
    // ones.
    if (!(pixelsToUnits > 0))
    {
        ErrorStringObject(Format("A sprite needs a positive pixels-to-units ratio, not %g; the sprite is not set up", pixelsToUnits), this);
        return false;
    }
    if (!IsRectInsideTexture(rect, *texture))
    {
        ErrorStringObject(Format("The sprite rect (%g, %g, %g, %g) is not inside texture '%s' of %d x %d pixels; the sprite is not set up",
            rect.x, rect.y, rect.width, rect.height, texture->GetName(), texture->GetDataWidth(), texture->GetDataHeight()), this);
        return false;
    }
    // The mesh is rebuilt in place below, so a draw that still reads it must finish first. Waiting
    // after the checks spares refused calls the stall.
    WaitOnRenderThreadUse();
    m_Rect = rect;
    m_Offset = PivotToOffset(rect, pivot);
    m_PixelsToUnits = pixelsToUnits;
    m_Extrude = extrude;
    m_RD.texture = texture;

    const bool tight = texture->GetRawImageData() != nullptr && rect.width >= kMinTightMeshSide && rect.height >= kMinTightMeshSide && meshType == kSpriteMeshTight;
    Rectf meshRect(0, 0, 0, 0);
    // The mesh rect is relative to the sprite rect: with the sprite at x = 100 and the mesh at x =
    // 5, the texture rect starts at 105. If tracing fails, control falls to the quad, which covers
    // the whole rect.
    if (tight && m_RD.GenerateFullMesh(m_Rect, m_Offset, pixelsToUnits, extrude, meshRect))
        m_RD.textureRect = Rectf(m_Rect.x + meshRect.x, m_Rect.y + meshRect.y, meshRect.width, meshRect.height);
    else
    {
        m_RD.GenerateQuadMesh(m_Rect, m_Offset, pixelsToUnits);
        m_RD.textureRect = m_Rect;
    }
    // How far the drawn part starts inside the sprite rect: 5 in the example above, 0 for a quad.
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    return true;
}

AABB Sprite::GetBounds(const Vector2f& offset) const
{
    // Pixels become units here. A 200 x 100 rect at 100 pixels per unit with its pivot at the
    // bottom left has the offset (-100, -50), which gives centre (1, 0.5) and extents (1, 0.5,
    // 0.1).
    const float w = m_Rect.width / m_PixelsToUnits;
    const float h = m_Rect.height / m_PixelsToUnits;
    const float ox = m_Offset.x / m_PixelsToUnits;
    const float oy = m_Offset.y / m_PixelsToUnits;
    return AABB(Vector3f(offset.x - ox, offset.y - oy, 0), Vector3f(w * 0.5f, h * 0.5f, 0.1f));
}

void Sprite::SetRenderData(const SpriteRenderData& data)
{
    // The assignment overwrites data that a submitted draw may still be reading.
    WaitOnRenderThreadUse();
    m_RD = data;
}

void Sprite::GenerateOutline(float detail, uint8_t alphaTolerance, bool holeDetection, Polygon2D::TPaths& outlines, int extrude)
{
    // Zero is a real value, meaning no extrusion; only a negative one selects the stored amount.
    const unsigned int pixels = extrude < 0 ? m_Extrude : (unsigned int)extrude;
    GenerateSpriteOutline(m_RD.texture, m_PixelsToUnits, m_Rect, m_Offset, detail, alphaTolerance, holeDetection, pixels, &outlines, nullptr, nullptr, nullptr);
}

void Sprite::SetRenderFence(uint32_t fence)
{
    // One fence is held: a later draw replaces the earlier value, and the wait is for the last one
    // set. The separate flag means no fence number has to stand for none.
    m_RenderFence = fence;
    m_RenderFencePending = true;
}

void Sprite::WaitOnRenderThreadUse()
{
    // A sprite that was not drawn since the last wait returns here without touching the device, so
    // destroying it does not need one.
    if (!m_RenderFencePending)
        return;
    GetGfxDevice().WaitOnCPUFence(m_RenderFence);
    m_RenderFencePending = false;
}

// Runs at the end of a reading Transfer. The first problem found becomes the message; an empty
// message means the data is accepted, which includes a sprite with no vertices and no indices.
void Sprite::CheckReadRenderData()
{
    std::string detail;
    if (!(m_PixelsToUnits > 0))
        detail = Format("its pixels-to-units ratio %g is not positive", m_PixelsToUnits);
    else if (m_RD.vertices.size() > SpriteRenderData::kMaxVertexCount)
        detail = Format("its %zu vertices are more than 16-bit indices reach", m_RD.vertices.size());
    else
    {
        for (size_t i = 0; i < m_RD.indices.size(); ++i)
        {
            // Valid indices run to the vertex count less one: with 4 vertices, 3 passes and 4 is
            // refused. One bad index condemns the whole mesh, so the search stops.
            if (m_RD.indices[i] >= m_RD.vertices.size())
            {
                detail = Format("index %u at %zu is past its %zu vertices", (unsigned int)m_RD.indices[i], i, m_RD.vertices.size());
                break;
            }
        }
    }
    if (detail.empty())
        return;
    ErrorStringObject(Format("Sprite '%s' is refused: %s", GetName(), detail.c_str()), this);
    // Both arrays are emptied together, since indices without their vertices would reach past the
    // end. The rect, offset and texture stay as read.
    m_RD.vertices.clear();
    m_RD.indices.clear();
    m_PixelsToUnits = kDefaultPixelsToUnits;
}

IMPLEMENT_CLASS(Sprite)
IMPLEMENT_OBJECT_SERIALIZE(Sprite)

IMPLEMENT_REGISTER_CLASS(Sprite, nullptr, nullptr, nullptr)
