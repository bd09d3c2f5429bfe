// Tests of the point room of the 2D colliders' builds: the stack serves up to its size with the
// slack counted, the temporary allocator beyond that, and a size past memory's range is refused
// with an error instead of wrapping around to a small block.
#include "Runtime/Physics2D/ColliderPoints2D.h"

#include <gtest/gtest.h>

#include <box2d/b2_math.h>

#include <cstdint>

#include "Tests/Framework/TestLogCapture.h"

TEST(PointBuffer2D, TheStackServesUpToItsSizeAndTheHeapBeyondIt)
{
    const struct
    {
        const char* name;
        size_t count;
        size_t slack;
        bool onStack;
    } rows[] = {
        { "248 path points", 248, 15, true },
        { "249 path points", 249, 15, false },
        { "247 line points", 247, 23, true },
        { "248 line points", 248, 23, false },
        { "none", 0, 23, true },
    };
    for (const auto& row : rows)
    {
        PointBuffer2D buffer;
        b2Vec2* points = buffer.Reserve(row.count, row.slack, nullptr);
        ASSERT_NE(points, nullptr) << row.name;
        EXPECT_EQ(buffer.IsOnStack(), row.onStack) << row.name;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(points) % 16, 0u) << row.name;
        // Every point can be written.
        for (size_t i = 0; i < row.count; ++i)
            points[i].Set((float)i, 0.0f);
    }
}

TEST(PointBuffer2D, ACountWhoseSizeOverflowsIsRefusedWithAnError)
{
    TestLogCapture log;
    PointBuffer2D buffer;
    EXPECT_EQ(buffer.Reserve(SIZE_MAX / 4, 15, nullptr), nullptr);
    EXPECT_EQ(buffer.Reserve(SIZE_MAX / sizeof(b2Vec2), 23, nullptr), nullptr);
    EXPECT_EQ(log.Count("too large to build"), 2);
    // The buffer still serves afterwards.
    EXPECT_NE(buffer.Reserve(4, 15, nullptr), nullptr);
}
