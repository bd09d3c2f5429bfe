// The property look-up chain of a draw: for a property id it finds the value in the device's
// built-in values, the material's sheet, the global sheet or a default, and says which. It hands
// out pointers to the stored values, so that recorded display lists re-read values that change.
#pragma once

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderLibraryHooks.h"
#include "Runtime/Math/Vector4.h"

namespace Tintcraft
{
class PropertySheet;
class TexEnv;

namespace shaderprops
{
// The sheet is the material's and must not be null.
const float* GetFloat(const PropertySheet* props, FastPropertyName name, PropertyLocation& location);
const Vector4f* GetVector(const PropertySheet* props, FastPropertyName name, PropertyLocation& location);
// Arrays and matrices; a stored array shorter than a wanted count of 16 or less is passed over.
const float* GetValueProp(const PropertySheet* props, FastPropertyName name, int wantedCount, int* outCount, PropertyLocation& location);
// Never null: ends at the library's default environment of the wanted dimension.
TexEnv* GetTexEnv(const PropertySheet* props, FastPropertyName name, TextureDimension wanted, PropertyLocation& location);
// Dimension and tex-gen of the environment found, whether or not it has a texture; -1 for both
// when there is none.
void GetTexEnvInfo(const PropertySheet* props, FastPropertyName name, TextureDimension& outDimension, TexGenMode& outTexGen);
const ComputeBufferID* GetComputeBuffer(const PropertySheet* props, FastPropertyName name, PropertyLocation& location);
}
}
