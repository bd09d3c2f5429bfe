// ParticleRenderer: the engine class with class ID 26, derived from Renderer. It draws the
// particles of the legacy emitter of its game object as one quad each, written in view space
// into the device's dynamic vertex buffer: billboards (optionally sorted back to front), quads
// stretched along the camera-relative velocity, or flat quads, with texture-sheet frames over
// each particle's life.
#pragma once

#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeUtility.h"

class ParticleEmitter;

enum ParticleRenderMode
{
    kParticleBillboard = 0,
    kParticleStretchForward = 1,
    kParticleSortedBillboard = 2,
    kParticleStretched = 3,
    kParticleHorizontalBillboard = 4,
    kParticleVerticalBillboard = 5
};

// The texture-sheet grid: columns, rows, and how many times the frames run over a life.
struct UVAnimation
{
    int xTile = 1;
    int yTile = 1;
    float cycles = 1.0f;

    DECLARE_SERIALIZE(UVAnimation)

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        const TransferMetaFlags editorFlag = (TransferMetaFlags)0x800;
        transfer.Transfer(xTile, "x Tile", editorFlag);
        transfer.Transfer(yTile, "y Tile", editorFlag);
        transfer.Transfer(cycles, "cycles", editorFlag);
    }
};

struct LegacyParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(LegacyParticleVertex) == 36, "legacy particle vertices are 36 bytes");

// Position, normal, colour and the first texture coordinate.
const uint32_t kLegacyParticleChannelMask = 15;

// Sorts the particles by their keys, ascending (farthest first), equal keys keeping their order,
// reordering both arrays; the order is that of a gnome sort over the keys.
void SortParticlesByDepth(Particle* particles, float* keys, size_t count);

class ParticleRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ParticleRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    ParticleRenderer(MemLabelId label, ObjectCreationMode mode);
    ~ParticleRenderer() override;

    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    // Called by the emitter of the game object once its particles are final for the frame.
    void UpdateParticleRenderer();
    // Grows the box by the tails of the particles that stretched mode draws.
    void AdjustBoundsForStretch(const ParticleEmitter& emitter, MinMaxAABB& bounds) const;

    // Rebuilds the frames from the grid; a tile count below 1 is stored as 1.
    void GenerateUVFrames();
    void SetUVAnimationXTile(int tiles);
    void SetUVAnimationYTile(int tiles);
    void SetUVAnimationCycles(float cycles);
    // A copy of count rectangles; a negative count leaves no frames.
    void SetUVFrames(const Rectf* frames, int count);
    const UVAnimation& GetUVAnimation() const { return m_UVAnimation; }
    int GetNumUVFrames() const { return m_NumUVFrames; }
    const Rectf* GetUVFrames() const { return m_UVFrames; }

    int GetRenderMode() const { return m_StretchParticles; }
    void SetRenderMode(int mode) { m_StretchParticles = mode; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetLengthScale(float value) { m_LengthScale = value; }
    float GetVelocityScale() const { return m_VelocityScale; }
    void SetVelocityScale(float value) { m_VelocityScale = value; }
    float GetMaxParticleSize() const { return m_MaxParticleSize; }
    void SetMaxParticleSize(float value) { m_MaxParticleSize = value; }
    float GetCameraVelocityScale() const { return m_CameraVelocityScale; }
    void SetCameraVelocityScale(float value) { m_CameraVelocityScale = value; }

private:
    void FreeUVFrames();
    ParticleEmitter* GetEmitter() const;

    int m_StretchParticles;
    float m_LengthScale;
    float m_VelocityScale;
    float m_MaxParticleSize;
    UVAnimation m_UVAnimation;
    float m_CameraVelocityScale;
    int m_NumUVFrames;
    Rectf* m_UVFrames;
};

template<class TransferFunction>
void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the renderer's references are remapped: the settings hold none.
    if (transfer.IsRemapPPtrTransfer())
        return;
    const TransferMetaFlags editorFlag = (TransferMetaFlags)0x800;
    transfer.SetVersion(2);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles", editorFlag);
    transfer.Transfer(m_LengthScale, "m_LengthScale", editorFlag);
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    // The first version stored only the column count.
    if (transfer.IsOldVersion(1))
        transfer.Transfer(m_UVAnimation.xTile, "m_AnimatedTextureCount");
    else
        transfer.Transfer(m_UVAnimation, "UV Animation");
}
