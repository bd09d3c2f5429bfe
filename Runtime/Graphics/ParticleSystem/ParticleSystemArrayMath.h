// The tight loops of a simulation step over the particle arrays, four floats at a time: the
// build optimises at a level that leaves such loops scalar, and a step runs over every particle.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Math/Vector3.h"

// values[i] += addend.
inline void AddToEach(float* values, size_t count, float addend)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 add = _mm_set1_ps(addend);
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(values + i, _mm_add_ps(_mm_loadu_ps(values + i), add));
#endif
    for (; i < count; ++i)
        values[i] += addend;
}

// vectors[i] += addend.
inline void AddToEach(Vector3f* vectors, size_t count, const Vector3f& addend)
{
    float* values = reinterpret_cast<float*>(vectors);
    size_t i = 0;
#if defined(__SSE2__)
    // Four vectors are twelve floats: three registers, the addend's components rotated.
    const __m128 add0 = _mm_setr_ps(addend.x, addend.y, addend.z, addend.x);
    const __m128 add1 = _mm_setr_ps(addend.y, addend.z, addend.x, addend.y);
    const __m128 add2 = _mm_setr_ps(addend.z, addend.x, addend.y, addend.z);
    for (; i + 4 <= count; i += 4)
    {
        float* block = values + 3 * i;
        _mm_storeu_ps(block, _mm_add_ps(_mm_loadu_ps(block), add0));
        _mm_storeu_ps(block + 4, _mm_add_ps(_mm_loadu_ps(block + 4), add1));
        _mm_storeu_ps(block + 8, _mm_add_ps(_mm_loadu_ps(block + 8), add2));
    }
#endif
    for (; i < count; ++i)
        vectors[i] += addend;
}

// values[i] += (a[i] + b[i]) × scale; the arrays do not overlap.
inline void AddScaledSum(float* __restrict values, const float* __restrict a, const float* __restrict b, size_t count, float scale)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 factor = _mm_set1_ps(scale);
    for (; i + 4 <= count; i += 4)
    {
        const __m128 sum = _mm_add_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i));
        _mm_storeu_ps(values + i, _mm_add_ps(_mm_loadu_ps(values + i), _mm_mul_ps(sum, factor)));
    }
#endif
    for (; i < count; ++i)
        values[i] += (a[i] + b[i]) * scale;
}

// values[i] += a[i] × scale; the arrays do not overlap.
inline void AddScaled(float* __restrict values, const float* __restrict a, size_t count, float scale)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 factor = _mm_set1_ps(scale);
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(values + i, _mm_add_ps(_mm_loadu_ps(values + i), _mm_mul_ps(_mm_loadu_ps(a + i), factor)));
#endif
    for (; i < count; ++i)
        values[i] += a[i] * scale;
}

// Every element becomes zero: all bits clear is 0.0f. An empty array may have no buffer at all.
template<class T>
inline void ClearEach(T* values, size_t count)
{
    if (count > 0)
        std::memset(static_cast<void*>(values), 0, count * sizeof(T));
}
