// ValueArrayBlend of four value arrays of 64 floats, positions, quaternions and scales, beside a
// plain scalar loop over the same values with Imath's vectors and quaternions doing the same
// blend (weighted sums, hemisphere-corrected quaternion sum, weighted geometric mean of scales);
// read the pair as a ratio.
#include "Runtime/kinetra/generic/valuearray.h"

#include <benchmark/benchmark.h>

#include <Imath/ImathQuat.h>
#include <Imath/ImathVec.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/kinetra/math/quaternion.h"
#include "Runtime/kinetra/memory/chainedallocator.h"

namespace
{
// Sizes the weights, the kinetra inputs and the plain inputs together. Raising it without adding
// weights leaves the new entries of kBlendWeights at 0.
const uint32_t kBlendInputs = 4;
const uint32_t kValuesPerType = 64;
// The weights add up to exactly 1 in float arithmetic, so PlainBlend leaves out its defaults
// branch and the timing covers the four inputs alone. A smaller sum, such as 0.9, would add a
// fifth term per value.
const float kBlendWeights[kBlendInputs] = { 0.1f, 0.2f, 0.3f, 0.4f };

// One value array as plain scalar code keeps it.
struct PlainValues
{
    std::vector<float> floats;
    std::vector<Imath::V3f> positions;
    std::vector<Imath::Quatf> rotations;
    std::vector<Imath::V3f> scales;
};

// Holds the same random values twice, once as kinetra arrays and once as plain vectors, so that
// both benchmarks blend equal data and differ in the blending code alone.
struct BlendBenchmarkData
{
    kinetra::memory::ChainedAllocator allocator { 1 << 16 };
    kinetra::ValueArrayConstant* constant = nullptr;
    kinetra::ValueArray* inputs[kBlendInputs] = {};
    kinetra::ValueArray* defaults = nullptr;
    kinetra::ValueArray* output = nullptr;
    kinetra::ValueArrayMask* mask = nullptr;

    PlainValues plainInputs[kBlendInputs];
    PlainValues plainDefaults;
    PlainValues plainOutput;
    std::vector<bool> plainMask;

    BlendBenchmarkData()
    {
        std::vector<uint32_t> types;
        // The types go in as four blocks of 64, the order plainMask also follows: float i has flag
        // i, position i flag 64 + i, quaternion i flag 128 + i and scale i flag 192 + i.
        for (uint32_t type : { kinetra::kFloatType, kinetra::kPositionType, kinetra::kQuaternionType, kinetra::kScaleType })
            types.insert(types.end(), kValuesPerType, type);
        constant = kinetra::CreateValueArrayConstant(types.data(), (uint32_t)types.size(), allocator);
        std::mt19937 random(64);
        std::uniform_real_distribution<float> value(-3.0f, 3.0f);
        // Keeps scale components positive and away from zero, so the powers in the scale blend
        // work on ordinary numbers.
        std::uniform_real_distribution<float> magnitude(0.5f, 2.0f);
        // Runs one round more than there are inputs: rounds 0 to 3 fill the inputs and round 4
        // fills the defaults.
        for (uint32_t j = 0; j <= kBlendInputs; ++j)
        {
            kinetra::ValueArray* values = kinetra::CreateValueArray(constant, allocator);
            PlainValues& plain = j < kBlendInputs ? plainInputs[j] : plainDefaults;
            for (uint32_t i = 0; i < kValuesPerType; ++i)
            {
                values->m_FloatValues[i] = value(random);
                // The plain side copies the stored value and draws nothing itself. A second draw
                // would give different data, and the order in which the draws inside one
                // constructor call are evaluated is not fixed by the language.
                plain.floats.push_back(values->m_FloatValues[i]);
                values->m_PositionValues[i] = math::float4(value(random), value(random), value(random), 0.0f);
                const math::float4& p = values->m_PositionValues[i];
                plain.positions.push_back(Imath::V3f(p.x, p.y, p.z));
                values->m_QuaternionValues[i] = math::quatNormalize(math::float4(value(random), value(random), value(random), value(random)));
                const math::float4& q = values->m_QuaternionValues[i];
                // Imath's quaternion constructor takes the scalar part first, while float4 keeps
                // it last.
                plain.rotations.push_back(Imath::Quatf(q.w, q.x, q.y, q.z));
                values->m_ScaleValues[i] = math::float4(magnitude(random), magnitude(random), magnitude(random), 1.0f);
                const math::float4& s = values->m_ScaleValues[i];
                plain.scales.push_back(Imath::V3f(s.x, s.y, s.z));
            }
            if (j < kBlendInputs)
                inputs[j] = values;
            else
                defaults = values;
        }
        output = kinetra::CreateValueArray(constant, allocator);
        mask = kinetra::CreateValueArrayMask(constant, allocator);
        kinetra::SetValueMask(mask, true);
        // Gives the output vectors their 64 elements. PlainBlend writes by index and never
        // resizes, so empty vectors would be written out of bounds.
        plainOutput = plainDefaults;
        plainMask.assign(kValuesPerType * 4, true);
    }
};

// Builds the data on the first call and hands the same object to both benchmarks. Each calls it
// before its timing loop, which keeps the setup out of the measurement.
BlendBenchmarkData& GetBlendData()
{
    static BlendBenchmarkData data;
    return data;
}

// The same blend as scalar code over Imath types.
void PlainBlend(const PlainValues& defaults, PlainValues& output, const PlainValues* inputs, const float* weights, uint32_t count,
    const std::vector<bool>& mask)
{
    float weightSum = 0.0f;
    for (uint32_t j = 0; j < count; ++j)
        weightSum += weights[j];
    const bool addDefaults = count == 0 || weightSum < 1.0f;
    // Goes negative when the weights exceed 1, as −0.1 for 0.7 and 0.4, but addDefaults is false
    // then and the value is not used.
    const float defaultWeight = 1.0f - weightSum;
    for (uint32_t i = 0; i < kValuesPerType; ++i)
    {
        if (!mask[i])
            continue;
        float sum = 0.0f;
        for (uint32_t j = 0; j < count; ++j)
            sum += weights[j] * inputs[j].floats[i];
        if (addDefaults)
            sum += defaultWeight * defaults.floats[i];
        output.floats[i] = sum;
    }
    for (uint32_t i = 0; i < kValuesPerType; ++i)
    {
        if (!mask[kValuesPerType + i])
            continue;
        Imath::V3f sum(0.0f);
        for (uint32_t j = 0; j < count; ++j)
            sum += inputs[j].positions[i] * weights[j];
        if (addDefaults)
            sum += defaults.positions[i] * defaultWeight;
        output.positions[i] = sum;
    }
    for (uint32_t i = 0; i < kValuesPerType; ++i)
    {
        if (!mask[2 * kValuesPerType + i])
            continue;
        Imath::Quatf sum(0.0f, 0.0f, 0.0f, 0.0f);
        for (uint32_t j = 0; j < count; ++j)
        {
            const Imath::Quatf& q = inputs[j].rotations[i];
            // The ^ operator is Imath's dot product. A quaternion and its negative are the same
            // rotation, so an input facing away from the running sum is added negated; otherwise
            // the two would cancel. The first input meets a zero sum, gives a dot of 0 and keeps
            // its sign.
            sum += q * ((sum ^ q) < 0.0f ? -weights[j] : weights[j]);
        }
        if (addDefaults)
        {
            const Imath::Quatf& q = defaults.rotations[i];
            sum += q * ((sum ^ q) < 0.0f ? -defaultWeight : defaultWeight);
        }
        output.rotations[i] = sum.normalized();
    }
    for (uint32_t i = 0; i < kValuesPerType; ++i)
    {
        if (!mask[3 * kValuesPerType + i])
            continue;
        Imath::V3f product(1.0f);
        for (uint32_t j = 0; j < count; ++j)
        {
            const Imath::V3f& s = inputs[j].scales[i];
            // Magnitudes multiply while the sign is replaced by that of the current factor, so the
            // last factor decides it. Components 2 and 0.5 at weight 0.5 each give 1.414 and then
            // 1.
            for (int axis = 0; axis < 3; ++axis)
                product[axis] = std::copysign(std::fabs(product[axis]) * std::pow(std::fabs(s[axis]), weights[j]), s[axis]);
        }
        if (addDefaults)
        {
            const Imath::V3f& s = defaults.scales[i];
            for (int axis = 0; axis < 3; ++axis)
                product[axis] = std::copysign(std::fabs(product[axis]) * std::pow(std::fabs(s[axis]), defaultWeight), s[axis]);
        }
        output.scales[i] = product;
    }
}

void ValueArrayBlend_Kinetra(benchmark::State& state)
{
    BlendBenchmarkData& data = GetBlendData();
    for (auto _ : state)
    {
        kinetra::ValueArrayBlend(data.defaults, data.output, data.inputs, kBlendWeights, kBlendInputs, data.mask);
        // Makes the compiler treat memory as read and written here, so the blend's stores cannot
        // be dropped as unused.
        benchmark::ClobberMemory();
    }
    // One iteration counts as 256 items, 64 of each of four types. The scalar benchmark counts the
    // same way, so the two item rates can be divided directly.
    state.SetItemsProcessed(state.iterations() * kValuesPerType * 4);
}

void ValueArrayBlend_ImathScalar(benchmark::State& state)
{
    BlendBenchmarkData& data = GetBlendData();
    for (auto _ : state)
    {
        PlainBlend(data.plainDefaults, data.plainOutput, data.plainInputs, kBlendWeights, kBlendInputs, data.plainMask);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kValuesPerType * 4);
}
}

BENCHMARK(ValueArrayBlend_Kinetra);
BENCHMARK(ValueArrayBlend_ImathScalar);
