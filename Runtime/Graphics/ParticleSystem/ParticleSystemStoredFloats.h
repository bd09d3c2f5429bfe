// The stored floats of a particle system that its simulation reads, named by their stored
// paths (a curve by its own name, for its scalar): the values a system read from a file has
// checked before the modules' clamps, which would turn some of them into a limit silently.
#pragma once

#include "Runtime/Containers/dynamic_array.h"

class ClampVelocityModule;
class CollisionModule;
class ColorBySpeedModule;
class EmissionModule;
class ExternalForcesModule;
class ForceModule;
class InitialModule;
class RotationBySpeedModule;
class RotationModule;
class ShapeModule;
class SizeBySpeedModule;
class SizeModule;
class UVModule;
class VelocityModule;
struct ParticleSystemReadOnlyState;

struct ParticleSystemStoredModules
{
    ParticleSystemReadOnlyState& readOnlyState;
    InitialModule& initial;
    ShapeModule& shape;
    EmissionModule& emission;
    SizeModule& size;
    RotationModule& rotation;
    UVModule& uv;
    VelocityModule& velocity;
    ForceModule& force;
    ExternalForcesModule& externalForces;
    ClampVelocityModule& clampVelocity;
    SizeBySpeedModule& sizeBySpeed;
    RotationBySpeedModule& rotationBySpeed;
    ColorBySpeedModule& colorBySpeed;
    CollisionModule& collision;
};

struct NonFiniteStoredFloat
{
    const char* field;
    float stored;
    float used;
};

// Each of the floats that is not finite becomes a default system's value (a curve's optimized
// forms are rebuilt) and is appended to taken.
void TakeNonFiniteStoredFloats(const ParticleSystemStoredModules& modules, dynamic_array<NonFiniteStoredFloat>& taken);
