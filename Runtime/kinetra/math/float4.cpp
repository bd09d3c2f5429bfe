// The out-of-line float4 functions: the signed power.
#include "Runtime/kinetra/math/float4.h"

#include <cmath>

namespace math
{
float4 spow(const float4& s, const float4& e)
{
    const float4 magnitude = abs(s);
    const float4 power(std::pow(magnitude.x, e.x), std::pow(magnitude.y, e.y), std::pow(magnitude.z, e.z), std::pow(magnitude.w, e.w));
    return float4(_mm_or_ps(power.v, _mm_and_ps(s.v, detail::SignBits())));
}
}
