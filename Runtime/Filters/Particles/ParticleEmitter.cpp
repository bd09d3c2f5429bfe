// The legacy emitter hub: the list of active emitters and its per-frame driver, timed and burst
// emission with the interpolation of new particles along the emitter's path, and the script
// layer's reads and writes of whole particle lists.
#include "Runtime/Filters/Particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Each frame the driver walks the linked emitters; an update refreshes m_Info, may add particles,
// then passes the list and that summary through the animator and collider before calling the
// renderer. Timed emission turns a rate into a whole count and calls Emit, which grows the list,
// derives a shared start velocity and leaves the new tail to the subclass's SetupParticles. The
// current and previous emitter positions are the state that ties these steps together: both the
// spread along the path and the inherited velocity come from their difference, so a jump must go
// through ResetEmitterPos.
PROFILER_INFORMATION(gParticleEmitterProfile, "Particle.Update", kProfilerParticles);

// One generator serves the timed draws of every emitter, so the order in which emitters update
// decides which numbers each one gets.
Rand gEmitterRand(5);

namespace
{
// The links are the m_ActiveListNode members of the emitters themselves, so the list owns nothing
// and an emitter must unlink before its memory goes.
List<ParticleEmitter> gActiveEmitters;

// Frames shorter than this (a time scale near 0) leave every legacy effect as it is.
const float kMinimumUpdateDelta = 0.0001f;
// Bounds both the summary's maxStartEnergy and the life drawn for a single particle, so the two
// stay consistent.
const float kMaxStartEnergy = 1e20f;
// The float just below 1: a whole product of rate and life reserves one particle more.
const float kJustBelowOne = 0.99999994f;

void ResetRandSeedForEmitter()
{
    // The same seed as the initial one, so the draws after a level load repeat those of a fresh
    // start.
    gEmitterRand.SetSeed(5);
}

}

// Null when the component has no game object or that object has no Transform; callers then fall
// back to the origin and no rotation.
Transform* GetParticleTransform(const Korva::Component& component)
{
    Korva::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

// A new emitter is in no list yet; AwakeFromLoad links it. m_NeedsPositionReset starts true so
// that the first Emit discards the zero positions set here.
ParticleEmitter::ParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_CurrentEmitterPosition(Vector3f::zero)
    , m_PreviousEmitterPosition(Vector3f::zero)
    , m_ParticleList(kMemParticles)
    , m_EmissionRemainder(0.0f)
    , m_MinSize(0.1f)
    , m_MaxSize(0.1f)
    , m_MinEnergy(3.0f)
    , m_MaxEnergy(3.0f)
    , m_MinEmission(50.0f)
    , m_MaxEmission(50.0f)
    , m_EmitterVelocityScale(0.05f)
    , m_WorldVelocity(Vector3f::zero)
    , m_LocalVelocity(Vector3f::zero)
    , m_TangentVelocity(Vector3f::zero)
    , m_RndVelocity(Vector3f::zero)
    , m_UseWorldSpace(true)
    , m_RndRotation(false)
    , m_RndAngularVelocity(0.0f)
    , m_AngularVelocity(0.0f)
    , m_Enabled(true)
    , m_Emit(true)
    , m_OneShot(false)
    , m_NeedsPositionReset(true)
    , m_ActiveListNode(this)
{
}

ParticleEmitter::~ParticleEmitter()
{
    // The node is part of this object; left linked, the driver would walk into freed memory.
    m_ActiveListNode.RemoveFromList();
}

void ParticleEmitter::InitializeClass()
{
    GlobalCallbacks::Get().didLoadLevel.Register(&ResetRandSeedForEmitter);
}

void ParticleEmitter::CleanupClass()
{
    // Must name the same function that InitializeClass registered.
    GlobalCallbacks::Get().didLoadLevel.Unregister(&ResetRandSeedForEmitter);
}

const List<ParticleEmitter>& ParticleEmitter::GetActiveEmitters()
{
    return gActiveEmitters;
}

// ---- life cycle ----

void ParticleEmitter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const bool active = IsActive();
    if (active)
        ResetEmitterPos();
    // A one-shot effect bursts anew every time its game object is activated.
    if (m_OneShot)
        ClearParticles();
    // For a one-shot emitter ClearParticles has already synchronised the list, and this call then
    // finds nothing to change.
    UpdateManagerState(active);
}

void ParticleEmitter::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // UpdateParticleSystem only ever sets this flag, so it has to be cleared here for the next
    // activation to start without it.
    m_Info.emitWasOn = false;
    UpdateManagerState(false);
}

void ParticleEmitter::UpdateManagerState(bool active)
{
    // Makes repeated calls harmless: an emitter already listed keeps its place in the update order
    // and is not linked twice.
    if (active == m_ActiveListNode.IsInList())
        return;
    if (active)
        gActiveEmitters.push_back(m_ActiveListNode);
    else
        m_ActiveListNode.RemoveFromList();
}

// ---- the frame ----

void ParticleEmitter::UpdateAllParticleSystems()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    const float deltaTime = time->GetDeltaTime();
    if (deltaTime < kMinimumUpdateDelta)
        return;
    // The next entry is taken first: an emitter may leave the list during its own update. A
    // collision handler may even destroy the next emitter; the walk then ends for this frame.
    for (ListNode<ParticleEmitter>* node = gActiveEmitters.begin(); node != gActiveEmitters.end();)
    {
        ListNode<ParticleEmitter>* next = node->GetNext();
        // The ID is kept because the pointer may dangle after the update; 0 marks the end of the
        // list.
        const int nextID = next != gActiveEmitters.end() ? next->GetData()->GetInstanceID() : 0;
        node->GetData()->UpdateParticleSystem(deltaTime);
        // The ID lookup must come first: next lies inside the other emitter, so IsInList may be
        // read only once that emitter is known to exist. A next emitter that merely left the list
        // ends the walk too, as its links no longer lead on.
        if (nextID != 0 && (Object::IDToPointer(nextID) == nullptr || !next->IsInList()))
            return;
        node = next;
    }
}

void ParticleEmitter::UpdateParticleSystem(float deltaTime)
{
    PROFILER_AUTO(gParticleEmitterProfile, this);
    Korva::GameObject* gameObject = GetGameObjectPtr();
    // A disabled emitter stays in the list but its step does nothing at all, so its particles
    // neither move nor age here.
    if (gameObject == nullptr || !gameObject->IsActive() || !m_Enabled)
        return;

    // Refreshed on every step, since the settings may change between frames and the animator and
    // collider work from this summary.
    m_Info.maxEmittedSize = m_MaxSize;
    m_Info.maxGrownSize = m_MaxSize;
    m_Info.maxStartEnergy = std::min(std::max(m_MaxEnergy, 0.0f), kMaxStartEnergy);
    m_Info.worldSpace = m_UseWorldSpace;
    if (m_Emit)
        m_Info.emitWasOn = true;
    // emitOn follows the setting, while emitWasOn stays set until Deactivate even if emission is
    // switched off.
    m_Info.emitOn = m_Emit;

    ParticleAnimator* animator = static_cast<ParticleAnimator*>(gameObject->QueryComponentImplementation(kParticleAnimatorClassID));
    // A one-shot burst that died out on an effect about to be destroyed is not repeated.
    const bool withheld = animator != nullptr && m_OneShot && m_ParticleList.empty() && animator->WillAutoDestructIfNoParticles(m_Info);
    if (m_Emit && !withheld)
        TimedEmit(deltaTime);

    // Emitted first, so new particles move and age in the frame of their birth.
    if (animator != nullptr)
        animator->UpdateAnimator(m_ParticleList, m_Info, deltaTime);
    if (WorldParticleCollider* collider = static_cast<WorldParticleCollider*>(gameObject->QueryComponentImplementation(kWorldParticleColliderClassID)))
    {
        // A collision handler may destroy this emitter or its game object.
        const int selfID = GetInstanceID();
        collider->UpdateParticleCollider(m_ParticleList, m_Info, deltaTime);
        // Comparing the looked-up pointer with this touches no member, so it works even when this
        // object is gone. The game object is fetched again because the handler may have destroyed
        // the old one.
        if (Object::IDToPointer(selfID) != this || (gameObject = GetGameObjectPtr()) == nullptr)
            return;
    }
    if (ParticleRenderer* renderer = static_cast<ParticleRenderer*>(gameObject->QueryComponentImplementation(kParticleRendererClassID)))
        renderer->UpdateParticleRenderer();
}

// ---- emission ----

void ParticleEmitter::TimedEmit(float deltaTime)
{
    // The defaults of 50 per second and 3 seconds give 150 plus nearly 1, which rounds to 151 as a
    // float, so 151 places. A one-shot emitter ignores life and rounds its count: 50 gives 50.5
    // and so 50 places.
    const float room = m_OneShot ? std::min(m_MaxEmission, (float)kMaxNumParticles) + 0.5f : std::min(m_MaxEmission * m_MaxEnergy, (float)kMaxNumParticles) + kJustBelowOne;
    // Negative or not-a-number settings from stored data reserve nothing.
    const int cap = room >= 1.0f ? (int)std::min(room, (float)kMaxNumParticles + 1.0f) : 0;
    // The capacity is the ceiling for live particles: the free room below is measured against it.
    m_ParticleList.reserve((size_t)cap);

    // Drawn every time, whether or not anything is emitted.
    const float rate = std::min((float)cap, gEmitterRand.Range(m_MinEmission, m_MaxEmission));
    // A one-shot emitter wants its whole burst, rounded to the nearest count, and only once the
    // list is empty; until then it wants none.
    float wanted = 0.0f;
    if (m_OneShot)
        wanted = m_ParticleList.empty() ? std::trunc(rate + 0.5f) : 0.0f;
    else
    {
        // Carries the fraction from frame to frame, so slow rates still emit. At 50 per second and
        // 1/60 s the first step gives 0.83 and emits none; the next gives 1.67, emits one and
        // keeps 0.67.
        const float emitted = rate * deltaTime + m_EmissionRemainder;
        wanted = std::trunc(emitted);
        m_EmissionRemainder = emitted - wanted;
        // A step that is not a number would stop the stream for good.
        if (!(emitted >= 0.0f))
            wanted = m_EmissionRemainder = 0.0f;
    }
    // Compared as floats: a script's step of any length cannot overflow the count.
    const int freeRoom = (int)m_ParticleList.capacity() - (int)m_ParticleList.size();
    // What does not fit is dropped, not owed: the remainder already excludes the whole part.
    const int count = wanted >= (float)freeRoom ? freeRoom : (wanted > 0.0f ? (int)wanted : 0);

    if (m_UseWorldSpace)
    {
        // Shifted on every step, even when nothing is emitted, so the path always spans just the
        // latest frame.
        m_PreviousEmitterPosition = m_CurrentEmitterPosition;
        const Transform* transform = GetParticleTransform(*this);
        m_CurrentEmitterPosition = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    }
    else
    {
        // In local space the particles move with the emitter, so there is no path to spread them
        // along.
        m_PreviousEmitterPosition = Vector3f::zero;
        m_CurrentEmitterPosition = Vector3f::zero;
    }
    if (count > 0)
        Emit((unsigned int)count, CalcInvDeltaTime(deltaTime));
}

void ParticleEmitter::Emit(unsigned int count, float invDeltaTime)
{
    if (count == 0)
        return;
    // The first particles of an emitter's life do not streak from where it was made.
    if (m_NeedsPositionReset)
    {
        // Makes both positions equal, so this burst gets neither a spread along the path nor
        // inherited velocity.
        ResetEmitterPos();
        m_NeedsPositionReset = false;
    }
    const size_t oldCount = m_ParticleList.size();
    // Clamped again here because bursts may come from callers other than TimedEmit. With 16,249
    // alive and 5 wanted, one is added.
    const size_t newCount = std::min(oldCount + (size_t)count, (size_t)kMaxNumParticles);
    if (newCount <= oldCount)
        return;
    Particle zero = {};
    // The new records start zeroed, which matters because AddRandomVelocity adds to the velocity
    // it finds.
    m_ParticleList.resize_initialized(newCount, zero);

    // Has to be zero beforehand: CalcOffsets adds to it instead of assigning.
    Vector3f velocityOffset = Vector3f::zero;
    Matrix3x3f localTransform;
    CalcOffsets(velocityOffset, localTransform, invDeltaTime);
    SetupParticles(m_ParticleList, velocityOffset, localTransform, (int)oldCount);
}

void ParticleEmitter::Emit(const Vector3f& position, const Vector3f& velocity, float size, float energy, const ColorRGBA32& color, float rotation, float angularVelocity)
{
    // A full list silently ignores the particle.
    if (m_ParticleList.size() < (size_t)kMaxNumParticles)
    {
        Particle particle;
        particle.position = position;
        particle.velocity = velocity;
        particle.size = size;
        particle.rotation = ParticleDegreesToRadians(rotation);
        particle.angularVelocity = ParticleDegreesToRadians(angularVelocity);
        // Taken as given, without the extra frame of life that InitParticleEnergy adds.
        particle.energy = energy;
        particle.startEnergy = energy;
        particle.color = color;
        m_ParticleList.push_back(particle);
        m_Info.bounds.Encapsulate(position);
    }
    UpdateManagerState(IsActive());
}

void ParticleEmitter::ClearParticles()
{
    // The emission remainder is kept, so a stream goes on with its fraction. A one-shot emitter
    // becomes due for another burst.
    m_ParticleList.resize_initialized(0);
    UpdateManagerState(IsActive());
}

void ParticleEmitter::SetEmit(bool emit)
{
    if (m_Emit == emit)
        return;
    // Reached only on a real change, so setting true again and again does not break the
    // interpolation of a running stream.
    m_Emit = emit;
    UpdateManagerState(IsActive());
    // A stream that starts again does not interpolate from where the emitter stopped.
    if (emit)
        ResetEmitterPos();
}

void ParticleEmitter::ResetEmitterPos()
{
    const Transform* transform = GetParticleTransform(*this);
    // Zero in local space or without a transform, matching what TimedEmit stores there.
    m_CurrentEmitterPosition = m_UseWorldSpace && transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    m_PreviousEmitterPosition = m_CurrentEmitterPosition;
}

void ParticleEmitter::CalcOffsets(Vector3f& velocityOffset, Matrix3x3f& localTransform, float invDeltaTime)
{
    const Transform* transform = GetParticleTransform(*this);
    if (m_UseWorldSpace)
    {
        // Set first so that the matrix is valid even without a transform.
        localTransform.SetIdentity();
        if (transform != nullptr)
        {
            // Read again so that a burst between updates starts from where the emitter is now.
            // Moving 0.1 units in a 0.02 s frame at scale 0.05 adds 0.1 * 50 * 0.05 = 0.25 units
            // per second.
            m_CurrentEmitterPosition = transform->GetPosition();
            QuaternionToMatrix(transform->GetRotation(), localTransform);
        }
        // The emitter's own velocity over the last frame, scaled.
        velocityOffset += localTransform.MultiplyVector3(m_LocalVelocity) + m_WorldVelocity
            + (m_CurrentEmitterPosition - m_PreviousEmitterPosition) * invDeltaTime * m_EmitterVelocityScale;
    }
    else
    {
        localTransform.SetIdentity();
        // The world velocity is turned into the emitter's space, where these particles live; the
        // emitter's own motion is not inherited.
        velocityOffset += m_LocalVelocity + (transform != nullptr ? transform->InverseTransformDirection(m_WorldVelocity) : m_WorldVelocity);
    }
}

void ParticleEmitter::InitParticleEnergy(Rand& random, Particle& particle, float deltaTime) const
{
    particle.startEnergy = std::min(std::max(random.Range(m_MinEnergy, m_MaxEnergy), 0.0f), kMaxStartEnergy);
    // The animator takes the frame off again at once: a life of 0 survives its first pass.
    particle.energy = deltaTime + particle.startEnergy + 0.001f;
}

Vector3f ParticleEmitter::InterpolatedEmitPosition(Rand& random, const Vector3f& velocityOffset, float deltaTime) const
{
    Vector3f position = m_PreviousEmitterPosition;
    // Two independent draws: one for time already travelled, one for the place on the path. With
    // an offset velocity of 2 and a step of 0.02, the first adds at most 0.04 units.
    position += velocityOffset * random.Range(0.0f, deltaTime);
    position += (m_CurrentEmitterPosition - m_PreviousEmitterPosition) * random.GetFloat();
    return position;
}

Vector3f ParticleEmitter::EllipsoidPoint(Rand& random, const Vector3f& halfAxes, bool shell, float innerRange)
{
    // A uniform height with a uniform angle gives a uniform direction on the sphere.
    const float z = 1.0f - 2.0f * random.GetFloat();
    const float phi = random.Range(0.0f, kTwoPi);
    // Volume grows with the cube of the radius, so the cube root keeps points from crowding the
    // centre: a draw of 0.5 gives 0.79. As a shell, an innerRange of 0.125 keeps radii from 0.5 to
    // 1.
    const float radius = std::pow(shell ? random.Range(innerRange, 1.0f) : random.GetFloat(), 1.0f / 3.0f);
    const float s = std::sqrt(std::max(1.0f - z * z, 0.0f));
    return Vector3f(halfAxes.x * std::cos(phi) * s * radius, halfAxes.y * std::sin(phi) * s * radius, halfAxes.z * z * radius);
}

void ParticleEmitter::AddRandomVelocity(Rand& random, Particle& particle, const Matrix3x3f& localTransform) const
{
    // Takes three draws even when m_RndVelocity is zero, so that setting does not shift the random
    // sequence.
    particle.velocity += localTransform.MultiplyVector3(EllipsoidPoint(random, m_RndVelocity, false, 0.0f));
}

void ParticleEmitter::FinishParticle(Rand& random, Particle& particle) const
{
    // Already in radians, unlike the angular velocity settings, which are degrees and converted
    // below.
    particle.rotation = m_RndRotation ? random.Range(0.0f, kTwoPi) : 0.0f;
    float angularVelocity = m_AngularVelocity;
    if (m_RndAngularVelocity > Vector3f::epsilon)
    {
        // Spreads evenly to both sides: with a range of 40, a draw of 0.25 adds 30 - 10 = 20
        // degrees per second. Without a range no number is drawn.
        const float u = random.GetFloat();
        angularVelocity += m_RndAngularVelocity * (1.0f - u) - m_RndAngularVelocity * u;
    }
    particle.angularVelocity = ParticleDegreesToRadians(angularVelocity);
    particle.color = ColorRGBA32(255, 255, 255, 255);
    particle.size = random.Range(m_MinSize, m_MaxSize);
}

// ---- script records ----

void ParticleEmitter::ReadParticles(SimpleParticle* destination, int start, int count) const
{
    // Summed in 64 bits, since start plus count could overflow an int and slip past the check.
    if (start < 0 || count < 0 || (int64_t)start + (int64_t)count > (int64_t)m_ParticleList.size())
    {
        ErrorStringObject("Reading out of bounds particles", this);
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        const Particle& particle = m_ParticleList[(size_t)(start + i)];
        SimpleParticle& record = destination[i];
        record.position = particle.position;
        record.velocity = particle.velocity;
        record.size = particle.size;
        record.rotation = ParticleRadiansToDegrees(particle.rotation);
        record.angularVelocity = ParticleRadiansToDegrees(particle.angularVelocity);
        record.energy = particle.energy;
        record.startEnergy = particle.startEnergy;
        record.color = ColorRGBAf(particle.color.r / 255.0f, particle.color.g / 255.0f, particle.color.b / 255.0f, particle.color.a / 255.0f);
    }
}

void ParticleEmitter::WriteParticles(const SimpleParticle* source, int count)
{
    if (count > kMaxNumParticles)
    {
        ErrorStringObject(Format("You are assigning more than %d particles", kMaxNumParticles), this);
        count = kMaxNumParticles;
    }
    // A negative count becomes 0, which empties the list.
    count = std::max(count, 0);
    m_Info.bounds.Init();
    Particle zero = {};
    m_ParticleList.resize_initialized((size_t)count, zero);
    size_t kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const SimpleParticle& record = source[i];
        // The slot advances only past living records, so a dead one is overwritten by the next.
        // Energies 2, 0 and 5 end as two particles, the third record landing in slot 1. kept never
        // exceeds i, so the slot always exists.
        Particle& particle = m_ParticleList[kept];
        particle.position = record.position;
        // Dead records still count in the bounds, as they did when they were written.
        m_Info.bounds.Encapsulate(record.position);
        particle.velocity = record.velocity;
        particle.size = record.size;
        particle.rotation = ParticleDegreesToRadians(record.rotation);
        particle.angularVelocity = ParticleDegreesToRadians(record.angularVelocity);
        particle.energy = record.energy;
        // Never below the energy, so the share of life left cannot exceed 1.
        particle.startEnergy = std::max(record.energy, record.startEnergy);
        particle.color = ColorRGBAfToBytes(record.color);
        if (record.energy > 0.0f)
            ++kept;
    }
    m_ParticleList.resize_initialized(kept);
}

// ---- settings ----

void ParticleEmitter::SetMinSize(float value) { m_MinSize = std::max(0.0f, value); }
// With 0 as the first argument std::max also turns not-a-number into 0. Loading writes the fields
// directly and bypasses these limits, which is why emission clamps again.
void ParticleEmitter::SetMaxSize(float value) { m_MaxSize = std::max(0.0f, value); }
void ParticleEmitter::SetMinEnergy(float value) { m_MinEnergy = std::max(0.0f, value); }
void ParticleEmitter::SetMaxEnergy(float value) { m_MaxEnergy = std::max(0.0f, value); }
void ParticleEmitter::SetMinEmission(float value) { m_MinEmission = std::max(0.0f, value); }
void ParticleEmitter::SetMaxEmission(float value) { m_MaxEmission = std::max(0.0f, value); }
void ParticleEmitter::SetRndAngularVelocity(float value) { m_RndAngularVelocity = std::max(0.0f, value); }

// SetupParticles is pure virtual, so only subclasses can be created.
IMPLEMENT_ABSTRACT_CLASS(ParticleEmitter)
IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)

IMPLEMENT_REGISTER_CLASS(ParticleEmitter, &ParticleEmitter::InitializeClass, nullptr, &ParticleEmitter::CleanupClass)
