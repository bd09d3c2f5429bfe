// GUI styles drawn on the OpenGL device and read back: a nine-sliced button with its label in a
// pushed clip leaves everything outside the clip alone, hover and active looks need backgrounds
// and the hover flag, a disabled GUI draws at half alpha without a caret, rectangles below the
// visible area draw nothing, a caret at the right edge stays inside it; and the clip texture, its
// matrix and the GUI materials.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIDrawingGLTestFixture.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"

namespace
{
typedef std::array<int, 4> Texel;

const ColorRGBAf kClear(0.0f, 0.0f, 1.0f, 1.0f);

Texel Bytes(const ColorRGBAf& color)
{
    const ColorRGBA32 bytes = ColorRGBAfToBytes(color);
    return { bytes.r, bytes.g, bytes.b, bytes.a };
}

bool Near(const Texel& a, const Texel& b)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > 2)
            return false;
    return true;
}

class GUIStyleGL : public GUIDrawingGLTest
{
protected:
    GUIStyleGL() : GUIDrawingGLTest(true) {}

    void SetUp() override
    {
        GUIDrawingGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        builtintex::GenerateBuiltinTextures();
        // Made once per process: on this test's new device the carets' white texture is
        // uploaded again.
        if (Texture2D* white = dynamic_cast<Texture2D*>(builtintex::GetWhiteTexture()))
            white->UpdateImageDataDontTouchMipmap();
        m_Font = Make<Font>(kFontClassID);
        GUIResourcesTest::SetBoxGlyphs(*m_Font, 16.0f, { { 'A', 10.0f }, { ' ', 10.0f } });
        m_Font->SetTexture(PPtr<Texture>(MakeTexture(2, 2, [](int, int) { return ColorRGBAf(1, 1, 1, 1); })));
        GUIState& state = GetGUIState();
        state.m_OnGUIState.m_Enabled = 1;
        state.m_EternalGUIState->m_AllowHover = true;
    }

    // A style drawing in the box font, upper left, without padding.
    GUIStyle BoxFontStyle()
    {
        GUIStyle style;
        style.m_Font = PPtr<Font>(m_Font);
        return style;
    }

    static GUIContent Content(const char* text)
    {
        GUIContent content;
        content.m_Text = UTF16String(text);
        return content;
    }

    // A repaint's OnGUI in progress: the screen clip set up, the mouse where given.
    GUIState& BeginRepaint(const Vector2f& mouse = Vector2f(-100, -100))
    {
        GUIState& state = GetGUIState();
        InputEvent& event = state.GetCurrentEvent();
        event.type = InputEvent::kRepaint;
        event.mousePosition = mouse;
        event.delta = Vector2f(0, 0);
        ClearTo(kClear.r, kClear.g, kClear.b, kClear.a);
        state.m_ClipState.BeginOnGUI(event);
        return state;
    }

    static void EndRepaint(GUIState& state) { state.m_ClipState.EndOnGUI(state.GetCurrentEvent()); }

    int DrawCalls() const { return device->GetFrameStats().GetDrawStats().calls; }

    Font* m_Font = nullptr;
};
}

TEST_F(GUIStyleGL, ANineSlicedButtonAndItsLabelDrawOnlyInsideThePushedClip)
{
    // An 8 x 8 background: a red ring two texels wide around a green fill.
    Texture2D* background = MakeTexture(8, 8, [](int x, int y) {
        const bool ring = x < 2 || y < 2 || x >= 6 || y >= 6;
        return ring ? ColorRGBAf(1, 0, 0, 1) : ColorRGBAf(0, 1, 0, 1);
    });
    GUIStyle style = BoxFontStyle();
    style.SetStyleState(0, ColorRGBAf(1, 1, 0, 1), background);
    style.m_Border.m_Left = style.m_Border.m_Right = style.m_Border.m_Top = style.m_Border.m_Bottom = 2;
    style.m_Padding.m_Left = style.m_Padding.m_Top = 3;

    GUIState& state = BeginRepaint();
    InputEvent& event = state.GetCurrentEvent();
    state.m_ClipState.Push(event, Rectf(10, 10, 30, 30), Vector2f(0, 0), Vector2f(0, 0), false);
    // The button starts 5 pixels up and left of the clip and reaches past its right edge.
    style.Draw(state, Rectf(-5, -5, 40, 30), Content("A"), false, false, false, false);
    state.m_ClipState.Pop(event);
    EndRepaint(state);

    const std::vector<Texel> frame = Frame();
    int changedOutside = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if ((x < 10 || x >= 40 || y < 10 || y >= 40) && !Near(At(frame, x, y), Bytes(kClear)))
                ++changedOutside;
    EXPECT_EQ(0, changedOutside);
    // The label's box, from (8, 8) absolute, in the normal look's text colour.
    EXPECT_TRUE(Near(Bytes(ColorRGBAf(1, 1, 0)), At(frame, 12, 12)));
    EXPECT_TRUE(Near(Bytes(ColorRGBAf(1, 1, 0)), At(frame, 17, 23)));
    EXPECT_TRUE(Near(Bytes(ColorRGBAf(0, 1, 0)), At(frame, 18, 20)));
    EXPECT_TRUE(Near(Bytes(ColorRGBAf(0, 1, 0)), At(frame, 30, 24)));
    // The bottom border keeps its two pixels; below the button the clear colour shows.
    EXPECT_TRUE(Near(Bytes(ColorRGBAf(1, 0, 0)), At(frame, 30, 33)));
    EXPECT_TRUE(Near(Bytes(ColorRGBAf(1, 0, 0)), At(frame, 30, 34)));
    EXPECT_TRUE(Near(Bytes(kClear), At(frame, 30, 35)));
}

TEST_F(GUIStyleGL, HoverAndActiveLooksNeedABackgroundAndTheHoverFlag)
{
    GUIStyle style = BoxFontStyle();
    style.SetStyleState(0, ColorRGBAf(1, 0, 0, 1), Solid(ColorRGBAf(0, 0, 0, 1)));
    // Hover only changes the text colour: it is never drawn.
    style.SetStyleState(1, ColorRGBAf(0, 1, 0, 1), nullptr);
    style.SetStyleState(2, ColorRGBAf(1, 1, 1, 1), Solid(ColorRGBAf(1, 0, 1, 1)));
    const Rectf rect(0, 0, 30, 20);

    GUIState& state = BeginRepaint();
    style.Draw(state, rect, Content("A"), true, false, false, false);
    EndRepaint(state);
    std::vector<Texel> frame = Frame();
    EXPECT_TRUE(Near(Bytes(ColorRGBAf(1, 0, 0)), At(frame, 5, 8))) << "the normal text colour";
    EXPECT_TRUE(Near(Bytes(ColorRGBAf(0, 0, 0)), At(frame, 20, 8)));

    BeginRepaint();
    style.Draw(state, rect, Content("A"), true, true, false, false);
    EndRepaint(state);
    EXPECT_TRUE(Near(Bytes(ColorRGBAf(1, 0, 1)), At(Frame(), 20, 8))) << "pressed";

    // While another window is hovered this one shows neither look.
    state.m_EternalGUIState->m_AllowHover = false;
    BeginRepaint();
    style.Draw(state, rect, Content("A"), true, true, false, false);
    EndRepaint(state);
    EXPECT_TRUE(Near(Bytes(ColorRGBAf(0, 0, 0)), At(Frame(), 20, 8))) << "hover not allowed";
    state.m_EternalGUIState->m_AllowHover = true;
}

TEST_F(GUIStyleGL, ADisabledGUIDrawsAtHalfAlphaWithoutTheCaret)
{
    // The text is drawn over the caret: here it is transparent.
    GUIStyle style = BoxFontStyle();
    style.SetStyleState(0, ColorRGBAf(1, 1, 1, 0), Solid(ColorRGBAf(1, 1, 1, 1)));
    style.SetStyleState(3, ColorRGBAf(1, 1, 1, 0), Solid(ColorRGBAf(1, 1, 1, 1)));
    const ColorRGBAf red(1, 0, 0, 1);
    const Rectf rect(0, 0, 40, 20);
    for (const bool enabled : { true, false })
    {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        GUIState& state = BeginRepaint();
        state.m_OnGUIState.m_Enabled = enabled ? 1 : 0;
        style.DrawWithTextSelection(state, rect, Content("AA"), false, false, false, true, false, 1, 1, red, red);
        EndRepaint(state);
        state.m_OnGUIState.m_Enabled = 1;
        const std::vector<Texel> frame = Frame();
        // White over the blue clear colour, at half alpha when disabled.
        const ColorRGBAf background = enabled ? ColorRGBAf(1, 1, 1) : ColorRGBAf(0.5f, 0.5f, 1.0f);
        EXPECT_TRUE(Near(Bytes(background), At(frame, 30, 18)));
        // The caret before the second glyph, at x 10.
        EXPECT_TRUE(Near(Bytes(enabled ? red : background), At(frame, 10, 8)));
    }
}

TEST_F(GUIStyleGL, ACaretAtTheTextsEndOnTheRightEdgeMovesOnePixelLeft)
{
    GUIStyle style = BoxFontStyle();
    style.SetStyleState(3, ColorRGBAf(1, 1, 1, 0), Solid(ColorRGBAf(0, 0, 0, 1)));
    const ColorRGBAf red(1, 0, 0, 1);
    // "AA" fills the 20 pixels: its end lies on the right edge. The text is transparent.
    GUIState& state = BeginRepaint();
    style.DrawWithTextSelection(state, Rectf(0, 0, 20, 16), Content("AA"), false, false, false, true, false, 2, 2, red, red);
    style.DrawWithTextSelection(state, Rectf(0, 30, 30, 16), Content("AA"), false, false, false, true, false, 2, 2, red, red);
    EndRepaint(state);
    const std::vector<Texel> frame = Frame();
    EXPECT_TRUE(Near(Bytes(red), At(frame, 19, 8))) << "moved inside the edge";
    EXPECT_TRUE(Near(Bytes(kClear), At(frame, 20, 8)));
    EXPECT_TRUE(Near(Bytes(red), At(frame, 20, 38))) << "with room, at the text's end";
}

TEST_F(GUIStyleGL, ARectangleWhollyBelowTheVisibleAreaDrawsNothing)
{
    GUIStyle style = BoxFontStyle();
    style.SetStyleState(0, ColorRGBAf(1, 1, 1, 1), Solid(ColorRGBAf(1, 1, 1, 1)));
    GUIState& state = BeginRepaint();
    state.m_ClipState.Push(state.GetCurrentEvent(), Rectf(0, 0, 64, 20), Vector2f(0, 0), Vector2f(0, 0), false);
    device->GetFrameStats().BeginFrameStats();
    const int before = DrawCalls();
    style.Draw(state, Rectf(0, 25, 20, 10), Content("A"), false, false, false, false);
    EXPECT_EQ(before, DrawCalls()) << "below";
    // Only the vertical extent is tested: off to the side it is drawn (and masked).
    style.Draw(state, Rectf(100, 5, 20, 10), Content("A"), false, false, false, false);
    EXPECT_EQ(before + 2, DrawCalls()) << "beside";
    style.Draw(state, Rectf(0, 15, 20, 10), Content("A"), false, false, false, false);
    EXPECT_EQ(before + 4, DrawCalls()) << "partly inside";
    device->GetFrameStats().EndClientFrameStats();
    state.m_ClipState.Pop(state.GetCurrentEvent());
    EndRepaint(state);
    EXPECT_TRUE(Near(Bytes(ColorRGBAf(1, 1, 1)), At(Frame(), 5, 17)));
}

TEST_F(GUIStyleGL, AClipWithoutWidthMasksEverything)
{
    GUIStyle style = BoxFontStyle();
    Texture2D* white = Solid(ColorRGBAf(1, 1, 1, 1));
    style.SetStyleState(0, ColorRGBAf(1, 1, 1, 1), white);
    const Rectf clips[] = { Rectf(0, 0, 0, 64), Rectf(10, 10, 0, 40), Rectf(10, 10, 40, 0), Rectf(10, 10, 20, 20) };
    for (const Rectf& clip : clips)
    {
        SCOPED_TRACE(testing::Message() << clip.x << ", " << clip.y << ", " << clip.width << ", " << clip.height);
        const int expected = (int)(clip.width * clip.height);
        // Pushed as a clip, and set as the mask's rectangle alone under the screen clip.
        GUIState& state = BeginRepaint();
        state.m_ClipState.Push(state.GetCurrentEvent(), clip, Vector2f(0, 0), Vector2f(0, 0), false);
        style.Draw(state, Rectf(-20, -20, 100, 100), Content("A"), false, false, false, false);
        state.m_ClipState.Pop(state.GetCurrentEvent());
        EndRepaint(state);
        int drawn = 0;
        for (const Texel& texel : Frame())
            drawn += Near(texel, Bytes(kClear)) ? 0 : 1;
        EXPECT_EQ(expected, drawn) << "pushed";

        BeginRepaint();
        GUIStyle::SetGUIClipRect(clip);
        DrawGUITexture(Rectf(0, 0, 64, 64), white, ColorRGBA32(255, 255, 255, 255), GetGUIBlendMaterial());
        EndRepaint(state);
        drawn = 0;
        for (const Texel& texel : Frame())
            drawn += Near(texel, Bytes(kClear)) ? 0 : 1;
        EXPECT_EQ(expected, drawn) << "as the mask's rectangle";
    }
}

TEST_F(GUIStyleGL, TheMaskIsClearOnItsBorderAndTheMaterialsAndMaskAreMadeOnce)
{
    InitializeGUIClipTexture();
    Texture2D* mask = GUIStyle::GetClipTexture();
    ASSERT_NE(nullptr, mask);
    InitializeGUIClipTexture();
    EXPECT_EQ(mask, GUIStyle::GetClipTexture());
    ASSERT_EQ(16, mask->GetDataWidth());
    ASSERT_EQ(16, mask->GetDataHeight());
    EXPECT_EQ(kTexFormatAlpha8, mask->GetTextureFormat());
    const uint8_t* texels = mask->GetRawImageData();
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const bool border = x == 0 || y == 0 || x == 15 || y == 15;
            wrong += texels[y * 16 + x] != (border ? 0 : 255) ? 1 : 0;
        }
    EXPECT_EQ(0, wrong);
    // Bound for every shader, its coordinates generated in eye space through the clip matrix.
    const Tintcraft::TexEnv* binding = Tintcraft::g_GlobalProperties->GetTexEnv(Tintcraft::FastPropertyName("_GUIClipTexture"));
    ASSERT_NE(nullptr, binding);
    EXPECT_EQ(mask, binding->GetTexture());
    EXPECT_EQ(kTexGenEyeLinear, binding->GetTexGen());
    EXPECT_EQ(Tintcraft::FastPropertyName("_GUIClipTextureMatrix").index, binding->GetMatrixName());

    Korva::Material* blend = GetGUIBlendMaterial();
    Korva::Material* blit = GetGUIBlitMaterial();
    Korva::Material* text = GetGUITextMaterial();
    ASSERT_NE(nullptr, blend);
    ASSERT_NE(nullptr, blit);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(blend, GetGUIBlendMaterial());
    EXPECT_EQ(blit, GetGUIBlitMaterial());
    EXPECT_EQ(text, GetGUITextMaterial());
    EXPECT_NE(blend, blit);
    EXPECT_EQ(13, blend->GetHideFlags());
    EXPECT_EQ(mask, GUIStyle::GetClipTexture());
}

TEST_F(GUIStyleGL, TheClipRectangleMapsOntoTheMasksInterior)
{
    GUIStyle::SetGUIClipRect(Rectf(10, 20, 100, 50));
    EXPECT_TRUE(GUIStyle::GetGUIClipRect() == Rectf(10, 20, 100, 50));
    const Matrix4x4f& matrix = device->GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip);
    EXPECT_FLOAT_EQ(0.00875f, matrix.Get(0, 0));
    EXPECT_FLOAT_EQ(0.0175f, matrix.Get(1, 1));
    EXPECT_FLOAT_EQ(0.0f, matrix.Get(2, 2));
    EXPECT_FLOAT_EQ(-0.025f, matrix.Get(0, 3));
    EXPECT_FLOAT_EQ(-0.2875f, matrix.Get(1, 3));
    EXPECT_FLOAT_EQ(1.0f, matrix.Get(2, 3));
    EXPECT_FLOAT_EQ(0.0f, matrix.Get(0, 1));

    GUIStyle::SetGUIClipRect(Rectf(10, 20, 0, 50));
    EXPECT_TRUE(std::isinf(device->GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip).Get(0, 0)));
}

TEST_F(GUIStyleGL, ADynamicFontMeasuresTheCharactersThatFitAtTheStylesOwnSize)
{
    GUIStyle style;
    style.m_Font = PPtr<Font>(GUIStyle::GetBuiltinFont());
    ASSERT_NE(nullptr, (Font*)style.m_Font);
    ASSERT_TRUE(style.m_Font->IsDynamic());
    const UTF16String text("iiii");
    for (int size : { 0, 24, 40 })
    {
        SCOPED_TRACE(size);
        style.m_FontSize = size;
        // The glyphs are put into the atlas at the size they are measured at.
        EXPECT_EQ(4, style.GetNumCharactersThatFitWithinWidth(text, 1000.0f));
        const float advance = style.m_Font->GetCharacterWidth('i', size, 0);
        ASSERT_GT(advance, 0.0f);
        EXPECT_EQ(2, style.GetNumCharactersThatFitWithinWidth(text, advance * 2.5f));
    }
}
