// What the device asks of the shader library: property values through the library's look-up
// chain, the texture environments it finds and their per-draw data, the global sheet's values,
// and the texture environments of the device's built-in values. The library installs its table
// when the program starts; the device names none of its files. The render thread reads the table
// too (it refreshes a display list's values), which is why it never changes after start-up.
#pragma once

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Matrix4x4f;
class Vector4f;
struct TexEnvData;
struct TexEnvProperties;

namespace Tintcraft
{
class PropertySheet;
class TexEnv;

namespace shaderprops
{
// Where the look-up chain found a value.
enum PropertyLocation
{
    kPropertyLocal = 0,
    kPropertyGlobal = 1,
    kPropertyBuiltin = 2,
    kPropertyUnset = 3,
    kPropertyDefault = 4
};
}
}

struct ShaderLibraryHooks
{
    // The look-up chain (Tintcraft::shaderprops) and whether the device can use a texture.
    const float* (*getFloat)(const Tintcraft::PropertySheet* props, Tintcraft::FastPropertyName name, Tintcraft::shaderprops::PropertyLocation& location);
    const Vector4f* (*getVector)(const Tintcraft::PropertySheet* props, Tintcraft::FastPropertyName name, Tintcraft::shaderprops::PropertyLocation& location);
    const float* (*getValueProp)(const Tintcraft::PropertySheet* props, Tintcraft::FastPropertyName name, int wantedCount, int* outCount, Tintcraft::shaderprops::PropertyLocation& location);
    Tintcraft::TexEnv* (*getTexEnv)(const Tintcraft::PropertySheet* props, Tintcraft::FastPropertyName name, TextureDimension wanted, Tintcraft::shaderprops::PropertyLocation& location);
    void (*getTexEnvInfo)(const Tintcraft::PropertySheet* props, Tintcraft::FastPropertyName name, TextureDimension& outDimension, TexGenMode& outTexGen);
    const ComputeBufferID* (*getComputeBuffer)(const Tintcraft::PropertySheet* props, Tintcraft::FastPropertyName name, Tintcraft::shaderprops::PropertyLocation& location);
    bool (*isTexEnvSupported)(Tintcraft::FastPropertyName name, TextureDimension dimension, TexGenMode texGen);

    // A texture environment's per-draw data, as Tintcraft::TexEnv prepares it, and the id of its
    // texture-matrix property (-1 when it has none).
    void (*prepareTexEnvData)(Tintcraft::TexEnv* texEnv, int nameID, Tintcraft::FastPropertyName matrixName, const Tintcraft::PropertySheet* props, TexEnvData* out);
    void (*prepareTexEnvProperties)(Tintcraft::TexEnv* texEnv, int nameID, TexEnvProperties* out);
    void (*prepareTexEnvMatrix)(const Tintcraft::TexEnv* texEnv, Tintcraft::FastPropertyName matrixName, const Tintcraft::PropertySheet* props, Matrix4x4f* outMatrix, bool& outIdentity);
    int (*getTexEnvMatrixName)(const Tintcraft::TexEnv* texEnv);

    // The global sheet (null while the library is not started), a sheet's own values, and what
    // a property found nowhere reads as.
    const Tintcraft::PropertySheet* (*getGlobalSheet)();
    const float& (*getSheetFloat)(const Tintcraft::PropertySheet* sheet, Tintcraft::FastPropertyName name);
    const Vector4f& (*getSheetVector)(const Tintcraft::PropertySheet* sheet, Tintcraft::FastPropertyName name);
    const float* (*getSheetValueProp)(const Tintcraft::PropertySheet* sheet, Tintcraft::FastPropertyName name, int* count);
    const ComputeBufferID& (*getSheetComputeBuffer)(const Tintcraft::PropertySheet* sheet, Tintcraft::FastPropertyName name);
    const float* defaultFloat;
    const Vector4f* defaultColor;
    const ComputeBufferID* defaultBuffer;

    // The built-in values' texture environments, made and freed with the values; and, when a
    // device's values go away, the library forgets what it keeps pointing into [begin, end).
    Tintcraft::TexEnv* (*createBuiltinTexEnv)();
    void (*destroyBuiltinTexEnv)(Tintcraft::TexEnv* texEnv);
    void (*forgetDeviceValues)(const void* begin, const void* end);
};

// Called from a static instance of the library; the table must outlive every device.
void SetShaderLibraryHooks(const ShaderLibraryHooks* hooks);
// Null until the library installed its table: a program that draws links the library, so the
// drawing paths take it as installed.
const ShaderLibraryHooks* GetShaderLibraryHooks();
