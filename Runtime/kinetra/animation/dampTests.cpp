// The parameter dampers: how far one step moves a value towards its target.
#include "Runtime/kinetra/animation/damp.h"

#include <gtest/gtest.h>

namespace
{
// Every row starts at 2 and aims at 10, so the expected value is 2 + 8 · share, where share is
// step / (damp time + step). Damp time 3 with a step of 1 gives 1 / 4, hence 4.
TEST(KinetraDamp, OneStepMovesByTheStepsShareOfDampTimePlusStep)
{
    const struct
    {
        const char* name;
        float dampTime;
        float deltaTime;
        float expected;
    } rows[] = {
        { "damp time 0 jumps to the target", 0.0f, 0.1f, 10.0f },
        { "a negative damp time jumps too", -1.0f, 0.1f, 10.0f },
        { "damp time 1 and a step of 1 go half-way", 1.0f, 1.0f, 6.0f },
        { "a step of -1 damps as a step of 1", 1.0f, -1.0f, 6.0f },
        { "damp time 3 and a step of 1 go a quarter of the way", 3.0f, 1.0f, 4.0f },
        { "a step of 0 stays", 0.5f, 0.0f, 2.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new damper for each row, because Evaluate overwrites m_Value and a reused one would
        // start where the previous row ended.
        kinetra::dynamics::ScalDamp scalar;
        scalar.m_DampTime = row.dampTime;
        scalar.m_Value = 2.0f;
        scalar.Evaluate(10.0f, row.deltaTime);
        EXPECT_FLOAT_EQ(scalar.m_Value, row.expected);

        // Lane by lane with the same factor: from (2, −2, 0, 1) towards (10, 6, 8, 1).
        kinetra::dynamics::VectorDamp vector;
        vector.m_DampTime = row.dampTime;
        vector.m_Value = math::float4(2.0f, -2.0f, 0.0f, 1.0f);
        vector.Evaluate(math::float4(10.0f, 6.0f, 8.0f, 1.0f), row.deltaTime);
        // Recovers the share from the scalar result: an expected 4 gives (4 − 2) / 8 = 0.25, so
        // the vector must reach (4, 0, 2, 1).
        const float share = (row.expected - 2.0f) / 8.0f;
        EXPECT_FLOAT_EQ(vector.m_Value.x, 2.0f + 8.0f * share);
        EXPECT_FLOAT_EQ(vector.m_Value.y, -2.0f + 8.0f * share);
        EXPECT_FLOAT_EQ(vector.m_Value.z, 8.0f * share);
        // This lane starts on its target, so no share may move it.
        EXPECT_FLOAT_EQ(vector.m_Value.w, 1.0f);
    }
}
}
