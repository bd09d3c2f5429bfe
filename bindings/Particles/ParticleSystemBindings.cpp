// The particle system's and its renderer's internal calls and their registration table.
#include "bindings/Particles/ParticleSystemBindings.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/ParticleSystem/ParticleCollisionEvents.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

// Gives scripts their native entry points to particle systems and their renderers. A call first
// checks that it is on the main thread, then resolves the script's handle to the native object and
// forwards to it. Most particle system calls wait for running particle jobs in between, so that
// they neither read nor change state that a job is working on; the collision event calls and the
// renderer calls don't wait. Arrays of particles and events are used directly in managed memory,
// so the record sizes are fixed at compile time. Two parallel tables pair script names with
// functions for registration.
static_assert(sizeof(ParticleSystemParticle) == 84, "scripts read particles in place");
// Element k of an event array is taken to start k * 40 bytes after the first, so a field added on
// one side only would shift everything behind it. The assertion catches a changed size, but not
// two fields of equal size that swap places.
static_assert(sizeof(MonoParticleCollisionEvent) == 40, "scripts read collision events in place");

namespace
{
// Self is resolved, the particle jobs are waited for (a script may find them running), and self
// is resolved again, since finishing the jobs may have destroyed it.
ParticleSystem& Synced(const ScriptParticleSystem& self)
{
    // The result is dropped on purpose: a reference taken before the wait could be stale after it,
    // so only the one resolved afterwards is handed out. For the same reason, callers should not
    // keep a reference across another sync.
    self.GetReference();
    ParticleSystem::SyncJobs();
    return self.GetReference();
}

// A null array counts as an empty one, so the calls below can treat both alike and need no null
// test of their own.
size_t ArrayLength(ScriptingArrayPtr array)
{
    return array != nullptr ? mono_array_length(reinterpret_cast<MonoArray*>(array)) : 0;
}

// The elements in place, right after the array header.
template<class T>
T* ArrayStart(ScriptingArrayPtr array)
{
    // The pointer leads into the managed array itself, so native writes are seen by the script at
    // once, without copying back. It is meant for use within the current call only. T must have
    // the size of the script's element type, and the array must not be null.
    return reinterpret_cast<T*>(mono_array_addr_with_size(reinterpret_cast<MonoArray*>(array), (int)sizeof(T), 0));
}
}

// Takes no particle system, so there is nothing to resolve or wait for. ID 0 stands for no object
// and skips the lookup.
ScriptingObjectPtr ParticleSystem_CUSTOM_InstanceIDToCollider(int instanceID)
{
    // The text is the script member's name, which the refusal message reports. It has to follow
    // any renaming in the name table, as nothing ties the two together. The check comes first in
    // each function, before a handle is resolved or a job is waited for.
    SCRIPTINGAPI_THREAD_CHECK("InstanceIDToCollider");
    // No class test: whatever bears the ID is handed back.
    return Scripting::ScriptingWrapperFor(instanceID != 0 ? dynamic_instanceID_cast<Object*>(instanceID) : nullptr);
}

// The pattern for plain properties: check the thread, sync, forward one value. Any clamping or
// other treatment of the value is left to the native class, so the limits of a property are not
// found here.
float ParticleSystem_Get_Custom_PropStartDelay(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_startDelay");
    return Synced(self).GetStartDelay();
}

void ParticleSystem_Set_Custom_PropStartDelay(ScriptParticleSystem self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_startDelay");
    Synced(self).SetStartDelay(value);
}

ScriptingBool ParticleSystem_Get_Custom_PropIsPlaying(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isPlaying");
    // Truth values cross as an explicit 1 or 0 in ScriptingBool, and do not rely on how a C++ bool
    // is laid out.
    return Synced(self).IsPlaying() ? 1 : 0;
}

ScriptingBool ParticleSystem_Get_Custom_PropIsStopped(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isStopped");
    return Synced(self).IsStopped() ? 1 : 0;
}

ScriptingBool ParticleSystem_Get_Custom_PropIsPaused(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isPaused");
    return Synced(self).IsPaused() ? 1 : 0;
}

ScriptingBool ParticleSystem_Get_Custom_PropLoop(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_loop");
    return Synced(self).GetLoop() ? 1 : 0;
}

void ParticleSystem_Set_Custom_PropLoop(ScriptParticleSystem self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_loop");
    // Any value other than 0 counts as true, so a 2 sets the loop just as a 1 does.
    Synced(self).SetLoop(value != 0);
}

ScriptingBool ParticleSystem_Get_Custom_PropPlayOnAwake(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_playOnAwake");
    return Synced(self).GetPlayOnAwake() ? 1 : 0;
}

void ParticleSystem_Set_Custom_PropPlayOnAwake(ScriptParticleSystem self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_playOnAwake");
    Synced(self).SetPlayOnAwake(value != 0);
}

// The script's time is the system's position in seconds. It can be read and written, while the
// duration below has a getter only.
float ParticleSystem_Get_Custom_PropTime(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_time");
    return Synced(self).GetSecPosition();
}

void ParticleSystem_Set_Custom_PropTime(ScriptParticleSystem self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_time");
    // The wait matters more here than for a simple setting: a job still advancing the system would
    // be working from the old position.
    Synced(self).SetSecPosition(value);
}

// No setter stands beside this one, so scripts can't change the length through these bindings.
float ParticleSystem_Get_Custom_PropDuration(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_duration");
    return Synced(self).GetLengthInSec();
}

float ParticleSystem_Get_Custom_PropPlaybackSpeed(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_playbackSpeed");
    return Synced(self).GetPlaybackSpeed();
}

void ParticleSystem_Set_Custom_PropPlaybackSpeed(ScriptParticleSystem self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_playbackSpeed");
    Synced(self).SetPlaybackSpeed(value);
}

// GetParticles copies at most this many, so a script can size its array from it. The count is read
// after the wait because the jobs may still be adding or removing particles.
int ParticleSystem_Get_Custom_PropParticleCount(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_particleCount");
    return Synced(self).GetParticleCount();
}

// Here the arrow on self does the resolving, without Synced. GetCollisionEvents is the only other
// particle system member that takes self and skips the wait.
int ParticleSystem_Get_Custom_PropSafeCollisionEventSize(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_safeCollisionEventSize");
    // The script array changes only at the frame end on this thread: no wait for the jobs.
    return (int)self->GetSafeCollisionEventSize();
}

ScriptingBool ParticleSystem_Get_Custom_PropEnableEmission(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_enableEmission");
    return Synced(self).GetEnableEmission() ? 1 : 0;
}

void ParticleSystem_Set_Custom_PropEnableEmission(ScriptParticleSystem self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_enableEmission");
    // The sync in a setter keeps a running job from seeing the setting change halfway through its
    // work.
    Synced(self).SetEnableEmission(value != 0);
}

float ParticleSystem_Get_Custom_PropEmissionRate(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_emissionRate");
    return Synced(self).GetEmissionRate();
}

void ParticleSystem_Set_Custom_PropEmissionRate(ScriptParticleSystem self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_emissionRate");
    Synced(self).SetEmissionRate(value);
}

float ParticleSystem_Get_Custom_PropStartSpeed(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_startSpeed");
    return Synced(self).GetStartSpeed();
}

void ParticleSystem_Set_Custom_PropStartSpeed(ScriptParticleSystem self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_startSpeed");
    Synced(self).SetStartSpeed(value);
}

float ParticleSystem_Get_Custom_PropStartSize(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_startSize");
    return Synced(self).GetStartSize();
}

void ParticleSystem_Set_Custom_PropStartSize(ScriptParticleSystem self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_startSize");
    Synced(self).SetStartSize(value);
}

// The colour is a struct of four floats and is written through the pointer instead of being
// returned. The store comes last, so if resolving self raises, the script's variable keeps what it
// held.
void ParticleSystem_CUSTOM_INTERNAL_get_startColor(ScriptParticleSystem self, ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_startColor");
    *value = Synced(self).GetStartColor();
}

// The colour is read through the pointer only after the sync, and without a null test, so the
// script side must pass the address of a real colour.
void ParticleSystem_CUSTOM_INTERNAL_set_startColor(ScriptParticleSystem self, const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_startColor");
    Synced(self).SetStartColor(*value);
}

// The angle crosses exactly as the system gives it. No conversion between degrees and radians
// happens at this level, in either direction, so its unit is that of GetStartRotation and
// SetStartRotation.
float ParticleSystem_Get_Custom_PropStartRotation(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_startRotation");
    return Synced(self).GetStartRotation();
}

void ParticleSystem_Set_Custom_PropStartRotation(ScriptParticleSystem self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_startRotation");
    Synced(self).SetStartRotation(value);
}

float ParticleSystem_Get_Custom_PropStartLifetime(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_startLifetime");
    return Synced(self).GetStartLifeTime();
}

void ParticleSystem_Set_Custom_PropStartLifetime(ScriptParticleSystem self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_startLifetime");
    Synced(self).SetStartLifeTime(value);
}

float ParticleSystem_Get_Custom_PropGravityModifier(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_gravityModifier");
    return Synced(self).GetGravityModifier();
}

void ParticleSystem_Set_Custom_PropGravityModifier(ScriptParticleSystem self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_gravityModifier");
    Synced(self).SetGravityModifier(value);
}

int ParticleSystem_Get_Custom_PropMaxParticles(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_maxParticles");
    return Synced(self).GetMaxNumParticles();
}

// The number goes on as it is, negative values included; this level sets no lower or upper limit.
// The wait comes first, since the limit concerns the particle list that the jobs work on.
void ParticleSystem_Set_Custom_PropMaxParticles(ScriptParticleSystem self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_maxParticles");
    Synced(self).SetMaxNumParticles(value);
}

// The enumeration crosses as its integer value, so the script's enumeration must use the same
// numbers as the native one.
int ParticleSystem_Get_Custom_PropSimulationSpace(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_simulationSpace");
    return (int)Synced(self).GetSimulationSpace();
}

// An integer outside the enumeration is not caught here but handed to the native setter.
void ParticleSystem_Set_Custom_PropSimulationSpace(ScriptParticleSystem self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_simulationSpace");
    Synced(self).SetSimulationSpace(value);
}

// Unsigned on both ways, so seeds above 2147483647 survive a round trip without turning negative.
uint32_t ParticleSystem_Get_Custom_PropRandomSeed(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_randomSeed");
    return Synced(self).GetRandomSeed();
}

void ParticleSystem_Set_Custom_PropRandomSeed(ScriptParticleSystem self, uint32_t value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_randomSeed");
    Synced(self).SetRandomSeed(value);
}

// Replaces the system's particles with the first count elements of the script's array. With 10
// elements, a size of 4 hands over 4, while 10, 11 and -1 each hand over all 10. A null array
// hands over none, whatever the size.
void ParticleSystem_CUSTOM_SetParticles(ScriptParticleSystem self, ScriptingArrayPtr particles, int size)
{
    SCRIPTINGAPI_THREAD_CHECK("SetParticles");
    // Synced before anything else, because the jobs must not be walking the list while it is being
    // replaced.
    ParticleSystem& system = Synced(self);
    const size_t length = ArrayLength(particles);
    // A negative size or one past the array means the whole array.
    const size_t count = size >= 0 && (size_t)size <= length ? (size_t)size : length;
    // With nothing to pass, the array is not touched at all: it may be null, and ArrayStart can't
    // take that. An explicit size of 0 also ends up here, unlike -1, which means the whole array.
    system.SetParticlesExternal(count != 0 ? ArrayStart<ParticleSystemParticle>(particles) : nullptr, (int)count);
}

// Fills the script's array from its start and returns how many elements were written. With 30
// particles, an array of 100 gets 30 and its other 70 elements keep their old contents, so a
// script must go by the result and not by the length. An array of 20 gets 20, and the remaining
// particles are left out.
int ParticleSystem_CUSTOM_GetParticles(ScriptParticleSystem self, ScriptingArrayPtr particles)
{
    SCRIPTINGAPI_THREAD_CHECK("GetParticles");
    ParticleSystem& system = Synced(self);
    // Valid only because the sync came first: with jobs still running, the number of particles
    // could drop between this count and the copy.
    const size_t count = std::min(ArrayLength(particles), (size_t)system.GetParticleCount());
    // Covers a null array, an empty array and a system without particles; in each case the result
    // is 0 and no element is written.
    if (count != 0)
        system.GetParticlesExternal(ArrayStart<ParticleSystemParticle>(particles), (int)count);
    return (int)count;
}

// Copies the collision events recorded for one game object into the script's array. The object is
// identified by its instance ID, and the array's length goes along as the capacity, so the native
// side knows where to stop.
int ParticleSystem_CUSTOM_GetCollisionEvents(ScriptParticleSystem self, ScriptGameObject gameObject, ScriptingArrayPtr collisionEvents)
{
    SCRIPTINGAPI_THREAD_CHECK("GetCollisionEvents");
    const size_t length = ArrayLength(collisionEvents);
    // A null or empty array gives a null pointer with length 0, so ArrayStart is reached only with
    // an array that has elements.
    MonoParticleCollisionEvent* first = length != 0 ? ArrayStart<MonoParticleCollisionEvent>(collisionEvents) : nullptr;
    // The game object first, then self; no wait for the jobs, which never write these events.
    const int gameObjectID = gameObject.GetReference().GetInstanceID();
    // Self is resolved here, after the game object, so when both are missing it is the game object
    // that gets reported.
    return (int)self->GetCollisionEventsExternal(gameObjectID, first, length);
}

void ParticleSystem_CUSTOM_Internal_Simulate(ScriptParticleSystem self, float t, ScriptingBool restart)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_Simulate");
    // Stepping by hand changes the same state the jobs advance, so they have to be finished before
    // it starts.
    Synced(self).Simulate(t, restart != 0);
}

void ParticleSystem_CUSTOM_Internal_Play(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_Play");
    // The argument is fixed here, as it is for Clear below, so a script has no say in it. Stop and
    // Pause are called without one.
    Synced(self).Play(true);
}

void ParticleSystem_CUSTOM_Internal_Stop(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_Stop");
    Synced(self).Stop();
}

void ParticleSystem_CUSTOM_Internal_Pause(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_Pause");
    Synced(self).Pause();
}

void ParticleSystem_CUSTOM_Internal_Clear(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_Clear");
    Synced(self).Clear(true);
}

// Waits like the other queries, so the answer reflects the finished jobs and not a state halfway
// through them.
ScriptingBool ParticleSystem_CUSTOM_Internal_IsAlive(ScriptParticleSystem self)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_IsAlive");
    return Synced(self).IsAlive() ? 1 : 0;
}

// Self is resolved even when there is nothing to emit, so a missing system is noticed for a count
// of 0 or -5 as well. Such counts then do nothing, whereas an empty burst on the legacy emitter
// still resets its start point.
void ParticleSystem_CUSTOM_INTERNAL_CALL_Emit(ScriptParticleSystem self, int count)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Emit");
    ParticleSystem& system = Synced(self);
    if (count > 0)
        system.Emit(count);
}

// Emits one particle described entirely by the script. The record is read where it lies, so the
// 84-byte layout asserted at the top applies to this single struct too. The pointer must not be
// null, as it is dereferenced without a test.
void ParticleSystem_CUSTOM_Internal_Emit(ScriptParticleSystem self, ParticleSystemParticle* particle)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_Emit");
    Synced(self).EmitParticleExternal(*particle);
}

// The renderer's properties are fields of its data block and are read directly. They don't go
// through Synced, so reading or setting them never stalls the script on particle jobs.
int ParticleSystemRenderer_Get_Custom_PropRenderMode(ScriptParticleSystemRenderer self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_renderMode");
    return self->GetData().m_RenderMode;
}

void ParticleSystemRenderer_Set_Custom_PropRenderMode(ScriptParticleSystemRenderer self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_renderMode");
    // GetData hands out a reference to the live data, so this assignment is the whole change. The
    // integer is stored without a range check, and the script's enumeration must share its
    // numbering with the native one.
    self->GetData().m_RenderMode = value;
}

float ParticleSystemRenderer_Get_Custom_PropLengthScale(ScriptParticleSystemRenderer self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_lengthScale");
    return self->GetData().m_LengthScale;
}

void ParticleSystemRenderer_Set_Custom_PropLengthScale(ScriptParticleSystemRenderer self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_lengthScale");
    // Stored as given, with no clamping: a negative scale is kept and read back unchanged. The
    // same holds for the other float fields below.
    self->GetData().m_LengthScale = value;
}

float ParticleSystemRenderer_Get_Custom_PropVelocityScale(ScriptParticleSystemRenderer self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_velocityScale");
    return self->GetData().m_VelocityScale;
}

void ParticleSystemRenderer_Set_Custom_PropVelocityScale(ScriptParticleSystemRenderer self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_velocityScale");
    self->GetData().m_VelocityScale = value;
}

float ParticleSystemRenderer_Get_Custom_PropCameraVelocityScale(ScriptParticleSystemRenderer self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_cameraVelocityScale");
    return self->GetData().m_CameraVelocityScale;
}

void ParticleSystemRenderer_Set_Custom_PropCameraVelocityScale(ScriptParticleSystemRenderer self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_cameraVelocityScale");
    self->GetData().m_CameraVelocityScale = value;
}

float ParticleSystemRenderer_Get_Custom_PropMaxParticleSize(ScriptParticleSystemRenderer self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_maxParticleSize");
    return self->GetData().m_MaxParticleSize;
}

// A fraction, a large number or a negative one is stored alike; a limit on the value would have to
// be applied where the field is used.
void ParticleSystemRenderer_Set_Custom_PropMaxParticleSize(ScriptParticleSystemRenderer self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_maxParticleSize");
    self->GetData().m_MaxParticleSize = value;
}

// Reads slot 0, the one slot that scripts reach through these bindings. The slot's ID is looked up
// anew on each call, so the script gets a wrapper for whichever mesh bears that ID at the moment.
ScriptingObjectPtr ParticleSystemRenderer_Get_Custom_PropMesh(ScriptParticleSystemRenderer self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_mesh");
    return Scripting::ScriptingWrapperFor(dynamic_instanceID_cast<Mesh*>(self->GetMesh(0).GetInstanceID()));
}

void ParticleSystemRenderer_Set_Custom_PropMesh(ScriptParticleSystemRenderer self, ScriptMesh value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_mesh");
    // The renderer is resolved before the value is looked at, so a missing renderer is noticed
    // first and nothing has been changed by then.
    ParticleSystemRenderer& renderer = *self;
    // The wrapper's ID as it stands, without resolving the mesh.
    renderer.SetMesh(0, PPtr<Mesh>(value.IsNull() ? 0 : value.GetInstanceID()));
    // Has to follow SetMesh, because it works from the slot just written. Without it, the renderer
    // would go on with what it had cached for the previous mesh. A null value has put ID 0 in the
    // slot, so clearing the mesh takes this path as well.
    renderer.UpdateCachedMesh();
}

// Entry i names the function at index i of the table below: index 16, for example, is
// get_safeCollisionEventSize in both. There are 50 entries for the system and 12 for the renderer.
// A new binding needs a line at the same place in both tables and a larger size in both. The names
// carry no parameter lists, and a misspelt one is not noticed until a script calls that member.
const char* const s_ParticleSystemBindings_IcallNames[62] = {
    "KorvaEngine.ParticleSystem::InstanceIDToCollider",
    "KorvaEngine.ParticleSystem::get_startDelay",
    "KorvaEngine.ParticleSystem::set_startDelay",
    "KorvaEngine.ParticleSystem::get_isPlaying",
    "KorvaEngine.ParticleSystem::get_isStopped",
    "KorvaEngine.ParticleSystem::get_isPaused",
    "KorvaEngine.ParticleSystem::get_loop",
    "KorvaEngine.ParticleSystem::set_loop",
    "KorvaEngine.ParticleSystem::get_playOnAwake",
    "KorvaEngine.ParticleSystem::set_playOnAwake",
    "KorvaEngine.ParticleSystem::get_time",
    "KorvaEngine.ParticleSystem::set_time",
    "KorvaEngine.ParticleSystem::get_duration",
    "KorvaEngine.ParticleSystem::get_playbackSpeed",
    "KorvaEngine.ParticleSystem::set_playbackSpeed",
    "KorvaEngine.ParticleSystem::get_particleCount",
    "KorvaEngine.ParticleSystem::get_safeCollisionEventSize",
    "KorvaEngine.ParticleSystem::get_enableEmission",
    "KorvaEngine.ParticleSystem::set_enableEmission",
    "KorvaEngine.ParticleSystem::get_emissionRate",
    "KorvaEngine.ParticleSystem::set_emissionRate",
    "KorvaEngine.ParticleSystem::get_startSpeed",
    "KorvaEngine.ParticleSystem::set_startSpeed",
    "KorvaEngine.ParticleSystem::get_startSize",
    "KorvaEngine.ParticleSystem::set_startSize",
    "KorvaEngine.ParticleSystem::INTERNAL_get_startColor",
    "KorvaEngine.ParticleSystem::INTERNAL_set_startColor",
    "KorvaEngine.ParticleSystem::get_startRotation",
    "KorvaEngine.ParticleSystem::set_startRotation",
    "KorvaEngine.ParticleSystem::get_startLifetime",
    "KorvaEngine.ParticleSystem::set_startLifetime",
    "KorvaEngine.ParticleSystem::get_gravityModifier",
    "KorvaEngine.ParticleSystem::set_gravityModifier",
    "KorvaEngine.ParticleSystem::get_maxParticles",
    "KorvaEngine.ParticleSystem::set_maxParticles",
    "KorvaEngine.ParticleSystem::get_simulationSpace",
    "KorvaEngine.ParticleSystem::set_simulationSpace",
    "KorvaEngine.ParticleSystem::get_randomSeed",
    "KorvaEngine.ParticleSystem::set_randomSeed",
    "KorvaEngine.ParticleSystem::SetParticles",
    "KorvaEngine.ParticleSystem::GetParticles",
    "KorvaEngine.ParticleSystem::GetCollisionEvents",
    "KorvaEngine.ParticleSystem::Internal_Simulate",
    "KorvaEngine.ParticleSystem::Internal_Play",
    "KorvaEngine.ParticleSystem::Internal_Stop",
    "KorvaEngine.ParticleSystem::Internal_Pause",
    "KorvaEngine.ParticleSystem::Internal_Clear",
    "KorvaEngine.ParticleSystem::Internal_IsAlive",
    "KorvaEngine.ParticleSystem::INTERNAL_CALL_Emit",
    "KorvaEngine.ParticleSystem::Internal_Emit",
    "KorvaEngine.ParticleSystemRenderer::get_renderMode",
    "KorvaEngine.ParticleSystemRenderer::set_renderMode",
    "KorvaEngine.ParticleSystemRenderer::get_lengthScale",
    "KorvaEngine.ParticleSystemRenderer::set_lengthScale",
    "KorvaEngine.ParticleSystemRenderer::get_velocityScale",
    "KorvaEngine.ParticleSystemRenderer::set_velocityScale",
    "KorvaEngine.ParticleSystemRenderer::get_cameraVelocityScale",
    "KorvaEngine.ParticleSystemRenderer::set_cameraVelocityScale",
    "KorvaEngine.ParticleSystemRenderer::get_maxParticleSize",
    "KorvaEngine.ParticleSystemRenderer::set_maxParticleSize",
    "KorvaEngine.ParticleSystemRenderer::get_mesh",
    "KorvaEngine.ParticleSystemRenderer::set_mesh",
};

// The casts remove the function types, so the compiler can't compare a signature with its C#
// declaration: parameters and return types must be kept in step by hand. Too many entries for the
// stated size fail to compile, but too few compile and leave null pointers at the end.
const void* const s_ParticleSystemBindings_IcallFuncs[62] = {
    reinterpret_cast<const void*>(&ParticleSystem_CUSTOM_InstanceIDToCollider),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropStartDelay),
    reinterpret_cast<const void*>(&ParticleSystem_Set_Custom_PropStartDelay),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropIsPlaying),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropIsStopped),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropIsPaused),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropLoop),
    reinterpret_cast<const void*>(&ParticleSystem_Set_Custom_PropLoop),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropPlayOnAwake),
    reinterpret_cast<const void*>(&ParticleSystem_Set_Custom_PropPlayOnAwake),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropTime),
    reinterpret_cast<const void*>(&ParticleSystem_Set_Custom_PropTime),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropDuration),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropPlaybackSpeed),
    reinterpret_cast<const void*>(&ParticleSystem_Set_Custom_PropPlaybackSpeed),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropParticleCount),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropSafeCollisionEventSize),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropEnableEmission),
    reinterpret_cast<const void*>(&ParticleSystem_Set_Custom_PropEnableEmission),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropEmissionRate),
    reinterpret_cast<const void*>(&ParticleSystem_Set_Custom_PropEmissionRate),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropStartSpeed),
    reinterpret_cast<const void*>(&ParticleSystem_Set_Custom_PropStartSpeed),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropStartSize),
    reinterpret_cast<const void*>(&ParticleSystem_Set_Custom_PropStartSize),
    reinterpret_cast<const void*>(&ParticleSystem_CUSTOM_INTERNAL_get_startColor),
    reinterpret_cast<const void*>(&ParticleSystem_CUSTOM_INTERNAL_set_startColor),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropStartRotation),
    reinterpret_cast<const void*>(&ParticleSystem_Set_Custom_PropStartRotation),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropStartLifetime),
    reinterpret_cast<const void*>(&ParticleSystem_Set_Custom_PropStartLifetime),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropGravityModifier),
    reinterpret_cast<const void*>(&ParticleSystem_Set_Custom_PropGravityModifier),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropMaxParticles),
    reinterpret_cast<const void*>(&ParticleSystem_Set_Custom_PropMaxParticles),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropSimulationSpace),
    reinterpret_cast<const void*>(&ParticleSystem_Set_Custom_PropSimulationSpace),
    reinterpret_cast<const void*>(&ParticleSystem_Get_Custom_PropRandomSeed),
    reinterpret_cast<const void*>(&ParticleSystem_Set_Custom_PropRandomSeed),
    reinterpret_cast<const void*>(&ParticleSystem_CUSTOM_SetParticles),
    reinterpret_cast<const void*>(&ParticleSystem_CUSTOM_GetParticles),
    reinterpret_cast<const void*>(&ParticleSystem_CUSTOM_GetCollisionEvents),
    reinterpret_cast<const void*>(&ParticleSystem_CUSTOM_Internal_Simulate),
    reinterpret_cast<const void*>(&ParticleSystem_CUSTOM_Internal_Play),
    reinterpret_cast<const void*>(&ParticleSystem_CUSTOM_Internal_Stop),
    reinterpret_cast<const void*>(&ParticleSystem_CUSTOM_Internal_Pause),
    reinterpret_cast<const void*>(&ParticleSystem_CUSTOM_Internal_Clear),
    reinterpret_cast<const void*>(&ParticleSystem_CUSTOM_Internal_IsAlive),
    reinterpret_cast<const void*>(&ParticleSystem_CUSTOM_INTERNAL_CALL_Emit),
    reinterpret_cast<const void*>(&ParticleSystem_CUSTOM_Internal_Emit),
    reinterpret_cast<const void*>(&ParticleSystemRenderer_Get_Custom_PropRenderMode),
    reinterpret_cast<const void*>(&ParticleSystemRenderer_Set_Custom_PropRenderMode),
    reinterpret_cast<const void*>(&ParticleSystemRenderer_Get_Custom_PropLengthScale),
    reinterpret_cast<const void*>(&ParticleSystemRenderer_Set_Custom_PropLengthScale),
    reinterpret_cast<const void*>(&ParticleSystemRenderer_Get_Custom_PropVelocityScale),
    reinterpret_cast<const void*>(&ParticleSystemRenderer_Set_Custom_PropVelocityScale),
    reinterpret_cast<const void*>(&ParticleSystemRenderer_Get_Custom_PropCameraVelocityScale),
    reinterpret_cast<const void*>(&ParticleSystemRenderer_Set_Custom_PropCameraVelocityScale),
    reinterpret_cast<const void*>(&ParticleSystemRenderer_Get_Custom_PropMaxParticleSize),
    reinterpret_cast<const void*>(&ParticleSystemRenderer_Set_Custom_PropMaxParticleSize),
    reinterpret_cast<const void*>(&ParticleSystemRenderer_Get_Custom_PropMesh),
    reinterpret_cast<const void*>(&ParticleSystemRenderer_Set_Custom_PropMesh),
};

// Has to run before a script first calls one of these members, since Mono resolves an internal
// call by its registered name. No count is passed, so both tables must keep their equal, declared
// sizes.
void ExportParticleSystemBindings()
{
    AddInternalCalls(s_ParticleSystemBindings_IcallNames, s_ParticleSystemBindings_IcallFuncs);
}
