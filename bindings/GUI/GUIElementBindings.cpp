// The internal calls of the script GUIElement, GUITexture, GUIText, Font and GUILayer classes, in
// the graphics family's table. Every member checks the thread; a missing self raises the empty
// null-reference exception. Engine messages (a static font's names, say) pass through unchanged.
#include "bindings/Graphics/GraphicsBindings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/RectOffset.h"
#include "Runtime/IMGUI/TextFormatting.h"
#include "Runtime/IMGUI/UTF16String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Shaders/Material.h"
#include "bindings/BaseClass/NamedObjectCreation.h"
#include "bindings/Graphics/ScriptValueArrays.h"

namespace
{
// The way a binding reads one of these wrappers decides what a missing object does. Dereferencing
// it with * or -> raises the null-reference exception, GetPtr gives null instead, and
// GetInstanceID takes the ID without looking the object up.
typedef ReadOnlyScriptingObjectOfType<GUIElement> ScriptGUIElementArg;
typedef ReadOnlyScriptingObjectOfType<GUITexture> ScriptGUITextureArg;
typedef ReadOnlyScriptingObjectOfType<GUIText> ScriptGUITextArg;
typedef ReadOnlyScriptingObjectOfType<Font> ScriptFontArg;
typedef ReadOnlyScriptingObjectOfType<GUILayer> ScriptGUILayerArg;
typedef ReadOnlyScriptingObjectOfType<Camera> ScriptCameraArg;

// The script CharacterInfo: the engine glyph's fields from index to style, laid out as the
// engine's first 48 bytes, then the flag in a slot of four bytes. The engine's last-used frame
// is not exchanged.
struct MonoCharacterInfo
{
    // Unsigned here, so a script's -1 arrives as all bits set and passes through both converters
    // unchanged.
    uint32_t index;
    Rectf uv;
    Rectf vert;
    float width;
    int32_t size;
    uint32_t style;
    // A plain byte, so whatever value the script struct holds can be read; FromScript takes
    // anything but zero as true.
    uint8_t flipped;
    // Named rather than left implicit, so that the size comes to 52 and the empty initialiser in
    // ToScript clears these bytes too.
    uint8_t padding[3];
};
// Traced: index 4, uv 16, vert 16, width 4, size 4 and style 4 make 48, then the flag and its
// padding make 52. Arrays of this struct are read and written in place in script memory, so a
// different size would shift each element after the first.
static_assert(sizeof(MonoCharacterInfo) == 52 && offsetof(MonoCharacterInfo, flipped) == 48, "the 52-byte script CharacterInfo");
static_assert(offsetof(Font::CharacterInfo, uv) == 4 && offsetof(Font::CharacterInfo, vert) == 20 && offsetof(Font::CharacterInfo, width) == 36
        && offsetof(Font::CharacterInfo, size) == 40 && offsetof(Font::CharacterInfo, style) == 44,
    "the engine glyph's first 48 bytes are the script CharacterInfo's");

// Used for whole tables by get_characterInfo. GetCharacterInfo fills its struct itself, because
// its values come from glyph queries and not from a stored glyph.
MonoCharacterInfo ToScript(const Font::CharacterInfo& glyph)
{
    // Zeroed first so that the padding bytes reach script memory as zeros and not as leftover
    // stack contents.
    MonoCharacterInfo info = {};
    info.index = glyph.index;
    info.uv = glyph.uv;
    info.vert = glyph.vert;
    info.width = glyph.width;
    info.size = glyph.size;
    info.style = glyph.style;
    info.flipped = glyph.flipped ? 1 : 0;
    return info;
}

// The reverse of ToScript, for set_characterInfo. An index of -1 is copied as it is; the entry's
// position is not known here, so the replacement has to happen later, in the font.
Font::CharacterInfo FromScript(const MonoCharacterInfo& info)
{
    Font::CharacterInfo glyph;
    glyph.index = info.index;
    glyph.uv = info.uv;
    glyph.vert = info.vert;
    glyph.width = info.width;
    glyph.size = info.size;
    glyph.style = info.style;
    // The script struct has no such field, so a table that is read and set again comes back with
    // its last-used frames at 0.
    glyph.lastUsedFrame = 0;
    glyph.flipped = info.flipped != 0;
    return glyph;
}

// Looked up together with the material class ID in GUIText's get_material, the one place that
// falls back to it.
const char kBuiltinFontMaterial[] = "Font.mat";

// ---- GUIElement ----

// The camera goes first; none (null or gone) tests against the whole window.
ScriptingBool GUIElement_CUSTOM_INTERNAL_CALL_HitTest(ScriptGUIElementArg self, const Vector3f* screenPosition, ScriptCameraArg camera)
{
    // The check is the first statement of each binding, before any wrapper is resolved, so a
    // refused call has touched no engine object. The text is the member name that the call is
    // registered under, without its class.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_HitTest");
    // GetPtr and not a dereference: a missing camera is a valid argument here and must not raise.
    const Rectf cameraRect = Camera::GetCameraOrWindowRect(camera.GetPtr());
    // Only x and y take part; the z of the script's vector is dropped. The result is spelled out
    // as 1 or 0 for the script boolean.
    return self->HitTest(Vector2f(screenPosition->x, screenPosition->y), cameraRect) ? 1 : 0;
}

// Returns the rectangle by value, unlike the INTERNAL_get_ calls, which write through a pointer.
// In a 640 wide window a full-window element is 640 wide without a camera and 320 wide with one
// that covers the left half.
Rectf GUIElement_CUSTOM_GetScreenRect(ScriptGUIElementArg self, ScriptCameraArg camera)
{
    SCRIPTINGAPI_THREAD_CHECK("GetScreenRect");
    // Resolved before the camera, so a missing element raises before any rectangle is worked out.
    GUIElement& element = *self;
    return element.GetScreenRect(Camera::GetCameraOrWindowRect(camera.GetPtr()));
}

// ---- GUITexture ----

void GUITexture_CUSTOM_INTERNAL_get_color(ScriptGUITextureArg self, ColorRGBAf* value)
{
    // The struct goes out through the caller's pointer. When self is missing the dereference
    // raises before the assignment, so the caller's value stays as it was.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_color");
    *value = self->GetColor();
}

// Unclamped: the drawing clamps.
void GUITexture_CUSTOM_INTERNAL_set_color(ScriptGUITextureArg self, const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_color");
    // The four floats are kept as given, so (2, -1, 0.5, 1) reads back the same. GUIText differs:
    // it stores bytes.
    self->SetColor(*value);
}

ScriptingObjectPtr GUITexture_Get_Custom_PropTexture(ScriptGUITextureArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_texture");
    // An element without a texture gives script a null.
    return Scripting::ScriptingWrapperFor(self->GetTexture());
}

// The texture is resolved first; a null or destroyed one sets none.
void GUITexture_Set_Custom_PropTexture(ScriptGUITextureArg self, ReadOnlyScriptingObjectOfType<Texture> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_texture");
    // GetPtr turns a missing texture into null without raising; only a missing self raises, on the
    // next line.
    Texture* texture = value.GetPtr();
    self->SetTexture(texture);
}

void GUITexture_CUSTOM_INTERNAL_get_pixelInset(ScriptGUITextureArg self, Rectf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_pixelInset");
    *value = self->GetPixelInset();
}

void GUITexture_CUSTOM_INTERNAL_set_pixelInset(ScriptGUITextureArg self, const Rectf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_pixelInset");
    // The rectangle is replaced as a whole, so a script that wants to move one side reads it,
    // edits its copy and sets it back.
    self->SetPixelInset(*value);
}

// A new offset every time, owned by its script object (whose finaliser frees it): changing it
// leaves the borders alone.
ScriptingObjectPtr GUITexture_Get_Custom_PropBorder(ScriptGUITextureArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_border");
    // Resolved first, so a missing self raises before a script object or a native offset has been
    // made.
    GUITexture& texture = *self;
    MonoManager* manager = GetMonoManagerPtr();
    // Without a manager the class passed is null. The test below covers that and a creation that
    // fails, and script then gets null.
    ScriptingObjectPtr offset = scripting_object_new(manager != nullptr ? manager->GetCommonClasses().rectOffset : nullptr);
    if (offset == nullptr)
        return nullptr;
    // Allocated only once the script object exists, so the early return above has nothing to free.
    RectOffset* native = KORVA_NEW(RectOffset, kMemNewDelete)();
    native->m_Left = texture.GetLeftBorder();
    native->m_Right = texture.GetRightBorder();
    native->m_Top = texture.GetTopBorder();
    native->m_Bottom = texture.GetBottomBorder();
    // Ownership passes to the script object here. Until this line nothing else refers to the
    // native offset, so a return added between the allocation and this call would leak it.
    ScriptingObjectWithIntPtrField<RectOffset>(offset).SetPtr(native);
    return offset;
}

// The offset is checked before anything changes: a null one raises with the borders as they were.
void GUITexture_Set_Custom_PropBorder(ScriptGUITextureArg self, ScriptingObjectWithIntPtrField<RectOffset> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_border");
    // The dereference raises for a null wrapper and also for one whose native pointer is null. The
    // value is copied, so the four setters below read from a local and not from script-owned
    // memory.
    const RectOffset offset = *value;
    // Self is resolved after the offset but still before the first setter, so a missing element
    // leaves nothing half changed either.
    GUITexture& texture = *self;
    texture.SetLeftBorder(offset.m_Left);
    texture.SetRightBorder(offset.m_Right);
    texture.SetTopBorder(offset.m_Top);
    texture.SetBottomBorder(offset.m_Bottom);
}

// ---- GUIText ----

ScriptingStringPtr GUIText_Get_Custom_PropText(ScriptGUITextArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_text");
    // Builds a new script string on each read from the element's stored text.
    return scripting_string_new(self->GetText());
}

// A null string sets the empty text.
void GUIText_Set_Custom_PropText(ScriptGUITextArg self, ICallString value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_text");
    // Self is resolved before the string is converted, so a missing element raises without that
    // work.
    GUIText& text = *self;
    text.SetText(value.AsUTF8());
}

// The element's own copy of its material (the font's without one of its own), made on the first
// read and stored on the element; the built-in "Font.mat" when there is no material at all.
ScriptingObjectPtr GUIText_Get_Custom_PropMaterial(ScriptGUITextArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_material");
    GUIText& text = *self;
    // May be the element's own material or its font's; the code below does not need to know which,
    // since the instancing step sorts that out.
    Korva::Material* material = text.GetMaterial();
    if (material == nullptr)
    {
        BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr();
        // With no resource manager the cast is handed null, and the second null test below then
        // ends the call. The two tests cannot be merged, because the first one is what starts the
        // fallback.
        material = ClassTestedCast<Korva::Material>(builtins != nullptr ? builtins->GetResource(kMaterialClassID, kBuiltinFontMaterial) : nullptr);
    }
    if (material == nullptr)
        return nullptr;
    // The element is passed as the owner of the copy. A material that already belongs to it comes
    // back unchanged, which is why a second read gives the same object as the first.
    Korva::Material* instance = Korva::Material::GetInstantiatedMaterial(material, &text, false);
    // Storing the copy is what makes it last: without this the element would still point at the
    // shared material and the next read would make another copy. When nothing new was made there
    // is nothing to store.
    if (instance != material)
        text.SetMaterial(instance);
    return Scripting::ScriptingWrapperFor(instance);
}

// A destroyed material stores none.
void GUIText_Set_Custom_PropMaterial(ScriptGUITextArg self, ReadOnlyScriptingObjectOfType<Korva::Material> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_material");
    // A null also stores none. The next read of the material then starts again from the font's and
    // makes a new copy.
    self->SetMaterial(value.GetPtr());
}

void GUIText_CUSTOM_Internal_GetPixelOffset(ScriptGUITextArg self, Vector2f* output)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetPixelOffset");
    *output = self->GetPixelOffset();
}

void GUIText_CUSTOM_INTERNAL_CALL_Internal_SetPixelOffset(ScriptGUITextArg self, const Vector2f* offset)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_SetPixelOffset");
    // The vector comes in by pointer and is stored by value, so the script's variable can change
    // afterwards without moving the text.
    self->SetPixelOffset(*offset);
}

// The built-in font while none is set.
ScriptingObjectPtr GUIText_Get_Custom_PropFont(ScriptGUITextArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_font");
    // The fallback is inside GetFont, so this never has to look for the built-in font itself.
    return Scripting::ScriptingWrapperFor(self->GetFont());
}

// The wrapper's ID, the font neither resolved nor tested.
void GUIText_Set_Custom_PropFont(ScriptGUITextArg self, ReadOnlyScriptingObjectOfType<Font> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_font");
    // A null wrapper has the ID 0, which stores no font, and get_font then answers with the
    // built-in one.
    self->SetFont(PPtr<Font>(value.GetInstanceID()));
}

// Alignment and anchor are stored in 16 bits, without a range test.
int GUIText_Get_Custom_PropAlignment(ScriptGUITextArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_alignment");
    // Widened from the stored 16 bits with its sign, so a stored value with the top bit set reads
    // as negative.
    return self->GetAlignment();
}

void GUIText_Set_Custom_PropAlignment(ScriptGUITextArg self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_alignment");
    // Only the low 16 bits survive: 65538 would be stored as 2.
    self->SetAlignment((int16_t)value);
}

int GUIText_Get_Custom_PropAnchor(ScriptGUITextArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_anchor");
    return self->GetAnchor();
}

void GUIText_Set_Custom_PropAnchor(ScriptGUITextArg self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_anchor");
    // The same cut as for alignment. 32772 is 0x8004, which as a signed 16-bit value reads back as
    // -32764.
    self->SetAnchor((int16_t)value);
}

float GUIText_Get_Custom_PropLineSpacing(ScriptGUITextArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_lineSpacing");
    return self->GetLineSpacing();
}

void GUIText_Set_Custom_PropLineSpacing(ScriptGUITextArg self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_lineSpacing");
    // Handed on without a clamp or range test here; tab size and font size below are treated the
    // same way.
    self->SetLineSpacing(value);
}

float GUIText_Get_Custom_PropTabSize(ScriptGUITextArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_tabSize");
    return self->GetTabSize();
}

void GUIText_Set_Custom_PropTabSize(ScriptGUITextArg self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_tabSize");
    self->SetTabSize(value);
}

int GUIText_Get_Custom_PropFontSize(ScriptGUITextArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_fontSize");
    return self->GetFontSize();
}

void GUIText_Set_Custom_PropFontSize(ScriptGUITextArg self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_fontSize");
    self->SetFontSize(value);
}

int GUIText_Get_Custom_PropFontStyle(ScriptGUITextArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_fontStyle");
    return self->GetFontStyle();
}

void GUIText_Set_Custom_PropFontStyle(ScriptGUITextArg self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_fontStyle");
    // Passed on as a full int, not cut to 16 bits as alignment and anchor are.
    self->SetFontStyle(value);
}

ScriptingBool GUIText_Get_Custom_PropRichText(ScriptGUITextArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_richText");
    return self->GetRichText() ? 1 : 0;
}

void GUIText_Set_Custom_PropRichText(ScriptGUITextArg self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_richText");
    // Any non-zero script boolean counts as true, not just 1.
    self->SetRichText(value != 0);
}

void GUIText_CUSTOM_INTERNAL_get_color(ScriptGUITextArg self, ColorRGBAf* value)
{
    // The element stores bytes, so what script reads is a multiple of 1/255: a stored 128 gives
    // 128 / 255, about 0.50196.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_color");
    *value = ColorRGBA32ToFloats(self->GetColor());
}

void GUIText_CUSTOM_INTERNAL_set_color(ScriptGUITextArg self, const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_color");
    // The conversion clamps and rounds, so a set followed by a get need not return the same
    // numbers: 1.5 becomes 255 and reads as 1, and 0.5 becomes 127.5, rounded to 128.
    self->SetColor(ColorRGBAfToBytes(*value));
}

// ---- Font ----

// A static font without glyphs; waking it lays every text mesh out again.
void Font_CUSTOM_Internal_CreateFont(ScriptingObjectOfType<Font> self, ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_CreateFont");
    // Takes the writable wrapper type, unlike the other Font calls, because self has no native
    // font yet and this call attaches one.
    CreateNamedObjectForScript(self, name);
}

ScriptingObjectPtr Font_Get_Custom_PropMaterial(ScriptFontArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_material");
    // The font holds a reference by ID, and this conversion to a pointer is where it is resolved.
    // A font with no material gives script a null.
    Korva::Material* material = self->GetMaterial();
    return Scripting::ScriptingWrapperFor(material);
}

// The wrapper's ID, neither resolved nor tested: a destroyed material's ID is stored as it is.
void Font_Set_Custom_PropMaterial(ScriptFontArg self, ReadOnlyScriptingObjectOfType<Korva::Material> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_material");
    // A null value stores the ID 0, meaning no material.
    self->SetMaterial(PPtr<Korva::Material>(value.GetInstanceID()));
}

ScriptingBool Font_CUSTOM_HasCharacter(ScriptFontArg self, uint16_t character)
{
    SCRIPTINGAPI_THREAD_CHECK("HasCharacter");
    // Script gives no size or style for this question, so zeros are passed. The character is one
    // UTF-16 unit, so a character that needs a surrogate pair cannot be asked about.
    return self->HasCharacter(character, 0, 0) ? 1 : 0;
}

MonoArray* Font_Get_Custom_PropFontNames(ScriptFontArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_fontNames");
    const FontNames& names = self->GetFontNames();
    // Copied into the vector type that the array builder takes. The script array is separate from
    // the font, so editing it changes nothing until it is set again.
    const std::vector<KorvaStr> copied(names.begin(), names.end());
    return Scripting::StringVectorToMono(copied);
}

// A null array sets no names; a static font logs and keeps its own.
void Font_Set_Custom_PropFontNames(ScriptFontArg self, MonoArray* value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_fontNames");
    Font& font = *self;
    // Starts empty, so a null array, which adds nothing, hands the font an empty list.
    FontNames names;
    StringMonoArrayToVector(value, names);
    font.SetFontNames(names);
}

MonoArray* Font_Get_Custom_PropCharacterInfo(ScriptFontArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_characterInfo");
    const Font::CharacterInfos& glyphs = self->GetCharacterRects();
    // Sized from the font's own table, so the loop below fills the array exactly.
    MonoArray* array = ScriptValueArrays::New(ScriptValueArrays::Classes().characterInfo, glyphs.size());
    // An empty table returns a zero-length array, not null, and skips asking for a pointer to
    // elements that do not exist.
    if (array == nullptr || glyphs.empty())
        return array;
    MonoCharacterInfo* out = ScriptValueArrays::MutableElements<MonoCharacterInfo>(array);
    for (size_t i = 0; i < glyphs.size(); ++i)
        out[i] = ToScript(glyphs[i]);
    return array;
}

// A null array empties the table; an index of -1 stands for the entry's position.
void Font_Set_Custom_PropCharacterInfo(ScriptFontArg self, MonoArray* value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_characterInfo");
    Font& font = *self;
    // Zero for a null array. The loop below then never runs, the element pointer is never read,
    // and the font is given an empty table.
    const size_t count = ScriptValueArrays::Length(value);
    const MonoCharacterInfo* in = ScriptValueArrays::Elements<MonoCharacterInfo>(value);
    // A temporary table, reserved in one step and filled completely before the font sees it, so
    // the old glyphs are replaced in a single call.
    Font::CharacterInfos glyphs(kMemTempAlloc);
    glyphs.reserve(count);
    for (size_t i = 0; i < count; ++i)
        glyphs.push_back(FromScript(in[i]));
    font.SetCharacterRects(glyphs);
}

void Font_CUSTOM_RequestCharactersInTexture(ScriptFontArg self, ICallString characters, int size, int style)
{
    SCRIPTINGAPI_THREAD_CHECK("RequestCharactersInTexture");
    Font& font = *self;
    // The script string goes through UTF-8 to UTF-16. It is passed as a C string, so the text ends
    // at the first null character.
    const UTF16String text(characters.AsUTF8().c_str());
    // Empty on purpose: with no changes of format along the text, each character is requested at
    // the one size and style given.
    const TextFormatChanges noChanges(kMemTempAlloc);
    font.CacheFontForText(text.text, text.length, size, (uint32_t)style, noChanges);
}

// A glyph not in the texture leaves the caller's struct as it was.
ScriptingBool Font_CUSTOM_GetCharacterInfo(ScriptFontArg self, uint16_t character, MonoCharacterInfo* info, int size, int style)
{
    SCRIPTINGAPI_THREAD_CHECK("GetCharacterInfo");
    // Tested before anything is written, and with the same size and style as the queries below. A
    // glyph requested at size 20 is looked up at size 20.
    if (!self->HasCharacterInTexture(character, size, (uint32_t)style))
        return 0;
    Rectf vert, uv;
    bool flipped = false;
    // Fills locals and not the script struct, since the engine's flag is a bool and the struct's
    // is a byte.
    self->GetCharacterRenderInfo(character, size, (uint32_t)style, vert, uv, flipped);
    // The index and size are the caller's own arguments echoed back; the rectangles, the flag and
    // the width come from the font.
    info->index = character;
    info->size = size;
    info->style = (uint32_t)style;
    info->vert = vert;
    info->uv = uv;
    info->flipped = flipped ? 1 : 0;
    info->width = self->GetCharacterWidth(character, size, (uint32_t)style);
    return 1;
}

// ---- GUILayer ----

ScriptingObjectPtr GUILayer_CUSTOM_INTERNAL_CALL_HitTest(ScriptGUILayerArg self, const Vector3f* screenPosition)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_HitTest");
    // As in the element's own hit test, z is ignored. When no element is hit the result is a
    // script null.
    return Scripting::ScriptingWrapperFor(self->HitTest(Vector2f(screenPosition->x, screenPosition->y)));
}

// Paired by position with the function table below, so an entry must be added, moved or removed at
// the same place in both. The text before the colons is the script class with its namespace, and
// the rest is the method name.
const char* const s_GUIElements_IcallNames[] = {
    "KorvaEngine.GUIElement::INTERNAL_CALL_HitTest",
    "KorvaEngine.GUIElement::GetScreenRect",
    "KorvaEngine.GUITexture::INTERNAL_get_color",
    "KorvaEngine.GUITexture::INTERNAL_set_color",
    "KorvaEngine.GUITexture::get_texture",
    "KorvaEngine.GUITexture::set_texture",
    "KorvaEngine.GUITexture::INTERNAL_get_pixelInset",
    "KorvaEngine.GUITexture::INTERNAL_set_pixelInset",
    "KorvaEngine.GUITexture::get_border",
    "KorvaEngine.GUITexture::set_border",
    "KorvaEngine.GUIText::get_text",
    "KorvaEngine.GUIText::set_text",
    "KorvaEngine.GUIText::get_material",
    "KorvaEngine.GUIText::set_material",
    "KorvaEngine.GUIText::Internal_GetPixelOffset",
    "KorvaEngine.GUIText::INTERNAL_CALL_Internal_SetPixelOffset",
    "KorvaEngine.GUIText::get_font",
    "KorvaEngine.GUIText::set_font",
    "KorvaEngine.GUIText::get_alignment",
    "KorvaEngine.GUIText::set_alignment",
    "KorvaEngine.GUIText::get_anchor",
    "KorvaEngine.GUIText::set_anchor",
    "KorvaEngine.GUIText::get_lineSpacing",
    "KorvaEngine.GUIText::set_lineSpacing",
    "KorvaEngine.GUIText::get_tabSize",
    "KorvaEngine.GUIText::set_tabSize",
    "KorvaEngine.GUIText::get_fontSize",
    "KorvaEngine.GUIText::set_fontSize",
    "KorvaEngine.GUIText::get_fontStyle",
    "KorvaEngine.GUIText::set_fontStyle",
    "KorvaEngine.GUIText::get_richText",
    "KorvaEngine.GUIText::set_richText",
    "KorvaEngine.GUIText::INTERNAL_get_color",
    "KorvaEngine.GUIText::INTERNAL_set_color",
    "KorvaEngine.Font::Internal_CreateFont",
    "KorvaEngine.Font::get_material",
    "KorvaEngine.Font::set_material",
    "KorvaEngine.Font::HasCharacter",
    "KorvaEngine.Font::get_fontNames",
    "KorvaEngine.Font::set_fontNames",
    "KorvaEngine.Font::get_characterInfo",
    "KorvaEngine.Font::set_characterInfo",
    "KorvaEngine.Font::RequestCharactersInTexture",
    "KorvaEngine.Font::GetCharacterInfo",
    "KorvaEngine.GUILayer::INTERNAL_CALL_HitTest",
};

// The casts erase the signatures, so the compiler cannot notice a function that stands beside the
// wrong name. Two neighbours swapped here, such as a getter and its setter, would be called with
// the wrong arguments.
const void* const s_GUIElements_IcallFuncs[] = {
    reinterpret_cast<const void*>(&GUIElement_CUSTOM_INTERNAL_CALL_HitTest),
    reinterpret_cast<const void*>(&GUIElement_CUSTOM_GetScreenRect),
    reinterpret_cast<const void*>(&GUITexture_CUSTOM_INTERNAL_get_color),
    reinterpret_cast<const void*>(&GUITexture_CUSTOM_INTERNAL_set_color),
    reinterpret_cast<const void*>(&GUITexture_Get_Custom_PropTexture),
    reinterpret_cast<const void*>(&GUITexture_Set_Custom_PropTexture),
    reinterpret_cast<const void*>(&GUITexture_CUSTOM_INTERNAL_get_pixelInset),
    reinterpret_cast<const void*>(&GUITexture_CUSTOM_INTERNAL_set_pixelInset),
    reinterpret_cast<const void*>(&GUITexture_Get_Custom_PropBorder),
    reinterpret_cast<const void*>(&GUITexture_Set_Custom_PropBorder),
    reinterpret_cast<const void*>(&GUIText_Get_Custom_PropText),
    reinterpret_cast<const void*>(&GUIText_Set_Custom_PropText),
    reinterpret_cast<const void*>(&GUIText_Get_Custom_PropMaterial),
    reinterpret_cast<const void*>(&GUIText_Set_Custom_PropMaterial),
    reinterpret_cast<const void*>(&GUIText_CUSTOM_Internal_GetPixelOffset),
    reinterpret_cast<const void*>(&GUIText_CUSTOM_INTERNAL_CALL_Internal_SetPixelOffset),
    reinterpret_cast<const void*>(&GUIText_Get_Custom_PropFont),
    reinterpret_cast<const void*>(&GUIText_Set_Custom_PropFont),
    reinterpret_cast<const void*>(&GUIText_Get_Custom_PropAlignment),
    reinterpret_cast<const void*>(&GUIText_Set_Custom_PropAlignment),
    reinterpret_cast<const void*>(&GUIText_Get_Custom_PropAnchor),
    reinterpret_cast<const void*>(&GUIText_Set_Custom_PropAnchor),
    reinterpret_cast<const void*>(&GUIText_Get_Custom_PropLineSpacing),
    reinterpret_cast<const void*>(&GUIText_Set_Custom_PropLineSpacing),
    reinterpret_cast<const void*>(&GUIText_Get_Custom_PropTabSize),
    reinterpret_cast<const void*>(&GUIText_Set_Custom_PropTabSize),
    reinterpret_cast<const void*>(&GUIText_Get_Custom_PropFontSize),
    reinterpret_cast<const void*>(&GUIText_Set_Custom_PropFontSize),
    reinterpret_cast<const void*>(&GUIText_Get_Custom_PropFontStyle),
    reinterpret_cast<const void*>(&GUIText_Set_Custom_PropFontStyle),
    reinterpret_cast<const void*>(&GUIText_Get_Custom_PropRichText),
    reinterpret_cast<const void*>(&GUIText_Set_Custom_PropRichText),
    reinterpret_cast<const void*>(&GUIText_CUSTOM_INTERNAL_get_color),
    reinterpret_cast<const void*>(&GUIText_CUSTOM_INTERNAL_set_color),
    reinterpret_cast<const void*>(&Font_CUSTOM_Internal_CreateFont),
    reinterpret_cast<const void*>(&Font_Get_Custom_PropMaterial),
    reinterpret_cast<const void*>(&Font_Set_Custom_PropMaterial),
    reinterpret_cast<const void*>(&Font_CUSTOM_HasCharacter),
    reinterpret_cast<const void*>(&Font_Get_Custom_PropFontNames),
    reinterpret_cast<const void*>(&Font_Set_Custom_PropFontNames),
    reinterpret_cast<const void*>(&Font_Get_Custom_PropCharacterInfo),
    reinterpret_cast<const void*>(&Font_Set_Custom_PropCharacterInfo),
    reinterpret_cast<const void*>(&Font_CUSTOM_RequestCharactersInTexture),
    reinterpret_cast<const void*>(&Font_CUSTOM_GetCharacterInfo),
    reinterpret_cast<const void*>(&GUILayer_CUSTOM_INTERNAL_CALL_HitTest),
};
}

// The only function outside the unnamed namespace, and so the only way in from other code. The
// bindings themselves are reached through the pointers it registers.
void RegisterGUIElementICalls()
{
    AddInternalCalls(s_GUIElements_IcallNames, s_GUIElements_IcallFuncs);
}
