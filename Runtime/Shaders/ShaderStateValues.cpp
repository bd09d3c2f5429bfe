// Evaluation of render-state values through the property look-up chain.
#include "Runtime/Shaders/ShaderStateValues.h"

#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

namespace Tintcraft
{
float FloatVal::GetProperty(const PropertySheet* props) const
{
    const PropertySheet* sheet = SheetOrGlobal(props);
    // With no sheet, a name that is not built-in has nowhere to be looked up and yields the
    // default. A built-in name goes on to GetFloat even with a null sheet.
    if (sheet == nullptr && !name.IsBuiltin())
        return PropertySheet::defaultFloat;
    shaderprops::PropertyLocation location;
    return *shaderprops::GetFloat(sheet, name, location);
}

VectorVal::VectorVal(float xValue, float yValue, float zValue, float wValue)
    : x(xValue), y(yValue), z(zValue), w(wValue)
{
}

// Takes the same path as the float version, with defaultColor when there is no sheet. The
// components x to w are not consulted here.
Vector4f VectorVal::GetProperty(const PropertySheet* props) const
{
    const PropertySheet* sheet = SheetOrGlobal(props);
    if (sheet == nullptr && !name.IsBuiltin())
        return PropertySheet::defaultColor;
    shaderprops::PropertyLocation location;
    return *shaderprops::GetVector(sheet, name, location);
}
}
