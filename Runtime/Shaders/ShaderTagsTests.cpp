// Tests of the shader tag table.
#include "Runtime/Shaders/ShaderTags.h"

#include <gtest/gtest.h>

TEST(ShaderTags, IdsInOrderOfFirstUseMatchedWithoutCase)
{
    // The table is one static map shared by the whole process, so ids start at 0 only after it is
    // emptied.
    Tintcraft::CleanupShaderTags();
    EXPECT_EQ(Tintcraft::GetShaderTagID("LightMode"), 0);
    EXPECT_EQ(Tintcraft::GetShaderTagID("ForwardBase"), 1);
    EXPECT_EQ(Tintcraft::GetShaderTagID("LIGHTMODE"), 0);
    EXPECT_EQ(Tintcraft::GetShaderTagName(0), "LightMode");
    EXPECT_EQ(Tintcraft::GetShaderTagName(1), "ForwardBase");
    EXPECT_EQ(Tintcraft::GetShaderTagName(2), "<unknown tag>");
    EXPECT_EQ(Tintcraft::GetShaderTagName(-1), "<unknown tag>");
    Tintcraft::CleanupShaderTags();
    EXPECT_EQ(Tintcraft::GetShaderTagName(0), "<unknown tag>");
    // An id is the table's size at insertion, so numbering restarts at 0 after the clean-up.
    EXPECT_EQ(Tintcraft::GetShaderTagID("Queue"), 0);
    Tintcraft::CleanupShaderTags();
}
