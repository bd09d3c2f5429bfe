// GraphicsHelper: render state of a pass handed to the current device with its property-driven
// values evaluated, or handed over unevaluated while the device records a display list (so that
// the list re-reads the values when it is played). Also sets a pass's chosen program variants.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

namespace Tintcraft
{
class FloatVal;
class PropertySheet;
class SubProgram;
class VectorVal;
}

namespace GraphicsHelper
{
// Clears the current device's render target.
void Clear(unsigned int clearFlags, const float* color, float depth, int stencil);
void SetBlendState(const DeviceBlendState* state, const Tintcraft::FloatVal& alphaRef, const Tintcraft::PropertySheet* props);
// The fog parameters with their values read from the sheet.
GfxFogParams EvaluateFogParams(FogMode mode, const Tintcraft::FloatVal& start, const Tintcraft::FloatVal& end, const Tintcraft::FloatVal& density, const Tintcraft::VectorVal& color, const Tintcraft::PropertySheet* props);
void EnableFog(FogMode mode, const Tintcraft::FloatVal& start, const Tintcraft::FloatVal& end, const Tintcraft::FloatVal& density, const Tintcraft::VectorVal& color, const Tintcraft::PropertySheet* props);
void SetMaterial(const Tintcraft::VectorVal& ambient, const Tintcraft::VectorVal& diffuse, const Tintcraft::VectorVal& specular, const Tintcraft::VectorVal& emission, const Tintcraft::FloatVal& shininess, const Tintcraft::PropertySheet* props);
void SetColor(const Tintcraft::VectorVal& color, const Tintcraft::PropertySheet* props);
// The variants of the six stages (null for an empty stage) with their values prepared from the
// sheet; the parameter list of the device's fog mode is filled by the device on first use.
void SetShaders(GfxDevice& device, Tintcraft::SubProgram* const subPrograms[kShaderTypeCount], const Tintcraft::PropertySheet* props);
}
