// The frame constants of a quad draw and one generator per billboard mode. Corners are written in
// the order 0, 1, 2, 3 of each quad, which the camera sees clockwise.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGeometry.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"

namespace
{
const float kNormalBendDegreesToRadians = 0.0174533f;
// |corner direction| is √2 for camera-facing billboards and 1 for the others.
const float kBillboardCornerNormalFactor = 0.70710677f;
// An eighth of a turn. Without it, corner 0 of an unturned flat or upright quad would lie along
// xSpan instead of on the diagonal between the two spans.
const float kDiagonalTurn = 0.7853982f;
// Compared with the squared speed, so the cut-off is a speed of about 0.003. It also keeps the
// division by the speed's square root away from zero.
const float kMinStretchSpeedSqr = 0.00001f;

// One texture-sheet frame as a rectangle of the sheet.
struct SheetRect
{
    float left, bottom, right, top;
};

// Frames run left to right from the top row down, while v grows upwards, hence the subtraction
// from 1. On a 2 x 2 sheet, frame 2 is column 0 of row 1: left 0, bottom 1 - 0.5 - 0.5 = 0. Frame
// 4 gives row 2 and bottom -0.5. numTilesX must be at least 1, which
// CalculateParticleGeomConstants ensures.
SheetRect SheetFrame(const ParticleSystemGeomConstInputData& constants, int frame)
{
    const int column = frame % constants.numTilesX;
    const int row = frame / constants.numTilesX;
    SheetRect rect;
    rect.left = (float)column * constants.animUScale;
    rect.bottom = 1.0f - constants.animVScale - (float)row * constants.animVScale;
    rect.right = rect.left + constants.animUScale;
    rect.top = rect.bottom + constants.animVScale;
    return rect;
}

// The corner offsets from the view-space centre and the directions their normals bend along.
struct QuadCorners
{
    Vector3f position[4];
    Vector3f direction[4];
};

// h is half the size after the view limit and may be negative behind a perspective camera, which
// mirrors the quad. size is the unlimited size, read only for the length of stretched quads. The
// last branch serves both the flat and the upright mode, as their difference is already in the
// spans.
template<int kMode>
void MakeCorners(QuadCorners& quad, const Vector3f& p, float h, float size, size_t i, const ParticleSystemGeomConstInputData& constants, const ParticleSystemRendererData& data,
    const Matrix4x4f& modelView, const ParticleSystemParticles& particles)
{
    if constexpr (kMode == kParticleRenderModeBillboard)
    {
        const float s = std::sin(particles.rotation[i]);
        const float c = std::cos(particles.rotation[i]);
        // At rotation 0 these are (-1, 1) and (1, 1), the top left and top right corners. A
        // growing rotation turns the quad clockwise on screen.
        quad.direction[0] = Vector3f(s - c, s + c, 0.0f);
        quad.direction[1] = Vector3f(s + c, c - s, 0.0f);
        quad.direction[2] = -quad.direction[0];
        quad.direction[3] = -quad.direction[1];
        for (int k = 0; k < 4; ++k)
            quad.position[k] = p + quad.direction[k] * h;
    }
    else if constexpr (kMode == kParticleRenderModeStretch)
    {
        // Both velocities are in view space here: the particle's is turned by modelView, the
        // camera's was turned when the constants were computed.
        const Vector3f v = modelView.MultiplyVector3(particles.velocity[i] + particles.animatedVelocity[i]) - constants.cameraVelocity * data.m_CameraVelocityScale;
        const float speedSqr = SqrMagnitude(v);
        Vector3f tail = p;
        Vector3f across(1.0f, 0.0f, 0.0f);
        if (speedSqr > kMinStretchSpeedSqr)
        {
            // Length size × lengthScale plus speed × velocityScale, behind the head.
            const float k = size * data.m_LengthScale / std::sqrt(speedSqr) + data.m_VelocityScale;
            // With size 1, length scale 2, speed 10 and velocity scale 0.1, k is 2 / 10 + 0.1 =
            // 0.3 and the tail lies 3 behind the head.
            tail = p - v * k;
            // The screen direction across the particle's path: the (x, y) part of cross(tail, p).
            const float ex = p.z * tail.y - p.y * tail.z;
            const float ey = p.x * tail.z - p.z * tail.x;
            const float lengthSqr = ex * ex + ey * ey;
            // The length is 0 when head, tail and eye are in one line on screen. A scale of 0 then
            // collapses the quad instead of dividing by zero.
            const float scale = lengthSqr > 0.0f ? 1.0f / std::sqrt(lengthSqr) : 0.0f;
            across = Vector3f(ex * scale, ey * scale, 0.0f);
        }
        // The width comes from the limited h but the length from the unlimited size, so the view
        // limit narrows a stretched quad without shortening it. Below the speed cut-off the tail
        // equals p, and the quad is a line h to either side.
        quad.position[0] = p + across * h;
        quad.position[1] = tail + across * h;
        quad.position[2] = tail - across * h;
        quad.position[3] = p - across * h;
        quad.direction[0] = quad.direction[1] = across;
        quad.direction[2] = quad.direction[3] = -across;
    }
    else
    {
        // The corners lie on the rotated diagonals, at h from the centre.
        const float theta = particles.rotation[i] + kDiagonalTurn;
        const float s = std::sin(theta);
        const float c = std::cos(theta);
        // a and b have length 1 for perpendicular unit spans, so h is the distance to the corners
        // and not half a side: size 2 gives sides of about 1.41.
        const Vector3f a = constants.ySpan * c - constants.xSpan * s;
        const Vector3f b = constants.ySpan * s + constants.xSpan * c;
        quad.direction[0] = b;
        quad.direction[1] = a;
        quad.direction[2] = -b;
        quad.direction[3] = -a;
        for (int k = 0; k < 4; ++k)
            quad.position[k] = p + quad.direction[k] * h;
    }
}

// Reads the particle streams at begin to end - 1 but writes from out[0], so out needs room for
// (end - begin) * 4 vertices. Positions come out in view space, normals in world space.
template<int kMode>
void GenerateParticleGeometry(ParticleSystemVertex* out, const ParticleSystemGeomConstInputData& constants, const ParticleSystemRendererData& data, const ParticleSystemParticles& particles,
    const ParticleSystemParticlesTempData& temp, size_t begin, size_t end, const Matrix4x4f& modelView, const Matrix4x4f& inverseView)
{
    const float maxFrame = constants.numUVFrames;
    for (size_t i = begin; i < end; ++i)
    {
        const Vector3f p = modelView.MultiplyPoint3(particles.position[i]);
        const float size = temp.size[i];
        // View-space z is negative in front of the camera and so is maxPlaneScale in perspective,
        // which makes the limit positive there. At z = -10 with a scale of -0.5 the limit is 5, so
        // size 8 gives h = 2.5.
        const float h = std::min(p.z * constants.maxPlaneScale + constants.maxOrthoSize, size) * 0.5f;
        const ColorRGBA32 color = temp.color[i];

        SheetRect frame = { 0.0f, 0.0f, 1.0f, 1.0f };
        SheetRect next = frame;
        float blend = 0.0f;
        if (constants.usesSheetIndex)
        {
            // A sheet position outside 0..1 (or NaN) would leave the frame number out of any
            // integer's range; the frame after the last still lies below the sheet, as it should.
            const float position = temp.sheetIndex[i] * maxFrame;
            // Written as >= so that NaN, which fails any ordered comparison, takes the 0 branch.
            const float f = position >= 0.0f ? std::min(position, maxFrame) : 0.0f;
            const int a = (int)f;
            frame = SheetFrame(constants, a);
            next = SheetFrame(constants, a + 1);
            // On a sheet of 4 frames, position 0.99 gives f = 3.96: frame 3, blended 0.96 towards
            // frame 4.
            blend = f - (float)a;
        }

        QuadCorners quad;
        MakeCorners<kMode>(quad, p, h, size, i, constants, data, modelView, particles);
        const Vector2f uv[4] = { Vector2f(frame.left, frame.top), Vector2f(frame.right, frame.top), Vector2f(frame.right, frame.bottom), Vector2f(frame.left, frame.bottom) };
        const Vector2f nextUV[4] = { Vector2f(next.left, next.top), Vector2f(next.right, next.top), Vector2f(next.right, next.bottom), Vector2f(next.left, next.bottom) };
        for (int k = 0; k < 4; ++k)
        {
            ParticleSystemVertex& vertex = out[(i - begin) * 4 + (size_t)k];
            vertex.position = quad.position[k];
            // The facing part, weighted by the sine of the bend, is already in world space; the
            // corner's outward part, weighted by the cosine, is turned to world space here.
            vertex.normal = constants.bentNormalVector + inverseView.MultiplyVector3(quad.direction[k] * constants.bentNormalFactor);
            vertex.color = color;
            vertex.uv = uv[k];
            vertex.tangent = Vector4f(nextUV[k].x, nextUV[k].y, blend, 0.0f);
        }
    }
}
}

void CalculateParticleGeomConstants(ParticleSystemGeomConstInputData& constants, const Matrix4x4f& view, const Matrix4x4f& inverseView, const ParticleCameraInfo& camera,
    const ParticleSystemRendererData& data, int numTilesX, int numTilesY, bool usesSheetIndex)
{
    constants.viewMatrix = view;
    constants.cameraVelocity = view.MultiplyVector3(camera.velocity);
    const float farWidth = camera.farPlaneWidth;
    // The view is farWidth * |z| / farClip wide at depth z. One of maxPlaneScale and maxOrthoSize
    // is 0, so the generator can add both terms without asking for the projection.
    constants.maxPlaneScale = camera.orthographic ? 0.0f : -farWidth * data.m_MaxParticleSize / camera.farClip;
    constants.maxOrthoSize = camera.orthographic ? farWidth * data.m_MaxParticleSize : 0.0f;
    // Counts below 1 become 1, which keeps the divisions below and those in SheetFrame from
    // dividing by zero.
    constants.numTilesX = std::max(1, numTilesX);
    constants.numTilesY = std::max(1, numTilesY);
    constants.numUVFrames = (float)(constants.numTilesX * constants.numTilesY);
    constants.animUScale = 1.0f / (float)constants.numTilesX;
    constants.animVScale = 1.0f / (float)constants.numTilesY;

    // World -x and +z, the spans of a flat quad. Their cross product points up, to (0, 1, 0), and
    // gives the flat quad its normal below.
    Vector3f xSpan0(-1.0f, 0.0f, 0.0f);
    Vector3f ySpan0(0.0f, 0.0f, 1.0f);
    if (data.m_RenderMode == kParticleRenderModeVerticalBillboard)
    {
        // Upright, turned about world up towards the view.
        ySpan0 = Vector3f(0.0f, 1.0f, 0.0f);
        // For a level camera looking along +z, world z is (0, 0, -1) in view space, so xSpan0
        // becomes (-1, 0, 0) and the quad's normal points back at the camera.
        const Vector3f forward = view.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
        xSpan0 = NormalizeSafe(Vector3f(forward.z, 0.0f, -forward.x));
    }
    constants.xSpan = view.MultiplyVector3(xSpan0);
    constants.ySpan = view.MultiplyVector3(ySpan0);
    constants.usesSheetIndex = usesSheetIndex;

    // A direction of 1 makes a quarter turn: sine 1, cosine 0, so the four normals agree with the
    // facing. A direction of 0 leaves just the outward corner directions.
    const float angle = data.m_NormalDirection * 90.0f * kNormalBendDegreesToRadians;
    const float factor = data.m_RenderMode == kParticleRenderModeBillboard ? kBillboardCornerNormalFactor : 1.0f;
    // Camera-facing quads face the viewer; flat and upright ones face along their world plane's
    // normal, taken from the world axes: the view-space spans would turn it by the view twice.
    Vector3f facing(0.0f, 0.0f, 1.0f);
    if (data.m_RenderMode == kParticleRenderModeHorizontalBillboard || data.m_RenderMode == kParticleRenderModeVerticalBillboard)
        facing = view.MultiplyVector3(NormalizeSafe(Cross(xSpan0, ySpan0)));
    constants.bentNormalFactor = factor * std::cos(angle);
    constants.bentNormalVector = inverseView.MultiplyVector3(facing * std::sin(angle));
}

// renderMode picks the generator, but the spans and normals in constants follow data.m_RenderMode,
// so the constants have to be computed for the same mode.
void DrawParticlesInternal(const ParticleSystemGeomConstInputData& constants, const ParticleSystemRendererData& data, const Matrix4x4f& modelView, const Matrix4x4f& inverseView,
    const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& temp, ParticleSystemVertex* out, size_t first, size_t count, int renderMode)
{
    const size_t end = first + count;
    switch (renderMode)
    {
    case kParticleRenderModeBillboard:
        GenerateParticleGeometry<kParticleRenderModeBillboard>(out, constants, data, particles, temp, first, end, modelView, inverseView);
        break;
    case kParticleRenderModeStretch:
        GenerateParticleGeometry<kParticleRenderModeStretch>(out, constants, data, particles, temp, first, end, modelView, inverseView);
        break;
    case kParticleRenderModeHorizontalBillboard:
    case kParticleRenderModeVerticalBillboard:
        // The two differ only in their spans.
        GenerateParticleGeometry<kParticleRenderModeHorizontalBillboard>(out, constants, data, particles, temp, first, end, modelView, inverseView);
        break;
    default:
        break;
    }
}
