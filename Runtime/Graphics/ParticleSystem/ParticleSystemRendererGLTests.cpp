// Particle systems drawn by a camera on the OpenGL device: billboards (one of them a tile of a
// texture sheet made from libpng's example picture), a stretched, a horizontal and a vertical
// billboard, a mesh particle and two overlapping particles sorted back to front, read back
// pixel by pixel against the footprints their corners project to, and against a reference image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScreenFootprintGLTestFixture.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Tests/Framework/ReferenceImage.h"

namespace
{
// Vertex colour times the texture, blended over the frame, in the transparent queue; back faces
// are culled, so a quad wound the wrong way does not show.
const char kParticleShader[] = "Shader \"Test/Particle\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Tags { \"Queue\" = \"Transparent\" } "
                               "Pass { ZWrite Off Blend SrcAlpha OneMinusSrcAlpha Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
                               "#ifdef VERTEX\nvarying vec4 tint;\nvarying vec2 uv;\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; tint = gl_Color; uv = gl_MultiTexCoord0.xy; }\n#endif\n"
                               "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying vec4 tint;\nvarying vec2 uv;\nvoid main() { gl_FragColor = tint * texture2D(_MainTex, uv); }\n#endif\n"
                               "\" } } } } }";


// A screen polygon (pixels, x right, y up) and the colour the pixels well inside it must have.
struct Footprint
{
    const char* name;
    std::vector<Vector3f> corners;
    float r, g, b;
};

class ParticleSystemRendererGL : public ScreenFootprintGLTest
{
protected:
    Korva::Material* MakeMaterial(Texture2D* texture) { return MakeTexturedMaterial(kParticleShader, texture); }

    // A system at the origin with its renderer in render mode and the material, holding the
    // particles given, its bounds handed to the renderer as the particle update would.
    ParticleSystem* MakeSystem(const char* name, int renderMode, Korva::Material* material, const std::vector<ParticleSystemParticle>& particles)
    {
        Korva::GameObject* gameObject = MakeGameObject(name, Vector3f::zero);
        ParticleSystem* system = Make<ParticleSystem>(kParticleSystemClassID);
        system->Reset();
        gameObject->AddComponentInternal(system);
        ParticleSystemRenderer* renderer = Make<ParticleSystemRenderer>(kParticleSystemRendererClassID);
        renderer->Reset();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Korva::Material>(material), 0);
        renderer->GetData().m_RenderMode = renderMode;
        gameObject->AddComponentInternal(renderer);
        gameObject->Activate();
        for (const ParticleSystemParticle& particle : particles)
            system->GetParticles().AddParticle(particle);
        ParticleSystem::UpdateBounds(*system, system->GetParticles(), system->GetState());
        MinMaxAABB bounds;
        ParticleSystemRenderer::CombineBoundsRec(*system, bounds, true);
        renderer->Update(AABB(bounds.GetCenter(), bounds.GetExtent() + Vector3f(2.0f, 2.0f, 2.0f)));
        return system;
    }

    static ParticleSystemParticle Particle(const Vector3f& position, float size, const ColorRGBA32& color, const Vector3f& velocity = Vector3f::zero)
    {
        ParticleSystemParticle particle = ParticleSystemParticle();
        particle.position = position;
        particle.velocity = velocity;
        particle.size = size;
        particle.color = color;
        particle.lifetime = particle.startLifetime = 100.0f;
        return particle;
    }
};
}

TEST_F(ParticleSystemRendererGL, BillboardStretchedFlatUprightMeshAndSortedParticlesCoverTheirFootprints)
{
    Texture2D* sheet = LoadExamplePicture();
    ASSERT_NE(nullptr, sheet) << "libpng-dev's pngtest.png is needed";
    Korva::Material* white = MakeMaterial(MakeWhiteTexture());
    Korva::Material* sheetMaterial = MakeMaterial(sheet);
    Camera* camera = MakeCamera();

    const Vector3f billboardAt(-1.5f, 1.0f, 4.0f);
    MakeSystem("Billboard", kParticleRenderModeBillboard, white, { Particle(billboardAt, 0.9f, ColorRGBA32(255, 128, 64, 255)) });
    // A 2 x 2 sheet showing its first tile, the top left quarter of the picture.
    const Vector3f sheetAt(0.0f, 1.0f, 4.0f);
    ParticleSystem* sheeted = MakeSystem("Sheet", kParticleRenderModeBillboard, sheetMaterial, { Particle(sheetAt, 1.2f, ColorRGBA32(255, 255, 255, 255)) });
    UVModule& tiles = sheeted->GetUVModule();
    tiles.enabled = true;
    tiles.tilesX = 2;
    tiles.tilesY = 2;
    tiles.frameOverTime.scalar = 0.0f;
    tiles.CheckConsistency();
    // Upright, size 1.4: a square of side 0.7 × √2 turned to the camera.
    const Vector3f uprightAt(1.5f, 1.0f, 4.0f);
    MakeSystem("Vertical", kParticleRenderModeVerticalBillboard, white, { Particle(uprightAt, 1.4f, ColorRGBA32(64, 255, 255, 255)) });
    // Speed 10 along x, size 0.3: 0.6 for the size and 1 for the speed behind the head.
    const Vector3f headAt(-0.6f, -0.6f, 4.0f);
    ParticleSystem* stretched = MakeSystem("Stretched", kParticleRenderModeStretch, white, { Particle(headAt, 0.3f, ColorRGBA32(64, 255, 64, 255), Vector3f(10.0f, 0.0f, 0.0f)) });
    ParticleSystemRenderer* stretchedRenderer = stretched->GetGameObjectPtr()->GetComponentT<ParticleSystemRenderer>();
    stretchedRenderer->GetData().m_LengthScale = 2.0f;
    stretchedRenderer->GetData().m_VelocityScale = 0.1f;
    // Flat below the eye, size 1: a square of side 0.5 × √2 in the x-z plane.
    const Vector3f flatAt(-1.0f, -1.0f, 3.0f);
    MakeSystem("Horizontal", kParticleRenderModeHorizontalBillboard, white, { Particle(flatAt, 1.0f, ColorRGBA32(255, 64, 255, 255)) });
    // A plate mesh of side 1, wound clockwise towards the camera, tinted by its vertex colour.
    Mesh* plate = Make<Mesh>(kMeshClassID);
    const Vector3f plateVertices[4] = { Vector3f(-0.5f, -0.5f, 0.0f), Vector3f(-0.5f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.5f, -0.5f, 0.0f) };
    plate->SetVertices(plateVertices, 4);
    const std::vector<ColorRGBA32> plateColours(4, ColorRGBA32(128, 255, 255, 255));
    plate->SetColors(plateColours.data(), 4);
    const uint16_t plateIndices[6] = { 1, 2, 3, 1, 3, 0 };
    plate->SetIndices(plateIndices, 6, 0, kPrimitiveTriangles);
    const Vector3f meshAt(0.6f, -0.6f, 4.0f);
    ParticleSystem* meshes = MakeSystem("Mesh", kParticleRenderModeMesh, white, { Particle(meshAt, 0.8f, ColorRGBA32(255, 255, 0, 255)) });
    ParticleSystemRenderer* meshRenderer = meshes->GetGameObjectPtr()->GetComponentT<ParticleSystemRenderer>();
    meshRenderer->SetMesh(0, PPtr<Mesh>(plate));
    meshRenderer->UpdateCachedMesh();
    // Half-transparent, the near one stored first: only the sort draws the far one first.
    const Vector3f nearAt(1.75f, -0.65f, 4.5f);
    const Vector3f farAt(1.6f, -0.5f, 5.0f);
    ParticleSystem* pair = MakeSystem("Sorted", kParticleRenderModeBillboard, white,
        { Particle(nearAt, 0.8f, ColorRGBA32(255, 255, 0, 128)), Particle(farAt, 0.8f, ColorRGBA32(0, 0, 255, 128)) });
    pair->GetGameObjectPtr()->GetComponentT<ParticleSystemRenderer>()->GetData().m_SortMode = kParticleSortModeDistance;

    const std::vector<uint8_t> frame = RenderAndReadFrame();
    ASSERT_EQ((size_t)kSize * kSize * 4, frame.size());

    const float d = 0.70710677f;
    const float half = 128.0f / 255.0f;
    const std::vector<Footprint> footprints = {
        { "billboard", Project(*camera, FacingSquare(billboardAt, 0.9f)), 1.0f, 128.0f / 255.0f, 64.0f / 255.0f },
        { "vertical", Project(*camera, FacingSquare(uprightAt, 1.4f * d)), 64.0f / 255.0f, 1.0f, 1.0f },
        { "stretched", Project(*camera, { headAt + Vector3f(0.0f, 0.15f, 0.0f), headAt + Vector3f(-1.6f, 0.15f, 0.0f), headAt + Vector3f(-1.6f, -0.15f, 0.0f), headAt + Vector3f(0.0f, -0.15f, 0.0f) }),
            64.0f / 255.0f, 1.0f, 64.0f / 255.0f },
        { "horizontal", Project(*camera, { flatAt + Vector3f(-0.5f * d, 0.0f, 0.5f * d), flatAt + Vector3f(0.5f * d, 0.0f, 0.5f * d), flatAt + Vector3f(0.5f * d, 0.0f, -0.5f * d), flatAt + Vector3f(-0.5f * d, 0.0f, -0.5f * d) }),
            1.0f, 64.0f / 255.0f, 1.0f },
        // (255 × 129) >> 8, (255 × 256) >> 8 and 0.
        { "mesh", Project(*camera, FacingSquare(meshAt, 0.8f)), 128.0f / 255.0f, 1.0f, 0.0f },
    };
    const std::vector<Vector3f> nearSquare = Project(*camera, FacingSquare(nearAt, 0.8f));
    const std::vector<Vector3f> farSquare = Project(*camera, FacingSquare(farAt, 0.8f));
    const std::vector<Vector3f> sheetSquare = Project(*camera, FacingSquare(sheetAt, 1.2f));

    int checkedInside = 0;
    int overlapChecked = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            const float px = x + 0.5f;
            const float py = y + 0.5f;
            const uint8_t* pixel = &frame[((size_t)y * kSize + x) * 4];
            bool nearAny = false;
            for (const Footprint& footprint : footprints)
            {
                const float outside = DistanceOutside(footprint.corners, px, py);
                nearAny = nearAny || outside < 1.0f;
                if (outside < -1.0f)
                {
                    ++checkedInside;
                    EXPECT_NEAR(pixel[0], footprint.r * 255.0f, 2.0f) << footprint.name << " at " << x << ", " << y;
                    EXPECT_NEAR(pixel[1], footprint.g * 255.0f, 2.0f) << footprint.name << " at " << x << ", " << y;
                    EXPECT_NEAR(pixel[2], footprint.b * 255.0f, 2.0f) << footprint.name << " at " << x << ", " << y;
                }
            }
            const float outsideNear = DistanceOutside(nearSquare, px, py);
            const float outsideFar = DistanceOutside(farSquare, px, py);
            const float outsideSheet = DistanceOutside(sheetSquare, px, py);
            nearAny = nearAny || outsideNear < 1.0f || outsideFar < 1.0f || outsideSheet < 1.0f;
            if (outsideNear < -1.0f && outsideFar < -1.0f)
            {
                // The far blue first, then the near yellow over it; the other order gives 64, 64, 128.
                ++overlapChecked;
                const float blue = half * 1.0f;
                EXPECT_NEAR(pixel[0], half * 255.0f, 2.5f) << "overlap at " << x << ", " << y;
                EXPECT_NEAR(pixel[1], half * 255.0f, 2.5f) << "overlap at " << x << ", " << y;
                EXPECT_NEAR(pixel[2], (1.0f - half) * blue * 255.0f, 2.5f) << "overlap at " << x << ", " << y;
            }
            if (!nearAny)
            {
                EXPECT_LE(pixel[0] + pixel[1] + pixel[2], 0) << "background at " << x << ", " << y;
            }
        }
    }
    EXPECT_GT(checkedInside, 300);
    EXPECT_GT(overlapChecked, 10);
    // The sheet's tile and everything else, as drawn when the test was written.
    EXPECT_TRUE(MatchesReferenceImage(PixelsFromReadback(frame.data(), kSize, kSize), "ParticleSystemsFrame.png", ReferenceTolerance { 8, 0.01 }));
}

TEST_F(ParticleSystemRendererGL, QuadsEndWithTheCamerasViewAndWorldMatrices)
{
    Camera* camera = MakeCamera();
    ParticleSystem* system = MakeSystem("Billboard", kParticleRenderModeBillboard, MakeMaterial(MakeWhiteTexture()), { Particle(Vector3f(0.0f, 0.0f, 4.0f), 1.0f, ColorRGBA32(255, 255, 255, 255)) });
    GetRenderManager().SetCurrentCamera(camera->GetInstanceID());
    camera->StandaloneSetup();
    const Matrix4x4f view(device->GetViewMatrix());
    // The object matrix the batch collector sets for the renderer.
    Matrix4x4f object;
    object.SetTranslate(Vector3f(3.0f, 0.0f, 0.0f));
    device->SetWorldMatrix(object.GetPtr());
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    system->GetGameObjectPtr()->GetComponentT<ParticleSystemRenderer>()->Render(0, channels);
    EXPECT_TRUE(CompareApproximately(Matrix4x4f(device->GetViewMatrix()), view));
    EXPECT_TRUE(CompareApproximately(Matrix4x4f(device->GetWorldMatrix()), Matrix4x4f::identity));
}
