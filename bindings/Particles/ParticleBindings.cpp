// The internal calls of the script ParticleEmitter, ParticleAnimator and ParticleRenderer classes
// of the legacy particle system. Plain properties read and write the stored fields; particles
// cross as 60-byte script records in degrees and float colours. Arrays a script passes in are
// checked before the component is resolved, so a bad array raises even on a missing component.
// Every member checks the thread first.
#include "bindings/Graphics/GraphicsBindings.h"

#include <cmath>

#include "bindings/Graphics/ScriptValueArrays.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
// The argument wrappers through which a script object reaches its native component. Despite the
// ReadOnly in the name, the component behind one is not const: the setters below call modifying
// methods through the same wrapper that the getters use.
typedef ReadOnlyScriptingObjectOfType<ParticleEmitter> ScriptEmitterArg;
typedef ReadOnlyScriptingObjectOfType<ParticleAnimator> ScriptAnimatorArg;
typedef ReadOnlyScriptingObjectOfType<ParticleRenderer> ScriptRendererArg;

// Particle arrays are filled and read in place as SimpleParticle, with no conversion per field in
// this code, so the stride has to equal the script's. A field added on one side alone would shift
// each element after the first. The check covers the total size, not the order of the fields.
static_assert(sizeof(SimpleParticle) == 60, "the script Particle record is 60 bytes");

// The argument record of the script's single-particle Emit: angles in degrees.
struct ScriptEmitRecord
{
    // Byte offsets that the script's struct has to share: position 0, velocity 12, size 24, energy
    // 28, color 32, rotation 48, angularVelocity 52, which ends at 56. Swapping two fields of
    // equal size would still pass the assertion below, yet mix up their values.
    Vector3f position;
    Vector3f velocity;
    float size;
    float energy;
    // Four floats here; Emit3 narrows them to bytes before the particle is made.
    ColorRGBAf color;
    float rotation;
    float angularVelocity;
};
// Emit3 reads the record straight through the script's pointer, so a size change has to stop the
// build rather than misread memory at run time.
static_assert(sizeof(ScriptEmitRecord) == 56, "the script emission record is 56 bytes");

// ---- ParticleEmitter ----

#define PARTICLE_FLOAT_PROPERTY(Class, Arg, name, Getter, Setter)  \
    float Class##_Get_##name(Arg self)                             \
    {                                                              \
        SCRIPTINGAPI_THREAD_CHECK("get_" #name);                   \
        return self->Getter();                                     \
    }                                                              \
    void Class##_Set_##name(Arg self, float value)                 \
    {                                                              \
        SCRIPTINGAPI_THREAD_CHECK("set_" #name);                   \
        self->Setter(value);                                       \
    }

// Booleans cross as ScriptingBool and are normalised both ways: a getter returns exactly 0 or 1,
// and a setter takes any nonzero value as true, so 2 arrives as true.
#define PARTICLE_BOOL_PROPERTY(Class, Arg, name, Getter, Setter)   \
    ScriptingBool Class##_Get_##name(Arg self)                     \
    {                                                              \
        SCRIPTINGAPI_THREAD_CHECK("get_" #name);                   \
        return self->Getter() ? 1 : 0;                             \
    }                                                              \
    void Class##_Set_##name(Arg self, ScriptingBool value)         \
    {                                                              \
        SCRIPTINGAPI_THREAD_CHECK("set_" #name);                   \
        self->Setter(value != 0);                                  \
    }

// Vectors cross by pointer: the getter writes into storage the caller provides and the setter
// reads from it, so value has to point to a valid Vector3f in both. The thread check carries the
// INTERNAL_ prefix, while the C++ functions keep the plain _Get_ and _Set_ names;
// PARTICLE_VECTOR_ICALLS joins the two again at registration.
#define PARTICLE_VECTOR_PROPERTY(Class, Arg, name, Getter, Setter)      \
    void Class##_Get_##name(Arg self, Vector3f* value)                  \
    {                                                                   \
        SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_" #name);               \
        *value = self->Getter();                                        \
    }                                                                   \
    void Class##_Set_##name(Arg self, const Vector3f* value)            \
    {                                                                   \
        SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_" #name);               \
        self->Setter(*value);                                           \
    }

// Each line defines a getter and a setter, here ParticleEmitter_Get_emit and
// ParticleEmitter_Set_emit. The third argument becomes part of the function names and of the text
// given to the thread check, so it has to be spelled as the script spells the property. A new
// property also needs an entry in s_ParticleICalls, or scripts cannot reach it.
PARTICLE_BOOL_PROPERTY(ParticleEmitter, ScriptEmitterArg, emit, GetEmit, SetEmit)
PARTICLE_FLOAT_PROPERTY(ParticleEmitter, ScriptEmitterArg, minSize, GetMinSize, SetMinSize)
PARTICLE_FLOAT_PROPERTY(ParticleEmitter, ScriptEmitterArg, maxSize, GetMaxSize, SetMaxSize)
PARTICLE_FLOAT_PROPERTY(ParticleEmitter, ScriptEmitterArg, minEnergy, GetMinEnergy, SetMinEnergy)
PARTICLE_FLOAT_PROPERTY(ParticleEmitter, ScriptEmitterArg, maxEnergy, GetMaxEnergy, SetMaxEnergy)
PARTICLE_FLOAT_PROPERTY(ParticleEmitter, ScriptEmitterArg, minEmission, GetMinEmission, SetMinEmission)
PARTICLE_FLOAT_PROPERTY(ParticleEmitter, ScriptEmitterArg, maxEmission, GetMaxEmission, SetMaxEmission)
PARTICLE_FLOAT_PROPERTY(ParticleEmitter, ScriptEmitterArg, emitterVelocityScale, GetEmitterVelocityScale, SetEmitterVelocityScale)
PARTICLE_VECTOR_PROPERTY(ParticleEmitter, ScriptEmitterArg, worldVelocity, GetWorldVelocity, SetWorldVelocity)
PARTICLE_VECTOR_PROPERTY(ParticleEmitter, ScriptEmitterArg, localVelocity, GetLocalVelocity, SetLocalVelocity)
PARTICLE_VECTOR_PROPERTY(ParticleEmitter, ScriptEmitterArg, rndVelocity, GetRndVelocity, SetRndVelocity)
PARTICLE_BOOL_PROPERTY(ParticleEmitter, ScriptEmitterArg, useWorldSpace, GetUseWorldSpace, SetUseWorldSpace)
PARTICLE_BOOL_PROPERTY(ParticleEmitter, ScriptEmitterArg, rndRotation, GetRndRotation, SetRndRotation)
PARTICLE_FLOAT_PROPERTY(ParticleEmitter, ScriptEmitterArg, angularVelocity, GetAngularVelocity, SetAngularVelocity)
PARTICLE_FLOAT_PROPERTY(ParticleEmitter, ScriptEmitterArg, rndAngularVelocity, GetRndAngularVelocity, SetRndAngularVelocity)
PARTICLE_BOOL_PROPERTY(ParticleEmitter, ScriptEmitterArg, enabled, GetEnabled, SetEnabled)

// A new Particle array as long as the list, in list order.
MonoArray* ParticleEmitter_Get_particles(ScriptEmitterArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_particles");
    const ParticleEmitter& emitter = *self;
    // Read once and used for both the allocation and the copy, so that the copy cannot run past
    // the new array.
    const int count = emitter.GetParticleCount();
    MonoArray* records = ScriptValueArrays::New(ScriptValueArrays::Classes().particle, (size_t)count);
    // With no particles the new zero-length array is returned as it is; if the allocation gave
    // null, the copy is skipped and null goes back to the script.
    if (records != nullptr && count > 0)
        emitter.ReadParticles(ScriptValueArrays::MutableElements<SimpleParticle>(records), 0, count);
    return records;
}

// A null array empties the list.
void ParticleEmitter_Set_particles(ScriptEmitterArg self, MonoArray* records)
{
    SCRIPTINGAPI_THREAD_CHECK("set_particles");
    ParticleEmitter& emitter = *self;
    // Null is let through on purpose, unlike in the colorAnimation and uvTiles setters, which
    // raise on it. The list can take any length, so there is no length check either.
    emitter.WriteParticles(ScriptValueArrays::Elements<SimpleParticle>(records), (int)ScriptValueArrays::Length(records));
}

int ParticleEmitter_Get_particleCount(ScriptEmitterArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_particleCount");
    return self->GetParticleCount();
}

void ParticleEmitter_CUSTOM_INTERNAL_CALL_ClearParticles(ScriptEmitterArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_ClearParticles");
    self->ClearParticles();
}

// The position is reset first, so a burst is not spread along the movement since the last frame.
void ParticleEmitter_CUSTOM_Emit2(ScriptEmitterArg self, int count)
{
    SCRIPTINGAPI_THREAD_CHECK("Emit2");
    ParticleEmitter& emitter = *self;
    // This has to come before Emit, which would otherwise still work from the old position. It
    // also runs when the count ends up as 0.
    emitter.ResetEmitterPos();
    // The clamp has to come before the cast: -1 converted to unsigned would ask for 4294967295
    // particles, while clamped it asks for 0.
    emitter.Emit((unsigned int)std::max(count, 0), 0.0f);
}

// Emits one particle with exactly the values in the record. The emitter position is not reset as
// in Emit2, because the record brings its own position. The record is read without a null test, so
// the caller has to pass a valid one.
void ParticleEmitter_CUSTOM_Emit3(ScriptEmitterArg self, const ScriptEmitRecord* record)
{
    SCRIPTINGAPI_THREAD_CHECK("Emit3");
    // Particles take byte colours, so each channel keeps at most 256 levels and a colour read back
    // later may differ slightly from the one passed in.
    const ColorRGBA32 color = ColorRGBAfToBytes(record->color);
    self->Emit(record->position, record->velocity, record->size, record->energy, color, record->rotation, record->angularVelocity);
}

// A NaN step is no step: run, it would turn every particle into NaN.
void ParticleEmitter_CUSTOM_Simulate(ScriptEmitterArg self, float deltaTime)
{
    SCRIPTINGAPI_THREAD_CHECK("Simulate");
    // Resolved before the NaN test, so a NaN step does not bypass the resolving of the component.
    ParticleEmitter& emitter = *self;
    // Only NaN is filtered here; zero, negative and infinite steps go on to UpdateParticleSystem
    // unchanged.
    if (std::isnan(deltaTime))
        return;
    emitter.UpdateParticleSystem(deltaTime);
}

// ---- ParticleAnimator: plain fields, no checks ----

PARTICLE_BOOL_PROPERTY(ParticleAnimator, ScriptAnimatorArg, doesAnimateColor, GetDoesAnimateColor, SetDoesAnimateColor)
PARTICLE_VECTOR_PROPERTY(ParticleAnimator, ScriptAnimatorArg, worldRotationAxis, GetWorldRotationAxis, SetWorldRotationAxis)
PARTICLE_VECTOR_PROPERTY(ParticleAnimator, ScriptAnimatorArg, localRotationAxis, GetLocalRotationAxis, SetLocalRotationAxis)
PARTICLE_FLOAT_PROPERTY(ParticleAnimator, ScriptAnimatorArg, sizeGrow, GetSizeGrow, SetSizeGrow)
PARTICLE_VECTOR_PROPERTY(ParticleAnimator, ScriptAnimatorArg, rndForce, GetRndForce, SetRndForce)
PARTICLE_VECTOR_PROPERTY(ParticleAnimator, ScriptAnimatorArg, force, GetForce, SetForce)
PARTICLE_FLOAT_PROPERTY(ParticleAnimator, ScriptAnimatorArg, damping, GetDamping, SetDamping)
PARTICLE_BOOL_PROPERTY(ParticleAnimator, ScriptAnimatorArg, autodestruct, GetAutodestruct, SetAutodestruct)

MonoArray* ParticleAnimator_Get_colorAnimation(ScriptAnimatorArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_colorAnimation");
    // A local buffer with room for every key: the animator fills it, then its contents are copied
    // into a new script array. Editing that array does not change the animator; the script has to
    // assign it back through the setter.
    ColorRGBAf colors[ParticleAnimator::kColorKeys];
    self->GetColorAnimation(colors);
    return ScriptValueArrays::NewCopy(ScriptValueArrays::Classes().color, colors, ParticleAnimator::kColorKeys);
}

// Checks run from the cheapest to the component itself: null, then length, and only then is self
// used. There is no return after the raise calls, so the code counts on them not coming back.
void ParticleAnimator_Set_colorAnimation(ScriptAnimatorArg self, MonoArray* colors)
{
    SCRIPTINGAPI_THREAD_CHECK("set_colorAnimation");
    if (colors == nullptr)
        Scripting::RaiseNullException("(null)");
    // SetColorAnimation gets a bare pointer without a count, so the length has to be settled here.
    // With 4 colours it would read past the end of the array, and with 6 the last would be dropped
    // silently. The 5 in the message is plain text and has to be changed by hand along with
    // kColorKeys.
    if (ScriptValueArrays::Length(colors) != (size_t)ParticleAnimator::kColorKeys)
        Scripting::RaiseMonoException(" Array needs to contain exactly 5 Colors for colorAnimation.");
    self->SetColorAnimation(ScriptValueArrays::Elements<ColorRGBAf>(colors));
}

// ---- ParticleRenderer ----

int ParticleRenderer_Get_particleRenderMode(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_particleRenderMode");
    return self->GetRenderMode();
}

// The mode crosses as a plain int in both directions, and no range check is made at this level.
void ParticleRenderer_Set_particleRenderMode(ScriptRendererArg self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_particleRenderMode");
    self->SetRenderMode(value);
}

PARTICLE_FLOAT_PROPERTY(ParticleRenderer, ScriptRendererArg, lengthScale, GetLengthScale, SetLengthScale)
PARTICLE_FLOAT_PROPERTY(ParticleRenderer, ScriptRendererArg, velocityScale, GetVelocityScale, SetVelocityScale)
PARTICLE_FLOAT_PROPERTY(ParticleRenderer, ScriptRendererArg, cameraVelocityScale, GetCameraVelocityScale, SetCameraVelocityScale)
PARTICLE_FLOAT_PROPERTY(ParticleRenderer, ScriptRendererArg, maxParticleSize, GetMaxParticleSize, SetMaxParticleSize)

int ParticleRenderer_Get_uvAnimationXTile(ScriptRendererArg self)
{
    // The three uvAnimation getters each pick one member out of GetUVAnimation, while each setter
    // has a method of its own on the renderer, so a script changes one value per call.
    SCRIPTINGAPI_THREAD_CHECK("get_uvAnimationXTile");
    return self->GetUVAnimation().xTile;
}

void ParticleRenderer_Set_uvAnimationXTile(ScriptRendererArg self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_uvAnimationXTile");
    // Passed on as given, zero and negative values included; nothing is clamped in this binding.
    self->SetUVAnimationXTile(value);
}

int ParticleRenderer_Get_uvAnimationYTile(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_uvAnimationYTile");
    return self->GetUVAnimation().yTile;
}

void ParticleRenderer_Set_uvAnimationYTile(ScriptRendererArg self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_uvAnimationYTile");
    self->SetUVAnimationYTile(value);
}

float ParticleRenderer_Get_uvAnimationCycles(ScriptRendererArg self)
{
    // Unlike the two tile counts, cycles is a float, so fractions survive the crossing.
    SCRIPTINGAPI_THREAD_CHECK("get_uvAnimationCycles");
    return self->GetUVAnimation().cycles;
}

void ParticleRenderer_Set_uvAnimationCycles(ScriptRendererArg self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_uvAnimationCycles");
    self->SetUVAnimationCycles(value);
}

// A copy of the frames; empty without any.
MonoArray* ParticleRenderer_Get_uvTiles(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_uvTiles");
    const ParticleRenderer& renderer = *self;
    // A negative count becomes 0 here, because the cast to size_t below would turn it into a huge
    // length.
    const int count = std::max(renderer.GetNumUVFrames(), 0);
    // A null frame pointer forces the length to 0 whatever the count says, so nothing is read
    // through it.
    return ScriptValueArrays::NewCopy(ScriptValueArrays::Classes().rect, renderer.GetUVFrames(), renderer.GetUVFrames() != nullptr ? (size_t)count : 0);
}

// The frames are replaced by a copy; the tile counts stay as they are.
void ParticleRenderer_Set_uvTiles(ScriptRendererArg self, MonoArray* frames)
{
    SCRIPTINGAPI_THREAD_CHECK("set_uvTiles");
    // Null raises, but an empty array is accepted and reaches SetUVFrames with a count of 0.
    if (frames == nullptr)
        Scripting::RaiseNullException("(null)");
    // Any length is accepted here, unlike the fixed number of colours, because the count travels
    // with the pointer.
    self->SetUVFrames(ScriptValueArrays::Elements<Rectf>(frames), (int)ScriptValueArrays::Length(frames));
}

// Builds the two table entries of a property by joining string literals: for ParticleEmitter and
// emit, the name ends in ParticleEmitter::get_emit and is paired with &ParticleEmitter_Get_emit. A
// property without such functions fails to compile. The cast drops the signature, however, so the
// compiler cannot tell whether the parameters match the script's declaration; that has to be kept
// in step by hand.
#define PARTICLE_PROPERTY_ICALLS(Class, name) \
    { "KorvaEngine." #Class "::get_" #name, reinterpret_cast<const void*>(&Class##_Get_##name) }, \
    { "KorvaEngine." #Class "::set_" #name, reinterpret_cast<const void*>(&Class##_Set_##name) }

// For properties defined with PARTICLE_VECTOR_PROPERTY. Using the plain macro for one of them
// would still compile, since the function names have the same form, but would register
// get_worldVelocity where INTERNAL_get_worldVelocity is meant.
#define PARTICLE_VECTOR_ICALLS(Class, name) \
    { "KorvaEngine." #Class "::INTERNAL_get_" #name, reinterpret_cast<const void*>(&Class##_Get_##name) }, \
    { "KorvaEngine." #Class "::INTERNAL_set_" #name, reinterpret_cast<const void*>(&Class##_Set_##name) }

// One pairing of a script method's full name with the native function that serves it.
struct ParticleICall
{
    const char* name;
    // Untyped so that functions of differing signatures fit in one table; the runtime calls it
    // with the signature the script declares.
    const void* function;
};

// Registration order.
const ParticleICall s_ParticleICalls[] = {
    PARTICLE_PROPERTY_ICALLS(ParticleEmitter, emit),
    PARTICLE_PROPERTY_ICALLS(ParticleEmitter, minSize),
    PARTICLE_PROPERTY_ICALLS(ParticleEmitter, maxSize),
    PARTICLE_PROPERTY_ICALLS(ParticleEmitter, minEnergy),
    PARTICLE_PROPERTY_ICALLS(ParticleEmitter, maxEnergy),
    PARTICLE_PROPERTY_ICALLS(ParticleEmitter, minEmission),
    PARTICLE_PROPERTY_ICALLS(ParticleEmitter, maxEmission),
    PARTICLE_PROPERTY_ICALLS(ParticleEmitter, emitterVelocityScale),
    PARTICLE_VECTOR_ICALLS(ParticleEmitter, worldVelocity),
    PARTICLE_VECTOR_ICALLS(ParticleEmitter, localVelocity),
    PARTICLE_VECTOR_ICALLS(ParticleEmitter, rndVelocity),
    PARTICLE_PROPERTY_ICALLS(ParticleEmitter, useWorldSpace),
    PARTICLE_PROPERTY_ICALLS(ParticleEmitter, rndRotation),
    PARTICLE_PROPERTY_ICALLS(ParticleEmitter, angularVelocity),
    PARTICLE_PROPERTY_ICALLS(ParticleEmitter, rndAngularVelocity),
    PARTICLE_PROPERTY_ICALLS(ParticleEmitter, particles),
    { "KorvaEngine.ParticleEmitter::get_particleCount", reinterpret_cast<const void*>(&ParticleEmitter_Get_particleCount) },
    { "KorvaEngine.ParticleEmitter::INTERNAL_CALL_ClearParticles", reinterpret_cast<const void*>(&ParticleEmitter_CUSTOM_INTERNAL_CALL_ClearParticles) },
    { "KorvaEngine.ParticleEmitter::Emit2", reinterpret_cast<const void*>(&ParticleEmitter_CUSTOM_Emit2) },
    { "KorvaEngine.ParticleEmitter::Emit3", reinterpret_cast<const void*>(&ParticleEmitter_CUSTOM_Emit3) },
    { "KorvaEngine.ParticleEmitter::Simulate", reinterpret_cast<const void*>(&ParticleEmitter_CUSTOM_Simulate) },
    PARTICLE_PROPERTY_ICALLS(ParticleEmitter, enabled),

    PARTICLE_PROPERTY_ICALLS(ParticleAnimator, doesAnimateColor),
    PARTICLE_VECTOR_ICALLS(ParticleAnimator, worldRotationAxis),
    PARTICLE_VECTOR_ICALLS(ParticleAnimator, localRotationAxis),
    PARTICLE_PROPERTY_ICALLS(ParticleAnimator, sizeGrow),
    PARTICLE_VECTOR_ICALLS(ParticleAnimator, rndForce),
    PARTICLE_VECTOR_ICALLS(ParticleAnimator, force),
    PARTICLE_PROPERTY_ICALLS(ParticleAnimator, damping),
    PARTICLE_PROPERTY_ICALLS(ParticleAnimator, autodestruct),
    PARTICLE_PROPERTY_ICALLS(ParticleAnimator, colorAnimation),

    PARTICLE_PROPERTY_ICALLS(ParticleRenderer, particleRenderMode),
    PARTICLE_PROPERTY_ICALLS(ParticleRenderer, lengthScale),
    PARTICLE_PROPERTY_ICALLS(ParticleRenderer, velocityScale),
    PARTICLE_PROPERTY_ICALLS(ParticleRenderer, cameraVelocityScale),
    PARTICLE_PROPERTY_ICALLS(ParticleRenderer, maxParticleSize),
    PARTICLE_PROPERTY_ICALLS(ParticleRenderer, uvAnimationXTile),
    PARTICLE_PROPERTY_ICALLS(ParticleRenderer, uvAnimationYTile),
    PARTICLE_PROPERTY_ICALLS(ParticleRenderer, uvAnimationCycles),
    PARTICLE_PROPERTY_ICALLS(ParticleRenderer, uvTiles),
};
}

// The one function here visible outside, as all the rest sits in the unnamed namespace. It hands
// the whole table to Mono and has to run before a script first calls any of these methods, since
// Mono finds them by name.
void RegisterParticleICalls()
{
    for (const ParticleICall& call : s_ParticleICalls)
        mono_add_internal_call(call.name, call.function);
}
