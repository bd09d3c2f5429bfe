// The internal calls of the script TextMesh, TrailRenderer and LineRenderer classes. Getters read
// the stored fields; the text mesh's setters rebuild its mesh only when the value changes, the
// trail's store their field and nothing else, and the line renderer logs its own bad indices and
// counts. Colours cross as floats and are stored as bytes. Every member checks the thread.
#include "bindings/Graphics/GraphicsBindings.h"

#include <cstdint>

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
// Each of these stands for the script object passed in; using * or -> on one resolves the native
// component. The functions below do that only after their thread check, so the check always comes
// before the component is touched.
typedef ReadOnlyScriptingObjectOfType<TextMesh> ScriptTextMeshArg;
typedef ReadOnlyScriptingObjectOfType<TrailRenderer> ScriptTrailRendererArg;
typedef ReadOnlyScriptingObjectOfType<LineRenderer> ScriptLineRendererArg;

// ---- TextMesh ----

ScriptingStringPtr TextMesh_Get_Custom_PropText(ScriptTextMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_text");
    const TextMesh& textMesh = *self;
    // The stored text is converted to a script string on each read; nothing here keeps the result
    // for the next call.
    return scripting_string_new(textMesh.GetText());
}

// A null string sets the empty text.
void TextMesh_Set_Custom_PropText(ScriptTextMeshArg self, ICallString value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_text");
    // The component is resolved before the string is converted. A missing one raises here, and
    // raising unwinds without destructors, so no converted string may be alive at this point.
    TextMesh& textMesh = *self;
    // Held in a local so that the converted text lives until SetText has returned.
    const KorvaStr text = value.AsUTF8();
    textMesh.SetText(text);
}

// The font set, else the built-in one.
ScriptingObjectPtr TextMesh_Get_Custom_PropFont(ScriptTextMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_font");
    // The result does not tell a script whether a font was set: with none set it gets the wrapper
    // of the built-in font, not null.
    return Scripting::ScriptingWrapperFor(self->GetFont());
}

// The wrapper's ID, the font neither resolved nor tested.
void TextMesh_Set_Custom_PropFont(ScriptTextMeshArg self, ReadOnlyScriptingObjectOfType<Font> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_font");
    // A null argument clears the font this way, after which get_font answers with the built-in one
    // again. Because only the ID is passed on, a missing font raises nothing here.
    self->SetFont(PPtr<Font>(value.GetInstanceID()));
}

int TextMesh_Get_Custom_PropFontSize(ScriptTextMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_fontSize");
    return self->GetFontSize();
}

void TextMesh_Set_Custom_PropFontSize(ScriptTextMeshArg self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_fontSize");
    // No range is applied on this side: zero and negative sizes reach SetFontSize as the script
    // gave them.
    self->SetFontSize(value);
}

int TextMesh_Get_Custom_PropFontStyle(ScriptTextMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_fontStyle");
    return self->GetFontStyle();
}

void TextMesh_Set_Custom_PropFontStyle(ScriptTextMeshArg self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_fontStyle");
    // The script enum crosses as its plain integer and is not compared with the enum's values
    // here, so a number without a name is passed on too.
    self->SetFontStyle(value);
}

float TextMesh_Get_Custom_PropOffsetZ(ScriptTextMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_offsetZ");
    return self->GetOffsetZ();
}

void TextMesh_Set_Custom_PropOffsetZ(ScriptTextMeshArg self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_offsetZ");
    // A negative offset is as valid as a positive one: the tests set -2 and read -2 back.
    self->SetOffsetZ(value);
}

// Alignment and anchor are stored in 16 bits: a value is cut to its low half, which reads back
// with its sign.
int TextMesh_Get_Custom_PropAlignment(ScriptTextMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_alignment");
    return self->GetAlignment();
}

void TextMesh_Set_Custom_PropAlignment(ScriptTextMeshArg self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_alignment");
    // The cast keeps the low 16 bits before SetAlignment sees the value: 65537 (0x10001) arrives
    // as 1, and 65535 (0xFFFF) arrives as -1.
    self->SetAlignment((int16_t)value);
}

int TextMesh_Get_Custom_PropAnchor(ScriptTextMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_anchor");
    return self->GetAnchor();
}

void TextMesh_Set_Custom_PropAnchor(ScriptTextMeshArg self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_anchor");
    // Values above 32767 turn negative: 32772 (0x8004) becomes 32772 - 65536 = -32764. Two values
    // that differ by a multiple of 65536 are the same anchor once stored.
    self->SetAnchor((int16_t)value);
}

float TextMesh_Get_Custom_PropCharacterSize(ScriptTextMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_characterSize");
    return self->GetCharacterSize();
}

void TextMesh_Set_Custom_PropCharacterSize(ScriptTextMeshArg self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_characterSize");
    self->SetCharacterSize(value);
}

float TextMesh_Get_Custom_PropLineSpacing(ScriptTextMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_lineSpacing");
    return self->GetLineSpacing();
}

void TextMesh_Set_Custom_PropLineSpacing(ScriptTextMeshArg self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_lineSpacing");
    self->SetLineSpacing(value);
}

float TextMesh_Get_Custom_PropTabSize(ScriptTextMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_tabSize");
    return self->GetTabSize();
}

void TextMesh_Set_Custom_PropTabSize(ScriptTextMeshArg self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_tabSize");
    self->SetTabSize(value);
}

ScriptingBool TextMesh_Get_Custom_PropRichText(ScriptTextMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_richText");
    // Booleans go back as exactly 1 or 0, the two values script code expects in a bool.
    return self->GetRichText() ? 1 : 0;
}

void TextMesh_Set_Custom_PropRichText(ScriptTextMeshArg self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_richText");
    // Any non-zero value counts as true, so the setting does not depend on which bit pattern the
    // caller used.
    self->SetRichText(value != 0);
}

// A Color crosses by pointer in both directions. The caller owns the storage, and the result is
// written into it before the call returns; the pointer must not be kept.
void TextMesh_CUSTOM_INTERNAL_get_color(ScriptTextMeshArg self, ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_color");
    *value = ColorRGBA32ToFloats(self->GetColor());
}

void TextMesh_CUSTOM_INTERNAL_set_color(ScriptTextMeshArg self, const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_color");
    // The conversion loses precision, so a colour need not read back as it was set: 0.25 * 255 =
    // 63.75 is stored as 64 and returns as 64 / 255, about 0.251. Components outside 0 to 1 are
    // clamped and cannot be recovered.
    self->SetColor(ColorRGBAfToBytes(*value));
}

// ---- TrailRenderer: plain fields, no checks ----

float TrailRenderer_Get_Custom_PropTime(ScriptTrailRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_time");
    return self->GetTime();
}

void TrailRenderer_Set_Custom_PropTime(ScriptTrailRendererArg self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_time");
    // A negative time is kept as well: -3 reads back as -3.
    self->SetTime(value);
}

float TrailRenderer_Get_Custom_PropStartWidth(ScriptTrailRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_startWidth");
    return self->GetStartWidth();
}

void TrailRenderer_Set_Custom_PropStartWidth(ScriptTrailRendererArg self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_startWidth");
    // The two widths are set independently, and neither is compared with the other or with zero; a
    // start of -1 with an end of 40 is stored unchanged.
    self->SetStartWidth(value);
}

float TrailRenderer_Get_Custom_PropEndWidth(ScriptTrailRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_endWidth");
    return self->GetEndWidth();
}

void TrailRenderer_Set_Custom_PropEndWidth(ScriptTrailRendererArg self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_endWidth");
    self->SetEndWidth(value);
}

ScriptingBool TrailRenderer_Get_Custom_PropAutodestruct(ScriptTrailRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_autodestruct");
    return self->GetAutodestruct() ? 1 : 0;
}

void TrailRenderer_Set_Custom_PropAutodestruct(ScriptTrailRendererArg self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_autodestruct");
    self->SetAutodestruct(value != 0);
}

// ---- LineRenderer ----

void LineRenderer_CUSTOM_INTERNAL_CALL_SetWidth(ScriptLineRendererArg self, float start, float end)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetWidth");
    // Both ends are replaced in one call, and negative widths pass: an end width of -2 ends up in
    // the line's parameters.
    self->SetWidth(start, end);
}

void LineRenderer_CUSTOM_INTERNAL_CALL_SetColors(ScriptLineRendererArg self, const ColorRGBAf* start, const ColorRGBAf* end)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetColors");
    // Each colour is reduced to bytes before the renderer receives it, by the same conversion as
    // the text mesh colour.
    self->SetColors(ColorRGBAfToBytes(*start), ColorRGBAfToBytes(*end));
}

void LineRenderer_CUSTOM_INTERNAL_CALL_SetVertexCount(ScriptLineRendererArg self, int count)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetVertexCount");
    // A negative count is not stopped here: the renderer logs it and the line is left with no
    // points. Points added by a larger count start at the origin.
    self->SetVertexCount(count);
}

void LineRenderer_CUSTOM_INTERNAL_CALL_SetPosition(ScriptLineRendererArg self, int index, const Vector3f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetPosition");
    // An index outside the line is logged by the renderer and changes nothing; in particular it
    // does not lengthen the line, so scripts must set the vertex count first.
    self->SetPosition(index, *position);
}

ScriptingBool LineRenderer_Get_Custom_PropUseWorldSpace(ScriptLineRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_useWorldSpace");
    return self->GetUseWorldSpace() ? 1 : 0;
}

void LineRenderer_Set_Custom_PropUseWorldSpace(ScriptLineRendererArg self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useWorldSpace");
    self->SetUseWorldSpace(value != 0);
}

// Entry i of this table is bound to entry i of s_TextMesh_IcallFuncs. A member added, removed or
// moved here needs the same change at the same place there, or every later name is bound to the
// wrong function.
const char* const s_TextMesh_IcallNames[] = {
    "KorvaEngine.TextMesh::get_text",
    "KorvaEngine.TextMesh::set_text",
    "KorvaEngine.TextMesh::get_font",
    "KorvaEngine.TextMesh::set_font",
    "KorvaEngine.TextMesh::get_fontSize",
    "KorvaEngine.TextMesh::set_fontSize",
    "KorvaEngine.TextMesh::get_fontStyle",
    "KorvaEngine.TextMesh::set_fontStyle",
    "KorvaEngine.TextMesh::get_offsetZ",
    "KorvaEngine.TextMesh::set_offsetZ",
    "KorvaEngine.TextMesh::get_alignment",
    "KorvaEngine.TextMesh::set_alignment",
    "KorvaEngine.TextMesh::get_anchor",
    "KorvaEngine.TextMesh::set_anchor",
    "KorvaEngine.TextMesh::get_characterSize",
    "KorvaEngine.TextMesh::set_characterSize",
    "KorvaEngine.TextMesh::get_lineSpacing",
    "KorvaEngine.TextMesh::set_lineSpacing",
    "KorvaEngine.TextMesh::get_tabSize",
    "KorvaEngine.TextMesh::set_tabSize",
    "KorvaEngine.TextMesh::get_richText",
    "KorvaEngine.TextMesh::set_richText",
    "KorvaEngine.TextMesh::INTERNAL_get_color",
    "KorvaEngine.TextMesh::INTERNAL_set_color",
};

// The casts erase the function types, so the compiler cannot notice when a parameter list differs
// from the script declaration or when two entries are swapped. Getter and setter stand side by
// side in both tables, which makes a shift easier to see.
const void* const s_TextMesh_IcallFuncs[] = {
    reinterpret_cast<const void*>(&TextMesh_Get_Custom_PropText),
    reinterpret_cast<const void*>(&TextMesh_Set_Custom_PropText),
    reinterpret_cast<const void*>(&TextMesh_Get_Custom_PropFont),
    reinterpret_cast<const void*>(&TextMesh_Set_Custom_PropFont),
    reinterpret_cast<const void*>(&TextMesh_Get_Custom_PropFontSize),
    reinterpret_cast<const void*>(&TextMesh_Set_Custom_PropFontSize),
    reinterpret_cast<const void*>(&TextMesh_Get_Custom_PropFontStyle),
    reinterpret_cast<const void*>(&TextMesh_Set_Custom_PropFontStyle),
    reinterpret_cast<const void*>(&TextMesh_Get_Custom_PropOffsetZ),
    reinterpret_cast<const void*>(&TextMesh_Set_Custom_PropOffsetZ),
    reinterpret_cast<const void*>(&TextMesh_Get_Custom_PropAlignment),
    reinterpret_cast<const void*>(&TextMesh_Set_Custom_PropAlignment),
    reinterpret_cast<const void*>(&TextMesh_Get_Custom_PropAnchor),
    reinterpret_cast<const void*>(&TextMesh_Set_Custom_PropAnchor),
    reinterpret_cast<const void*>(&TextMesh_Get_Custom_PropCharacterSize),
    reinterpret_cast<const void*>(&TextMesh_Set_Custom_PropCharacterSize),
    reinterpret_cast<const void*>(&TextMesh_Get_Custom_PropLineSpacing),
    reinterpret_cast<const void*>(&TextMesh_Set_Custom_PropLineSpacing),
    reinterpret_cast<const void*>(&TextMesh_Get_Custom_PropTabSize),
    reinterpret_cast<const void*>(&TextMesh_Set_Custom_PropTabSize),
    reinterpret_cast<const void*>(&TextMesh_Get_Custom_PropRichText),
    reinterpret_cast<const void*>(&TextMesh_Set_Custom_PropRichText),
    reinterpret_cast<const void*>(&TextMesh_CUSTOM_INTERNAL_get_color),
    reinterpret_cast<const void*>(&TextMesh_CUSTOM_INTERNAL_set_color),
};

// The names carry the class, which keeps members such as get_time apart from members of the same
// name in other classes.
const char* const s_TrailRenderer_IcallNames[] = {
    "KorvaEngine.TrailRenderer::get_time",
    "KorvaEngine.TrailRenderer::set_time",
    "KorvaEngine.TrailRenderer::get_startWidth",
    "KorvaEngine.TrailRenderer::set_startWidth",
    "KorvaEngine.TrailRenderer::get_endWidth",
    "KorvaEngine.TrailRenderer::set_endWidth",
    "KorvaEngine.TrailRenderer::get_autodestruct",
    "KorvaEngine.TrailRenderer::set_autodestruct",
};

// In the order of the trail's names above.
const void* const s_TrailRenderer_IcallFuncs[] = {
    reinterpret_cast<const void*>(&TrailRenderer_Get_Custom_PropTime),
    reinterpret_cast<const void*>(&TrailRenderer_Set_Custom_PropTime),
    reinterpret_cast<const void*>(&TrailRenderer_Get_Custom_PropStartWidth),
    reinterpret_cast<const void*>(&TrailRenderer_Set_Custom_PropStartWidth),
    reinterpret_cast<const void*>(&TrailRenderer_Get_Custom_PropEndWidth),
    reinterpret_cast<const void*>(&TrailRenderer_Set_Custom_PropEndWidth),
    reinterpret_cast<const void*>(&TrailRenderer_Get_Custom_PropAutodestruct),
    reinterpret_cast<const void*>(&TrailRenderer_Set_Custom_PropAutodestruct),
};

// Only useWorldSpace has a getter: widths, colours, vertex count and positions can be set through
// this table but not read back.
const char* const s_LineRenderer_IcallNames[] = {
    "KorvaEngine.LineRenderer::INTERNAL_CALL_SetWidth",
    "KorvaEngine.LineRenderer::INTERNAL_CALL_SetColors",
    "KorvaEngine.LineRenderer::INTERNAL_CALL_SetVertexCount",
    "KorvaEngine.LineRenderer::INTERNAL_CALL_SetPosition",
    "KorvaEngine.LineRenderer::get_useWorldSpace",
    "KorvaEngine.LineRenderer::set_useWorldSpace",
};

// In the order of the line's names above; the first four follow the INTERNAL_CALL_ names, the last
// two the property accessors.
const void* const s_LineRenderer_IcallFuncs[] = {
    reinterpret_cast<const void*>(&LineRenderer_CUSTOM_INTERNAL_CALL_SetWidth),
    reinterpret_cast<const void*>(&LineRenderer_CUSTOM_INTERNAL_CALL_SetColors),
    reinterpret_cast<const void*>(&LineRenderer_CUSTOM_INTERNAL_CALL_SetVertexCount),
    reinterpret_cast<const void*>(&LineRenderer_CUSTOM_INTERNAL_CALL_SetPosition),
    reinterpret_cast<const void*>(&LineRenderer_Get_Custom_PropUseWorldSpace),
    reinterpret_cast<const void*>(&LineRenderer_Set_Custom_PropUseWorldSpace),
};
}

// Binds the three classes. It has to run before a script first uses one of these members, since
// the runtime finds the native function through this registration.
void RegisterTextMeshAndLineICalls()
{
    // No count is passed and the tables have no end marker, so their length comes from the array
    // types: they must stay arrays and not become pointers. Each names table has to go with the
    // functions table of its own class.
    AddInternalCalls(s_TextMesh_IcallNames, s_TextMesh_IcallFuncs);
    AddInternalCalls(s_TrailRenderer_IcallNames, s_TrailRenderer_IcallFuncs);
    AddInternalCalls(s_LineRenderer_IcallNames, s_LineRenderer_IcallFuncs);
}
