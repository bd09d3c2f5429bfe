// InteractiveCloth: creation in the main scene from the stored mesh and attachments, the
// parameters only free cloth has, forces, attachments made by scripts, tearing and pausing.
#include "Runtime/Dynamics/InteractiveCloth.h"

#include <algorithm>

#include "External/PhysicsKit/NxCloth.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Utilities/LogAssert.h"

// Builds one kit cloth from the stored mesh and settings and keeps the two in step. Create makes
// the cloth; the parameter setters store a clamped value and push it to the live cloth, and go
// back through Create for what cannot be changed in place. Without a kit cloth they only store,
// and the value waits for the next Create. AwakeFromLoad pushes loaded values the same way. A tear
// shows as more vertices from physics than the mesh gave, and from then on pressure stays off
// until the cloth is made again.
InteractiveCloth::InteractiveCloth(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Friction(0.5f)
    , m_Density(1.0f)
    , m_Pressure(0.0f)
    , m_CollisionResponse(0.0f)
    , m_AttachmentTearFactor(0.5f)
    , m_AttachmentResponse(0.2f)
    , m_TearFactor(0.0f)
    , m_AttachedColliders(kMemPhysics)
    , m_IsTeared(false)
    , m_CachedMeshID(0)
{
}

void InteractiveCloth::Reset()
{
    Super::Reset();
    m_Friction = 0.5f;
    m_Density = 1.0f;
    m_Pressure = 0.0f;
    m_CollisionResponse = 0.0f;
    m_AttachmentTearFactor = 0.5f;
    m_AttachmentResponse = 0.2f;
    m_TearFactor = 0.0f;
}

void InteractiveCloth::Create()
{
    Cleanup();
    // Cached before the null check, so a cleared mesh is remembered too and SetMesh with the same
    // reference returns early.
    m_CachedMeshID = m_Mesh.GetInstanceID();
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr)
        return;
    m_IsTeared = false;
    // Tearing adds vertices, so the last argument is 2 with tearing on and 1 without.
    // SetTearFactor has to come back here when tearing is switched.
    if (!SetupMeshData(*mesh, true, false, m_TearFactor > 0.0f ? 2 : 1))
        return;

    NxClothDesc desc;
    SetupClothDesc(desc, true);
    // SetDensity compares the kit's density with this same floored value; without the floor there,
    // a small stored density would rebuild the cloth on each call.
    desc.density = std::max(kMinKitValue, m_Density);
    desc.pressure = m_Pressure;
    desc.friction = m_Friction;
    // The stored factor is the part above 1: a stored 0.5 reaches the kit as 1.5. Zero means no
    // tearing, so the descriptor's own value stays and the flag below is not set.
    if (m_TearFactor > 0.0f)
        desc.tearFactor = m_TearFactor + 1.0f;
    desc.collisionResponseCoefficient = m_CollisionResponse;
    desc.attachmentTearFactor = m_AttachmentTearFactor + 1.0f;
    desc.attachmentResponseCoefficient = m_AttachmentResponse;
    if (m_Pressure > 0.0f)
        desc.flags |= NX_CLF_PRESSURE;
    if (m_CollisionResponse > 0.0f)
        desc.flags |= NX_CLF_COLLISION_TWOWAY;
    if (m_TearFactor > 0.0f)
        desc.flags |= NX_CLF_TEARABLE;
    if (!CreateKitCloth(GetDynamicsScene(), desc))
        return;

    // Attachments need the kit cloth, so they come after it is made. An entry whose collider is
    // missing or yields no shape is skipped and the rest still attach.
    for (const ClothAttachment& attachment : m_AttachedColliders)
    {
        Collider* collider = attachment.m_Collider;
        NxShape* shape = collider != nullptr ? collider->CreateShapeIfNeeded() : nullptr;
        if (shape == nullptr)
            continue;
        m_Cloth->attachToShape(shape, (attachment.m_TwoWayInteraction ? NX_CLOTH_ATTACHMENT_TWOWAY : 0) | (attachment.m_Tearable ? NX_CLOTH_ATTACHMENT_TEARABLE : 0));
        m_ParametersChanged = true;
    }
}

void InteractiveCloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Cloth != nullptr)
    {
        // A load can replace the mesh reference without passing through SetMesh; the cached ID
        // reveals it.
        if (m_Mesh.GetInstanceID() != m_CachedMeshID)
            Create();
    }
    // Tested again because the Create above may have ended without a kit cloth.
    if (m_Cloth != nullptr)
    {
        m_Friction = ClampToUnit(m_Friction);
        m_Cloth->setFriction(m_Friction);
        SetPressure(m_Pressure);
        SetCollisionResponse(m_CollisionResponse);
        m_AttachmentTearFactor = ClampToNonNegative(m_AttachmentTearFactor);
        if (m_AttachmentTearFactor > 0.0f)
            m_Cloth->setAttachmentTearFactor(m_AttachmentTearFactor + 1.0f);
        m_AttachmentResponse = ClampToUnit(m_AttachmentResponse);
        m_Cloth->setAttachmentResponseCoefficient(m_AttachmentResponse);
        // This call and SetDensity can both run Create and leave no cloth, so they come last; code
        // added after them must test m_Cloth again.
        SetTearFactor(m_TearFactor);
        SetDensity(m_Density);
    }
    Super::AwakeFromLoad(mode);
}

void InteractiveCloth::FixedUpdate()
{
    Super::FixedUpdate();
    if (m_Cloth != nullptr)
        CheckTearing();
}

void InteractiveCloth::CheckTearing()
{
    // With 100 mesh vertices, a count of 101 from physics means a tear, while 100 does not.
    if (m_Cloth == nullptr || m_NumVerticesFromPhysics <= m_NumVertices)
        return;
    m_IsTeared = true;
    // Clearing the flag leaves m_Pressure as stored, so a rebuilt cloth gets its pressure back.
    SetKitFlag(NX_CLF_PRESSURE, false);
}

void InteractiveCloth::ProcessMeshForRenderer()
{
    // The tear state is brought up to date before the base class processes the mesh, without
    // waiting for the next FixedUpdate.
    CheckTearing();
    Super::ProcessMeshForRenderer();
}

void InteractiveCloth::PauseSimulation()
{
    Super::PauseSimulation();
    // ResumeSimulation clears exactly these two flags, so a flag added here must be added there as
    // well.
    SetKitFlag(NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION, true);
}

void InteractiveCloth::ResumeSimulation()
{
    Super::ResumeSimulation();
    SetKitFlag(NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION, false);
}

void InteractiveCloth::SetMesh(PPtr<Mesh> mesh)
{
    // Compared with the mesh the last Create used, not with m_Mesh, which loading may already have
    // changed.
    if (mesh.GetInstanceID() == m_CachedMeshID)
        return;
    m_Mesh = mesh;
    Create();
}

void InteractiveCloth::SetFriction(float value)
{
    value = ClampToUnit(value);
    StoreParameter(m_Friction, value);
    if (m_Cloth != nullptr)
        m_Cloth->setFriction(value);
}

void InteractiveCloth::SetDensity(float value)
{
    value = ClampToPositive(value);
    StoreParameter(m_Density, value);
    // Density is fixed when the kit cloth is made.
    if (m_Cloth != nullptr && m_Cloth->getDensity() != std::max(kMinKitValue, value))
        Create();
}

void InteractiveCloth::SetPressure(float value)
{
    value = ClampToNonNegative(value);
    StoreParameter(m_Pressure, value);
    if (m_Cloth == nullptr)
        return;
    // A torn cloth still stores the new value but does not get the flag.
    if (value > 0.0f && !m_IsTeared)
    {
        m_Cloth->setPressure(value);
        SetKitFlag(NX_CLF_PRESSURE, true);
    }
    else
        SetKitFlag(NX_CLF_PRESSURE, false);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
    value = ClampToNonNegative(value);
    StoreParameter(m_CollisionResponse, value);
    if (m_Cloth == nullptr)
        return;
    // At zero the kit keeps its last coefficient, and clearing the flag is what turns the two-way
    // response off.
    if (value > 0.0f)
        m_Cloth->setCollisionResponseCoefficient(value);
    SetKitFlag(NX_CLF_COLLISION_TWOWAY, value > 0.0f);
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
    value = ClampToNonNegative(value);
    StoreParameter(m_AttachmentTearFactor, value);
    if (m_Cloth != nullptr && value > 0.0f)
        m_Cloth->setAttachmentTearFactor(value + 1.0f);
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
    value = ClampToUnit(value);
    StoreParameter(m_AttachmentResponse, value);
    if (m_Cloth != nullptr)
        m_Cloth->setAttachmentResponseCoefficient(value);
}

// Going from 0 to 0.5 rebuilds the cloth; going from 0.5 to 0.8 only sends 1.8 to the live one.
void InteractiveCloth::SetTearFactor(float value)
{
    value = ClampToNonNegative(value);
    StoreParameter(m_TearFactor, value);
    if (m_Cloth == nullptr)
        return;
    // Switching tearing on or off changes the buffers: the cloth is made again.
    if ((value > 0.0f) != ((m_Cloth->getFlags() & NX_CLF_TEARABLE) != 0))
        Create();
    else if (value > 0.0f)
        m_Cloth->setTearFactor(value + 1.0f);
}

void InteractiveCloth::AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int mode)
{
    if (m_Cloth == nullptr)
        return;
    // A paused cloth is not woken by a force.
    if (!m_IsPaused)
        m_Cloth->wakeUp(kWakeCounter);
    // The kit takes the position before the force, the reverse of this method's order.
    m_Cloth->addDirectedForceAtPos(position, force, radius, mode);
}

// The attachment goes to the live kit cloth only and is not added to m_AttachedColliders, so it
// does not outlast a Create.
void InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWay)
{
    if (collider == nullptr || m_Cloth == nullptr)
        return;
    NxShape* shape = collider->CreateShapeIfNeeded();
    if (shape == nullptr)
        return;
    m_Cloth->attachToShape(shape, (twoWay ? NX_CLOTH_ATTACHMENT_TWOWAY : 0) | (tearable ? NX_CLOTH_ATTACHMENT_TEARABLE : 0));
    m_ParametersChanged = true;
}

void InteractiveCloth::DetachFromCollider(Collider* collider)
{
    if (collider == nullptr || m_Cloth == nullptr)
        return;
    Korva::GameObject* gameObject = collider->GetGameObjectPtr();
    // The existing shape is read rather than created: a collider with no shape has nothing to
    // detach.
    if (gameObject == nullptr || !gameObject->IsActive() || collider->GetShape() == nullptr)
        return;
    m_Cloth->detachFromShape(collider->GetShape());
    m_ParametersChanged = true;
}

IMPLEMENT_CLASS(InteractiveCloth)
IMPLEMENT_OBJECT_SERIALIZE(InteractiveCloth)

IMPLEMENT_REGISTER_CLASS(InteractiveCloth, nullptr, nullptr, nullptr)
