// LineRenderer: the renderer component (class ID 120) that draws a polyline as one camera-facing
// strip, rebuilt for each camera that draws it and streamed through the device's dynamic vertex
// buffer. Its points are in world space or in its transform's local space.
#pragma once

#include "Runtime/Filters/Misc/LineBuilder.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Vector3.h"

class LineRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(LineRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef dynamic_array<Vector3f> Positions;

    LineRenderer(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;

    // A negative count is refused with an error and taken as 0; new points are at the origin.
    // The renderer is drawn only while it has two points or more.
    void SetVertexCount(int count);
    // An index outside the points is refused with an error.
    void SetPosition(int index, const Vector3f& position);
    void SetUseWorldSpace(bool useWorldSpace);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetWidth(float startWidth, float endWidth);
    void SetColors(const ColorRGBA32& startColor, const ColorRGBA32& endColor);
    const LineParameters& GetParameters() const { return m_Parameters; }
    const Positions& GetPositions() const { return m_Positions; }

    static void InitializeClass();

private:
    bool m_UseWorldSpace;
    LineParameters m_Parameters;
    Positions m_Positions;
};

template<class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const TransferMetaFlags editorFlag = (TransferMetaFlags)0x800;
    transfer.Transfer(m_Positions, "m_Positions", editorFlag);
    transfer.Transfer(m_Parameters, "m_Parameters", editorFlag);
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
}
