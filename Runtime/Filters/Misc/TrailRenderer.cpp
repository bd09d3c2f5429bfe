// The trail renderer: recording and ageing its points in the renderer update, auto-destruction,
// its bounds, and its draw through the shared strip builder.
#include "Runtime/Filters/Misc/TrailRenderer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/StripDrawing.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Profiler/Profiler.h"

// Turns the object's motion into a ribbon in two separate steps, update and draw. A transform
// change sets a moved flag; the next update drops expired points from the front, appends the
// current position if it is far enough from the last one, widens the bounds and clears the flag. A
// draw reverses the points, builds the strip and replaces the bounds with the box of what was
// drawn. Points and bounds are kept in world space, so the transform info derives its local box
// from the world one.
PROFILER_INFORMATION(gTrailRenderProfile, "TrailRenderer.Render", kProfilerRender);

namespace
{
// Due at once: the delayed destruction runs it at its next pass.
const float kTrailDestroyDelay = -100.0f;

void TrailTransformChanged(void* receiver, int, MessageData& data)
{
    Korva::MessageReceiver<TrailRenderer>(receiver).TransformChanged((int)data.data);
}

MinMaxAABB ExtendedBy(const MinMaxAABB& box, float amount)
{
    const Vector3f extension(amount, amount, amount);
    return MinMaxAABB(box.m_Min - extension, box.m_Max + extension);
}

// Comparing bits rather than values makes an unchanged box holding NaN count as the same, so it
// does not report a bounds change at every draw. Zero and negative zero count as different.
bool SameBits(const MinMaxAABB& a, const MinMaxAABB& b)
{
    return memcmp(&a.m_Min, &b.m_Min, sizeof(Vector3f)) == 0 && memcmp(&a.m_Max, &b.m_Max, sizeof(Vector3f)) == 0;
}
}

TrailRenderer::TrailRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererTrail, label, mode)
    , m_WasMoved(false)
    , m_HadSegments(false)
    , m_Points(kMemRenderer)
    , m_PointTimes(kMemRenderer)
    , m_TrailBounds(Vector3f::zero, Vector3f::zero)
    , m_Time(0.0f)
    , m_MinVertexDistance(0.0f)
    , m_Autodestruct(false)
{
    for (ColorRGBA32& color : m_Colors.m_Color)
        color = ColorRGBA32(0, 0, 0, 0);
}

void TrailRenderer::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kTrailRendererClassID, kTransformChanged, &TrailTransformChanged, kMessageParamInt);
}

void TrailRenderer::Reset()
{
    Super::Reset();
    for (int i = 0; i < 4; ++i)
        m_Colors.m_Color[i] = ColorRGBA32(255, 255, 255, 255);
    // Only the last key is transparent, so a default trail fades out towards its oldest point.
    m_Colors.m_Color[4] = ColorRGBA32(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    // Lets the first update record a starting point even if no transform change has arrived.
    m_WasMoved = true;
    m_Points.clear();
    m_PointTimes.clear();
}

void TrailRenderer::TransformChanged(int changeMask)
{
    Renderer::TransformChanged(changeMask);
    // Set for any change mask, rotation and scale included; the distance test in UpdateRenderer
    // decides whether a point is added.
    m_WasMoved = true;
}

float TrailRenderer::GetHalfMaxLineWidth() const
{
    return std::max(m_Parameters.startWidth, m_Parameters.endWidth) * 0.5f;
}

void TrailRenderer::SetWidths(float startWidth, float endWidth)
{
    m_Parameters.startWidth = startWidth;
    m_Parameters.endWidth = endWidth;
}

void TrailRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();
    TimeManager* time = GetTimeManagerPtr();
    const float now = time != nullptr ? (float)time->GetCurTime() : 0.0f;

    // Time stamps are appended in order, so the expired points form a prefix. A point whose age
    // equals m_Time stays: with a time of 0.25 at 0.4, a stamp of 0.1 goes and 0.2 stays.
    size_t expired = 0;
    while (expired < m_PointTimes.size() && now > m_PointTimes[expired] + m_Time)
        ++expired;
    if (expired != 0)
    {
        // Both arrays lose the same prefix, since a point and its stamp are matched by index
        // alone.
        m_Points.erase(m_Points.begin(), m_Points.begin() + expired);
        m_PointTimes.erase(m_PointTimes.begin(), m_PointTimes.begin() + expired);
    }

    Transform* transform = GetTransform();
    if (m_WasMoved && transform != nullptr)
    {
        const Vector3f position = transform->GetPosition();
        // The distance runs from the last recorded point, not the last frame, so slow movement
        // adds up until it passes the minimum. The empty test must come first because back() needs
        // an element.
        if (m_Points.empty() || SqrMagnitude(m_Points.back() - position) > m_MinVertexDistance * m_MinVertexDistance)
        {
            m_Points.push_back(position);
            m_PointTimes.push_back(now);
        }
        // The bounds only grow here; the draw shrinks them to the ribbon.
        const float h = GetHalfMaxLineWidth();
        // There is at least one point here, as an empty list has just received one. Widths of 1
        // and 3 give a margin of 1.5 on each axis.
        const MinMaxAABB newest = ExtendedBy(MinMaxAABB(m_Points.back(), m_Points.back()), h);
        m_TrailBounds.Encapsulate(newest.m_Min);
        m_TrailBounds.Encapsulate(newest.m_Max);
        BoundsChanged();
    }

    // The flag remembers that the trail once had a segment, so a new object that has not moved yet
    // is not destroyed for having fewer than two points.
    if (m_Points.size() > 1)
        m_HadSegments = true;
    else if (m_Autodestruct && m_HadSegments && IsWorldPlaying())
    {
        if (Korva::GameObject* gameObject = GetGameObjectPtr())
            DestroyObjectDelayed(gameObject, kTrailDestroyDelay);
    }

    UpdateManagerState(true);
    m_WasMoved = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    Transform* transform = GetTransform();
    if (transform == nullptr)
        return;
    info.transformType = transform->CalculateTransformMatrix(info.worldMatrix);
    info.invScale = 1.0f;
    // The trail bounds are already in world space, so the world matrix must not be applied to
    // them; the local box comes from undoing position and rotation only.
    info.worldAABB = AABB(m_TrailBounds.GetCenter(), m_TrailBounds.GetExtent());
    InverseTransformAABB(info.worldAABB, transform->GetPosition(), transform->GetRotation(), info.localAABB);
}

void TrailRenderer::Render(int, const ChannelAssigns& channels)
{
    PROFILER_AUTO(gTrailRenderProfile, this);
    const size_t count = m_Points.size();
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    Transform* transform = GetTransform();
    if (count < 2 || camera == nullptr || transform == nullptr)
        return;
    // Newest first, the newest replaced by where the object is now, so the ribbon reaches it.
    StripPoints points(count);
    // With three points, points[0] takes m_Points[2] and points[2] takes m_Points[0], which puts
    // the start width and first colour key at the object.
    for (size_t i = 0; i < count; ++i)
        points[i] = m_Points[count - 1 - i];
    points[0] = transform->GetPosition();

    MinMaxAABB ribbon;
    // A copy, because outAABB points at a local variable and must not outlive this call in
    // m_Parameters.
    LineParameters parameters = m_Parameters;
    parameters.gradient = m_Colors.m_Color;
    parameters.outAABB = &ribbon;
    if (!DrawStrip(parameters, *camera, points.data(), (int)count, m_CustomProperties, channels))
        return;
    // The bounds follow the ribbon as drawn, shrinking as its points age.
    const MinMaxAABB extended = ExtendedBy(ribbon, GetHalfMaxLineWidth());
    if (!SameBits(extended, m_TrailBounds))
    {
        m_TrailBounds = extended;
        BoundsChanged();
    }
}

IMPLEMENT_CLASS(TrailRenderer)
IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

IMPLEMENT_REGISTER_CLASS(TrailRenderer, &TrailRenderer::InitializeClass, nullptr, nullptr)
