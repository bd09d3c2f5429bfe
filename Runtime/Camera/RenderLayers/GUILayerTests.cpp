// The GUI layer on a recording device: its set of elements (changes wait for the next drawing),
// drawing by depth for the layers the camera culls in, the hit test (depth, instance ID, the
// "Ignore Raycast" layer, the viewport, the edges) and layers without a camera or elements that
// are gone.
#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderLayers/GUIElementsTestSupport.h"

namespace
{
class GUILayerTest : public GUIElementsFixture
{
protected:
    // A full-window texture element at the depth, on the layer.
    GUITexture* MakeFullScreen(const char* name, float depth, int layer = 0)
    {
        GUITexture* element = MakeElement<GUITexture>(name, Vector3f(0.5f, 0.5f, depth), Vector3f(1.0f, 1.0f, 1.0f), layer);
        element->SetTexture(MakeTexture(4, 4));
        return element;
    }

    // The one-chunk-per-pass draws of the layer, each as the x of its first vertex.
    std::vector<float> DrawnLefts(Camera& camera)
    {
        std::vector<float> lefts;
        for (const EffectChunkVBO::Chunk& chunk : ChunksOf([&] { camera.DoRenderGUILayer(); }))
            lefts.push_back(chunk.vertices.empty() ? -1.0f : chunk.vertices[0].x);
        return lefts;
    }

    GUIElement* HitAt(Camera& camera, float x, float y) { return LayerOf(camera)->HitTest(Vector2f(x, y)); }
};
}

TEST_F(GUILayerTest, GreaterDepthIsDrawnLaterAndWinsTheHitTest)
{
    Camera* camera = MakeGUICamera();
    // Told apart by their left edges: 10 and 20 pixels in.
    GUITexture* deeper = MakeFullScreen("Deeper", 2.0f);
    deeper->SetPixelInset(Rectf(20.0f, 0.0f, 0.0f, 0.0f));
    GUITexture* nearer = MakeFullScreen("Nearer", 1.0f);
    nearer->SetPixelInset(Rectf(10.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(DrawnLefts(*camera), (std::vector<float> { 10.0f, 20.0f }));
    EXPECT_EQ(HitAt(*camera, 320.0f, 240.0f), deeper);
}

TEST_F(GUILayerTest, AtEqualDepthTheLowerInstanceIDWins)
{
    Camera* camera = MakeGUICamera();
    GUITexture* first = MakeFullScreen("First", 1.0f);
    GUITexture* second = MakeFullScreen("Second", 1.0f);
    // Instance IDs made at run time count down.
    GUITexture* lower = first->GetInstanceID() < second->GetInstanceID() ? first : second;
    camera->DoRenderGUILayer();
    EXPECT_EQ(HitAt(*camera, 320.0f, 240.0f), lower);
}

TEST_F(GUILayerTest, IgnoreRaycastElementsAreDrawnButNeverHit)
{
    Camera* camera = MakeGUICamera();
    GUITexture* ignored = MakeFullScreen("Ignored", 5.0f, 2);
    GUITexture* below = MakeFullScreen("Below", 1.0f, 0);
    EXPECT_EQ(DrawnLefts(*camera).size(), 2u) << "the culling mask holds layer 2";
    EXPECT_EQ(HitAt(*camera, 320.0f, 240.0f), below);
    below->SetEnabled(false);
    camera->DoRenderGUILayer();
    EXPECT_EQ(HitAt(*camera, 320.0f, 240.0f), nullptr) << ignored->GetName();

    // A layer the camera culls out is neither drawn nor hit.
    below->SetEnabled(true);
    camera->SetCullingMask(~(1u << 0));
    EXPECT_EQ(DrawnLefts(*camera).size(), 1u);
    EXPECT_EQ(HitAt(*camera, 320.0f, 240.0f), nullptr);
}

TEST_F(GUILayerTest, PointsOutsideTheViewportHitNothing)
{
    Camera* camera = MakeGUICamera();
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    GUITexture* element = MakeFullScreen("Element", 0.0f);
    element->SetPixelInset(Rectf(-1000.0f, -1000.0f, 2000.0f, 2000.0f));
    camera->DoRenderGUILayer();
    const struct { const char* name; float x, y; bool hit; } rows[] = {
        { "inside", 100.0f, 100.0f, true },
        { "right of the viewport", 330.0f, 100.0f, false },
        { "on its right edge", 320.0f, 100.0f, false },
        { "left of it", -1.0f, 100.0f, false },
        { "below it", 100.0f, -0.5f, false },
        { "on its top edge", 100.0f, 480.0f, false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(HitAt(*camera, row.x, row.y) == element, row.hit) << row.name;
}

TEST_F(GUILayerTest, ChangesToTheSetWaitForTheNextDrawing)
{
    Camera* camera = MakeGUICamera();
    camera->DoRenderGUILayer();
    GUITexture* element = MakeFullScreen("Late", 0.0f);
    EXPECT_EQ(HitAt(*camera, 320.0f, 240.0f), nullptr) << "enabled during the frame";
    camera->DoRenderGUILayer();
    EXPECT_EQ(HitAt(*camera, 320.0f, 240.0f), element);
    element->SetEnabled(false);
    EXPECT_EQ(HitAt(*camera, 320.0f, 240.0f), element) << "disabled during the frame";
    camera->DoRenderGUILayer();
    EXPECT_EQ(HitAt(*camera, 320.0f, 240.0f), nullptr);
}

TEST_F(GUILayerTest, LeftAndBottomEdgesAreInsideRightAndTopEdgesOutside)
{
    GUITexture* element = MakeElement<GUITexture>("Box", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    element->SetPixelInset(Rectf(100.0f, 50.0f, 200.0f, 100.0f));
    const Rectf cameraRect(0.0f, 0.0f, 640.0f, 480.0f);
    const struct { const char* name; float x, y; bool inside; } rows[] = {
        { "bottom left corner", 100.0f, 50.0f, true },
        { "just inside the top right", 299.9f, 149.9f, true },
        { "right edge", 300.0f, 100.0f, false },
        { "top edge", 200.0f, 150.0f, false },
        { "left of the left edge", 99.9f, 100.0f, false },
        { "below the bottom edge", 200.0f, 49.9f, false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(element->HitTest(Vector2f(row.x, row.y), cameraRect), row.inside) << row.name;
}

TEST_F(GUILayerTest, ACameraWithoutAnEnabledGUILayerDrawsNoElement)
{
    MakeFullScreen("Element", 0.0f);
    const struct { const char* name; bool withLayer, enabled; size_t drawn; } rows[] = {
        { "no GUI layer", false, false, 0 },
        { "a disabled GUI layer", true, false, 0 },
        { "an enabled GUI layer", true, true, 1 },
    };
    for (const auto& row : rows)
    {
        Camera* camera = MakeGUICamera(row.withLayer, row.enabled);
        EXPECT_EQ(DrawnLefts(*camera).size(), row.drawn) << row.name;
        camera->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    }
}

TEST_F(GUILayerTest, ALayerWithoutACameraDrawsNothingAndHitsNothing)
{
    MakeFullScreen("Element", 0.0f);
    Korva::GameObject* gameObject = MakeGameObject("No camera");
    GUILayer* layer = Make<GUILayer>(kGUILayerClassID);
    layer->Reset();
    gameObject->AddComponentInternal(layer);
    EXPECT_TRUE(ChunksOf([&] { layer->RenderGUILayer(); }).empty());
    EXPECT_EQ(layer->HitTest(Vector2f(320.0f, 240.0f)), nullptr);
}

// Elements leave the set when they go; a reference left behind by one destroyed behind its back
// is stepped over by the hit test and by the drawing.
TEST_F(GUILayerTest, AnElementThatNoLongerResolvesIsSkipped)
{
    Camera* camera = MakeGUICamera();
    GUITexture* gone = MakeFullScreen("Gone", 5.0f);
    GUITexture* kept = MakeFullScreen("Kept", 1.0f);
    camera->DoRenderGUILayer();
    const PPtr<GUIElement> stale(gone);
    DestroySingleObject(gone);
    ASSERT_EQ(GUILayer::ms_GUIElements->size(), 2u);
    EXPECT_EQ(HitAt(*camera, 320.0f, 240.0f), kept);
    GUILayer::ms_GUIElements->add_delayed(stale);
    EXPECT_EQ(DrawnLefts(*camera).size(), 1u);
    ASSERT_EQ(GUILayer::ms_GUIElements->size(), 2u) << "the stale reference is in the set drawn";
    EXPECT_EQ(HitAt(*camera, 320.0f, 240.0f), kept);
}
