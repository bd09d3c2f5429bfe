// The particle system states: defaults, the stored timing limits, playback ticks and the
// release of a frame's sub-emitter data.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

#include <algorithm>

#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"

// These values also serve as the replacements in TakeNonFiniteStoredFloats: a NaN speed, for
// example, becomes 1.
ParticleSystemReadOnlyState::ParticleSystemReadOnlyState()
    : lengthInSec(5.0f)
    , startDelay(0.0f)
    , speed(1.0f)
    , randomSeed(0)
    , looping(true)
    , prewarm(false)
    , playOnAwake(true)
    , moveWithTransform(true)
{
}

void ParticleSystemReadOnlyState::CheckConsistency()
{
    // The lower limit keeps the duration above zero, so that subtracting it in Tick really moves t
    // back.
    lengthInSec = std::clamp(lengthInSec, 0.1f, 100000.0f);
    // With 0.0f as the first argument a NaN gives 0, because the comparison is false; the other
    // argument order would keep the NaN.
    startDelay = std::max(0.0f, startDelay);
    speed = std::max(0.0f, speed);
}

ParticleSystemState::ParticleSystemState()
    : accumulatedDt(0.0f)
    , delayT(0.0f)
    , playing(false)
    , stopped(true)
    , stopEmitting(false)
    , rayBudget(0)
    , nextParticleToTrace(0)
    , isSubEmitter(false)
    , recordSubEmits(false)
    , supportsProcedural(true)
    , invalidateProcedural(false)
    , culled(false)
    , cullTime(0.0)
    , numLoops(0)
    , localToWorld(Matrix4x4f::identity)
    , worldToLocal(Matrix4x4f::identity)
    , emitterVelocity(Vector3f::zero)
    , emitterScale(Vector3f::one)
    , minMaxAABB(Vector3f::zero, Vector3f::zero)
    , maxSize(0.0f)
    , t(0.0f)
    , subEmitterBirthData(nullptr)
    , numSubEmitterBirthData(0)
    , subEmitterCollisionData(nullptr)
    , numSubEmitterCollisionData(0)
    , subEmitterDeathData(nullptr)
    , numSubEmitterDeathData(0)
    , cachedForces(nullptr)
    , numCachedForces(0)
    , cachedCollisionData(nullptr)
    , numCachedCollisionData(0)
    , subEmitterCommands(nullptr)
    , numSubEmitterCommands(0)
    , subEmitterCommandsCapacity(0)
{
    // Relies on the initializers above: the lists are already null with zero counts, so this frees
    // nothing.
    ClearSubEmitterCommandBuffer();
}

ParticleSystemState::~ParticleSystemState()
{
    ClearSubEmitterCommandBuffer();
    // A system destroyed between a frame's start and its end still holds the frame's wind.
    if (cachedForces != nullptr)
        KORVA_FREE(kMemTempAlloc, cachedForces);
}

void ParticleSystemState::Tick(const ParticleSystemReadOnlyState& readOnlyState, float dt)
{
    // t is limited only after the step is added, and the recorded commands age by the full dt even
    // when a system that does not loop is held at its end.
    t += dt;
    for (int32_t i = 0; i < numSubEmitterCommands; ++i)
        subEmitterCommands[i].timeAlive += dt;
    if (readOnlyState.looping)
    {
        // Subtracting the length instead of resetting to 0 keeps the overshoot: with a length of
        // 5, t = 4.9 and dt = 0.3 give 5.2, which wraps to about 0.2. A t exactly equal to the
        // length does not wrap until the next advance.
        if (t > readOnlyState.lengthInSec)
        {
            t -= readOnlyState.lengthInSec;
            numLoops += 1;
        }
    }
    else
        t = std::min(readOnlyState.lengthInSec, t);
}

namespace
{
// The lists hold sub-emitter records made in place in temporary memory.
void FreeSubEmitterDataList(ParticleSystemSubEmitterData*& list, int32_t& count)
{
    // Freeing the block runs no destructors, so each record is destroyed by hand first, while its
    // memory is still valid.
    for (int32_t i = 0; i < count; ++i)
        list[i].~ParticleSystemSubEmitterData();
    if (list != nullptr)
        KORVA_FREE(kMemTempAlloc, list);
    // The parameters are references, so this resets the state's own fields; a second clear, such
    // as the destructor's after a frame's, then finds nothing to free.
    list = nullptr;
    count = 0;
}
}

void ParticleSystemState::ClearSubEmitterCommandBuffer()
{
    FreeSubEmitterDataList(subEmitterBirthData, numSubEmitterBirthData);
    FreeSubEmitterDataList(subEmitterCollisionData, numSubEmitterCollisionData);
    FreeSubEmitterDataList(subEmitterDeathData, numSubEmitterDeathData);
    // Unlike the three lists, the commands are released without destructor calls, since they hold
    // only numbers and vectors.
    if (subEmitterCommands != nullptr)
        KORVA_FREE(kMemTempAlloc, subEmitterCommands);
    subEmitterCommands = nullptr;
    numSubEmitterCommands = 0;
    // Goes to zero along with the pointer, so that the buffer never claims room it no longer has.
    subEmitterCommandsCapacity = 0;
}
