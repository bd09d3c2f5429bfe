// The line renderer: its points and settings, its bounds from the points, and its draw, which
// builds the strip in the drawing camera's eye space straight into the dynamic vertex buffer.
#include "Runtime/Filters/Misc/LineRenderer.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/StripDrawing.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

LineRenderer::LineRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererLine, label, mode)
    , m_UseWorldSpace(false)
    , m_Positions(kMemRenderer)
{
    // There are no points yet. Reset, AwakeFromLoad and SetVertexCount set the visibility again
    // once they have settled the points.
    SetVisible(false);
}

void LineRenderer::InitializeClass()
{
    RegisterAllowNameConversion("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
}

void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    m_Positions.clear();
    // The default line is one unit long along z. Two points are enough to draw, so it can be made
    // visible straight away.
    m_Positions.push_back(Vector3f(0.0f, 0.0f, 0.0f));
    m_Positions.push_back(Vector3f(0.0f, 0.0f, 1.0f));
    m_Parameters.m_StartColor = ColorRGBA32(255, 255, 255, 255);
    m_Parameters.m_EndColor = ColorRGBA32(255, 255, 255, 255);
    SetVisible(true);
}

void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Visibility is worked out from the loaded points, since a stored line may hold fewer than the
    // two that a strip needs.
    SetVisible(m_Positions.size() > 1);
    if ((mode & kAwakeLoadedFromDisk) == 0)
        BoundsChanged();
}

void LineRenderer::SetVertexCount(int count)
{
    if (count < 0)
    {
        ErrorStringObject("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!", this);
        count = 0;
    }
    UpdateManagerState(true);
    // Points that remain keep their positions; only those added by growing are set to the origin.
    m_Positions.resize_initialized((size_t)count, Vector3f(0.0f, 0.0f, 0.0f));
    SetVisible(m_Positions.size() > 1);
    BoundsChanged();
}

void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    UpdateManagerState(true);
    // The sign is tested before the cast, because size_t cannot hold a negative index.
    if (index >= 0 && (size_t)index < m_Positions.size())
        m_Positions[(size_t)index] = position;
    else
        ErrorStringObject("LineRenderer.SetPosition index out of bounds!", this);
    BoundsChanged();
}

void LineRenderer::SetUseWorldSpace(bool useWorldSpace)
{
    m_UseWorldSpace = useWorldSpace;
    UpdateManagerState(true);
    // The same stored points now mean other places, so both the local and the world box have to be
    // worked out again.
    BoundsChanged();
}

void LineRenderer::SetWidth(float startWidth, float endWidth)
{
    m_Parameters.startWidth = startWidth;
    m_Parameters.endWidth = endWidth;
    BoundsChanged();
}

// Colours play no part in the bounds, so nothing is marked as changed. The next Render picks them
// up because it builds the strip anew.
void LineRenderer::SetColors(const ColorRGBA32& startColor, const ColorRGBA32& endColor)
{
    m_Parameters.m_StartColor = startColor;
    m_Parameters.m_EndColor = endColor;
}

void LineRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();
    if (IsBoundsDirty())
        BoundsChanged();
}

// The matrix and the boxes are refreshed independently: the matrix when the transform is dirty,
// the boxes when the bounds are dirty.
void LineRenderer::UpdateTransformInfo()
{
    Transform* transform = GetTransform();
    TransformInfo& info = m_TransformInfo;
    if (IsTransformDirty() && transform != nullptr)
    {
        info.transformType = transform->CalculateTransformMatrix(info.worldMatrix);
        info.invScale = 1.0f;
    }
    if (!IsBoundsDirty())
        return;
    // The points alone: the width is not added.
    MinMaxAABB box(Vector3f::zero, Vector3f::zero);
    // Init is called only when a point follows to fill the box. A line without points keeps the
    // zero-sized box at the origin.
    if (!m_Positions.empty())
    {
        box.Init();
        for (const Vector3f& point : m_Positions)
            box.Encapsulate(point);
    }
    const AABB pointBounds(box.GetCenter(), box.GetExtent());
    const Matrix4x4f localToWorld = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    // The points' own box is exact in the space they are stored in, and the other box is derived
    // from it. With points from (0, 0, 0) to (0, 4, 0) and a transform moved to x = 10, a
    // world-space line has its local centre at x = -10, while a local one has its world centre at
    // x = 10.
    if (m_UseWorldSpace)
    {
        info.worldAABB = pointBounds;
        const Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
        TransformAABB(pointBounds, worldToLocal, info.localAABB);
    }
    else
    {
        info.localAABB = pointBounds;
        TransformAABB(pointBounds, localToWorld, info.worldAABB);
    }
}

// Draws the whole line whatever the subset index. The points go to world space here, and
// Build3DLine takes them on to camera space with the cameraTransform of the parameters.
void LineRenderer::Render(int, const ChannelAssigns& channels)
{
    const size_t count = m_Positions.size();
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    // Checked here as well as through the visibility, since Render can be called directly and
    // Build3DLine writes nothing for fewer than two points.
    if (count < 2 || camera == nullptr)
        return;
    StripPoints points(count);
    Transform* transform = GetTransform();
    // World-space points are used as stored, and so are local ones when there is no transform to
    // apply.
    for (size_t i = 0; i < count; ++i)
        points[i] = m_UseWorldSpace || transform == nullptr ? m_Positions[i] : transform->TransformPoint(m_Positions[i]);
    // Receives the box that the builder grows and is then dropped; the renderer's bounds come from
    // UpdateTransformInfo.
    MinMaxAABB scratch(Vector3f::zero, Vector3f::zero);
    // A copy, so that the pointers set for this draw, one of them to a local variable, do not stay
    // behind in the member.
    LineParameters parameters = m_Parameters;
    parameters.outAABB = &scratch;
    // Without keys the builder blends from the start colour to the end colour.
    parameters.gradient = nullptr;
    DrawStrip(parameters, *camera, points.data(), (int)count, m_CustomProperties, channels);
}

IMPLEMENT_CLASS(LineRenderer)
IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)

IMPLEMENT_REGISTER_CLASS(LineRenderer, &LineRenderer::InitializeClass, nullptr, nullptr)
