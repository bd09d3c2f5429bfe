// Evaluation of render-state values through the shader library's property look-up chain.
#include "Runtime/GfxDevice/ShaderStateValues.h"

#include "Runtime/GfxDevice/ShaderLibraryHooks.h"

namespace Tintcraft
{
float FloatVal::GetProperty(const PropertySheet* props) const
{
    const ShaderLibraryHooks& library = *GetShaderLibraryHooks();
    // Without a sheet of its own the value is looked up in the global sheet.
    const PropertySheet* sheet = props != nullptr ? props : library.getGlobalSheet();
    if (sheet == nullptr && !name.IsBuiltin())
        return *library.defaultFloat;
    shaderprops::PropertyLocation location;
    return *library.getFloat(sheet, name, location);
}

VectorVal::VectorVal(float xValue, float yValue, float zValue, float wValue)
    : x(xValue), y(yValue), z(zValue), w(wValue)
{
}

Vector4f VectorVal::GetProperty(const PropertySheet* props) const
{
    const ShaderLibraryHooks& library = *GetShaderLibraryHooks();
    const PropertySheet* sheet = props != nullptr ? props : library.getGlobalSheet();
    if (sheet == nullptr && !name.IsBuiltin())
        return *library.defaultColor;
    shaderprops::PropertyLocation location;
    return *library.getVector(sheet, name, location);
}
}
