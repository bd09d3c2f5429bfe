// TrailRenderer: the renderer component (class ID 96) that draws a fading ribbon behind its
// moving game object: it records the object's world position with a time stamp at most once per
// renderer update, forgets points older than its time, and draws the points as a camera-facing
// strip with widths from start to end and a five-key colour gradient. It can destroy its game
// object once the trail has run out.
#pragma once

#include "Runtime/Filters/Misc/LineBuilder.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"

// Five colour keys at 0, 0.25, 0.5, 0.75 and 1 along the trail.
struct GradientDeprecated
{
    ColorRGBA32 m_Color[5];

    static const char* GetTypeString() { return "Gradient"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Color[0], "m_Color[0]");
        transfer.Transfer(m_Color[1], "m_Color[1]");
        transfer.Transfer(m_Color[2], "m_Color[2]");
        transfer.Transfer(m_Color[3], "m_Color[3]");
        transfer.Transfer(m_Color[4], "m_Color[4]");
    }
};

class TrailRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(TrailRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    TrailRenderer(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    // Any move records a point at the next renderer update.
    void TransformChanged(int changeMask);

    float GetHalfMaxLineWidth() const;
    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }
    void SetWidths(float startWidth, float endWidth);
    float GetStartWidth() const { return m_Parameters.startWidth; }
    void SetStartWidth(float width) { m_Parameters.startWidth = width; }
    float GetEndWidth() const { return m_Parameters.endWidth; }
    void SetEndWidth(float width) { m_Parameters.endWidth = width; }
    const GradientDeprecated& GetColors() const { return m_Colors; }
    // Oldest first.
    const dynamic_array<Vector3f>& GetPoints() const { return m_Points; }
    const MinMaxAABB& GetTrailBounds() const { return m_TrailBounds; }

    static void InitializeClass();

private:
    bool m_WasMoved;
    bool m_HadSegments;
    // Oldest first, one time stamp (game time) per point; new points are appended.
    dynamic_array<Vector3f> m_Points;
    dynamic_array<float> m_PointTimes;
    MinMaxAABB m_TrailBounds;
    GradientDeprecated m_Colors;
    LineParameters m_Parameters;
    float m_Time;
    float m_MinVertexDistance;
    bool m_Autodestruct;
};

template<class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const TransferMetaFlags editorFlag = (TransferMetaFlags)0x800;
    transfer.Transfer(m_Time, "m_Time", editorFlag);
    transfer.Transfer(m_Parameters.startWidth, "m_StartWidth", editorFlag);
    transfer.Transfer(m_Parameters.endWidth, "m_EndWidth", editorFlag);
    transfer.Transfer(m_Colors, "m_Colors", editorFlag);
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    // A trail loaded without auto-destruction is disarmed.
    if (transfer.IsReading() && !m_Autodestruct)
        m_HadSegments = false;
}
