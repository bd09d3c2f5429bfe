// The sprite renderer: its placement (always drawn with the full matrix), the texture properties
// of its block, single sprites through a chunk of the dynamic vertex buffer, runs of sprites cut
// into CPU-transformed batches, and the default sprite material loaded when graphics start.
#include "Runtime/Filters/SpriteRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Filters/BatchRenderer.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/Filters/RendererAnimationBinding.h"
#include "Runtime/GfxDevice/BatchTransforms.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Shaders/Material.h"

Tintcraft::FastPropertyName kSLPropMainTex;
Tintcraft::FastPropertyName kSLPropMainTex_TexelSize;

namespace
{
PROFILER_INFORMATION(gSpriteRenderSingleProfile, "SpriteRenderer.RenderSingle", kProfilerRender);
PROFILER_INFORMATION(gSpriteRenderBatchProfile, "SpriteRenderer.RenderBatch", kProfilerRender);
PROFILER_INFORMATION(gSpriteSubmitVBOProfile, "Mesh.SubmitVBO", kProfilerRender);

// Sprite vertices carry a position, a colour and the first texture coordinates.
const unsigned int kSpriteRendererChannelMask = (1 << kShaderChannelVertex) | (1 << kShaderChannelColor) | (1 << kShaderChannelTexCoord0);
// Every vertex of a batch must be reachable by a 16-bit index.
const unsigned int kMaxBatchVertices = 65535;

// An instance ID, not a pointer: the built-in objects may be destroyed before class clean-up.
int gSpriteDefaultMaterial = 0;

void LoadSpriteDefaultMaterial()
{
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    Object* material = resources != nullptr ? resources->GetResource(kMaterialClassID, "Sprites-Default.mat") : nullptr;
    gSpriteDefaultMaterial = material != nullptr ? material->GetInstanceID() : 0;
}

SpriteRenderer& AsSpriteRenderer(const BatchInstanceData& instance)
{
    // Batch runs hold renderers of one type, and only sprite renderers have this one.
    return *static_cast<SpriteRenderer*>(instance.renderer);
}
}

SpriteRenderer::SpriteRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererSprite, label, mode)
    , m_Color(1.0f, 1.0f, 1.0f, 1.0f)
{
    // Sprites neither cast nor receive shadows unless asked to.
    m_CastShadows = false;
    m_ReceiveShadows = false;
}

void SpriteRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    BoundsChanged();
    SetupMaterialProperties();
}

void SpriteRenderer::SmartReset()
{
    Super::SmartReset();
    SetMaterial(PPtr<Korva::Material>(gSpriteDefaultMaterial), 0);
}

Sprite* SpriteRenderer::ResolveSprite() const
{
    return m_Sprite;
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    if (sprite == m_Sprite)
        return;
    m_Sprite = sprite;
    BoundsChanged();
    SetupMaterialProperties();
}

// Placement.

void SpriteRenderer::UpdateTransformInfo()
{
    Transform* transform = GetTransform();
    TransformInfo& info = m_TransformInfo;
    if (IsTransformDirty() && transform != nullptr)
    {
        // A sprite keeps its whole scale in the matrix: it is drawn as non-uniformly scaled so
        // that nothing is folded out, whatever its scale.
        const int type = transform->CalculateTransformMatrix(info.worldMatrix);
        info.transformType = (TransformType)((type & ~(kScaleUniform | kScaleNonUniform)) | kScaleNonUniform);
        info.invScale = 1.0f;
    }
    if (IsBoundsDirty())
        UpdateLocalAABB();
    TransformAABBSlow(info.localAABB, info.worldMatrix, info.worldAABB);
}

void SpriteRenderer::UpdateLocalAABB()
{
    const Sprite* sprite = ResolveSprite();
    m_TransformInfo.localAABB = sprite != nullptr ? sprite->GetBounds() : AABB::zero;
}

// Geometry and texture properties.

void SpriteRenderer::GetGeometrySize(unsigned int& indexCount, unsigned int& vertexCount) const
{
    indexCount = 0;
    vertexCount = 0;
    const Sprite* sprite = ResolveSprite();
    if (sprite == nullptr)
        return;
    const SpriteRenderData& data = sprite->GetRenderDataForPlayMode();
    if (data.indices.empty())
        return;
    indexCount = (unsigned int)data.indices.size();
    vertexCount = (unsigned int)data.vertices.size();
}

const SpriteRenderData& SpriteRenderer::GetSpriteRenderDataInContext(PPtr<Sprite> sprite)
{
    return static_cast<Sprite*>(sprite)->GetRenderDataForPlayMode();
}

void SpriteRenderer::SetupMaterialPropertyBlock(MaterialPropertyBlock& block, const Texture2D* texture)
{
    if (!kSLPropMainTex.IsValid())
        kSLPropMainTex.Init("_MainTex");
    if (!kSLPropMainTex_TexelSize.IsValid())
        kSLPropMainTex_TexelSize.Init("_MainTex_TexelSize");
    if (texture == nullptr)
    {
        block.ReplacePropertyTexture(kSLPropMainTex, kTexDim2D, 0);
        block.ReplacePropertyVector(kSLPropMainTex_TexelSize, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    block.ReplacePropertyTexture(kSLPropMainTex, kTexDim2D, texture->GetTextureID());
    block.ReplacePropertyVector(kSLPropMainTex_TexelSize, Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), (float)texture->GetGLWidth(), (float)texture->GetGLHeight()));
}

void SpriteRenderer::SetupMaterialProperties()
{
    const Sprite* sprite = ResolveSprite();
    if (sprite == nullptr)
        return;
    const Texture2D* texture = sprite->GetRenderDataForPlayMode().texture;
    SetupMaterialPropertyBlock(GetPropertyBlockRememberToUpdateHash(), texture);
    ComputeCustomPropertiesHash();
}

// Drawing.

void SpriteRenderer::Render(int, const ChannelAssigns& channels)
{
    if (ResolveSprite() == nullptr)
        return;
    const SpriteRenderData& data = GetSpriteRenderDataInContext(m_Sprite);
    PROFILER_AUTO(gSpriteRenderSingleProfile, this);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("SpriteRenderer.RenderSingle");
    unsigned int indexCount = 0;
    unsigned int vertexCount = 0;
    GetGeometrySize(indexCount, vertexCount);
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (indexCount != 0 && vbo.GetChunk(kSpriteRendererChannelMask, vertexCount, indexCount, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices))
    {
        // Positions stay in sprite space: the caller has set the world matrix.
        TransformSprite((uint8_t*)vertices, (uint16_t*)indices, nullptr, data, GetDeviceColor(m_Color, device), 0);
        vbo.ReleaseChunk(vertexCount, indexCount);
        // The block is handed over only for a draw that happens, so that it cannot apply to
        // whatever is drawn next.
        if (m_CustomProperties != nullptr)
            device.SetMaterialProperties(*m_CustomProperties);
        PROFILER_AUTO(gSpriteSubmitVBOProfile, this);
        vbo.DrawChunk(channels);
    }
    device.EndProfileEvent();
}

void SpriteRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    size_t batchStart = 0;
    unsigned int indexTotal = 0;
    unsigned int vertexTotal = 0;
    size_t current = 0;
    while (current < count)
    {
        const SpriteRenderer& renderer = AsSpriteRenderer(instances[current]);
        unsigned int indexCount = 0;
        unsigned int vertexCount = 0;
        renderer.GetGeometrySize(indexCount, vertexCount);
        // A renderer without a sprite or geometry stays inside the batch, which skips it when
        // drawing.
        if (indexCount == 0)
        {
            ++current;
            continue;
        }
        // Instances before the first one with geometry draw nothing; dropping them makes the
        // batch's first instance one whose property block applies.
        if (indexTotal == 0)
            batchStart = current;
        // A batch draws with its first renderer's block, so a sprite whose block differs (another
        // texture) starts a new batch whatever order its caller sorted the run in.
        const bool sameProperties = indexTotal == 0 || renderer.GetCustomPropertiesHash() == instances[batchStart].renderer->GetCustomPropertiesHash();
        if (sameProperties && indexTotal + indexCount <= kMaxBatchIndices && vertexTotal + vertexCount <= kMaxBatchVertices)
        {
            indexTotal += indexCount;
            vertexTotal += vertexCount;
            ++current;
        }
        else if (indexTotal != 0)
        {
            // The batch so far is drawn; the current sprite starts the next one.
            RenderBatch(instances + batchStart, current - batchStart, indexTotal, vertexTotal, channels);
            indexTotal = 0;
            vertexTotal = 0;
            batchStart = current;
        }
        else
        {
            // Too large for any batch: drawn alone.
            RenderBatch(instances + current, 1, indexCount, vertexCount, channels);
            ++current;
            batchStart = current;
        }
    }
    if (current > batchStart && indexTotal != 0)
        RenderBatch(instances + batchStart, current - batchStart, indexTotal, vertexTotal, channels);
}

void SpriteRenderer::RenderBatch(const BatchInstanceData* instances, size_t count, unsigned int indexCount, unsigned int vertexCount, const ChannelAssigns& channels)
{
    PROFILER_AUTO(gSpriteRenderBatchProfile, nullptr);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("SpriteRenderer.RenderBatch");
    // RenderMultiple ends a batch where the property blocks differ, so the first one stands for
    // every sprite of the batch.
    if (count != 0 && instances[0].renderer->GetCustomProperties() != nullptr)
        device.SetMaterialProperties(*instances[0].renderer->GetCustomProperties());
    const unsigned int fence = device.GetNextCPUFence();
    device.BeginDynamicBatching(channels, kSpriteRendererChannelMask, vertexCount, indexCount, kPrimitiveTriangles);
    for (size_t i = 0; i < count; ++i)
    {
        const SpriteRenderer& renderer = AsSpriteRenderer(instances[i]);
        unsigned int spriteIndices = 0;
        unsigned int spriteVertices = 0;
        renderer.GetGeometrySize(spriteIndices, spriteVertices);
        if (spriteIndices == 0)
            continue;
        Sprite* sprite = renderer.ResolveSprite();
        const SpriteRenderData& data = sprite->GetRenderDataForPlayMode();
        // The render thread reads the sprite's own vertices: changing them waits for it.
        sprite->SetRenderFence(fence);
        device.DynamicBatchSprite(&instances[i].xform, &data, GetDeviceColor(renderer.m_Color, device));
    }
    // The vertices are in world space.
    device.SetInverseScale(1.0f);
    device.EndDynamicBatching(kScaleIdentity);
    device.InsertCPUFence();
    device.EndProfileEvent();
}

ColorRGBA32 GetDeviceColor(const ColorRGBAf& color, GfxDevice&)
{
    // Alpha is a coverage, not a colour, and is never converted.
    return DrawUtil::ConvertSpriteColor(GammaToActiveColorSpace(color));
}

// Class set-up.

Korva::Material* SpriteRenderer::GetDefaultSpriteMaterial()
{
    return PPtr<Korva::Material>(gSpriteDefaultMaterial);
}

void SpriteRenderer::InitializeClass()
{
    InitializeSpriteRendererAnimationBindingInterface();
    kSLPropMainTex.Init("_MainTex");
    kSLPropMainTex_TexelSize.Init("_MainTex_TexelSize");
    // Once per initialisation, however often the classes are initialised.
    CallbackArray& graphicsStarted = GlobalCallbacks::Get().initializedEngineGraphics;
    graphicsStarted.Unregister(&LoadSpriteDefaultMaterial);
    graphicsStarted.Register(&LoadSpriteDefaultMaterial);
    SetRenderMultipleFunction(kRendererSprite, &SpriteRenderer::RenderMultiple);
}

void SpriteRenderer::CleanupClass()
{
    CleanupSpriteRendererAnimationBindingInterface();
    GlobalCallbacks::Get().initializedEngineGraphics.Unregister(&LoadSpriteDefaultMaterial);
    SetRenderMultipleFunction(kRendererSprite, nullptr);
    gSpriteDefaultMaterial = 0;
}

template<class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Sprite);
    TRANSFER(m_Color);
}

IMPLEMENT_CLASS(SpriteRenderer)
IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)

IMPLEMENT_REGISTER_CLASS(SpriteRenderer, &SpriteRenderer::InitializeClass, nullptr, &SpriteRenderer::CleanupClass)
