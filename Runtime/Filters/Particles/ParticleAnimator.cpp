// The legacy particle animator's pass over its emitter's particles: ageing and removal, the
// five-colour blend on packed colours, damping, forces, the velocity's turn, growth and the
// bounds; and the destruction of the game object once an autodestructing effect has run out.
#include "Runtime/Filters/Particles/ParticleAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Modules/ModuleRegistration.h"

Rand gParticleAnimRand(2);

namespace
{
// Due at once: the destruction goes at the next run of due delayed calls.
const float kAutodestructDelay = -100.0f;
// Below the last key, so the blend never reads past the birth colour.
const float kLastColorPosition = 4.0f - Vector3f::epsilon;

void ResetRandSeed()
{
    gParticleAnimRand.SetSeed(2);
}

uint32_t PackColor(const ColorRGBA32& color)
{
    uint32_t packed;
    memcpy(&packed, &color, sizeof(packed));
    return packed;
}

// c0 + (c1 - c0) · f / 256 per channel, two channels per multiply, red in the lowest byte.
ColorRGBA32 BlendPackedColors(uint32_t c0, uint32_t c1, uint32_t f)
{
    const uint32_t d = (((c1 & 0x00FF00FFu) - (c0 & 0x00FF00FFu)) * f) >> 8;
    const uint32_t red = (c0 + d) & 0xFFu;
    const uint32_t blue = ((c0 & 0x00FF00FFu) + d) & 0x00FF0000u;
    const uint32_t greenAlpha = ((c0 & 0xFF00FF00u) + ((((c1 >> 8) & 0x00FF00FFu) - ((c0 & 0xFF00FF00u) >> 8)) * f)) & 0xFF00FF00u;
    const uint32_t blended = red + blue + greenAlpha;
    ColorRGBA32 color;
    memcpy(&color, &blended, sizeof(color));
    return color;
}
}

ParticleAnimator::ParticleAnimator(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_WorldRotationAxis(Vector3f::zero)
    , m_LocalRotationAxis(Vector3f::zero)
    , m_RndForce(Vector3f::zero)
    , m_Force(Vector3f::zero)
    , m_Damping(1.0f)
    , m_SizeGrow(0.0f)
    , m_Autodestruct(kAutodestructOff)
    , m_DoesAnimateColor(true)
    , m_StopSimulation(false)
{
    const uint8_t alphas[kColorKeys] = { 10, 180, 255, 180, 10 };
    for (int i = 0; i < kColorKeys; ++i)
        m_ColorAnimation[i] = ColorRGBA32(255, 255, 255, alphas[i]);
}

void ParticleAnimator::InitializeClass()
{
    GlobalCallbacks::Get().didLoadLevel.Register(&ResetRandSeed);
}

void ParticleAnimator::CleanupClass()
{
    GlobalCallbacks::Get().didLoadLevel.Unregister(&ResetRandSeed);
}

bool ParticleAnimator::WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const
{
    if (m_Autodestruct == kAutodestructOff || !IsWorldPlaying())
        return false;
    return m_Autodestruct == kAutodestructSawParticles || (info.emitWasOn && !info.emitOn);
}

void ParticleAnimator::UpdateAnimator(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime)
{
    if (particles.empty())
    {
        // Until the delayed destruction runs, later empty updates may ask for it again.
        if (WillAutoDestructIfNoParticles(info))
        {
            if (Korva::GameObject* gameObject = GetGameObjectPtr())
                DestroyObjectDelayed(gameObject, kAutodestructDelay);
        }
        return;
    }
    if (m_Autodestruct == kAutodestructArmed)
        m_Autodestruct = kAutodestructSawParticles;
    if (m_StopSimulation)
        return;
    info.bounds.Init();
    UpdateParticles(particles, info, deltaTime);
    // The size a particle of the longest life grows to.
    if (m_SizeGrow < 0.0f)
        info.maxGrownSize = info.maxEmittedSize;
    else
        info.maxGrownSize = powf(1.0f + m_SizeGrow, info.maxStartEnergy) * info.maxEmittedSize;
}

void ParticleAnimator::UpdateParticles(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime) const
{
    const Vector3f forceStep = m_Force * deltaTime;
    Vector3f axis = info.worldSpace ? m_WorldRotationAxis : m_LocalRotationAxis;
    if (const Transform* transform = GetParticleTransform(*this))
        axis += info.worldSpace ? transform->TransformDirection(m_LocalRotationAxis) : transform->InverseTransformDirection(m_WorldRotationAxis);
    const Vector3f axisStep = axis * deltaTime;
    const Vector3f randomStep = m_RndForce * deltaTime;
    const float dampFactor = powf(m_Damping, deltaTime);
    const float growFactor = powf(1.0f + m_SizeGrow, deltaTime);
    // Death colour first, birth colour last, as the remaining share of life counts down.
    uint32_t colors[kColorKeys];
    for (int j = 0; j < kColorKeys; ++j)
        colors[j] = PackColor(m_ColorAnimation[kColorKeys - 1 - j]);

    size_t count = particles.size();
    Particle* data = particles.data();
    for (size_t i = 0; i < count;)
    {
        Particle& particle = data[i];
        particle.energy -= deltaTime;
        if (particle.energy <= 0.0f)
        {
            // The last particle takes the slot and is updated next, in this pass.
            particle = data[count - 1];
            --count;
            continue;
        }
        if (m_DoesAnimateColor)
        {
            const float t = std::max(0.0f, std::min(kLastColorPosition, particle.energy * 4.0f / particle.startEnergy));
            const int k = (int)t;
            const uint32_t f = (uint32_t)(int)((t - (float)k) * 255.0f + 0.5f);
            particle.color = BlendPackedColors(colors[k], colors[k + 1], f);
        }
        particle.velocity = particle.velocity * dampFactor + forceStep;
        particle.velocity.z += gParticleAnimRand.Range(-randomStep.z, randomStep.z);
        particle.velocity.y += gParticleAnimRand.Range(-randomStep.y, randomStep.y);
        particle.velocity.x += gParticleAnimRand.Range(-randomStep.x, randomStep.x);
        // A first-order turn about the axis.
        particle.velocity += Cross(axisStep, particle.velocity);
        particle.position += particle.velocity * deltaTime;
        particle.size *= growFactor;
        info.bounds.Encapsulate(particle.position);
        particle.rotation += particle.angularVelocity * deltaTime;
        ++i;
    }
    particles.resize_initialized(count);
}

void ParticleAnimator::GetColorAnimation(ColorRGBAf colors[kColorKeys]) const
{
    for (int i = 0; i < kColorKeys; ++i)
    {
        const ColorRGBA32& key = m_ColorAnimation[i];
        colors[i] = ColorRGBAf(key.r / 255.0f, key.g / 255.0f, key.b / 255.0f, key.a / 255.0f);
    }
}

void ParticleAnimator::SetColorAnimation(const ColorRGBAf colors[kColorKeys])
{
    for (int i = 0; i < kColorKeys; ++i)
        m_ColorAnimation[i] = ColorRGBAfToBytes(colors[i]);
}

IMPLEMENT_CLASS(ParticleAnimator)
IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)

IMPLEMENT_REGISTER_CLASS(ParticleAnimator, &ParticleAnimator::InitializeClass, nullptr, &ParticleAnimator::CleanupClass)
