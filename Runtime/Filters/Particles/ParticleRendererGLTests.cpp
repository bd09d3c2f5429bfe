// Legacy particle effects (emitter, animator and renderer) in each of the six render modes drawn
// by a camera on the OpenGL device, read back pixel by pixel against the footprints their quads
// project to; the sorted billboards show the first tile of a 2 x 2 sheet made from libpng's
// example picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Particles/LegacyParticleGLTestFixture.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"

namespace
{
// Vertex colour times the texture, blended over the frame; both faces drawn, as particle
// materials are.
const char kLegacyParticleShader[] = "Shader \"Test/LegacyParticle\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Tags { \"Queue\" = \"Transparent\" } "
                                     "Pass { Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
                                     "#ifdef VERTEX\nvarying vec4 tint;\nvarying vec2 uv;\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; tint = gl_Color; uv = gl_MultiTexCoord0.xy; }\n#endif\n"
                                     "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying vec4 tint;\nvarying vec2 uv;\nvoid main() { gl_FragColor = tint * texture2D(_MainTex, uv); }\n#endif\n"
                                     "\" } } } } }";


// Fixture for the render-mode test. Each effect holds a single particle whose position, size and
// velocity are set by hand, so the quad it should draw can be worked out without running a
// simulation.
class ParticleRendererGL : public LegacyParticleGLTest
{
protected:
    Korva::Material* MakeMaterial(Texture2D* texture) { return MakeTexturedMaterial(kLegacyParticleShader, texture); }

    // An effect at the origin holding one particle, run through one step of its emitter, so
    // that the animator ages it and the renderer is queued.
    ParticleRenderer* MakeEffect(const char* name, int mode, Korva::Material* material, const Vector3f& position, float size, const ColorRGBA32& color,
        const Vector3f& velocity = Vector3f::zero)
    {
        // The mode is passed in here, while both stretch scales are set for every effect. Only the
        // stretched modes' expected footprints depend on them.
        ParticleRenderer* renderer = MakeEffectComponents(name, mode, material);
        renderer->SetLengthScale(2.0f);
        renderer->SetVelocityScale(0.1f);
        EllipsoidParticleEmitter* emitter = EmitterOf(*renderer);
        SimpleParticle record = SimpleParticle();
        record.position = position;
        record.velocity = velocity;
        record.size = size;
        // Energy equal to start energy puts the particle at the very start of its life. The 0.0001
        // step below uses about a millionth of the 100, so a texture sheet is still on its first
        // frame when drawn.
        record.energy = record.startEnergy = 100.0f;
        // Byte channels become fractions, so 128 is written as 128 / 255. The test later compares
        // against the same bytes.
        record.color = ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
        emitter->WriteParticles(&record, 1);
        // A step too short to move the particle by a pixel.
        emitter->UpdateParticleSystem(0.0001f);
        return renderer;
    }
};
}

// Draws all six modes in one frame, then sorts each pixel into one of three cases by its distance
// to the projected quads: well inside, well outside, or on an edge. The sheet quad has no single
// colour, so it is judged by its mean instead.
TEST_F(ParticleRendererGL, EveryModeCoversItsFootprintInItsColourAndTheSheetShowsItsFirstTile)
{
    Texture2D* sheet = LoadExamplePicture();
    // Stops the test here, since the sheet is dereferenced further down.
    ASSERT_NE(nullptr, sheet) << "libpng-dev's pngtest.png is needed";
    // A white texture leaves the vertex colour unchanged, so the footprint must show exactly the
    // particle's colour.
    Korva::Material* white = MakeMaterial(MakeWhiteTexture());
    Korva::Material* sheetMaterial = MakeMaterial(sheet);

    Camera* camera = MakeCamera();

    // The six positions keep the quads apart. A pixel deep inside two footprints would have to
    // match two different colours.
    const Vector3f billboardAt(-1.5f, 1.0f, 4.0f);
    MakeEffect("Billboard", kParticleBillboard, white, billboardAt, 0.9f, ColorRGBA32(255, 128, 64, 255));
    const Vector3f sheetAt(0.0f, 1.0f, 4.0f);
    ParticleRenderer* sheeted = MakeEffect("Sorted", kParticleSortedBillboard, sheetMaterial, sheetAt, 1.2f, ColorRGBA32(255, 255, 255, 255));
    // Two by two tiles at the default one cycle give four frames over the particle's life. The
    // white particle colour keeps the picture's own colours.
    sheeted->SetUVAnimationXTile(2);
    sheeted->SetUVAnimationYTile(2);
    const Vector3f uprightAt(1.5f, 1.0f, 4.0f);
    MakeEffect("Vertical", kParticleVerticalBillboard, white, uprightAt, 1.0f, ColorRGBA32(64, 255, 255, 255));
    // Speed 10 along x, size 0.3: 0.1 s of speed and twice the size behind (or ahead of) the head.
    const Vector3f tailedAt(-0.4f, -0.6f, 4.0f);
    MakeEffect("Stretched", kParticleStretched, white, tailedAt, 0.3f, ColorRGBA32(64, 255, 64, 255), Vector3f(10.0f, 0.0f, 0.0f));
    const Vector3f forwardAt(0.4f, -0.6f, 4.0f);
    MakeEffect("Forward", kParticleStretchForward, white, forwardAt, 0.3f, ColorRGBA32(255, 255, 0, 255), Vector3f(10.0f, 0.0f, 0.0f));
    const Vector3f flatAt(-1.0f, -1.4f, 3.0f);
    MakeEffect("Horizontal", kParticleHorizontalBillboard, white, flatAt, 1.0f, ColorRGBA32(255, 64, 255, 255));

    const std::vector<uint8_t> frame = RenderAndReadFrame();
    // The pixel loop indexes four bytes per pixel without further checks, so a short read must end
    // the test first.
    ASSERT_EQ((size_t)kSize * kSize * 4, frame.size());

    struct Footprint
    {
        const char* name;
        std::vector<Vector3f> corners;
        ColorRGBA32 color;
    };
    // Corners run around each quad in order. For the stretched ones the length is 10 * 0.1 + 0.3 *
    // 2 = 1.6 and the half width 0.15, so the stretched tail spans x from -0.4 back to -2.0 and
    // the forward one from 0.4 on to 2.0. The horizontal quad keeps one height and extends half a
    // unit each way in x and z.
    const std::vector<Footprint> footprints = {
        { "billboard", Project(*camera, FacingSquare(billboardAt, 0.9f)), ColorRGBA32(255, 128, 64, 255) },
        { "vertical", Project(*camera, FacingSquare(uprightAt, 1.0f)), ColorRGBA32(64, 255, 255, 255) },
        { "stretched", Project(*camera, { tailedAt + Vector3f(0, 0.15f, 0), tailedAt + Vector3f(-1.6f, 0.15f, 0), tailedAt + Vector3f(-1.6f, -0.15f, 0), tailedAt + Vector3f(0, -0.15f, 0) }),
            ColorRGBA32(64, 255, 64, 255) },
        { "forward", Project(*camera, { forwardAt + Vector3f(0, 0.15f, 0), forwardAt + Vector3f(1.6f, 0.15f, 0), forwardAt + Vector3f(1.6f, -0.15f, 0), forwardAt + Vector3f(0, -0.15f, 0) }),
            ColorRGBA32(255, 255, 0, 255) },
        { "horizontal", Project(*camera, { flatAt + Vector3f(-0.5f, 0, 0.5f), flatAt + Vector3f(0.5f, 0, 0.5f), flatAt + Vector3f(0.5f, 0, -0.5f), flatAt + Vector3f(-0.5f, 0, -0.5f) }),
            ColorRGBA32(255, 64, 255, 255) },
    };
    const std::vector<Vector3f> sheetSquare = Project(*camera, FacingSquare(sheetAt, 1.2f));
    std::vector<int> inside(footprints.size(), 0);
    float sheetSum[3] = { 0, 0, 0 };
    int sheetPixels = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            // Distances are measured from pixel centres, hence the half.
            const float px = x + 0.5f;
            const float py = y + 0.5f;
            const uint8_t* pixel = &frame[((size_t)y * kSize + x) * 4];
            // The distance is negative inside the quad. Pixels within one pixel of an edge, at
            // -0.4 for instance, are held to neither the colour nor the background, as
            // rasterisation may go either way there.
            bool nearAny = DistanceOutside(sheetSquare, px, py) < 1.0f;
            if (DistanceOutside(sheetSquare, px, py) < -1.0f)
            {
                for (int c = 0; c < 3; ++c)
                    sheetSum[c] += pixel[c];
                ++sheetPixels;
            }
            for (size_t f = 0; f < footprints.size(); ++f)
            {
                const float outside = DistanceOutside(footprints[f].corners, px, py);
                nearAny = nearAny || outside < 1.0f;
                if (outside < -1.0f)
                {
                    ++inside[f];
                    // Alpha is 255, so blending replaces the background entirely, and the
                    // tolerance of 2 only has to absorb rounding.
                    EXPECT_NEAR(pixel[0], footprints[f].color.r, 2.0f) << footprints[f].name << " at " << x << ", " << y;
                    EXPECT_NEAR(pixel[1], footprints[f].color.g, 2.0f) << footprints[f].name << " at " << x << ", " << y;
                    EXPECT_NEAR(pixel[2], footprints[f].color.b, 2.0f) << footprints[f].name << " at " << x << ", " << y;
                }
            }
            if (!nearAny)
            {
                // The channels are unsigned, so a zero sum means that all three are black.
                EXPECT_EQ(0, pixel[0] + pixel[1] + pixel[2]) << "background at " << x << ", " << y;
            }
        }
    }
    // Without a minimum count, an effect whose footprint fell off the screen would pass with no
    // pixel compared.
    for (size_t f = 0; f < footprints.size(); ++f)
        EXPECT_GT(inside[f], 4) << footprints[f].name;

    // The sheet quad's mean colour is the top-left quarter's of the picture, and no other's.
    ASSERT_GT(sheetPixels, 20);
    const int width = sheet->GetDataWidth();
    const int height = sheet->GetDataHeight();
    // Larger than any possible distance, which is at most 3 * 255 = 765.
    float best = 1e9f;
    int bestTile = -1;
    for (int tile = 0; tile < 4; ++tile)
    {
        // Tile 0 is the top left: texture rows count upwards.
        const int x0 = (tile % 2) * width / 2;
        // In a 64 x 32 picture tile 0 starts at (0, 16) and tile 3 at (32, 0). With an odd size
        // the integer halves leave the last row or column out of the means.
        const int y0 = (tile / 2 == 0 ? height / 2 : 0);
        float sum[3] = { 0, 0, 0 };
        int count = 0;
        for (int y = y0; y < y0 + height / 2; ++y)
            for (int x = x0; x < x0 + width / 2; ++x)
            {
                const ColorRGBAf texel = sheet->GetPixel(0, x, y);
                sum[0] += texel.r * 255.0f;
                sum[1] += texel.g * 255.0f;
                sum[2] += texel.b * 255.0f;
                ++count;
            }
        float distance = 0.0f;
        // Sums the absolute differences of the red, green and blue means. Picking the nearest of
        // the four tiles needs no exact match, so filtering at the drawn size does not matter
        // much.
        for (int c = 0; c < 3; ++c)
            distance += std::fabs(sum[c] / (float)count - sheetSum[c] / (float)sheetPixels);
        if (distance < best)
        {
            best = distance;
            bestTile = tile;
        }
    }
    EXPECT_EQ(0, bestTile);
}
