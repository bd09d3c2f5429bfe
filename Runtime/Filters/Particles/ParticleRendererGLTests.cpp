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
#include "Runtime/Camera/SceneFrameGLTestFixture.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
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

const char kLegacySheetPicture[] = "/usr/share/doc/libpng-dev/examples/pngtest.png";

// How far the pixel centre lies outside the convex polygon, in pixels (negative inside).
float PixelsOutside(const std::vector<Vector3f>& polygon, float x, float y)
{
    float area = 0.0f;
    for (size_t k = 0; k < polygon.size(); ++k)
        area += polygon[k].x * polygon[(k + 1) % polygon.size()].y - polygon[(k + 1) % polygon.size()].x * polygon[k].y;
    const float side = area < 0.0f ? -1.0f : 1.0f;
    float distance = -1e9f;
    for (size_t k = 0; k < polygon.size(); ++k)
    {
        const Vector3f& a = polygon[k];
        const Vector3f& b = polygon[(k + 1) % polygon.size()];
        const float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
        if (length > 0.0f)
            distance = std::max(distance, side * ((x - a.x) * (b.y - a.y) - (y - a.y) * (b.x - a.x)) / length);
    }
    return distance;
}

class ParticleRendererGL : public SceneFrameGLTest
{
protected:
    Korva::Material* MakeMaterial(Texture2D* texture)
    {
        Shader* shader = MakeShaderObject();
        shader->SetScript(KorvaStr(kLegacyParticleShader));
        EXPECT_TRUE(shader->IsSupported());
        Korva::Material* material = Korva::Material::CreateMaterial(*shader, 0);
        material->SetTexture(Tintcraft::FastPropertyName("_MainTex"), texture);
        return material;
    }

    Texture2D* MakeWhiteTexture()
    {
        Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
        memset(texture->GetRawImageData(), 255, 2 * 2 * 4);
        texture->SetFilterMode(kTexFilterNearest);
        texture->AwakeFromLoad(kAwakeLoadedFromDisk);
        return texture;
    }

    // An effect at the origin holding one particle, run through one step of its emitter, so
    // that the animator ages it and the renderer is queued.
    ParticleRenderer* MakeEffect(const char* name, int mode, Korva::Material* material, const Vector3f& position, float size, const ColorRGBA32& color,
        const Vector3f& velocity = Vector3f::zero)
    {
        Korva::GameObject* gameObject = MakeGameObject(name, Vector3f::zero);
        EllipsoidParticleEmitter* emitter = Make<EllipsoidParticleEmitter>(kEllipsoidParticleEmitterClassID);
        emitter->Reset();
        emitter->SetEmit(false);
        gameObject->AddComponentInternal(emitter);
        ParticleAnimator* animator = Make<ParticleAnimator>(kParticleAnimatorClassID);
        animator->Reset();
        animator->SetDoesAnimateColor(false);
        gameObject->AddComponentInternal(animator);
        ParticleRenderer* renderer = Make<ParticleRenderer>(kParticleRendererClassID);
        renderer->Reset();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Korva::Material>(material), 0);
        renderer->SetRenderMode(mode);
        renderer->SetLengthScale(2.0f);
        renderer->SetVelocityScale(0.1f);
        gameObject->AddComponentInternal(renderer);
        renderer->AwakeFromLoad(kAwakeDefault);
        gameObject->Activate();
        SimpleParticle record = SimpleParticle();
        record.position = position;
        record.velocity = velocity;
        record.size = size;
        record.energy = record.startEnergy = 100.0f;
        record.color = ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
        emitter->WriteParticles(&record, 1);
        // A step too short to move the particle by a pixel.
        emitter->UpdateParticleSystem(0.0001f);
        return renderer;
    }

    Vector3f ToPixels(const Camera& camera, const Vector3f& world)
    {
        const Matrix4x4f& clip = camera.GetWorldToClipMatrix();
        const float x = clip.Get(0, 0) * world.x + clip.Get(0, 1) * world.y + clip.Get(0, 2) * world.z + clip.Get(0, 3);
        const float y = clip.Get(1, 0) * world.x + clip.Get(1, 1) * world.y + clip.Get(1, 2) * world.z + clip.Get(1, 3);
        const float w = clip.Get(3, 0) * world.x + clip.Get(3, 1) * world.y + clip.Get(3, 2) * world.z + clip.Get(3, 3);
        return Vector3f((x / w + 1.0f) * 0.5f * kSize, (y / w + 1.0f) * 0.5f * kSize, 0.0f);
    }

    std::vector<Vector3f> Project(const Camera& camera, const std::vector<Vector3f>& corners)
    {
        std::vector<Vector3f> pixels;
        for (const Vector3f& corner : corners)
            pixels.push_back(ToPixels(camera, corner));
        return pixels;
    }

    static std::vector<Vector3f> FacingSquare(const Vector3f& centre, float side)
    {
        const float h = side * 0.5f;
        return { centre + Vector3f(-h, h, 0.0f), centre + Vector3f(h, h, 0.0f), centre + Vector3f(h, -h, 0.0f), centre + Vector3f(-h, -h, 0.0f) };
    }
};
}

TEST_F(ParticleRendererGL, EveryModeCoversItsFootprintInItsColourAndTheSheetShowsItsFirstTile)
{
    std::string picture;
    ASSERT_TRUE(ReadStringFromFile(&picture, kLegacySheetPicture)) << "libpng-dev's pngtest.png is needed";
    Texture2D* sheet = Make<Texture2D>(kTexture2DClassID);
    sheet->Reset();
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*sheet, reinterpret_cast<const uint8_t*>(picture.data()), picture.size(), kLoadImageUncompressed));
    sheet->SetFilterMode(kTexFilterNearest);
    sheet->SetWrapMode(kTexWrapClamp);
    Korva::Material* white = MakeMaterial(MakeWhiteTexture());
    Korva::Material* sheetMaterial = MakeMaterial(sheet);

    Korva::GameObject* cameraObject = MakeGameObject("Camera", Vector3f::zero);
    Camera* camera = Make<Camera>(kCameraClassID);
    camera->Reset();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    cameraObject->AddComponentInternal(camera);
    cameraObject->Activate();

    const Vector3f billboardAt(-1.5f, 1.0f, 4.0f);
    MakeEffect("Billboard", kParticleBillboard, white, billboardAt, 0.9f, ColorRGBA32(255, 128, 64, 255));
    const Vector3f sheetAt(0.0f, 1.0f, 4.0f);
    ParticleRenderer* sheeted = MakeEffect("Sorted", kParticleSortedBillboard, sheetMaterial, sheetAt, 1.2f, ColorRGBA32(255, 255, 255, 255));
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

    RenderManager::UpdateAllRenderers();
    device->BeginFrame();
    GetRenderManager().RenderCameras();
    device->EndFrame();
    std::vector<uint8_t> frame((size_t)kSize * kSize * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, kSize, kSize, frame.data()));

    struct Footprint
    {
        const char* name;
        std::vector<Vector3f> corners;
        ColorRGBA32 color;
    };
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
            const float px = x + 0.5f;
            const float py = y + 0.5f;
            const uint8_t* pixel = &frame[((size_t)y * kSize + x) * 4];
            bool nearAny = PixelsOutside(sheetSquare, px, py) < 1.0f;
            if (PixelsOutside(sheetSquare, px, py) < -1.0f)
            {
                for (int c = 0; c < 3; ++c)
                    sheetSum[c] += pixel[c];
                ++sheetPixels;
            }
            for (size_t f = 0; f < footprints.size(); ++f)
            {
                const float outside = PixelsOutside(footprints[f].corners, px, py);
                nearAny = nearAny || outside < 1.0f;
                if (outside < -1.0f)
                {
                    ++inside[f];
                    EXPECT_NEAR(pixel[0], footprints[f].color.r, 2.0f) << footprints[f].name << " at " << x << ", " << y;
                    EXPECT_NEAR(pixel[1], footprints[f].color.g, 2.0f) << footprints[f].name << " at " << x << ", " << y;
                    EXPECT_NEAR(pixel[2], footprints[f].color.b, 2.0f) << footprints[f].name << " at " << x << ", " << y;
                }
            }
            if (!nearAny)
                EXPECT_EQ(0, pixel[0] + pixel[1] + pixel[2]) << "background at " << x << ", " << y;
        }
    }
    for (size_t f = 0; f < footprints.size(); ++f)
        EXPECT_GT(inside[f], 4) << footprints[f].name;

    // The sheet quad's mean colour is the top-left quarter's of the picture, and no other's.
    ASSERT_GT(sheetPixels, 20);
    const int width = sheet->GetDataWidth();
    const int height = sheet->GetDataHeight();
    float best = 1e9f;
    int bestTile = -1;
    for (int tile = 0; tile < 4; ++tile)
    {
        // Tile 0 is the top left: texture rows count upwards.
        const int x0 = (tile % 2) * width / 2;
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
