// The look-up chain: built-in values by index, then the material's sheet, the global sheet and
// the shared defaults.
#include "Runtime/Shaders/ShaderPropertyLookup.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

namespace Tintcraft
{
namespace shaderprops
{
namespace
{
// Resolves a property id to a pointer at its value and reports the source through `location`. The
// getters share one pattern: invalid or built-in ids are settled first where the kind has them,
// then the material's sheet, the global sheet and a default are tried in turn. Textures add a
// dimension check and a fallback name, arrays a length check. The device must exist before a
// built-in is read, while the global sheet may be null and is then skipped.
enum { kMaxMatrixCount = 16 };

BuiltinShaderParamValues& GetBuiltins()
{
    return GetGfxDevice().GetBuiltinParamValues();
}

bool TexEnvMatches(const TexEnv* texEnv, TextureDimension wanted)
{
    // Texture id 0 means nothing is bound, so such an environment fails even when any dimension
    // will do.
    return texEnv != nullptr && texEnv->GetTextureID() != 0 && (wanted == kTexDimAny || texEnv->GetTexDim() == wanted);
}

TexEnv* BuiltinTexEnv(int index)
{
    // An index out of range becomes null, which TexEnvMatches rejects, so callers need no check of
    // their own.
    if (index < 0 || index >= kShaderTexEnvBuiltinCount)
        return nullptr;
    return &GetBuiltins().GetWritableTexEnvParam((BuiltinShaderTexEnvParam)index);
}

// Answered after the library's clean-up too, when the library's own defaults are gone.
TexEnv s_StoppedLibraryTexEnv(kTexDimAny, nullptr, nullptr, kTexGenDisabled);

TexEnv* DefaultTexEnv(TextureDimension wanted)
{
    // The first request starts the library. If the defaults are still null after that, the static
    // environment is returned, so the result is never null.
    if (g_DefaultTexEnvs == nullptr)
        InitTintcraft();
    if (g_DefaultTexEnvs == nullptr)
        return &s_StoppedLibraryTexEnv;
    // The array is indexed by dimension. A value outside it, such as the negative kTexDimUnknown,
    // uses the kTexDimAny entry.
    const int index = (int)wanted >= 0 && (int)wanted < (int)kDefaultTexEnvCount ? (int)wanted : (int)kTexDimAny;
    return &g_DefaultTexEnvs[index];
}

// A value array accepted for the wanted count, or null.
const float* AcceptedArray(const PropertySheet* sheet, FastPropertyName name, int wantedCount, int* outCount)
{
    if (sheet == nullptr)
        return nullptr;
    int storedCount = 0;
    const float* values = sheet->GetValueProp(name, &storedCount);
    // With 4 values stored, a wanted 16 is refused and a wanted 20 is accepted with a count of 4.
    // On refusal outCount is left alone, and the caller sets it at the step that succeeds.
    if (values == nullptr || (wantedCount <= kMaxMatrixCount && storedCount < wantedCount))
        return nullptr;
    *outCount = storedCount < wantedCount ? storedCount : wantedCount;
    return values;
}
}

const float* GetFloat(const PropertySheet* props, FastPropertyName name, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = kPropertyUnset;
        return &PropertySheet::defaultFloat;
    }
    if (name.IsBuiltin())
    {
        location = kPropertyBuiltin;
        // A built-in has no float of its own; the x of its vector stands for it.
        return &GetBuiltins().GetVectorParam((BuiltinShaderVectorParam)name.BuiltinIndex()).x;
    }
    if (const float* value = props->FindFloat(name))
    {
        location = kPropertyLocal;
        return value;
    }
    if (g_GlobalProperties != nullptr)
    {
        if (const float* value = g_GlobalProperties->FindFloat(name))
        {
            location = kPropertyGlobal;
            return value;
        }
    }
    location = kPropertyDefault;
    return &PropertySheet::defaultFloat;
}

const Vector4f* GetVector(const PropertySheet* props, FastPropertyName name, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = kPropertyUnset;
        return &PropertySheet::defaultColor;
    }
    // Decided before the sheets are read, so a value stored in a sheet under a built-in id is
    // never returned.
    if (name.IsBuiltin())
    {
        location = kPropertyBuiltin;
        return &GetBuiltins().GetVectorParam((BuiltinShaderVectorParam)name.BuiltinIndex());
    }
    if (const Vector4f* value = props->FindVector(name))
    {
        location = kPropertyLocal;
        return value;
    }
    if (g_GlobalProperties != nullptr)
    {
        if (const Vector4f* value = g_GlobalProperties->FindVector(name))
        {
            location = kPropertyGlobal;
            return value;
        }
    }
    location = kPropertyDefault;
    return &PropertySheet::defaultColor;
}

const float* GetValueProp(const PropertySheet* props, FastPropertyName name, int wantedCount, int* outCount, PropertyLocation& location)
{
    // The identity matrix and the built-in matrices hold 16 floats, so the reported count stops
    // there: a wanted 20 gives 16, a wanted 4 gives 4.
    const int defaultCount = wantedCount < kMaxMatrixCount ? wantedCount : (int)kMaxMatrixCount;
    if (!name.IsValid())
    {
        location = kPropertyUnset;
        *outCount = defaultCount;
        return Matrix4x4f::identity.GetPtr();
    }
    if (name.IsBuiltin())
    {
        location = kPropertyBuiltin;
        *outCount = defaultCount;
        return GetBuiltins().GetMatrixParam((BuiltinShaderMatrixParam)name.BuiltinIndex()).GetPtr();
    }
    // An array that is too short counts as absent, so a longer one in the global sheet can still
    // be found.
    if (const float* values = AcceptedArray(props, name, wantedCount, outCount))
    {
        location = kPropertyLocal;
        return values;
    }
    if (const float* values = AcceptedArray(g_GlobalProperties, name, wantedCount, outCount))
    {
        location = kPropertyGlobal;
        return values;
    }
    location = kPropertyDefault;
    *outCount = defaultCount;
    return Matrix4x4f::identity.GetPtr();
}

// Tries the built-in, the material's environment, its fallback texture, the global environment and
// the default, and stops at the first that has a texture of the wanted dimension. `location` is
// written before each match test, so a failed step leaves a value that a later step, or the
// default at the end, overwrites.
TexEnv* GetTexEnv(const PropertySheet* props, FastPropertyName name, TextureDimension wanted, PropertyLocation& location)
{
    if (name.IsBuiltin())
    {
        location = kPropertyBuiltin;
        TexEnv* builtin = name.IsBuiltinTexEnv() ? BuiltinTexEnv(name.BuiltinIndex()) : nullptr;
        // A built-in without a fitting texture does not end the search; the sheets are asked for
        // the same id next.
        if (TexEnvMatches(builtin, wanted))
            return builtin;
    }
    if (TexEnv* local = props->GetTexEnv(name))
    {
        location = kPropertyLocal;
        if (TexEnvMatches(local, wanted))
            return local;
        // Nothing usable bound: follow the texture the property falls back to.
        const FastPropertyName fallback = local->GetDefaultTextureName();
        // The fallback is looked up among the built-ins or in the global sheet, never in the
        // material's sheet, and its own fallback is not followed. The search is therefore one step
        // deep and cannot loop.
        if (fallback.IsValid())
        {
            TexEnv* followed = nullptr;
            if (fallback.IsBuiltin())
            {
                location = kPropertyBuiltin;
                followed = fallback.IsBuiltinTexEnv() ? BuiltinTexEnv(fallback.BuiltinIndex()) : nullptr;
            }
            else if (g_GlobalProperties != nullptr)
            {
                location = kPropertyGlobal;
                followed = g_GlobalProperties->GetTexEnv(fallback);
            }
            if (TexEnvMatches(followed, wanted))
                return followed;
        }
    }
    if (g_GlobalProperties != nullptr)
    {
        // Back to the original name, not the fallback's.
        TexEnv* global = g_GlobalProperties->GetTexEnv(name);
        if (global != nullptr)
        {
            location = kPropertyGlobal;
            if (TexEnvMatches(global, wanted))
                return global;
        }
    }
    location = kPropertyDefault;
    return DefaultTexEnv(wanted);
}

// Describes the environment without asking for a texture, unlike GetTexEnv, and does not end at a
// default. An invalid id, or a built-in that is not a texture environment, reports unknown.
void GetTexEnvInfo(const PropertySheet* props, FastPropertyName name, TextureDimension& outDimension, TexGenMode& outTexGen)
{
    const TexEnv* found = nullptr;
    if (name.IsBuiltinTexEnv())
        found = BuiltinTexEnv(name.BuiltinIndex());
    else if (name.IsValid() && !name.IsBuiltin())
    {
        found = props->GetTexEnv(name);
        // The global sheet is asked only if the material has no entry at all; an entry without a
        // texture still decides the result.
        if (found == nullptr && g_GlobalProperties != nullptr)
            found = g_GlobalProperties->GetTexEnv(name);
    }
    if (found == nullptr)
    {
        outDimension = kTexDimUnknown;
        outTexGen = kTexGenUnknown;
        return;
    }
    outDimension = found->GetTexDim();
    outTexGen = found->GetTexGen();
}

const ComputeBufferID* GetComputeBuffer(const PropertySheet* props, FastPropertyName name, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = kPropertyUnset;
        return &PropertySheet::defaultBuffer;
    }
    const ComputeBufferID* local = props->FindComputeBuffer(name);
    // A stored id of 0 means no buffer, so it does not hide one in the global sheet.
    if (local != nullptr && *local != 0)
    {
        location = kPropertyLocal;
        return local;
    }
    const ComputeBufferID* global = g_GlobalProperties != nullptr ? g_GlobalProperties->FindComputeBuffer(name) : nullptr;
    if (global != nullptr && *global != 0)
    {
        location = kPropertyGlobal;
        return global;
    }
    location = kPropertyDefault;
    return &PropertySheet::defaultBuffer;
}
}
}
