// The GUI clip stack: the nested clip areas (scroll views, windows) that GUI code draws and
// hit-tests in, the GUI matrix scripts may set, and the absolute mouse position. Every change
// maps the current event's mouse into the top clip's local space; for repaints it also sets the
// device's projection and hands the visible rectangle to the GUI clip texture.
#pragma once

#include <vector>

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

struct InputEvent;

struct GUIClip
{
    // The visible area in absolute GUI coordinates, already cut to the parent's.
    Rectf physicalRect;
    // As pushed, in the parent's local coordinates.
    Rectf pushedRect;
    // From the physical origin to the local origin: the pushed scroll offset plus whatever was
    // cut off the rectangle's left and top.
    Vector2f scrollOffset;
    Vector2f totalScrollOffset;
    // Subtracted from the physical position when the device is set up for drawing.
    Vector2f renderOffset;

    GUIClip() : scrollOffset(0.0f, 0.0f), totalScrollOffset(0.0f, 0.0f), renderOffset(0.0f, 0.0f) {}
    GUIClip(const Rectf& pushed, const Rectf& physical, const Vector2f& scroll, const Vector2f& render, const Vector2f& totalScroll)
        : physicalRect(physical), pushedRect(pushed), scrollOffset(scroll), totalScrollOffset(totalScroll), renderOffset(render)
    {
    }
};

// The bottom of every stack: local coordinates equal absolute GUI coordinates.
GUIClip MakeScreenGUIClip();

class GUIClipState
{
public:
    typedef std::vector<GUIClip, stl_allocator<GUIClip, kMemManagerId> > Clips;

    GUIClipState();

    // Starts an OnGUI: the event's mouse becomes the absolute position, the matrices the
    // identity, and the stack holds the screen clip alone.
    void BeginOnGUI(InputEvent& event);
    // Reports unbalanced pushes and pops (not for used or ignored events), takes the screen
    // clip off and gives the event its absolute mouse position back.
    void EndOnGUI(InputEvent& event);
    // An OnGUI that ended with a script exception leaves no clips behind.
    void EndThroughException();

    void Push(InputEvent& event, const Rectf& rect, const Vector2f& scrollOffset, const Vector2f& renderOffset, bool resetOffset);
    void Pop(InputEvent& event);
    void Reapply(InputEvent& event);
    // A matrix that cannot be inverted is refused (logged) and both matrices stay.
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    const Matrix4x4f& GetInverseMatrix() const { return m_InverseMatrix; }

    // (0, 0, 0, 0) with an empty stack.
    Rectf GetTopRect() const;
    Rectf GetTopMostPhysicalRect() const;
    // Between absolute GUI coordinates and the top clip's local ones. The rectangle forms use the
    // accumulated scroll offset, the point forms the top's own and the GUI matrix.
    Rectf Clip(const Rectf& rect) const;
    Rectf Unclip(const Rectf& rect) const;
    Vector2f Clip(const Vector2f& point) const;
    Vector2f Unclip(const Vector2f& point) const;

    void SetAbsoluteMousePosition(const Vector2f& position) { m_AbsoluteMousePosition = position; }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
    const Vector2f& GetAbsoluteLastMousePosition() const { return m_AbsoluteLastMousePosition; }
    // The top clip's visible area in its own local coordinates.
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool IsMouseInsideClip() const { return m_MouseInsideClip != 0; }
    const Clips& GetClips() const { return m_GUIClips; }

    // Projection of the pixel rectangle from x0 to x1 and y0 to y1, times the matrix, with an
    // identity view.
    static void LoadPixelMatrix(float x0, float x1, float y0, float y1, const Matrix4x4f& matrix);

private:
    void Apply(InputEvent& event, const GUIClip& clip);
    // Drawing in the clip's local coordinates lands on its place on the screen.
    void SetupDeviceForClip(const GUIClip& clip);

    Clips m_GUIClips;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_AbsoluteLastMousePosition;
    Rectf m_VisibleRect;
    // All bits set or 0.
    int32_t m_MouseInsideClip;
};

// Inside means x from the left edge up to but not including the right edge, likewise for y.
inline bool GUIRectContains(const Rectf& rect, const Vector2f& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

// A point through the matrix with the perspective divide; (0, 0) when w is about 0.
Vector2f TransformGUIPoint(const Matrix4x4f& matrix, const Vector2f& point);
