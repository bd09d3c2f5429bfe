// GUI textures and the free DrawGUITexture on a recording device that keeps the chunks drawn:
// the rectangle from the Transform and the inset, edge snapping, the vertex and index tables of
// both paths, colours, the "_MainTex" scale over textures the device enlarged, the null texture
// message, textures without data, and the stored form.
#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLayers/GUIElementsTestSupport.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
using GUIElementsTest::kCameraRect;
// Draws GUI textures into recorded chunks and compares vertices, indices, colours and texture
// scales with values worked out by hand. The fixture makes an element, gives it a texture and
// collects what RenderGUIElement submits; the free DrawGUITexture goes through the same ChunksOf.
// Vertex 0 is the corner with u 0 and v 0 in both paths, but y grows upward for the component and
// downward for the free function, so that corner is at y in the one and at y + height in the
// other.
const ColorRGBA32 kOwnColour(128, 128, 128, 128);

class GUITextureTest : public GUIElementsFixture
{
protected:
    // With the default size of 16 a texel is 1 / 16, which a float holds exactly, so coordinates
    // can be compared without a tolerance.
    GUITexture* MakeTextured(const Vector3f& position, const Vector3f& scale, int textureWidth = 16, int textureHeight = 16)
    {
        GUITexture* element = MakeElement<GUITexture>("Texture", position, scale);
        element->SetTexture(MakeTexture(textureWidth, textureHeight));
        return element;
    }

    // A draw that is refused or left out gives an empty vector, which the tests for nothing drawn
    // rely on.
    std::vector<EffectChunkVBO::Chunk> Render(GUITexture& element)
    {
        return ChunksOf([&] { element.RenderGUIElement(kCameraRect); });
    }

    // x, y, u, v of a vertex.
    static std::vector<float> Corner(const CameraSpaceVertex& vertex) { return { vertex.x, vertex.y, vertex.u, vertex.v }; }

    // A missing sheet or property comes back as -1 in all four parts. No expected scale equals
    // that, so the comparison fails instead of the test crashing.
    static Vector4f MainTexScale(const Tintcraft::PropertySheet* sheet)
    {
        const Tintcraft::PropertySheet::TextureProperty* property =
            sheet != nullptr ? const_cast<Tintcraft::PropertySheet*>(sheet)->GetTextureProperty(Tintcraft::FastPropertyName("_MainTex")) : nullptr;
        return property != nullptr && property->scaleOffsetValue != nullptr ? *property->scaleOffsetValue : Vector4f(-1, -1, -1, -1);
    }
};
}

// The camera is 640 x 480. In the second row the zero scale shrinks the Transform's part to the
// centre, 320, 240, and the inset alone gives the size: 320 - 32 = 288 and 240 - 32 = 208. In the
// third, left is (0.25 - 0.25) * 640 + 10 and right is 10 + 5 + 0.5 * 640 = 335, hence the width
// of 325.
TEST_F(GUITextureTest, TheTransformPlacesTheRectangleInUnitsOfTheCameraAndTheInsetInPixels)
{
    const struct { const char* name; Vector3f position, scale; Rectf inset, expected; } rows[] = {
        { "centred, the whole view", Vector3f(0.5f, 0.5f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f), Rectf(0, 0, 0, 0), Rectf(0, 0, 640, 480) },
        { "no scale, an inset around the centre", Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), Rectf(-32, -32, 64, 64), Rectf(288, 208, 64, 64) },
        { "a quarter at the lower left, moved", Vector3f(0.25f, 0.25f, 3.0f), Vector3f(0.5f, 0.5f, 1.0f), Rectf(10, 20, 5, 0), Rectf(10, 20, 325, 240) },
    };
    for (const auto& row : rows)
    {
        GUITexture* element = MakeTextured(row.position, row.scale);
        element->SetPixelInset(row.inset);
        const Rectf box = element->GetScreenRect(kCameraRect);
        EXPECT_EQ((std::vector<float> { box.x, box.y, box.width, box.height }), (std::vector<float> { row.expected.x, row.expected.y, row.expected.width, row.expected.height })) << row.name;
        const std::vector<EffectChunkVBO::Chunk> drawn = Render(*element);
        ASSERT_EQ(drawn.size(), 1u) << row.name;
        // Vertices 0 and 15 are opposite corners of the grid, so together they fix the whole
        // rectangle and the direction of the texture.
        EXPECT_EQ(Corner(drawn[0].vertices[0]), (std::vector<float> { row.expected.x, row.expected.y, 0.0f, 0.0f })) << row.name;
        EXPECT_EQ(Corner(drawn[0].vertices[15]), (std::vector<float> { row.expected.x + row.expected.width, row.expected.y + row.expected.height, 1.0f, 1.0f })) << row.name;
    }
}

// The component has no borders here and still makes 16 vertices: its inner rows and columns fall
// onto the outer ones, and the cells between them have no area.
TEST_F(GUITextureTest, TheComponentAlwaysDrawsNineSlicesTheFreeFunctionOneQuadWithoutBorders)
{
    GUITexture* element = MakeTextured(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    const std::vector<EffectChunkVBO::Chunk> component = Render(*element);
    ASSERT_EQ(component.size(), 1u);
    EXPECT_EQ(component[0].channelMask, 13u) << "position, colour and the first texture coordinate";
    EXPECT_EQ(component[0].mode, DynamicVBO::kDrawIndexedTriangles);
    EXPECT_EQ(component[0].vertices.size(), 16u);
    ASSERT_EQ(component[0].indices.size(), 54u);
    // Cells row by row, each (v, v + 4, v + 1) and (v + 1, v + 4, v + 5).
    EXPECT_EQ(std::vector<uint16_t>(component[0].indices.begin(), component[0].indices.begin() + 12), (std::vector<uint16_t> { 0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6 }));
    // In a grid four vertices wide the last cell starts at vertex 10, with 10 + 4 = 14 and 10 + 5
    // = 15 in the row above.
    EXPECT_EQ(std::vector<uint16_t>(component[0].indices.end() - 6, component[0].indices.end()), (std::vector<uint16_t> { 10, 14, 11, 11, 14, 15 }));

    Texture2D* texture = MakeTexture(16, 16);
    const std::vector<EffectChunkVBO::Chunk> free = ChunksOf([&] { DrawGUITexture(Rectf(10, 20, 100, 50), texture, kOwnColour, nullptr); });
    ASSERT_EQ(free.size(), 1u);
    ASSERT_EQ(free[0].vertices.size(), 4u);
    // The same two triangles as in a grid cell, with a row step of 2 instead of 4: (v, v + 2, v +
    // 1) and (v + 1, v + 2, v + 3).
    EXPECT_EQ(free[0].indices, (std::vector<uint16_t> { 0, 2, 1, 1, 2, 3 }));
    // y grows downward in this pixel space: the texture's bottom row (v 0) is at y + height.
    EXPECT_EQ(Corner(free[0].vertices[0]), (std::vector<float> { 10, 70, 0, 0 }));
    EXPECT_EQ(Corner(free[0].vertices[1]), (std::vector<float> { 110, 70, 1, 0 }));
    EXPECT_EQ(Corner(free[0].vertices[2]), (std::vector<float> { 10, 20, 0, 1 }));
    EXPECT_EQ(Corner(free[0].vertices[3]), (std::vector<float> { 110, 20, 1, 1 }));
    EXPECT_EQ(free[0].vertices[0].color, kOwnColour);
}

TEST_F(GUITextureTest, BordersCutTheTextureAtTheirPixelsInBothPaths)
{
    // Left 2, right 4, top 6, bottom 8 pixels of a 16 x 32 texture.
    GUITexture* element = MakeTextured(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), 16, 32);
    // Position and scale are zero, so the inset alone is the rectangle. Its far edges, 150.5 and
    // 160.6, are snapped before the borders are taken off.
    element->SetPixelInset(Rectf(100.0f, 100.0f, 50.5f, 60.6f));
    element->SetLeftBorder(2);
    element->SetRightBorder(4);
    element->SetTopBorder(6);
    element->SetBottomBorder(8);
    const std::vector<EffectChunkVBO::Chunk> component = Render(*element);
    ASSERT_EQ(component.size(), 1u);
    const std::vector<CameraSpaceVertex>& grid = component[0].vertices;
    // Columns at 100, 102, 147 and 151 (150.5 rounded); rows at 100, 108, 155 (161 - 6) and 161.
    EXPECT_EQ(Corner(grid[5]), (std::vector<float> { 102, 108, 2.0f / 16, 8.0f / 32 }));
    EXPECT_EQ(Corner(grid[10]), (std::vector<float> { 147, 155, 1 - 4.0f / 16, 1 - 6.0f / 32 }));

    Texture2D* texture = MakeTexture(16, 32);
    // The four numbers are left, right, top and bottom. The source is the right half of the
    // texture, yet a border of 2 is still 2 / 16 of the whole width, so the first inner column is
    // at u 0.5 + 0.125 = 0.625.
    const std::vector<EffectChunkVBO::Chunk> free = ChunksOf([&] { DrawGUITexture(Rectf(100, 100, 50, 60), texture, Rectf(0.5f, 0.0f, 0.5f, 1.0f), 2, 4, 6, 8, kOwnColour, nullptr); });
    ASSERT_EQ(free.size(), 1u);
    ASSERT_EQ(free[0].vertices.size(), 16u);
    EXPECT_EQ(free[0].indices.size(), 54u);
    // From the bottom edge up, the bottom border first; the source starts half way across.
    EXPECT_EQ(Corner(free[0].vertices[5]), (std::vector<float> { 102, 152, 0.5f + 2.0f / 16, 8.0f / 32 }));
    // One step in from the far corner: x is 150 - 4 = 146, and y is 100 + 6 = 106, as the top
    // border lies at the small y in this path.
    EXPECT_EQ(Corner(free[0].vertices[10]), (std::vector<float> { 146, 106, 1 - 4.0f / 16, 1 - 6.0f / 32 }));
}

TEST_F(GUITextureTest, EdgesSnapHalfUp)
{
    Texture2D* texture = MakeTexture(4, 4);
    // Snapping works as floor(x + 0.5), and the negative rows tell it from other roundings: -0.5
    // goes up to 0, where rounding away from zero would give -1, and -0.6 + 0.5 = -0.1 goes down
    // to -1, where cutting off the fraction would give 0.
    const struct { float x, expected; } rows[] = { { 10.4f, 10.0f }, { 10.5f, 11.0f }, { -0.5f, 0.0f }, { -0.6f, -1.0f } };
    for (const auto& row : rows)
    {
        const std::vector<EffectChunkVBO::Chunk> drawn = ChunksOf([&] { DrawGUITexture(Rectf(row.x, row.x, 20, 20), texture, kOwnColour, nullptr); });
        ASSERT_EQ(drawn.size(), 1u) << row.x;
        EXPECT_EQ(drawn[0].vertices[0].x, row.expected) << row.x;
        // Vertex 2 holds the edge at the rectangle's y in the free path; for the component below
        // it is vertex 0.
        EXPECT_EQ(drawn[0].vertices[2].y, row.expected) << row.x;

        GUITexture* element = MakeTextured(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
        element->SetPixelInset(Rectf(row.x, row.x, 20, 20));
        const std::vector<EffectChunkVBO::Chunk> component = Render(*element);
        ASSERT_EQ(component.size(), 1u) << row.x;
        EXPECT_EQ(component[0].vertices[0].x, row.expected) << row.x;
        EXPECT_EQ(component[0].vertices[0].y, row.expected) << row.x;
    }
}

TEST_F(GUITextureTest, ColoursAreClampedAndRoundedIntoBytes)
{
    GUITexture* element = MakeTextured(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    // 2 and -1 are held to 255 and 0, and 0.5 * 255 = 127.5 goes up to 128. This happens in the
    // vertex bytes alone.
    element->SetColor(ColorRGBAf(2.0f, -1.0f, 0.5f, 1.0f));
    const std::vector<EffectChunkVBO::Chunk> drawn = Render(*element);
    ASSERT_EQ(drawn.size(), 1u);
    for (const CameraSpaceVertex& vertex : drawn[0].vertices)
        EXPECT_EQ(vertex.color, ColorRGBA32(255, 0, 128, 255));
    EXPECT_EQ(element->GetColor(), ColorRGBAf(2.0f, -1.0f, 0.5f, 1.0f)) << "kept as set";
}

// The device refuses a 100 x 60 texture and stores it as 128 x 64: the main texture is scaled to
// the part the data fills, in the component's sheet and in the free function's material.
TEST_F(GUITextureTest, ATextureTheDeviceEnlargedIsScaledToItsData)
{
    // Set before the texture is made, as the enlarged size is already asserted right after
    // MakeTexture.
    GetGraphicsCaps().npot = 0;
    Texture2D* texture = MakeTexture(100, 60);
    ASSERT_EQ(texture->GetGLWidth(), 128);
    ASSERT_EQ(texture->GetGLHeight(), 64);
    // 100 / 128 = 0.78125 and 60 / 64 = 0.9375, each times the texture's own UV scale.
    const Vector4f expected(100.0f / 128.0f * texture->GetUVScaleX(), 60.0f / 64.0f * texture->GetUVScaleY(), 0.0f, 0.0f);
    GUITexture* element = MakeElement<GUITexture>("Enlarged", Vector3f(0.5f, 0.5f, 0.0f));
    element->SetTexture(texture);
    EXPECT_EQ(MainTexScale(element->GetSheet()), expected);
    // The chunks are not looked at; the draw is run for the scale it leaves in the GUI material.
    ChunksOf([&] { DrawGUITexture(Rectf(0, 0, 10, 10), texture, kOwnColour, nullptr); });
    EXPECT_EQ(MainTexScale(GetGUI2DMaterial()->GetProperties()), expected);

    // Once such sizes are allowed the texture is drawn whole.
    GetGraphicsCaps().npot = 2;
    Texture2D* allowed = MakeTexture(100, 60);
    // The same element takes the second texture, so the scale of the first must not survive in the
    // rebuilt sheet.
    element->SetTexture(allowed);
    EXPECT_EQ(MainTexScale(element->GetSheet()), Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
}

TEST_F(GUITextureTest, ANullTextureIsLoggedByTheFreeFunctionOnlyAndTexturesWithoutDataDrawNothing)
{
    TestLogCapture log;
    EXPECT_TRUE(ChunksOf([&] { DrawGUITexture(Rectf(0, 0, 10, 10), nullptr, kOwnColour, nullptr); }).empty());
    EXPECT_EQ(log.Count("DrawGUITexture: texture is null"), 1);

    GUITexture* element = MakeElement<GUITexture>("Untextured", Vector3f(0.5f, 0.5f, 0.0f));
    EXPECT_TRUE(Render(*element).empty());

    // No data: no texel size, so no coordinates.
    Texture2D* empty = Make<Texture2D>(kTexture2DClassID);
    empty->Reset();
    element->SetTexture(empty);
    EXPECT_TRUE(Render(*element).empty());
    EXPECT_TRUE(ChunksOf([&] { DrawGUITexture(Rectf(0, 0, 10, 10), empty, Rectf(0, 0, 1, 1), 1, 1, 1, 1, kOwnColour, nullptr); }).empty());
    // One line in all, from the null texture given to the free function. Neither the untextured
    // element nor the texture without data adds another.
    EXPECT_EQ(log.GetLines().size(), 1u) << testing::PrintToString(log.GetLines());
}

TEST_F(GUITextureTest, ARefusedChunkDrawsNothing)
{
    GUITexture* element = MakeTextured(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    // A refused chunk gives no memory for vertices, so the component has to stop before it writes
    // or submits anything.
    effects.chunks.refuse = true;
    EXPECT_TRUE(Render(*element).empty());
    effects.chunks.refuse = false;
}

TEST_F(GUITextureTest, StoredFieldsAndResetDefaults)
{
    GUITexture* element = MakeElement<GUITexture>("Stored", Vector3f(0.0f, 0.0f, 0.0f));
    // Names, order, types and sizes make up the stored form, and this comparison catches a change
    // to any of them. A colour and a Rectf are four floats each, hence 16 bytes.
    EXPECT_EQ(StoredFields(*element, 2), (std::vector<std::string> { "m_Texture PPtr<Texture> 8 strong", "m_Color ColorRGBA 16 strong", "m_PixelInset Rectf 16",
                                              "m_LeftBorder int 4", "m_RightBorder int 4", "m_TopBorder int 4", "m_BottomBorder int 4" }));
    // The values checked below are moved off their defaults first; otherwise the test would pass
    // even if Reset did nothing.
    element->SetTexture(MakeTexture(4, 4));
    element->SetColor(ColorRGBAf(1, 1, 1, 1));
    element->SetLeftBorder(3);
    element->SetPixelInset(Rectf(1, 2, 3, 4));
    element->Reset();
    EXPECT_EQ(element->GetColor(), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(element->GetLeftBorder(), 0);
    EXPECT_EQ(element->GetPixelInset().width, 0.0f);
    EXPECT_NE(element->GetTexture(), nullptr) << "the texture is kept";
}
