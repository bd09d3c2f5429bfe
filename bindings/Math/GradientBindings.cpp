// The internal calls of the script Gradient class over the native gradient it owns through its
// first field. They may run on any thread (constructors on the loading thread, finalisers), so
// none checks the thread.
#include "bindings/Math/GradientBindings.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Connects script Gradient objects to a native gradient whose raw pointer sits in the script
// object. Init allocates that gradient and Cleanup frees it, both under kMemNewDelete; the members
// that read or write keys only borrow it. Setters first copy the script arrays into stack buffers
// of eight keys and look up the gradient afterwards, so a refused array is logged and returns even
// when the pointer is null. Getters go the other way, scaling stored 8-bit channels and 16-bit
// times back to floats and copying them into a new script array.
typedef ScriptingObjectWithIntPtrField<GradientNEW> ScriptGradient;

// Relies on the raise not returning: control must leave here, or the last line would dereference
// null. Callers must therefore hold nothing that needs releasing when they call it.
GradientNEW& GradientOrRaise(ScriptGradient self)
{
    GradientNEW* gradient = self.GetPtr();
    if (gradient == nullptr)
        Scripting::RaiseNullException("%s", "");
    return *gradient;
}

// Copies up to eight keys out of a script array; null or longer arrays log and fail.
template<class Key>
bool ConvertKeyArray(MonoArray* array, const char* kind, Key (&keys)[GradientNEW::kMaxKeys], int& count)
{
    // Refused with a log entry instead of an exception, so the script carries on with its old
    // keys.
    if (array == nullptr)
    {
        ErrorString(Format("SetKeys: Invalid input %sKey array", kind));
        return false;
    }
    const int length = mono_array_length_safe(array);
    if (length > GradientNEW::kMaxKeys)
    {
        // Only the first letter of kind is tested, so callers must pass "Color" or "Alpha" spelled
        // with the capital.
        ErrorString(Format("Max number of %s keys is %d (given %d)", kind[0] == 'C' ? "color" : "alpha", (int)GradientNEW::kMaxKeys, length));
        return false;
    }
    // An empty array is valid: nothing is copied, count becomes 0 and the call succeeds. The raw
    // copy requires the script's key struct to have the same size and field order as Key.
    if (length > 0)
        memcpy(keys, mono_array_addr_with_size(array, sizeof(Key), 0), sizeof(Key) * length);
    // Written only on success; entries of keys from count onward stay uninitialised and must not
    // be read.
    count = length;
    return true;
}

// elementSize must equal the size of the script struct named by className, since it sets both the
// stride and the number of bytes copied. The keys contain only floats, so a plain memcpy into the
// managed array needs no write barrier.
MonoArray* NewKeyArray(const char* className, size_t elementSize, int count, const void* elements)
{
    MonoClass* keyClass = GetMonoManager().GetMonoClass(className, "KorvaEngine");
    MonoArray* array = InScriptRunningState([&] { return mono_array_new(mono_domain_get(), keyClass, count); });
    if (count > 0)
        memcpy(mono_array_addr_with_size(array, elementSize, 0), elements, elementSize * count);
    return array;
}

// Calling Init twice keeps one gradient, not a leaked one.
void Gradient_CUSTOM_Init(ScriptGradient self)
{
    // Without a script object there is no field to keep the pointer in, so nothing is allocated.
    if (self.GetScriptingObject() == nullptr)
        return;
    GradientNEW* old = self.GetPtr();
    if (old != nullptr)
        KORVA_DELETE(old, kMemNewDelete);
    self.SetPtr(KORVA_NEW(GradientNEW, kMemNewDelete)());
}

// The field is cleared, so a second Cleanup finds nothing to free.
void Gradient_CUSTOM_Cleanup(ScriptGradient self)
{
    GradientNEW* gradient = self.GetPtr();
    if (gradient == nullptr)
        return;
    // The label must match the one Init allocated with.
    KORVA_DELETE(gradient, kMemNewDelete);
    self.SetPtr(nullptr);
}

ColorRGBAf Gradient_CUSTOM_Evaluate(ScriptGradient self, float time)
{
    const GradientNEW& gradient = GradientOrRaise(self);
    // Times outside the range take the value at the nearer end: -1 is evaluated as 0, and 2 as 1.
    const float t = time < 0.0f ? 0.0f : (time > 1.0f ? 1.0f : time);
    const ColorRGBA32 color = gradient.Evaluate(t);
    // The result passes through 8 bits per channel, so scripts see steps of 1/255; a channel of
    // 128 becomes about 0.502.
    return ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

MonoArray* Gradient_Get_Custom_PropColorKeys(ScriptGradient self)
{
    const GradientNEW& gradient = GradientOrRaise(self);
    GradientNEW::ColorKey keys[GradientNEW::kMaxKeys];
    for (int i = 0; i < gradient.m_NumColorKeys; ++i)
    {
        const ColorRGBA32 c = gradient.m_Keys[i];
        // Slot i of m_Keys serves two unrelated keys: its colour belongs to colour key i and its
        // alpha to alpha key i. Reporting the slot's alpha here would leak the other key, so 1 is
        // given.
        keys[i].color = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
        // 65535 stands for time 1, so a stored 16384 reads back as about 0.250004 rather than
        // exactly 0.25.
        keys[i].time = gradient.m_ColorTimes[i] / 65535.0f;
    }
    return NewKeyArray("GradientColorKey", sizeof(GradientNEW::ColorKey), gradient.m_NumColorKeys, keys);
}

void Gradient_Set_Custom_PropColorKeys(ScriptGradient self, MonoArray* array)
{
    GradientNEW::ColorKey keys[GradientNEW::kMaxKeys];
    int count = 0;
    if (!ConvertKeyArray(array, "Color", keys, count))
        return;
    GradientOrRaise(self).SetColorKeys(keys, count);
}

MonoArray* Gradient_Get_Custom_PropAlphaKeys(ScriptGradient self)
{
    const GradientNEW& gradient = GradientOrRaise(self);
    GradientNEW::AlphaKey keys[GradientNEW::kMaxKeys];
    for (int i = 0; i < gradient.m_NumAlphaKeys; ++i)
    {
        // Only the alpha byte of the shared slot is read; its colour bytes belong to the colour
        // keys.
        keys[i].alpha = gradient.m_Keys[i].a / 255.0f;
        keys[i].time = gradient.m_AlphaTimes[i] / 65535.0f;
    }
    return NewKeyArray("GradientAlphaKey", sizeof(GradientNEW::AlphaKey), gradient.m_NumAlphaKeys, keys);
}

void Gradient_Set_Custom_PropAlphaKeys(ScriptGradient self, MonoArray* array)
{
    GradientNEW::AlphaKey keys[GradientNEW::kMaxKeys];
    int count = 0;
    if (!ConvertKeyArray(array, "Alpha", keys, count))
        return;
    GradientOrRaise(self).SetAlphaKeys(keys, count);
}

void Gradient_CUSTOM_SetKeys(ScriptGradient self, MonoArray* colorArray, MonoArray* alphaArray)
{
    GradientNEW::ColorKey colorKeys[GradientNEW::kMaxKeys];
    GradientNEW::AlphaKey alphaKeys[GradientNEW::kMaxKeys];
    int colorCount = 0;
    int alphaCount = 0;
    // Both arrays must convert before anything is stored, so a bad alpha array also leaves the
    // colour keys alone. The test stops at the first failure: with two bad arrays only the colour
    // one is logged.
    if (!ConvertKeyArray(colorArray, "Color", colorKeys, colorCount) || !ConvertKeyArray(alphaArray, "Alpha", alphaKeys, alphaCount))
        return;
    GradientOrRaise(self).SetKeys(colorKeys, colorCount, alphaKeys, alphaCount);
}

// Paired by position with s_Gradient_IcallFuncs: a name and its function must sit at the same
// index, or scripts would call the wrong function.
const char* const s_Gradient_IcallNames[] = {
    "KorvaEngine.Gradient::Init",
    "KorvaEngine.Gradient::Cleanup",
    "KorvaEngine.Gradient::Evaluate",
    "KorvaEngine.Gradient::get_colorKeys",
    "KorvaEngine.Gradient::set_colorKeys",
    "KorvaEngine.Gradient::get_alphaKeys",
    "KorvaEngine.Gradient::set_alphaKeys",
    "KorvaEngine.Gradient::SetKeys",
};

const void* const s_Gradient_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Gradient_CUSTOM_Init),
    reinterpret_cast<const void*>(&Gradient_CUSTOM_Cleanup),
    reinterpret_cast<const void*>(&Gradient_CUSTOM_Evaluate),
    reinterpret_cast<const void*>(&Gradient_Get_Custom_PropColorKeys),
    reinterpret_cast<const void*>(&Gradient_Set_Custom_PropColorKeys),
    reinterpret_cast<const void*>(&Gradient_Get_Custom_PropAlphaKeys),
    reinterpret_cast<const void*>(&Gradient_Set_Custom_PropAlphaKeys),
    reinterpret_cast<const void*>(&Gradient_CUSTOM_SetKeys),
};
}

void ExportGradientBindings()
{
    AddInternalCalls(s_Gradient_IcallNames, s_Gradient_IcallFuncs);
}
