// Collider: where its shape lives (the nearest active body up the hierarchy, else a static actor
// of its own), building and releasing it, following the Transform, layer, activation and the
// attached body, the material, trigger and enabled switches, and the bounds, closest-point and
// raycast answers every collider class shares.
#include "Runtime/Dynamics/Collider.h"

#include <cmath>
#include <limits>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxCCDSkeleton.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxShape.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"

// Three markers cover shapes on a static actor of their own and one covers creation under a body,
// so the two kinds of cost show up apart in the profiler.
ProfilerInformation gStaticColliderCreate("Static Collider.Create (Expensive delayed cost)", kProfilerPhysics, true);
ProfilerInformation gStaticColliderMove("Static Collider.Move (Expensive delayed cost)", kProfilerPhysics, true);
ProfilerInformation gStaticColliderModify("Static Collider.Modify (Expensive delayed cost)", kProfilerPhysics, true);
ProfilerInformation gDynamicColliderCreate("Dynamic Collider.Create", kProfilerRender);

namespace
{
// A sleeping body whose shape changed reacts at once for this long.
const float kShapeChangeWakeCounter = 0.4f;
// Logged both for a descriptor the kit calls invalid and for a static collider whose Transform is
// not finite.
const char* const kIllegalParameters = "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
const char* const kCouldNotCreateActor = "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";

// The message carries the change mask as an integer, which is why the handler is registered with
// kMessageParamInt.
void ColliderTransformChanged(void* receiver, int, MessageData& data)
{
    Korva::MessageReceiver<Collider>(receiver).TransformChanged((int)data.data);
}

void ColliderLayerChanged(void* receiver, int, MessageData&)
{
    Collider& collider = Korva::MessageReceiver<Collider>(receiver);
    // Without a shape there is nothing to update: FinalizeCreate reads the layer when it builds
    // one.
    if (collider.GetShape() != nullptr && collider.GetGameObjectPtr() != nullptr)
        collider.GetShape()->setGroup((NxCollisionGroup)collider.GetGameObjectPtr()->GetLayer());
}

void ColliderForceRecreate(void* receiver, int, MessageData&)
{
    Korva::MessageReceiver<Collider>(receiver).CreateWithoutIgnoreAttach();
}

// The kit's rigid transform from a matrix's rotation and translation.
NxMat34 KitPose(const Matrix4x4f& matrix)
{
    // The 3 × 3 part is copied as it is, so a scale in the matrix would end up in the kit's
    // rotation. The relative poses passed in are built from matrices without scale.
    NxMat34 pose;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            pose.M.Get(row, column) = matrix.Get(row, column);
    pose.t = matrix.GetPosition();
    return pose;
}

bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Looks at the three rows KitPose reads, translation column included; the last row plays no part
// in the kit's pose.
bool IsFinitePose(const Matrix4x4f& matrix)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            if (!std::isfinite(matrix.Get(row, column)))
                return false;
    return true;
}

}

// No shape is made here. Until AwakeFromLoad or another path reaches Create, m_Shape is null, and
// the methods below have to cope with that.
Collider::Collider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Shape(nullptr)
    , m_IsTrigger(false)
    , m_Enabled(true)
{
}

Collider::~Collider()
{
    // The qualified call runs this class's own version: by the time a base destructor runs, the
    // derived part of the object is gone.
    Collider::Cleanup();
}

void Collider::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kColliderClassID, kTransformChanged, &ColliderTransformChanged, kMessageParamInt);
    Korva::GameObject::RegisterMessageHandler(kColliderClassID, kLayerChanged, &ColliderLayerChanged, kMessageParamNone);
    Korva::GameObject::RegisterMessageHandler(kColliderClassID, kForceRecreateCollider, &ColliderForceRecreate, kMessageParamNone);
}

void Collider::CleanupClass()
{
}

Transform* Collider::GetTransformPtr() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

// The gate for building a shape: the collider needs a game object, an active one, and its own
// switch on.
bool Collider::IsActiveAndEnabled() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && m_Enabled;
}

Vector3f Collider::GetWorldScale() const
{
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
}

// Called after the shape has its new size. It wakes the actor, updates the mass only when the
// stored size changed, and remakes the skeleton last. For a change of scale, FollowTransformChange
// updates the mass itself once ScaleChanged is done.
void Collider::ShapeResized(bool storedSizeChanged)
{
    if (m_Shape == nullptr)
        return;
    // An actor without userData belongs to no Rigidbody, so this is a static shape. The marker is
    // opened and closed at once, to record that the change happened.
    if (m_Shape->getActor().userData == nullptr)
    {
        PROFILER_BEGIN(gStaticColliderModify, this);
        PROFILER_END;
    }
    m_Shape->getActor().wakeUp(kShapeChangeWakeCounter);
    if (storedSizeChanged)
        RigidbodyMassDistributionChanged();
    UpdateCCDSkeleton();
}

Vector3f Collider::WorldPointOf(const Vector3f& local) const
{
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->TransformPoint(local) : local;
}

void Collider::CenterChanged()
{
    // The centre bit makes FollowTransformChange update the mass even when the collider sits on
    // the body's own object, where a change of position or rotation alone would not.
    if (m_Shape != nullptr)
        TransformChanged(kChangedPosition | kChangedRotation | kColliderCenterChanged);
}

// Describes the points and triangles to the kit without copying them here, each triangle being
// three 32-bit indices, 12 bytes. The caller receives the skeleton and must see it released; null
// comes back when there is no SDK.
NxCCDSkeleton* Collider::MakeCCDSkeleton(const Vector3f* points, uint32_t pointCount, const uint32_t* triangles, uint32_t triangleCount)
{
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    if (sdk == nullptr)
        return nullptr;
    NxSimpleTriangleMesh mesh;
    mesh.numVertices = pointCount;
    mesh.numTriangles = triangleCount;
    mesh.pointStrideBytes = (NxU32)sizeof(Vector3f);
    mesh.triangleStrideBytes = 3 * (NxU32)sizeof(uint32_t);
    mesh.points = points;
    mesh.triangles = triangles;
    mesh.flags = 0;
    return sdk->createCCDSkeleton(mesh);
}

void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading can also leave a collider switched off, so a shape from before has to go.
    if (!IsActiveAndEnabled())
    {
        Cleanup();
        return;
    }
    if (m_Shape != nullptr)
    {
        // Loading writes the fields without going through the setters, so an existing shape is
        // given the material and trigger state again. The test avoids the error SetMaterial logs
        // for classes without a material.
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    if (m_Shape == nullptr)
        Create(nullptr);
}

void Collider::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup();
}

void Collider::SupportedMessagesDidChange(int supportedMessages)
{
    Super::SupportedMessagesDidChange(supportedMessages);
    // A body's actor takes its group from the body.
    if (m_Shape == nullptr || m_Shape->getActor().userData != nullptr)
        return;
    // The group follows from the messages the game object handles. FinalizeCreate calls this for a
    // new static actor, so the group is right from the start and not only after a later change.
    m_Shape->getActor().setGroup((NxActorGroup)PhysicsManager::GetContactReportGroup(supportedMessages));
}

// Rests on a rule used all over this class: an actor's userData holds its Rigidbody, and null
// means a static actor made for this one collider. Without a shape the answer is null too.
Rigidbody* Collider::GetRigidbody() const
{
    return m_Shape != nullptr ? static_cast<Rigidbody*>(m_Shape->getActor().userData) : nullptr;
}

// Walks up from the collider's own Transform and takes the first body that is active and not the
// ignored one. If the collider's object and its parent both carry a body, the own one wins; with
// that one ignored, the parent's is found.
Rigidbody* Collider::FindNewAttachedRigidbody(const Rigidbody* ignoreRigidbody)
{
    // The body's own enabled state plays no part: a body has none.
    for (Transform* transform = GetTransformPtr(); transform != nullptr; transform = transform->GetParent())
    {
        Korva::GameObject* gameObject = transform->GetGameObjectPtr();
        // A Transform without a game object is stepped over and does not end the search.
        if (gameObject == nullptr)
            continue;
        Rigidbody* body = static_cast<Rigidbody*>(gameObject->QueryComponentImplementation(kRigidbodyClassID));
        if (body != nullptr && gameObject->IsActive() && body != ignoreRigidbody)
            return body;
    }
    return nullptr;
}

// Completes a descriptor whose shape data is already filled in and turns it into a shape, on the
// nearest body's actor or on a new static one. On failure m_Shape is not set, and a skeleton made
// here is released.
void Collider::FinalizeCreate(NxShapeDesc& desc, bool setMaterial, const Rigidbody* ignoreRigidbody)
{
    NxScene* scene = GetDynamicsScene();
    Korva::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = GetTransformPtr();
    if (scene == nullptr || gameObject == nullptr || transform == nullptr)
        return;

    // The same rule SetIsTrigger applies to a live shape: a trigger is hidden from raycasts only
    // when the manager says they do not hit triggers.
    if (m_IsTrigger)
    {
        desc.shapeFlags |= NX_TRIGGER_ENABLE;
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        if (manager != nullptr && !manager->GetRaycastsHitTriggers())
            desc.shapeFlags |= NX_SF_DISABLE_RAYCASTING;
    }
    Rigidbody* body = FindNewAttachedRigidbody(ignoreRigidbody);
    // On the shape, userData points to the collider; on the actor, it points to the Rigidbody. The
    // two must not be mixed up.
    desc.userData = this;
    if (setMaterial)
        desc.materialIndex = (NxMaterialIndex)GetMaterialIndex();
    desc.group = (NxCollisionGroup)gameObject->GetLayer();
    if (!desc.isValid())
    {
        ErrorStringObject(kIllegalParameters, this);
        return;
    }

    if (body != nullptr)
    {
        PROFILER_AUTO(gDynamicColliderCreate, this);
        // Any mode but 0 asks for a skeleton, and mode 2 adds the flag for moving bodies against
        // each other. The base CreateCCDSkeleton returns null, so a class without its own gets a
        // shape with no skeleton.
        if (body->GetCollisionDetectionMode() != 0)
        {
            if (body->GetCollisionDetectionMode() == 2)
                desc.shapeFlags |= NX_SF_DYNAMIC_DYNAMIC_CCD;
            desc.ccdSkeleton = CreateCCDSkeleton(0.5f);
        }
        // The body may not have its actor yet, so it is asked to create it before GetActor is
        // read.
        body->Create(true);
        NxActor* actor = body->GetActor();
        Transform* bodyTransform = body->GetGameObjectPtr() != nullptr ? body->GetGameObjectPtr()->GetComponentT<Transform>() : nullptr;
        if (actor == nullptr || bodyTransform == nullptr)
        {
            ErrorStringObject(kCouldNotCreateActor, this);
            // No shape has taken the skeleton over at this point, so nobody else would release it.
            if (desc.ccdSkeleton != nullptr)
                GetDynamicsSDK()->releaseCCDSkeleton(*desc.ccdSkeleton);
            return;
        }
        Matrix4x4f relative;
        // A relative pose that is not finite leaves m_Shape alone; the error was already logged by
        // RelativeToBody.
        if (GetRelativeToParentPositionAndRotation(*transform, *bodyTransform, relative))
        {
            desc.localPose = KitPose(relative);
            m_Shape = actor->createShape(desc);
        }
        // Covers both a refused pose and a createShape that returned null: in either case the
        // skeleton has no shape to belong to.
        if (m_Shape == nullptr && desc.ccdSkeleton != nullptr)
            GetDynamicsSDK()->releaseCCDSkeleton(*desc.ccdSkeleton);
        // The body keeps its mass while its centre of mass and inertia follow the shapes.
        if (!m_IsTrigger && GetClassID() != kRaycastColliderClassID)
            actor->updateMassFromShapes(0.0f, body->GetMass());
        return;
    }

    PROFILER_AUTO(gStaticColliderCreate, this);
    // A static shape is placed from its Transform; one that is not finite would reach the broad
    // phase.
    const Quaternionf rotation = transform->GetRotation();
    if (!IsFiniteVector(transform->GetPosition()) || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) || !std::isfinite(rotation.z) || !std::isfinite(rotation.w))
    {
        ErrorStringObject(kIllegalParameters, this);
        return;
    }
    // The static actor is placed by FetchPoseFromTransform, centre and all: a centre the
    // descriptor carried for the validity test would move the shape a second time.
    desc.localPose = NxMat34();
    NxActorDesc actorDesc;
    // The static actor gets exactly this one shape, which is why the first entry of getShapes is
    // the collider's and why Cleanup may release the whole actor.
    actorDesc.shapes.push_back(&desc);
    NxActor* actor = scene->createActor(actorDesc);
    if (actor == nullptr)
    {
        ErrorStringObject(kCouldNotCreateActor, this);
        return;
    }
    // Has to be set before the two calls that follow, as both return early while m_Shape is null.
    m_Shape = actor->getShapes()[0];
    FetchPoseFromTransform();
    SupportedMessagesDidChange((int)gameObject->GetSupportedMessages());
}

// Removes the shape and whatever exists only for its sake: the static actor, or just the shape
// when the actor belongs to a body, and then the skeleton. It can be called repeatedly, since it
// does nothing without a shape.
void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    NxShape* shape = m_Shape;
    m_Shape = nullptr;
    // Skeleton and actor are read while the shape still exists; afterwards there is nothing left
    // to ask.
    NxCCDSkeleton* skeleton = shape->getCCDSkeleton();
    NxActor& actor = shape->getActor();
    // The body's mass properties are not recomputed here: whoever removes the shape for good
    // (disabling, a new body) rebuilds them.
    if (actor.userData != nullptr)
        actor.releaseShape(*shape);
    else
        actor.getScene().releaseActor(actor);
    // Released last, when no shape refers to it any more.
    if (skeleton != nullptr && GetDynamicsSDK() != nullptr)
        GetDynamicsSDK()->releaseCCDSkeleton(*skeleton);
}

// Replaces an existing shape only, searching for the body afresh. A collider without a shape stays
// without one, unlike with CreateWithoutIgnoreAttach.
void Collider::ReCreate()
{
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

// Lets the caller name a body that must not be picked again, so the collider attaches to the next
// one up or becomes static.
void Collider::RecreateCollider(const Rigidbody* ignoreRigidbody)
{
    if (IsActiveAndEnabled())
        Create(ignoreRigidbody);
}

void Collider::CreateWithoutIgnoreAttach()
{
    if (IsActiveAndEnabled())
        Create(nullptr);
}

// Returns null when the collider is inactive or disabled, or when creation failed, so the result
// has to be tested.
NxShape* Collider::CreateShapeIfNeeded()
{
    if (m_Shape == nullptr && IsActiveAndEnabled())
        Create(nullptr);
    return m_Shape;
}

void Collider::RigidbodyMassDistributionChanged()
{
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

void Collider::UpdateCCDSkeleton()
{
    Rigidbody* body = GetRigidbody();
    // Skeletons are kept only under a body whose mode asks for them. A body found here also proves
    // that m_Shape is not null, since GetRigidbody reads it from the shape.
    if (body == nullptr || body->GetCollisionDetectionMode() == 0)
        return;
    NxCCDSkeleton* old = m_Shape->getCCDSkeleton();
    // The new skeleton is put in place before the old one is released, so the shape never refers
    // to a released skeleton.
    m_Shape->setCCDSkeleton(CreateCCDSkeleton(0.5f));
    if (old != nullptr)
        GetDynamicsSDK()->releaseCCDSkeleton(*old);
}

NxCCDSkeleton* Collider::CreateCCDSkeleton(float)
{
    return nullptr;
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Stored before IsActiveAndEnabled is asked below, as that reads the field. On an inactive
    // object the switch is only remembered and no shape is built.
    m_Enabled = enabled;
    Cleanup();
    if (m_Shape == nullptr && enabled && IsActiveAndEnabled())
        Create(nullptr);
}

// Without a shape the value is only stored, and FinalizeCreate applies it later.
void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager, raycasts count as hitting triggers. The raycast flag is therefore set
    // only for a trigger with a manager that says no; turning the trigger off clears it again.
    const bool raycastsHitTriggers = manager == nullptr || manager->GetRaycastsHitTriggers();
    m_Shape->setFlag(NX_TRIGGER_ENABLE, trigger);
    m_Shape->setFlag(NX_SF_DISABLE_RAYCASTING, trigger && !raycastsHitTriggers);
    // Triggers add no mass.
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
        ErrorStringObject(std::string("Setting the Material property is not supported for Colliders of type ") + GetClassName() + ".", this);
    m_Material = material;
    if (m_Shape != nullptr)
        m_Shape->setMaterial((NxMaterialIndex)GetMaterialIndex());
}

int Collider::GetMaterialIndex() const
{
    // A material without a kit material (no scene yet) stands for the default one.
    PhysicMaterial* material = m_Material;
    // Index 0 is the default material: a null material or an index of 0 or less gives 0, while an
    // index of 3 is passed on as 3.
    return material != nullptr && material->GetMaterialIndex() > 0 ? material->GetMaterialIndex() : 0;
}

// Only a change of parent can alter which body is nearest, so other changes return at once. The
// shape is rebuilt just when the search gives a different body, or none where there was one.
// Moving the shape is the work of FollowTransformChange.
void Collider::TransformChanged(int changeMask)
{
    if (m_Shape == nullptr || (changeMask & kChangedParent) == 0)
        return;
    if (FindNewAttachedRigidbody(nullptr) != GetRigidbody())
        ReCreate();
}

// Moves the shape first, by its local pose under a body or its global pose when static, then
// applies a new scale, and updates the body's mass last.
void Collider::FollowTransformChange(int changeMask)
{
    if (m_Shape == nullptr)
        return;
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    Rigidbody* body = GetRigidbody();
    if (body != nullptr)
        ApplyRelativePose(*transform, *body);
    else
    {
        PROFILER_AUTO(gStaticColliderMove, this);
        FetchPoseFromTransform();
    }
    // The shape takes its new size before the body's mass and inertia are taken from it: a
    // scaled box otherwise kept the inertia of its size before.
    if ((changeMask & kChangedScale) != 0)
        ScaleChanged();
    // On the body's own object a plain move shifts body and shape together and the mass stays as
    // it is, so only a new scale or centre counts. On a child object any change moves the shape
    // within the body, and the mass is always updated.
    if (body != nullptr && (body->GetGameObjectPtr() != GetGameObjectPtr() || (changeMask & ((int)kChangedScale | kColliderCenterChanged)) != 0))
        RigidbodyMassDistributionChanged();
}

// Returns false and leaves the shape's old local pose in place when the body has no Transform or
// the new pose is not finite.
bool Collider::ApplyRelativePose(Transform& transform, Rigidbody& body)
{
    Transform* bodyTransform = body.GetGameObjectPtr() != nullptr ? body.GetGameObjectPtr()->GetComponentT<Transform>() : nullptr;
    Matrix4x4f relative;
    if (bodyTransform == nullptr || !GetRelativeToParentPositionAndRotation(transform, *bodyTransform, relative))
        return false;
    m_Shape->setLocalPose(KitPose(relative));
    return true;
}

// Moves the actor rather than the shape, so a local pose the shape has within it is kept. The
// matrix should hold rotation and position only, as a quaternion cannot carry scale.
void Collider::MoveStaticActorTo(const Matrix4x4f& pose)
{
    if (m_Shape == nullptr)
        return;
    Quaternionf rotation;
    MatrixToQuaternion(pose, rotation);
    m_Shape->getActor().setGlobalPosition(pose.GetPosition());
    m_Shape->getActor().setGlobalOrientationQuat(rotation);
}

void Collider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(Vector3f(0.0f, 0.0f, 0.0f));
}

void Collider::FetchPoseFromTransformUtility(const Vector3f& center)
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    // The centre goes through the full Transform, scale included: a centre of (1, 0, 0) under a
    // scale of 2, unrotated at the origin, puts the shape at x = 2.
    m_Shape->setGlobalPose(NxMat34(transform->GetRotation(), transform->TransformPoint(center)));
}

bool Collider::RelativeToBody(Transform& rigidbodyTransform, const Matrix4x4f& worldPose, Matrix4x4f& matrix)
{
    // The body's scale never enters the pose.
    const Matrix4x4f worldToBody = rigidbodyTransform.GetWorldToLocalMatrixNoScale();
    // For an unrotated body at (0, 5, 0) with a scale of 2 and a collider at world (1, 5, 0), the
    // result is (1, 0, 0) and not 0.5, since the kit's actor knows no scale.
    MultiplyMatrices4x4(&worldToBody, &worldPose, &matrix);
    if (IsFinitePose(matrix))
        return true;
    ErrorString("Invalid parameter because it was infinity or nan.");
    return false;
}

bool Collider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& rigidbodyTransform, Matrix4x4f& matrix)
{
    // On the body's own object the pose is the identity by definition, which spares the matrix
    // product and its rounding.
    if (&transform == &rigidbodyTransform)
    {
        matrix.SetIdentity();
        return true;
    }
    Matrix4x4f worldPose;
    worldPose.SetTR(transform.GetPosition(), transform.GetRotation());
    return RelativeToBody(rigidbodyTransform, worldPose, matrix);
}

// Has no shortcut for the body's own object: even there the centre can move the shape away from
// the actor's origin.
bool Collider::GetRelativeToParentPositionAndRotationUtility(Transform& transform, Transform& rigidbodyTransform, const Vector3f& center, Matrix4x4f& matrix)
{
    Matrix4x4f worldPose;
    worldPose.SetTR(transform.TransformPoint(center), transform.GetRotation());
    return RelativeToBody(rigidbodyTransform, worldPose, matrix);
}

// Without a shape the answer is an empty box at the Transform's position. Otherwise the kit's
// corners become centre and half size: (0, 0, 0) to (2, 4, 6) gives the centre (1, 2, 3) and the
// extents (1, 2, 3).
AABB Collider::GetBounds()
{
    if (m_Shape == nullptr)
    {
        Transform* transform = GetTransformPtr();
        return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    }
    const NxBounds3 bounds = m_Shape->getWorldBounds();
    return AABB((bounds.min + bounds.max) * 0.5f, (bounds.max - bounds.min) * 0.5f);
}

void Collider::ClosestPointOnBounds(const Vector3f& position, Vector3f& outPosition, float& outSqrDistance)
{
    outSqrDistance = std::numeric_limits<float>::infinity();
    if (m_Shape != nullptr)
    {
        // Measured against the world-aligned box, not the shape itself, so for a sphere or a
        // turned box the point can lie off the surface.
        CalculateClosestPoint(position, GetBounds(), outPosition, outSqrDistance);
        return;
    }
    Transform* transform = GetTransformPtr();
    outPosition = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    // Without a shape the Transform's position stands in for the box; 3 away in x and 4 in y gives
    // a squared distance of 25.
    outSqrDistance = SqrMagnitude(outPosition - position);
}

bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit)
{
    if (m_Shape == nullptr)
        return false;
    // An unlimited ray is given to the kit as the largest finite float instead of infinity.
    if (maxDistance == std::numeric_limits<float>::infinity())
        maxDistance = std::numeric_limits<float>::max();
    NxRay kitRay;
    kitRay.orig = ray.GetOrigin();
    kitRay.dir = ray.GetDirection();
    NxRaycastHit kitHit;
    if (!m_Shape->raycast(kitRay, maxDistance, 0xFFFFFFFFu, kitHit, false))
        return false;
    // The hit is written only on success, so after false the caller's RaycastHit is as it was.
    NxToRaycastHit(kitHit, hit);
    hit.collider = this;
    return true;
}

IMPLEMENT_ABSTRACT_CLASS(Collider)
IMPLEMENT_OBJECT_SERIALIZE(Collider)

IMPLEMENT_REGISTER_CLASS(Collider, &Collider::InitializeClass, nullptr, &Collider::CleanupClass)
