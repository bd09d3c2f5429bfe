// Tests of the modules that run at render time on the arrays being drawn: the colour tints by age
// and by speed, the size multipliers by age and by speed, and the texture-sheet positions with
// the tile counts the renderer asks for.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleModuleTestCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemTestFixture.h"

namespace
{
// The alpha keys come from the alphas of the two colours, so one pair of colours sets all four
// channels at both ends.
GradientNEW TwoKeyGradient(const ColorRGBAf& from, const ColorRGBAf& to)
{
    GradientNEW gradient;
    const GradientNEW::ColorKey colors[] = { { from, 0.0f }, { to, 1.0f } };
    const GradientNEW::AlphaKey alphas[] = { { from.a, 0.0f }, { to.a, 1.0f } };
    gradient.SetKeys(colors, 2, alphas, 2);
    return gradient;
}

// Particles at the given ages (as shares of a 2 s life) and speeds along y.
ParticleSystemParticles MakeParticles(const std::vector<float>& ages, const std::vector<float>& speeds, uint32_t seed = 1)
{
    // All particles share one seed, and those without an entry in speeds stand still, so an empty
    // list serves the tests that use only the age.
    ParticleSystemParticles particles;
    for (size_t i = 0; i < ages.size(); ++i)
    {
        ParticleSystemParticle particle = ParticleSystemParticle();
        particle.startLifetime = 2.0f;
        // An age of 0.25 leaves 1.5 of the 2 s, which reads back as (2 - 1.5) / 2 = 0.25.
        particle.lifetime = 2.0f - 2.0f * ages[i];
        particle.velocity = Vector3f(0.0f, i < speeds.size() ? speeds[i] : 0.0f, 0.0f);
        particle.randomSeed = seed;
        particle.size = 1.0f;
        particles.AddParticle(particle);
    }
    return particles;
}
}

// ---- colour ----

TEST(ColorModule, TintsMultiplyEachChannelByTheGradientPlusOneOver256)
{
    // Four different channel values, so that a swapped channel would show.
    const ColorRGBA32 start(200, 100, 50, 77);
    struct Row
    {
        const char* name;
        std::function<void(MinMaxGradient&)> set;
        ColorRGBA32 expected;
    };
    // Each channel becomes (c * (g + 1)) >> 8. Grey 128 turns 200 into 25800 >> 8 = 100, and 50
    // into 6450 >> 8 = 25. The plus one makes white exact, as c * 256 >> 8 is c, and black still
    // gives 0, as c >> 8 is 0 for a byte.
    const Row rows[] = {
        { "constant grey halves r, g and b", [](MinMaxGradient& g) { g.maxColor = ColorRGBA32(128, 128, 128, 255); }, ColorRGBA32(100, 50, 25, 77) },
        { "constant white changes nothing", [](MinMaxGradient& g) { g.maxColor = ColorRGBA32(255, 255, 255, 255); }, start },
        { "a white gradient changes nothing", [](MinMaxGradient& g) { g.minMaxState = kGradientStateGradient; g.maxGradient = TwoKeyGradient(ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1)); }, start },
        { "black clears", [](MinMaxGradient& g) { g.maxColor = ColorRGBA32(0, 0, 0, 0); }, ColorRGBA32(0, 0, 0, 0) },
    };
    for (const Row& row : rows)
    {
        ColorModule module;
        row.set(module.gradient);
        ParticleSystemParticles particles = MakeParticles({ 0.3f }, {});
        ColorRGBA32 colors[1] = { start };
        module.Update(particles, colors, 0, 1);
        EXPECT_EQ(colors[0], row.expected) << row.name;
    }

    // Random colours blend by the random byte of the seed plus 0x591BC05C.
    ColorModule random;
    // Between black and white the blend is a grey that follows the random byte, so a wrong byte
    // changes the result.
    random.gradient.minMaxState = kGradientStateRandomColors;
    random.gradient.minColor = ColorRGBA32(0, 0, 0, 255);
    random.gradient.maxColor = ColorRGBA32(255, 255, 255, 255);
    ParticleSystemParticles particles = MakeParticles({ 0.3f }, {}, 4321);
    ColorRGBA32 colors[1] = { ColorRGBA32(255, 255, 255, 255) };
    random.Update(particles, colors, 0, 1);
    // The expected tint is built with the same helpers and the particle's seed, 4321, so the test
    // pins the constant and the blend, not one fixed colour.
    const ColorRGBA32 tint = BlendColors(random.gradient.minColor, random.gradient.maxColor, GenerateRandomByte(4321 + 0x591BC05Cu));
    EXPECT_EQ(colors[0].r, (255 * (tint.r + 1)) >> 8);
}

// The range 2 to 4 maps speed 1 to -0.5, held at 0, speed 3 to 0.5, and speed 10 to 4, held at 1.
// The ages are all 0.5, so a result that followed the age would be the same for all three.
TEST(ColorBySpeedModule, SpeedsOutsideTheRangeUseTheGradientsEnds)
{
    ColorBySpeedModule module;
    module.gradient.minMaxState = kGradientStateGradient;
    module.gradient.maxGradient = TwoKeyGradient(ColorRGBAf(0, 0, 0, 1), ColorRGBAf(1, 1, 1, 1));
    module.range = Vector2f(2.0f, 4.0f);
    ParticleSystemParticles particles = MakeParticles({ 0.5f, 0.5f, 0.5f }, { 1.0f, 3.0f, 10.0f });
    const ColorRGBA32 white(255, 255, 255, 255);
    ColorRGBA32 colors[3] = { white, white, white };
    module.Update(particles, colors, 0, 3);
    EXPECT_EQ(colors[0], ColorRGBA32(0, 0, 0, 255)) << "below: time 0";
    // The middle grey lies at 127.5, so rounding may go either way.
    EXPECT_NEAR(colors[1].r, 128, 1) << "the middle";
    EXPECT_EQ(colors[2], white) << "above: time 1";
}

// ---- size and texture sheet ----

TEST(ParticleRenderTimeModules, SizesAndSheetPositionsFollowTheirCurves)
{
    // One row runs one module on one particle. The run function hides which module it is and
    // returns the single value written, so sizes and sheet positions share a table.
    struct Row
    {
        const char* name;
        float age;
        float speed;
        uint32_t seed;
        std::function<float(const ParticleSystemParticles&)> run;
        float expected;
    };
    const auto size = [](std::function<void(SizeModule&)> set) {
        // The setup function is captured by value because the returned lambda outlives this call.
        return [set](const ParticleSystemParticles& particles) {
            SizeModule module;
            set(module);
            // Starts from 2 instead of 1, so that a module that assigned its value instead of
            // multiplying would fail.
            float sizes[1] = { 2.0f };
            module.Update(particles, sizes, 0, 1);
            return sizes[0];
        };
    };
    const auto sizeBySpeed = [](Vector2f range) {
        return [range](const ParticleSystemParticles& particles) {
            SizeBySpeedModule module;
            // The curve returns its input, so the result is twice the mapped speed.
            module.curve = LinearCurve(0.0f, 1.0f);
            module.range = range;
            // Has to run before Update: it turns the empty range (2, 2) into (1.999, 2), which can
            // be divided by.
            module.CheckConsistency();
            float sizes[1] = { 2.0f };
            module.Update(particles, sizes, 0, 1);
            return sizes[0];
        };
    };
    const auto sheet = [](std::function<void(UVModule&)> set) {
        return [set](const ParticleSystemParticles& particles) {
            UVModule module;
            // Set before the row's own setup, so that a row can replace it.
            module.frameOverTime = LinearCurve(0.0f, 1.0f);
            set(module);
            // Several rows expect 0, so the position starts at -1 to show that it was really
            // written.
            float positions[1] = { -1.0f };
            module.Update(particles, positions, 0, 1);
            return positions[0];
        };
    };
    // The size curve gives 1 + 2 * 0.25 = 1.5 at a quarter of the life. Two cycles at half a life
    // give 0.5 * 2 = 1, which wraps to 0. Row 1 of two rows half way is (1 + 0.5) / 2 = 0.75. A
    // row draw of 1 would give row 2 of 2, so it is held at row 1. In the last row the curve ends
    // at 0.5, and three cycles make 1.5, which wraps to 0.5; an age of 0 would give 0.
    const Row rows[] = {
        { "a negative size gives 0", 0.5f, 0.0f, 1, size([](SizeModule& m) { m.curve = ConstantCurve(-3.0f); }), 0.0f },
        { "a size curve over the age", 0.25f, 0.0f, 1, size([](SizeModule& m) { m.curve = LinearCurve(1.0f, 2.0f); }), 2.0f * 1.5f },
        { "random sizes blend by the seed plus 0x8D2C8431", 0.5f, 0.0f, 77, size([](SizeModule& m) { m.curve = RandomFlatCurves(4.0f, 0.0f); }),
            2.0f * 4.0f * GenerateRandom(77 + 0x8D2C8431u) },
        { "range (2, 2) loads as (1.999, 2): speed 2 maps to 1", 0.5f, 2.0f, 1, sizeBySpeed(Vector2f(2.0f, 2.0f)), 2.0f },
        { "range (2, 2): speed 1.999 maps to 0", 0.5f, 1.999f, 1, sizeBySpeed(Vector2f(2.0f, 2.0f)), 0.0f },
        { "two cycles: half a life starts the second", 0.5f, 0.0f, 1, sheet([](UVModule& m) { m.cycles = 2.0f; }), 0.0f },
        { "two cycles: a quarter is half way", 0.25f, 0.0f, 1, sheet([](UVModule& m) { m.cycles = 2.0f; }), 0.5f },
        { "a value of 1 shows the first frame", 0.5f, 0.0f, 1, sheet([](UVModule& m) { m.frameOverTime = ConstantCurve(1.0f); }), 0.0f },
        { "row 1 of a 4 x 2 sheet starts at 0.5", 0.0f, 0.0f, 1, sheet([](UVModule& m) { m.tilesX = 4; m.tilesY = 2; m.animationType = 1; m.rowIndex = 1; m.randomRow = false; }), 0.5f },
        { "row 1 of a 4 x 2 sheet half way", 0.5f, 0.0f, 1, sheet([](UVModule& m) { m.tilesX = 4; m.tilesY = 2; m.animationType = 1; m.rowIndex = 1; m.randomRow = false; }), 0.75f },
        // The seed is one whose row draw is exactly 1.
        { "a row draw of 1 takes the last row", 0.0f, 0.0f, 148879, sheet([](UVModule& m) { m.tilesX = 4; m.tilesY = 2; m.animationType = 1; m.randomRow = true; }), 0.5f },
        { "a particle without a start lifetime is at its end", -1.0f, 0.0f, 1, sheet([](UVModule& m) { m.cycles = 3.0f; m.frameOverTime = LinearCurve(0.0f, 0.5f); }), 0.5f },
    };
    // If the generator changed, seed 148879 would no longer draw exactly 1 and its row would stop
    // testing that edge; this stops the test first.
    ASSERT_EQ(GenerateRandom(148879 + 0xAF502044u), 1.0f);
    for (const Row& row : rows)
    {
        ParticleSystemParticles particles = MakeParticles({ row.age < 0.0f ? 0.0f : row.age }, { row.speed }, row.seed);
        // A negative age in the table stands for a particle with no start lifetime. Both times
        // become 0, where the plain age division would be 0 / 0.
        if (row.age < 0.0f)
            particles.startLifetime[0] = particles.lifetime[0] = 0.0f;
        EXPECT_NEAR(row.run(particles), row.expected, 1e-5f) << row.name;
    }
}

// The counts are set while the module is off and must still be there once it is switched on, so
// being off hides them without resetting them.
TEST_F(ParticleSystemTest, TheTileCountsAreOneByOneWhileTheSheetModuleIsOff)
{
    ParticleSystem* system = MakePlainSystem();
    // A reference into the system, so the changes below reach what GetNumTiles reads.
    UVModule& sheet = system->GetUVModule();
    sheet.tilesX = 4;
    sheet.tilesY = 3;
    // Starting from 0 shows that GetNumTiles writes both counts even while the module is off.
    int tilesX = 0, tilesY = 0;
    system->GetNumTiles(tilesX, tilesY);
    EXPECT_EQ(tilesX, 1);
    EXPECT_EQ(tilesY, 1);
    sheet.enabled = true;
    system->GetNumTiles(tilesX, tilesY);
    EXPECT_EQ(tilesX, 4);
    EXPECT_EQ(tilesY, 3);
}
