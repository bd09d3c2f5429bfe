// ParticleRenderer's frames, quads, bounds, registration and factory.
#include "Runtime/Filters/Particles/ParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSpaceEffect.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Profiler/Profiler.h"

PROFILER_INFORMATION(gParticlesProfile, "ParticleRenderer.Render", kProfilerParticles);

namespace
{
// Half the diagonal of a unit square: how far a quad reaches past its centre.
const float kHalfDiagonal = 0.70710677f;
// Used for squared speeds and squared lengths on the view plane alike. Below it a direction is too
// short to divide by, so stretching or its direction is replaced by a fixed choice.
const float kMinSqrSpeed = 0.00001f;
// Beyond this a texture grid's frame table is not built: the product of stored tile counts
// could pass the range of a count.
const int64_t kMaxUVFrames = 1 << 24;

// Depth keys of the sorted billboards, shared by every renderer; grows to the largest list.
dynamic_array<float>* s_Dist = nullptr;

// Created at first use and kept between draws. CleanupClass frees it and sets the pointer to null,
// so a later call would build a new one.
dynamic_array<float>& DepthKeys()
{
    if (s_Dist == nullptr)
        s_Dist = KORVA_NEW(dynamic_array<float>, kMemParticles)(kMemParticles);
    return *s_Dist;
}

// Depth-sorting lists that are far from sorted by moving each particle a step at a time would
// cost a square of the count; past this many moves per particle the rest is sorted at once.
const size_t kInsertionMovesPerParticle = 8;

// Sorts the whole list, not just the unsorted tail, by sorting small pairs of depth and index and
// then moving each particle once. Keys and particles leave in the same order. The keys must be
// free of NaN, since std::stable_sort needs a consistent comparison.
void StableSortRest(Particle* particles, float* keys, size_t count)
{
    struct DepthKey
    {
        float depth;
        uint32_t index;
    };
    dynamic_array<DepthKey> order(kMemTempAlloc);
    order.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = DepthKey{ keys[i], (uint32_t)i };
    // Stability keeps particles of equal depth in their order, so the result matches what the
    // insertion sort would have given and such particles do not flicker between frames.
    std::stable_sort(order.begin(), order.end(), [](const DepthKey& a, const DepthKey& b) { return a.depth < b.depth; });
    dynamic_array<Particle> sorted(kMemTempAlloc);
    sorted.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Keys of 3, 1, 2 give the indices 1, 2, 0, so place 0 takes particle 1. The copy goes to
        // a second buffer because writing in place would overwrite particles still to be read; the
        // keys can be rewritten here since the pairs hold their own copy.
        sorted[i] = particles[order[i].index];
        keys[i] = order[i].depth;
    }
    memcpy(static_cast<void*>(particles), sorted.data(), count * sizeof(Particle));
}

// The half size of a quad at that depth, never more than the share of the view width.
struct SizeLimit
{
    // View depth is negative in front of the camera, so a perspective camera uses a negative slope
    // and no constant, and an orthographic one just the constant. With a slope of -0.25, a depth
    // of -10 allows a size of 2.5: a particle of size 4 is cut to a half size of 1.25, one of size
    // 1 keeps 0.5.
    float slope;
    float constant;
    float Half(float depth, float size) const { return 0.5f * std::min(depth * slope + constant, size); }
};

// The frame of a particle: (x, y, width, height) of its texture rectangle.
Rectf ParticleFrame(const Particle& particle, const Rectf* frames, int frameCount, float frameStep)
{
    // No frames means no grid, and the particle takes the whole texture.
    if (frameCount < 1)
        return Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    // A particle left without a life (an unusable emitter mesh) shows its first frame.
    float t = particle.startEnergy > 0.0f ? particle.energy / particle.startEnergy : 0.0f;
    // The negated test catches NaN as well as negative energy, which a plain t < 0 would let
    // through.
    if (!(t >= 0.0f))
        t = 0.0f;
    t = std::min(t, 1.0f);
    // The share of life used up, times the frames to play. With 4 frames and 2 cycles the step is
    // 8: a particle with a quarter of its life left is at 0.75 * 8 = 6, and 6 % 4 shows frame 2.
    const float position = (1.0f - t) * frameStep;
    uint32_t index = 0;
    // Converting a float outside the range of uint32_t is undefined, so very large positions are
    // first brought below the frame count.
    if (position >= 4294967296.0f)
        index = (uint32_t)std::fmod(position, (float)frameCount);
    else if (position >= 0.0f)
        index = (uint32_t)position;
    // The remainder repeats the frames for further cycles and also covers the end of life, where 4
    // frames and one cycle give position 4, one past the last frame.
    return frames[index % (uint32_t)frameCount];
}

// Corners come in the order top left, top right, bottom right, bottom left, as the billboard
// shapes build them. The texture's v runs upwards, so the top corners take frame.y + frame.height.
void WriteQuad(LegacyParticleVertex* out, const Vector3f corners[4], const ColorRGBA32& color, const Rectf& frame)
{
    const Vector2f uvs[4] = { Vector2f(frame.x, frame.y + frame.height), Vector2f(frame.x + frame.width, frame.y + frame.height), Vector2f(frame.x + frame.width, frame.y),
        Vector2f(frame.x, frame.y) };
    for (int k = 0; k < 4; ++k)
    {
        out[k].position = corners[k];
        // Points along +z of view space, back towards the camera, whatever the quad's own tilt.
        out[k].normal = Vector3f(0.0f, 0.0f, 1.0f);
        out[k].color = color;
        out[k].uv = uvs[k];
    }
}

// What Render works out once per draw for the vertex loop. The camera's velocity must be in the
// same space as the particles, the axes serve just the flat modes, and the frames are borrowed
// from the renderer, so the settings must not outlive its table.
struct QuadSettings
{
    Matrix4x4f view;
    Vector3f cameraVelocity;
    Vector3f axisA;
    Vector3f axisB;
    SizeLimit limit;
    float cameraVelocityScale;
    float lengthScale;
    float velocityScale;
    const Rectf* frames;
    int frameCount;
    float frameStep;
    int mode;
    bool swizzleColors;
};

enum QuadShape
{
    kShapeBillboard,
    kShapeRotatedBillboard,
    kShapeFlat,
    kShapeRotatedFlat,
    kShapeStretched,
    kShapeStretchForward,
    kShapeCollapsed
};

// Sorted billboards differ from plain ones just in the order of the particles, and horizontal from
// vertical ones just in the axes that Render sets, so each pair shares a shape. Rotated shapes are
// not chosen here but in the loop, particle by particle.
QuadShape ShapeOfMode(int mode)
{
    switch (mode)
    {
    case kParticleBillboard:
    case kParticleSortedBillboard:
        return kShapeBillboard;
    case kParticleStretchForward:
        return kShapeStretchForward;
    case kParticleStretched:
        return kShapeStretched;
    case kParticleHorizontalBillboard:
    case kParticleVerticalBillboard:
        return kShapeFlat;
    default:
        // A mode outside the known values, such as one from stored data, still gets a defined
        // shape, one that draws nothing.
        return kShapeCollapsed;
    }
}

// Writes exactly four vertices for each particle, so out must have room for count * 4. Positions
// are transformed to view space here on the CPU, which is why Render draws the chunk without a
// further camera transform.
void WriteParticleQuads(const QuadSettings& settings, const Particle* particles, size_t count, LegacyParticleVertex* out)
{
    const Matrix4x4f& m = settings.view;
    QuadShape shape = ShapeOfMode(settings.mode);
    for (size_t i = 0; i < count; ++i, out += 4)
    {
        const Particle& particle = particles[i];
        // Once a particle is rotated, the rest of the call takes the rotated formulas.
        if (particle.rotation != 0.0f)
        {
            // For billboards the switch does not change later particles without rotation: cos 0 =
            // 1 and sin 0 = 0 turn the rotated formulas back into the plain ones.
            if (shape == kShapeBillboard)
                shape = kShapeRotatedBillboard;
            else if (shape == kShapeFlat)
                shape = kShapeRotatedFlat;
        }
        const Vector3f& p = particle.position;
        const Vector3f P = m.MultiplyPoint3(p);
        const float size = particle.size;
        Vector3f corners[4];
        switch (shape)
        {
        case kShapeBillboard:
        {
            const float h = settings.limit.Half(P.z, size);
            corners[0] = Vector3f(P.x - h, P.y + h, P.z);
            corners[1] = Vector3f(P.x + h, P.y + h, P.z);
            corners[2] = Vector3f(P.x + h, P.y - h, P.z);
            corners[3] = Vector3f(P.x - h, P.y - h, P.z);
            break;
        }
        case kShapeRotatedBillboard:
        {
            const float h = settings.limit.Half(P.z, size);
            // The half size is folded into sine and cosine, which saves a multiplication at each
            // corner. Positive angles turn clockwise on screen: at a quarter turn c = 0 and s = h,
            // so the top left corner moves to (P.x + h, P.y + h), the top right.
            const float c = h * std::cos(particle.rotation);
            const float s = h * std::sin(particle.rotation);
            corners[0] = Vector3f(P.x - c + s, P.y + c + s, P.z);
            corners[1] = Vector3f(P.x + c + s, P.y + c - s, P.z);
            corners[2] = Vector3f(P.x + c - s, P.y - c - s, P.z);
            corners[3] = Vector3f(P.x - c - s, P.y - c + s, P.z);
            break;
        }
        case kShapeFlat:
        case kShapeRotatedFlat:
        {
            // The plain flat quad pulls its depth forward by half its diagonal for the limit.
            const float depth = shape == kShapeFlat ? P.z - kHalfDiagonal * size : P.z;
            const float h = settings.limit.Half(depth, size);
            Vector3f a = settings.axisA * h;
            Vector3f b = settings.axisB * h;
            if (shape == kShapeRotatedFlat)
            {
                const float c = std::cos(particle.rotation);
                const float s = std::sin(particle.rotation);
                // Kept in a temporary because b's formula on the next line still needs the
                // unturned a.
                const Vector3f turnedA = a * c + b * s;
                b = b * c - a * s;
                a = turnedA;
            }
            // The corners are laid out in the particles' own space and then transformed one by
            // one, so the quad stays in the plane of its two axes instead of facing the camera.
            corners[0] = m.MultiplyPoint3(p - a + b);
            corners[1] = m.MultiplyPoint3(p + a + b);
            corners[2] = m.MultiplyPoint3(p + a - b);
            corners[3] = m.MultiplyPoint3(p - a - b);
            break;
        }
        case kShapeStretched:
        case kShapeStretchForward:
        {
            const Vector3f relative = particle.velocity - settings.cameraVelocity * settings.cameraVelocityScale;
            const float sqrSpeed = SqrMagnitude(relative);
            // Multiplied by the velocity, this gives a streak of velocityScale * speed +
            // lengthScale * size. With size 0.5, length scale 2, speed 4 and velocity scale 0.1 it
            // is 0.1 + 1 / 4 = 0.35, a streak of 1.4 = 0.4 + 1. Slow particles get 0, which avoids
            // a division by zero.
            const float stretch = sqrSpeed > kMinSqrSpeed ? settings.velocityScale + settings.lengthScale * size / std::sqrt(sqrSpeed) : 0.0f;
            if (shape == kShapeStretched)
            {
                // The tail, behind the particle along its motion relative to the camera.
                const Vector3f T = m.MultiplyPoint3(p - relative * stretch);
                // J and G are the x and y of the cross product of T and P. The eye is the origin
                // of view space, so this vector is at right angles to the plane through the eye
                // and the streak, and widening along it turns the quad's face to the viewer.
                float J = T.y * P.z - T.z * P.y;
                float G = P.x * T.z - T.x * P.z;
                const float h = settings.limit.Half(T.z, size);
                const float length = std::sqrt(J * J + G * G);
                // The length is 0 when P and T coincide, as without stretch, or lie on one line
                // through the eye. Dividing would put NaN into the vertices; skipping it leaves
                // both offsets at 0.
                if (length != 0.0f)
                {
                    J *= h / length;
                    G *= h / length;
                }
                corners[0] = Vector3f(P.x + J, P.y + G, P.z);
                corners[1] = Vector3f(T.x + J, T.y + G, T.z);
                corners[2] = Vector3f(T.x - J, T.y - G, T.z);
                corners[3] = Vector3f(P.x - J, P.y - G, P.z);
            }
            else
            {
                // This shape runs ahead of the particle, to H, where the stretched one trails
                // behind.
                const Vector3f H = m.MultiplyPoint3(p + relative * stretch);
                Vector2f d(H.x - P.x, H.y - P.y);
                // Motion straight along the view, or none, leaves no direction on the view plane.
                // The x axis stands in for it, so the quad keeps its width and the division below
                // has a divisor above 0.
                if (d.x * d.x + d.y * d.y < kMinSqrSpeed)
                    d = Vector2f(1.0f, 0.0f);
                const float h = settings.limit.Half(H.z, size);
                const float scale = h / std::sqrt(d.x * d.x + d.y * d.y);
                // The direction turned by a quarter and scaled to the half size: d = (3, 4) with h
                // = 1 gives a scale of 0.2 and w = (-0.8, 0.6).
                const Vector2f w(-d.y * scale, d.x * scale);
                corners[0] = Vector3f(P.x + w.x, P.y + w.y, P.z);
                corners[1] = Vector3f(H.x + w.x, H.y + w.y, H.z);
                corners[2] = Vector3f(H.x - w.x, H.y - w.y, H.z);
                corners[3] = Vector3f(P.x - w.x, P.y - w.y, P.z);
            }
            break;
        }
        case kShapeCollapsed:
            // The vertices are still written because the chunk is released with four for each
            // particle; four equal corners cover no pixels.
            corners[0] = corners[1] = corners[2] = corners[3] = Vector3f::zero;
            break;
        }
        const ColorRGBA32 color = settings.swizzleColors ? SwizzleColorForPlatform(particle.color) : particle.color;
        WriteQuad(out, corners, color, ParticleFrame(particle, settings.frames, settings.frameCount, settings.frameStep));
    }
}
}

// Sorts by rising key. In view space what lies farther ahead has the lower z, so the farthest
// particles come first and nearer ones blend over them. Keys and particles are moved together, so
// keys[i] belongs to particles[i] throughout.
void SortParticlesByDepth(Particle* particles, float* keys, size_t count)
{
    // An insertion sort compares and moves as a gnome sort swaps, so the order is the same; it
    // is cheap on the nearly sorted lists of consecutive frames.
    const size_t budget = count * kInsertionMovesPerParticle;
    size_t moves = 0;
    // One NaN or infinity in the keys rules out the change to the stable sort, whose comparison
    // NaN would break. The insertion sort copes with it, since a comparison with NaN is false and
    // simply ends a move.
    bool finite = true;
    for (size_t i = 0; i < count; ++i)
        finite = finite && std::isfinite(keys[i]);
    for (size_t i = 1; i < count; ++i)
    {
        if (!(keys[i - 1] > keys[i]))
            continue;
        // Keys that are all numbers sort the same in one stable pass, whatever is left to do.
        if (finite && moves > budget)
        {
            StableSortRest(particles, keys, count);
            return;
        }
        // Both are copied out because the loop shifts larger entries up over slot i. For keys 1,
        // 3, 2 the 3 moves to slot 2, the loop stops at the 1, and the 2 lands in slot 1 after one
        // move.
        const float key = keys[i];
        const Particle particle = particles[i];
        size_t j = i;
        // A strict comparison stops at an equal key, which keeps particles of the same depth in
        // their order.
        for (; j > 0 && keys[j - 1] > key; --j)
        {
            keys[j] = keys[j - 1];
            particles[j] = particles[j - 1];
        }
        moves += i - j;
        keys[j] = key;
        particles[j] = particle;
    }
}

ParticleRenderer::ParticleRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererParticle, label, mode)
    , m_NumUVFrames(0)
    , m_UVFrames(nullptr)
{
    // Hidden until UpdateRenderer finds particles to draw.
    SetVisible(false);
}

ParticleRenderer::~ParticleRenderer()
{
    FreeUVFrames();
}

// Frees the key buffer that all renderers share, so it belongs to the class and not to a
// destructor. A draw after this would allocate it anew.
void ParticleRenderer::CleanupClass()
{
    if (s_Dist != nullptr)
        KORVA_DELETE(s_Dist, kMemParticles);
    s_Dist = nullptr;
}

void ParticleRenderer::Reset()
{
    Super::Reset();
    m_StretchParticles = kParticleBillboard;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_UVAnimation = UVAnimation();
    m_CameraVelocityScale = 0.0f;
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Written so that not-a-number settings become 0.
    m_MaxParticleSize = m_MaxParticleSize > 0.0f ? m_MaxParticleSize : 0.0f;
    // At least one tile each way, since GenerateUVFrames divides by both counts.
    m_UVAnimation.xTile = std::max(m_UVAnimation.xTile, 1);
    m_UVAnimation.yTile = std::max(m_UVAnimation.yTile, 1);
    m_UVAnimation.cycles = m_UVAnimation.cycles > 0.0f ? m_UVAnimation.cycles : 0.0f;
}

void ParticleRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading may have changed the tile counts, and the frame table is derived from them, so it is
    // built again after the base class has woken.
    GenerateUVFrames();
}

// ---- frames ----

void ParticleRenderer::FreeUVFrames()
{
    // Leaves m_NumUVFrames as it was. GenerateUVFrames and SetUVFrames set the count anew after
    // calling this, so that it does not describe a freed table.
    if (m_UVFrames != nullptr)
        KORVA_FREE(kMemParticles, m_UVFrames);
    m_UVFrames = nullptr;
}

// Replaces whatever table there is, including one given through SetUVFrames.
void ParticleRenderer::GenerateUVFrames()
{
    m_UVAnimation.xTile = std::max(m_UVAnimation.xTile, 1);
    m_UVAnimation.yTile = std::max(m_UVAnimation.yTile, 1);
    const int columns = m_UVAnimation.xTile;
    const int rows = m_UVAnimation.yTile;
    FreeUVFrames();
    // Multiplied in 64 bits: two counts of 50000 make 2.5e9, too much for an int. A grid of one
    // tile is stored as 0 frames, which ParticleFrame already answers with the whole texture.
    const int64_t count = (int64_t)columns * rows;
    // A grid too large to allocate shows the whole texture.
    m_NumUVFrames = count == 1 || count > kMaxUVFrames ? 0 : (int)count;
    if (count > kMaxUVFrames)
        ErrorStringObject("The particle renderer's texture grid has too many frames; the whole texture is shown", this);
    // Room for at least one rectangle, so the allocation has a size above 0 even when there are no
    // frames.
    m_UVFrames = static_cast<Rectf*>(KORVA_MALLOC_ALIGNED(kMemParticles, std::max(m_NumUVFrames, 1) * sizeof(Rectf), 16));
    const float width = 1.0f / (float)columns;
    const float height = 1.0f / (float)rows;
    for (int i = 0; i < m_NumUVFrames; ++i)
    {
        const int column = i % columns;
        const int row = i / columns;
        // Frames are numbered by rows from the top left, while v starts at the bottom. In a grid
        // of 4 by 2, frame 5 is column 1 of row 1: x = 0.25 and y = 1 - 0.5 - 0.5 = 0.
        m_UVFrames[i] = Rectf((float)column * width, 1.0f - height - (float)row * height, width, height);
    }
}

void ParticleRenderer::SetUVAnimationXTile(int tiles)
{
    // Clamped before the comparison, so setting 0 on a renderer with one tile counts as no change.
    // An unchanged count returns early and leaves the present table alone, even one from
    // SetUVFrames.
    tiles = std::max(tiles, 1);
    if (tiles == m_UVAnimation.xTile)
        return;
    m_UVAnimation.xTile = tiles;
    GenerateUVFrames();
}

void ParticleRenderer::SetUVAnimationYTile(int tiles)
{
    tiles = std::max(tiles, 1);
    if (tiles == m_UVAnimation.yTile)
        return;
    m_UVAnimation.yTile = tiles;
    GenerateUVFrames();
}

void ParticleRenderer::SetUVAnimationCycles(float cycles)
{
    // No rebuild is needed, as the cycles enter just when Render works out the frame step. The
    // form of the test turns NaN into 0.
    m_UVAnimation.cycles = cycles > 0.0f ? cycles : 0.0f;
}

void ParticleRenderer::SetUVFrames(const Rectf* frames, int count)
{
    FreeUVFrames();
    // A negative count, or a positive one without data, ends with no table and a count of 0, which
    // shows the whole texture. A null pointer with count 0 is accepted.
    if (count < 0 || (count > 0 && frames == nullptr))
    {
        m_NumUVFrames = 0;
        return;
    }
    m_NumUVFrames = count;
    m_UVFrames = static_cast<Rectf*>(KORVA_MALLOC_ALIGNED(kMemParticles, std::max(count, 1) * sizeof(Rectf), 16));
    // The renderer keeps its own copy, so the caller's array is free to go after the call. The
    // tile counts stay as they were.
    if (count > 0)
        memcpy(static_cast<void*>(m_UVFrames), frames, (size_t)count * sizeof(Rectf));
}

// ---- the frame's update and bounds ----

ParticleEmitter* ParticleRenderer::GetEmitter() const
{
    // Looked up at each call instead of being stored, so an emitter added or removed later is
    // noticed. The result is null without a game object or an emitter, and callers must check it.
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<ParticleEmitter*>(gameObject->QueryComponentImplementation(kParticleEmitterClassID)) : nullptr;
}

void ParticleRenderer::UpdateParticleRenderer()
{
    UpdateManagerState(true);
}

void ParticleRenderer::UpdateRenderer()
{
    if (const ParticleEmitter* emitter = GetEmitter())
    {
        // An empty list hides the renderer. Bounds are marked as changed just for a visible one,
        // because its particles move from frame to frame; UpdateTransformInfo then does the work.
        const bool visible = !emitter->GetParticles().empty();
        SetVisible(visible);
        if (visible)
            BoundsChanged();
    }
    else
        UpdateManagerState(false);
    Super::UpdateRenderer();
}

// Grows the box by the far end of each streak, with the stretch formula of WriteParticleQuads. A
// particle at x = 0 moving at 4 along x with a stretch of 0.35 adds the point x = -1.4. Slow or
// NaN speeds add nothing.
void ParticleRenderer::AdjustBoundsForStretch(const ParticleEmitter& emitter, MinMaxAABB& bounds) const
{
    for (const Particle& particle : emitter.GetParticles())
    {
        const float sqrSpeed = SqrMagnitude(particle.velocity);
        if (!(sqrSpeed > kMinSqrSpeed))
            continue;
        const float stretch = m_LengthScale * particle.size / std::sqrt(sqrSpeed) + m_VelocityScale;
        bounds.Encapsulate(particle.position - particle.velocity * stretch);
    }
}

void ParticleRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    Transform* transform = GetParticleTransform(*this);
    // The matrix and the box are refreshed independently: a moved transform updates the first, and
    // changed bounds the second.
    if (IsTransformDirty() && transform != nullptr)
    {
        info.transformType = transform->CalculateTransformMatrix(info.worldMatrix);
        info.invScale = 1.0f;
    }
    if (!IsBoundsDirty())
        return;
    const ParticleEmitter* emitter = GetEmitter();
    if (emitter == nullptr)
    {
        // An empty box at the origin, so no bounds of a former emitter remain.
        info.localAABB = AABB(Vector3f::zero, Vector3f::zero);
        info.worldAABB = info.localAABB;
        return;
    }
    const PrivateParticleInfo& particles = emitter->GetPrivateInfo();
    // A copy, since the steps below widen it and the emitter's own bounds must stay as they are.
    // The streaks go in before the widening, so their ends get the margin too.
    MinMaxAABB bounds = particles.bounds;
    if (m_StretchParticles == kParticleStretched)
        AdjustBoundsForStretch(*emitter, bounds);
    // The bounds hold particle centres, while a quad reaches half its diagonal beyond: 1.41 for a
    // size of 2. All three axes get it because a quad may face or be turned any way.
    const Vector3f widening(particles.maxGrownSize * kHalfDiagonal, particles.maxGrownSize * kHalfDiagonal, particles.maxGrownSize * kHalfDiagonal);
    bounds.m_Min -= widening;
    bounds.m_Max += widening;
    const AABB box(bounds.GetCenter(), bounds.GetExtent());
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity;
    // The emitter's space decides which box is the original; the other is derived from it with
    // position and rotation alone, in line with the matrix without scale that Render uses.
    if (particles.worldSpace)
    {
        info.worldAABB = box;
        InverseTransformAABB(box, position, rotation, info.localAABB);
    }
    else
    {
        info.localAABB = box;
        TransformAABB(box, position, rotation, info.worldAABB);
    }
}

// ---- drawing ----

void ParticleRenderer::Render(int, const ChannelAssigns& channels)
{
    ParticleEmitter* emitter = GetEmitter();
    // Leaves before the profile event begins. From there on no path returns early, so each begun
    // event is ended.
    if (emitter == nullptr)
        return;
    PROFILER_AUTO(gParticlesProfile, this);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("ParticleRenderer.Render");
    // Not const: sorted billboards reorder the emitter's own list, which leaves it nearly in order
    // for the next frame's sort.
    ParticleArray& particles = emitter->GetParticles();
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    // Nothing to size the quads by outside a camera's rendering.
    if (!particles.empty() && camera != nullptr)
    {
        QuadSettings settings;
        settings.mode = m_StretchParticles;
        settings.axisA = Vector3f::zero;
        settings.axisB = Vector3f::zero;
        if (m_StretchParticles == kParticleVerticalBillboard)
        {
            const Transform* cameraTransform = GetParticleTransform(*camera);
            const Vector3f forward = cameraTransform != nullptr ? RotateVectorByQuat(cameraTransform->GetRotation(), Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
            // The camera's forward direction turned by a quarter in the ground plane: (0, 0, 1)
            // gives (1, 0, 0). Together with the y axis it makes upright quads that turn with the
            // camera.
            const Vector3f across(forward.z, 0.0f, -forward.x);
            const float length = Magnitude(across);
            // A camera looking straight up or down has no horizontal direction. The axis then
            // becomes zero, so the quads have no width rather than NaN corners.
            settings.axisA = length > 0.00001f ? across / length : Vector3f::zero;
            settings.axisB = Vector3f(0.0f, 1.0f, 0.0f);
        }
        else if (m_StretchParticles == kParticleHorizontalBillboard)
        {
            settings.axisA = Vector3f(1.0f, 0.0f, 0.0f);
            settings.axisB = Vector3f(0.0f, 0.0f, 1.0f);
        }

        const Matrix4x4f view(device.GetViewMatrix());
        const Transform* transform = GetParticleTransform(*this);
        if (emitter->GetPrivateInfo().worldSpace || transform == nullptr)
        {
            settings.view = view;
            settings.cameraVelocity = camera->GetVelocity();
        }
        else
        {
            // Local particles go through the transform and the view in one matrix. The camera's
            // velocity is turned into the same space, since it is subtracted from local particle
            // velocities.
            settings.view = MultiplyMatrices4x4(view, transform->GetLocalToWorldMatrixNoScale());
            settings.cameraVelocity = transform->InverseTransformDirection(camera->GetVelocity());
        }

        const float farWidth = camera->CalculateFarPlaneWorldSpaceLength();
        // The view's width grows with distance in perspective but not in an orthographic view. A
        // far width of 1000 at a far distance of 1000 with a share of 0.25 gives a slope of -0.25,
        // whose sign cancels that of the depths in front of the camera.
        if (camera->GetOrthographic())
            settings.limit = { 0.0f, farWidth * m_MaxParticleSize };
        else
            settings.limit = { -farWidth * m_MaxParticleSize / camera->GetFar(), 0.0f };

        const size_t count = particles.size();
        if (m_StretchParticles == kParticleSortedBillboard)
        {
            dynamic_array<float>& keys = DepthKeys();
            // The shared buffer just grows, so it may be longer than this list; the sort gets the
            // count and uses no more than that.
            if (keys.size() < count)
                keys.resize_uninitialized(count);
            const float* m = settings.view.GetPtr();
            for (size_t i = 0; i < count; ++i)
            {
                const Vector3f& p = particles[i].position;
                // The z row of a column-major matrix. Its translation, m[14], is left out because
                // adding the same number to each key does not change their order.
                keys[i] = m[2] * p.x + m[6] * p.y + m[10] * p.z;
            }
            SortParticlesByDepth(particles.data(), keys.data(), count);
        }

        // Rounded down to whole frames: 4 frames at 1.5 cycles play 6, and at 0.1 cycles none,
        // which holds the first frame.
        settings.frameStep = std::floor((float)m_NumUVFrames * m_UVAnimation.cycles);
        settings.frames = m_UVFrames;
        settings.frameCount = m_UVFrames != nullptr ? m_NumUVFrames : 0;
        settings.cameraVelocityScale = m_CameraVelocityScale;
        settings.lengthScale = m_LengthScale;
        settings.velocityScale = m_VelocityScale;
        settings.swizzleColors = GetGraphicsCaps().needsToSwizzleVertexColors;

        DynamicVBO& vbo = device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        const unsigned int vertexCount = (unsigned int)count * 4;
        // Four vertices for each quad and no indices. If the buffer has no room, this draw is
        // skipped and the particles are left as they are.
        if (vbo.GetChunk(kLegacyParticleChannelMask, vertexCount, 0, DynamicVBO::kDrawQuads, &vertices, &indices) && vertices != nullptr)
        {
            WriteParticleQuads(settings, particles.data(), count, static_cast<LegacyParticleVertex*>(vertices));
            // The chunk is released with the full vertex count before it is submitted, and the
            // pointer must not be written to after this.
            vbo.ReleaseChunk(vertexCount, 0);
            // The vertices are in view space already.
            CameraSpaceScope cameraSpace;
            // Per-renderer properties are set before the chunk is submitted, so that they apply to
            // this draw.
            if (const MaterialPropertyBlock* block = GetCustomProperties())
                device.SetMaterialProperties(*block);
            SubmitCameraSpaceChunk(channels, this);
        }
    }
    device.EndProfileEvent();
}

// The registration below hands over CleanupClass, which is how the shared depth keys get freed
// along with the class.
IMPLEMENT_CLASS(ParticleRenderer)
IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)

IMPLEMENT_REGISTER_CLASS(ParticleRenderer, nullptr, nullptr, &ParticleRenderer::CleanupClass)
