// GUI elements drawn by the cameras' GUI layers on the OpenGL device, read back: the deeper of two
// textures on top, layers the camera culls out left out, cameras without an enabled GUI layer
// drawing none, a nine-sliced texture stretched with its corners kept, and a centred text whose
// pixels are its screen rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneFrameGLTestFixture.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIResourcesTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"

namespace
{
const ColorRGBAf kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const ColorRGBAf kRed(1.0f, 0.0f, 0.0f, 1.0f);
const ColorRGBAf kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const ColorRGBAf kBlue(0.0f, 0.0f, 1.0f, 1.0f);
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kGrey(0.5f, 0.5f, 0.5f, 1.0f);
// A grey texel (128) times the default tint doubled (2 x 128 / 255).
const ColorRGBAf kGreyDrawn(0.504f, 0.504f, 0.504f, 1.0f);

class GUIElementsGL : public SceneFrameGLTest
{
protected:
    void SetUp() override
    {
        SceneFrameGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        m_Resources.Load(false);
    }

    void TearDown() override
    {
        if (!m_Skipped)
            m_Resources.Unload();
        SceneFrameGLTest::TearDown();
    }

    // A camera over the whole window clearing to black, with a GUI layer when asked.
    Camera* MakeGUICamera(bool withLayer = true, bool layerEnabled = true)
    {
        Korva::GameObject* gameObject = MakeGameObject("Camera", Vector3f::zero);
        Camera* camera = Make<Camera>(kCameraClassID);
        camera->Reset();
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(kBlack);
        gameObject->AddComponentInternal(camera);
        if (withLayer)
        {
            GUILayer* layer = Make<GUILayer>(kGUILayerClassID);
            layer->Reset();
            layer->SetEnabled(layerEnabled);
            gameObject->AddComponentInternal(layer);
        }
        gameObject->Activate();
        return camera;
    }

    template<class T>
    T* MakeElement(const Vector3f& position, const Vector3f& scale, int layer = 0)
    {
        Korva::GameObject* gameObject = MakeGameObject("Element", position);
        gameObject->GetComponentT<Transform>()->SetLocalScale(scale);
        T* element = Make<T>(T::GetClassIDStatic());
        element->Reset();
        gameObject->AddComponentInternal(element);
        gameObject->SetLayer(layer);
        gameObject->Activate();
        return element;
    }

    // Point-sampled; colour(x, y) with y counted from the bottom row.
    template<class Colour>
    Texture2D* MakeTexture(int width, int height, Colour colour)
    {
        Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
        texture->Reset();
        EXPECT_TRUE(GUIResourcesTest::FillPointSampledTexture(*texture, width, height, colour));
        return texture;
    }

    // A texture element of one colour over the whole view at the depth (its colour shows the
    // texture as it is).
    GUITexture* MakeFullScreen(const ColorRGBAf& colour, float depth, int layer = 0)
    {
        GUITexture* element = MakeElement<GUITexture>(Vector3f(0.5f, 0.5f, depth), Vector3f(1.0f, 1.0f, 1.0f), layer);
        element->SetTexture(MakeTexture(2, 2, [&](int, int) { return colour; }));
        return element;
    }

    void RenderFrame()
    {
        device->BeginFrame();
        GetRenderManager().RenderCameras();
        device->EndFrame();
    }

    GUIResourcesFile m_Resources;
};
}

TEST_F(GUIElementsGL, TheDeeperElementIsDrawnOnTop)
{
    MakeGUICamera();
    // Made in the opposite order of their depths, so that the drawing order is the depth's.
    MakeFullScreen(kGreen, 2.0f);
    GUITexture* red = MakeFullScreen(kRed, 1.0f);
    RenderFrame();
    ExpectPixel(32, 32, 0.0f, 1.0f, 0.0f, 1.0f, "green at depth 2 over red at 1");
    red->GetGameObjectPtr()->GetComponentT<Transform>()->SetLocalPosition(Vector3f(0.5f, 0.5f, 3.0f));
    RenderFrame();
    ExpectPixel(32, 32, 1.0f, 0.0f, 0.0f, 1.0f, "red moved to depth 3");
}

TEST_F(GUIElementsGL, OnlyTheLayersTheCameraCullsInAreDrawn)
{
    Camera* camera = MakeGUICamera();
    MakeFullScreen(kBlue, 0.0f, 2);
    RenderFrame();
    ExpectPixel(32, 32, 0.0f, 0.0f, 1.0f, 1.0f, "layer 2 is drawn with the camera's default mask");
    camera->SetCullingMask(~(1u << 2));
    RenderFrame();
    ExpectPixel(32, 32, 0.0f, 0.0f, 0.0f, 1.0f, "culled out");
}

TEST_F(GUIElementsGL, ACameraWithoutAnEnabledGUILayerDrawsNoElement)
{
    MakeFullScreen(kWhite, 0.0f);
    const struct { const char* name; bool withLayer, enabled; float expected; } rows[] = {
        { "an enabled GUI layer", true, true, 1.0f },
        { "a disabled GUI layer", true, false, 0.0f },
        { "no GUI layer", false, false, 0.0f },
    };
    for (const auto& row : rows)
    {
        Camera* camera = MakeGUICamera(row.withLayer, row.enabled);
        RenderFrame();
        ExpectPixel(32, 32, row.expected, row.expected, row.expected, 1.0f, row.name);
        camera->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    }
}

// An 8 x 8 texture with 2-pixel borders, red, green, blue and white in its corners (bottom left,
// bottom right, top left, top right), grey elsewhere, stretched to 24 x 24 at (20, 20).
TEST_F(GUIElementsGL, ANineSlicedTextureStretchedThreefoldKeepsItsCorners)
{
    MakeGUICamera();
    GUITexture* element = MakeElement<GUITexture>(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
    element->SetTexture(MakeTexture(8, 8, [](int x, int y) {
        const bool left = x < 2, right = x >= 6, bottom = y < 2, top = y >= 6;
        if (bottom && left)
            return kRed;
        if (bottom && right)
            return kGreen;
        if (top && left)
            return kBlue;
        if (top && right)
            return kWhite;
        return kGrey;
    }));
    element->SetPixelInset(Rectf(20.0f, 20.0f, 24.0f, 24.0f));
    element->SetLeftBorder(2);
    element->SetRightBorder(2);
    element->SetTopBorder(2);
    element->SetBottomBorder(2);
    RenderFrame();
    const struct { const char* name; int x, y; ColorRGBAf expected; } rows[] = {
        { "bottom left corner", 20, 20, kRed },
        { "bottom left corner's inner pixel", 21, 21, kRed },
        { "past the bottom left corner", 22, 22, kGreyDrawn },
        { "bottom right corner", 43, 20, kGreen },
        { "bottom right corner's inner pixel", 42, 21, kGreen },
        { "past the bottom right corner", 41, 21, kGreyDrawn },
        { "top left corner", 20, 43, kBlue },
        { "top right corner", 43, 43, kWhite },
        { "top right corner's inner pixel", 42, 42, kWhite },
        { "the stretched middle", 32, 32, kGreyDrawn },
        { "outside", 19, 32, kBlack },
        { "outside, above", 32, 44, kBlack },
    };
    for (const auto& row : rows)
        ExpectPixel(row.x, row.y, row.expected.r, row.expected.g, row.expected.b, 1.0f, row.name);
}

// A static font whose 'A' fills its 10-pixel advance from the pen to a line of 16 pixels, drawn
// white: "AA", centred at the middle of the 64 x 64 view, covers exactly its 20 x 16 block.
TEST_F(GUIElementsGL, ACentredPixelCorrectTextCoversItsScreenRectangle)
{
    MakeGUICamera();
    Texture2D* atlas = MakeTexture(4, 4, [](int, int) { return kWhite; });
    Font* font = Make<Font>(kFontClassID);
    font->Reset();
    GUIResourcesTest::SetBoxGlyphs(*font, 16.0f, { { 'A', 10.0f } });
    std::string shaderText;
    ASSERT_TRUE(ReadSourceTreeFile("Runtime/Misc/BuiltinShaders/Font.shader", shaderText));
    Shader* shader = MakeShaderObject();
    shader->SetScript(KorvaStr(shaderText.c_str()));
    Korva::Material* material = Korva::Material::CreateMaterial(*shader, 0);
    material->SetTexture(Tintcraft::FastPropertyName("_MainTex"), atlas);

    GUIText* text = MakeElement<GUIText>(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    text->SetText(KorvaStr("AA"));
    text->SetFont(PPtr<Font>(font));
    text->SetMaterial(material);
    text->SetAnchor(4);
    text->SetAlignment(1);
    RenderFrame();

    std::vector<uint8_t> frame((size_t)kSize * kSize * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, kSize, kSize, frame.data()));
    int left = kSize, right = -1, bottom = kSize, top = -1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (frame[((size_t)y * kSize + x) * 4] > 128)
            {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                bottom = std::min(bottom, y);
                top = std::max(top, y + 1);
            }
    EXPECT_NEAR((left + right) * 0.5f, 32.0f, 1.0f);
    EXPECT_NEAR((bottom + top) * 0.5f, 32.0f, 1.0f);
    const Rectf rect = text->GetScreenRect(Rectf(0.0f, 0.0f, (float)kSize, (float)kSize));
    EXPECT_EQ((std::vector<float> { rect.x, rect.y, rect.width, rect.height }), (std::vector<float> { (float)left, (float)bottom, (float)(right - left), (float)(top - bottom) }));
    ExpectPixel(left + 1, bottom + 1, 1.0f, 1.0f, 1.0f, 1.0f, "inside the block");
}
