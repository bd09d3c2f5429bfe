// Test support for drawing legacy particle effects on the OpenGL device: an effect of emitter,
// animator and renderer at the origin, not emitting on its own and keeping its colours, drawn
// with one material in one render mode.
#pragma once

#include "Runtime/Camera/ScreenFootprintGLTestFixture.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Shaders/Material.h"

class LegacyParticleGLTest : public ScreenFootprintGLTest
{
protected:
    ParticleRenderer* MakeEffectComponents(const char* name, int mode, Korva::Material* material)
    {
        Korva::GameObject* gameObject = MakeGameObject(name, Vector3f::zero);
        EllipsoidParticleEmitter* emitter = Make<EllipsoidParticleEmitter>(kEllipsoidParticleEmitterClassID);
        emitter->Reset();
        emitter->SetEmit(false);
        gameObject->AddComponentInternal(emitter);
        ParticleAnimator* animator = Make<ParticleAnimator>(kParticleAnimatorClassID);
        animator->Reset();
        animator->SetDoesAnimateColor(false);
        gameObject->AddComponentInternal(animator);
        ParticleRenderer* renderer = Make<ParticleRenderer>(kParticleRendererClassID);
        renderer->Reset();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Korva::Material>(material), 0);
        renderer->SetRenderMode(mode);
        gameObject->AddComponentInternal(renderer);
        renderer->AwakeFromLoad(kAwakeDefault);
        gameObject->Activate();
        return renderer;
    }

    static EllipsoidParticleEmitter* EmitterOf(ParticleRenderer& renderer)
    {
        return renderer.GetGameObject()->GetComponentT<EllipsoidParticleEmitter>();
    }
};
