// A frame of the GUI layer on the OpenGL device: 200 GUI textures (four textures between them) and
// 50 two-letter GUI texts, sorted by depth and drawn through the built-in GUI texture shader and
// the font shader; against the same textured geometry (each texture's grid of nine slices, each
// text's glyph quads) drawn by plain GL, one program bound once, one glDrawElements from client
// arrays per element. Both finish the frame with glFinish.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSpaceEffect.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/GUIBenchmarkEngine.h"
#include "Runtime/IMGUI/GUIResourcesTestSupport.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/BenchmarkGLView.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace
{
// Builds one scene of GUI elements and a matching list of plain GL quads, then times drawing each.
// The scene's constructor starts the engine, makes the camera, the textures and the texts, and
// repeats their positions as vertices for the baseline, so a change to either layout must be made
// in both. Both benchmarks reach the scene through Scene(), which builds it on first use, and skip
// with an error unless its ready flag is set. The element counts also set the items reported per
// iteration.
const int kTextureElements = 200;
const int kTextElements = 50;
const int kViewSize = 64;

template<class T>
T* ProduceForBench(int classID)
{
    // The cast is unchecked, so the class ID has to be that of T.
    T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    object->Reset();
    return object;
}

Korva::GameObject* MakeHolder(const Vector3f& position)
{
    Korva::GameObject* gameObject = ProduceForBench<Korva::GameObject>(kGameObjectClassID);
    Transform* transform = ProduceForBench<Transform>(kTransformClassID);
    transform->SetLocalPosition(position);
    gameObject->AddComponentInternal(transform);
    // The holder is returned before activation; callers add their components and then call
    // Activate.
    return gameObject;
}

Texture2D* MakeTexture(uint8_t shade)
{
    Texture2D* texture = ProduceForBench<Texture2D>(kTexture2DClassID);
    if (!texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1))
        return nullptr;
    // Red carries the shade that tells the textures apart, while green and blue climb by 32 a
    // texel, from 0 to 224, along x and y.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texture->SetPixel(0, x, y, ColorRGBAf(shade / 255.0f, (x * 32) / 255.0f, (y * 32) / 255.0f, 1.0f));
    texture->Apply(false, false);
    return texture;
}

struct GUILayerBenchScene
{
    // Stays false on every early return of the constructor, which is how the benchmarks learn that
    // the setup failed.
    bool ready = false;
    Camera* camera = nullptr;
    GUIResourcesFile resources;
    // Per element of the baseline: its texture and its quads' vertices and indices.
    struct Quads
    {
        // The GL name of the texture rather than the engine's ID, since the baseline binds it
        // directly.
        GLuint texture;
        std::vector<CameraSpaceVertex> vertices;
        std::vector<uint16_t> indices;
    };
    std::vector<Quads> baseline;
    GLuint baselineProgram = 0;

    GUILayerBenchScene()
    {
        // The engine comes first, because everything below produces engine objects or loads
        // resources through it.
        if (!StartGUIBenchmarkEngine())
            return;
        char folder[] = "/tmp/KorvaGUILayerBench_XXXXXX";
        // mkdtemp reserves a unique name and rmdir removes the empty folder again, so LoadInto is
        // given a path that does not exist at that moment.
        if (mkdtemp(folder) == nullptr || rmdir(folder) != 0 || !resources.LoadInto(folder, false))
            return;
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, (float)kViewSize, (float)kViewSize));

        Korva::GameObject* cameraObject = MakeHolder(Vector3f::zero);
        camera = ProduceForBench<Camera>(kCameraClassID);
        cameraObject->AddComponentInternal(camera);
        // The layer looks for its Camera on its own game object, so both go on the same one.
        cameraObject->AddComponentInternal(ProduceForBench<GUILayer>(kGUILayerClassID));
        cameraObject->Activate();

        std::array<Texture2D*, 4> textures {};
        // The four shades are 0, 60, 120 and 180.
        for (size_t i = 0; i < textures.size(); ++i)
            if ((textures[i] = MakeTexture((uint8_t)(60 * i))) == nullptr)
                return;
        // 4 x 4 pixel boxes in a 20 x 10 grid, at scattered depths.
        for (int i = 0; i < kTextureElements; ++i)
        {
            // 37 leaves 4 when divided by 11, so the depths run 0, 4, 8, 1, 5 and so on through 0
            // to 10: the creation order is not the depth order and the sort has work to do.
            Korva::GameObject* holder = MakeHolder(Vector3f(0.0f, 0.0f, (float)((i * 37) % 11)));
            // With a zero position and zero x and y scale, the pixel inset alone places the box,
            // which lets the baseline use the same pixel coordinates.
            holder->GetComponentT<Transform>()->SetLocalScale(Vector3f(0.0f, 0.0f, 1.0f));
            GUITexture* element = ProduceForBench<GUITexture>(kGUITextureClassID);
            holder->AddComponentInternal(element);
            element->SetTexture(textures[(size_t)i % textures.size()]);
            // Element 25 is in column 5 of row 1, at (15, 6). Columns are 3 pixels apart and boxes
            // 4 wide, so neighbours in a row overlap by one pixel; the last box ends at (61, 58),
            // inside the view.
            element->SetPixelInset(Rectf((float)(3 * (i % 20)), (float)(6 * (i / 20)), 4.0f, 4.0f));
            holder->Activate();
        }

        // Texts in a static font of two 5 x 8 glyphs over a white atlas, with the font shader.
        Texture2D* atlas = MakeTexture(255);
        Font* font = ProduceForBench<Font>(kFontClassID);
        GUIResourcesTest::SetBoxGlyphs(*font, 8.0f, { { 'A', 5.0f }, { 'B', 5.0f } });
        std::string fontShaderText;
        if (!ReadSourceTreeFile("Runtime/Misc/BuiltinShaders/Font.shader", fontShaderText))
            return;
        Shader* fontShader = ProduceForBench<Shader>(kShaderClassID);
        fontShader->SetScript(KorvaStr(fontShaderText.c_str()));
        Korva::Material* textMaterial = Korva::Material::CreateMaterial(*fontShader, 0);
        textMaterial->SetTexture(Tintcraft::FastPropertyName("_MainTex"), atlas);
        for (int i = 0; i < kTextElements; ++i)
        {
            // Positions are fractions of the view: text 7 is in column 2 of row 1, at (0.5, 0.15),
            // which is pixel (32, 9.6) of 64. The depths repeat from 0 to 6.
            Korva::GameObject* holder = MakeHolder(Vector3f((float)(i % 5) * 0.2f + 0.1f, (float)(i / 5) * 0.1f + 0.05f, (float)(i % 7)));
            GUIText* text = ProduceForBench<GUIText>(kGUITextClassID);
            holder->AddComponentInternal(text);
            text->SetText(KorvaStr("AB"));
            text->SetFont(PPtr<Font>(font));
            text->SetMaterial(textMaterial);
            holder->Activate();
        }

        // The baseline: the vertices and indices of every element as the layer draws them (a GUI
        // texture is always a grid of nine slices, borders or not).
        for (int i = 0; i < kTextureElements; ++i)
        {
            const float x = (float)(3 * (i % 20));
            const float y = (float)(6 * (i / 20));
            // A grid of 4 x 4 vertices makes nine quads of two triangles each, hence 16 vertices
            // and 54 indices.
            Quads quads { (GLuint)TextureIdMap::QueryNativeTexture(textures[(size_t)i % textures.size()]->GetTextureID()), std::vector<CameraSpaceVertex>(16),
                std::vector<uint16_t>(54) };
            // Without borders the outer rows and columns collapse onto the inner ones, so only the
            // middle slice has any area; the other eight are still submitted, as the layer submits
            // them.
            const float rowY[4] = { y, y, y + 4, y + 4 };
            const float rowV[4] = { 0, 0, 1, 1 };
            const float columnX[4] = { x, x, x + 4, x + 4 };
            const float columnU[4] = { 0, 0, 1, 1 };
            FillGUITextureGrid(quads.vertices.data(), rowY, rowV, columnX, columnU, ColorRGBA32(128, 128, 128, 128));
            WriteGUITextureNineSliceIndices(quads.indices.data());
            // The list keeps creation order: the baseline pays for no depth sort.
            baseline.push_back(quads);
        }
        for (int i = 0; i < kTextElements; ++i)
        {
            // The text positions above multiplied by the view size: 0.2 x 64 is 12.8 and 0.1 x 64
            // is 6.4.
            const float x = (float)(i % 5) * 12.8f + 6.4f;
            const float y = (float)(i / 5) * 6.4f + 3.2f;
            // Two quads of four vertices each, split into triangles along the diagonal from their
            // first to their third vertex.
            Quads quads { (GLuint)TextureIdMap::QueryNativeTexture(atlas->GetTextureID()), {}, { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 } };
            const ColorRGBA32 white(255, 255, 255, 255);
            for (int glyph = 0; glyph < 2; ++glyph)
            {
                // The second glyph starts one 5-pixel advance to the right. Each glyph hangs from
                // y down to y - 8, with v = 1 at its top edge.
                const float left = x + 5.0f * glyph;
                quads.vertices.push_back(MakeCameraSpaceVertex(left, y, 0, white, 0, 1));
                quads.vertices.push_back(MakeCameraSpaceVertex(left + 5, y, 0, white, 1, 1));
                quads.vertices.push_back(MakeCameraSpaceVertex(left + 5, y - 8, 0, white, 1, 0));
                quads.vertices.push_back(MakeCameraSpaceVertex(left, y - 8, 0, white, 0, 0));
            }
            baseline.push_back(quads);
        }
        // The GUI texture shader doubles the vertex colour.
        baselineProgram = BenchmarkGL::MakeTintedTextureProgram(true);
        // The GUI shader is read by now; the folder need not outlive the run.
        ready = baselineProgram != 0 && GetGUI2DShader() != nullptr;
        DeleteFileOrDirectory(folder);
    }
};

GUILayerBenchScene& Scene()
{
    // A function-local static, so the engine starts only when a benchmark first asks for the
    // scene, and later calls in the process reuse it.
    static GUILayerBenchScene scene;
    return scene;
}

void GUILayerFrame_200Textures50Texts_GUILayer(benchmark::State& state)
{
    GUILayerBenchScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL context or GUI resources");
        return;
    }
    BenchmarkGL::UseView();
    for (auto _ : state)
    {
        // The elements' queued joining is applied by the first drawing, so that one does more work
        // than those after it.
        scene.camera->DoRenderGUILayer();
        // Waits until GL has completed the frame, so the time covers the drawing and not just the
        // issuing of commands.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * (kTextureElements + kTextElements));
    GetGfxDevice().InvalidateState();
}
// The initialiser does the registering, during static initialisation.
benchmark::internal::Benchmark* const kGUILayerFrame_200Textures50Texts_GUILayerRegistration = BenchmarkIsolation::RegisterInChildProcess("GUILayerFrame_200Textures50Texts_GUILayer", &GUILayerFrame_200Textures50Texts_GUILayer);

void GUILayerFrame_200Textures50Texts_PlainGL(benchmark::State& state)
{
    GUILayerBenchScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL context or GUI resources");
        return;
    }
    BenchmarkGL::UseView();
    BenchmarkGL::UseBlendedScreenState(scene.baselineProgram, 0.0, kViewSize, 0.0, kViewSize);
    // With no buffers bound, the pointers passed below are read as client memory; with one bound
    // they would be taken as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    BenchmarkGL::SetTintedTextureArrays(true);
    glActiveTexture(GL_TEXTURE0);
    for (auto _ : state)
    {
        // Program, blending and enabled arrays are set once before the timed loop; only the
        // texture and the array pointers change per element.
        for (const GUILayerBenchScene::Quads& quads : scene.baseline)
        {
            glBindTexture(GL_TEXTURE_2D, quads.texture);
            const CameraSpaceVertex* vertices = quads.vertices.data();
            // Each element owns its vertex storage, so all three pointers have to be set again
            // before its draw. The stride steps over the whole interleaved vertex.
            glVertexPointer(3, GL_FLOAT, sizeof(CameraSpaceVertex), &vertices->x);
            glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(CameraSpaceVertex), &vertices->color);
            glTexCoordPointer(2, GL_FLOAT, sizeof(CameraSpaceVertex), &vertices->u);
            glDrawElements(GL_TRIANGLES, (GLsizei)quads.indices.size(), GL_UNSIGNED_SHORT, quads.indices.data());
        }
        glFinish();
    }
    BenchmarkGL::SetTintedTextureArrays(false);
    glUseProgram(0);
    // The same 250 items per iteration as the GUI layer's benchmark, so the two rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * (kTextureElements + kTextElements));
    // The GL calls above changed bindings and the program without going through the device, so its
    // record of the state can no longer be relied on.
    GetGfxDevice().InvalidateState();
}
benchmark::internal::Benchmark* const kGUILayerFrame_200Textures50Texts_PlainGLRegistration = BenchmarkIsolation::RegisterInChildProcess("GUILayerFrame_200Textures50Texts_PlainGL", &GUILayerFrame_200Textures50Texts_PlainGL);
}
