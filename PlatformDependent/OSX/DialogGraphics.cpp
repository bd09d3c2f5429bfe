// The start-up dialog's own device: direct (no render thread), drawing flat quads and, through a
// GUI state of the dialog's own, text and the game skin's controls.
#include "PlatformDependent/OSX/DialogGraphics.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "PlatformDependent/Linux/GraphicsContextGL.h"
#include "PlatformDependent/Linux/WindowServices.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool gDialogGraphics = false;

const float kDialogFontSize = 11.0f;
const float kToggleMarkSize = 14.0f;
const ColorRGBAf kDialogText(0.0f, 0.0f, 0.0f, 1.0f);
const ColorRGBAf kDialogSelectedText(1.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kDialogButtonText(0.9f, 0.9f, 0.9f, 1.0f);
const ColorRGBAf kDialogButtonHoverText(1.0f, 1.0f, 1.0f, 1.0f);
enum { kStateNormal, kStateHover, kStateActive, kStateFocused, kStateOnNormal, kStateOnHover, kStateOnActive, kStateOnFocused };
enum { kTextClippingClip = 1 };

// The GUI of the dialog's frames: a state and a repaint event of its own, so the player's GUI
// state is left as it was, and the styles over the built-in font and the game skin's textures.
struct DialogGUI
{
    GUIState state;
    ObjectGUIState objectState;
    InputEvent event;
    GUIStyle label;
    GUIStyle selectedCell;
    GUIStyle button;
    GUIStyle toggle;
    // Built-in objects already loaded before the dialog's device: they stay when it goes.
    std::vector<int> loadedBefore;
    // Whether the dialog filled the built-in table, which the engine's graphics start fills.
    bool filledTable = false;
    // False without the built-in font: the resources file is missing or broken, and the lookup
    // said so once; the dialog then draws its flat look only.
    bool drawsGUI = false;
    bool inFrame = false;
};
DialogGUI* gDialogGUI = nullptr;
// False once a GUI material's pass changed the device's states.
bool gFlatStates = false;
float gMouseX = -1.0f;
float gMouseY = -1.0f;

// Null (logged by the lookup) when the built-in resources lack it; the control then draws no
// background.
Texture2D* SkinTexture(const char* name)
{
    BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr();
    return builtins != nullptr ? static_cast<Texture2D*>(builtins->GetResource(kTexture2DClassID, name)) : nullptr;
}

void SetOffset(RectOffset& offset, int left, int right, int top, int bottom)
{
    offset.m_Left = left;
    offset.m_Right = right;
    offset.m_Top = top;
    offset.m_Bottom = bottom;
}

void InitTextStyle(GUIStyle& style, Font* font, const ColorRGBAf& colour)
{
    for (int state = 0; state < GUIStyle::kStateCount; ++state)
        style.SetStyleState(state, colour, nullptr);
    style.m_Font = PPtr<Font>(font);
    style.m_FontSize = (int)kDialogFontSize;
    style.m_Alignment = kTextAnchorMiddleLeft;
    style.m_WordWrap = false;
    style.m_RichText = false;
    style.m_TextClipping = kTextClippingClip;
    SetOffset(style.m_Padding, 3, 3, 0, 0);
}

void InitStyles(DialogGUI& gui, Font* font)
{
    InitTextStyle(gui.label, font, kDialogText);
    InitTextStyle(gui.selectedCell, font, kDialogSelectedText);

    GUIStyle& button = gui.button;
    InitTextStyle(button, font, kDialogButtonText);
    button.SetStyleState(kStateNormal, kDialogButtonText, SkinTexture("GameSkin/button.png"));
    button.SetStyleState(kStateHover, kDialogButtonHoverText, SkinTexture("GameSkin/button hover.png"));
    button.SetStyleState(kStateActive, kDialogButtonText, SkinTexture("GameSkin/button active.png"));
    SetOffset(button.m_Border, 6, 6, 6, 4);
    SetOffset(button.m_Padding, 6, 6, 3, 3);
    button.m_Alignment = kTextAnchorMiddleCenter;

    GUIStyle& toggle = gui.toggle;
    toggle.SetStyleState(kStateNormal, kDialogText, SkinTexture("GameSkin/toggle.png"));
    toggle.SetStyleState(kStateHover, kDialogText, SkinTexture("GameSkin/toggle hover.png"));
    toggle.SetStyleState(kStateActive, kDialogText, SkinTexture("GameSkin/toggle active.png"));
    toggle.SetStyleState(kStateOnNormal, kDialogText, SkinTexture("GameSkin/toggle on.png"));
    toggle.SetStyleState(kStateOnHover, kDialogText, SkinTexture("GameSkin/toggle on hover.png"));
    toggle.SetStyleState(kStateOnActive, kDialogText, SkinTexture("GameSkin/toggle on active.png"));
}

bool IsLoaded(int instanceID)
{
    return instanceID != 0 && Object::IDToPointerNoThreadCheck(instanceID) != nullptr;
}

void StartDialogGUI()
{
    DialogGUI* gui = KORVA_NEW(DialogGUI, kMemManager)();
    if (BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr())
    {
        if (!BuiltinResourceManager::AreResourcesInitialized())
        {
            BuiltinResourceManager::InitializeAllResources();
            gui->filledTable = true;
        }
        for (const BuiltinResourceManager::Resource& row : builtins->GetResources())
            if (IsLoaded(row.instanceID))
                gui->loadedBefore.push_back(row.instanceID);
    }
    // The dialog's own choice of font: a default font set by scripts or tests does not apply.
    if (Font* font = GUIStyle::GetBuiltinFont())
    {
        InitStyles(*gui, font);
        gui->drawsGUI = true;
    }
    gDialogGUI = gui;
}

// What the GUI made or loaded on the dialog's device goes before the device: the text layouts,
// the GUI materials and clip mask, and the built-in shaders, font and textures, which load again
// on the player's device when first asked for.
void StopDialogGUI()
{
    DialogGUI* gui = gDialogGUI;
    if (gui == nullptr)
        return;
    gDialogGUI = nullptr;
    TextMeshGenerator2::Flush();
    DestroyGUIClipTextureAndMaterials();
    if (Korva::Material* material = GetGUI2DMaterial())
        DestroySingleObject(material);
    ForgetGUIShaders();
    if (BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr())
    {
        std::vector<int> loaded;
        for (const BuiltinResourceManager::Resource& row : builtins->GetResources())
            if (IsLoaded(row.instanceID) && std::find(gui->loadedBefore.begin(), gui->loadedBefore.end(), row.instanceID) == gui->loadedBefore.end())
                loaded.push_back(row.instanceID);
        // Unloaded, not destroyed: the file may load them again.
        for (int instanceID : loaded)
            UnloadObject(Object::IDToPointerNoThreadCheck(instanceID));
        if (gui->filledTable)
        {
            // Left as the engine's graphics start expects to find it: not yet filled.
            BuiltinResourceManager::StaticDestroy();
            BuiltinResourceManager::StaticInitialize();
        }
    }
    // The runtime default shader holds programs of this device.
    Shader::UnloadDefaultTintcraftShader();
    KORVA_DELETE(gui, kMemManager);
}

void ApplyWindowProjection(GfxDevice& device, const CGRect& frame)
{
    device.SetViewport(0, 0, (int)frame.size.x, (int)frame.size.y);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, frame.size.x, frame.size.y, 0.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

// For a GUI control: the flat states are to be set again before the next flat rectangle.
DialogGUI* FrameGUI()
{
    if (!HasDialogGraphics() || gDialogGUI == nullptr || !gDialogGUI->inFrame || !gDialogGUI->drawsGUI)
        return nullptr;
    gFlatStates = false;
    return gDialogGUI;
}

void SetContentText(GUIContent& content, const std::string& utf8)
{
    UTF8ToUTF16String(utf8.c_str(), content.m_Text);
}

void SetFlatStates(GfxDevice& device)
{
    GfxBlendState blend;
    memset(&blend, 0, sizeof(blend));
    blend.srcBlend = blend.srcBlendAlpha = 1;
    blend.renderTargetWriteMask = 15;
    device.SetBlendState(device.CreateBlendState(blend), 0.0f);
    GfxDepthState depth;
    memset(&depth, 0, sizeof(depth));
    device.SetDepthState(device.CreateDepthState(depth));
    GfxRasterState raster;
    memset(&raster, 0, sizeof(raster));
    device.SetRasterState(device.CreateRasterState(raster));
    GfxStencilState stencil;
    memset(&stencil, 0, sizeof(stencil));
    stencil.readMask = stencil.writeMask = 255;
    stencil.stencilFuncFront = stencil.stencilFuncBack = 8;
    device.SetStencilState(device.CreateStencilState(stencil), 0);
    device.SetFFLighting(false, false, kColorMatDisabled);
    device.DisableFog();
    device.DisableScissor();
    // No program or texture of a GUI material stays bound for the fixed-function quads.
    device.UnbindObjects();
    gFlatStates = true;
}
}

bool BeginDialogGraphics()
{
    if (gDialogGraphics)
        return true;
    // Made and used on this thread only: the player's own device may want a render thread.
    const GfxThreadingMode forced = g_ForcedGfxThreadingMode;
    g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
    const bool made = InitializeGfxDevice();
    g_ForcedGfxThreadingMode = forced;
    // A failed creation may still have made contexts: they go too.
    gDialogGraphics = true;
    if (!made)
    {
        printf_console("The configuration dialog has no graphics device; it is shown undrawn\n");
        EndDialogGraphics();
        return false;
    }
    StartDialogGUI();
    return true;
}

void EndDialogGraphics()
{
    if (!gDialogGraphics)
        return;
    gDialogGraphics = false;
    if (IsGfxDevice())
    {
        StopDialogGUI();
        GetGfxDevice().FinishRendering();
    }
    DestroyGfxDevice();
    DestroyMainContextGL();
    CleanupMasterContext();
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}

bool HasDialogGraphics()
{
    return gDialogGraphics && IsGfxDevice();
}

void ReleaseDialogWindow(NSWindow& window)
{
    const GraphicsContextHandle main = GetMainGraphicsContext();
    if (gDialogGraphics && main.IsValid() && main.object->context != nullptr && main.object->context->view == window.GetSDLWindow())
        CGLSetView(main.object->context, nullptr);
}

bool BeginDialogFrame(NSWindow& window)
{
    if (!HasDialogGraphics())
        return false;
    const GraphicsContextHandle main = GetMainGraphicsContext();
    if (!main.IsValid() || CGLSetView(main.object->context, window.GetSDLWindow()) != kCGLNoError)
        return false;
    const CGRect frame = window.contentRect();
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, (int)frame.size.x, (int)frame.size.y);
    SetFlatStates(device);
    const float background[4] = { DialogColours::kBackground.r, DialogColours::kBackground.g, DialogColours::kBackground.b, 1.0f };
    device.Clear(1 | 2 | 4, background, 1.0f, 0);
    if (DialogGUI* gui = gDialogGUI)
    {
        if (gui->inFrame)
            EndDialogFrame();
        // A repaint with the mouse where it is: the dialog takes its clicks itself, so a control
        // draws as hovered but never as held.
        gui->event = InputEvent();
        gui->event.type = InputEvent::kRepaint;
        gui->event.mousePosition = Vector2f(gMouseX, gMouseY);
        gui->state.Internal_SetManagedEvent(&gui->event);
        gui->state.m_ClipState.BeginOnGUI(gui->event);
        gui->state.BeginOnGUI(gui->objectState);
        gui->inFrame = true;
    }
    // After the clip, which counts in the screen manager's size rather than the window's.
    ApplyWindowProjection(device, frame);
    return true;
}

void SetDialogMousePosition(float x, float y)
{
    gMouseX = x;
    gMouseY = y;
}

void EndDialogFrame()
{
    DialogGUI* gui = gDialogGUI;
    if (gui == nullptr || !gui->inFrame)
        return;
    gui->state.EndOnGUI();
    gui->state.m_ClipState.EndOnGUI(gui->event);
    gui->inFrame = false;
}

void DrawDialogText(const Rectf& rect, const std::string& utf8, DialogTextKind kind)
{
    DialogGUI* gui = FrameGUI();
    if (gui == nullptr || utf8.empty())
        return;
    GUIContent content;
    SetContentText(content, utf8);
    IMGUI::GUILabel(gui->state, rect, content, kind == kDialogSelectedCell ? gui->selectedCell : gui->label);
}

void DrawDialogButton(const Rectf& rect, const std::string& title)
{
    DialogGUI* gui = FrameGUI();
    if (gui == nullptr)
        return;
    GUIContent content;
    SetContentText(content, title);
    IMGUI::GUIButton(gui->state, rect, content, gui->button);
}

void DrawDialogToggle(const Rectf& rect, const std::string& title, bool on)
{
    DialogGUI* gui = FrameGUI();
    if (gui == nullptr)
        return;
    const GUIContent none;
    IMGUI::GUIToggle(gui->state, DialogLayout::ToggleMark(rect), on, none, gui->toggle);
    const Rectf mark = DialogLayout::ToggleMark(rect);
    const float titleX = mark.x + mark.width + 2.0f;
    DrawDialogText(Rectf(titleX, rect.y, rect.x + rect.width - titleX, rect.height), title, kDialogLabel);
}

Rectf DialogLayout::ToggleMark(const Rectf& control)
{
    return Rectf(control.x + 2.0f, control.y + (control.height - kToggleMarkSize) * 0.5f, kToggleMarkSize, kToggleMarkSize);
}

void FillDialogRect(const Rectf& rect, const DialogColour& colour)
{
    if (!HasDialogGraphics() || rect.width <= 0.0f || rect.height <= 0.0f)
        return;
    GfxDevice& device = GetGfxDevice();
    if (!gFlatStates)
        SetFlatStates(device);
    device.ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = { { rect.x, rect.y }, { rect.x + rect.width, rect.y }, { rect.x + rect.width, rect.y + rect.height }, { rect.x, rect.y + rect.height } };
    for (const auto& corner : corners)
    {
        device.ImmediateColor(colour.r, colour.g, colour.b, 1.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

void FrameDialogRect(const Rectf& rect, const DialogColour& colour)
{
    FillDialogRect(Rectf(rect.x, rect.y, rect.width, 1.0f), colour);
    FillDialogRect(Rectf(rect.x, rect.y + rect.height - 1.0f, rect.width, 1.0f), colour);
    FillDialogRect(Rectf(rect.x, rect.y, 1.0f, rect.height), colour);
    FillDialogRect(Rectf(rect.x + rect.width - 1.0f, rect.y, 1.0f, rect.height), colour);
}

void PresentDialogFrame()
{
    EndDialogFrame();
    if (HasDialogGraphics())
        PresentContextGL(GetMainGraphicsContext());
}
