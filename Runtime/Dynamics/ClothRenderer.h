// ClothRenderer (class ID 161, renderer type 3): draws the InteractiveCloth of its game object.
// The cloth's vertices are already in world space; the renderer copies them into a dynamic
// vertex buffer of its own when the simulation has new output or the draw needs channels the
// buffer lacks, draws them with an identity matrix, computes the bounds from them, and can
// suspend the cloth while it is not visible.
#pragma once

#include <cstdint>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"

class InteractiveCloth;
class VBO;

class ClothRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ClothRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    ClothRenderer(MemLabelId label, ObjectCreationMode mode);
    ~ClothRenderer() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }
    void SetPauseWhenNotVisible(bool pause) { m_PauseWhenNotVisible = pause; }
    bool IsPaused() const { return m_IsPaused; }
    const AABB& GetBounds() const { return m_AABB; }
    uint32_t GetChannelsInVBO() const { return m_ChannelsInVBO; }
    VBO* GetVBO() const { return m_VBO; }

    // Device resets: the buffer goes before the device's resources and comes back after.
    void UnloadVBOFromGfxDevice();
    void ReloadVBOToGfxDevice();
    static void UnloadAllClothVBOs();
    static void ReloadAllClothVBOs();

    void UpdateClothVerticesFromPhysics();

private:
    InteractiveCloth* GetCloth() const;
    void TakeSimulationOutput(InteractiveCloth& cloth);
    void UpdateAABB();
    void UpdateClothVBOImmediate(InteractiveCloth& cloth, uint32_t requestedChannels);

    VBO* m_VBO;
    uint32_t m_ChannelsInVBO;
    AABB m_AABB;
    bool m_PauseWhenNotVisible;
    bool m_IsPaused;
    bool m_AABBDirty;
};

template<class TransferFunction>
void ClothRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
}
