// CharacterController: the process's controller manager and hit report, the kit controller's
// life with the component, its sizes through the Transform's scale, moves with their hit
// dispatch, the simple move under gravity, root motion, and following the Transform.
#include "Runtime/Dynamics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxController.h"
#include "External/PhysicsKit/NxShape.h"
#include "External/PhysicsKit/NxUserAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/ObjectBounds.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bindings/Physics/ControllerColliderHitBindings.h"

namespace
{
// Drives an upright capsule through the physics kit's controller, one kit controller per live
// component. A component keeps its stored sizes unscaled; Create and ResizeController turn them
// into kit sizes through the Transform's scale. SimpleMove and root motion both add gravity to the
// vertical speed and end in Move, which sweeps the capsule, sends the recorded hits, then updates
// flags and velocity and writes the Transform. The kit controller pointer can go null at a disable
// or a manager clean-up, so code that has run handlers tests it again. CreateControllerManager has
// to run before Create can make anything.
const float kMinimumExtent = 0.00001f;
const float kPi = 3.1415927f;

// The controller manager's allocations go straight to the C library.
class ControllerManagerAllocator : public NxUserAllocator
{
public:
    void* malloc(size_t size) override { return std::malloc(size); }
    void* mallocDEBUG(size_t size, const char*, int) override { return std::malloc(size); }
    void* realloc(void* memory, size_t size) override { return std::realloc(memory, size); }
    void free(void* memory) override { std::free(memory); }
};

// The allocator is held beside the manager because the manager allocates through it for its whole
// life, so it is deleted after the manager's release.
struct ControllerManagerRecord
{
    NxControllerManager* manager;
    ControllerManagerAllocator* allocator;
};

// Records the shapes a move touches, for the move's dispatch afterwards, when someone listens.
class ControllerHitReport : public NxUserControllerHitReport
{
public:
    // Called by the kit in the middle of a sweep, so it only notes the hit; sending the message
    // here would let a handler change or release the controller while the kit is still using it.
    // When no component on the controller's object handles the message, nothing is stored.
    NxControllerAction onShapeHit(const NxControllerShapeHit& hit) override
    {
        CharacterController* controller = static_cast<CharacterController*>(hit.controller->userData);
        Korva::GameObject* gameObject = controller != nullptr ? controller->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr || !gameObject->WillHandleMessage(kControllerColliderHit))
            return NX_ACTION_NONE;
        RecordedControllerColliderHit& record = m_Hits.emplace_back();
        // The shape's userData is taken as its Collider, which is why Create sets it on the
        // controller's own shape too. A hit without a shape is recorded with a null collider.
        record.collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr;
        record.point = Vector3f((float)hit.worldPos.x, (float)hit.worldPos.y, (float)hit.worldPos.z);
        record.normal = hit.worldNormal;
        record.moveDirection = hit.dir;
        record.moveLength = hit.length;
        // Pushing is left to scripts.
        return NX_ACTION_NONE;
    }

    // Touching another controller goes through this callback instead of onShapeHit, and leaves no
    // record.
    NxControllerAction onControllerHit(const NxControllersHit&) override { return NX_ACTION_NONE; }

    RecordedControllerColliderHits& Hits() { return m_Hits; }

private:
    RecordedControllerColliderHits m_Hits { kMemPhysics };
};

// Null outside the span between CreateControllerManager and CleanupControllerManager; Create makes
// no kit controller then.
ControllerManagerRecord* gControllerManager = nullptr;
// One report serves all the controllers, so their hits go into one list. Move empties it straight
// after its sweep, before any handler can start another.
ControllerHitReport gControllerHitReport;

void CharacterControllerAnimatorMove(void* receiver, int, MessageData& data)
{
    if (RootMotionData* rootMotion = data.GetPointer<RootMotionData>())
        Korva::MessageReceiver<CharacterController>(receiver).ApplyRootMotionBuiltin(*rootMotion);
}

// Zero without a time manager, which turns the gravity step and the simple move's distance into
// nothing.
float DeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float GravityY()
{
    return GetCurrentGravity().y;
}

NxExtendedVec3 Extended(const Vector3f& v)
{
    return NxExtendedVec3(v.x, v.y, v.z);
}
}

// No kit controller exists yet, so the setters only store their values until Create runs.
// Detection starts on; it is not among the transferred fields.
CharacterController::CharacterController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Height(2.0f)
    , m_Radius(0.3f)
    , m_SlopeLimit(45.0f)
    , m_StepOffset(0.3f)
    , m_SkinWidth(0.08f)
    , m_MinMoveDistance(0.0f)
    , m_Center(0.0f, 0.0f, 0.0f)
    , m_Controller(nullptr)
    , m_DetectCollisions(true)
    , m_VerticalSpeed(0.0f)
    , m_Velocity(0.0f, 0.0f, 0.0f)
    , m_LastSimpleVelocity(0.0f, 0.0f, 0.0f)
    , m_CollisionFlags(0)
{
}

CharacterController::~CharacterController()
{
    Cleanup();
}

// Lets an animator's root motion reach the component as a message, through the free function that
// unpacks its pointer.
void CharacterController::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kCharacterControllerClassID, kAnimatorMoveBuiltin, &CharacterControllerAnimatorMove, kMessageParamRootMotion);
}

void CharacterController::CleanupClass()
{
}

// A second call keeps the existing manager and the controllers in it.
void CharacterController::CreateControllerManager()
{
    if (gControllerManager != nullptr)
        return;
    gControllerManager = KORVA_NEW(ControllerManagerRecord, kMemPhysics)();
    gControllerManager->allocator = KORVA_NEW(ControllerManagerAllocator, kMemPhysics)();
    gControllerManager->manager = NxCreateControllerManager(gControllerManager->allocator);
}

// Owners forget first, then the manager goes, then its allocator, then the record. Afterwards a
// component's Cleanup finds a null controller and returns, so nothing is released twice.
void CharacterController::CleanupControllerManager()
{
    if (gControllerManager == nullptr)
        return;
    if (NxControllerManager* manager = gControllerManager->manager)
    {
        // The components let go of their controllers before the manager releases them.
        for (NxU32 i = 0; i < manager->getNbControllers(); ++i)
            if (CharacterController* owner = static_cast<CharacterController*>(manager->getController(i)->userData))
                owner->ForgetController();
        NxReleaseControllerManager(manager);
    }
    KORVA_DELETE(gControllerManager->allocator, kMemPhysics);
    KORVA_DELETE(gControllerManager, kMemPhysics);
}

const RecordedControllerColliderHits& CharacterController::GetRecordedHits()
{
    return gControllerHitReport.Hits();
}

// Clears both pointers without releasing anything, since the shape belongs to the kit controller
// and goes with it. The release is left to the caller.
void CharacterController::ForgetController()
{
    m_Controller = nullptr;
    m_Shape = nullptr;
}

void CharacterController::Reset()
{
    Super::Reset();
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_SkinWidth = 0.08f;
    m_MinMoveDistance = 0.0f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

// Measures from the local origin to the far side of the bounds, not across them. Bounds centred at
// (0, 1, 0) with extents (0.5, 1, 0.25) give radius max(0.5, 0.25) = 0.5 and height 2 * (1 + 1) =
// 4. Without bounds the radius is 0.5, not the 0.3 of Reset.
void CharacterController::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(*GetGameObjectPtr(), &bounds))
    {
        SetRadius(std::max(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.z + bounds.m_Extent.z));
        SetHeight(2.0f * (bounds.m_Center.y + bounds.m_Extent.y));
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void CharacterController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The kit would refuse the controller's capsule, or move it by NaN steps.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        CheckStoredFinite(*this, "m_Height", m_Height, 2.0f);
        CheckStoredFinite(*this, "m_Radius", m_Radius, 0.3f);
        CheckStoredFinite(*this, "m_SlopeLimit", m_SlopeLimit, 45.0f);
        CheckStoredFinite(*this, "m_StepOffset", m_StepOffset, 0.3f);
        CheckStoredFinite(*this, "m_SkinWidth", m_SkinWidth, 0.08f);
        CheckStoredFinite(*this, "m_MinMoveDistance", m_MinMoveDistance, 0.0f);
        CheckStoredFinite(*this, "m_Center", m_Center, Vector3f::zero);
    }
    // Comes after the checks, so that the kit controller is built from finite sizes. An inactive
    // object gets none here.
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
        Create(nullptr);
    Super::AwakeFromLoad(mode);
}

// Returns the radius in x and the kit height in y. The default 2 high, 0.3 wide capsule at scale 1
// gives (0.3, 2 - 0.6 = 1.4). Absolute values keep a mirrored scale from giving negative sizes.
Vector2f CharacterController::GetGlobalExtents() const
{
    const Vector3f scale = GetWorldScale();
    const float height = std::max(std::fabs(scale.y * m_Height), kMinimumExtent);
    const float radius = std::max(std::fabs(scale.x), std::fabs(scale.z)) * m_Radius;
    // The kit's height lies between the caps' centres: below twice the radius, a sphere.
    return Vector2f(std::max(radius, kMinimumExtent), std::max(height - 2.0f * radius, kMinimumExtent));
}

Vector3f CharacterController::GetWorldCenterPosition() const
{
    return WorldPointOf(m_Center);
}

// Builds a kit controller from the current fields, replacing a live one. The setters for the slope
// limit and centre use it as their way to apply a change, so pointers to the old controller or its
// shape must not be kept across them. If the manager, scene or game object is missing, it returns
// before touching the existing controller.
void CharacterController::Create(const Rigidbody*)
{
    NxScene* scene = GetDynamicsScene();
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gControllerManager == nullptr || gControllerManager->manager == nullptr || scene == nullptr || gameObject == nullptr)
        return;
    const Vector2f extents = GetGlobalExtents();
    NxCapsuleControllerDesc desc;
    desc.position = Extended(GetWorldCenterPosition());
    // Upright along the world's Y whatever the Transform's rotation.
    desc.upDirection = NX_Y;
    // The kit wants the cosine of the steepest walkable angle: 45 degrees gives about 0.7071. From
    // 90 degrees on the cosine is zero or negative, and is held at 0.
    desc.slopeLimit = std::max(0.0f, std::cos(m_SlopeLimit / 360.0f * 2.0f * kPi));
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.callback = &gControllerHitReport;
    desc.interactionFlag = NXIF_INTERACTION_USE_FILTER;
    desc.userData = this;
    desc.radius = extents.x;
    desc.height = extents.y;
    desc.climbingMode = CLIMB_CONSTRAINED;
    // The old controller goes before the new one is made, so a refused description leaves the
    // component with none.
    if (m_Controller != nullptr)
        Cleanup();
    m_Controller = static_cast<NxCapsuleController*>(gControllerManager->manager->createController(scene, desc));
    if (m_Controller == nullptr)
    {
        ErrorStringObject("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.", this);
        return;
    }
    m_Shape = m_Controller->getActor()->getShapes()[0];
    m_Shape->userData = this;
    // The group is the layer number, matching the layer mask that Move passes as its active
    // groups.
    m_Shape->setGroup((NxCollisionGroup)gameObject->GetLayer());
    // A new kit controller knows nothing of an earlier SetDetectCollisions, so the kept flag is
    // applied again.
    m_Controller->setCollision(m_DetectCollisions);
    SupportedMessagesDidChange((int)gameObject->GetSupportedMessages());
}

// The pointers are cleared before the release, so the component does not hold a released
// controller even during that call. Calling it again does nothing.
void CharacterController::Cleanup()
{
    if (m_Controller == nullptr)
        return;
    NxCapsuleController* controller = m_Controller;
    ForgetController();
    if (gControllerManager != nullptr && gControllerManager->manager != nullptr)
        gControllerManager->manager->releaseController(*controller);
}

// Both sizes are set together because the kit height depends on the radius: at height 2, raising
// the radius from 0.3 to 0.5 shortens it from 1.4 to 1.
void CharacterController::ResizeController()
{
    if (m_Controller == nullptr)
        return;
    const Vector2f extents = GetGlobalExtents();
    m_Controller->setRadius(extents.x);
    m_Controller->setHeight(extents.y);
}

void CharacterController::ScaleChanged()
{
    ResizeController();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ResizeController();
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ResizeController();
}

// The limit reaches the kit through the description, so a live controller is built anew. The
// vertical speed and the last flags carry over.
void CharacterController::SetSlopeLimit(float degrees)
{
    m_SlopeLimit = degrees;
    if (m_Controller != nullptr)
        Create(nullptr);
}

void CharacterController::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Controller != nullptr)
        Create(nullptr);
}

void CharacterController::SetStepOffset(float offset)
{
    m_StepOffset = offset;
    if (m_Controller != nullptr)
        m_Controller->setStepOffset(offset);
}

void CharacterController::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    if (m_Controller != nullptr)
        m_Controller->setCollision(detect);
}

// The base field is forced to false whatever was asked, and asking for false logs nothing.
void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringObject("A Character Controller cannot be a trigger.", this);
    m_IsTrigger = false;
}

// Half the cylinder plus one cap gives the half height: 1.4 * 0.5 + 0.3 = 1 for the defaults. The
// capsule stays upright, so no rotation enters; the skin is not included.
AABB CharacterController::GetBounds()
{
    if (m_Shape == nullptr)
        return Super::GetBounds();
    const Vector2f extents = GetGlobalExtents();
    return AABB(GetWorldCenterPosition(), Vector3f(extents.x, extents.y * 0.5f + extents.x, extents.x));
}

void CharacterController::TransformChanged(int changeMask)
{
    if (m_Controller == nullptr)
        return;
    if ((changeMask & kChangedScale) != 0)
        ResizeController();
    // A position set from outside is a teleport: the kit controller is placed there without a
    // sweep, and the fall starts over from rest.
    if ((changeMask & kChangedPosition) != 0)
    {
        m_Controller->setPosition(Extended(GetWorldCenterPosition()));
        m_VerticalSpeed = 0.0f;
    }
}

// Sweeps the capsule by a world displacement, not a speed. The order matters: read the start,
// sweep, take and send the hits, check that the controller survived, then store the results and
// write the Transform.
int CharacterController::Move(const Vector3f& motion)
{
    if (m_Controller == nullptr)
        return 0;
    const NxExtendedVec3 startPosition = m_Controller->getDebugPosition();
    const Vector3f start((float)startPosition.x, (float)startPosition.y, (float)startPosition.z);
    // Colliders may have been added, moved or removed since the last move, so the kit is told not
    // to rely on what it knew of the scene.
    m_Controller->reportSceneChanged();
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    Korva::GameObject* gameObject = GetGameObjectPtr();
    // Without a physics manager or game object the sweep is tested against all groups.
    const uint32_t activeGroups = manager != nullptr && gameObject != nullptr ? manager->GetLayerCollisionMask((int)gameObject->GetLayer()) : 0xFFFFFFFFu;
    NxU32 flags = 0;
    m_Controller->move(motion, activeGroups, m_MinMoveDistance, flags, 1.0f);

    // The hits of this move, so that a move made by a handler records and sends its own.
    RecordedControllerColliderHits hits(kMemPhysics);
    hits.swap(gControllerHitReport.Hits());
    // The old value is put back rather than false, because a handler may call Move again and the
    // inner call must not lift the outer one's protection.
    const bool disabledDestruction = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    DispatchHits(hits);
    SetDisableImmediateDestruction(disabledDestruction);
    // A handler may have disabled the component. The flags of the finished sweep are still
    // returned, but velocity, stored flags and Transform stay as they were.
    if (m_Controller == nullptr)
        return (int)flags;

    // Stored after the dispatch, so a hit handler asking IsGrounded still gets the answer of an
    // earlier completed move.
    m_CollisionFlags = (int32_t)flags;
    // Landing ends a fall, so gravity does not keep piling up while the controller stands; a
    // rising speed is left alone.
    if ((flags & kCollisionBelow) != 0 && m_VerticalSpeed < 0.0f)
        m_VerticalSpeed = 0.0f;
    // Read after the dispatch, so any distance a handler moved the controller counts in the
    // velocity and reaches the Transform.
    const NxExtendedVec3 endPosition = m_Controller->getFilteredPosition();
    const Vector3f end((float)endPosition.x, (float)endPosition.y, (float)endPosition.z);
    // The velocity of the frame or fixed step the move was made in; none when no time passed.
    m_Velocity = (end - start) * CalcInvDeltaTime(DeltaTime());

    // This controller does not hear its own position change, which would teleport it and end
    // its fall; other components hear it as usual.
    Transform* transform = GetTransformPtr();
    MessageHandler* handler = Korva::GameObject::GetMessageHandlerPtr();
    if (transform != nullptr)
    {
        if (handler != nullptr)
            handler->SetMessageEnabled(kTransformChanged.messageID, kCharacterControllerClassID, false);
        // The end position is the capsule's centre, so the local centre is handed over as the
        // offset between it and the Transform's own position.
        transform->SetPositionWithLocalOffset(end, m_Center);
        if (handler != nullptr)
            handler->SetMessageEnabled(kTransformChanged.messageID, kCharacterControllerClassID, true);
    }
    return (int)flags;
}

// Works on the caller's own list, which moves made by handlers do not touch.
void CharacterController::DispatchHits(RecordedControllerColliderHits& hits)
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    for (size_t i = 0; i < hits.size() && gameObject != nullptr; ++i)
    {
        MessageData data(kMessageParamScriptObject, 0);
        data.scriptObject = CreateControllerColliderHit(*this, hits[i]);
        gameObject->SendMessageAny(kControllerColliderHit, data);
        // A handler that disabled or deactivated the controller ends the dispatch.
        if (m_Controller == nullptr)
            break;
    }
}

bool CharacterController::SimpleMove(const Vector3f& speed)
{
    const float deltaTime = DeltaTime();
    // Speed is updated before the distance: from rest, with gravity -9.81 and a step of 0.02, it
    // becomes -0.1962 and the drop is about 0.0039.
    m_VerticalSpeed += GravityY() * deltaTime;
    // Grounded here means after the previous move. A controller that has not landed yet therefore
    // keeps its initial zero and falls straight down whatever speed is passed.
    if (IsGrounded())
        m_LastSimpleVelocity = Vector3f(speed.x, m_VerticalSpeed, speed.z);
    Move(Vector3f(m_LastSimpleVelocity.x, m_VerticalSpeed, m_LastSimpleVelocity.z) * deltaTime);
    return IsGrounded();
}

void CharacterController::ApplyRootMotionBuiltin(RootMotionData& rootMotion)
{
    if (!m_Enabled)
        return;
    const float deltaTime = DeltaTime();
    m_VerticalSpeed += GravityY() * deltaTime;
    const float weight = std::clamp(rootMotion.gravityWeight, 0.0f, 1.0f);
    Vector3f motion = rootMotion.deltaPosition;
    // Blends the fall with the animation's own rise. At weight 0.5, speed -2, step 0.02 and an
    // animated rise of 0.1 it gives -0.02 + 0.05 = 0.03; weight 1 ignores the animated y and
    // weight 0 ignores the fall.
    motion.y = m_VerticalSpeed * deltaTime * weight + (1.0f - weight) * rootMotion.deltaPosition.y;
    Move(motion);
    if (Transform* transform = GetTransformPtr())
        transform->SetRotation(rootMotion.targetRotation);
    // Tells the sender that the motion was used; the early return for a disabled component leaves
    // it unset.
    rootMotion.didApply = true;
}

IMPLEMENT_CLASS(CharacterController)
IMPLEMENT_OBJECT_SERIALIZE(CharacterController)

IMPLEMENT_REGISTER_CLASS(CharacterController, &CharacterController::InitializeClass, nullptr, &CharacterController::CleanupClass)
