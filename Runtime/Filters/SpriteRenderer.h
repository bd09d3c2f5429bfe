// SpriteRenderer: the renderer (class ID 212) that draws one Sprite tinted with a colour. The
// sprite's texture reaches the shader through the renderer's property block, so every sprite can
// share the default sprite material; sprites go through the device's dynamic vertex buffer, one
// at a time or transformed on the CPU into batches of up to 2048 indices.
#pragma once

#include <cstddef>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Color.h"

class GfxDevice;
class Sprite;
class Texture2D;
struct BatchInstanceData;
struct SpriteRenderData;
namespace Tintcraft
{
struct FastPropertyName;
}

// The shader properties that carry a sprite's texture: "_MainTex" and "_MainTex_TexelSize".
extern Tintcraft::FastPropertyName kSLPropMainTex;
extern Tintcraft::FastPropertyName kSLPropMainTex_TexelSize;

class SpriteRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(SpriteRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The most indices one batch of sprites holds; a larger sprite is drawn alone.
    static const unsigned int kMaxBatchIndices = 2048;

    SpriteRenderer(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // One material slot, holding the default sprite material (none before graphics start).
    void SmartReset() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    // Draws the sprite with the matrices already set; the subset index is ignored.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    // A different sprite changes the bounds and the texture properties; the same one nothing.
    void SetSprite(PPtr<Sprite> sprite);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }

    // Indices and vertices of the sprite's render data; both 0 without a sprite that resolves or
    // with fewer than one index.
    void GetGeometrySize(unsigned int& indexCount, unsigned int& vertexCount) const;
    // Callers check first that the sprite resolves.
    static const SpriteRenderData& GetSpriteRenderDataInContext(PPtr<Sprite> sprite);
    // Sets "_MainTex" to the texture and "_MainTex_TexelSize" to (1/width, 1/height, width,
    // height) of its device size; a null texture gives texture 0 and the zero vector.
    static void SetupMaterialPropertyBlock(MaterialPropertyBlock& block, const Texture2D* texture);
    // The renderer's block from its sprite's texture; without a resolvable sprite the block keeps
    // the texture it had.
    void SetupMaterialProperties();

    // A run of sprite renderers with one material and channel assignment, cut into batches of
    // at most kMaxBatchIndices indices, 16-bit reachable vertices and one property block.
    static void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);
    // One batch: the sprites transformed into one chunk of the dynamic vertex buffer, drawn with
    // the first renderer's property block.
    static void RenderBatch(const BatchInstanceData* instances, size_t count, unsigned int indexCount, unsigned int vertexCount, const ChannelAssigns& channels);

    // The built-in "Sprites-Default.mat", loaded once the engine's graphics have started; null
    // before that and after class clean-up.
    static Korva::Material* GetDefaultSpriteMaterial();

    static void InitializeClass();
    static void CleanupClass();

private:
    // The sprite when its reference resolves (loading it when needed).
    Sprite* ResolveSprite() const;

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color;
};

// The 32-bit vertex colour of a tint: red, green and blue in the active colour space, each
// component clamped to 0..1 as a byte, red and blue exchanged when the device's vertex colours
// are swizzled.
ColorRGBA32 GetDeviceColor(const ColorRGBAf& color, GfxDevice& device);

// SpriteRenderer::Transfer lives in SpriteRenderer.cpp, the one place its redirects run it, where
// the sprite class its reference names is complete.
