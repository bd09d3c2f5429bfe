// GUITexture: its stored settings, the shader property sheet kept for its texture, its pixel
// rectangle from the Transform and the inset, and its nine-slice drawing in the camera's pixels.
#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/CameraSpaceEffect.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/TexEnv.h"

// Turns one texture into a screen rectangle of sixteen vertices and draws it with the GUI shader.
// SetTexture, SetColor and AwakeFromLoad build the property sheet with the texture and its scale.
// RenderGUIElement rebuilds the sheet when the texture's size or base level differs from the kept
// values, sets a pixel matrix and passes the rectangle of CalculateDrawBox on to DrawGUITexture.
// The kept size has to be stored before BuildSheet runs, because the scale is worked out from it.
PROFILER_INFORMATION(gRenderGUITexture, "GUITexture.Render", kProfilerRender);

namespace
{
// The master texture limit drops top mip levels, so it matters just to a texture with mips. For
// one without, the answer stays 0 and a changed limit causes no rebuild of the sheet.
int BaseLevelOf(const Texture& texture)
{
    return texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
}
}

GUITexture::GUITexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Color(0.5f, 0.5f, 0.5f, 0.5f)
    , m_PixelInset(0.0f, 0.0f, 0.0f, 0.0f)
    , m_LeftBorder(0)
    , m_RightBorder(0)
    , m_TopBorder(0)
    , m_BottomBorder(0)
    , m_Sheet(nullptr)
    , m_SheetTexWidth(0)
    , m_SheetTexHeight(0)
    , m_SheetTexBaseLevel(Texture::GetMasterTextureLimit())
{
}

GUITexture::~GUITexture()
{
    if (m_Sheet != nullptr)
        m_Sheet->Release();
}

void GUITexture::InitializeClass()
{
}

void GUITexture::CleanupClass()
{
    // Counterpart of InitializeGUIShaders, which BuildSheet calls on demand.
    ForgetGUIShaders();
}

// None of the fields set here goes into the sheet, so it needs no rebuild.
void GUITexture::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_PixelInset = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void GUITexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading writes m_Texture through Transfer, past SetTexture, so the sheet is made here. A
    // newly constructed element still keeps a size of 0 x 0; the first RenderGUIElement sees the
    // difference and builds again with the real size.
    BuildSheet();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture;
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = texture;
    if (texture != nullptr)
    {
        // Stored ahead of BuildSheet, which hands this size to GetGUITextureNPOTScale.
        m_SheetTexWidth = texture->GetDataWidth();
        m_SheetTexHeight = texture->GetDataHeight();
        m_SheetTexBaseLevel = BaseLevelOf(*texture);
    }
    else
        m_SheetTexBaseLevel = Texture::GetMasterTextureLimit();
    BuildSheet();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    BuildSheet();
}

void GUITexture::BuildSheet()
{
    InitializeGUIShaders();
    Texture* texture = m_Texture;
    Shader* shader = GetGUI2DShader();
    // A texture without data is never drawn: it gets no sheet.
    if (texture == nullptr || shader == nullptr || texture->GetDataWidth() <= 0 || texture->GetDataHeight() <= 0)
        return;
    // From here the old sheet is given up: m_Sheet takes the new pointer even if it is null, and
    // DrawGUITexture then draws nothing.
    if (m_Sheet != nullptr)
        m_Sheet->Release();
    m_Sheet = shader->MakeProperties();
    if (m_Sheet == nullptr)
        return;
    const Tintcraft::FastPropertyName mainTex("_MainTex");
    m_Sheet->SetTexture(mainTex, texture);
    Tintcraft::PropertySheet::TextureProperty* property = m_Sheet->GetTextureProperty(mainTex);
    if (property == nullptr || property->scaleOffsetValue == nullptr)
        return;
    // Scale 1 draws the whole texture. A 100 x 60 one that the device stores as 128 x 64 gets 100
    // / 128 and 60 / 64, times its own UV scale, so the part beyond its data is left out.
    Vector2f scale(1.0f, 1.0f);
    if (GetGUITextureNPOTScale(*texture, m_SheetTexWidth, m_SheetTexHeight, scale))
        property->texEnv->OverrideTextureInfo(texture->GetUnscaledTextureID(), scale.x, scale.y);
    *property->scaleOffsetValue = Vector4f(scale.x, scale.y, 0.0f, 0.0f);
}

Rectf GUITexture::CalculateDrawBox(const Rectf& cameraRect) const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    // Without a Transform the position counts as zero and the scale as one, which centres a
    // camera-sized box on the lower left corner.
    const Transform* transform = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f::one;
    const Rectf& inset = m_PixelInset;
    // The position is the centre and the scale the full size, as fractions of the camera. At 640
    // pixels wide, position 0.25, scale 0.5, inset x 10 and inset width 5 give left 0 + 10 and
    // right 10 + 5 + 320 = 335, so a width of 325.
    const float left = (position.x - 0.5f * scale.x) * cameraRect.width + inset.x;
    const float bottom = (position.y - 0.5f * scale.y) * cameraRect.height + inset.y;
    const float right = inset.x + inset.width + (position.x + 0.5f * scale.x) * cameraRect.width;
    const float top = inset.y + inset.height + (position.y + 0.5f * scale.y) * cameraRect.height;
    return Rectf(left, bottom, right - left, top - bottom);
}

Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    return CalculateDrawBox(cameraRect);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = m_Texture;
    if (texture == nullptr)
        return;
    // A changed master texture limit, for one, changes the base level the sheet was made for.
    const int baseLevel = BaseLevelOf(*texture);
    if (texture->GetDataWidth() != m_SheetTexWidth || texture->GetDataHeight() != m_SheetTexHeight || baseLevel != m_SheetTexBaseLevel)
    {
        m_SheetTexWidth = texture->GetDataWidth();
        m_SheetTexHeight = texture->GetDataHeight();
        m_SheetTexBaseLevel = baseLevel;
        BuildSheet();
    }
    const DeviceMVPMatricesState savedMatrices;
    // The pixel space starts at 0, 0 whatever the camera rectangle's origin, which matches
    // CalculateDrawBox: it uses just the width and height.
    LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), GetGfxDevice(), true, false);
    DrawGUITexture(CalculateDrawBox(cameraRect));
}

void GUITexture::DrawGUITexture(const Rectf& rect)
{
    PROFILER_AUTO(gRenderGUITexture, this);
    Texture* texture = m_Texture;
    Shader* shader = GetGUI2DShader();
    Tintcraft::IntShader* runtimeShader = shader != nullptr ? shader->GetShader() : nullptr;
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    if (texture == nullptr || runtimeShader == nullptr || m_Sheet == nullptr || subShader >= runtimeShader->GetSubShaderCount())
        return;
    GUITextureEdges edges;
    if (!CalculateGUITextureEdges(rect, *texture, edges))
        return;

    const ColorRGBA32 color = ColorRGBAfToBytes(m_Color);
    const float x0 = edges.x0, x1 = edges.x1, y0 = edges.y0, y1 = edges.y1;
    const float left = (float)m_LeftBorder;
    const float right = (float)m_RightBorder;
    const float top = (float)m_TopBorder;
    const float bottom = (float)m_BottomBorder;
    // y grows upward here: the texture's bottom row is at y0. The inner rows are whole pixels.
    const float rowY[4] = { y0, (float)(int)(y0 + bottom), (float)(int)(y1 - top), y1 };
    // Borders are texture pixels drawn one to one: a bottom border of 8 on a texture 32 high puts
    // the row 8 pixels above y0 and at v 8 / 32 = 0.25.
    const float rowV[4] = { 0.0f, edges.texelHeight * bottom, 1.0f - edges.texelHeight * top, 1.0f };
    const float columnX[4] = { x0, x0 + left, x1 - right, x1 };
    const float columnU[4] = { 0.0f, edges.texelWidth * left, 1.0f - edges.texelWidth * right, 1.0f };

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    CameraSpaceVertex* vertices = nullptr;
    uint16_t* indices = nullptr;
    // A 4 x 4 grid of corners has nine cells of two triangles: 9 * 6 = 54 indices. After a refusal
    // there is no memory to fill, so the method must stop here.
    if (!vbo.GetChunk(kCameraSpaceChannelMask, 16, 54, DynamicVBO::kDrawIndexedTriangles, reinterpret_cast<void**>(&vertices), reinterpret_cast<void**>(&indices)))
        return;
    FillGUITextureGrid(vertices, rowY, rowV, columnX, columnU, color);
    WriteGUITextureNineSliceIndices(indices);
    vbo.ReleaseChunk(16, 54);

    const int passCount = runtimeShader->GetSubShader(subShader).GetValidPassCount();
    // The chunk is filled once and submitted again for each pass; a pass for which SetPass gives
    // no channels is left out.
    for (int pass = 0; pass < passCount; ++pass)
        if (const ChannelAssigns* channels = shader->SetPass(subShader, pass, 0, m_Sheet))
            SubmitCameraSpaceChunk(*channels, this);
}

IMPLEMENT_CLASS(GUITexture)
IMPLEMENT_OBJECT_SERIALIZE(GUITexture)

IMPLEMENT_REGISTER_CLASS(GUITexture, &GUITexture::InitializeClass, nullptr, &GUITexture::CleanupClass)
