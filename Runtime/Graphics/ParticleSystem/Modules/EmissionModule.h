// EmissionModule: how many particles a system emits per step, as a rate over playback time (or
// per unit of distance the emitter moves) plus up to four bursts per cycle; its data block,
// which sub-emitters copy and count with the same Emit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Vector3.h"

class ParticleSystem;
struct ParticleSystemEmissionState;

enum ParticleSystemEmissionType
{
    kEmissionTypeTime = 0,
    kEmissionTypeDistance = 1
};

struct ParticleSystemEmissionData
{
    enum { kMaxNumBursts = 4 };

    ParticleSystemEmissionData();

    int32_t m_Type;
    MinMaxCurve rate;
    // Seconds from the start of the cycle, and particles, of each burst.
    float time[kMaxNumBursts];
    uint16_t cnt[kMaxNumBursts];
    // Bursts in use; the first m_BurstCount entries count.
    uint8_t m_BurstCount;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kCountNames[kMaxNumBursts] = { "cnt0", "cnt1", "cnt2", "cnt3" };
        static const char* const kTimeNames[kMaxNumBursts] = { "time0", "time1", "time2", "time3" };
        TRANSFER(m_Type);
        TRANSFER(rate);
        for (int i = 0; i < kMaxNumBursts; ++i)
            transfer.Transfer(cnt[i], kCountNames[i]);
        for (int i = 0; i < kMaxNumBursts; ++i)
            transfer.Transfer(time[i], kTimeNames[i]);
        TRANSFER(m_BurstCount);
        transfer.Align();
    }
};

// One sub-emitter as its parent sees it during one frame.
struct ParticleSystemSubEmitterData
{
    ParticleSystemEmissionData emissionData;
    float startDelay;
    // The sub-emitter's duration, or the largest finite float when it loops.
    float lengthInSec;
    ParticleSystem* emitter;
};

class EmissionModule : public ParticleSystemModule
{
public:
    // The highest rate kept, in particles per second (or per unit of travel).
    static constexpr float kMaxEmissionRate = 100000.0f;

    EmissionModule();

    void CheckConsistency();
    const ParticleSystemEmissionData& GetEmissionData() const { return emissionData; }

    // The particles of the step from fromT to toT (seconds within a cycle of length; toT below
    // fromT means the step wrapped): the total with bursts, and the continuous part alone.
    static void Emit(ParticleSystemEmissionState& emissionState, size_t& amount, size_t& numContinuous, const ParticleSystemEmissionData& data, const Vector3f& emitterVelocity, float fromT, float toT, float dt, float length);

    ParticleSystemEmissionData emissionData;

    DECLARE_SERIALIZE(EmissionModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        emissionData.Transfer(transfer);
    }
};
