// The records the legacy particle components share: the live particle, the per-emitter summary
// that the emitter hands to its animator, collider and renderer, and the record scripts read and
// write. Angles are radians in the live record and degrees in the script record.
#pragma once

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Vector3.h"

class Transform;
namespace Korva
{
class Component;
}

// No emitter ever holds more particles than this.
const int kMaxNumParticles = 16250;

struct Particle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;
    float angularVelocity;
    // Life left in seconds; the particle goes once it is 0 or less.
    float energy;
    float startEnergy;
    ColorRGBA32 color;
};

// 16-byte aligned storage: the animator and the renderer stream through it.
typedef dynamic_array<Particle, 16> ParticleArray;

struct PrivateParticleInfo
{
    MinMaxAABB bounds;
    float maxEmittedSize = 0.0f;
    // Raised by the animator's growth above maxEmittedSize.
    float maxGrownSize = 0.0f;
    float maxStartEnergy = 0.0f;
    bool worldSpace = false;
    // Set by every update that emits; only deactivation clears it.
    bool emitWasOn = false;
    bool emitOn = false;
};

struct SimpleParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    // Degrees and degrees per second.
    float rotation;
    float angularVelocity;
    float energy;
    float startEnergy;
    ColorRGBAf color;
};

inline float ParticleDegreesToRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * kPi;
}

inline float ParticleRadiansToDegrees(float radians)
{
    return radians * 0.5f / kPi * 360.0f;
}

// The Transform of the component's game object; null without one.
Transform* GetParticleTransform(const Korva::Component& component);
