// Tintcraft::FloatVal and Tintcraft::VectorVal: render-state numbers and four-component values of
// a pass, each a constant or a reference to a shader property that is looked up (built-in value,
// the given sheet, the global sheet, default) whenever the state is applied.
#pragma once

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Math/Vector4.h"

namespace Tintcraft
{
class PropertySheet;

class FloatVal
{
public:
    FloatVal() = default;
    explicit FloatVal(float value) : val(value) {}
    static FloatVal Property(FastPropertyName property)
    {
        FloatVal result;
        result.name = property;
        return result;
    }

    bool IsConstant() const { return name.index == -1; }
    // A null sheet reads the global sheet only. Constants are read here: every pass applied
    // reads several.
    float Get(const PropertySheet* props) const { return IsConstant() ? val : GetProperty(props); }

    float val = 0.0f;
    FastPropertyName name;

private:
    float GetProperty(const PropertySheet* props) const;
};

class VectorVal
{
public:
    VectorVal() = default;
    VectorVal(float x, float y, float z, float w);
    static VectorVal Property(FastPropertyName property)
    {
        VectorVal result;
        result.name = property;
        return result;
    }

    Vector4f Get(const PropertySheet* props) const
    {
        return name.index == -1 ? Vector4f(x.Get(props), y.Get(props), z.Get(props), w.Get(props)) : GetProperty(props);
    }

    FloatVal x, y, z, w;
    FastPropertyName name;

private:
    Vector4f GetProperty(const PropertySheet* props) const;
};
}
