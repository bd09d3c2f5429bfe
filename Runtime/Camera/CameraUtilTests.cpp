// Viewport rounding: the position rounds to the nearest pixel and the size reaches the far edge
// rounded from the unrounded position, so a rectangle's edges land where its float edges round.
#include "Runtime/Camera/CameraUtil.h"

#include <gtest/gtest.h>

#include "Runtime/Math/Rect.h"

TEST(CameraUtil, RectfToViewportRoundsPositionAndFarEdge)
{
    const struct
    {
        const char* name;
        Rectf rect;
        int viewport[4];
    } cases[] = {
        { "half-pixel origin rounds up to 0", Rectf(-0.5f, -0.5f, 1.0f, 1.0f), { 0, 0, 1, 1 } },
        // Far edges 11.6 and 5.6 round to 12 and 6; rounding the origin first would give width 10.
        { "fractional origin and size", Rectf(1.4f, 2.6f, 10.2f, 3.0f), { 1, 3, 11, 3 } },
        { "whole pixels unchanged", Rectf(2.0f, 3.0f, 40.0f, 30.0f), { 2, 3, 40, 30 } },
    };
    for (const auto& row : cases)
    {
        int viewport[4] = { -1, -1, -1, -1 };
        RectfToViewport(row.rect, viewport);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(viewport[i], row.viewport[i]) << row.name << ", component " << i;
    }
}
