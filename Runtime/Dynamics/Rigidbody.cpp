// Rigidbody: the actor's life across the two scenes, the stored settings applied to it, the
// automatic mass distribution, the body's place in the manager's depth lists and interpolation
// list, and following the Transform.
#include "Runtime/Dynamics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxJoint.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const float kBodyWakeCounter = 0.4f;
const float kMinimumBodyMass = 1e-7f;
// Inertia components at or below the float epsilon make the kit's inverse inertia meaningless.
const float kMinimumInertia = 1.1920929e-7f;

// The message's integer is the mask of changed Transform parts that TransformChanged picks its
// branch from.
void RigidbodyTransformChanged(void* receiver, int, MessageData& data)
{
    Korva::MessageReceiver<Rigidbody>(receiver).TransformChanged((int)data.data);
}

void RigidbodyAnimatorMove(void* receiver, int, MessageData& data)
{
    // A message without root motion data is ignored, since the handler below takes a reference.
    if (RootMotionData* rootMotion = data.GetPointer<RootMotionData>())
        Korva::MessageReceiver<Rigidbody>(receiver).ApplyRootMotionBuiltin(*rootMotion);
}

float UsableMass(float mass)
{
    // Zero, negative, NaN and infinite masses all become 1e-7, so the kit gets a positive, finite
    // mass from the callers of this helper.
    return std::isfinite(mass) && mass > kMinimumBodyMass ? mass : kMinimumBodyMass;
}

Transform* TransformOf(const Rigidbody& body)
{
    Korva::GameObject* gameObject = body.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}
}

// No actor exists yet. Until Create makes one, the setters with a stored field only fill that
// field, and the getters fall back to the fields or to fixed defaults.
Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_SortedTransform(nullptr)
    , m_Actor(nullptr)
    , m_WriteBackPass(0)
    , m_TransformDriven(0)
    , m_IsKinematic(false)
    , m_SortedNode(this)
    , m_Mass(1.0f)
    , m_Drag(0.0f)
    , m_AngularDrag(0.05f)
    , m_InMainScene(false)
    , m_AutomaticMassDistribution(true)
    , m_UseGravity(true)
    , m_Constraints(0)
    , m_CollisionDetection(0)
    , m_AppliedCollisionDetection(0)
    , m_Interpolate(kNoInterpolation)
    , m_InterpolationInfo(nullptr)
{
}

Rigidbody::~Rigidbody()
{
    // No colliders are rebuilt, because a rebuild would look for a body while this one is going
    // away.
    CleanupInternal(false);
    LeaveSortedBodies();
}

void Rigidbody::InitializeClass()
{
    // The parameter kind given here must match what the handler reads from the message: an integer
    // for the Transform change, a RootMotionData pointer for the animator move.
    Korva::GameObject::RegisterMessageHandler(kRigidbodyClassID, kTransformChanged, &RigidbodyTransformChanged, kMessageParamInt);
    Korva::GameObject::RegisterMessageHandler(kRigidbodyClassID, kAnimatorMoveBuiltin, &RigidbodyAnimatorMove, kMessageParamRootMotion);
}

void Rigidbody::CleanupClass()
{
}

// Makes the actor in the main scene or in the inactive one, or moves it there by saving its state,
// releasing it and building a new one. Afterwards m_Actor may be another object or null, so
// pointers to the old actor must not be kept across this call.
void Rigidbody::Create(bool active)
{
    NxScene* scene = active ? GetDynamicsScene() : GetInactiveDynamicsScene();
    if (scene == nullptr)
        return;
    // An actor already in the wanted scene is kept as it is, so repeated calls cost little and do
    // not disturb joints or shapes.
    if (m_Actor != nullptr && &m_Actor->getScene() == scene)
        return;

    // Where slot 9 holds no manager (bodies made by scripts in tests) the default count stands.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    NxBodyDesc body;
    body.solverIterationCount = (NxU32)(manager != nullptr ? manager->GetSolverIterationCount() : (int)PhysicsManager::kDefaultSolverIterationCount);
    NxActorDesc desc;
    dynamic_array<Joint*> joints(kMemTempAlloc);
    if (m_Actor != nullptr)
    {
        // Moving between scenes: mass, velocities and flags go along.
        m_Actor->saveBodyToDesc(body);
        desc.globalPose = m_Actor->getGlobalPose();
        // The joints must be gathered before CleanupInternal, which releases them too but passes
        // no list and so would lose track of which to rebuild.
        ReleaseJointsOnActor(&joints);
        CleanupInternal(true);
    }
    else
    {
        // The descriptor is given no shapes, so mass and inertia are stated outright.
        // UpdateMassDistribution can derive better values once colliders have attached shapes.
        body.massSpaceInertia = Vector3f(1.0f, 1.0f, 1.0f);
        body.mass = UsableMass(m_Mass);
        // Unusable stored values fall back to the defaults: a drag of -1 or NaN becomes 0, and
        // such an angular drag becomes 0.05.
        body.linearDamping = std::isfinite(m_Drag) && m_Drag >= 0.0f ? m_Drag : 0.0f;
        body.angularDamping = std::isfinite(m_AngularDrag) && m_AngularDrag >= 0.0f ? m_AngularDrag : 0.05f;
        // The constraint bits have the same values as the kit's body flags, so they go in without
        // translation. GetConstraints and SetConstraints rely on the same match.
        body.flags = (NxU32)(m_Constraints & kAllConstraints);
        if (!m_UseGravity)
            body.flags |= NX_BF_DISABLE_GRAVITY;
        if (m_IsKinematic)
            body.flags |= NX_BF_KINEMATIC;
    }
    desc.body = &body;
    // The back pointer leads from the kit's actor to this component, so the actor must not outlive
    // it.
    desc.userData = this;
    m_Actor = scene->createActor(desc);
    if (m_Actor == nullptr)
        return;
    if (active)
    {
        Korva::GameObject* gameObject = GetGameObjectPtr();
        // A new actor starts without its contact report group, so the group is worked out again
        // from the messages the game object handles now. Without a game object the mask is 0.
        SupportedMessagesDidChange(gameObject != nullptr ? (int)gameObject->GetSupportedMessages() : 0);
        m_InMainScene = true;
    }
    else
    {
        m_InMainScene = false;
    }
    // Must follow the assignments to m_Actor and m_InMainScene, as it reads both to decide whether
    // the body is interpolated.
    UpdateInterpolationNode();
    // Joints of active game objects that held the old actor are built again: on the new one, or
    // holding to the world when this body's game object went inactive.
    for (size_t i = 0; i < joints.size(); ++i)
    {
        Korva::GameObject* jointObject = joints[i]->GetGameObjectPtr();
        if (jointObject != nullptr && jointObject->IsActive())
            joints[i]->Create();
    }
}

// Releases each joint in the actor's scene that touches this actor, including those owned by other
// bodies' game objects. When a list is passed, the owners are added to it so that Create can
// rebuild them.
void Rigidbody::ReleaseJointsOnActor(dynamic_array<Joint*>* released)
{
    if (m_Actor == nullptr)
        return;
    NxScene& scene = m_Actor->getScene();
    // Each release takes that one joint out of the scene's list.
    for (NxU32 i = scene.getNbJoints(); i-- > 0;)
    {
        NxJoint& kitJoint = *scene.getJoints()[i];
        Joint* owner = static_cast<Joint*>(kitJoint.userData);
        // Joints without an owning component are left alone, as there is no one to release them
        // through.
        if (owner == nullptr || !kitJoint.usesActor(*m_Actor))
            continue;
        owner->ReleaseJoint();
        if (released != nullptr)
            released->push_back(owner);
    }
}

// Takes the actor down in a fixed order: joints, then shapes, then the actor itself. With
// recreateColliders the former colliders are rebuilt afterwards, and passing this body lets them
// leave it out of their search.
void Rigidbody::CleanupInternal(bool recreateColliders)
{
    if (m_Actor != nullptr)
    {
        ReleaseJointsOnActor(nullptr);
        // The colliders whose shapes the actor carries give them up before the actor goes.
        dynamic_array<Collider*> colliders(kMemTempAlloc);
        // The list is copied first because Cleanup takes shapes off the actor, which would disturb
        // a walk over its own shape array. The copy also serves the rebuild after the actor is
        // gone.
        CollidersOnActor(colliders);
        for (size_t i = 0; i < colliders.size(); ++i)
            colliders[i]->Cleanup();
        m_Actor->getScene().releaseActor(*m_Actor);
        m_Actor = nullptr;
        m_InMainScene = false;
        // They find a body up the hierarchy other than this one, or become static.
        if (recreateColliders)
            for (size_t i = 0; i < colliders.size(); ++i)
                colliders[i]->RecreateCollider(this);
        KORVA_DELETE(m_InterpolationInfo, kMemPhysics);
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    // Runs even without an actor, and does nothing when the body is in no list.
    LeaveSortedBodies();
}

void Rigidbody::CollidersOnActor(dynamic_array<Collider*>& colliders) const
{
    if (m_Actor == nullptr)
        return;
    // A collider is listed once for each shape it has on the actor, and shapes without user data
    // are skipped.
    for (NxU32 i = 0; i < m_Actor->getNbShapes(); ++i)
        if (Collider* collider = static_cast<Collider*>(m_Actor->getShapes()[i]->userData))
            colliders.push_back(collider);
}

// Drops the pointer without releasing the actor or touching joints and colliders, unlike
// CleanupInternal. It therefore suits only an actor that someone else disposes of.
void Rigidbody::ForgetActor()
{
    m_Actor = nullptr;
    m_InMainScene = false;
    KORVA_DELETE(m_InterpolationInfo, kMemPhysics);
    LeaveSortedBodies();
}

// Brings the actor in line with the stored fields and the Transform. The order matters: the actor
// must exist before settings and pose are applied, and the body joins the depth lists last, once
// its scene is known.
void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The actor would take the least mass and no drag in their place without a word.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        CheckStoredFinite(*this, "m_Mass", m_Mass, 1.0f);
        CheckStoredFinite(*this, "m_Drag", m_Drag, 0.0f);
        CheckStoredFinite(*this, "m_AngularDrag", m_AngularDrag, 0.05f);
    }
    Super::AwakeFromLoad(mode);
    Korva::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    Create(active);
    if (m_Actor != nullptr)
    {
        // Create fills a first actor's descriptor from the stored fields, so a load from disk does
        // not push them again. In other modes the actor may be an old one whose fields have since
        // changed.
        if ((mode & kAwakeLoadedFromDisk) == 0)
            ApplyStoredSettings();
        UpdateInterpolationNode();
        // Comes after ApplyStoredSettings, because SetIsKinematic clears m_TransformDriven and
        // this call sets it again for kinematic bodies.
        if (active)
            FetchPoseFromTransform();
        if (!m_IsKinematic)
            m_TransformDriven = 0;
        if ((mode & kAwakeActivated) != 0)
            if (Transform* transform = TransformOf(*this))
            {
                // Every collider of the hierarchy attaches itself to the new actor.
                MessageData data;
                transform->BroadcastMessageAny(kForceRecreateCollider, data);
            }
    }
    UpdateSortedBody();
}

// Sends the stored fields through the public setters, so waking, mass distribution and collider
// rebuilds happen just as they do for a call from outside.
void Rigidbody::ApplyStoredSettings()
{
    SetIsKinematic(m_IsKinematic);
    SetMass(m_Mass);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    SetUseGravity(m_UseGravity);
    SetCollisionDetectionMode(m_CollisionDetection);
    SetConstraints(m_Constraints);
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    m_Mass = UsableMass(m_Mass);
}

void Rigidbody::Reset()
{
    Super::Reset();
    m_Mass = 1.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.05f;
    m_Constraints = 0;
    m_IsKinematic = false;
    m_UseGravity = true;
    m_CollisionDetection = 0;
    m_Interpolate = kNoInterpolation;
    if (m_Actor != nullptr)
    {
        // The fields were reset directly, so an existing actor still holds the old values until
        // they are pushed to it.
        ApplyStoredSettings();
        UpdateInterpolationNode();
    }
}

void Rigidbody::SupportedMessagesDidChange(int supportedMessages)
{
    if (m_Actor == nullptr)
        return;
    m_Actor->setGroup((NxActorGroup)PhysicsManager::GetContactReportGroup(supportedMessages));
}

void Rigidbody::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Switching off does not destroy the actor but moves it to the inactive scene, which keeps its
    // mass, velocities and flags for the next activation. When the game object is being destroyed
    // the move would be wasted.
    if (operation != kDeactivateForGameObjectDestroy)
        Create(false);
    LeaveSortedBodies();
}

// The manager is told only when the body really was in a list, so repeated calls raise no needless
// change.
void Rigidbody::LeaveSortedBodies()
{
    if (!m_SortedNode.IsInList())
        return;
    m_SortedNode.RemoveFromList();
    PhysicsManager::SortedBodiesChanged();
}

void Rigidbody::UpdateSortedBody()
{
    // Leaving first lets a body whose depth in the hierarchy has changed move to the right list
    // instead of staying in the old one.
    LeaveSortedBodies();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    Transform* transform = TransformOf(*this);
    m_SortedTransform = transform;
    // Only bodies with an actor in the main scene and a Transform are listed. The depth of that
    // Transform picks the list.
    if (manager != nullptr && m_Actor != nullptr && m_InMainScene && transform != nullptr)
        manager->AddBody(GetTransformDepth(*transform), m_SortedNode);
}

// Keeps one rule: interpolation info exists only while interpolation is on, a manager exists and
// the actor is in the main scene. It has to be called after a change to any of these, and calling
// it again is harmless.
void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Interpolate != kNoInterpolation && m_Actor != nullptr && m_InMainScene && manager != nullptr)
    {
        // An existing info stays in place, so the body is not listed twice and its interpolation
        // state is not thrown away.
        if (m_InterpolationInfo == nullptr)
        {
            m_InterpolationInfo = KORVA_NEW(RigidbodyInterpolationInfo, kMemPhysics)(this);
            manager->GetInterpolatedBodies().push_front(m_InterpolationInfo->node);
        }
    }
    else
    {
        KORVA_DELETE(m_InterpolationInfo, kMemPhysics);
    }
}

// Used when a dynamic body is placed somewhere at once, so that it is not drawn gliding from the
// old pose to the new one.
void Rigidbody::DisableInterpolationUntilNextStep()
{
    if (m_InterpolationInfo != nullptr)
        m_InterpolationInfo->disabled = 1;
}

// Derives centre of mass and inertia from the attached shapes for the stored mass. Once a centre,
// inertia tensor or tensor rotation has been set by hand it does nothing, which protects those
// values.
void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr || !m_AutomaticMassDistribution)
        return;
    bool anySolid = false;
    for (NxU32 i = 0; i < m_Actor->getNbShapes(); ++i)
    {
        const NxShape& shape = *m_Actor->getShapes()[i];
        const Object* owner = static_cast<const Object*>(shape.userData);
        const bool raycastOnly = owner != nullptr && owner->GetClassID() == kRaycastColliderClassID;
        // Triggers and raycast-only colliders do not count as solid. An actor with nothing but a
        // trigger goes to the fallback below.
        if ((shape.getFlags() & NX_TRIGGER_ENABLE) == 0 && !raycastOnly)
            anySolid = true;
    }
    // The first argument is a density and the second a total mass. Here the mass is given and the
    // density is 0, the reverse of SetDensity.
    if (anySolid && m_Actor->updateMassFromShapes(0.0f, UsableMass(m_Mass)))
        return;
    // With no solid shape, or when the kit cannot compute a distribution, the body gets its mass
    // with the centre at the actor's origin and unit inertia.
    m_Actor->setMass(UsableMass(m_Mass));
    m_Actor->setCMassOffsetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    m_Actor->setMassSpaceInertiaTensor(Vector3f(1.0f, 1.0f, 1.0f));
}

void Rigidbody::FetchPoseFromTransform()
{
    Transform* transform = TransformOf(*this);
    if (m_Actor == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const NxMat34 pose(rotation, position);
    m_Actor->setGlobalPose(pose);
    if (m_IsKinematic)
    {
        // A kinematic body also gets the pose as its move target, so that target and present pose
        // agree.
        m_Actor->moveGlobalPose(pose);
        m_TransformDriven = 1;
    }
}

// Carries a Transform change over to the actor, touching only the parts that changed. Dynamic
// bodies are placed at once and skip interpolation, while kinematic ones also get a move target
// and are marked as driven by the Transform.
void Rigidbody::TransformChanged(int changeMask)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // While the manager writes poses, an awake dynamic body hears only its own pose.
    if (!m_IsKinematic && manager != nullptr && !manager->IsTransformMessageEnabled() && !m_Actor->isSleeping())
        return;
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const bool byAnimatedPhysics = (changeMask & kChangedByAnimatedPhysics) != 0;
    const bool both = (changeMask & (kChangedPosition | kChangedRotation)) == (kChangedPosition | kChangedRotation);
    // A scale change takes the full pose even when neither position nor rotation is flagged. A
    // mask with only the position bit goes to the last branch and leaves the actor's orientation
    // alone.
    if (both || (changeMask & kChangedScale) != 0)
    {
        const NxMat34 pose(rotation, position);
        if (m_IsKinematic)
        {
            // A change from animated physics sets only the move target, so the body travels there
            // in the simulation instead of being placed there beforehand.
            if (!byAnimatedPhysics)
                m_Actor->setGlobalPose(pose);
            m_Actor->moveGlobalPose(pose);
            m_TransformDriven = 1;
        }
        else
        {
            m_Actor->setGlobalPose(pose);
            DisableInterpolationUntilNextStep();
        }
    }
    else if ((changeMask & kChangedRotation) != 0)
    {
        if (m_IsKinematic)
        {
            if (!byAnimatedPhysics)
                m_Actor->setGlobalOrientationQuat(rotation);
            m_Actor->moveGlobalOrientationQuat(rotation);
            m_TransformDriven = 1;
        }
        else
        {
            m_Actor->setGlobalOrientationQuat(rotation);
            DisableInterpolationUntilNextStep();
        }
    }
    else if ((changeMask & kChangedPosition) != 0)
    {
        if (m_IsKinematic)
        {
            if (!byAnimatedPhysics)
                m_Actor->setGlobalPosition(position);
            m_Actor->moveGlobalPosition(position);
            m_TransformDriven = 1;
        }
        else
        {
            m_Actor->setGlobalPosition(position);
            DisableInterpolationUntilNextStep();
        }
    }
}

float Rigidbody::GetMass() const
{
    // The actor's value wins over the stored one while an actor exists. The getters for drag,
    // gravity, the kinematic flag and constraints work the same way.
    return m_Actor != nullptr ? m_Actor->getMass() : m_Mass;
}

void Rigidbody::SetMass(float mass)
{
    // Refused before the field is written, so the previous mass stays both in the field and on the
    // actor.
    if (!std::isfinite(mass))
    {
        ErrorStringObject("Rigidbody mass must be finite.", this);
        return;
    }
    m_Mass = mass;
    if (m_Actor == nullptr)
        return;
    // Inertia depends on mass, so automatic distribution recomputes both. With a distribution set
    // by hand only the mass changes.
    if (m_AutomaticMassDistribution)
        UpdateMassDistribution();
    else
        m_Actor->setMass(mass);
}

float Rigidbody::GetDrag() const
{
    return m_Actor != nullptr ? m_Actor->getLinearDamping() : m_Drag;
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

float Rigidbody::GetAngularDrag() const
{
    return m_Actor != nullptr ? m_Actor->getAngularDamping() : m_AngularDrag;
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

bool Rigidbody::GetUseGravity() const
{
    return m_Actor != nullptr ? !m_Actor->readBodyFlag(NX_BF_DISABLE_GRAVITY) : m_UseGravity;
}

void Rigidbody::SetUseGravity(bool use)
{
    if (m_Actor != nullptr)
    {
        if (use)
        {
            m_Actor->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
            // A resting body would not start to fall just because gravity returned, so it is
            // woken. Turning gravity off needs no wake.
            m_Actor->wakeUp(kBodyWakeCounter);
        }
        else
        {
            m_Actor->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
        }
    }
    m_UseGravity = use;
}

bool Rigidbody::GetIsKinematic() const
{
    return m_Actor != nullptr ? m_Actor->readBodyFlag(NX_BF_KINEMATIC) : m_IsKinematic;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    if (m_Actor != nullptr)
    {
        if (kinematic)
            m_Actor->raiseBodyFlag(NX_BF_KINEMATIC);
        else
            m_Actor->clearBodyFlag(NX_BF_KINEMATIC);
    }
    m_IsKinematic = kinematic;
    UpdateInterpolationNode();
    // The mark belongs to the previous mode. The next Transform change sets it again if the body
    // is kinematic.
    m_TransformDriven = 0;
}

int Rigidbody::GetConstraints() const
{
    if (m_Actor == nullptr)
        return m_Constraints;
    int constraints = 0;
    // Doubling the bit visits each axis flag from position X to rotation Z, which requires these
    // flags to be consecutive bits.
    for (int bit = kFreezePositionX; bit <= kFreezeRotationZ; bit <<= 1)
        if (m_Actor->readBodyFlag((NxBodyFlag)bit))
            constraints |= bit;
    return constraints;
}

void Rigidbody::SetConstraints(int constraints)
{
    const int wanted = constraints & kAllConstraints;
    if (m_Actor != nullptr)
    {
        // Releasing an axis lets a resting body move again; adding one does not need it awake.
        if ((m_Constraints & ~wanted) != 0)
            m_Actor->wakeUp(kBodyWakeCounter);
        for (int bit = kFreezePositionX; bit <= kFreezeRotationZ; bit <<= 1)
            m_Actor->clearBodyFlag((NxBodyFlag)bit);
        for (int bit = kFreezePositionX; bit <= kFreezeRotationZ; bit <<= 1)
            if (wanted & bit)
                m_Actor->raiseBodyFlag((NxBodyFlag)bit);
    }
    m_Constraints = wanted;
}

bool Rigidbody::GetFreezeRotation() const
{
    // True only when all the rotation axes are frozen; a single frozen axis does not count.
    return (GetConstraints() & kFreezeRotation) == kFreezeRotation;
}

void Rigidbody::SetFreezeRotation(bool freeze)
{
    const int current = GetConstraints();
    // Only the rotation bits change, so frozen position axes survive. Unfreezing clears every
    // rotation axis, even one that was frozen on its own.
    SetConstraints(freeze ? (current | kFreezeRotation) : (current & ~kFreezeRotation));
}

void Rigidbody::SetInterpolation(int interpolation)
{
    m_Interpolate = (uint8_t)interpolation;
    UpdateInterpolationNode();
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    // The colliders build their continuous-collision data anew for the mode.
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    // Collected before the loop, because ReCreate may replace shapes on the actor while the list
    // is being walked.
    CollidersOnActor(colliders);
    for (size_t i = 0; i < colliders.size(); ++i)
        colliders[i]->ReCreate();
}

// Velocity has no stored field: without an actor it reads as zero and a set value is dropped. The
// limits, sleep thresholds and solver count below behave alike.
Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getLinearVelocity() : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(velocity);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getAngularVelocity() : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(velocity);
}

float Rigidbody::GetMaxAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getMaxAngularVelocity() : 0.0f;
}

void Rigidbody::SetMaxAngularVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setMaxAngularVelocity(velocity);
}

int Rigidbody::GetSolverIterationCount() const
{
    return m_Actor != nullptr ? (int)m_Actor->getSolverIterationCount() : 0;
}

void Rigidbody::SetSolverIterationCount(int count)
{
    // At least one iteration is kept: 0 and -3 both become 1, and the clamp also stops a negative
    // count from turning into a huge unsigned one.
    if (m_Actor != nullptr)
        m_Actor->setSolverIterationCount((NxU32)std::max(count, 1));
}

float Rigidbody::GetSleepVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getSleepLinearVelocity() : 0.0f;
}

void Rigidbody::SetSleepVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setSleepLinearVelocity(velocity);
}

float Rigidbody::GetSleepAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getSleepAngularVelocity() : 0.0f;
}

void Rigidbody::SetSleepAngularVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setSleepAngularVelocity(velocity);
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? m_Actor->getCMassLocalPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    // From here on UpdateMassDistribution returns early, so a later SetMass or a change of shapes
    // does not overwrite this centre.
    m_AutomaticMassDistribution = false;
    if (m_Actor != nullptr)
        m_Actor->setCMassOffsetLocalPosition(center);
}

Vector3f Rigidbody::GetWorldCenterOfMass() const
{
    return m_Actor != nullptr ? m_Actor->getCMassGlobalPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor != nullptr ? m_Actor->getMassSpaceInertiaTensor() : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetInertiaTensor(const Vector3f& inertia)
{
    m_AutomaticMassDistribution = false;
    // Written as a negated "all greater" test so that NaN is refused too, since every comparison
    // with NaN is false.
    if (!(inertia.x > kMinimumInertia && inertia.y > kMinimumInertia && inertia.z > kMinimumInertia))
    {
        ErrorStringObject("Inertia tensor must be larger then zero in all coordinates.", this);
        return;
    }
    if (m_Actor != nullptr)
        m_Actor->setMassSpaceInertiaTensor(inertia);
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    if (m_Actor == nullptr)
        return Quaternionf::identity;
    Quaternionf rotation;
    // The kit holds this orientation as a matrix, so it is converted here and converted back in
    // SetInertiaTensorRotation.
    MatrixToQuaternion(m_Actor->getCMassLocalOrientation(), rotation);
    return rotation;
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_AutomaticMassDistribution = false;
    if (m_Actor == nullptr)
        return;
    Matrix3x3f matrix;
    QuaternionToMatrix(rotation, matrix);
    m_Actor->setCMassOffsetLocalOrientation(matrix);
}

void Rigidbody::SetDensity(float density)
{
    // The total mass of 0 leaves the mass to follow from density and shapes. m_Mass is not
    // updated, but GetMass reads the actor and so reports the new value.
    if (m_Actor != nullptr)
        m_Actor->updateMassFromShapes(density, 0.0f);
}

bool Rigidbody::GetDetectCollisions() const
{
    // Without an actor the answer is the default, true. The kit's flag says "disabled", hence the
    // negation here and the clear on enabling below.
    return m_Actor == nullptr || !m_Actor->readActorFlag(NX_AF_DISABLE_COLLISION);
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (m_Actor == nullptr)
        return;
    if (detect)
        m_Actor->clearActorFlag(NX_AF_DISABLE_COLLISION);
    else
        m_Actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
}

bool Rigidbody::GetUseConeFriction() const
{
    return m_Actor == nullptr || !m_Actor->readActorFlag(NX_AF_FORCE_CONE_FRICTION);
}

void Rigidbody::SetUseConeFriction(bool use)
{
    if (m_Actor == nullptr)
        return;
    if (use)
        m_Actor->clearActorFlag(NX_AF_FORCE_CONE_FRICTION);
    else
        m_Actor->raiseActorFlag(NX_AF_FORCE_CONE_FRICTION);
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? m_Actor->getGlobalPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    // For a kinematic body the move target is set along with the position, so an earlier target
    // does not pull it away again. Clearing m_TransformDriven records that this pose did not come
    // from the Transform.
    if (m_IsKinematic)
    {
        m_Actor->setGlobalPosition(position);
        m_Actor->moveGlobalPosition(position);
        m_TransformDriven = 0;
        return;
    }
    DisableInterpolationUntilNextStep();
    m_Actor->setGlobalPosition(position);
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? m_Actor->getGlobalOrientationQuat() : Quaternionf::identity;
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    // Follows the same pattern as SetPosition, for the orientation alone.
    if (m_IsKinematic)
    {
        m_Actor->setGlobalOrientationQuat(rotation);
        m_Actor->moveGlobalOrientationQuat(rotation);
        m_TransformDriven = 0;
        return;
    }
    DisableInterpolationUntilNextStep();
    m_Actor->setGlobalOrientationQuat(rotation);
}

bool Rigidbody::IsSleeping() const
{
    // A body without an actor counts as awake.
    return m_Actor != nullptr && m_Actor->isSleeping();
}

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr)
        m_Actor->putToSleep();
}

void Rigidbody::WakeUp()
{
    if (m_Actor != nullptr)
        m_Actor->wakeUp(kBodyWakeCounter);
}

IMPLEMENT_CLASS(Rigidbody)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

IMPLEMENT_REGISTER_CLASS(Rigidbody, &Rigidbody::InitializeClass, nullptr, &Rigidbody::CleanupClass)
