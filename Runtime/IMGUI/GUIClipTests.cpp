// Tests of the GUI clip stack: pushed rectangles cut to their parents with the scroll offset that
// keeps local coordinates, the mouse mapped into the top clip and the inside flag, the
// rectangle and point mappings under the screen clip, the wheel delta kept through pushes and
// pops, and the refusals and balance reports with their messages.
#include "Runtime/IMGUI/GUIClip.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// The zero delta makes the previous mouse position equal to the current one; tests that check
// movement set their own delta.
InputEvent MouseEvent(int type, float x, float y)
{
    InputEvent event;
    event.type = (uint64_t)type;
    event.mousePosition = Vector2f(x, y);
    event.delta = Vector2f(0.0f, 0.0f);
    return event;
}

::testing::AssertionResult SameRect(const Rectf& expected, const Rectf& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    // Prints all four numbers of both rectangles, so a failing table case shows which edge is off.
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.width << ", " << actual.height << "), expected ("
                                         << expected.x << ", " << expected.y << ", " << expected.width << ", " << expected.height << ")";
}
}

// Runs each case through BeginOnGUI and one or two pushes, then checks the cut rectangle, the
// scroll offset, the mapped mouse and the inside flag together, since all of them follow from the
// same cut.
TEST(GUIClip, PushedRectanglesAreCutToTheirParentAndMapTheMouseIntoTheirSpace)
{
    const Vector2f zero(0.0f, 0.0f);
    const struct
    {
        const char* name;
        // An empty rectangle means that the clip is pushed directly onto the screen clip.
        Rectf parent;
        Rectf pushed;
        Vector2f mouse;
        // The expected visible area in absolute coordinates; the pushed rectangle is in the
        // parent's local ones.
        Rectf physical;
        Vector2f scrollOffset;
        Vector2f localMouse;
        bool inside;
    } cases[] = {
        { "inside the clip", Rectf(), Rectf(10, 20, 100, 50), Vector2f(15, 25), Rectf(10, 20, 100, 50), zero, Vector2f(5, 5), true },
        { "left of the clip", Rectf(), Rectf(10, 20, 100, 50), Vector2f(5, 25), Rectf(10, 20, 100, 50), zero, Vector2f(-5, 5), false },
        // Cut 30 pixels on the left: the scroll offset keeps the local origin where it was.
        { "starting left of the parent", Rectf(100, 100, 200, 200), Rectf(-30, 10, 80, 40), Vector2f(120, 120), Rectf(100, 110, 50, 40),
            Vector2f(-30, 0), Vector2f(50, 10), true },
        { "starting above the parent", Rectf(100, 100, 200, 200), Rectf(10, -20, 80, 40), Vector2f(120, 105), Rectf(110, 100, 80, 20),
            Vector2f(0, -20), Vector2f(10, 25), true },
        { "right of the parent", Rectf(0, 0, 100, 100), Rectf(500, 10, 10, 10), Vector2f(505, 15), Rectf(500, 10, 0, 10), zero, Vector2f(5, 5), false },
        { "below the parent", Rectf(0, 0, 100, 100), Rectf(10, 500, 10, 10), Vector2f(15, 505), Rectf(10, 500, 10, 0), zero, Vector2f(5, 5), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIClipState clips;
        InputEvent event = MouseEvent(InputEvent::kMouseDown, c.mouse.x, c.mouse.y);
        // Has to come before the pushes, which are refused on an empty stack.
        clips.BeginOnGUI(event);
        if (c.parent.width > 0.0f)
            clips.Push(event, c.parent, zero, zero, false);
        clips.Push(event, c.pushed, zero, zero, false);
        // In the case left of the parent the edges are 100 - 30 = 70 and 70 + 80 = 150, cut to 100
        // and 150. That leaves the expected width of 50.
        EXPECT_TRUE(SameRect(c.physical, clips.GetTopMostPhysicalRect()));
        // The rectangle is kept as it was passed in, even where the physical one was cut.
        EXPECT_TRUE(SameRect(c.pushed, clips.GetTopRect()));
        EXPECT_EQ(c.scrollOffset, clips.GetClips().back().scrollOffset);
        // For the case above the parent, the top edge of 80 is cut to 100 and the scroll offset
        // becomes -20. The mouse at y = 105 is then at 105 + 20 - 100 = 25 locally.
        EXPECT_EQ(c.localMouse, event.mousePosition);
        // The clips right of and below the parent have no width or no height. The mouse still maps
        // to (5, 5), but no point can lie inside them.
        EXPECT_EQ(c.inside, clips.IsMouseInsideClip());
        // The visible area in local coordinates starts where the cut-off part ends.
        EXPECT_TRUE(SameRect(Rectf(-c.scrollOffset.x, -c.scrollOffset.y, c.physical.width, c.physical.height), clips.GetVisibleRect()));
    }
}

// Pins the offsets of the screen clip, which differ between the point and rectangle forms, then
// those of a scrolled clip on top of it.
TEST(GUIClip, TheScreenClipMapsPointsAsTheyAreAndRectanglesByItsTotalOffset)
{
    GUIClipState clips;
    InputEvent event = MouseEvent(InputEvent::kMouseMove, 40, 30);
    clips.BeginOnGUI(event);
    EXPECT_EQ(Vector2f(40, 30), event.mousePosition);
    // The screen clip's scroll offset and physical origin cancel: 100 - 10000 + 10000.
    EXPECT_EQ(Vector2f(100, 100), clips.Clip(Vector2f(100, 100)));
    EXPECT_EQ(Vector2f(100, 100), clips.Unclip(Vector2f(100, 100)));
    // The total offset of the screen clip is 0, so only its physical origin of -10000 is taken
    // off: 100 - 0 + 10000 = 10100.
    EXPECT_TRUE(SameRect(Rectf(10100, 10100, 10, 10), clips.Clip(Rectf(100, 100, 10, 10))));
    EXPECT_TRUE(SameRect(Rectf(100, 100, 10, 10), clips.Unclip(Rectf(100, 100, 10, 10))));

    // A scrolled clip: the point forms use its own offset, the rectangle form the accumulated one.
    clips.Push(event, Rectf(10, 20, 100, 50), Vector2f(-5, -7), Vector2f(0, 0), false);
    // x is 100 + 5 - 10 = 95 and y is 100 + 7 - 20 = 87.
    EXPECT_EQ(Vector2f(95, 87), clips.Clip(Vector2f(100, 100)));
    // The offsets are added instead: 100 - 5 + 10 = 105 and 100 - 7 + 20 = 113.
    EXPECT_EQ(Vector2f(105, 113), clips.Unclip(Vector2f(100, 100)));
    // Matches the point form here because the screen clip contributes 0 to the total, leaving (-5,
    // -7).
    EXPECT_TRUE(SameRect(Rectf(95, 87, 10, 10), clips.Clip(Rectf(100, 100, 10, 10))));

    // Without BeginOnGUI there is no clip to map through, and the queries answer with zeros.
    GUIClipState empty;
    EXPECT_TRUE(SameRect(Rectf(), empty.Clip(Rectf(1, 2, 3, 4))));
    EXPECT_EQ(Vector2f(0, 0), empty.Clip(Vector2f(1, 2)));
    EXPECT_TRUE(SameRect(Rectf(), empty.GetTopRect()));
}

// Compares a drag, whose delta must be mapped like its position, with a wheel event, whose delta
// must come through every stack change untouched.
TEST(GUIClip, TheMouseDeltaFollowsTheClipButAWheelDeltaIsKept)
{
    const Vector2f zero(0.0f, 0.0f);
    GUIClipState clips;
    InputEvent drag = MouseEvent(InputEvent::kMouseDrag, 50, 60);
    drag.delta = Vector2f(4, 3);
    clips.BeginOnGUI(drag);
    // SetMatrix applies the top clip again, so the event changes right away without a push.
    clips.SetMatrix(drag, Matrix4x4f().SetTRS(Vector3f(0, 0, 0), Quaternionf::identity, Vector3f(2, 2, 1)));
    // Under a doubled GUI matrix the pointer moved half as far in local space.
    EXPECT_EQ(Vector2f(25, 30), drag.mousePosition);
    // The previous position is (46, 57), which maps to (23, 28.5). From there to (25, 30) is (2,
    // 1.5).
    EXPECT_EQ(Vector2f(2, 1.5f), drag.delta);
    clips.EndOnGUI(drag);
    EXPECT_EQ(Vector2f(50, 60), drag.mousePosition);
    // The end restores the delta from the absolute positions, undoing the matrix's effect.
    EXPECT_EQ(Vector2f(4, 3), drag.delta);

    InputEvent wheel = MouseEvent(InputEvent::kScrollWheel, 50, 60);
    wheel.delta = Vector2f(0, 3);
    clips.BeginOnGUI(wheel);
    clips.Push(wheel, Rectf(10, 20, 100, 50), zero, zero, false);
    EXPECT_EQ(Vector2f(0, 3), wheel.delta);
    // A scrolled clip inside another one, to show that neither nesting nor a scroll offset reaches
    // the wheel delta.
    clips.Push(wheel, Rectf(5, 5, 20, 20), Vector2f(-2, -2), zero, false);
    EXPECT_EQ(Vector2f(0, 3), wheel.delta);
    clips.Pop(wheel);
    clips.Pop(wheel);
    EXPECT_EQ(Vector2f(0, 3), wheel.delta);
    // EndOnGUI writes the delta for wheel events too: the stored positions are 60 and 57 in y,
    // which gives 3 again.
    clips.EndOnGUI(wheel);
    EXPECT_EQ(Vector2f(0, 3), wheel.delta);
}

// Each refusal is checked twice, by its message and by the state it must leave alone.
TEST(GUIClip, RefusedPushesPopsAndMatricesAreLoggedAndChangeNothing)
{
    const Vector2f zero(0.0f, 0.0f);
    GUIClipState clips;
    InputEvent event = MouseEvent(InputEvent::kMouseDown, 15, 25);
    {
        // The capture lives only in this block, so the count covers this one push.
        TestLogCapture log;
        clips.Push(event, Rectf(10, 20, 100, 50), zero, zero, false);
        EXPECT_EQ(1, log.Count("GUIClip pushing empty stack not allowed."));
        EXPECT_TRUE(clips.GetClips().empty());
    }
    clips.BeginOnGUI(event);
    {
        TestLogCapture log;
        // Only the screen clip is on the stack, which Pop must leave there.
        clips.Pop(event);
        EXPECT_EQ(1, log.Count("Invalid GUIClip stack popping"));
        EXPECT_EQ(1u, clips.GetClips().size());
    }
    {
        const Matrix4x4f scaled = Matrix4x4f().SetTRS(Vector3f(3, 4, 0), Quaternionf::identity, Vector3f(2, 2, 1));
        // A valid matrix other than the identity goes in first. Otherwise a refusal that wrongly
        // reset the matrices could not be told from one that kept them.
        clips.SetMatrix(event, scaled);
        TestLogCapture log;
        // A z scale of 0 makes the matrix singular, although points are mapped without using z.
        clips.SetMatrix(event, Matrix4x4f().SetTRS(Vector3f(0, 0, 0), Quaternionf::identity, Vector3f(1, 1, 0)));
        EXPECT_EQ(1, log.Count("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?"));
        EXPECT_EQ(scaled.GetPtr()[0], clips.GetMatrix().GetPtr()[0]);
        // The inverse of the x scale of 2, so the inverse matrix was kept along with the matrix
        // itself.
        EXPECT_EQ(0.5f, clips.GetInverseMatrix().GetPtr()[0]);
    }
}

// Covers stacks that are balanced, one clip too deep and empty, and the two event types for which
// a surplus clip is not reported.
TEST(GUIClip, UnbalancedOnGUIsAreReportedAtTheirEndExceptForUsedAndIgnoredEvents)
{
    const Vector2f zero(0.0f, 0.0f);
    const char kPushingMore[] = "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";
    const char kPoppingMore[] = "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)";
    const struct
    {
        const char* name;
        int type;
        int pushes;
        // Empties the stack before the end, which leaves even the screen clip missing.
        bool clearStack;
        int pushingMore;
        int poppingMore;
    } cases[] = {
        { "balanced", InputEvent::kMouseDown, 0, false, 0, 0 },
        { "one push too many", InputEvent::kMouseDown, 1, false, 1, 0 },
        { "one push too many in a repaint", InputEvent::kRepaint, 1, false, 1, 0 },
        { "a used event", InputEvent::kUsed, 1, false, 0, 0 },
        { "an ignored event", InputEvent::kIgnore, 1, false, 0, 0 },
        { "the screen clip gone", InputEvent::kMouseDown, 0, true, 0, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIClipState clips;
        InputEvent event = MouseEvent(c.type, 15, 25);
        clips.BeginOnGUI(event);
        for (int i = 0; i < c.pushes; ++i)
            clips.Push(event, Rectf(10, 20, 100, 50), zero, zero, false);
        // EndThroughException serves as the way to empty the stack, since Pop refuses to remove
        // the last clip.
        if (c.clearStack)
            clips.EndThroughException();
        // Starts after the pushes, so only messages from EndOnGUI are counted.
        TestLogCapture log;
        clips.EndOnGUI(event);
        // Both messages are counted in each case, so a report of the wrong kind fails as well.
        EXPECT_EQ(c.pushingMore, log.Count(kPushingMore));
        EXPECT_EQ(c.poppingMore, log.Count(kPoppingMore));
        // The event leaves in absolute coordinates except when the stack was already empty.
        if (!c.clearStack)
        {
            // Holds for a surplus push too: EndOnGUI reports it and then goes on to restore the
            // event.
            EXPECT_EQ(Vector2f(15, 25), event.mousePosition);
        }
    }
}
