// A GUI repaint on the OpenGL device: 300 buttons drawn through one style (per control the clip
// rectangle, a nine-sliced background and a two-letter label) inside an OnGUI's screen clip;
// against the same geometry (each button's grid of nine slices and its two glyph quads) drawn
// from one prebuilt vertex and index buffer with a single glDrawElements. Both finish the frame
// with glFinish.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CameraSpaceEffect.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIBenchmarkEngine.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIResourcesTestSupport.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Tests/Framework/BenchmarkGLView.h"
#include "Tests/Framework/BenchmarkIsolation.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace
{
// Each button adds 24 vertices to the baseline buffer (16 grid, 8 glyph), so 300 give 7200. Its
// indices are 16-bit, which would stop being enough above 2730 buttons.
const int kButtons = 300;
const int kViewSize = 64;
const float kButtonWidth = 14.0f;
const float kButtonHeight = 10.0f;

// Twenty buttons to a row, in steps of 3 and 4 units that are smaller than a button, so neighbours
// overlap and later ones cover earlier ones. Button 299 is column 19, row 14, at (57, 56).
Rectf ButtonRect(int i)
{
    return Rectf((float)(3 * (i % 20)), (float)(4 * (i / 20)), kButtonWidth, kButtonHeight);
}

// What the program keeps from one benchmark to the next: the device, the engine's classes, the
// persistent manager, the shader library, the built-in textures and the screen.
struct GUIRepaintProgramServices
{
    bool started = false;

    // Runs before the scene's own members are built, so what it creates exists before the
    // isolation scope opens. A failed engine start leaves started false, which the scene's
    // constructor and destructor both test.
    GUIRepaintProgramServices()
    {
        if (!StartGUIBenchmarkEngine())
            return;
        builtintex::GenerateBuiltinTextures();
        if (GetScreenManagerPtr() == nullptr)
        {
            ScreenManager* screen = KORVA_NEW(ScreenManager, kMemManager)();
            screen->SetupScreenManagerEditor((float)kViewSize, (float)kViewSize);
            SetScreenManager(screen);
        }
        started = true;
    }
};

// One run's scene, made for the run and unmade after it with all it added to the registry.
struct GUIRepaintBenchScene : GUIRepaintProgramServices
{
    // Declared first among the members, so it is destroyed last, after the resources, style and
    // label.
    BenchmarkIsolation::Scope isolation;
    // Stays false through every early return of the constructor; the benchmarks then skip instead
    // of drawing a half-built scene.
    bool ready = false;
    GUIResourcesFile resources;
    GUIStyle style;
    GUIContent label;
    // The GL names start at 0, which the glDelete calls ignore, so the destructor also works after
    // a constructor that returned early.
    GLuint baselineTexture = 0;
    GLuint baselineProgram = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;

    GUIRepaintBenchScene()
    {
        if (!started)
            return;
        // A writable array, because mkdtemp replaces the X characters in place. The directory is
        // removed again at once: only its unique name is wanted, as the path given to LoadInto.
        char folder[] = "/tmp/KorvaGUIRepaintBench_XXXXXX";
        if (mkdtemp(folder) == nullptr || rmdir(folder) != 0 || !resources.LoadInto(folder, false))
            return;

        // An 8 x 8 background with a two-texel border, and a static font of two 5 x 8 glyphs
        // over a white atlas.
        Texture2D* background = GUIResourcesTest::Produce<Texture2D>(kTexture2DClassID);
        Texture2D* atlas = GUIResourcesTest::Produce<Texture2D>(kTexture2DClassID);
        if (!background->InitTexture(8, 8, kTexFormatRGBA32, 0, 1) || !atlas->InitTexture(2, 2, kTexFormatRGBA32, 0, 1))
            return;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                background->SetPixel(0, x, y, ColorRGBAf(x < 2 || x >= 6 ? 0.2f : 0.6f, (y * 32) / 255.0f, 0.5f, 1.0f));
        background->Apply(false, false);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                atlas->SetPixel(0, x, y, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        atlas->Apply(false, false);
        Font* font = GUIResourcesTest::Produce<Font>(kFontClassID);
        GUIResourcesTest::SetBoxGlyphs(*font, 8.0f, { { 'A', 5.0f }, { 'B', 5.0f } });
        font->SetTexture(PPtr<Texture>(atlas));
        style.m_Font = PPtr<Font>(font);
        // State 0 is the normal look, the one drawn when all four flags passed to Draw are false.
        style.SetStyleState(0, ColorRGBAf(1.0f, 1.0f, 0.8f, 1.0f), background);
        // Matches the two-texel frame painted above. On an 8-texel texture that is 2 / 8 = 0.25,
        // hence the 0.25 and 0.75 cuts in the baseline's texture coordinates.
        style.m_Border.m_Left = style.m_Border.m_Right = style.m_Border.m_Top = style.m_Border.m_Bottom = 2;
        style.m_Alignment = kTextAnchorMiddleCenter;
        label.m_Text = UTF16String("AB");

        // The baseline: every button's background grid and its label's two quads in one buffer.
        std::vector<CameraSpaceVertex> vertices;
        std::vector<uint16_t> indices;
        const ColorRGBA32 white(255, 255, 255, 255);
        for (int i = 0; i < kButtons; ++i)
        {
            const Rectf rect = ButtonRect(i);
            // Taken before the resize, so it is the index of the button's first new vertex. The
            // address passed to the grid fill is taken after it, because resizing can move the
            // storage.
            const uint16_t base = (uint16_t)vertices.size();
            vertices.resize(vertices.size() + 16);
            // Rows run from the bottom edge to the top, since y grows downwards here while v grows
            // upwards. For button 0 the rows are at y 10, 8, 2 and 0, with v 0, 0.25, 0.75 and 1.
            const float rowY[4] = { rect.y + rect.height, rect.y + rect.height - 2, rect.y + 2, rect.y };
            const float rowV[4] = { 0.0f, 0.25f, 0.75f, 1.0f };
            const float columnX[4] = { rect.x, rect.x + 2, rect.x + rect.width - 2, rect.x + rect.width };
            const float columnU[4] = { 0.0f, 0.25f, 0.75f, 1.0f };
            FillGUITextureGrid(&vertices[base], rowY, rowV, columnX, columnU, white);
            // Nine slices of two triangles, three indices each: 54. They count from the grid's own
            // first vertex, so base is added to each.
            uint16_t grid[54];
            WriteGUITextureNineSliceIndices(grid);
            for (uint16_t index : grid)
                indices.push_back((uint16_t)(base + index));
            for (int glyph = 0; glyph < 2; ++glyph)
            {
                const uint16_t quad = (uint16_t)vertices.size();
                // Centres the label by hand as the style's alignment does: two 5-wide glyphs in a
                // width of 14 leave 2 on either side, and a height of 8 in 10 leaves 1 above and
                // below.
                const float left = rect.x + 2 + 5.0f * glyph;
                const float top = rect.y + 1;
                vertices.push_back(MakeCameraSpaceVertex(left, top, 0, white, 0, 1));
                vertices.push_back(MakeCameraSpaceVertex(left + 5, top, 0, white, 1, 1));
                vertices.push_back(MakeCameraSpaceVertex(left + 5, top + 8, 0, white, 1, 0));
                vertices.push_back(MakeCameraSpaceVertex(left, top + 8, 0, white, 0, 0));
                for (uint16_t corner : { 0, 1, 2, 0, 2, 3 })
                    indices.push_back((uint16_t)(quad + corner));
            }
        }
        glGenBuffers(1, &vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(vertices.size() * sizeof(CameraSpaceVertex)), vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW);
        // Unbound so that later vertex pointers into client memory are not taken as offsets into
        // these buffers.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // 54 grid and 12 glyph indices per button, 19800 in all.
        indexCount = (GLsizei)indices.size();
        // The baseline binds this one texture for everything, so its glyph quads sample the
        // background too: the geometry matches the styled run, the label's pixels do not.
        baselineTexture = (GLuint)TextureIdMap::QueryNativeTexture(background->GetTextureID());
        baselineProgram = BenchmarkGL::MakeTintedTextureProgram(false);
        // The GUI shaders are read by now; the folder need not outlive the run.
        ready = baselineProgram != 0 && GetGUIBlendMaterial() != nullptr && GetGUITextMaterial() != nullptr;
        DeleteFileOrDirectory(folder);
    }

    ~GUIRepaintBenchScene()
    {
        if (!started)
            return;
        // The GL deletions below need a current context, so the device comes first.
        BenchmarkGL::StartDevice();
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteBuffers(1, &indexBuffer);
        glDeleteProgram(baselineProgram);
        resources.Unload();
    }
};

void GUIRepaint_300StyledButtons_GUIStyle(benchmark::State& state)
{
    GUIRepaintBenchScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL context or GUI resources");
        return;
    }
    BenchmarkGL::UseView();
    GUIState& gui = GetGUIState();
    ObjectGUIState participant;
    for (auto _ : state)
    {
        InputEvent& event = gui.GetCurrentEvent();
        // Set on every pass, before the event is handed to the clip state, so each iteration is a
        // repaint whatever the last one left in the event.
        event.type = InputEvent::kRepaint;
        gui.m_ClipState.BeginOnGUI(event);
        gui.BeginOnGUI(participant);
        for (int i = 0; i < kButtons; ++i)
            scene.style.Draw(gui, ButtonRect(i), scene.label, false, false, false, false);
        // Closed in the reverse order of opening: the GUI state inside, the clip state outside.
        gui.EndOnGUI();
        gui.m_ClipState.EndOnGUI(event);
        // Waits until the GL has finished drawing, so the measured time covers the rendering and
        // not just the queuing of commands.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kButtons);
    GetGfxDevice().InvalidateState();
}
benchmark::internal::Benchmark* const kGUIRepaint_300StyledButtons_GUIStyleRegistration = BenchmarkIsolation::RegisterInChildProcess("GUIRepaint_300StyledButtons_GUIStyle", &GUIRepaint_300StyledButtons_GUIStyle);

// All state is set up before the loop, so an iteration times nothing but the draw call and the
// wait for it.
void GUIRepaint_300StyledButtons_OneDrawElements(benchmark::State& state)
{
    GUIRepaintBenchScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL context or GUI resources");
        return;
    }
    BenchmarkGL::UseView();
    BenchmarkGL::UseBlendedScreenState(scene.baselineProgram, 0.0, kViewSize, kViewSize, 0.0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene.baselineTexture);
    // Must be bound before the pointer calls: each one records the buffer bound at that moment,
    // and its last argument is then a byte offset into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, scene.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.indexBuffer);
    BenchmarkGL::SetTintedTextureArrays(true);
    glVertexPointer(3, GL_FLOAT, sizeof(CameraSpaceVertex), reinterpret_cast<const void*>(offsetof(CameraSpaceVertex, x)));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(CameraSpaceVertex), reinterpret_cast<const void*>(offsetof(CameraSpaceVertex, color)));
    glTexCoordPointer(2, GL_FLOAT, sizeof(CameraSpaceVertex), reinterpret_cast<const void*>(offsetof(CameraSpaceVertex, u)));
    for (auto _ : state)
    {
        // The null pointer means offset 0 in the bound index buffer.
        glDrawElements(GL_TRIANGLES, scene.indexCount, GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
    BenchmarkGL::SetTintedTextureArrays(false);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glUseProgram(0);
    state.SetItemsProcessed(state.iterations() * kButtons);
    // The raw GL calls above bypassed the device, so whatever state it remembers may no longer
    // match the context.
    GetGfxDevice().InvalidateState();
}
benchmark::internal::Benchmark* const kGUIRepaint_300StyledButtons_OneDrawElementsRegistration = BenchmarkIsolation::RegisterInChildProcess("GUIRepaint_300StyledButtons_OneDrawElements", &GUIRepaint_300StyledButtons_OneDrawElements);
}
