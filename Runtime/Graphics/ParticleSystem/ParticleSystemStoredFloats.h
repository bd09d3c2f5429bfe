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
    // For a key of one of the field's curves: "maxCurve" or "minCurve", and the key's index.
    const char* curve = nullptr;
    int key = -1;
};

// Each of the floats that is not finite becomes a default system's value (a curve's optimized
// forms are rebuilt) and is appended to taken; so does each curve the system evaluates (the
// max curve always, its ranges being taken whatever the state; the min curve in the random
// states) that holds a key that is not finite, as a whole.
void TakeNonFiniteStoredFloats(const ParticleSystemStoredModules& modules, dynamic_array<NonFiniteStoredFloat>& taken);
