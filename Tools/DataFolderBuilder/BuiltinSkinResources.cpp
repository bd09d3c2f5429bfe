// The objects of the built-in skin's rows: the GameSkin textures (rounded panels of an edge and a
// fill colour, a light mark on the "on" looks), the "GUISkin" script asset and the skin itself in
// the stored form of a script object whose fields are the GUISkin class's, in its order.
#include "Tools/DataFolderBuilder/BuiltinSkinResources.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptFieldValueLayouts.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/DataFolderBuilder/BuiltinResourceRows.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/StoredScriptObjects.h"

namespace
{
const char kSkinRow[] = "GameSkin/GameSkin.guiskin";
const char kSkinScriptRow[] = "GUISkin";
// The skin's own row, kSkinRow, begins with this prefix too, so IsBuiltinSkinResource needs no
// separate test for it.
const char kSkinTexturePrefix[] = "GameSkin/";
const int kPanelSize = 16;

// One texture of the skin: its row, the panel's edge and fill colours, and whether it carries the
// mark of a switched-on look.
struct PanelLook
{
    // Used three ways: to find the row in the built-in table, as the name of the texture, and as
    // the key by which SkinBuilder::Panel finds that texture again.
    const char* row;
    ColorRGBA32 edge;
    ColorRGBA32 fill;
    bool marked;
};

// The row strings must equal those in the built-in table and in FillSkin to the letter, spaces
// included. A panel added here is written to the file, but shows in the skin only once a style in
// FillSkin names it.
const PanelLook kPanels[] = {
    { "GameSkin/box.png", { 40, 40, 40, 230 }, { 70, 70, 70, 200 }, false },
    { "GameSkin/button.png", { 30, 30, 30, 255 }, { 96, 96, 96, 255 }, false },
    { "GameSkin/button hover.png", { 30, 30, 30, 255 }, { 120, 120, 120, 255 }, false },
    { "GameSkin/button active.png", { 20, 20, 20, 255 }, { 64, 64, 64, 255 }, false },
    { "GameSkin/button on.png", { 30, 30, 30, 255 }, { 80, 96, 128, 255 }, false },
    { "GameSkin/button on hover.png", { 30, 30, 30, 255 }, { 100, 120, 156, 255 }, false },
    { "GameSkin/toggle.png", { 30, 30, 30, 255 }, { 90, 90, 90, 255 }, false },
    { "GameSkin/toggle hover.png", { 30, 30, 30, 255 }, { 116, 116, 116, 255 }, false },
    { "GameSkin/toggle active.png", { 20, 20, 20, 255 }, { 64, 64, 64, 255 }, false },
    { "GameSkin/toggle on.png", { 30, 30, 30, 255 }, { 90, 90, 90, 255 }, true },
    { "GameSkin/toggle on hover.png", { 30, 30, 30, 255 }, { 116, 116, 116, 255 }, true },
    { "GameSkin/toggle on active.png", { 20, 20, 20, 255 }, { 64, 64, 64, 255 }, true },
    { "GameSkin/textfield.png", { 24, 24, 24, 255 }, { 44, 44, 44, 255 }, false },
    { "GameSkin/textfield hover.png", { 24, 24, 24, 255 }, { 56, 56, 56, 255 }, false },
    { "GameSkin/textfield on.png", { 90, 110, 150, 255 }, { 48, 48, 48, 255 }, false },
    { "GameSkin/window.png", { 20, 20, 20, 240 }, { 60, 60, 60, 230 }, false },
    { "GameSkin/window on.png", { 20, 20, 20, 250 }, { 72, 72, 72, 240 }, false },
    { "GameSkin/horizontalslider.png", { 24, 24, 24, 255 }, { 40, 40, 40, 255 }, false },
    { "GameSkin/verticalslider.png", { 24, 24, 24, 255 }, { 40, 40, 40, 255 }, false },
    { "GameSkin/slider thumb.png", { 30, 30, 30, 255 }, { 150, 150, 150, 255 }, false },
    { "GameSkin/slidert humb hover.png", { 30, 30, 30, 255 }, { 176, 176, 176, 255 }, false },
    { "GameSkin/slider thumb active.png", { 20, 20, 20, 255 }, { 120, 120, 120, 255 }, false },
    { "GameSkin/horizontal scrollbar.png", { 24, 24, 24, 255 }, { 36, 36, 36, 255 }, false },
    { "GameSkin/horizontal scrollbar thumb.png", { 30, 30, 30, 255 }, { 110, 110, 110, 255 }, false },
    { "GameSkin/vertical scrollbar.png", { 24, 24, 24, 255 }, { 36, 36, 36, 255 }, false },
    { "GameSkin/vertical scrollbar thumb.png", { 30, 30, 30, 255 }, { 110, 110, 110, 255 }, false },
};

// Inside the panel's rounded outline (corner radius 3), on its one-pixel edge, or outside.
enum PanelPart { kOutside, kEdge, kFill };

// The pixel's centre is clamped to the square from 3 to 13 on both axes, and its distance to the
// clamped point decides the part. Pixel (0, 0) has its centre at 0.5, which is 2.5 from 3 on each
// axis, so its distance is about 3.54 and it lies outside. Pixel (1, 0) gives about 2.92 and is
// edge, (2, 1) gives about 1.58 and is fill. At this size and radius just one pixel is cut from
// each corner.
PanelPart PartOfPanel(int x, int y)
{
    const float radius = 3.0f;
    const float cx = std::min(std::max((float)x + 0.5f, radius), (float)kPanelSize - radius);
    const float cy = std::min(std::max((float)y + 0.5f, radius), (float)kPanelSize - radius);
    const float distance = std::sqrt(((float)x + 0.5f - cx) * ((float)x + 0.5f - cx) + ((float)y + 0.5f - cy) * ((float)y + 0.5f - cy));
    if (distance > radius)
        return kOutside;
    // Along a straight side only one axis is clamped: pixel (0, 8) is 2.5 away and so edge, while
    // (1, 8) is 1.5 away and so fill.
    if (distance > radius - 1.0f || x == 0 || y == 0 || x == kPanelSize - 1 || y == kPanelSize - 1)
        return kEdge;
    return kFill;
}

// The fill darkens towards the bottom; the mark is a light square in the middle.
ColorRGBA32 PanelTexel(const PanelLook& look, int x, int y)
{
    switch (PartOfPanel(x, y))
    {
        case kOutside: return ColorRGBA32(0, 0, 0, 0);
        case kEdge: return look.edge;
        default: break;
    }
    // The mark covers pixels 5 to 10 on both axes, a 6 by 6 square centred in the 16 pixels, and
    // takes no shading.
    if (look.marked && x >= 5 && x < kPanelSize - 5 && y >= 5 && y < kPanelSize - 5)
        return ColorRGBA32(230, 230, 230, 255);
    const int shade = (y - kPanelSize / 2) * 2;
    // The sum is clamped as an int before the cast, which would otherwise wrap: a channel of 250
    // with a shade of 12 makes 262 and is stored as 255, not 6.
    auto channel = [shade](uint8_t value) { return (uint8_t)std::min(255, std::max(0, (int)value + shade)); };
    // Alpha is left unshaded, so a translucent panel such as the box keeps one opacity over its
    // whole fill.
    return ColorRGBA32(channel(look.fill.r), channel(look.fill.g), channel(look.fill.b), look.fill.a);
}

// Returns a named texture in every case, and the caller has to destroy it. If the image cannot be
// set up, the texture comes back without the panel drawn in it, and is still added to the file and
// found by name.
Texture2D* MakePanel(const PanelLook& look)
{
    Texture2D* texture = ProduceBuiltinResource<Texture2D>(kTexture2DClassID);
    texture->SetName(look.row);
    if (!texture->InitTexture(kPanelSize, kPanelSize, kTexFormatRGBA32, 0, 1) || texture->GetRawImageData() == nullptr)
        return texture;
    // Rows run from the bottom up in the texture's data.
    std::vector<ColorRGBA32> texels;
    // The texels are gathered in the order of the texture's data, with y turned over: the first
    // data row is drawn from panel row 15, the last from panel row 0.
    for (int y = 0; y < kPanelSize; ++y)
        for (int x = 0; x < kPanelSize; ++x)
            texels.push_back(PanelTexel(look, x, kPanelSize - 1 - y));
    // Copies 256 texels in one block, which relies on ColorRGBA32 having the same layout as the
    // RGBA32 format asked for in InitTexture. Change the size or the format in both places
    // together.
    memcpy(texture->GetRawImageData(), texels.data(), texels.size() * sizeof(ColorRGBA32));
    texture->GetSettings().m_WrapMode = 1;
    return texture;
}

// The GUISettings class's stored fields, as the skin holds them: the class's defaults.
struct StoredGUISettings
{
    uint8_t m_DoubleClickSelectsWord = 1;
    uint8_t m_TripleClickSelectsLine = 1;
    ScriptColorRGBAf m_CursorColor { 1.0f, 1.0f, 1.0f, 1.0f };
    // The system's blink rate.
    float m_CursorFlashSpeed = -1.0f;
    ScriptColorRGBAf m_SelectionColor { 0.5f, 0.5f, 1.0f, 1.0f };

    static const char* GetTypeString() { return "GUISettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of these calls is the stored layout. Each flag is a single byte followed by an
        // Align, so dropping or moving one would shift the fields behind it.
        transfer.Transfer(m_DoubleClickSelectsWord, "m_DoubleClickSelectsWord", (TransferMetaFlags)kScriptBoolFieldMetaFlag);
        transfer.Align();
        transfer.Transfer(m_TripleClickSelectsLine, "m_TripleClickSelectsLine", (TransferMetaFlags)kScriptBoolFieldMetaFlag);
        transfer.Align();
        transfer.Transfer(m_CursorColor, "m_CursorColor", (TransferMetaFlags)kScriptFieldMetaFlag);
        transfer.Transfer(m_CursorFlashSpeed, "m_CursorFlashSpeed", (TransferMetaFlags)kScriptFieldMetaFlag);
        transfer.Transfer(m_SelectionColor, "m_SelectionColor", (TransferMetaFlags)kScriptFieldMetaFlag);
    }
};

// The GUISkin class's stored fields after the script object's own, in the class's order.
struct StoredGUISkin
{
    // Carries the script reference and the skin's name, both set in AddBuiltinSkinResources before
    // the skin is written.
    StoredScriptComponent object;
    // FillSkin does not set this, so the skin is stored with a default-constructed font reference.
    PPtr<Font> m_Font;
    GUIStyle m_Box, m_Button, m_Toggle, m_Label, m_TextField, m_TextArea, m_Window;
    GUIStyle m_HorizontalSlider, m_HorizontalSliderThumb, m_VerticalSlider, m_VerticalSliderThumb;
    GUIStyle m_HorizontalScrollbar, m_HorizontalScrollbarThumb, m_HorizontalScrollbarLeftButton, m_HorizontalScrollbarRightButton;
    GUIStyle m_VerticalScrollbar, m_VerticalScrollbarThumb, m_VerticalScrollbarUpButton, m_VerticalScrollbarDownButton;
    GUIStyle m_ScrollView;
    // Stays empty; it is still transferred because the class's layout has the field at this place.
    std::vector<GUIStyle> m_CustomStyles;
    StoredGUISettings m_Settings;

    // Writes the script object's own fields first, then the font, the styles, the custom styles
    // and the settings. A reader that follows the class's layout depends on this sequence.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        object.Transfer(transfer);
        transfer.TransferWithTypeString(m_Font, "m_Font", "PPtr<$Font>");
        // The array's order is the stored order, and each name stands beside its member so that
        // the two cannot drift apart. A style added to the struct is stored only if it is also
        // listed here, at the place the class gives it.
        const std::pair<GUIStyle*, const char*> styles[] = {
            { &m_Box, "m_Box" }, { &m_Button, "m_Button" }, { &m_Toggle, "m_Toggle" }, { &m_Label, "m_Label" },
            { &m_TextField, "m_TextField" }, { &m_TextArea, "m_TextArea" }, { &m_Window, "m_Window" },
            { &m_HorizontalSlider, "m_HorizontalSlider" }, { &m_HorizontalSliderThumb, "m_HorizontalSliderThumb" },
            { &m_VerticalSlider, "m_VerticalSlider" }, { &m_VerticalSliderThumb, "m_VerticalSliderThumb" },
            { &m_HorizontalScrollbar, "m_HorizontalScrollbar" }, { &m_HorizontalScrollbarThumb, "m_HorizontalScrollbarThumb" },
            { &m_HorizontalScrollbarLeftButton, "m_HorizontalScrollbarLeftButton" }, { &m_HorizontalScrollbarRightButton, "m_HorizontalScrollbarRightButton" },
            { &m_VerticalScrollbar, "m_VerticalScrollbar" }, { &m_VerticalScrollbarThumb, "m_VerticalScrollbarThumb" },
            { &m_VerticalScrollbarUpButton, "m_VerticalScrollbarUpButton" }, { &m_VerticalScrollbarDownButton, "m_VerticalScrollbarDownButton" },
            { &m_ScrollView, "m_ScrollView" },
        };
        for (const std::pair<GUIStyle*, const char*>& style : styles)
            transfer.Transfer(*style.first, style.second);
        transfer.Transfer(m_CustomStyles, "m_CustomStyles");
        transfer.Transfer(m_Settings, "m_Settings", (TransferMetaFlags)kScriptFieldMetaFlag);
    }
};

// Keeps a reference to the caller's texture list and owns nothing: the list and its textures must
// outlive the builder and the styles' use of them.
class SkinBuilder
{
public:
    explicit SkinBuilder(std::vector<Texture2D*>& textures) : m_Textures(textures) {}

    // Finds a panel by the name MakePanel gave it. An unknown name yields null, which Style treats
    // just like a look without background, so a row name in FillSkin has to match its kPanels
    // entry exactly.
    Texture2D* Panel(const char* row) const
    {
        for (Texture2D* texture : m_Textures)
            if (strcmp(texture->GetName(), row) == 0)
                return texture;
        return nullptr;
    }

    // Named, with a background (or none) and a text colour for each of the eight looks in the
    // stored order; a null row leaves a look without background.
    GUIStyle Style(const char* name, const char* const rows[GUIStyle::kStateCount], const ColorRGBAf& text, const ColorRGBAf& hoverText) const
    {
        GUIStyle style;
        style.m_Name = name;
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
        {
            // Looks 1 and 5 are the hover looks of the off and the on state, as the button's list
            // shows: its first four entries are for off, the last four for on.
            const bool hovered = i == 1 || i == 5;
            style.SetStyleState(i, hovered ? hoverText : text, rows[i] != nullptr ? Panel(rows[i]) : nullptr);
        }
        return style;
    }

private:
    std::vector<Texture2D*>& m_Textures;
};

const ColorRGBAf kLightText(0.9f, 0.9f, 0.9f, 1.0f);
const ColorRGBAf kWhiteText(1.0f, 1.0f, 1.0f, 1.0f);
// All entries are null, for styles that draw only text or nothing of their own.
const char* const kNoBackgrounds[GUIStyle::kStateCount] = {};

// Each style is first assigned whole from Style and then adjusted. The assignment overwrites every
// field, so adjustments have to follow it. Fields not set here keep GUIStyle's defaults.
void FillSkin(StoredGUISkin& skin, const SkinBuilder& make)
{
    // Only look 0 is given; the language fills the rest of such a short list with null. The other
    // short lists below rely on this too.
    const char* const box[GUIStyle::kStateCount] = { "GameSkin/box.png" };
    skin.m_Box = make.Style("box", box, kLightText, kLightText);
    skin.m_Box.m_Border = RectOffset { 6, 6, 6, 6 };
    skin.m_Box.m_Margin = RectOffset { 4, 4, 4, 4 };
    skin.m_Box.m_Padding = RectOffset { 4, 4, 4, 4 };
    skin.m_Box.m_Alignment = kTextAnchorUpperCenter;

    // Looks 2 and 6 share one panel, so a pressed button looks the same whether it is on or off.
    // Looks 3 and 7 have no background.
    const char* const button[GUIStyle::kStateCount] = { "GameSkin/button.png", "GameSkin/button hover.png", "GameSkin/button active.png", nullptr,
        "GameSkin/button on.png", "GameSkin/button on hover.png", "GameSkin/button active.png", nullptr };
    skin.m_Button = make.Style("button", button, kLightText, kWhiteText);
    skin.m_Button.m_Border = RectOffset { 6, 6, 6, 4 };
    skin.m_Button.m_Margin = RectOffset { 4, 4, 4, 4 };
    skin.m_Button.m_Padding = RectOffset { 6, 6, 3, 3 };
    skin.m_Button.m_Alignment = kTextAnchorMiddleCenter;

    // Unlike the button, the toggle has its own pressed panel for the on state, so the mark stays
    // visible while it is held down.
    const char* const toggle[GUIStyle::kStateCount] = { "GameSkin/toggle.png", "GameSkin/toggle hover.png", "GameSkin/toggle active.png", nullptr,
        "GameSkin/toggle on.png", "GameSkin/toggle on hover.png", "GameSkin/toggle on active.png", nullptr };
    skin.m_Toggle = make.Style("toggle", toggle, kLightText, kWhiteText);
    skin.m_Toggle.m_Border = RectOffset { 14, 0, 14, 0 };
    skin.m_Toggle.m_Margin = RectOffset { 4, 4, 4, 4 };
    // The 15 on the first side puts the text one pixel past the 14-pixel border that holds the
    // toggle's box.
    skin.m_Toggle.m_Padding = RectOffset { 15, 0, 3, 0 };
    skin.m_Toggle.m_Overflow = RectOffset { -1, 0, -4, 0 };

    // Has no background in any look, so the label shows its text over whatever lies behind it.
    skin.m_Label = make.Style("label", kNoBackgrounds, kLightText, kLightText);
    skin.m_Label.m_Padding = RectOffset { 3, 3, 3, 3 };
    skin.m_Label.m_WordWrap = true;

    // Looks 3 and 4 both use the "on" panel, whose lighter edge sets the field apart; looks 2, 5,
    // 6 and 7 are null.
    const char* const textField[GUIStyle::kStateCount] = { "GameSkin/textfield.png", "GameSkin/textfield hover.png", nullptr, "GameSkin/textfield on.png",
        "GameSkin/textfield on.png" };
    skin.m_TextField = make.Style("textfield", textField, kLightText, kWhiteText);
    skin.m_TextField.m_Border = RectOffset { 3, 3, 3, 3 };
    skin.m_TextField.m_Margin = RectOffset { 4, 4, 4, 4 };
    skin.m_TextField.m_Padding = RectOffset { 3, 3, 3, 3 };
    skin.m_TextField.m_TextClipping = 1;
    // The text area starts as a copy of the finished text field. Changes to the text field made
    // above this line reach both styles, those made below it only the text field.
    skin.m_TextArea = skin.m_TextField;
    skin.m_TextArea.m_Name = "textarea";
    skin.m_TextArea.m_WordWrap = true;

    // Only looks 0 and 4 have panels, so hovering or pressing has no panel of its own.
    const char* const window[GUIStyle::kStateCount] = { "GameSkin/window.png", nullptr, nullptr, nullptr, "GameSkin/window on.png" };
    skin.m_Window = make.Style("window", window, kLightText, kLightText);
    skin.m_Window.m_Border = RectOffset { 8, 8, 18, 8 };
    skin.m_Window.m_Padding = RectOffset { 8, 8, 20, 8 };
    skin.m_Window.m_Alignment = kTextAnchorUpperCenter;
    // Lifts the title out of the content area: the top padding would start it at 20, and -18
    // brings it to 2, inside the 18-pixel top border. The padding still keeps the window's
    // contents below that strip.
    skin.m_Window.m_ContentOffset = Vector2f(0.0f, -18.0f);

    const char* const horizontalSlider[GUIStyle::kStateCount] = { "GameSkin/horizontalslider.png" };
    skin.m_HorizontalSlider = make.Style("horizontalslider", horizontalSlider, kLightText, kLightText);
    // Only the two ends are kept unstretched, since the bar grows along its length; the vertical
    // slider has the same border on the other axis.
    skin.m_HorizontalSlider.m_Border = RectOffset { 3, 3, 0, 0 };
    skin.m_HorizontalSlider.m_Margin = RectOffset { 4, 4, 4, 4 };
    skin.m_HorizontalSlider.m_FixedHeight = 12.0f;
    const char* const verticalSlider[GUIStyle::kStateCount] = { "GameSkin/verticalslider.png" };
    skin.m_VerticalSlider = make.Style("verticalslider", verticalSlider, kLightText, kLightText);
    skin.m_VerticalSlider.m_Border = RectOffset { 0, 0, 3, 3 };
    skin.m_VerticalSlider.m_Margin = RectOffset { 4, 4, 4, 4 };
    skin.m_VerticalSlider.m_FixedWidth = 12.0f;
    // A vertical bar has a fixed width and fills the height it is given, so both stretch flags are
    // set here, while the horizontal slider leaves them at their defaults.
    skin.m_VerticalSlider.m_StretchWidth = false;
    skin.m_VerticalSlider.m_StretchHeight = true;
    const char* const thumb[GUIStyle::kStateCount] = { "GameSkin/slider thumb.png", "GameSkin/slidert humb hover.png", "GameSkin/slider thumb active.png" };
    skin.m_HorizontalSliderThumb = make.Style("horizontalsliderthumb", thumb, kLightText, kLightText);
    skin.m_HorizontalSliderThumb.m_Border = RectOffset { 4, 4, 4, 4 };
    skin.m_HorizontalSliderThumb.m_FixedWidth = 12.0f;
    skin.m_HorizontalSliderThumb.m_FixedHeight = 12.0f;
    // The thumb is 12 by 12 and has the same border on all sides, so one style fits both
    // directions and only the name differs. The copy must follow the size settings above.
    skin.m_VerticalSliderThumb = skin.m_HorizontalSliderThumb;
    skin.m_VerticalSliderThumb.m_Name = "verticalsliderthumb";

    const char* const horizontalScrollbar[GUIStyle::kStateCount] = { "GameSkin/horizontal scrollbar.png" };
    skin.m_HorizontalScrollbar = make.Style("horizontalscrollbar", horizontalScrollbar, kLightText, kLightText);
    skin.m_HorizontalScrollbar.m_Border = RectOffset { 9, 9, 0, 0 };
    // The narrow margin of 1 is on the top side here and on the left side of the vertical bar: the
    // sides that face the content when the bars lie below it and to its right.
    skin.m_HorizontalScrollbar.m_Margin = RectOffset { 4, 4, 1, 4 };
    skin.m_HorizontalScrollbar.m_FixedHeight = 15.0f;
    const char* const horizontalThumb[GUIStyle::kStateCount] = { "GameSkin/horizontal scrollbar thumb.png" };
    skin.m_HorizontalScrollbarThumb = make.Style("horizontalscrollbarthumb", horizontalThumb, kLightText, kLightText);
    skin.m_HorizontalScrollbarThumb.m_Border = RectOffset { 6, 6, 6, 6 };
    skin.m_HorizontalScrollbarThumb.m_FixedHeight = 13.0f;
    // The arrow buttons get a name and text colours but neither panel nor size. They are filled
    // all the same because StoredGUISkin writes every style slot.
    skin.m_HorizontalScrollbarLeftButton = make.Style("horizontalscrollbarleftbutton", kNoBackgrounds, kLightText, kLightText);
    skin.m_HorizontalScrollbarRightButton = make.Style("horizontalscrollbarrightbutton", kNoBackgrounds, kLightText, kLightText);
    const char* const verticalScrollbar[GUIStyle::kStateCount] = { "GameSkin/vertical scrollbar.png" };
    skin.m_VerticalScrollbar = make.Style("verticalscrollbar", verticalScrollbar, kLightText, kLightText);
    skin.m_VerticalScrollbar.m_Border = RectOffset { 0, 0, 9, 9 };
    skin.m_VerticalScrollbar.m_Margin = RectOffset { 1, 4, 4, 4 };
    skin.m_VerticalScrollbar.m_FixedWidth = 15.0f;
    skin.m_VerticalScrollbar.m_StretchWidth = false;
    skin.m_VerticalScrollbar.m_StretchHeight = true;
    const char* const verticalThumb[GUIStyle::kStateCount] = { "GameSkin/vertical scrollbar thumb.png" };
    skin.m_VerticalScrollbarThumb = make.Style("verticalscrollbarthumb", verticalThumb, kLightText, kLightText);
    skin.m_VerticalScrollbarThumb.m_Border = RectOffset { 6, 6, 6, 6 };
    skin.m_VerticalScrollbarThumb.m_FixedWidth = 15.0f;
    // As with the vertical bar itself, the width is fixed and the thumb stretches along the
    // height.
    skin.m_VerticalScrollbarThumb.m_StretchWidth = false;
    skin.m_VerticalScrollbarThumb.m_StretchHeight = true;
    skin.m_VerticalScrollbarUpButton = make.Style("verticalscrollbarupbutton", kNoBackgrounds, kLightText, kLightText);
    skin.m_VerticalScrollbarDownButton = make.Style("verticalscrollbardownbutton", kNoBackgrounds, kLightText, kLightText);
    skin.m_ScrollView = make.Style("scrollview", kNoBackgrounds, kLightText, kLightText);
}
}

// The script's row lies outside the prefix and is compared in full. Every row under the prefix
// counts as the skin's, whether or not kPanels lists it.
bool IsBuiltinSkinResource(const char* rowName)
{
    return strcmp(rowName, kSkinScriptRow) == 0 || strncmp(rowName, kSkinTexturePrefix, strlen(kSkinTexturePrefix)) == 0;
}

// Adds the textures and the script before the skin that refers to them, and keeps all of them
// alive until the skin is written. A false return can leave objects already added in the builder,
// so the caller has to check it.
bool AddBuiltinSkinResources(DataFileBuilder& builder)
{
    const BuiltinResourceManager::Resource* skinRow = FindBuiltinResourceRow(kSkinRow, kMonoBehaviourClassID);
    const BuiltinResourceManager::Resource* scriptRow = FindBuiltinResourceRow(kSkinScriptRow, kMonoScriptClassID);
    // Both rows are checked before anything is made, so this failure leaves the builder untouched.
    if (skinRow == nullptr || scriptRow == nullptr)
    {
        ErrorString("The built-in resource table has no rows for the built-in GUI skin.");
        return false;
    }
    std::vector<Texture2D*> textures;
    bool written = true;
    for (const PanelLook& look : kPanels)
    {
        const BuiltinResourceManager::Resource* row = FindBuiltinResourceRow(look.row, kTexture2DClassID);
        if (row == nullptr)
        {
            ErrorString(std::string("The built-in resource table has no row for the skin texture ") + look.row + ".");
            // The loop ends here, but the function runs on: the script is still added, the skin is
            // not, and the textures made so far are destroyed below.
            written = false;
            break;
        }
        Texture2D* texture = MakePanel(look);
        builder.AddObject(row->pathID, *texture);
        // The list holds the texture for FillSkin to find by name and for the cleanup at the end.
        textures.push_back(texture);
    }

    MonoScript* script = ProduceBuiltinResource<MonoScript>(kMonoScriptClassID);
    // Names the class, its namespace and its assembly, by which the script asset identifies
    // GUISkin.
    script->Init(KorvaStr(kSkinScriptRow), KorvaStr("KorvaEngine"), KorvaStr("KorvaEngine.dll"));
    script->SetName(kSkinScriptRow);
    builder.AddObject(scriptRow->pathID, *script);

    if (written)
    {
        StoredGUISkin skin;
        skin.object.m_Script = script;
        skin.object.m_Name = "GameSkin";
        // The temporary builder lives until FillSkin returns, which is long enough: the styles
        // take the textures from it, not the builder itself.
        FillSkin(skin, SkinBuilder(textures));
        // The skin is a plain value and not an engine object, so its class ID and type name are
        // given by hand; its fields come from StoredGUISkin::Transfer.
        builder.AddValue(skinRow->pathID, kMonoBehaviourClassID, "MonoBehaviour", skin);
    }
    // Runs on success and on a missing texture row alike. It comes after AddValue because the
    // skin's references point at these objects while it is written.
    DestroySingleObject(script);
    for (Texture2D* texture : textures)
        DestroySingleObject(texture);
    return written;
}
