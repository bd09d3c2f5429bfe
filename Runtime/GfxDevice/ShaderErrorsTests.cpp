// Tests of the shader error set: one entry per line and message, the order, the error test,
// clearing the parse errors, and the log lines.
#include "Runtime/GfxDevice/ShaderErrors.h"

#include <gtest/gtest.h>

#include "Runtime/Serialize/SerializeTestUtility.h"

// Each test fills a fresh ShaderErrors through AddShaderError and checks what the set then holds
// or logs. An entry is identified by its line and message together, while details, the warning
// flag and the optional last flag, which marks a program error, only travel with it. The order of
// iteration is checked as well as the content, because the log is written in line order too.
TEST(ShaderErrors, OneEntryPerLineAndMessageInLineOrder)
{
    ShaderErrors errors;
    errors.AddShaderError("Parse error", 12, false);
    // Differs from the entry above only in details and warning flag, which are not part of the
    // key, so five calls leave four entries.
    errors.AddShaderError("Parse error", "second details are dropped", 12, true);
    errors.AddShaderError("Parse error", 3, false);
    errors.AddShaderError("No subshader", -1, true);
    errors.AddShaderError("Parse", 3, false);
    ASSERT_EQ(errors.GetErrors().size(), 4u);
    const int expectedLines[] = { -1, 3, 3, 12 };
    const char* const expectedMessages[] = { "No subshader", "Parse", "Parse error", "Parse error" };
    int i = 0;
    for (const ShaderErrors::ShaderError& error : errors.GetErrors())
    {
        EXPECT_EQ(error.line, expectedLines[i]) << i;
        EXPECT_STREQ(error.message.c_str(), expectedMessages[i]) << i;
        ++i;
    }
    EXPECT_FALSE(errors.GetErrors().rbegin()->warning) << "the first entry added stays";
}

TEST(ShaderErrors, HasErrorsAndClearNonProgramErrors)
{
    ShaderErrors errors;
    errors.AddShaderError("Fallback missing", 0, true);
    errors.AddShaderError("Old syntax", 4, true);
    // Two entries are present, but both are warnings, and warnings alone do not count as errors.
    EXPECT_FALSE(errors.HasErrors());
    errors.AddShaderError("Program failed", 7, false, true);
    errors.AddShaderError("Unexpected token", 2, false);
    EXPECT_TRUE(errors.HasErrors());
    errors.ClearNonProgramErrors();
    ASSERT_EQ(errors.GetErrors().size(), 1u);
    EXPECT_STREQ(errors.GetErrors().begin()->message.c_str(), "Program failed");
}

TEST(ShaderErrors, LogLinesWithLineAndDetails)
{
    ShaderErrors errors;
    errors.AddShaderError("no subshader can run", -1, true);
    errors.AddShaderError("syntax error", "near 'Pass'", 5, false);
    SerializeTest::LogCapture log;
    errors.LogErrors("Custom/Glass", "Glass.shader", nullptr, 0);
    const std::string text = log.Stop();
    EXPECT_NE(text.find("Shader warning in 'Custom/Glass': no subshader can run"), std::string::npos) << text;
    // A line of -1 means no known line, so the "at line" suffix is left out.
    EXPECT_EQ(text.find("no subshader can run at line"), std::string::npos) << text;
    EXPECT_NE(text.find("Shader error in 'Custom/Glass': syntax error at line 5\n\nnear 'Pass'"), std::string::npos) << text;
    EXPECT_LT(text.find("no subshader can run"), text.find("syntax error")) << "line -1 is logged first";
}
