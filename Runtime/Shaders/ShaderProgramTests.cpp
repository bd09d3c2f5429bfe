// Stage programs and their keyword variants: the choice by keyword score, its refresh when the
// keyword set changes, unsupported variants, shadow variants and the errors of program creation.
#include "Runtime/Shaders/ShaderProgram.h"

#include "Runtime/Shaders/ShaderPassTestFixture.h"
#include "Tests/Framework/TestLogCapture.h"

using Tintcraft::Program;

namespace
{
// Builds programs from small keyword lists, sets the global keyword set and checks which variant
// comes back. Further tests hand programs to a ShaderState and watch the reference count, or check
// the errors that creation gathers. The global keyword set is shared state, so the tests that
// choose a variant set it first. Each test gives back its own reference with Release at the end.
typedef ShaderPassFixture ShaderProgramTest;

void SetKeywords(const std::vector<const char*>& names)
{
    // Cleared first, so that the set holds just the given names and nothing from an earlier row.
    g_ShaderKeywords.Reset();
    for (const char* name : names)
        g_ShaderKeywords.Enable(keywords::Create(name));
}

TEST_F(ShaderProgramTest, VariantWithTheBestKeywordScoreIsChosen)
{
    struct Row
    {
        const char* name;
        std::vector<const char*> variantKeywords;
        std::vector<const char*> on;
        int expected;
    };
    // Scores by row, in variant order: 0 and -16; 0 and 1; 1 and -15; 1 and 2; 1 and 1; -32 and
    // -16. The expected index is that of the highest, or of the first when they tie.
    const std::vector<Row> rows = {
        { "{} against {A}, A off", { "", "VARIANT_A" }, {}, 0 },
        { "{} against {A}, A on", { "", "VARIANT_A" }, { "VARIANT_A" }, 1 },
        { "{A} against {A, B}, B off", { "VARIANT_A", "VARIANT_A VARIANT_B" }, { "VARIANT_A" }, 0 },
        { "{A, B} with both on", { "VARIANT_A", "VARIANT_A VARIANT_B" }, { "VARIANT_A", "VARIANT_B" }, 1 },
        { "equal sets: the first", { "VARIANT_A", "VARIANT_A" }, { "VARIANT_A" }, 0 },
        { "all need keywords that are off: the least negative", { "VARIANT_A VARIANT_B", "VARIANT_C" }, {}, 1 },
    };
    for (const Row& row : rows)
    {
        Program* program = KORVA_NEW(Program, kMemShader)((int)row.variantKeywords.size());
        for (const char* words : row.variantKeywords)
        {
            ShaderErrors errors;
            ShaderKeywordSet set;
            std::string text = words;
            // Splits at spaces. "VARIANT_A VARIANT_B" gives the ranges 0 to 9 and 10 to 19, then
            // start becomes 20 and the loop ends. Empty text never enters it and leaves the set
            // empty.
            for (size_t start = 0; start < text.size();)
            {
                size_t end = text.find(' ', start);
                end = end == std::string::npos ? text.size() : end;
                set.Enable(keywords::Create(text.substr(start, end - start).c_str()));
                start = end + 1;
            }
            program->AddSubProgram(KORVA_NEW(Tintcraft::SubProgram, kMemShader)("variant", errors, nullptr), set);
        }
        SetKeywords(row.on);
        // Asserted before the choice, since a refused variant would be missing from the array and
        // the expected index would no longer fit.
        ASSERT_TRUE(program->IsSupported()) << row.name;
        EXPECT_EQ(program->GetMatchingSubProgram(), program->GetSubProgram(row.expected)) << row.name;
        program->Release();
    }
}

TEST_F(ShaderProgramTest, ChoiceFollowsTheGlobalKeywordSet)
{
    Program* program = MakeProgram({ { "plain", "" }, { "lit", "LIGHTMAP_ON" } });
    SetKeywords({});
    Tintcraft::SubProgram* plain = program->GetMatchingSubProgram();
    EXPECT_EQ(plain, program->GetSubProgram(0));
    // The keywords are unchanged here, so the answer comes from the remembered index.
    EXPECT_EQ(program->GetMatchingSubProgram(), plain);
    SetKeywords({ "LIGHTMAP_ON" });
    EXPECT_EQ(program->GetMatchingSubProgram(), program->GetSubProgram(1));
    SetKeywords({});
    EXPECT_EQ(program->GetMatchingSubProgram(), plain);
    program->Release();

    // Without variants nothing can be chosen, and a program that was never given one does not
    // count as supported.
    Program* empty = KORVA_NEW(Program, kMemShader)(0);
    EXPECT_EQ(empty->GetMatchingSubProgram(), nullptr);
    EXPECT_FALSE(empty->IsSupported());
    empty->Release();
}

TEST_F(ShaderProgramTest, OneUnsupportedVariantMakesTheProgramUnsupported)
{
    Program* program = MakeProgram({ { "good", "" }, { "unsupported", "VARIANT_A" }, { "none", "VARIANT_B" } });
    EXPECT_FALSE(program->IsSupported());
    // Only "good" is stored; the two refused variants leave no gap in the array.
    EXPECT_EQ(program->GetSubProgramCount(), 1);

    Tintcraft::ShaderState state;
    EXPECT_EQ(state.SetProgram(kShaderVertex, program), 0u);
    EXPECT_EQ(state.GetProgram(kShaderVertex), nullptr);
    // The state refused the program, so it took no reference and the test's own is the only one.
    EXPECT_EQ(program->GetRefCount(), 1);
    TestLogCapture log;
    EXPECT_FALSE(state.IsShaderStateSupported());
    // The unsupported state is reported through the return value alone, without a log line.
    EXPECT_TRUE(log.GetLines().empty());
    program->Release();
}

TEST_F(ShaderProgramTest, StateHoldsAReferenceAndReadsComponentsAndShadows)
{
    Program* program = MakeProgram({ { "vertex", "" }, { "vertex shadows", "SHADOWS_SCREEN" } });
    Tintcraft::ShaderState state;
    EXPECT_EQ(state.SetProgram(kShaderVertex, program), 1u << kVertexCompVertex);
    // One reference is the test's and one the state's; the test's keeps the program alive for the
    // count read after the clean-up.
    EXPECT_EQ(program->GetRefCount(), 2);
    // The SHADOWS_SCREEN variant alone is enough to set the flag.
    EXPECT_TRUE(state.GetSupportsFullForwardShadows());
    state.MainThreadCleanup();
    EXPECT_EQ(program->GetRefCount(), 1);
    EXPECT_EQ(state.GetProgram(kShaderVertex), nullptr);
    program->Release();
}

TEST_F(ShaderProgramTest, CreationErrorsJoinTheEarlierOnes)
{
    ShaderErrors errors;
    errors.AddShaderError("earlier parse error", 3, false);
    Program* program = MakeProgram({ { "error in program", "" }, { "clean", "" } }, &errors);
    EXPECT_TRUE(errors.HasErrors());
    // One earlier error plus one from the first variant; "clean" adds none.
    ASSERT_EQ(errors.GetErrors().size(), 2u);
    EXPECT_EQ(errors.GetErrors().begin()->message, "earlier parse error");
    EXPECT_TRUE(std::prev(errors.GetErrors().end())->programError);
    program->Release();
}
}
