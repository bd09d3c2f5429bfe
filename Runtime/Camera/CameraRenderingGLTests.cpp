// Frames on the OpenGL device: the render manager drawing an off-screen camera into a render
// texture and then the on-screen cameras in depth order, with an object drawn through a
// replacement shader's first pass; opaque and blended quads drawn in the forward loop's order;
// a six-texture sky behind a cube read back against a reference image computed from the view
// directions; an opaque-only and a final image effect changing the pixels in chain order; and a
// projector, a halo and a lens flare over a receiver against a reference image file; and a
// multisampled screen grabbed into the effects' source before they run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/CameraRenderingTestFixture.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareLayer.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/SceneFrameGLTestFixture.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/TestSceneObjects.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/GfxDevice/opengl/RenderSurfaceGL.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/ReferenceImage.h"
#include "Tests/Framework/TestBuildFolder.h"

namespace
{
// A shader of one pass per colour, each pass drawing its constant colour with culling off.
std::string ConstantShader(const char* name, const std::vector<const char*>& colours)
{
    std::string text = std::string("Shader \"") + name + "\" { SubShader {";
    for (const char* colour : colours)
    {
        text += std::string(" Pass { Cull Off Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n#ifdef VERTEX\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n"
            "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(") + colour + "); }\n#endif\n\" } } }";
    }
    return text + " } }";
}

// One pass drawing its constant colour; transparent ones blend over what is there, without
// writing depth, in the transparent queue.
std::string QuadShader(const char* name, const char* colour, bool transparent)
{
    return std::string("Shader \"") + name + "\" { SubShader { " + (transparent ? "Tags { \"Queue\" = \"Transparent\" } " : "") + "Pass { Cull Off "
        + (transparent ? "ZWrite Off Blend SrcAlpha OneMinusSrcAlpha " : "")
        + "Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n#ifdef VERTEX\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n"
          "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4("
        + colour + "); }\n#endif\n\" } } } } }";
}

class CameraFrameGL : public SceneFrameGLTest
{
protected:
    void QueueTestClasses() override
    {
        RegisterInitializeClassCallback(BoxRenderer::kTestClassID, &BoxRenderer::RegisterClass, nullptr, nullptr, nullptr);
        RegisterInitializeClassCallback(CameraMessageLog::kTestClassID, &CameraMessageLog::RegisterClass, nullptr, nullptr, nullptr);
        RegisterInitializeClassCallback(SquareRenderer::kSquareClassID, &SquareRenderer::RegisterClass, nullptr, nullptr, nullptr);
    }
    void (*TestMessageHandlers())() override { return &CameraMessageLog::RegisterHandlers; }

    Camera* MakeCamera(const char* name, float depth, const ColorRGBAf& background, const Rectf& viewport = Rectf(0.0f, 0.0f, 1.0f, 1.0f))
    {
        Korva::GameObject* gameObject = MakeGameObject(name, Vector3f::zero);
        Camera* camera = Make<Camera>(kCameraClassID);
        camera->Reset();
        camera->SetDepth(depth);
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(background);
        camera->SetNormalizedViewportRect(viewport);
        gameObject->AddComponentInternal(camera);
        CameraMessageLog* logger = Make<CameraMessageLog>(CameraMessageLog::kTestClassID);
        logger->log = &messages;
        gameObject->AddComponentInternal(logger);
        gameObject->Activate();
        return camera;
    }

    // An active game object at the position with a square renderer of one material slot,
    // holding the material when one is given.
    SquareRenderer* MakeSquare(const char* name, const Vector3f& position, Korva::Material* material)
    {
        Korva::GameObject* gameObject = MakeGameObject(name, position);
        SquareRenderer* square = Make<SquareRenderer>(SquareRenderer::kSquareClassID);
        square->SetMaterialCount(1);
        if (material != nullptr)
            square->SetMaterial(PPtr<Korva::Material>(material), 0);
        gameObject->AddComponentInternal(square);
        gameObject->Activate();
        return square;
    }

    Shader* NewShader(const std::string& text)
    {
        Shader* shader = MakeShaderObject();
        shader->SetScript(KorvaStr(text.c_str()));
        EXPECT_TRUE(shader->IsSupported()) << text;
        return shader;
    }

    std::vector<uint8_t> TexturePixels(const RenderTexture& texture)
    {
        glBindTexture(GL_TEXTURE_2D, (GLuint)TextureIdMap::QueryNativeTexture(texture.GetTextureID()));
        std::vector<uint8_t> pixels((size_t)texture.GetDataWidth() * texture.GetDataHeight() * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        device->UnbindObjects();
        return pixels;
    }

    std::vector<std::string> messages;
};
}

TEST_F(CameraFrameGL, OffscreenCameraThenOnscreenCamerasInDepthOrder)
{
    RenderTexture* texture = Make<RenderTexture>(kRenderTextureClassID);
    texture->SetWidth(16);
    texture->SetHeight(16);
    texture->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    Camera* offscreen = MakeCamera("Off", 5.0f, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    offscreen->SetTargetTexture(texture);
    Camera* a = MakeCamera("A", 0.0f, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    Camera* b = MakeCamera("B", 0.0f, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), Rectf(0.0f, 0.0f, 0.25f, 1.0f));
    Camera* c = MakeCamera("C", -1.0f, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // The square's empty slot draws with the default material wherever it is seen, so only A
    // sees it.
    for (Camera* other : { offscreen, b, c })
        other->SetCullingMask(0);

    // A draws a square in front of it through its replacement shader.
    a->SetReplacementShader(NewShader(ConstantShader("Test/Yellow", { "1, 1, 0, 1" })), KorvaStr());
    SquareRenderer* square = MakeSquare("Square", Vector3f(0.0f, 0.0f, 5.0f), nullptr);
    RenderManager::UpdateAllRenderers();

    device->BeginFrame();
    GetRenderManager().RenderOffscreenCameras();
    GetRenderManager().RenderCameras();
    device->EndFrame();

    std::vector<std::string> order;
    for (const std::string& message : messages)
        if (message.find(".OnPreRender") != std::string::npos)
            order.push_back(message.substr(0, message.find('.')));
    EXPECT_EQ(order, (std::vector<std::string>{ "Off", "C", "A", "B" }));
    EXPECT_EQ(square->renders, 1) << "drawn by A only";

    ExpectPixel(8, 32, 0.0f, 1.0f, 0.0f, 1.0f, "B, last, over its quarter");
    ExpectPixel(60, 32, 0.0f, 0.0f, 1.0f, 1.0f, "A over C");
    ExpectPixel(32, 32, 1.0f, 1.0f, 0.0f, 1.0f, "A's square");
    const std::vector<uint8_t> pixels = TexturePixels(*texture);
    EXPECT_EQ(pixels[(8 * 16 + 8) * 4 + 0], 255);
    EXPECT_EQ(pixels[(8 * 16 + 8) * 4 + 2], 0) << "the off-screen camera cleared its texture";
}

TEST_F(CameraFrameGL, OpaqueThenTransparentQuadsBackToFront)
{
    MakeCamera("Cam", 0.0f, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    struct Quad
    {
        const char* name;
        const char* colour;
        bool transparent;
        Vector3f position;
    };
    // Listed nearest first, so that only the loop's sort puts them in drawing order: the opaque
    // red one, then the far blue and the near green glass.
    const Quad quads[] = {
        { "Green", "0, 1, 0, 0.5", true, Vector3f(-0.5f, 0.0f, 4.0f) },
        { "Red", "1, 0, 0, 1", false, Vector3f(0.0f, 0.0f, 6.0f) },
        { "Blue", "0, 0, 1, 0.5", true, Vector3f(0.5f, 0.0f, 5.0f) },
    };
    for (const Quad& quad : quads)
    {
        Korva::Material* material = Korva::Material::CreateMaterial(*NewShader(QuadShader(quad.name, quad.colour, quad.transparent)), 0);
        MakeSquare(quad.name, quad.position, material);
    }
    RenderManager::UpdateAllRenderers();

    device->BeginFrame();
    GetRenderManager().RenderCameras();
    device->EndFrame();

    // Alpha blends like the colours: 1, then 0.75, then 0.625.
    ExpectPixel(32, 32, 0.25f, 0.5f, 0.25f, 0.625f, "red, blue over it, green over both");
    ExpectPixel(31, 52, 0.0f, 0.0f, 0.0f, 1.0f, "the background above the quads");
    ExpectPixel(46, 32, 0.0f, 0.0f, 0.5f, 0.75f, "blue glass alone over the background");
    ExpectPixel(14, 32, 0.0f, 0.5f, 0.0f, 0.75f, "green glass alone over the background");
}

TEST_F(CameraFrameGL, ASixFaceSkyBehindACubeMatchesTheReferenceImage)
{
    // Face i of the sky in the colour of row i; the cube in grey.
    const float faceColours[6][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 1, 1, 0 }, { 1, 0, 1 }, { 0, 1, 1 } };
    Shader* sky = NewShader(ConstantShader("Test/SixSky", { "1, 0, 0, 1", "0, 1, 0, 1", "0, 0, 1, 1", "1, 1, 0, 1", "1, 0, 1, 1", "0, 1, 1, 1" }));
    Shader* grey = NewShader(ConstantShader("Test/Grey", { "0.5, 0.5, 0.5, 1" }));

    // Turned 30 degrees about y and tilted 20 degrees down, so that several faces show.
    const Quaternionf rotation = AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 30.0f) * AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 20.0f);
    Camera* camera = MakeCamera("Sky", 0.0f, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    camera->GetGameObjectPtr()->GetComponentT<Transform>()->SetLocalRotation(rotation);
    camera->SetFov(90.0f);

    camera->StandaloneSetup();
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    device->SetDepthState(Depth(2, 1));
    Skybox::RenderSkybox(sky, nullptr, *camera);
    Matrix4x4f cube;
    cube.SetTR(RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, 4.0f)), rotation);
    device->SetWorldMatrix(cube.GetPtr());
    ASSERT_NE(grey->SetPass(0, 0, 0, nullptr), nullptr);
    // The face of the cube towards the camera is all that can show.
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, -1.0f);

    std::vector<uint8_t> image((size_t)kSize * kSize * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, kSize, kSize, image.data()));
    int mismatches = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            const float ndcX = (x + 0.5f) / (kSize * 0.5f) - 1.0f;
            const float ndcY = (y + 0.5f) / (kSize * 0.5f) - 1.0f;
            float expected[3];
            // The cube's near face spans 1/3 of the half view at distance 3.
            if (std::fabs(ndcX * 3.0f) <= 1.0f && std::fabs(ndcY * 3.0f) <= 1.0f)
            {
                expected[0] = expected[1] = expected[2] = 0.5f;
            }
            else
            {
                const Vector3f direction = RotateVectorByQuat(rotation, Vector3f(ndcX, ndcY, 1.0f));
                const Vector3f size(std::fabs(direction.x), std::fabs(direction.y), std::fabs(direction.z));
                int face;
                if (size.z >= size.x && size.z >= size.y)
                    face = direction.z > 0.0f ? 0 : 1;
                else if (size.x >= size.y)
                    face = direction.x > 0.0f ? 2 : 3;
                else
                    face = direction.y > 0.0f ? 4 : 5;
                for (int c = 0; c < 3; ++c)
                    expected[c] = faceColours[face][c];
            }
            const uint8_t* pixel = &image[((size_t)y * kSize + x) * 4];
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same = same && std::fabs(pixel[c] - expected[c] * 255.0f) <= 2.0f;
            mismatches += same ? 0 : 1;
        }
    }
    // Pixels on the edges between faces may fall either way.
    EXPECT_LE(mismatches, kSize * kSize * 4 / 100) << mismatches << " of " << kSize * kSize << " pixels differ";
}

namespace
{
// A full-screen pass over _MainTex that writes the given expression of its colour c.
std::string ImageEffectShader(const char* name, const char* expression)
{
    return std::string("Shader \"") + name + "\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { ZTest Always Cull Off ZWrite Off "
        "Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n#ifdef VERTEX\nvarying vec2 uv;\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; uv = gl_MultiTexCoord0.xy; }\n#endif\n"
        "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying vec2 uv;\nvoid main() { vec4 c = texture2D(_MainTex, uv); gl_FragColor = "
        + expression + "; }\n#endif\n\" } } } } }";
}

Korva::Material* gInvertMaterial = nullptr;
Korva::Material* gSwapMaterial = nullptr;
std::vector<std::string>* gEffectLog = nullptr;

void InvertEffect(Object*, RenderTexture* source, RenderTexture* destination)
{
    gEffectLog->push_back("invert");
    ImageFilters::Blit(source, destination, gInvertMaterial, -1, true);
}

void SwapEffect(Object*, RenderTexture* source, RenderTexture* destination)
{
    gEffectLog->push_back("swap");
    ImageFilters::Blit(source, destination, gSwapMaterial, -1, true);
}
}

TEST_F(CameraFrameGL, ImageEffectsChangeTheReadBackPixelsInChainOrder)
{
    Camera* camera = MakeCamera("Cam", 0.0f, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    MakeSquare("Square", Vector3f(0.0f, 0.0f, 5.0f), Korva::Material::CreateMaterial(*NewShader(QuadShader("Test/Red", "1, 0, 0, 1", false)), 0));
    RenderManager::UpdateAllRenderers();

    gInvertMaterial = Korva::Material::CreateMaterial(*NewShader(ImageEffectShader("Test/Invert", "vec4(1.0 - c.rgb, 1.0)")), 0);
    gSwapMaterial = Korva::Material::CreateMaterial(*NewShader(ImageEffectShader("Test/Swap", "vec4(c.b, c.g, c.r, 1.0)")), 0);
    std::vector<std::string> effects;
    gEffectLog = &effects;
    // Both on the camera's message log: the final swap, added first, still runs after the
    // opaque-only inversion.
    Object* component = camera->GetGameObjectPtr()->GetComponentPtrAtIndex(2);
    camera->AddImageFilter(ImageFilter { component, &SwapEffect, false, false });
    camera->AddImageFilter(ImageFilter { component, &InvertEffect, false, true });

    device->BeginFrame();
    GetRenderManager().RenderCameras();
    device->EndFrame();
    gEffectLog = nullptr;

    EXPECT_EQ((std::vector<std::string> { "invert", "swap" }), effects);
    // Blue background: inverted to yellow, swapped to cyan; the red square to cyan, then yellow.
    ExpectPixel(4, 60, 0.0f, 1.0f, 1.0f, 1.0f, "the background");
    ExpectPixel(32, 32, 1.0f, 1.0f, 0.0f, 1.0f, "the square");
    EXPECT_EQ(nullptr, GetRenderLoopImageFilters(*camera->GetRenderLoop()).GetTargetBeforeOpaque()) << "the frame's targets went back to the pool";
}

namespace
{
// A 4-sample colour and depth framebuffer standing in for the window's multisampled back buffer,
// as the screen manager installs one: the device draws to it and reads it back through a resolve.
struct MultisampledBackBuffer
{
    GLuint framebuffer = 0;
    GLuint buffers[2] = {};
    GLint samples = 0;

    explicit MultisampledBackBuffer(int size)
    {
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, size, size);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH24_STENCIL8, size, size);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        glGetIntegerv(GL_SAMPLES, &samples);
        gDefaultFBOGL = framebuffer;
    }

    ~MultisampledBackBuffer()
    {
        gDefaultFBOGL = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(2, buffers);
    }

    bool Complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }
};
}

TEST_F(CameraFrameGL, AMultisampledBackBufferIsResolvedIntoTheSourceOfTheImageEffects)
{
    // The GL device leaves multisampled render textures off, and without them a camera with
    // effects always draws into the effects' target; the test turns the capability on as a
    // device with it would, so that the camera draws to the multisampled screen.
    struct CapsRestore
    {
        bool saved = gGraphicsCaps.hasMultiSampleRenderTexture;
        ~CapsRestore() { gGraphicsCaps.hasMultiSampleRenderTexture = saved; }
    } capsRestore;
    gGraphicsCaps.hasMultiSampleRenderTexture = true;
    QualitySettings* quality = static_cast<QualitySettings*>(CreateGameManager(kQualitySettingsClassID));
    m_Objects.push_back(quality);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    const_cast<QualitySetting&>(quality->GetCurrent()).antiAliasing = 4;
    MultisampledBackBuffer backBuffer(kSize);
    ASSERT_TRUE(backBuffer.Complete());
    ASSERT_EQ(backBuffer.samples, 4);

    // With anti-aliasing the camera draws to the screen, not into the effects' target.
    Camera* camera = MakeCamera("Cam", 0.0f, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    MakeSquare("Square", Vector3f(0.0f, 1.5f, 5.0f), Korva::Material::CreateMaterial(*NewShader(QuadShader("Test/Red", "1, 0, 0, 1", false)), 0));
    RenderManager::UpdateAllRenderers();
    ASSERT_FALSE(camera->CalculateNeedsToRenderIntoRT());

    gInvertMaterial = Korva::Material::CreateMaterial(*NewShader(ImageEffectShader("Test/Invert", "vec4(1.0 - c.rgb, 1.0)")), 0);
    std::vector<std::string> effects;
    gEffectLog = &effects;
    camera->AddImageFilter(ImageFilter { camera->GetGameObjectPtr()->GetComponentPtrAtIndex(2), &InvertEffect, false, false });
    ASSERT_TRUE(camera->GetUsesScreenForCompositing(false));

    device->BeginFrame();
    GetRenderManager().RenderCameras();
    device->EndFrame();
    gEffectLog = nullptr;

    ASSERT_EQ((std::vector<std::string> { "invert" }), effects);
    // Only the grab brings the frame into the effect's source: blue inverts to yellow, the red
    // square in the upper half to cyan: the grabbed frame keeps its way up.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ((GLuint)bound, backBuffer.framebuffer);
    ExpectPixel(32, 16, 1.0f, 1.0f, 0.0f, 1.0f, "the background below the square");
    ExpectPixel(32, 48, 0.0f, 1.0f, 1.0f, 1.0f, "the square");
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
}

namespace
{
// Adds the material's colour where the projector's texture space covers the receiver.
const char kProjectedSpotShader[] =
    "Shader \"Test/ProjectedSpot\" { SubShader { Pass { ZWrite Off ZTest Always Cull Off Blend One One "
    "Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n#ifdef VERTEX\nuniform mat4 _Projector;\nvarying vec4 projected;\n"
    "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; projected = _Projector * gl_Vertex; }\n#endif\n"
    "#ifdef FRAGMENT\nvarying vec4 projected;\nvoid main() { vec2 uv = projected.xy / projected.w;\n"
    "if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) discard;\ngl_FragColor = vec4(0.5 * uv.x, 0.0, 0.5 * uv.y, 1.0); }\n#endif\n\" } } } } }";

// A size by size texture whose alpha falls from 1 at the centre to 0 at the rim; white or the
// colour given.
Texture2D* MakeDiscTexture(Texture2D* texture, int size, const ColorRGBAf& colour)
{
    texture->Reset();
    EXPECT_TRUE(texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = (x + 0.5f) / size * 2.0f - 1.0f;
            const float dy = (y + 0.5f) / size * 2.0f - 1.0f;
            const float falloff = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            texture->SetPixel(0, x, y, ColorRGBAf(colour.r * falloff, colour.g * falloff, colour.b * falloff, falloff));
        }
    texture->Apply(false, false);
    return texture;
}
}

TEST_F(CameraFrameGL, AProjectorAHaloAndAFlareMatchTheReferenceImage)
{
    ScriptMapper* registry = static_cast<ScriptMapper*>(CreateGameManager(kScriptMapperClassID));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, registry);
    TimeManager* time = static_cast<TimeManager*>(CreateGameManager(kTimeManagerClassID));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->SetCaptureFramerate(10);
    HaloManager* halos = static_cast<HaloManager*>(CreateGameManager(kHaloManagerClassID));
    SetManagerPtrInContext(ManagerContext::kHaloManager, halos);
    for (const char* file : { "Runtime/Misc/BuiltinShaders/Internal-Flare.shader", "Runtime/Misc/BuiltinShaders/Internal-Halo.shader" })
    {
        std::string text;
        ASSERT_TRUE(ReadSourceTreeFile(file, text)) << file;
        registry->AddShader(*NewShader(text));
    }

    // A grey receiver over most of the view, with a projector casting a gradient square on it.
    Camera* camera = MakeCamera("Cam", 0.0f, ColorRGBAf(0.0f, 0.0f, 0.1f, 1.0f));
    FlareLayer* flareLayer = Make<FlareLayer>(kFlareLayerClassID);
    camera->GetGameObjectPtr()->AddComponentInternal(flareLayer);
    flareLayer->AwakeFromLoad(kAwakeDefault);
    MakeSquare("Receiver", Vector3f(0.0f, 0.0f, 2.5f), Korva::Material::CreateMaterial(*NewShader(QuadShader("Test/Grey", "0.3, 0.3, 0.3, 1", false)), 0));
    Korva::GameObject* projectorObject = MakeGameObject("Projector", Vector3f(-0.4f, -0.4f, 0.0f), AxisAngle(Vector3f(0.0f, 0.0f, 1.0f), 20.0f));
    Projector* projector = Make<Projector>(kProjectorClassID);
    projector->Reset();
    projector->SetOrthographic(true);
    projector->SetOrthographicSize(0.8f);
    projector->SetMaterial(Korva::Material::CreateMaterial(*NewShader(kProjectedSpotShader), 0));
    projectorObject->AddComponentInternal(projector);
    projectorObject->Activate();
    RenderManager::UpdateAllRenderers();

    // A warm halo to the upper left, in front of the receiver.
    Texture2D* falloff = MakeDiscTexture(Make<Texture2D>(kTexture2DClassID), 32, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    Tintcraft::g_GlobalProperties->SetTexture(Tintcraft::FastPropertyName("_HaloFalloff"), falloff);
    halos->UpdateHalo(halos->AddHalo(), Vector3f(-0.75f, 0.65f, 2.0f), ColorRGBA32(255, 180, 80, 255), 0.3f, 1);

    // A flare to the upper right: a large disc at the source, a small one towards the centre and
    // a blue one mirrored through it.
    Flare* flare = Make<Flare>(kFlareClassID);
    flare->Reset();
    flare->AwakeFromLoad(kAwakeDefault);
    flare->SetTexture(MakeDiscTexture(Make<Texture2D>(kTexture2DClassID), 32, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)));
    flare->SetTextureLayout(2);
    flare->GetElements().clear();
    const struct { float position, size; ColorRGBAf colour; } elements[] = {
        { 0.0f, 25.0f, ColorRGBAf(1.0f, 1.0f, 0.8f, 1.0f) },
        { 0.6f, 10.0f, ColorRGBAf(0.2f, 0.8f, 0.2f, 1.0f) },
        { 1.6f, 16.0f, ColorRGBAf(0.2f, 0.3f, 1.0f, 1.0f) },
    };
    for (const auto& made : elements)
    {
        FlareElement element;
        element.m_ImageIndex = 0;
        element.m_Position = made.position;
        element.m_Size = made.size;
        element.m_Color = made.colour;
        element.m_UseLightColor = true;
        element.m_Rotate = false;
        element.m_Zoom = true;
        element.m_Fade = true;
        flare->GetElements().push_back(element);
    }
    FlareManager& flares = FlareManager::Get();
    const int source = flares.AddFlare();
    flares.UpdateFlare(source, flare, Vector3f(1.4f, 1.0f, 5.0f), false, 1.0f, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 3.0f, 1, 6);

    // Four frames of 0.1 s bring the flare to full visibility.
    for (int frame = 0; frame < 4; ++frame)
    {
        time->Update();
        device->BeginFrame();
        GetRenderManager().RenderCameras();
        device->EndFrame();
    }
    std::vector<uint8_t> frame((size_t)kSize * kSize * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, kSize, kSize, frame.data()));
    flares.DeleteFlare(source);
    flares.RemoveCamera(camera);

    // Rasterisation may differ by a step of a colour along edges.
    EXPECT_TRUE(MatchesReferenceImage(PixelsFromReadback(frame.data(), kSize, kSize), "CameraEffectsFrame.png", ReferenceTolerance { 8, 0.01 }));

    SetManagerPtrInContext(ManagerContext::kHaloManager, nullptr);
    DestroySingleObject(halos);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(time);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    DestroySingleObject(registry);
}
