// The out-of-line float4 functions: powers. Blends of scales raise every lane of every input to
// its weight, so powers go through logarithms of four lanes at once, summed in double precision,
// and one exponential per result from a 32-entry table and a short series. Measured against
// double precision, a power is off the correctly rounded one by at most 0.52 units in the last
// place for exponents up to ±1 and 0.63 up to ±8.
#include "Runtime/kinetra/math/float4.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace math
{
namespace
{
// Logarithms split x into z·2^k with z in [0.6992, 1.3984): subtracting the bits of the lower end
// leaves k in the exponent field.
const uint32_t kPowLogOffset = 0x3F330000u;
const int kPowExpTableBits = 5;

// e^u for |u| < 1, to full double precision.
constexpr double ConstexprExp(double u)
{
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k < 30; ++k)
    {
        term *= u / k;
        sum += term;
    }
    return sum;
}

constexpr double kLn2 = 0.69314718055994530942;

// The bits of 2^(i/32), i = 0 … 31.
struct alignas(16) PowExpTable
{
    uint64_t bits[1 << kPowExpTableBits];

    constexpr PowExpTable() : bits()
    {
        for (int i = 0; i < (1 << kPowExpTableBits); ++i)
            bits[i] = std::bit_cast<uint64_t>(ConstexprExp(kLn2 * i / (1 << kPowExpTableBits)));
    }
};

constexpr PowExpTable kPowExpTable;

// 2^t for |t| ≤ 300: 2^(n/32) from the table with n = round(32·t), times 2^r for |r| ≤ 1/64
// from its series to the fourth power (the term left out is below 2e-12).
inline __m128d Exp2(__m128d t)
{
    // Adding 1.5·2^47 leaves round(32·t) in the low bits of the sum.
    const __m128d shift = _mm_set1_pd(6755399441055744.0 / (1 << kPowExpTableBits));
    const __m128d shifted = _mm_add_pd(t, shift);
    const __m128i n = _mm_castpd_si128(shifted);
    const __m128d r = _mm_sub_pd(t, _mm_sub_pd(shifted, shift));
    const int low = _mm_cvtsi128_si32(n) & ((1 << kPowExpTableBits) - 1);
    const int high = _mm_cvtsi128_si32(_mm_unpackhi_epi64(n, n)) & ((1 << kPowExpTableBits) - 1);
    const __m128i tableBits = _mm_set_epi64x((long long)kPowExpTable.bits[high], (long long)kPowExpTable.bits[low]);
    // The whole part of n/32 goes into the exponent field of the table entry (that of 2^0 … 2^(31/32)):
    // n sits in the low 32 bits of each lane, and only the low 12 bits of n >> 5 reach the field.
    const __m128i whole = _mm_slli_epi64(_mm_srai_epi32(n, kPowExpTableBits), 52);
    const __m128d power = _mm_castsi128_pd(_mm_add_epi64(tableBits, whole));
    const __m128d u = _mm_mul_pd(r, _mm_set1_pd(kLn2));
    const __m128d u2 = _mm_mul_pd(u, u);
    const __m128d series = _mm_add_pd(_mm_add_pd(_mm_set1_pd(1.0), u),
        _mm_mul_pd(u2, _mm_add_pd(_mm_add_pd(_mm_set1_pd(1.0 / 2.0), _mm_mul_pd(u, _mm_set1_pd(1.0 / 6.0))), _mm_mul_pd(u2, _mm_set1_pd(1.0 / 24.0)))));
    return _mm_mul_pd(series, power);
}

// The two 64-bit lanes that hold float lanes 0, 1 (low) or 2, 3 (high) of a lane mask.
inline __m128d LowMask(__m128 mask) { return _mm_castps_pd(_mm_unpacklo_ps(mask, mask)); }
inline __m128d HighMask(__m128 mask) { return _mm_castps_pd(_mm_unpackhi_ps(mask, mask)); }

inline __m128d Select(__m128d mask, __m128d whereSet, __m128d whereClear)
{
    return _mm_or_pd(_mm_and_pd(mask, whereSet), _mm_andnot_pd(mask, whereClear));
}

// log2 x per lane, lanes 0, 1 into xy and 2, 3 into zw, for normal finite x times 2^scaled.
// x = z·2^k with k exact; ln z = 2·atanh(u) with u = (z − 1)/(z + 1), |u| < 0.178, taken to the
// ninth power of u (the first term left out is below 1e-9). u itself is divided in double
// precision (z − 1 is exact in single precision, z + 1 in double); the small rest,
// 2u·(u²/3 + u⁴/5 + …), in single precision.
inline void Log2OfNormal(__m128 x, __m128i scaled, __m128d& xy, __m128d& zw)
{
    const __m128i bits = _mm_castps_si128(x);
    const __m128i top = _mm_and_si128(_mm_sub_epi32(bits, _mm_set1_epi32((int)kPowLogOffset)), _mm_set1_epi32((int)0xFF800000u));
    const __m128 z = _mm_castsi128_ps(_mm_sub_epi32(bits, top));
    const __m128i k = _mm_sub_epi32(_mm_srai_epi32(top, 23), scaled);

    const __m128 one = _mm_set1_ps(1.0f);
    const __m128d oneD = _mm_set1_pd(1.0);
    const __m128 zMinusOne = _mm_sub_ps(z, one);
    const __m128d uXY = _mm_div_pd(_mm_cvtps_pd(zMinusOne), _mm_add_pd(_mm_cvtps_pd(z), oneD));
    const __m128d uZW = _mm_div_pd(_mm_cvtps_pd(_mm_movehl_ps(zMinusOne, zMinusOne)), _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(z, z)), oneD));
    const __m128 u = _mm_movelh_ps(_mm_cvtpd_ps(uXY), _mm_cvtpd_ps(uZW));
    const __m128 u2 = _mm_mul_ps(u, u);
    __m128 series = _mm_add_ps(_mm_set1_ps(1.0f / 7.0f), _mm_mul_ps(u2, _mm_set1_ps(1.0f / 9.0f)));
    series = _mm_add_ps(_mm_set1_ps(1.0f / 5.0f), _mm_mul_ps(u2, series));
    series = _mm_add_ps(_mm_set1_ps(1.0f / 3.0f), _mm_mul_ps(u2, series));
    const __m128 rest = _mm_mul_ps(_mm_add_ps(u, u), _mm_mul_ps(u2, series));

    const __m128d inverseLn2 = _mm_set1_pd(1.0 / kLn2);
    const __m128 restZW = _mm_movehl_ps(rest, rest);
    xy = _mm_add_pd(_mm_cvtepi32_pd(k), _mm_mul_pd(_mm_add_pd(_mm_add_pd(uXY, uXY), _mm_cvtps_pd(rest)), inverseLn2));
    zw = _mm_add_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(k, k)), _mm_mul_pd(_mm_add_pd(_mm_add_pd(uZW, uZW), _mm_cvtps_pd(restZW)), inverseLn2));
}

inline void MultiplyByExponent(__m128 e, __m128d& xy, __m128d& zw)
{
    xy = _mm_mul_pd(_mm_cvtps_pd(e), xy);
    zw = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(e, e)), zw);
}

// WeightedLog2 for lanes of any kind. Subnormal x are scaled up by 2^23 first; log2 0 is −∞,
// log2 ∞ is ∞, log2 NaN is NaN; where e is 0 or x is 1 the term is exactly 0, as the power there
// is exactly 1 whatever the other operand.
[[gnu::noinline]] void WeightedLog2OfAny(__m128 x, __m128 e, __m128d& xy, __m128d& zw)
{
    const __m128i bits = _mm_castps_si128(x);
    const __m128i subnormal = _mm_cmplt_epi32(bits, _mm_set1_epi32(0x00800000));
    const __m128 scaledUp = _mm_mul_ps(x, _mm_set1_ps(8388608.0f));
    const __m128 normal = _mm_castsi128_ps(_mm_or_si128(_mm_andnot_si128(subnormal, bits), _mm_and_si128(subnormal, _mm_castps_si128(scaledUp))));
    Log2OfNormal(normal, _mm_and_si128(subnormal, _mm_set1_epi32(23)), xy, zw);

    const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
    const __m128 xIsZero = _mm_cmpeq_ps(x, _mm_setzero_ps());
    const __m128 xIsInfinite = _mm_cmpeq_ps(x, infinity);
    const __m128 xIsNaN = _mm_cmpunord_ps(x, x);
    const __m128 special = _mm_or_ps(_mm_or_ps(xIsZero, xIsInfinite), xIsNaN);
    const __m128 specialLog = _mm_or_ps(_mm_or_ps(_mm_and_ps(xIsZero, _mm_set1_ps(-std::numeric_limits<float>::infinity())), _mm_and_ps(xIsInfinite, infinity)),
        _mm_and_ps(xIsNaN, x));
    xy = Select(LowMask(special), _mm_cvtps_pd(specialLog), xy);
    zw = Select(HighMask(special), _mm_cvtps_pd(_mm_movehl_ps(specialLog, specialLog)), zw);
    MultiplyByExponent(e, xy, zw);
    const __m128 unit = _mm_or_ps(_mm_cmpeq_ps(e, _mm_setzero_ps()), _mm_cmpeq_ps(x, _mm_set1_ps(1.0f)));
    xy = _mm_andnot_pd(LowMask(unit), xy);
    zw = _mm_andnot_pd(HighMask(unit), zw);
}

// e·log2|s| per lane, lanes 0, 1 into xy and 2, 3 into zw. Normal finite bases with finite
// exponents, the common case, go straight through the logarithm; there an exponent of 0 or a
// base of magnitude 1 gives a term of exactly 0 by itself.
inline void WeightedLog2(__m128 s, __m128 e, __m128d& xy, __m128d& zw)
{
    const __m128 x = _mm_and_ps(s, detail::MagnitudeBits());
    const __m128i fromSmallestNormal = _mm_sub_epi32(_mm_castps_si128(x), _mm_set1_epi32(0x00800000));
    const __m128i xOutside = _mm_or_si128(_mm_cmplt_epi32(fromSmallestNormal, _mm_setzero_si128()),
        _mm_cmpgt_epi32(fromSmallestNormal, _mm_set1_epi32(0x7F7FFFFF - 0x00800000)));
    const __m128i eNotFinite = _mm_cmpgt_epi32(_mm_castps_si128(_mm_and_ps(e, detail::MagnitudeBits())), _mm_set1_epi32(0x7F7FFFFF));
    if (_mm_movemask_epi8(_mm_or_si128(xOutside, eNotFinite)) != 0)
    {
        WeightedLog2OfAny(x, e, xy, zw);
        return;
    }
    Log2OfNormal(x, _mm_setzero_si128(), xy, zw);
    MultiplyByExponent(e, xy, zw);
}

// 2^t per lane, rounded to single precision; NaN stays NaN.
inline __m128 Exp2ToFloat(__m128d xy, __m128d zw)
{
    // Beyond ±300 every single-precision result has overflowed or underflowed already; the limit
    // comes first so that a NaN passes through.
    const __m128d low = _mm_set1_pd(-300.0);
    const __m128d high = _mm_set1_pd(300.0);
    xy = _mm_min_pd(high, _mm_max_pd(low, xy));
    zw = _mm_min_pd(high, _mm_max_pd(low, zw));
    return _mm_movelh_ps(_mm_cvtpd_ps(Exp2(xy)), _mm_cvtpd_ps(Exp2(zw)));
}
}

namespace detail
{
__m128 SignedPower(__m128 s, __m128 e)
{
    __m128d xy, zw;
    WeightedLog2(s, e, xy, zw);
    return _mm_or_ps(Exp2ToFloat(xy, zw), _mm_and_ps(s, detail::SignBits()));
}

__m128 PowerProductValue(const float4PowerProduct* product)
{
    return Exp2ToFloat(product->xy, product->zw);
}
}

void multiplyPowers(float4PowerProduct* products, const float4* bases, const float1& e, const bool* flags, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (flags != nullptr && !flags[i])
            continue;
        __m128d xy, zw;
        WeightedLog2(bases[i].v, e.v, xy, zw);
        products[i].xy = _mm_add_pd(products[i].xy, xy);
        products[i].zw = _mm_add_pd(products[i].zw, zw);
    }
}
}
