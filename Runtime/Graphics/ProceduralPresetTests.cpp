// Presets of procedural materials: the exact text the writer lays out, and what the reader
// applies, skips and rebuilds. The materials are not linked, so applied values land at once.
#include "Runtime/Graphics/ProceduralPreset.h"

#include <algorithm>

#include "Runtime/Graphics/SubstanceTestFixture.h"

namespace
{
// Checks the preset text in both directions on materials built in code. The fixture creates an
// unlinked material, wraps input lines in the expected header and footer, and reads values back by
// input name. The tests then compare the writer's exact output, restore zeroed values from it,
// feed in damaged lines and refused headers, and look at the substance system to see whether a
// rebuild was queued. The last test needs no material and calls the two reader helpers directly.
class ProceduralPresets : public SubstanceTest
{
protected:
    // Unlinked: values set on it are stored at once, a rebuild puts it in the loading queue.
    ProceduralMaterial* MakeUnlinked(std::vector<SubstanceInput> inputs)
    {
        ProceduralMaterial* material = Make<ProceduralMaterial>(kProceduralMaterialClassID);
        material->GetSubstanceInputs() = std::move(inputs);
        return material;
    }

    // The name must be one of the material's inputs, because the found pointer is used without a
    // null check.
    const float* Value(ProceduralMaterial* material, const char* name) { return material->FindSubstanceInput(name)->value.scalar; }

    static std::string Wrap(const std::string& inner)
    {
        // The layout is spelled out again instead of shared with the writer, so a changed space or
        // line break there fails the tests.
        return "<sbspresets formatversion=\"1.0\" count=\"1\">\n <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n" + inner
            + " </sbspreset>\n</sbspresets>\n";
    }
};
}

TEST_F(ProceduralPresets, WriterLaysOutOneLinePerInputWithFloatsIntegersAndEmptyImages)
{
    // The inputs cover the writer's cases: one float, integers cut toward zero, an image and the
    // type 42 with no components, and a UID with its top bit set that is printed as a negative
    // int.
    ProceduralMaterial* material = MakeUnlinked({
        MakeInput("scale", 0, 7, { 0.5f }),
        MakeInput("tiles", 8, 9, { 3.7f, -2.2f }),
        MakeInput("picture", 5, 11, {}),
        MakeInput("tint", 3, 0x80000000u, { 1.0f, 0.25f, 0.0f, 1.0f }),
        MakeInput("odd", 42, 12, { 5.0f }),
    });
    EXPECT_EQ(material->GetPreset(), Wrap(
        " <presetinput identifier=\"scale\" uid=\"7\" type=\"0\" value=\"0.500000\"/>\n"
        " <presetinput identifier=\"tiles\" uid=\"9\" type=\"8\" value=\"3,-2\"/>\n"
        " <presetinput identifier=\"picture\" uid=\"11\" type=\"5\" value=\"\"/>\n"
        " <presetinput identifier=\"tint\" uid=\"-2147483648\" type=\"3\" value=\"1.000000,0.250000,0.000000,1.000000\"/>\n"
        " <presetinput identifier=\"odd\" uid=\"12\" type=\"42\" value=\"\"/>\n"));
}

TEST_F(ProceduralPresets, OwnTextRestoresEveryValueButSizeAndNormalFormatAndRebuilds)
{
    // The last three names contain "type", "value" and "identifier". They are restored only if the
    // search for the other attributes starts behind the quoted name.
    const std::vector<SubstanceInput> saved = {
        MakeInput("$outputsize", 8, 1, { 9, 9 }),
        MakeInput("$normalformat", 4, 2, { 1 }),
        MakeInput("scale", 0, 3, { 0.5f }),
        MakeInput("offset", 2, 4, { -1.5f, 2.25f, 3.0f }),
        MakeInput("count", 9, 5, { 3, 4, 5 }),
        MakeInput("mytype", 0, 6, { 0.75f }),
        MakeInput("myvalue", 1, 7, { 0.125f, 8.0f }),
        MakeInput("identifier", 4, 8, { 6 }),
    };
    ProceduralMaterial* material = MakeUnlinked(saved);
    const std::string preset = material->GetPreset();
    // Every component is zeroed first, so a value equal to the saved one must have come from the
    // preset.
    for (SubstanceInput& input : material->GetSubstanceInputs())
        for (float& component : input.value.scalar)
            component = 0.0f;

    EXPECT_TRUE(material->SetPreset(preset));
    for (const SubstanceInput& input : saved)
    {
        // The preset does hold 9,9 and 1 for these two inputs, yet they must stay at the zeros set
        // above.
        const bool restores = input.name != "$outputsize" && input.name != "$normalformat";
        // All four components are compared, which also shows that those a type does not use are
        // set to 0.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(Value(material, input.name.c_str())[c], restores ? input.value.scalar[c] : 0.0f) << input.name << " " << c;
    }
    EXPECT_TRUE(system->IsSubstanceProcessing(material));

    // Nothing to change: rebuilt all the same.
    ProceduralMaterial* unchanged = MakeUnlinked({ MakeInput("scale", 0, 3, { 0.5f }) });
    EXPECT_TRUE(unchanged->SetPreset(unchanged->GetPreset()));
    EXPECT_TRUE(system->IsSubstanceProcessing(unchanged));
}

TEST_F(ProceduralPresets, MalformedLinesAreSkippedAndTheOthersApply)
{
    // The offset starts at 9, 9, 9, so these numbers in expected mean that the line was skipped as
    // a whole; there is no partly applied value.
    const struct { const char* name; const char* line; float expected[3]; } rows[] = {
        { "too few pieces", " <presetinput identifier=\"offset\" uid=\"4\" type=\"2\" value=\"1,2\"/>\n", { 9, 9, 9 } },
        { "empty middle piece is 0", " <presetinput identifier=\"offset\" uid=\"4\" type=\"2\" value=\"1,,3\"/>\n", { 1, 0, 3 } },
        { "too many pieces", " <presetinput identifier=\"offset\" uid=\"4\" type=\"2\" value=\"1,2,3,4\"/>\n", { 9, 9, 9 } },
        { "type differs", " <presetinput identifier=\"offset\" uid=\"4\" type=\"1\" value=\"1,2\"/>\n", { 9, 9, 9 } },
        { "no such input", " <presetinput identifier=\"offsets\" uid=\"4\" type=\"2\" value=\"1,2,3\"/>\n", { 9, 9, 9 } },
        { "no type", " <presetinput identifier=\"offset\" uid=\"4\" value=\"1,2,3\"/>\n", { 9, 9, 9 } },
        { "space before =", " <presetinput identifier=\"offset\" uid=\"4\" type =\"2\" value=\"1,2,3\"/>\n", { 9, 9, 9 } },
        { "no closing quote", " <presetinput identifier=\"offset\" uid=\"4\" type=\"2\" value=\"1,2,3\n", { 1, 2, 3 } },
        { "not a presetinput", " <input identifier=\"offset\" uid=\"4\" type=\"2\" value=\"1,2,3\"/>\n", { 9, 9, 9 } },
    };
    for (const auto& row : rows)
    {
        // The image line has a matching type and a piece, but must still be refused. The scale
        // line comes last, so its 0.25 proves that reading went on after the bad line.
        ProceduralMaterial* material = MakeUnlinked({ MakeInput("offset", 2, 4, { 9, 9, 9 }), MakeInput("image", 5, 5, {}), MakeInput("scale", 0, 3, { 0 }) });
        const std::string preset = Wrap(std::string(row.line)
            + " <presetinput identifier=\"image\" uid=\"5\" type=\"5\" value=\"1\"/>\n"
            + " <presetinput identifier=\"scale\" uid=\"3\" type=\"0\" value=\"0.25\"/>\n");
        EXPECT_TRUE(material->SetPreset(preset)) << row.name;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(Value(material, "offset")[c], row.expected[c]) << row.name << " " << c;
        EXPECT_EQ(Value(material, "image")[0], 0.0f) << row.name;
        EXPECT_EQ(Value(material, "scale")[0], 0.25f) << row.name;
    }
}

TEST_F(ProceduralPresets, OneLineTextAppliesNothingButRebuildsAndAMissingVersionChangesNothing)
{
    ProceduralMaterial* material = MakeUnlinked({ MakeInput("scale", 0, 3, { 0.5f }) });
    std::string oneLine = Wrap(" <presetinput identifier=\"scale\" uid=\"3\" type=\"0\" value=\"0.25\"/>\n");
    // With the line breaks gone, the first read returns the whole text. The version is found in
    // it, so SetPreset succeeds, but no line is left to apply.
    oneLine.erase(std::remove(oneLine.begin(), oneLine.end(), '\n'), oneLine.end());
    EXPECT_TRUE(material->SetPreset(oneLine));
    EXPECT_EQ(Value(material, "scale")[0], 0.5f);
    EXPECT_TRUE(system->IsSubstanceProcessing(material));

    // In the last text the version is present but on the second line; the first line is empty,
    // which is enough to refuse it.
    const char* unversioned[] = {
        "",
        "<sbspresets count=\"1\">\n <presetinput identifier=\"scale\" uid=\"3\" type=\"0\" value=\"0.25\"/>\n",
        "<sbspresets formatversion=\"2.0\" count=\"1\">\n <presetinput identifier=\"scale\" uid=\"3\" type=\"0\" value=\"0.25\"/>\n",
        "\n<sbspresets formatversion=\"1.0\" count=\"1\">\n <presetinput identifier=\"scale\" uid=\"3\" type=\"0\" value=\"0.25\"/>\n",
    };
    for (const char* text : unversioned)
    {
        ProceduralMaterial* other = MakeUnlinked({ MakeInput("scale", 0, 3, { 0.5f }) });
        EXPECT_FALSE(other->SetPreset(text)) << text;
        EXPECT_EQ(Value(other, "scale")[0], 0.5f) << text;
        // A refused text must not queue a rebuild either, unlike the one-line text above.
        EXPECT_FALSE(system->IsSubstanceProcessing(other)) << text;
    }
}

TEST(ProceduralPresetReader, LinesAndValuesSplitAsWritten)
{
    size_t position = 0;
    // The reads move position to 4, 5 and then 8, the size of the text. The second returns an
    // empty string although "two" is still to come.
    const std::string text = "one\n\ntwo";
    EXPECT_EQ(ProceduralPreset_getLine(position, text), "one");
    EXPECT_EQ(ProceduralPreset_getLine(position, text), "");
    EXPECT_EQ(ProceduralPreset_getLine(position, text), "two");
    EXPECT_EQ(position, text.size());
    EXPECT_EQ(ProceduralPreset_getLine(position, text), "");

    // A count of 0 covers both a missing attribute and an empty value. A comma closes a piece even
    // if it is empty, so "," counts 1, and a missing closing quote lets the value run to the end
    // of the line.
    const struct { const char* line; int count; const char* last; } rows[] = {
        { "value=\"1,2,3\"", 3, "3" },
        { "value=\"1,2,\"", 2, "2" },
        { "value=\",\"", 1, "" },
        { "value=\"\"", 0, nullptr },
        { "value=\"", 0, nullptr },
        { "value=1", 0, nullptr },
        { "nothing", 0, nullptr },
        { "value=\"4,5", 2, "5" },
    };
    for (const auto& row : rows)
    {
        // The old entry shows that the vector is emptied on every path, including those that
        // return 0 early.
        std::vector<std::string> values { "stale" };
        EXPECT_EQ(ProceduralPreset_parseValues(values, "value", row.line), row.count) << row.line;
        EXPECT_EQ((int)values.size(), row.count) << row.line;
        // EXPECT_EQ does not stop the test, so back() is guarded in case the vector came out
        // empty.
        if (row.last != nullptr && !values.empty())
        {
            EXPECT_EQ(values.back(), row.last) << row.line;
        }
    }
}
