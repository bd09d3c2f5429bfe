// The clip stack's pushes and pops, the coordinate mappings between absolute GUI space and the
// top clip, and the device set-up that makes repaints drawn in local coordinates land in place.
#include "Runtime/IMGUI/GUIClip.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// How far the screen clip reaches left of and above the origin. Its sides are four times as long,
// so it ends at 30000 on both axes.
const float kScreenClipExtent = 10000.0f;

// floor(v + 0.5), as a truncation that steps a negative sum down first.
float RoundToPixel(float value)
{
    // Truncation alone rounds toward zero: -1.2 gives a sum of -0.7, which would become 0.
    // Stepping down first gives about -1.7, which truncates to -1.
    const float sum = value + 0.5f;
    return (float)(sum >= 0.0f ? (int)sum : (int)(sum - 0.99999994f));
}
}

GUIClip MakeScreenGUIClip()
{
    // The scroll offset of 10000 cancels the physical origin of -10000, so a point at 40 maps to
    // 40 - 10000 + 10000 = 40. The total offset starts at 0 and therefore accumulates only what
    // later pushes add.
    const Rectf screen(-kScreenClipExtent, -kScreenClipExtent, 4.0f * kScreenClipExtent, 4.0f * kScreenClipExtent);
    return GUIClip(screen, screen, Vector2f(kScreenClipExtent, kScreenClipExtent), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f));
}

Vector2f TransformGUIPoint(const Matrix4x4f& matrix, const Vector2f& point)
{
    // The point is taken at z = 0, so the matrix's third column plays no part. For an affine
    // matrix w is 1 and the divides below change nothing.
    const float w = matrix.Get(3, 0) * point.x + matrix.Get(3, 1) * point.y + matrix.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0.0f, 0.0f);
    const float x = matrix.Get(0, 0) * point.x + matrix.Get(0, 1) * point.y + matrix.Get(0, 3);
    const float y = matrix.Get(1, 0) * point.x + matrix.Get(1, 1) * point.y + matrix.Get(1, 3);
    return Vector2f(x / w, y / w);
}

// The stack starts empty, and Push and Pop refuse to work until BeginOnGUI has put the screen clip
// down.
GUIClipState::GUIClipState()
    : m_GUIClips(Clips::allocator_type())
    , m_Matrix(Matrix4x4f::identity)
    , m_InverseMatrix(Matrix4x4f::identity)
    , m_AbsoluteMousePosition(0.0f, 0.0f)
    , m_AbsoluteLastMousePosition(0.0f, 0.0f)
    , m_MouseInsideClip(0)
{
}

void GUIClipState::BeginOnGUI(InputEvent& event)
{
    m_AbsoluteMousePosition = event.mousePosition;
    // The previous position is rebuilt from the delta: 50 with a delta of 4 gives 46. EndOnGUI
    // takes the same difference again, which is how the event gets its delta back, a wheel's
    // included.
    m_AbsoluteLastMousePosition = Vector2f(event.mousePosition.x - event.delta.x, event.mousePosition.y - event.delta.y);
    m_Matrix = Matrix4x4f::identity;
    m_InverseMatrix = Matrix4x4f::identity;
    // Drops clips that an earlier unbalanced OnGUI left behind.
    m_GUIClips.clear();
    m_GUIClips.push_back(MakeScreenGUIClip());
    // Comes last because it reads the matrices, the absolute positions and the top clip set above.
    Apply(event, m_GUIClips.back());
}

void GUIClipState::EndOnGUI(InputEvent& event)
{
    const size_t count = m_GUIClips.size();
    // The count should be 1 here, the screen clip alone. Used and ignored events skip the report
    // and still get their absolute coordinates back below.
    if (count != 1 && event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed)
    {
        if (count >= 2)
        {
            ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
        }
        else
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            // With the stack empty the event keeps the coordinates it has.
            return;
        }
    }
    if (!m_GUIClips.empty())
        m_GUIClips.pop_back();
    // Undoes the mapping by Apply, which left the position and delta in the top clip's local
    // space.
    event.delta = Vector2f(m_AbsoluteMousePosition.x - m_AbsoluteLastMousePosition.x, m_AbsoluteMousePosition.y - m_AbsoluteLastMousePosition.y);
    event.mousePosition = m_AbsoluteMousePosition;
}

void GUIClipState::EndThroughException()
{
    m_GUIClips.clear();
}

// Converts the rectangle to absolute coordinates, cuts it to the parent's visible area and makes
// the result the new top. The scroll offset absorbs whatever is cut off on the left and top, so
// local coordinates do not shift.
void GUIClipState::Push(InputEvent& event, const Rectf& rect, const Vector2f& scrollOffset, const Vector2f& renderOffset, bool resetOffset)
{
    if (m_GUIClips.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClip& parent = m_GUIClips.back();
    const Rectf& parentRect = parent.physicalRect;
    Vector2f scroll = scrollOffset;
    // Parent-local to absolute: add the parent's physical origin and scroll offset. A rectangle at
    // x = -30, 80 wide, in an unscrolled parent at 100 spans 70 to 150. All four edges are
    // computed before any cutting, so moving the left edge leaves the right one in place.
    float left = rect.x + parentRect.x + parent.scrollOffset.x;
    float top = rect.y + parentRect.y + parent.scrollOffset.y;
    float right = rect.x + rect.width + parentRect.x + parent.scrollOffset.x;
    float bottom = rect.y + rect.height + parentRect.y + parent.scrollOffset.y;
    // What lies left of or above the parent is cut off; the scroll offset keeps the local origin.
    if (parentRect.x > left)
    {
        // With the left edge at 70 and the parent at 100 the scroll offset gains -30, and the clip
        // then spans 100 to 150.
        scroll.x += left - parentRect.x;
        left = parentRect.x;
    }
    if (parentRect.y > top)
    {
        scroll.y += top - parentRect.y;
        top = parentRect.y;
    }
    // The outer max keeps the size from going negative. A clip at 500 to 510 in a parent ending at
    // 100 gets right = max(100, 500) = 500, a width of 0.
    right = std::max(std::min(parentRect.x + parentRect.width, right), left);
    bottom = std::max(std::min(parentRect.y + parentRect.height, bottom), top);

    // Uses the adjusted scroll, so the total includes the parts cut off as well as the offsets
    // passed in.
    const Vector2f total(parent.totalScrollOffset.x + scroll.x, parent.totalScrollOffset.y + scroll.y);
    // With a reset, the offset is the absolute position of the clip's local origin plus
    // renderOffset, so drawing is placed relative to the clip itself. Without one, offsets add up
    // from parent to child.
    const Vector2f render = resetOffset ? Vector2f(left + scroll.x + renderOffset.x, top + scroll.y + renderOffset.y)
                                        : Vector2f(parent.renderOffset.x + renderOffset.x, parent.renderOffset.y + renderOffset.y);
    // The parent reference points into this vector, and push_back may reallocate it, so parent
    // must not be used after this line.
    m_GUIClips.push_back(GUIClip(rect, Rectf(left, top, right - left, bottom - top), scroll, render, total));
    Apply(event, m_GUIClips.back());
}

void GUIClipState::Pop(InputEvent& event)
{
    // The screen clip at the bottom is not for Pop to remove; EndOnGUI takes it off.
    if (m_GUIClips.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_GUIClips.pop_back();
    Apply(event, m_GUIClips.back());
}

// SetAbsoluteMousePosition changes only the stored position. This call carries such a change over
// to the event, the inside flag and, in a repaint, the device.
void GUIClipState::Reapply(InputEvent& event)
{
    if (!m_GUIClips.empty())
        Apply(event, m_GUIClips.back());
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    // Inverted into a local first, so that a failure leaves both members as a matching pair.
    Matrix4x4f inverse;
    if (!InvertMatrix4x4_Full(matrix.GetPtr(), inverse.GetPtr()))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    if (!m_GUIClips.empty())
        Apply(event, m_GUIClips.back());
}

Rectf GUIClipState::GetTopRect() const
{
    return m_GUIClips.empty() ? Rectf() : m_GUIClips.back().pushedRect;
}

Rectf GUIClipState::GetTopMostPhysicalRect() const
{
    return m_GUIClips.empty() ? Rectf() : m_GUIClips.back().physicalRect;
}

Rectf GUIClipState::Clip(const Rectf& rect) const
{
    if (m_GUIClips.empty())
        return Rectf();
    const GUIClip& top = m_GUIClips.back();
    // Only the position moves; the size passes through, and the GUI matrix is not applied.
    return Rectf(rect.x - top.totalScrollOffset.x - top.physicalRect.x, rect.y - top.totalScrollOffset.y - top.physicalRect.y, rect.width, rect.height);
}

Rectf GUIClipState::Unclip(const Rectf& rect) const
{
    if (m_GUIClips.empty())
        return Rectf();
    const GUIClip& top = m_GUIClips.back();
    // Adds the top's own scroll offset, not the accumulated one. Under the screen clip, 100 +
    // 10000 - 10000 stays 100.
    return Rectf(rect.x + top.scrollOffset.x + top.physicalRect.x, rect.y + top.scrollOffset.y + top.physicalRect.y, rect.width, rect.height);
}

Vector2f GUIClipState::Clip(const Vector2f& point) const
{
    if (m_GUIClips.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClip& top = m_GUIClips.back();
    // The matrix is undone before the clip offsets are taken off, because physicalRect is in the
    // space before the matrix. Under a doubling matrix an absolute 50 becomes 25 first.
    const Vector2f p = TransformGUIPoint(m_InverseMatrix, point);
    return Vector2f(p.x - top.scrollOffset.x - top.physicalRect.x, p.y - top.scrollOffset.y - top.physicalRect.y);
}

Vector2f GUIClipState::Unclip(const Vector2f& point) const
{
    if (m_GUIClips.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClip& top = m_GUIClips.back();
    const Vector2f p = TransformGUIPoint(m_Matrix, point);
    return Vector2f(p.x + top.scrollOffset.x + top.physicalRect.x, p.y + top.scrollOffset.y + top.physicalRect.y);
}

// Brings everything derived from the top clip up to date after a change to the stack or matrix.
void GUIClipState::Apply(InputEvent& event, const GUIClip& clip)
{
    if (!m_GUIClips.empty())
    {
        // Derived from the absolute position each time, never from the event's current one, so
        // repeated calls do not accumulate offsets.
        event.mousePosition = Clip(m_AbsoluteMousePosition);
        // The test uses the unscrolled position after the inverse matrix, since physicalRect is
        // not in local coordinates.
        m_MouseInsideClip = GUIRectContains(m_GUIClips.back().physicalRect, TransformGUIPoint(m_InverseMatrix, m_AbsoluteMousePosition)) ? -1 : 0;
        // A scroll event's delta is the wheel's, not the pointer's.
        if (event.type != InputEvent::kScrollWheel)
        {
            // Both positions go through the same mapping, so the clip offsets cancel and only the
            // matrix changes the delta.
            const Vector2f last = Clip(m_AbsoluteLastMousePosition);
            event.delta = Vector2f(event.mousePosition.x - last.x, event.mousePosition.y - last.y);
        }
    }
    // The visible area starts at minus the scroll offset: with 30 pixels cut off on the left, the
    // first visible local x is 30.
    m_VisibleRect = Rectf(-clip.scrollOffset.x, -clip.scrollOffset.y, clip.physicalRect.width, clip.physicalRect.height);
    if (event.type != InputEvent::kRepaint)
        return;
    if (IsGfxDevice())
        SetupDeviceForClip(clip);
    GUIStyle::SetGUIClipRect(m_VisibleRect);
}

void GUIClipState::SetupDeviceForClip(const GUIClip& clip)
{
    // Whole pixels for the position and size keep drawing aligned to the target's pixel grid when
    // the GUI matrix is the identity.
    const float x = RoundToPixel(clip.physicalRect.x - clip.renderOffset.x);
    const float y = RoundToPixel(clip.physicalRect.y - clip.renderOffset.y);
    const float w = std::floor(std::max(0.0f, clip.physicalRect.width) + 0.5f);
    const float h = std::floor(std::max(0.0f, clip.physicalRect.height) + 0.5f);

    float screenWidth = 0.0f, screenHeight = 0.0f;
    // An active render texture sets the target size; the screen counts only when there is none.
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        screenWidth = (float)active->GetWidth();
        screenHeight = (float)active->GetHeight();
    }
    else if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screenWidth = (float)screen->GetWidth();
        screenHeight = (float)screen->GetHeight();
    }
    // Nothing to draw into: the scales below would divide by zero.
    if (screenWidth <= 0.0f || screenHeight <= 0.0f)
        return;
    // The viewport covers the whole target while the projection below spans only the clip's size,
    // so drawing is scaled by clip size over target size. A clip 100 wide at x = 10 on an 800 wide
    // target has sx = 0.125: local 0 maps to 1.25 of 100, which is pixel 10 of 800.
    const float sx = w / screenWidth;
    const float sy = h / screenHeight;

    const Vector2f origin = TransformGUIPoint(m_Matrix, Vector2f(x, y));
    Matrix4x4f placement;
    placement.SetTRS(Vector3f(origin.x * sx, origin.y * sy, 0.0f), Quaternionf::identity, Vector3f(sx, sy, 1.0f));
    SetGLViewport(Rectf(0.0f, 0.0f, screenWidth, screenHeight));

    // The local position of the clip's visible corner, scaled like the drawing. Starting the
    // projection there makes that corner land on the clip's origin.
    const Vector2f scrolled = TransformGUIPoint(m_Matrix, Vector2f(-clip.scrollOffset.x, -clip.scrollOffset.y));
    const Vector2f q(scrolled.x * sx, scrolled.y * sy);
    const Matrix4x4f transform = MultiplyMatrices4x4(placement, m_Matrix);
    const float hh = std::floor(clip.physicalRect.height + 0.5f);
    const float ww = std::floor(clip.physicalRect.width + 0.5f);
    Matrix4x4f pixel;
    // Given from the bottom edge with a negative height, which turns the y axis around relative to
    // a rectangle given from its top.
    CalcPixelMatrix(Rectf(q.x, q.y + hh, ww, -hh), pixel);
    Matrix4x4f projection = MultiplyMatrices4x4(pixel, transform);
    // Applied to the finished product, so the adjustment is not scaled by the GUI matrix.
    ApplyTexelOffsetsToPixelMatrix(true, projection);
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

// Sets the projection and view but not the viewport, and needs a running device. The order of y0
// and y1 matters: y0 > y1 gives a negative height and flips the y axis.
void GUIClipState::LoadPixelMatrix(float x0, float x1, float y0, float y1, const Matrix4x4f& matrix)
{
    Matrix4x4f pixel;
    CalcPixelMatrix(Rectf(x0, y0, x1 - x0, y1 - y0), pixel);
    Matrix4x4f projection = MultiplyMatrices4x4(pixel, matrix);
    ApplyTexelOffsetsToPixelMatrix(true, projection);
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}
