// The flare asset: its defaults, the images its texture layouts cut, and the drawing of its
// elements for one source as camera-space quads.
#include "Runtime/Camera/Flare.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/CameraSpaceEffect.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture.h"

namespace
{
// Turns a flare asset and one source into a single chunk of textured quads. Small pure functions,
// chosen by the layout number, give the image rectangle of an element, and Render combines it with
// the source's camera-space point, the fogged brightness and the colours. AwakeFromLoad marks the
// half-texel inset with this constant, and the next Render measures the texture and stores the
// result for later draws.
const float kUncomputedInset = -1.0f;

// Layout 0: one large image over the top half, four small ones in two rows below it.
FlareImageRect LargeAndFourSmall(int64_t index, float px, float py)
{
    if (index == 0)
        return { px, py, 1.0f - px, 0.5f - py };
    // The small images run left to right, then down. Index 4 gives k = 3, column 1, row 1: 0.5 to
    // 1 across and 0.75 to 1 down, before the inset.
    const int64_t k = index - 1;
    const float column = (float)(k % 2);
    const float row = (float)(k / 2);
    return { 0.5f * column + px, 0.5f + 0.25f * row + py, 0.5f * (column + 1.0f) - px, 0.5f + 0.25f * (row + 1.0f) - py };
}

// Layout 1: one large image, two medium ones down the left half, eight small ones on the right.
// The first three take no inset on their left and top edges.
FlareImageRect LargeTwoMediumEightSmall(int64_t index, float px, float py)
{
    if (index == 0)
        return { 0.0f, 0.0f, 1.0f - px, 0.5f - py };
    if (index == 1)
        return { 0.0f, 0.5f, 0.5f - px, 0.75f - py };
    if (index == 2)
        return { 0.0f, 0.75f, 0.5f - px, 1.0f - py };
    // Indices 3 to 10 fill two columns and four rows of cells 0.25 wide and 0.125 high. Index 10
    // gives k = 7, column 1, row 3: 0.75 to 1 across, 0.875 to 1 down, before the inset.
    const int64_t k = index - 3;
    const float column = (float)(k % 2);
    const float row = (float)(k / 2);
    return { 0.5f + 0.25f * column + px, 0.5f + 0.125f * row + py, 0.5f + 0.25f * (column + 1.0f) - px, 0.5f + 0.125f * (row + 1.0f) - py };
}

// Layout n >= 2: a grid of n - 1 columns and rows.
FlareImageRect Grid(int layout, int64_t index, float px, float py)
{
    // The caller passes layouts of 2 or more, so g is at least 1 and can divide. Layout 4 with
    // index 4 gives g = 3, column 1, row 1: the middle cell.
    const int64_t g = (int64_t)layout - 1;
    const float size = (float)g;
    const float column = (float)(index % g);
    const float row = (float)(index / g);
    return { column / size + px, row / size + py, (column + 1.0f) / size - px, (row + 1.0f) / size - py };
}

}

FlareImageRect GetFlareImageRect(int layout, uint32_t imageIndex, const Vector2f& inset)
{
    // Signed 64 bits hold every 32-bit index, so the subtractions in the helpers cannot wrap and a
    // large index does not turn negative.
    const int64_t index = imageIndex;
    if (layout == 1)
        return LargeTwoMediumEightSmall(index, inset.x, inset.y);
    // Stored layouts below 0 have no images of their own; they read as the first layout.
    if (layout >= 2)
        return Grid(layout, index, inset.x, inset.y);
    return LargeAndFourSmall(index, inset.x, inset.y);
}

Flare::Flare(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Elements(kMemRenderer)
    , m_TextureLayout(0)
    , m_UseFog(true)
    , m_HalfTexelInset(0.0f, 0.0f)
{
}

// Leaves exactly one element, the first image at the source itself. The texture reference and the
// inset are not touched.
void Flare::Reset()
{
    Super::Reset();
    FlareElement element;
    element.m_ImageIndex = 0;
    element.m_Position = 0.0f;
    element.m_Size = 0.5f;
    element.m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    element.m_UseLightColor = true;
    element.m_Rotate = false;
    element.m_Zoom = true;
    element.m_Fade = true;
    m_Elements.clear();
    m_Elements.push_back(element);
    m_TextureLayout = 0;
    m_UseFog = true;
}

void Flare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The texture may have changed with the load: the inset follows it on the next draw.
    m_HalfTexelInset = Vector2f(kUncomputedInset, kUncomputedInset);
}

Texture* Flare::GetTexture() const
{
    return m_FlareTexture;
}

void Flare::Render(const Vector3f& point, float brightness, const ColorRGBAf& color, const ChannelAssigns& channels)
{
    // Half a texel is not negative, so -1 cannot be a measured value and the exact compare is
    // enough. A 4 by 4 texture gives 0.5 * 0.25 = 0.125 on both axes.
    if (m_HalfTexelInset.x == kUncomputedInset)
    {
        Texture* texture = GetTexture();
        m_HalfTexelInset = texture != nullptr ? Vector2f(0.5f * texture->GetTexelSizeX(), 0.5f * texture->GetTexelSizeY()) : Vector2f(0.0f, 0.0f);
    }
    // Only rotated elements use this direction. A source almost on the view axis has none worth
    // using, and dividing by its tiny length would be unstable, so +x stands in.
    const float lengthSquared = point.x * point.x + point.y * point.y;
    float directionX = 1.0f;
    float directionY = 0.0f;
    if (lengthSquared > 0.00001f)
    {
        const float length = std::sqrt(lengthSquared);
        directionX = point.x / length;
        directionY = point.y / length;
    }
    // Brightness after fog. It scales zoomed sizes as well as colours, so fog also shrinks zoomed
    // elements: a fog factor of 0.25 turns 0.8 into 0.6.
    float b = brightness;
    if (m_UseFog)
    {
        const RenderSettings* settings = GetRenderSettingsPtr();
        if (settings != nullptr)
            b *= 1.0f - settings->CalcFogFactor(point.z);
    }

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    const unsigned int vertexCount = 4u * (unsigned int)m_Elements.size();
    void* memory = nullptr;
    if (!vbo.GetChunk(kCameraSpaceChannelMask, vertexCount, 0, DynamicVBO::kDrawQuads, &memory, nullptr) || memory == nullptr)
        return;
    CameraSpaceVertex* out = static_cast<CameraSpaceVertex*>(memory);
    for (const FlareElement& element : m_Elements)
    {
        const FlareImageRect image = GetFlareImageRect(m_TextureLayout, element.m_ImageIndex, m_HalfTexelInset);
        // Camera space looks down -z, so s is negative for a source in front. Size 10 at z = -10
        // without zoom gives s = -1, and the first vertex lands at (cx + 1, cy + 1). That is the
        // upper right corner, which is why it takes image.right and image.top.
        const float s = element.m_Size * point.z * (element.m_Zoom ? 0.01f * b : 0.01f);
        // With a = e = s the corners lie on the diagonals, about 1.414 * s from the centre. A
        // rotated quad puts a corner on the line instead, and the factor 1.4 keeps nearly the same
        // corner distance.
        const float a = element.m_Rotate ? 1.4f * s * directionX : s;
        const float e = element.m_Rotate ? 1.4f * s * directionY : s;
        const float cx = point.x * (1.0f - element.m_Position);
        const float cy = point.y * (1.0f - element.m_Position);
        ColorRGBAf tint;
        if (element.m_UseLightColor)
        {
            tint = ColorRGBAf(element.m_Color.r * color.r, element.m_Color.g * color.g, element.m_Color.b * color.b, element.m_Color.a * color.a);
            if (element.m_Fade)
                tint = ColorRGBAf(tint.r * b, tint.g * b, tint.b * b, tint.a * b);
        }
        else
        {
            // Without the light colour the brightness applies whatever m_Fade says.
            tint = ColorRGBAf(element.m_Color.r * b, element.m_Color.g * b, element.m_Color.b * b, element.m_Color.a * b);
        }
        const ColorRGBA32 bytes = DrawUtil::ConvertSpriteColor(tint);
        *out++ = MakeCameraSpaceVertex(cx - a, cy - e, point.z, bytes, image.right, 1.0f - image.top);
        *out++ = MakeCameraSpaceVertex(cx + e, cy - a, point.z, bytes, image.left, 1.0f - image.top);
        *out++ = MakeCameraSpaceVertex(cx + a, cy + e, point.z, bytes, image.left, 1.0f - image.bottom);
        *out++ = MakeCameraSpaceVertex(cx - e, cy + a, point.z, bytes, image.right, 1.0f - image.bottom);
    }
    // The loop wrote four vertices per element, so the released count equals the reserved one. The
    // release has to follow the last write and precede the submit.
    vbo.ReleaseChunk(vertexCount, 0);
    SubmitCameraSpaceChunk(channels);
}

IMPLEMENT_CLASS(Flare)
IMPLEMENT_OBJECT_SERIALIZE(Flare)

IMPLEMENT_REGISTER_CLASS(Flare, nullptr, nullptr, nullptr)
