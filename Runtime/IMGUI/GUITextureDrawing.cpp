// The free DrawGUITexture and what GUI textures share with it: the built-in GUI texture shader and
// material, "_MainTex" over textures the device enlarged, edge snapping and the index tables.
// Vertices are written straight into the device's dynamic vertex buffer.
#include "Runtime/IMGUI/GUITextureDrawing.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraSpaceEffect.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char kGUITextureShaderName[] = "Internal-GUITexture.shader";

// Held by instance ID: a shader or material destroyed behind our back is looked up again.
PPtr<Shader> gGUI2DShader;
PPtr<Korva::Material> gGUI2DMaterial;
Tintcraft::FastPropertyName gMainTexName;

// A power of two has a single bit set, so clearing the lowest bit leaves nothing: 64 & 63 is 0,
// while 100 & 99 is 96. Zero passes too, so a size of 0 is never taken for an odd size.
bool IsPowerOfTwo(int value)
{
    return (value & (value - 1)) == 0;
}

// The data width over the device's width at the same mip level, 1 when that width is none.
float DataToDeviceRatio(int dataSize, int deviceSize, int shift)
{
    const int device = deviceSize >> shift;
    // Both sizes are shifted alike, so the ratio compares one mip level: 100 over 128 at shift 1
    // is 50 / 64 = 0.78125. A shift that leaves the device no width would divide by zero, hence
    // the 1. The casts come before the division, which would otherwise truncate to 0.
    return device > 0 ? (float)(dataSize >> shift) / (float)device : 1.0f;
}
}

void InitializeGUIShaders()
{
    // Done ahead of the early return, so the name is ready even when the shader cannot be found.
    if (!gMainTexName.IsValid())
        gMainTexName.Init("_MainTex");
    Shader* shader = gGUI2DShader;
    if (shader != nullptr && (Korva::Material*)gGUI2DMaterial != nullptr)
        return;
    if (shader == nullptr)
    {
        BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr();
        // On failure the held references stay as they were and the next call looks again;
        // DrawGUITexture calls this on each draw.
        shader = builtins != nullptr ? static_cast<Shader*>(builtins->GetResource(kShaderClassID, kGUITextureShaderName)) : nullptr;
        if (shader == nullptr)
            return;
        gGUI2DShader = shader;
    }
    // Reached when the material is gone, and also when only the shader had to be looked up again,
    // so that the material belongs to the shader now held.
    gGUI2DMaterial = Korva::Material::CreateMaterial(*shader, kGUIMaterialHideFlags);
}

Shader* GetGUI2DShader()
{
    // Does no lookup of its own: null until InitializeGUIShaders has succeeded.
    return gGUI2DShader;
}

Korva::Material* GetGUI2DMaterial()
{
    return gGUI2DMaterial;
}

void ForgetGUIShaders()
{
    gGUI2DShader = PPtr<Shader>();
    gGUI2DMaterial = PPtr<Korva::Material>();
}

// The size passed in only decides the power of two test; the ratio uses the texture's own data
// size. outScale is written only when the result is true, so callers set their fallback
// beforehand.
bool GetGUITextureNPOTScale(const Texture& texture, int dataWidth, int dataHeight, Vector2f& outScale)
{
    if (IsPowerOfTwo(dataWidth) && IsPowerOfTwo(dataHeight))
        return false;
    if (texture.GetDimension() != kTexDim2D || Texture2D::IsNPOTTextureAllowed(texture.HasMipMap()))
        return false;
    // With mip maps the sizes are compared at the level the master texture limit selects; without
    // them there is only level 0. Data of 100 x 50 in a device texture of 128 x 64 with a UV scale
    // of 1 gives (0.78125, 0.78125).
    const int shift = texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    outScale.x = DataToDeviceRatio(texture.GetDataWidth(), texture.GetGLWidth(), shift) * texture.GetUVScaleX();
    outScale.y = DataToDeviceRatio(texture.GetDataHeight(), texture.GetGLHeight(), shift) * texture.GetUVScaleY();
    return true;
}

void HandleGUITextureProps(Tintcraft::PropertySheet* sheet, Texture* texture)
{
    if (sheet == nullptr)
        return;
    // Repeated here because a caller may fill a sheet without having gone through
    // InitializeGUIShaders.
    if (!gMainTexName.IsValid())
        gMainTexName.Init("_MainTex");
    // A null texture is still set, which replaces the one drawn before; only the scale below is
    // then left alone.
    sheet->SetTexture(gMainTexName, texture);
    Tintcraft::PropertySheet::TextureProperty* property = sheet->GetTextureProperty(gMainTexName);
    if (texture == nullptr || property == nullptr || property->scaleOffsetValue == nullptr)
        return;
    // The plain UV scale is the fallback that stays when GetGUITextureNPOTScale returns false.
    Vector2f scale(texture->GetUVScaleX(), texture->GetUVScaleY());
    if (GetGUITextureNPOTScale(*texture, texture->GetDataWidth(), texture->GetDataHeight(), scale))
        property->texEnv->OverrideTextureInfo(texture->GetUnscaledTextureID(), scale.x, scale.y);
    *property->scaleOffsetValue = Vector4f(scale.x, scale.y, 0.0f, 0.0f);
}

float SnapGUITextureEdge(float value)
{
    // Halves go up on both sides of zero, unlike std::round, which moves them away from it. A span
    // from -0.5 to 0.5 becomes 0 to 1 and stays one pixel wide; std::round would make it -1 to 1.
    return std::floor(value + 0.5f);
}

bool CalculateGUITextureEdges(const Rectf& rect, const Texture& texture, GUITextureEdges& edges)
{
    // Guards the two divisions below; edges is left unwritten on this path.
    if (texture.GetDataWidth() <= 0 || texture.GetDataHeight() <= 0)
        return false;
    edges.texelWidth = 1.0f / (float)texture.GetDataWidth();
    edges.texelHeight = 1.0f / (float)texture.GetDataHeight();
    edges.x0 = SnapGUITextureEdge(rect.x);
    // The far edge is snapped from the sum rather than by rounding the width, so touching
    // rectangles share an edge. With x 10.4 and width 5.3 the edges are 10 and 16, and a neighbour
    // starting at 15.7 starts at 16 as well.
    edges.x1 = SnapGUITextureEdge(rect.x + rect.width);
    edges.y0 = SnapGUITextureEdge(rect.y);
    edges.y1 = SnapGUITextureEdge(rect.y + rect.height);
    return true;
}

void WriteGUITextureQuadIndices(uint16_t* indices)
{
    // Both triangles share the diagonal 1-2 and wind the same way, given the vertex order
    // DrawGUITexture writes: bottom left, bottom right, top left, top right.
    const uint16_t quad[6] = { 0, 2, 1, 1, 2, 3 };
    for (int i = 0; i < 6; ++i)
        indices[i] = quad[i];
}

void WriteGUITextureNineSliceIndices(uint16_t* indices)
{
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            // The lower left corner of the cell. Rows advance by 4 because three cells need four
            // vertices: the middle cell has v = 5 and gives 5, 9, 6, 6, 9, 10, the quad's pattern
            // and winding. The last cell starts at 10 and reaches vertex 15.
            const uint16_t v = (uint16_t)(row * 4 + column);
            const uint16_t cell[6] = { v, (uint16_t)(v + 4), (uint16_t)(v + 1), (uint16_t)(v + 1), (uint16_t)(v + 4), (uint16_t)(v + 5) };
            for (int i = 0; i < 6; ++i)
                *indices++ = cell[i];
        }
    }
}

void FillGUITextureGrid(CameraSpaceVertex* vertices, const float rowY[4], const float rowV[4], const float columnX[4], const float columnU[4], const ColorRGBA32& color)
{
    // Row by row, as WriteGUITextureNineSliceIndices expects: row 2, column 1 lands in vertex 9.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            vertices[row * 4 + column] = MakeCameraSpaceVertex(columnX[column], rowY[row], 0.0f, color, columnU[column], rowV[row]);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
    const ColorRGBA32& color, Korva::Material* material)
{
    InitializeGUIShaders();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    GUITextureEdges edges;
    if (!CalculateGUITextureEdges(screenRect, *texture, edges))
        return;
    // Still null when the caller gave no material and the built-in shader is not available; the
    // draw is then dropped silently.
    Korva::Material* drawn = material != nullptr ? material : GetGUI2DMaterial();
    if (drawn == nullptr)
        return;

    const float x0 = edges.x0, x1 = edges.x1, y0 = edges.y0, y1 = edges.y1;
    const float s0 = sourceRect.x;
    const float s1 = sourceRect.x + sourceRect.width;
    const float t0 = sourceRect.y;
    const float t1 = sourceRect.y + sourceRect.height;
    // One border is enough for the full grid; the slices of the absent borders just have no width
    // or height.
    const bool bordered = leftBorder != 0 || rightBorder != 0 || topBorder != 0 || bottomBorder != 0;
    const unsigned int vertexCount = bordered ? 16 : 4;
    const unsigned int indexCount = bordered ? 54 : 6;

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    CameraSpaceVertex* vertices = nullptr;
    uint16_t* indices = nullptr;
    // The chunk is taken only after the checks above, so no early return leaves one open. Its
    // counts must match what is written below and what ReleaseChunk is told.
    if (!vbo.GetChunk(kCameraSpaceChannelMask, vertexCount, indexCount, DynamicVBO::kDrawIndexedTriangles, reinterpret_cast<void**>(&vertices), reinterpret_cast<void**>(&indices)))
        return;
    // The pixel space grows downward: the source's bottom edge t0 goes to the bottom edge y1.
    if (!bordered)
    {
        vertices[0] = MakeCameraSpaceVertex(x0, y1, 0.0f, color, s0, t0);
        vertices[1] = MakeCameraSpaceVertex(x1, y1, 0.0f, color, s1, t0);
        vertices[2] = MakeCameraSpaceVertex(x0, y0, 0.0f, color, s0, t1);
        vertices[3] = MakeCameraSpaceVertex(x1, y0, 0.0f, color, s1, t1);
        WriteGUITextureQuadIndices(indices);
    }
    else
    {
        // Borders count screen pixels in positions and texels in texture coordinates, which keeps
        // the corners unstretched. With y0 = 10, y1 = 60, top 4 and bottom 6 the rows lie at 60,
        // 54, 14 and 10; over a texture 50 texels high, drawn whole, they read 0, 0.12, 0.92 and
        // 1.
        const float rowY[4] = { y1, y1 - (float)bottomBorder, y0 + (float)topBorder, y0 };
        const float rowV[4] = { t0, t0 + edges.texelHeight * (float)bottomBorder, t1 - edges.texelHeight * (float)topBorder, t1 };
        const float columnX[4] = { x0, x0 + (float)leftBorder, x1 - (float)rightBorder, x1 };
        const float columnU[4] = { s0, s0 + edges.texelWidth * (float)leftBorder, s1 - edges.texelWidth * (float)rightBorder, s1 };
        FillGUITextureGrid(vertices, rowY, rowV, columnX, columnU, color);
        WriteGUITextureNineSliceIndices(indices);
    }
    // Writing has to end before the chunk is submitted; the same vertices then serve every pass.
    vbo.ReleaseChunk(vertexCount, indexCount);

    // Changing the sheet drops the passes the material has recorded.
    HandleGUITextureProps(drawn->GetWritableProperties(), texture);
    const int passCount = drawn->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
        if (const ChannelAssigns* channels = drawn->SetPass(pass, 0, false))
            SubmitCameraSpaceChunk(*channels);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder, const ColorRGBA32& color,
    Korva::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder, bottomBorder, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const ColorRGBA32& color, Korva::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, color, material);
}
