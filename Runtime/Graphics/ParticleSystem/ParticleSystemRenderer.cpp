// ParticleSystemRenderer's registration and factory, its bounds and the walks over the systems it
// draws.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
bool HasOwnRenderer(const ParticleSystem& system)
{
    Korva::GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->QueryComponentImplementation(kParticleSystemRendererClassID) != nullptr;
}

// Calls visit for the systems on the direct children of system's transform, in child order.
template<class Visit>
void ForEachChildSystem(ParticleSystem& system, Visit visit)
{
    Korva::GameObject* gameObject = system.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Korva::GameObject* child = transform->GetChild(i)->GetGameObjectPtr();
        if (ParticleSystem* childSystem = child != nullptr ? child->GetComponentT<ParticleSystem>() : nullptr)
            visit(*childSystem);
    }
}

// World-space boxes are brought into the frame of the drawing renderer's transform, scale left
// out; local-space boxes are taken as they are.
void CombineBoundsInFrame(ParticleSystem& system, MinMaxAABB& bounds, bool first, const Transform* frame)
{
    // A descendant with a renderer of its own is drawn and bounded by that renderer.
    if (!first && HasOwnRenderer(system))
        return;
    const MinMaxAABB& particleBounds = system.GetState().minMaxAABB;
    AABB box(particleBounds.GetCenter(), particleBounds.GetExtent());
    if (!system.GetReadOnlyState().moveWithTransform && frame != nullptr)
    {
        AABB local;
        InverseTransformAABB(box, frame->GetPosition(), frame->GetRotation(), local);
        box = local;
    }
    if (first)
        bounds = MinMaxAABB(box.GetMin(), box.GetMax());
    else
    {
        bounds.Encapsulate(box.GetMin());
        bounds.Encapsulate(box.GetMax());
    }
    ForEachChildSystem(system, [&bounds, frame](ParticleSystem& child) { CombineBoundsInFrame(child, bounds, false, frame); });
}
}

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererParticleSystem, label, mode)
{
}

void ParticleSystemRenderer::InitializeClass()
{
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = m_LocalBounds;
}

void ParticleSystemRenderer::Update(const AABB& bounds)
{
    m_LocalBounds = bounds;
    UpdateManagerState(true);
}

void ParticleSystemRenderer::CombineBoundsRec(ParticleSystem& system, MinMaxAABB& bounds, bool first)
{
    Korva::GameObject* gameObject = system.GetGameObjectPtr();
    CombineBoundsInFrame(system, bounds, first, gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr);
}

void ParticleSystemRenderer::SetUsesAxisOfRotationRec(ParticleSystem& system, bool first)
{
    if (!first && HasOwnRenderer(system))
        return;
    system.SetUsesAxisOfRotation();
    ForEachChildSystem(system, [](ParticleSystem& child) { SetUsesAxisOfRotationRec(child, false); });
}

IMPLEMENT_CLASS(ParticleSystemRenderer)
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

IMPLEMENT_REGISTER_CLASS(ParticleSystemRenderer, &ParticleSystemRenderer::InitializeClass, nullptr, nullptr)
