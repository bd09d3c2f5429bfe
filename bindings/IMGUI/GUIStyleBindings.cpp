// The internal calls of the script GUIStyle, GUIStyleState and RectOffset classes over the native
// values in their first fields. A style owns its native style; a state or offset either owns its
// value or is a view into a style (its second field holds that style), which it never frees.
// Init, InitCopy and Cleanup run on any thread (finalisers run on theirs); every other member
// checks the thread first.
#include "bindings/IMGUI/IMGUIBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/RectOffset.h"
#include "Runtime/IMGUI/UTF16String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "bindings/IMGUI/ScriptObjectFields.h"

namespace
{
// These handles wrap a script object and give typed access to the pointer in its first field, so
// self->m_Name reads straight from the native style. The template argument is a promise about what
// that field holds, and using the wrong handle would reinterpret foreign memory.
typedef ScriptingObjectWithIntPtrField<GUIStyle> ScriptStyle;
typedef ScriptingObjectWithIntPtrField<GUIStyleState> ScriptStyleState;
typedef ScriptingObjectWithIntPtrField<RectOffset> ScriptRectOffset;

// A prefix label is drawn while the shared temporary content may be in use.
GUIContent s_TempPrefixLabelGUIContent;

// The script Internal_DrawArguments and Internal_DrawWithTextSelectionArguments structs.
struct DrawArguments
{
    // The script passes the address of its own struct, so the order and size of the fields must
    // match it exactly. The flags are int32_t, four bytes each; a C++ bool would shift the fields
    // after it. The target may be null, which Internal_Draw checks.
    GUIStyle* target;
    Rectf position;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
};

// The same layout rule holds as for DrawArguments, but the field order differs: the selection
// range and colours come before the flags. The two structs cannot share a common prefix beyond
// target and position.
struct DrawWithTextSelectionArguments
{
    GUIStyle* target;
    Rectf position;
    int32_t firstPos;
    int32_t lastPos;
    ColorRGBAf cursorColor;
    ColorRGBAf selectionColor;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
    int32_t drawSelectionAsComposition;
};

// A state or offset read from a style keeps that style in its second field.
bool IsViewIntoStyle(ScriptingObjectPtr object)
{
    // A non-null second field marks a view. The pointer in the first field then lies inside the
    // native style, so it was not allocated by itself and must not be passed to KORVA_DELETE.
    return GUIScriptFields::Read<void*>(object) != nullptr;
}

// Replaces the object's native value with a new one, freeing what it owned before.
template<class T>
void InitNativeValue(ScriptingObjectWithIntPtrField<T> self, T* value, bool canBeView)
{
    // The caller has already allocated the value and hands over ownership. With no object to store
    // it in, it must be freed here or nobody would hold it any more.
    if (self.IsNull())
    {
        KORVA_DELETE(value, kMemNewDelete);
        return;
    }
    // The old pointer is fetched before SetPtr overwrites the field, because that field is the one
    // place it is recorded.
    T* old = self.GetPtr();
    // The delete is skipped for an object that never had a value and for a view, whose old pointer
    // belongs to a style. With canBeView false the second field is not read at all, which is how
    // styles are handled.
    if (old != nullptr && !(canBeView && IsViewIntoStyle(self.GetScriptingObject())))
        KORVA_DELETE(old, kMemNewDelete);
    // From here on the script object owns the new value, and the matching Cleanup call frees it.
    self.SetPtr(value);
}

// Frees an owned value and clears the field, so a second Cleanup finds nothing.
template<class T>
void CleanupNativeValue(ScriptingObjectWithIntPtrField<T> self, bool canBeView)
{
    T* native = self.GetPtr();
    // The null test stands first, so an object already cleaned up returns without a look at its
    // second field. A view also returns here and keeps its pointer, since the memory is released
    // together with the style that contains it.
    if (native == nullptr || (canBeView && IsViewIntoStyle(self.GetScriptingObject())))
        return;
    KORVA_DELETE(native, kMemNewDelete);
    // Clearing the field also lets a later Init see null and skip its own delete of the old value.
    self.SetPtr(nullptr);
}

// The static members take the native style as a pointer; a cleaned-up style passes null.
GUIStyle& StyleOrRaise(GUIStyle* style)
{
    // As with the controls, the code below counts on the raise not returning. The instance members
    // use a ScriptStyle handle instead and do not pass through here.
    if (style == nullptr)
        Scripting::RaiseNullException("%s", "");
    return *style;
}

// Maps the script's index to a member: 0 is the border, 1 the margin, 2 the padding and 3 the
// overflow. The array holds addresses, so the result refers to the style's own offset and not to a
// copy. There is no range check here; callers run CheckOffsetIndex first.
RectOffset& RectOffsetOf(GUIStyle& style, int index)
{
    RectOffset* const offsets[] = { &style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow };
    return *offsets[index];
}

// Must run before GetStyleState is given an index from script; -1, for instance, raises here. The
// test uses kStateCount while the message spells out 0 to 7, so a change to the count needs a
// change to the text as well.
void CheckStateIndex(int index)
{
    if (index < 0 || index >= GUIStyle::kStateCount)
        Scripting::RaiseOutOfRangeException("Style state index %d is outside 0 to 7", index);
}

// The upper limit 3 is the last slot of the array in RectOffsetOf, so 3 passes and 4 raises.
// Adding an offset there means widening this test and its message too.
void CheckOffsetIndex(int index)
{
    if (index < 0 || index > 3)
        Scripting::RaiseOutOfRangeException("Rect offset index %d is outside 0 to 3", index);
}

// ---- GUIStyle: life cycle ----

void GUIStyle_CUSTOM_Init(ScriptStyle self)
{
    // The new style exists before the old one is freed. The false says that a style is not a view,
    // so an earlier native style in the object is deleted.
    InitNativeValue(self, KORVA_NEW(GUIStyle, kMemNewDelete)(), false);
}

void GUIStyle_CUSTOM_InitCopy(ScriptStyle self, ScriptStyle other)
{
    const GUIStyle* source = other.GetPtr();
    // Both objects are tested before the copy is allocated, so raising here leaves no native style
    // behind and the target unchanged.
    if (source == nullptr || self.IsNull())
        Scripting::RaiseNullException("%s", "");
    // The copy is complete before InitNativeValue frees the target's old style. That order keeps
    // the call correct even when both arguments are the same object, since the source is read
    // while it still exists.
    InitNativeValue(self, KORVA_NEW(GUIStyle, kMemNewDelete)(*source), false);
}

// Frees the native style and clears the field. State and offset views hold addresses inside that
// style, so they are usable only as long as it lives; their second field keeps a reference to the
// script style for that reason.
void GUIStyle_CUSTOM_Cleanup(ScriptStyle self)
{
    CleanupNativeValue(self, false);
}

// ---- GUIStyle: plain fields ----

ScriptingStringPtr GUIStyle_Get_Custom_PropName(ScriptStyle self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_name");
    return scripting_string_new(self->m_Name);
}

void GUIStyle_Set_Custom_PropName(ScriptStyle self, ICallString value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_name");
    // The handle is resolved to the native style before the text is converted and assigned. The
    // name is then stored as UTF-8, the form the getter feeds to scripting_string_new.
    GUIStyle& style = *self;
    style.m_Name = value.AsUTF8();
}

// Generates a getter and setter pair for a field that crosses as a plain number. The cast in the
// getter brings the field to the script's type, and the setter stores whatever it is given without
// a range check. Prop becomes part of the function names used in the table below, while getName
// and setName serve the thread check.
#define GUI_STYLE_FIELD(Prop, getName, setName, Type, field)                    \
    Type GUIStyle_Get_Custom_Prop##Prop(ScriptStyle self)                       \
    {                                                                           \
        SCRIPTINGAPI_THREAD_CHECK(getName);                                     \
        return (Type)self->field;                                               \
    }                                                                           \
    void GUIStyle_Set_Custom_Prop##Prop(ScriptStyle self, Type value)           \
    {                                                                           \
        SCRIPTINGAPI_THREAD_CHECK(setName);                                     \
        self->field = value;                                                    \
    }

// Separate from the macro above because a boolean crosses as ScriptingBool: the getter yields
// exactly 1 or 0, and the setter compares with zero, so an input of 2 is stored as true.
#define GUI_STYLE_BOOL_FIELD(Prop, getName, setName, field)                     \
    ScriptingBool GUIStyle_Get_Custom_Prop##Prop(ScriptStyle self)              \
    {                                                                           \
        SCRIPTINGAPI_THREAD_CHECK(getName);                                     \
        return self->field ? 1 : 0;                                             \
    }                                                                           \
    void GUIStyle_Set_Custom_Prop##Prop(ScriptStyle self, ScriptingBool value)  \
    {                                                                           \
        SCRIPTINGAPI_THREAD_CHECK(setName);                                     \
        self->field = value != 0;                                               \
    }

// This line produces GUIStyle_Get_Custom_PropImagePosition and
// GUIStyle_Set_Custom_PropImagePosition, which a text search for the full names finds only in the
// function table. Property and field names need not agree: Clipping reads and writes
// m_TextClipping. Choices such as alignment travel as int.
GUI_STYLE_FIELD(ImagePosition, "get_imagePosition", "set_imagePosition", int, m_ImagePosition)
GUI_STYLE_FIELD(Alignment, "get_alignment", "set_alignment", int, m_Alignment)
GUI_STYLE_BOOL_FIELD(WordWrap, "get_wordWrap", "set_wordWrap", m_WordWrap)
GUI_STYLE_FIELD(Clipping, "get_clipping", "set_clipping", int, m_TextClipping)
GUI_STYLE_FIELD(FixedWidth, "get_fixedWidth", "set_fixedWidth", float, m_FixedWidth)
GUI_STYLE_FIELD(FixedHeight, "get_fixedHeight", "set_fixedHeight", float, m_FixedHeight)
GUI_STYLE_BOOL_FIELD(StretchWidth, "get_stretchWidth", "set_stretchWidth", m_StretchWidth)
GUI_STYLE_BOOL_FIELD(StretchHeight, "get_stretchHeight", "set_stretchHeight", m_StretchHeight)
GUI_STYLE_FIELD(FontSize, "get_fontSize", "set_fontSize", int, m_FontSize)
GUI_STYLE_FIELD(FontStyle, "get_fontStyle", "set_fontStyle", int, m_FontStyle)
GUI_STYLE_BOOL_FIELD(RichText, "get_richText", "set_richText", m_RichText)

#undef GUI_STYLE_FIELD
#undef GUI_STYLE_BOOL_FIELD

void GUIStyle_CUSTOM_INTERNAL_get_contentOffset(ScriptStyle self, Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_contentOffset");
    *value = self->m_ContentOffset;
}

// Vectors cross by pointer and not by value, hence the hand-written pairs here in place of the
// macros. The value is copied into the style, and the pointer is not kept.
void GUIStyle_CUSTOM_INTERNAL_set_contentOffset(ScriptStyle self, const Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_contentOffset");
    self->m_ContentOffset = *value;
}

void GUIStyle_CUSTOM_INTERNAL_get_Internal_clipOffset(ScriptStyle self, Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_Internal_clipOffset");
    *value = self->m_ClipOffset;
}

void GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset(ScriptStyle self, const Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_Internal_clipOffset");
    // Writes m_ClipOffset, a field apart from the content offset above; setting one leaves the
    // other as it was.
    self->m_ClipOffset = *value;
}

// ---- GUIStyle: states, offsets, font ----

GUIStyleState* GUIStyle_CUSTOM_GetStyleStatePtr(ScriptStyle self, int index)
{
    SCRIPTINGAPI_THREAD_CHECK("GetStyleStatePtr");
    GUIStyle& style = *self;
    CheckStateIndex(index);
    // Hands out the address of the state inside the style, not a copy, so changes made through it
    // are changes to the style. The script object wrapping it must record the style in its second
    // field, or Cleanup would take the state for an owned value and delete it.
    return &style.GetStyleState(index);
}

// Copies a state's values into the style's own slot. The slot keeps its address, so views that
// were handed out for this index stay valid and show the new values.
void GUIStyle_CUSTOM_AssignStyleState(ScriptStyle self, int index, const GUIStyleState* source)
{
    SCRIPTINGAPI_THREAD_CHECK("AssignStyleState");
    GUIStyle& style = *self;
    CheckStateIndex(index);
    // Index and source are both verified before the first write, so a bad call leaves the style
    // untouched.
    if (source == nullptr)
        Scripting::RaiseNullException("%s", "");
    GUIStyleState& target = style.GetStyleState(index);
    // The fields are copied one at a time, so a field added to GUIStyleState is not carried over
    // until it is added here. Assigning a state to its own slot changes nothing.
    target.m_Background = source->m_Background;
    target.m_TextColor = source->m_TextColor;
}

RectOffset* GUIStyle_CUSTOM_GetRectOffsetPtr(ScriptStyle self, int index)
{
    SCRIPTINGAPI_THREAD_CHECK("GetRectOffsetPtr");
    GUIStyle& style = *self;
    CheckOffsetIndex(index);
    // Like the states, this is an address within the style: index 1 gives the live margin, and a
    // script that sets its left value alters the style directly. It remains good for as long as
    // the native style exists.
    return &RectOffsetOf(style, index);
}

// The counterpart of AssignStyleState for offsets, with the same order of checks: style, index,
// source, and then the write.
void GUIStyle_CUSTOM_AssignRectOffset(ScriptStyle self, int index, const RectOffset* source)
{
    SCRIPTINGAPI_THREAD_CHECK("AssignRectOffset");
    GUIStyle& style = *self;
    CheckOffsetIndex(index);
    if (source == nullptr)
        Scripting::RaiseNullException("%s", "");
    // The whole struct is assigned into the existing member, so new RectOffset fields come along
    // by themselves, and views of this offset keep pointing at the right place.
    RectOffsetOf(style, index) = *source;
}

float GUIStyle_CUSTOM_Internal_GetLineHeight(GUIStyle* style)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetLineHeight");
    // One of the static members that take the raw native pointer, so the null test has to be made
    // here before the method call.
    return StyleOrRaise(style).GetLineHeight();
}

void GUIStyle_CUSTOM_SetFontInternal(ScriptStyle self, ReadOnlyScriptingObjectOfType<Font> value)
{
    SCRIPTINGAPI_THREAD_CHECK("SetFontInternal");
    // The font is held as a PPtr and not as a bare pointer. GetFontInternal goes the other way,
    // from the PPtr to a Font pointer and then to the script wrapper.
    self->m_Font = PPtr<Font>(value.GetPtr());
}

ScriptingObjectPtr GUIStyle_CUSTOM_GetFontInternal(ScriptStyle self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetFontInternal");
    return Scripting::ScriptingWrapperFor(static_cast<Font*>(self->m_Font));
}

// ---- GUIStyle: drawing ----

void GUIStyle_CUSTOM_Internal_Draw(ScriptingObjectPtr content, const DrawArguments* arguments)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_Draw");
    // The target is checked before the content conversion below writes to the shared temporary, so
    // a null style raises without disturbing it.
    const GUIStyle& style = StyleOrRaise(arguments->target);
    // This uses the Draw overload in which the script states hover, active, on and focus itself.
    // The flags are int32_t in the struct and are compared with zero to become real booleans.
    style.Draw(GetGUIState(), arguments->position, MonoGUIContentToTempNative(content), arguments->isHover != 0, arguments->isActive != 0,
        arguments->on != 0, arguments->hasKeyboardFocus != 0);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2(GUIStyle* style, const Rectf* position, ScriptingObjectPtr content, int controlID, ScriptingBool on)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_Draw2");
    // The other Draw overload: the script passes a control ID in place of the hover, active and
    // focus flags, and only the on flag is still given explicitly.
    StyleOrRaise(style).Draw(GetGUIState(), *position, MonoGUIContentToTempNative(content), controlID, on != 0);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawPrefixLabel(GUIStyle* style, const Rectf* position, ScriptingObjectPtr content, int controlID,
    ScriptingBool on)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_DrawPrefixLabel");
    const GUIStyle& target = StyleOrRaise(style);
    // The content is converted into a dedicated static object, so whatever sits in the shared
    // temporary survives this call. Using MonoGUIContentToTempNative here would replace content
    // that an enclosing control may still be drawing. The object is itself reused by the next
    // prefix label.
    MonoGUIContentToNative(content, s_TempPrefixLabelGUIContent);
    target.Draw(GetGUIState(), *position, s_TempPrefixLabelGUIContent, controlID, on != 0);
}

float GUIStyle_CUSTOM_Internal_GetCursorFlashOffset()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetCursorFlashOffset");
    const GUIManager* manager = GetGUIManagerPtr();
    // With no GUI manager the offset is 0, so a script can ask for it at any time without a null
    // check of its own.
    return manager != nullptr ? manager->GetCursorFlashTime() : 0.0f;
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor(GUIStyle* style, const Rectf* position, ScriptingObjectPtr content, int index,
    const ColorRGBAf* cursorColor)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_DrawCursor");
    // The index is a position in the content's text, and the colour is given per call, not read
    // from the style. No range check on the index is made here.
    StyleOrRaise(style).DrawCursor(GetGUIState(), *position, MonoGUIContentToTempNative(content), index, *cursorColor);
}

void GUIStyle_CUSTOM_Internal_DrawWithTextSelection(ScriptingObjectPtr content, const DrawWithTextSelectionArguments* arguments)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_DrawWithTextSelection");
    const GUIStyle& style = StyleOrRaise(arguments->target);
    // The argument order is not the struct's order: the composition flag, last in the struct,
    // comes before the selection range here. Neighbouring arguments share a type, so the compiler
    // would not notice a swap of two flags, of firstPos and lastPos, or of the two colours.
    style.DrawWithTextSelection(GetGUIState(), arguments->position, MonoGUIContentToTempNative(content), arguments->isHover != 0,
        arguments->isActive != 0, arguments->on != 0, arguments->hasKeyboardFocus != 0, arguments->drawSelectionAsComposition != 0, arguments->firstPos,
        arguments->lastPos, arguments->cursorColor, arguments->selectionColor);
}

// Has no style argument: the default font is set on the GUIStyle class, not on one style. A
// style's own font is set through SetFontInternal.
void GUIStyle_CUSTOM_SetDefaultFont(ReadOnlyScriptingObjectOfType<Font> font)
{
    SCRIPTINGAPI_THREAD_CHECK("SetDefaultFont");
    GUIStyle::SetDefaultFont(font.GetPtr());
}

// ---- GUIStyle: measuring ----

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(GUIStyle* style, const Rectf* position, ScriptingObjectPtr content, int index,
    Vector2f* result)
{
    // The position is written through the result pointer, which the caller must supply. The index
    // goes in and a point comes out; the next function takes a point and gives back an index.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_GetCursorPixelPosition");
    *result = StyleOrRaise(style).GetCursorPixelPosition(*position, MonoGUIContentToTempNative(content), index);
}

int GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex(GUIStyle* style, const Rectf* position, ScriptingObjectPtr content, const Vector2f* point)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_GetCursorStringIndex");
    // The same style, rectangle and content should be passed as for GetCursorPixelPosition if the
    // two results are to correspond, because both are worked out from that layout.
    return StyleOrRaise(style).GetCursorStringIndex(*position, MonoGUIContentToTempNative(content), *point);
}

int GUIStyle_CUSTOM_Internal_GetNumCharactersThatFitWithinWidth(GUIStyle* style, ICallString text, float width)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetNumCharactersThatFitWithinWidth");
    const GUIStyle& target = StyleOrRaise(style);
    // Plain text is measured here, so no GUIContent is involved and the shared temporary stays
    // untouched. The converted text is a named local so that it outlives the measuring call that
    // reads it.
    const UTF16String units(text.AsUTF8().c_str());
    return target.GetNumCharactersThatFitWithinWidth(units, width);
}

// Measures without a width, whereas Internal_CalcHeight takes the available width as input and
// returns a height for it. Both convert the content afresh on each call.
void GUIStyle_CUSTOM_Internal_CalcSize(GUIStyle* style, ScriptingObjectPtr content, Vector2f* result)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_CalcSize");
    *result = StyleOrRaise(style).CalcSize(MonoGUIContentToTempNative(content));
}

float GUIStyle_CUSTOM_Internal_CalcHeight(GUIStyle* style, ScriptingObjectPtr content, float width)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_CalcHeight");
    return StyleOrRaise(style).CalcHeight(MonoGUIContentToTempNative(content), width);
}

void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(GUIStyle* style, ScriptingObjectPtr content, float* minWidth, float* maxWidth)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_CalcMinMaxWidth");
    // Both widths come back through references bound to the caller's two pointers, so neither may
    // be null. The minimum is the first of the two, and swapping them would still compile.
    StyleOrRaise(style).CalcMinMaxWidth(MonoGUIContentToTempNative(content), *minWidth, *maxWidth);
}

// ---- GUIStyleState ----

void GUIStyleState_CUSTOM_Init(ScriptStyleState self)
{
    // Passing true makes InitNativeValue look at the second field before it frees an earlier
    // value, since a state object may point into a style. A fresh object has no earlier value to
    // free.
    InitNativeValue(self, KORVA_NEW(GUIStyleState, kMemNewDelete)(), true);
}

void GUIStyleState_CUSTOM_Cleanup(ScriptStyleState self)
{
    // An owned state is deleted and its field cleared. For a view nothing is freed, so a finaliser
    // running for it does not harm the style it came from.
    CleanupNativeValue(self, true);
}

void GUIStyleState_CUSTOM_SetBackgroundInternal(ScriptStyleState self, ReadOnlyScriptingObjectOfType<Texture2D> value)
{
    SCRIPTINGAPI_THREAD_CHECK("SetBackgroundInternal");
    // The texture is kept as a PPtr, like the font of a style. On a view the write lands in the
    // style itself, because the pointer leads into it.
    self->m_Background = PPtr<Texture2D>(value.GetPtr());
}

ScriptingObjectPtr GUIStyleState_CUSTOM_GetBackgroundInternal(ScriptStyleState self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetBackgroundInternal");
    return Scripting::ScriptingWrapperFor(static_cast<Texture2D*>(self->m_Background));
}

void GUIStyleState_CUSTOM_INTERNAL_get_textColor(ScriptStyleState self, ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_textColor");
    *value = self->m_TextColor;
}

// When the state was read from a style, the new colour takes effect in that style at once, with no
// need for AssignStyleState. For a state with its own value it stays there until assigned.
void GUIStyleState_CUSTOM_INTERNAL_set_textColor(ScriptStyleState self, const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_textColor");
    self->m_TextColor = *value;
}

// ---- RectOffset ----

void RectOffset_CUSTOM_Init(ScriptRectOffset self)
{
    // Starts an offset that the script object owns. As with states, true protects a value lying
    // inside a style from being deleted as the old one.
    InitNativeValue(self, KORVA_NEW(RectOffset, kMemNewDelete)(), true);
}

void RectOffset_CUSTOM_Cleanup(ScriptRectOffset self)
{
    CleanupNativeValue(self, true);
}

// Works like the numeric style macro, with int fixed as the type and so no cast. The edges are
// stored unchecked, negative numbers included, and on a view the setter writes straight into the
// style's border, margin, padding or overflow.
#define RECT_OFFSET_FIELD(Prop, getName, setName, field)                        \
    int RectOffset_Get_Custom_Prop##Prop(ScriptRectOffset self)                 \
    {                                                                           \
        SCRIPTINGAPI_THREAD_CHECK(getName);                                     \
        return self->field;                                                     \
    }                                                                           \
    void RectOffset_Set_Custom_Prop##Prop(ScriptRectOffset self, int value)     \
    {                                                                           \
        SCRIPTINGAPI_THREAD_CHECK(setName);                                     \
        self->field = value;                                                    \
    }

// Expands to RectOffset_Get_Custom_PropLeft and RectOffset_Set_Custom_PropLeft over m_Left. The
// function table refers to these names, so renaming the first argument breaks the build there.
RECT_OFFSET_FIELD(Left, "get_left", "set_left", m_Left)
RECT_OFFSET_FIELD(Right, "get_right", "set_right", m_Right)
RECT_OFFSET_FIELD(Top, "get_top", "set_top", m_Top)
RECT_OFFSET_FIELD(Bottom, "get_bottom", "set_bottom", m_Bottom)

#undef RECT_OFFSET_FIELD

int RectOffset_Get_Custom_PropHorizontal(ScriptRectOffset self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_horizontal");
    // Obtained from a RectOffset method and not from a field, which is why there is no setter: a
    // script changes it by way of the left and right edges.
    return self->GetHorizontal();
}

int RectOffset_Get_Custom_PropVertical(ScriptRectOffset self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_vertical");
    return self->GetVertical();
}

// The input rectangle is const and stays as it was; the adjusted one is returned by value. The
// offset is not changed either.
Rectf RectOffset_CUSTOM_INTERNAL_CALL_Add(ScriptRectOffset self, const Rectf* rect)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Add");
    return self->Add(*rect);
}

Rectf RectOffset_CUSTOM_INTERNAL_CALL_Remove(ScriptRectOffset self, const Rectf* rect)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Remove");
    // The opposite operation to Add, with the same contract: a new rectangle is returned and both
    // inputs are left alone.
    return self->Remove(*rect);
}

// Matched by index with s_GUIStyleBindings_IcallFunctions. The states come first, then the
// offsets, and the GUIStyle group starts at index 20 with Init in both arrays. Several classes
// share method names such as Init and Cleanup, so the class part of the string is what tells them
// apart.
const char* const s_GUIStyleBindings_IcallNames[] = {
    "KorvaEngine.GUIStyleState::Init",
    "KorvaEngine.GUIStyleState::Cleanup",
    "KorvaEngine.GUIStyleState::SetBackgroundInternal",
    "KorvaEngine.GUIStyleState::GetBackgroundInternal",
    "KorvaEngine.GUIStyleState::INTERNAL_get_textColor",
    "KorvaEngine.GUIStyleState::INTERNAL_set_textColor",
    "KorvaEngine.RectOffset::Init",
    "KorvaEngine.RectOffset::Cleanup",
    "KorvaEngine.RectOffset::get_left",
    "KorvaEngine.RectOffset::set_left",
    "KorvaEngine.RectOffset::get_right",
    "KorvaEngine.RectOffset::set_right",
    "KorvaEngine.RectOffset::get_top",
    "KorvaEngine.RectOffset::set_top",
    "KorvaEngine.RectOffset::get_bottom",
    "KorvaEngine.RectOffset::set_bottom",
    "KorvaEngine.RectOffset::get_horizontal",
    "KorvaEngine.RectOffset::get_vertical",
    "KorvaEngine.RectOffset::INTERNAL_CALL_Add",
    "KorvaEngine.RectOffset::INTERNAL_CALL_Remove",
    "KorvaEngine.GUIStyle::Init",
    "KorvaEngine.GUIStyle::InitCopy",
    "KorvaEngine.GUIStyle::Cleanup",
    "KorvaEngine.GUIStyle::get_name",
    "KorvaEngine.GUIStyle::set_name",
    "KorvaEngine.GUIStyle::get_imagePosition",
    "KorvaEngine.GUIStyle::set_imagePosition",
    "KorvaEngine.GUIStyle::get_alignment",
    "KorvaEngine.GUIStyle::set_alignment",
    "KorvaEngine.GUIStyle::get_wordWrap",
    "KorvaEngine.GUIStyle::set_wordWrap",
    "KorvaEngine.GUIStyle::get_clipping",
    "KorvaEngine.GUIStyle::set_clipping",
    "KorvaEngine.GUIStyle::INTERNAL_get_contentOffset",
    "KorvaEngine.GUIStyle::INTERNAL_set_contentOffset",
    "KorvaEngine.GUIStyle::INTERNAL_get_Internal_clipOffset",
    "KorvaEngine.GUIStyle::INTERNAL_set_Internal_clipOffset",
    "KorvaEngine.GUIStyle::get_fixedWidth",
    "KorvaEngine.GUIStyle::set_fixedWidth",
    "KorvaEngine.GUIStyle::get_fixedHeight",
    "KorvaEngine.GUIStyle::set_fixedHeight",
    "KorvaEngine.GUIStyle::get_stretchWidth",
    "KorvaEngine.GUIStyle::set_stretchWidth",
    "KorvaEngine.GUIStyle::get_stretchHeight",
    "KorvaEngine.GUIStyle::set_stretchHeight",
    "KorvaEngine.GUIStyle::get_fontSize",
    "KorvaEngine.GUIStyle::set_fontSize",
    "KorvaEngine.GUIStyle::get_fontStyle",
    "KorvaEngine.GUIStyle::set_fontStyle",
    "KorvaEngine.GUIStyle::get_richText",
    "KorvaEngine.GUIStyle::set_richText",
    "KorvaEngine.GUIStyle::GetStyleStatePtr",
    "KorvaEngine.GUIStyle::AssignStyleState",
    "KorvaEngine.GUIStyle::GetRectOffsetPtr",
    "KorvaEngine.GUIStyle::AssignRectOffset",
    "KorvaEngine.GUIStyle::Internal_GetLineHeight",
    "KorvaEngine.GUIStyle::SetFontInternal",
    "KorvaEngine.GUIStyle::GetFontInternal",
    "KorvaEngine.GUIStyle::Internal_Draw",
    "KorvaEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2",
    "KorvaEngine.GUIStyle::INTERNAL_CALL_Internal_DrawPrefixLabel",
    "KorvaEngine.GUIStyle::Internal_GetCursorFlashOffset",
    "KorvaEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor",
    "KorvaEngine.GUIStyle::Internal_DrawWithTextSelection",
    "KorvaEngine.GUIStyle::SetDefaultFont",
    "KorvaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition",
    "KorvaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex",
    "KorvaEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth",
    "KorvaEngine.GUIStyle::Internal_CalcSize",
    "KorvaEngine.GUIStyle::Internal_CalcHeight",
    "KorvaEngine.GUIStyle::Internal_CalcMinMaxWidth",
};

// Follows the name table and not the order of definition: the contentOffset pair, defined after
// the macro lines, stands between clipping and fixedWidth. The macro-generated functions are
// listed by their pasted names. As the pointers are untyped, a shifted entry would compile and
// then misread its arguments at run time.
const void* const s_GUIStyleBindings_IcallFunctions[] = {
    reinterpret_cast<const void*>(&GUIStyleState_CUSTOM_Init),
    reinterpret_cast<const void*>(&GUIStyleState_CUSTOM_Cleanup),
    reinterpret_cast<const void*>(&GUIStyleState_CUSTOM_SetBackgroundInternal),
    reinterpret_cast<const void*>(&GUIStyleState_CUSTOM_GetBackgroundInternal),
    reinterpret_cast<const void*>(&GUIStyleState_CUSTOM_INTERNAL_get_textColor),
    reinterpret_cast<const void*>(&GUIStyleState_CUSTOM_INTERNAL_set_textColor),
    reinterpret_cast<const void*>(&RectOffset_CUSTOM_Init),
    reinterpret_cast<const void*>(&RectOffset_CUSTOM_Cleanup),
    reinterpret_cast<const void*>(&RectOffset_Get_Custom_PropLeft),
    reinterpret_cast<const void*>(&RectOffset_Set_Custom_PropLeft),
    reinterpret_cast<const void*>(&RectOffset_Get_Custom_PropRight),
    reinterpret_cast<const void*>(&RectOffset_Set_Custom_PropRight),
    reinterpret_cast<const void*>(&RectOffset_Get_Custom_PropTop),
    reinterpret_cast<const void*>(&RectOffset_Set_Custom_PropTop),
    reinterpret_cast<const void*>(&RectOffset_Get_Custom_PropBottom),
    reinterpret_cast<const void*>(&RectOffset_Set_Custom_PropBottom),
    reinterpret_cast<const void*>(&RectOffset_Get_Custom_PropHorizontal),
    reinterpret_cast<const void*>(&RectOffset_Get_Custom_PropVertical),
    reinterpret_cast<const void*>(&RectOffset_CUSTOM_INTERNAL_CALL_Add),
    reinterpret_cast<const void*>(&RectOffset_CUSTOM_INTERNAL_CALL_Remove),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Init),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_InitCopy),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Cleanup),
    reinterpret_cast<const void*>(&GUIStyle_Get_Custom_PropName),
    reinterpret_cast<const void*>(&GUIStyle_Set_Custom_PropName),
    reinterpret_cast<const void*>(&GUIStyle_Get_Custom_PropImagePosition),
    reinterpret_cast<const void*>(&GUIStyle_Set_Custom_PropImagePosition),
    reinterpret_cast<const void*>(&GUIStyle_Get_Custom_PropAlignment),
    reinterpret_cast<const void*>(&GUIStyle_Set_Custom_PropAlignment),
    reinterpret_cast<const void*>(&GUIStyle_Get_Custom_PropWordWrap),
    reinterpret_cast<const void*>(&GUIStyle_Set_Custom_PropWordWrap),
    reinterpret_cast<const void*>(&GUIStyle_Get_Custom_PropClipping),
    reinterpret_cast<const void*>(&GUIStyle_Set_Custom_PropClipping),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_INTERNAL_get_contentOffset),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_INTERNAL_set_contentOffset),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_INTERNAL_get_Internal_clipOffset),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset),
    reinterpret_cast<const void*>(&GUIStyle_Get_Custom_PropFixedWidth),
    reinterpret_cast<const void*>(&GUIStyle_Set_Custom_PropFixedWidth),
    reinterpret_cast<const void*>(&GUIStyle_Get_Custom_PropFixedHeight),
    reinterpret_cast<const void*>(&GUIStyle_Set_Custom_PropFixedHeight),
    reinterpret_cast<const void*>(&GUIStyle_Get_Custom_PropStretchWidth),
    reinterpret_cast<const void*>(&GUIStyle_Set_Custom_PropStretchWidth),
    reinterpret_cast<const void*>(&GUIStyle_Get_Custom_PropStretchHeight),
    reinterpret_cast<const void*>(&GUIStyle_Set_Custom_PropStretchHeight),
    reinterpret_cast<const void*>(&GUIStyle_Get_Custom_PropFontSize),
    reinterpret_cast<const void*>(&GUIStyle_Set_Custom_PropFontSize),
    reinterpret_cast<const void*>(&GUIStyle_Get_Custom_PropFontStyle),
    reinterpret_cast<const void*>(&GUIStyle_Set_Custom_PropFontStyle),
    reinterpret_cast<const void*>(&GUIStyle_Get_Custom_PropRichText),
    reinterpret_cast<const void*>(&GUIStyle_Set_Custom_PropRichText),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_GetStyleStatePtr),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_AssignStyleState),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_GetRectOffsetPtr),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_AssignRectOffset),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Internal_GetLineHeight),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_SetFontInternal),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_GetFontInternal),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Internal_Draw),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawPrefixLabel),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Internal_GetCursorFlashOffset),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Internal_DrawWithTextSelection),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_SetDefaultFont),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Internal_GetNumCharactersThatFitWithinWidth),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Internal_CalcSize),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Internal_CalcHeight),
    reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Internal_CalcMinMaxWidth),
};
}

void ExportGUIStyleBindings()
{
    // One call registers all three classes, so styles, states and offsets become available to
    // scripts together. They depend on one another, because a style hands out pointers that the
    // other two wrap.
    AddInternalCalls(s_GUIStyleBindings_IcallNames, s_GUIStyleBindings_IcallFunctions);
}
