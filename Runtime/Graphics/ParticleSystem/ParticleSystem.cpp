// ParticleSystem: its modules and states, stored form, life cycle (play, pause, stop, clear,
// simulate and prewarm, culling), the manager's list, the property accessors and the global
// random seed.
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Keeps one effect's flags, particle storages and list slot in step while it is loaded, started,
// halted or hidden. A read goes through Transfer, which replaces and clamps bad values;
// AwakeFromLoad then logs them, takes the transform and may start the effect. The flags in state
// carry the control: playing and stopped together tell running, paused and stopped apart,
// stopEmitting lets live particles finish without new ones, and culled marks a system waiting to
// be seen again. Play may call Simulate to prewarm and Simulate restarts through Play(false), so
// the order in which they set those flags matters.
PROFILER_INFORMATION(gParticleSystemPrewarmProfile, "ParticleSystem.Prewarm", kProfilerParticles);

namespace
{
const uint32_t kGlobalRandomSeedStart = 4919;
uint32_t gGlobalRandomSeed = kGlobalRandomSeedStart;

// The shape's mesh caches are read by the update jobs: they finish before the caches change.
void ParticleSystemDidDeleteMesh(void* receiver, int, MessageData&)
{
    ParticleSystem::SyncJobs();
    ParticleSystem& system = Korva::MessageReceiver<ParticleSystem>(receiver);
    system.GetShapeModule().DidDeleteMesh(system);
}

void ParticleSystemDidModifyMesh(void* receiver, int, MessageData&)
{
    ParticleSystem::SyncJobs();
    Korva::MessageReceiver<ParticleSystem>(receiver).GetShapeModule().DidModifyMeshData();
}
}

uint32_t GetGlobalRandomSeed()
{
    // Incremented before it is returned, so the first call after a reset gives 4920, and the
    // unsigned counter wraps to 0 after its largest value.
    return ++gGlobalRandomSeed;
}

void ResetGlobalRandomSeed()
{
    gGlobalRandomSeed = kGlobalRandomSeedStart;
}

Korva::Material* GetDefaultParticleMaterial()
{
    return nullptr;
}

// ---- construction and class set-up ----

ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , readOnlyState(KORVA_NEW(ParticleSystemReadOnlyState, kMemParticles)())
    , state(KORVA_NEW(ParticleSystemState, kMemParticles)())
    , sizeModule(KORVA_NEW(SizeModule, kMemParticles)())
    , rotationModule(KORVA_NEW(RotationModule, kMemParticles)())
    , colorModule(KORVA_NEW(ColorModule, kMemParticles)())
    , uvModule(KORVA_NEW(UVModule, kMemParticles)())
    , velocityModule(KORVA_NEW(VelocityModule, kMemParticles)())
    , forceModule(KORVA_NEW(ForceModule, kMemParticles)())
    , externalForcesModule(KORVA_NEW(ExternalForcesModule, kMemParticles)())
    , clampVelocityModule(KORVA_NEW(ClampVelocityModule, kMemParticles)())
    , sizeBySpeedModule(KORVA_NEW(SizeBySpeedModule, kMemParticles)())
    , rotationBySpeedModule(KORVA_NEW(RotationBySpeedModule, kMemParticles)())
    , colorBySpeedModule(KORVA_NEW(ColorBySpeedModule, kMemParticles)())
    , collisionModule(KORVA_NEW(CollisionModule, kMemParticles)())
    , subModule(KORVA_NEW(SubModule, kMemParticles)())
    , nonFiniteStoredFloats(kMemParticles)
    , deltaTime(1.0f)
    , lastCollisionQuality(0)
    , framesBetweenRays(0)
    , framesUntilRays(0)
    , rayBudget(0)
    , emittersIndex(-1)
    , rendererMode(-1)
    , rendererVelocityScale(0.0f)
    , rendererLengthScale(0.0f)
{
}

ParticleSystem::~ParticleSystem()
{
    // Deactivation takes a system out of the list; one destroyed without it must not stay
    // there to be updated after it is gone.
    RemoveFromManager();
    // These were allocated one by one in the constructor with the same memory label. The initial,
    // shape and emission modules are plain members and are destroyed with the object.
    KORVA_DELETE(state, kMemParticles);
    KORVA_DELETE(readOnlyState, kMemParticles);
    KORVA_DELETE(sizeModule, kMemParticles);
    KORVA_DELETE(rotationModule, kMemParticles);
    KORVA_DELETE(colorModule, kMemParticles);
    KORVA_DELETE(uvModule, kMemParticles);
    KORVA_DELETE(velocityModule, kMemParticles);
    KORVA_DELETE(forceModule, kMemParticles);
    KORVA_DELETE(externalForcesModule, kMemParticles);
    KORVA_DELETE(clampVelocityModule, kMemParticles);
    KORVA_DELETE(sizeBySpeedModule, kMemParticles);
    KORVA_DELETE(rotationBySpeedModule, kMemParticles);
    KORVA_DELETE(colorBySpeedModule, kMemParticles);
    KORVA_DELETE(collisionModule, kMemParticles);
    KORVA_DELETE(subModule, kMemParticles);
}

void ParticleSystem::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kParticleSystemClassID, kDidDeleteMesh, &ParticleSystemDidDeleteMesh, kMeshClassID);
    Korva::GameObject::RegisterMessageHandler(kParticleSystemClassID, kDidModifyMesh, &ParticleSystemDidModifyMesh, kMessageParamNone);
}

void ParticleSystem::CleanupClass()
{
}

// ---- stored form ----

void ParticleSystem::ReplaceNonFiniteStoredFloats()
{
    const ParticleSystemStoredModules modules { *readOnlyState, initialModule, shapeModule, emissionModule, *sizeModule, *rotationModule, *uvModule,
        *velocityModule, *forceModule, *externalForcesModule, *clampVelocityModule, *sizeBySpeedModule, *rotationBySpeedModule, *colorBySpeedModule,
        *collisionModule };
    // Must come before the CheckConsistency calls in Transfer: a NaN compares false with both ends
    // of a range, so a clamp made of comparisons can let it through.
    TakeNonFiniteStoredFloats(modules, nonFiniteStoredFloats);
}

void ParticleSystem::CheckStoredLimits()
{
    for (const NonFiniteStoredFloat& taken : nonFiniteStoredFloats)
    {
        // The one line of a stored value that is not finite, for a value already replaced.
        if (taken.curve != nullptr)
        {
            LogStoredFieldError(*this, Format("%s.%s.m_Curve[%d]", taken.field, taken.curve, taken.key).c_str(), "is not finite", "the curve is a default system's");
            continue;
        }
        // The check gets a local copy of the value as it was read, so the replacement already in
        // the live field stays untouched.
        float stored = taken.stored;
        CheckStoredFinite(*this, taken.field, stored, taken.used);
    }
    ParticleSystemReadOnlyState& stored = *readOnlyState;
    // The duration needs a lower limit above zero because ComputePrewarmStartParameters takes fmod
    // by it, and fmod by zero is NaN.
    CheckStoredFloat(*this, "lengthInSec", stored.lengthInSec, 0.1f, 100000.0f, 5.0f);
    CheckStoredFloat(*this, "startDelay", stored.startDelay, 0.0f, 100000.0f, 0.0f);
    CheckStoredFloat(*this, "speed", stored.speed, 0.0f, kMaxPlaybackSpeed, 1.0f);
    CheckStoredInt(*this, "InitialModule.maxNumParticles", initialModule.maxNumParticles, 0, kMaxParticleCount);
    CheckStoredFloat(*this, "InitialModule.startLifetime", initialModule.startLifetime.scalar, 0.05f, 100000.0f, 5.0f);
    CheckStoredFloat(*this, "EmissionModule.rate", emissionModule.emissionData.rate.scalar, 0.0f, EmissionModule::kMaxEmissionRate, 10.0f);
    // The checks above may have replaced the scalars, and the optimized curves are built from
    // them, so they are rebuilt even when nothing changed.
    initialModule.startLifetime.RebuildOptimizedCurves();
    emissionModule.emissionData.rate.RebuildOptimizedCurves();
}

// Only this file's transfer redirects run it: the system has no subclasses.
template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    // One function serves both directions: the same calls read and write the fields, and only the
    // parts under IsReading are limited to loading. The strings are the names the parts are
    // transferred under, separate from the member names.
    Super::Transfer(transfer);
    readOnlyState->Transfer(transfer);
    transfer.Transfer(initialModule, "InitialModule");
    transfer.Transfer(shapeModule, "ShapeModule");
    transfer.Transfer(emissionModule, "EmissionModule");
    transfer.Transfer(*sizeModule, "SizeModule");
    transfer.Transfer(*rotationModule, "RotationModule");
    transfer.Transfer(*colorModule, "ColorModule");
    transfer.Transfer(*uvModule, "UVModule");
    transfer.Transfer(*velocityModule, "VelocityModule");
    transfer.Transfer(*forceModule, "ForceModule");
    transfer.Transfer(*externalForcesModule, "ExternalForcesModule");
    transfer.Transfer(*clampVelocityModule, "ClampVelocityModule");
    transfer.Transfer(*sizeBySpeedModule, "SizeBySpeedModule");
    transfer.Transfer(*rotationBySpeedModule, "RotationBySpeedModule");
    transfer.Transfer(*colorBySpeedModule, "ColorBySpeedModule");
    transfer.Transfer(*collisionModule, "CollisionModule");
    transfer.Transfer(*subModule, "SubModule");
    if (transfer.IsReading())
        ReplaceNonFiniteStoredFloats();
    // Each part's clamps touch its own fields only: after all the reads they clamp as they would
    // after each one.
    readOnlyState->CheckConsistency();
    initialModule.CheckConsistency();
    shapeModule.CheckConsistency();
    emissionModule.CheckConsistency();
    uvModule->CheckConsistency();
    clampVelocityModule->CheckConsistency();
    sizeBySpeedModule->CheckConsistency();
    rotationBySpeedModule->CheckConsistency();
    colorBySpeedModule->CheckConsistency();
    collisionModule->CheckConsistency();
    if (transfer.IsReading())
    {
        // Decided after the clamps, so that the answer fits the values the system will run with.
        state->supportsProcedural = DetermineSupportsProcedural(*this);
        // Particles already alive may have been born under the old settings, so the closed-form
        // path is barred until AwakeFromLoad or a Play from the stopped state allows it again.
        state->invalidateProcedural = true;
    }
}

IMPLEMENT_CLASS(ParticleSystem)
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)

IMPLEMENT_REGISTER_CLASS(ParticleSystem, &ParticleSystem::InitializeClass, nullptr, &ParticleSystem::CleanupClass)

// ---- life cycle ----

void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The reader's own clamps have run; these limits are logged once, as the system wakes.
    if ((mode & kAwakeLoadedFromDisk) != 0)
        CheckStoredLimits();
    // Emptied even when nothing was logged, so that entries of a read that did not come from disk
    // do not show up at a later wake.
    nonFiniteStoredFloats.clear();
    Super::AwakeFromLoad(mode);
    initialModule.AwakeFromLoad(*this, *readOnlyState);
    shapeModule.AwakeFromLoad(*this, *readOnlyState);
    // An inactive system, or one woken in the default mode, gets only its modules' set-up; its
    // run-time state and its place off or on the list stay as they are.
    if (!IsActive() || mode == kAwakeDefault)
        return;
    // Taken before Play, which may prewarm at once and would otherwise place particles with an old
    // transform.
    TakeLocalToWorld();
    state->maxSize = 0.0f;
    state->invalidateProcedural = false;
    if (IsWorldPlaying() && readOnlyState->playOnAwake)
        Play(true);
    // Deactivate takes the system off the list but leaves playing and the particles alone, so a
    // reactivated system is listed again here. After a Play that has listed it already, the call
    // does nothing.
    if (particles.array_size() > 0 || state->playing)
        AddToManager();
}

void ParticleSystem::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // The jobs finish while the system is still listed, because SyncJobs completes the listed
    // systems. Removed first, this one would miss its completion while a job might still be using
    // it.
    SyncJobs();
    RemoveFromManager();
}

void ParticleSystem::SmartReset()
{
    Super::SmartReset();
    AddParticleSystemRenderer();
}

void ParticleSystem::AddParticleSystemRenderer()
{
    // Does nothing without a game object or when a particle renderer is already there, so repeated
    // resets do not add a second one.
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->QueryComponentImplementation(kParticleSystemRendererClassID) != nullptr)
        return;
    std::string error;
    Renderer* renderer = static_cast<Renderer*>(AddComponent(*gameObject, kParticleSystemRendererClassID, nullptr, &error));
    if (renderer == nullptr)
    {
        LogString(error);
        return;
    }
    // A new renderer has no material slot yet.
    if (renderer->GetMaterialCount() == 0)
        renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Korva::Material>(), 0);
}

void ParticleSystem::Play(bool autoPrewarm)
{
    // A sub-emitter is driven only by its parent.
    if (!IsActive() || state->isSubEmitter)
        return;
    // Resuming and restarting part here. A paused system has stopped false and goes on from its
    // time, loops and emission state; a stopped one goes through the block below and begins a new
    // run.
    state->stopEmitting = false;
    state->playing = true;
    if (state->stopped)
    {
        // With prewarm on, the start delay is not applied. The nested restart in Simulate calls
        // Play(false), which skips the prewarm branch, so the two do not call each other without
        // end.
        if (!readOnlyState->prewarm)
            state->delayT = readOnlyState->startDelay;
        else if (autoPrewarm && readOnlyState->looping)
            Simulate(0.0f, true);
        // Set a second time because Simulate ends by pausing the system, which clears playing.
        state->playing = true;
        state->t = 0.0f;
        state->numLoops = 0;
        state->invalidateProcedural = false;
        state->accumulatedDt = 0.0f;
        state->emissionState = ParticleSystemEmissionState();
    }
    // A hidden system that can be rebuilt in closed form need not be updated. Culling it again
    // stamps the present time, and playing stays true, so RendererBecameVisible can catch up from
    // here.
    if (state->culled && GetRenderMode() != kParticleRenderModeStretch && state->supportsProcedural && !state->invalidateProcedural)
    {
        Cull();
        return;
    }
    AddToManager();
}

void ParticleSystem::AutoPrewarm()
{
    // Only a looping effect can be prewarmed, since its earlier cycles are what fills the scene at
    // time zero.
    if (readOnlyState->prewarm && readOnlyState->looping)
        Simulate(0.0f, true);
}

void ParticleSystem::Stop()
{
    // Leaves playing, the particles and the list slot alone: those alive go on moving until they
    // die, and EndUpdateAll then lets the system leave the list. Compare Pause, which freezes them
    // at once.
    state->stopped = true;
    state->stopEmitting = true;
}

void ParticleSystem::Pause()
{
    state->playing = false;
    // Cleared so that the next Play resumes; if it stayed true, Play would set the time back to 0.
    state->stopped = false;
    RemoveFromManager();
}

void ParticleSystem::EmptyStorages()
{
    particles.array_resize(0);
    particlesStaging.array_resize(0);
    // The closed-form path regenerates particles from these records, so records left behind would
    // bring the cleared particles back.
    state->emitReplay.clear();
}

void ParticleSystem::Clear(bool updateBounds)
{
    EmptyStorages();
    // A system that may still emit stays listed and fills up again; one that may not has nothing
    // left to simulate and leaves now.
    if (state->stopEmitting)
    {
        state->playing = false;
        RemoveFromManager();
    }
    if (updateBounds)
    {
        // The order matters: UpdateBounds reads the renderer values taken here, and Update2 hands
        // the resulting bounds to the renderer.
        TakeRendererSettings();
        UpdateBounds(*this, particles, *state);
        Update2(*this, *readOnlyState, *state, false);
    }
}

void ParticleSystem::StopAndClear()
{
    // Both flags are set before Clear, which looks at stopEmitting to decide whether to end
    // playing and leave the list.
    state->stopped = true;
    state->stopEmitting = true;
    Clear(true);
}

void ParticleSystem::KeepUpdating()
{
    if (!IsActive())
        return;
    state->playing = true;
    state->stopEmitting = true;
    AddToManager();
}

bool ParticleSystem::IsAlive() const
{
    // A paused system counts as alive even without particles, since its stopped flag is false and
    // it can be resumed.
    return state->playing || !state->stopped || particles.array_size() > 0;
}

bool ParticleSystem::IsPlaying() const
{
    return state->playing;
}

bool ParticleSystem::IsPaused() const
{
    return !state->playing && !state->stopped;
}

bool ParticleSystem::IsStopped() const
{
    return !state->playing && state->stopped;
}

void ParticleSystem::Simulate(float t, bool restart)
{
    PROFILER_AUTO(gParticleSystemPrewarmProfile, this);
    if (restart)
    {
        initialModule.ResetSeed(*readOnlyState);
        shapeModule.ResetSeed(*readOnlyState);
        // StopAndClear sets stopped, which makes the Play below a restart rather than a resume.
        StopAndClear();
        Play(false);
        // The start delay eats the requested time first.
        if (state->delayT > 0.0f)
        {
            // With a delay of 2 s, a request for 5 s leaves no delay and 3 s to simulate; a
            // request for 0.5 s leaves a delay of 1.5 s and nothing to simulate.
            const float delay = state->delayT;
            state->delayT = std::max(0.0f, delay - t);
            t = std::max(0.0f, t - delay);
        }
        float prewarmTime = 0.0f;
        // On failure the system ends stopped and empty, not paused as after a successful run.
        if (!ComputePrewarmStartParameters(prewarmTime, t))
        {
            StopAndClear();
            return;
        }
        // Stretch mode is excluded here as in Play and in the culling calls. The last argument of
        // Update below is the ray budget, so a simulated stretch of time has none.
        const bool useProcedural = GetRenderMode() != kParticleRenderModeStretch && state->supportsProcedural && !state->invalidateProcedural;
        Update(*this, prewarmTime, true, useProcedural, 0);
    }
    else
    {
        // Continues step by step from the particles as they are, whatever the closed-form path
        // would allow, and pauses below like the restart does.
        state->playing = true;
        Update(*this, t, true, false, 0);
    }
    state->playing = false;
    state->stopped = false;
    RemoveFromManager();
}

bool ParticleSystem::ComputePrewarmStartParameters(float& prewarmTime, float t)
{
    // Finds where to begin so that only the last stretch before t is simulated: a particle older
    // than the longest lifetime would be dead by t anyway. For a looping prewarm with t 0,
    // duration 5 and lifetime 7, the start is -7, the time to simulate is 7 and the cycle begins
    // at 3, so the run ends exactly on a cycle boundary.
    const float fixedDt = GetTimeManager().GetFixedDeltaTime();
    const float duration = readOnlyState->lengthInSec;
    float maxLife = initialModule.startLifetime.FindMax();
    // The last particle of a single cycle is born by its end and dead one lifetime later: with a
    // duration of 5 and a lifetime of 3, nothing is left after 8 s.
    if (!readOnlyState->looping && t > maxLife + duration)
        return false;
    if (subModule->enabled)
        maxLife = std::max(maxLife, CalculateSubEmitterMaximumLifeTime(maxLife));

    // The remainder is moved from the start into the simulated time, so the start lies a whole
    // number of fixed steps before t less the lifetime, and start plus simulated time still equals
    // t.
    const float frac = std::fmod(t, fixedDt);
    float startT = t - maxLife - frac;
    prewarmTime = maxLife + frac;
    if (!readOnlyState->prewarm)
    {
        // Without prewarm nothing exists before time zero. For t 2 and lifetime 5 the start is
        // raised from -3 to 0 and the simulated time cut to 2.
        startT = std::max(0.0f, startT);
        prewarmTime = std::min(maxLife + frac, t);
    }

    // A negative start lies whole cycles before the cycle it starts in; taken with fmod, since
    // adding the duration one cycle at a time never ends once the duration is below the float
    // spacing of the start.
    float m = startT;
    if (m < 0.0f)
    {
        // fmod keeps the sign of its first argument: -7 with a duration of 5 gives -2, and adding
        // the duration gives 3.
        m = std::fmod(m, duration);
        if (m < 0.0f)
            m += duration;
    }
    const float distance = std::fabs(startT);
    const float end = m + distance;
    // Once a step is below the float spacing, adding it changes nothing: near 1048576 floats lie
    // 0.125 apart, so a step of 0.02 is lost. Written as negated comparisons, the test also
    // catches NaN.
    if (!(m + fixedDt > m) || !(end + fixedDt > end))
    {
        ErrorStringObject("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.", this);
        return false;
    }
    // Folds a start beyond the first cycle back into it, 7 becoming 2 for a duration of 5. It also
    // handles a tiny negative remainder that rounded up to the full duration above.
    state->t = std::fmod(m, duration);

    // The emission accumulator is rolled forward over the time before the start, one fixed step
    // at a time; the bound keeps rounding from adding steps without end.
    ParticleSystemEmissionState preRoll;
    const double maxSteps = std::ceil((double)distance / (double)fixedDt) + 1.0;
    // The margin of 0.0001 keeps a sliver left by rounding from counting as one more step.
    for (double step = 0.0; end > m + 0.0001f && step < maxSteps; step += 1.0)
    {
        if (emissionModule.enabled)
        {
            // The counts are thrown away: particles of this span are not wanted, only the fraction
            // left in the accumulator. The velocity is zero because no movement is known for that
            // time.
            size_t amount = 0, numContinuous = 0;
            EmissionModule::Emit(preRoll, amount, numContinuous, emissionModule.GetEmissionData(), Vector3f::zero, std::fmod(m, duration), std::fmod(m + fixedDt, duration), fixedDt, duration);
        }
        m += fixedDt;
    }
    const float rolled = preRoll.toEmitAccumulator;
    // A start before zero takes the complement, since the span rolled over is the one from the
    // start to time zero: a rolled fraction of 0.3 starts at 0.7, which reaches a whole particle
    // there. A start at or after zero keeps the fraction as it is.
    state->emissionState.toEmitAccumulator = (startT < 0.0f ? 1.0f - rolled : rolled) + 0.0001f;
    return true;
}

float ParticleSystem::CalculateSubEmitterMaximumLifeTime(float lifetime) const
{
    // Each sub-emitter adds its own longest lifetime to the chain's, so the bound is the given
    // lifetime plus the longest chain below this system.
    dynamic_array<SubEmitterReach> walked { MemLabelId(kMemTempAllocId) };
    const float reach = CalculateSubEmitterReach(walked);
    // Without sub-emitters the result is 0, not the given lifetime, so the caller takes the larger
    // of the two. A child living 2 s with a child of its own living 3 s turns a lifetime of 5 into
    // 10.
    return reach < 0.0f ? 0.0f : lifetime + reach;
}

float ParticleSystem::CalculateSubEmitterReach(dynamic_array<SubEmitterReach>& walked) const
{
    // An index, not a pointer, because the recursive calls append to walked and can move its
    // entries.
    const size_t slot = walked.size();
    walked.push_back(SubEmitterReach { this, -1.0f, false });
    ParticleSystem* subEmitters[SubModule::kMaxNumSubEmitters];
    const int count = subModule->GetSubEmitterPtrs(subEmitters);
    float reach = -1.0f;
    for (int i = 0; i < count; ++i)
    {
        const ParticleSystem* subEmitter = subEmitters[i];
        // The pointer found here is good only until the next append. It is read before any
        // recursion in this pass, and wasWalked keeps the result of the comparison with the end.
        const SubEmitterReach* seen = std::find_if(walked.begin(), walked.end(), [subEmitter](const SubEmitterReach& entry) { return entry.system == subEmitter; });
        const bool wasWalked = seen != walked.end();
        // The system itself, or one further up this chain: following it would never end.
        if (wasWalked && !seen->done)
            continue;
        const float below = wasWalked ? seen->reach : subEmitter->CalculateSubEmitterReach(walked);
        // A sub-emitter without sub-emitters of its own reports -1, which counts as 0, so only its
        // own lifetime is added.
        reach = std::max(reach, subEmitter->initialModule.startLifetime.FindMax() + std::max(0.0f, below));
    }
    walked[slot].reach = reach;
    walked[slot].done = true;
    return reach;
}

// ---- the manager's list ----

void ParticleSystem::AddToManager()
{
    // A listed system's index is its slot and an unlisted one has -1. The test keeps a system from
    // being listed twice, which would update it twice a frame.
    if (emittersIndex >= 0)
        return;
    dynamic_array<ParticleSystem*>& list = GetParticleSystemManager().activeEmitters;
    emittersIndex = (int32_t)list.size();
    list.push_back(this);
}

void ParticleSystem::RemoveFromManager()
{
    if (emittersIndex < 0)
        return;
    dynamic_array<ParticleSystem*>& list = GetParticleSystemManager().activeEmitters;
    // The last entry fills the gap, so removal takes constant time but changes the order: removing
    // B from A, B, C, D leaves A, D, C. A loop that removes as it goes must look at the same slot
    // again.
    ParticleSystem* last = list.back();
    list[(size_t)emittersIndex] = last;
    last->emittersIndex = emittersIndex;
    list.pop_back();
    // Comes last because a system at the end of the list is its own replacement and has just been
    // given its old index back.
    emittersIndex = -1;
}

// ---- culling ----

void ParticleSystem::Cull()
{
    if (!IsWorldPlaying())
        return;
    state->culled = true;
    EmptyStorages();
    // A system that still emits keeps playing set while culled, which tells RendererBecameVisible
    // to catch it up. One that was only finishing has lost its particles and ends here.
    if (state->stopEmitting)
        state->playing = false;
    state->cullTime = GetTimeManager().GetCurTime();
    RemoveFromManager();
}

void ParticleSystem::RendererBecameInvisible()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    const Renderer* renderer = static_cast<const Renderer*>(gameObject != nullptr ? gameObject->QueryComponentImplementation(kParticleSystemRendererClassID) : nullptr);
    // A system already culled is left alone, since culling it again would overwrite the time it
    // was hidden at and shorten the catch-up.
    if (renderer == nullptr || !renderer->IsInScene() || state->culled)
        return;
    if (renderer->GetParticleRenderMode() == kParticleRenderModeStretch)
        return;
    // Only an effect that can be recomputed for a later time is culled; others go on updating
    // unseen, because their particles could not be restored.
    if (state->supportsProcedural && !state->invalidateProcedural)
        Cull();
}

void ParticleSystem::RendererBecameVisible()
{
    if (!state->culled)
        return;
    // Cleared before the restart below; still set, it would make the Play inside Simulate cull the
    // system again.
    state->culled = false;
    if (state->stopEmitting || !state->playing || !IsWorldPlaying() || GetRenderMode() == kParticleRenderModeStretch)
        return;
    if (state->supportsProcedural && !state->invalidateProcedural)
    {
        // The time it would have played, had it not been culled.
        const double catchUp = (double)state->t + (double)state->numLoops * (double)readOnlyState->lengthInSec + (GetTimeManager().GetCurTime() - state->cullTime);
        Simulate((float)catchUp, true);
        // Simulate leaves the system paused, so this resumes it without a new restart or prewarm.
        Play(true);
    }
}

ParticleSystemRenderer* ParticleSystem::GetRenderer() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<ParticleSystemRenderer*>(gameObject->QueryComponentImplementation(kParticleSystemRendererClassID)) : nullptr;
}

int ParticleSystem::GetRenderMode() const
{
    const ParticleSystemRenderer* renderer = GetRenderer();
    // The -1 does not match stretch mode, so a system without a renderer passes the mode tests for
    // the closed-form path.
    return renderer != nullptr ? renderer->GetParticleRenderMode() : -1;
}

void ParticleSystem::TakeRendererSettings()
{
    const ParticleSystemRenderer* renderer = GetRenderer();
    rendererMode = renderer != nullptr ? renderer->GetParticleRenderMode() : -1;
    rendererVelocityScale = renderer != nullptr ? renderer->GetData().m_VelocityScale : 0.0f;
    rendererLengthScale = renderer != nullptr ? renderer->GetData().m_LengthScale : 0.0f;
}

void ParticleSystem::GetNumTiles(int& tilesX, int& tilesY) const
{
    tilesX = tilesY = 1;
    if (uvModule->enabled)
        uvModule->GetNumTiles(tilesX, tilesY);
}

void ParticleSystem::TakeLocalToWorld()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
    // Without a transform the matrices and scale keep their last values.
    if (transform == nullptr)
        return;
    transform->GetLocalToWorldMatrixNoScale(state->localToWorld);
    // The inverse is of the matrix without scale, so neither matrix carries the scale; code that
    // needs it must apply emitterScale itself.
    InvertMatrix4x4_General3D(state->localToWorld.m_Data, state->worldToLocal.m_Data);
    state->emitterScale = transform->GetWorldScaleLossy();
}

// ---- storages ----

void ParticleSystem::SetUsesAxisOfRotation()
{
    // Each storage is tested on its own, so the call can be repeated and brings a storage that
    // lags behind into line. Both need the same channels because the staging particles are merged
    // into the live ones.
    if (!particles.usesAxisOfRotation)
        particles.SetUsesAxisOfRotation();
    if (!particlesStaging.usesAxisOfRotation)
        particlesStaging.SetUsesAxisOfRotation();
}

void ParticleSystem::SetUsesRotationalSpeed()
{
    if (!particles.usesRotationalSpeed)
        particles.SetUsesRotationalSpeed();
    if (!particlesStaging.usesRotationalSpeed)
        particlesStaging.SetUsesRotationalSpeed();
}

void ParticleSystem::SetUsesEmitAccumulator(int count)
{
    particles.SetUsesEmitAccumulator(count);
    particlesStaging.SetUsesEmitAccumulator(count);
}

void ParticleSystem::AllocateAllStructuresOfArrays()
{
    SetUsesAxisOfRotation();
    SetUsesEmitAccumulator(ParticleSystemParticles::kMaxNumEmitAccumulators);
}

// ---- properties ----

float ParticleSystem::GetStartDelay() const { return readOnlyState->startDelay; }
void ParticleSystem::SetStartDelay(float value) { readOnlyState->startDelay = value; }
bool ParticleSystem::GetLoop() const { return readOnlyState->looping; }
void ParticleSystem::SetLoop(bool value) { readOnlyState->looping = value; }
bool ParticleSystem::GetPlayOnAwake() const { return readOnlyState->playOnAwake; }
void ParticleSystem::SetPlayOnAwake(bool value) { readOnlyState->playOnAwake = value; }
float ParticleSystem::GetSecPosition() const { return state->t; }
void ParticleSystem::SetSecPosition(float value) { state->t = value; }
float ParticleSystem::GetPlaybackSpeed() const { return readOnlyState->speed; }
void ParticleSystem::SetPlaybackSpeed(float value) { readOnlyState->speed = value; }
float ParticleSystem::GetLengthInSec() const { return readOnlyState->lengthInSec; }
const Matrix4x4f& ParticleSystem::GetLocalToWorldMatrix() const { return state->localToWorld; }
uint32_t ParticleSystem::GetRandomSeed() const { return readOnlyState->randomSeed; }
void ParticleSystem::SetRandomSeed(uint32_t value) { readOnlyState->randomSeed = value; }
int ParticleSystem::GetMaxNumParticles() const { return initialModule.maxNumParticles; }
// Stored as given and returned so by the getter; GetParticleLimit clamps it at use, where -5
// allows no particles and 200000 counts as 100000.
void ParticleSystem::SetMaxNumParticles(int value) { initialModule.maxNumParticles = value; }
float ParticleSystem::GetGravityModifier() const { return initialModule.gravityModifier; }
bool ParticleSystem::GetEnableEmission() const { return emissionModule.enabled; }
// This and the start getters below return the curve's scalar alone, not its value at the present
// time.
float ParticleSystem::GetEmissionRate() const { return emissionModule.emissionData.rate.scalar; }
float ParticleSystem::GetStartSpeed() const { return initialModule.startSpeed.scalar; }
float ParticleSystem::GetStartSize() const { return initialModule.startSize.scalar; }
float ParticleSystem::GetStartRotation() const { return initialModule.startRotation.scalar; }
float ParticleSystem::GetStartLifeTime() const { return initialModule.startLifetime.scalar; }

ParticleSystemSimulationSpace ParticleSystem::GetSimulationSpace() const
{
    return readOnlyState->moveWithTransform ? kSimulationSpaceLocal : kSimulationSpaceWorld;
}

void ParticleSystem::SetSimulationSpace(int space)
{
    // Any value other than the local one selects world space.
    readOnlyState->moveWithTransform = space == kSimulationSpaceLocal;
}

void ParticleSystem::SetGravityModifier(float value)
{
    initialModule.gravityModifier = value;
    // The closed-form path computes particles from the present settings, as if the new gravity had
    // acted since their birth. Barring it makes living particles keep the path they have
    // travelled; a Play from the stopped state allows it again.
    state->invalidateProcedural = true;
}

void ParticleSystem::SetEnableEmission(bool value)
{
    emissionModule.enabled = value;
    state->invalidateProcedural = true;
}

namespace
{
void SetCurveScalar(MinMaxCurve& curve, float value)
{
    curve.scalar = value;
    // The optimized curves are derived from the scalar, so a scalar written without this call
    // would leave them at the old value.
    curve.RebuildOptimizedCurves();
}
}

void ParticleSystem::SetEmissionRate(float value)
{
    state->invalidateProcedural = true;
    SetCurveScalar(emissionModule.emissionData.rate, value);
}

void ParticleSystem::SetStartSpeed(float value)
{
    state->invalidateProcedural = true;
    SetCurveScalar(initialModule.startSpeed, value);
}

void ParticleSystem::SetStartSize(float value)
{
    // Unlike speed, lifetime and rate, the start size and start rotation setters leave the
    // closed-form path allowed.
    SetCurveScalar(initialModule.startSize, value);
}

void ParticleSystem::SetStartRotation(float value)
{
    SetCurveScalar(initialModule.startRotation, value);
}

void ParticleSystem::SetStartLifeTime(float value)
{
    state->invalidateProcedural = true;
    SetCurveScalar(initialModule.startLifetime, value);
}

ColorRGBAf ParticleSystem::GetStartColor() const
{
    const ColorRGBA32 color = initialModule.startColor.maxColor;
    return ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

void ParticleSystem::SetStartColor(const ColorRGBAf& color)
{
    // The clamp comes first because converting a float outside the byte's range is undefined.
    // Adding 0.5 rounds to the nearest step, so 0.5 is stored as 128 and reads back as about
    // 0.502.
    const auto toByte = [](float channel) { return (uint8_t)(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f); };
    initialModule.startColor.maxColor = ColorRGBA32(toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a));
}

bool ParticleSystem::GetIsDistanceEmitter() const
{
    return emissionModule.emissionData.m_Type == kEmissionTypeDistance;
}

int ParticleSystem::LimitParticleCount(int count) const
{
    // The limit fits an int, and comparing as int keeps a negative count negative; as size_t it
    // would turn into a huge number.
    return std::min((int)GetParticleLimit(), count);
}

size_t ParticleSystem::GetParticleLimit() const
{
    // The setters store any value; a negative limit would resize the storage to a negative count.
    return (size_t)std::clamp(initialModule.maxNumParticles, 0, kMaxParticleCount);
}
