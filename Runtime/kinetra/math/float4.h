// The SIMD values of the animation runtime: math::float4, four floats in one 16-byte SSE register
// operated on lane by lane, and math::float1, one float held in all four lanes, the scalar of
// SIMD expressions. Everything here is exact single precision: the folder is compiled without
// fast-math and without FMA, which halfTan's quantising add and the sign rules rely on.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/SerializeUtility.h"

namespace math
{
struct float1
{
    __m128 v;

    float1() : v(_mm_setzero_ps()) {}
    float1(float value) : v(_mm_set1_ps(value)) {}
    // The caller promises that the four lanes are equal.
    explicit float1(__m128 value) : v(value) {}

    explicit operator float() const { return _mm_cvtss_f32(v); }
};

struct alignas(16) float4
{
    union
    {
        __m128 v;
        struct
        {
            float x, y, z, w;
        };
    };

    // Blobs keep a float4 on its register alignment although it is visited as four floats.
    static constexpr size_t kBlobAlignment = 16;

    float4() : v(_mm_setzero_ps()) {}
    explicit float4(__m128 value) : v(value) {}
    float4(float x_, float y_, float z_, float w_) : v(_mm_setr_ps(x_, y_, z_, w_)) {}
    explicit float4(float1 value) : v(value.v) {}

    DECLARE_SERIALIZE(float4)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(w);
    }
};

// A lane mask: all bits set in a lane where a comparison held.
struct bool4
{
    __m128 v;
    explicit bool4(__m128 value) : v(value) {}
};

namespace detail
{
inline __m128 SignBits() { return _mm_castsi128_ps(_mm_set1_epi32((int)0x80000000u)); }
inline __m128 MagnitudeBits() { return _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)); }
// All bits in x, y, z and none in w.
inline __m128 XYZBits() { return _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)); }
template<int X, int Y, int Z, int W>
inline __m128 Swizzle(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(W, Z, Y, X)); }
// (a.x + a.y) + (a.z + a.w) in every lane.
inline __m128 HorizontalSum(__m128 a)
{
    const __m128 pairs = _mm_add_ps(a, Swizzle<1, 0, 3, 2>(a));
    return _mm_add_ps(pairs, Swizzle<2, 3, 0, 1>(pairs));
}
}

#define KINETRA_FLOAT4_OPERATOR(op, intrinsic) \
    inline float4 operator op(const float4& a, const float4& b) { return float4(intrinsic(a.v, b.v)); } \
    inline float4 operator op(const float4& a, const float1& b) { return float4(intrinsic(a.v, b.v)); } \
    inline float4 operator op(const float1& a, const float4& b) { return float4(intrinsic(a.v, b.v)); } \
    inline float1 operator op(const float1& a, const float1& b) { return float1(intrinsic(a.v, b.v)); } \
    inline float4& operator op##=(float4& a, const float4& b) { a.v = intrinsic(a.v, b.v); return a; } \
    inline float4& operator op##=(float4& a, const float1& b) { a.v = intrinsic(a.v, b.v); return a; } \
    inline float1& operator op##=(float1& a, const float1& b) { a.v = intrinsic(a.v, b.v); return a; }

KINETRA_FLOAT4_OPERATOR(+, _mm_add_ps)
KINETRA_FLOAT4_OPERATOR(-, _mm_sub_ps)
KINETRA_FLOAT4_OPERATOR(*, _mm_mul_ps)
KINETRA_FLOAT4_OPERATOR(/, _mm_div_ps)
#undef KINETRA_FLOAT4_OPERATOR

inline float4 operator-(const float4& a) { return float4(_mm_xor_ps(a.v, detail::SignBits())); }
inline float1 operator-(const float1& a) { return float1(_mm_xor_ps(a.v, detail::SignBits())); }

// Comparisons of float4 give lane masks, those of float1 a plain truth (ordered: false with NaN).
inline bool4 operator<(const float4& a, const float4& b) { return bool4(_mm_cmplt_ps(a.v, b.v)); }
inline bool4 operator<=(const float4& a, const float4& b) { return bool4(_mm_cmple_ps(a.v, b.v)); }
inline bool4 operator>(const float4& a, const float4& b) { return bool4(_mm_cmpgt_ps(a.v, b.v)); }
inline bool4 operator>=(const float4& a, const float4& b) { return bool4(_mm_cmpge_ps(a.v, b.v)); }
inline bool4 operator==(const float4& a, const float4& b) { return bool4(_mm_cmpeq_ps(a.v, b.v)); }
inline bool operator<(const float1& a, const float1& b) { return (_mm_movemask_ps(_mm_cmplt_ss(a.v, b.v)) & 1) != 0; }
inline bool operator<=(const float1& a, const float1& b) { return (_mm_movemask_ps(_mm_cmple_ss(a.v, b.v)) & 1) != 0; }
inline bool operator>(const float1& a, const float1& b) { return b < a; }
inline bool operator>=(const float1& a, const float1& b) { return b <= a; }
inline bool operator==(const float1& a, const float1& b) { return (_mm_movemask_ps(_mm_cmpeq_ss(a.v, b.v)) & 1) != 0; }

inline bool all(const bool4& c) { return _mm_movemask_ps(c.v) == 0xF; }
inline bool any(const bool4& c) { return _mm_movemask_ps(c.v) != 0; }

// Per lane: a where the mask is set, else b.
inline float4 cond(const bool4& c, const float4& a, const float4& b)
{
    return float4(_mm_or_ps(_mm_and_ps(c.v, a.v), _mm_andnot_ps(c.v, b.v)));
}

inline float4 abs(const float4& a) { return float4(_mm_and_ps(a.v, detail::MagnitudeBits())); }
inline float1 abs(const float1& a) { return float1(_mm_and_ps(a.v, detail::MagnitudeBits())); }

// +1 where the sign bit is clear (+0 included), -1 where it is set (-0 included).
inline float4 sign(const float4& a) { return float4(_mm_or_ps(_mm_and_ps(a.v, detail::SignBits()), _mm_set1_ps(1.0f))); }
inline float1 sign(const float1& a) { return float1(_mm_or_ps(_mm_and_ps(a.v, detail::SignBits()), _mm_set1_ps(1.0f))); }

// a with the sign of s.
inline float4 copySign(const float4& a, const float4& s)
{
    return float4(_mm_or_ps(_mm_and_ps(a.v, detail::MagnitudeBits()), _mm_and_ps(s.v, detail::SignBits())));
}

// Flips a lane of a where s is below zero (ordered: -0 and NaN do not flip).
inline float4 flipWhereNegative(const float4& a, const float4& s)
{
    const __m128 negative = _mm_cmplt_ps(s.v, _mm_setzero_ps());
    return float4(_mm_xor_ps(a.v, _mm_and_ps(negative, detail::SignBits())));
}
inline float1 flipWhereNegative(const float1& a, const float1& s)
{
    const __m128 negative = _mm_cmplt_ps(s.v, _mm_setzero_ps());
    return float1(_mm_xor_ps(a.v, _mm_and_ps(negative, detail::SignBits())));
}

inline float4 min(const float4& a, const float4& b) { return float4(_mm_min_ps(a.v, b.v)); }
inline float4 max(const float4& a, const float4& b) { return float4(_mm_max_ps(a.v, b.v)); }
inline float1 min(const float1& a, const float1& b) { return float1(_mm_min_ps(a.v, b.v)); }
inline float1 max(const float1& a, const float1& b) { return float1(_mm_max_ps(a.v, b.v)); }
inline float4 clamp(const float4& a, const float4& low, const float4& high) { return min(max(a, low), high); }
inline float1 clamp(const float1& a, const float1& low, const float1& high) { return min(max(a, low), high); }

// a + (b - a)·t
inline float4 lerp(const float4& a, const float4& b, const float1& t) { return a + (b - a) * t; }

inline float4 sqrt(const float4& a) { return float4(_mm_sqrt_ps(a.v)); }
inline float1 sqrt(const float1& a) { return float1(_mm_sqrt_ps(a.v)); }

// Four-lane dot product, the same value in every lane.
inline float1 dot(const float4& a, const float4& b) { return float1(detail::HorizontalSum(_mm_mul_ps(a.v, b.v))); }
// Dot product of the x, y, z parts.
inline float1 dot3(const float4& a, const float4& b) { return float1(detail::HorizontalSum(_mm_and_ps(_mm_mul_ps(a.v, b.v), detail::XYZBits()))); }
inline float1 length3(const float4& a) { return sqrt(dot3(a, a)); }

// Cross product of the x, y, z parts; w is 0 for finite inputs.
// Three shuffles: the products are formed with z, x, y in the x, y, z lanes and turned once.
inline float4 cross(const float4& a, const float4& b)
{
    using detail::Swizzle;
    const __m128 turned = _mm_sub_ps(_mm_mul_ps(a.v, Swizzle<1, 2, 0, 3>(b.v)), _mm_mul_ps(Swizzle<1, 2, 0, 3>(a.v), b.v));
    return float4(Swizzle<1, 2, 0, 3>(turned));
}

// 1/√x from the hardware estimate (about 12 bits) refined by one Newton step: 0.5·r·(3 − x·r²).
inline float1 rsqrt(const float1& x)
{
    const __m128 r = _mm_rsqrt_ps(x.v);
    const __m128 xrr = _mm_mul_ps(x.v, _mm_mul_ps(r, r));
    return float1(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), r), _mm_sub_ps(_mm_set1_ps(3.0f), xrr)));
}

// Below the smallest normal float the estimate is infinite and the product NaN.
inline bool4 isNormalizable(const float1& squaredLength) { return bool4(_mm_cmpge_ps(squaredLength.v, _mm_set1_ps(1.17549435e-38f))); }

// a scaled to unit four-lane length; a vector too short to normalise becomes (0, 0, 0, 0).
inline float4 normalize(const float4& a)
{
    const float1 squaredLength = dot(a, a);
    return float4(_mm_and_ps(isNormalizable(squaredLength).v, (a * rsqrt(squaredLength)).v));
}

// A product of powers of magnitudes per lane, Π |s_j|^e_j, kept as the sum of e_j·log2|s_j| in
// double precision: a blend of n scales then takes n logarithms and one exponential where the
// product of n powers would take n of each. Starts at 1 (every sum 0).
struct float4PowerProduct
{
    __m128d xy = _mm_setzero_pd();
    __m128d zw = _mm_setzero_pd();
};

namespace detail
{
// Out of line on __m128, which travels in one register where a float4 would take two.
__m128 SignedPower(__m128 s, __m128 e);
__m128 PowerProductValue(const float4PowerProduct* product);
}

// sign(s)·|s|^e per lane, as the power function answers it, to within one unit in the last place.
inline float4 spow(const float4& s, const float4& e) { return float4(detail::SignedPower(s.v, e.v)); }
inline float4 spow(const float4& s, const float1& e) { return float4(detail::SignedPower(s.v, e.v)); }

// products[i]·|bases[i]|^e per lane for the i < count whose flag is set (every i when flags is
// null); an exponent of 0, or a magnitude of 1, multiplies by exactly 1. Many at once, so that
// their logarithms overlap.
void multiplyPowers(float4PowerProduct* products, const float4* bases, const float1& e, const bool* flags, uint32_t count);
// The product rounded to single precision, always positive.
inline float4 powerProductValue(const float4PowerProduct& product) { return float4(detail::PowerProductValue(&product)); }

// Per lane, an approximation of tan(a/2): the half angle is quantised by an add and subtract of
// π/2 (steps of about 1.2e-7), keeps the sign of a, is clamped to −1.5707954 … 1.5707973, and
// goes through a rational approximation of the tangent.
inline float4 halfTan(const float4& a)
{
    const __m128 halfPi = _mm_set1_ps(1.5707964f);
    __m128 h = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(_mm_and_ps(a.v, detail::MagnitudeBits()), _mm_set1_ps(0.5f)), halfPi), halfPi);
    h = _mm_or_ps(h, _mm_and_ps(a.v, detail::SignBits()));
    h = _mm_min_ps(_mm_max_ps(h, _mm_set1_ps(-1.5707954f)), _mm_set1_ps(1.5707973f));
    const __m128 h2 = _mm_mul_ps(h, h);
    const __m128 numerator = _mm_mul_ps(h, _mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(_mm_set1_ps(0.0957823f), h2)));
    const __m128 denominator = _mm_add_ps(_mm_set1_ps(1.0f),
        _mm_mul_ps(h2, _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(0.009709937f), h2), _mm_set1_ps(0.4291162f))));
    return float4(_mm_div_ps(numerator, denominator));
}
inline float1 halfTan(const float1& a) { return float1(halfTan(float4(a)).v); }
}

DECLARE_BLOB_PLAIN_DATA(math::float4)
