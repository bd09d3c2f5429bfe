// Rigidbody2D: the Box2D body's life (made on waking when the game object is active, destroyed
// with what sits on it on deactivation), the stored settings kept in range and pushed into the
// body, the mass policy, the interpolation entry, the Transform-change and root-motion handlers.
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics2D/BodyMass2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

namespace
{
// Keeps a stored mass above zero, so a requested mass of 0 is held as 0.0001 and a dynamic body
// never carries a zero mass from its settings.
const float kMinimumMass2D = 0.0001f;
// One ceiling shared by mass, both drags and the gravity scale; the gravity scale also uses its
// negative as the floor.
const float kMaximumBodyValue2D = 1000000.0f;
// The defaults from here on serve three places that have to agree: the constructor, Reset, and the
// replacement for a NaN in the clamps.
const float kDefaultMass2D = 1.0f;
const float kDefaultAngularDrag2D = 0.05f;
const float kDefaultGravityScale2D = 1.0f;
// A body without fixtures has no shape to take its inertia from.
const float kInertiaPerMassWithoutFixtures = 10.0f;
// Box2D works in radians and this class reports angular velocity in degrees, so both accessors
// convert with this pair.
const float kRadiansToDegrees2D = 57.29578f;
const float kDegreesToRadians2D = 0.017453292f;

// Clamped into the range; a NaN (which clamping lets through) becomes the field's default, since
// Box2D cannot step a body with one.
float ClampBodyValue(float value, float minimum, float maximum, float nanValue)
{
    // This test has to come first: both comparisons below are false for a NaN, which would then be
    // returned as it is.
    if (std::isnan(value))
        return nanValue;
    // Infinities end at the bounds. With the drag's range, -1 gives 0 and plus infinity gives
    // 1000000.
    return value < minimum ? minimum : (value > maximum ? maximum : value);
}

// Null when there is no game object or it has no Transform. Every caller tests for that and falls
// back to a zero pose, an identity rotation or z = 0.
Transform* TransformOfBody2D(const Rigidbody2D& rigidbody)
{
    Korva::GameObject* gameObject = rigidbody.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

// The angle is in radians, which is what b2BodyDef and b2Body::SetTransform take. Any tilt about x
// or y has no place in the plane and is dropped.
float AngleAboutZ(const Quaternionf& rotation)
{
    return QuaternionToEuler(rotation).z;
}

// The message's integer is the mask of what changed about the Transform, which TransformChanged
// tests bit by bit.
void Rigidbody2DTransformChanged(void* receiver, int, MessageData& data)
{
    Korva::MessageReceiver<Rigidbody2D>(receiver).TransformChanged((int)data.data);
}

// A message without root motion data is ignored. The data is passed on by reference, so the
// didApply flag set by the body is seen by whoever handles the message next.
void Rigidbody2DAnimatorMove(void* receiver, int, MessageData& data)
{
    if (RootMotionData* rootMotion = data.GetPointer<RootMotionData>())
        Korva::MessageReceiver<Rigidbody2D>(receiver).ApplyRootMotionBuiltin(*rootMotion);
}

// The owners of what sits on the body, gathered before any of them changes the body's lists.
void CollidersOnBody(b2Body& body, dynamic_array<Collider2D*>& colliders)
{
    // Fixtures with empty user data have no Collider2D behind them and are left out.
    for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer))
            colliders.push_back(collider);
}

void JointsOnBody(b2Body& body, dynamic_array<Joint2D*>& joints)
{
    // Box2D links a joint into the lists of both bodies it connects, so this also finds joints
    // whose component belongs to another game object.
    for (b2JointEdge* edge = body.GetJointList(); edge != nullptr; edge = edge->next)
        if (Joint2D* joint = reinterpret_cast<Joint2D*>(edge->joint->GetUserData().pointer))
            joints.push_back(joint);
}
}

// Sets stored defaults only. The Box2D body does not exist until AwakeFromLoad finds an active
// game object, so everything that touches m_Body has to cope with null, except the two pose
// getters that demand a body.
Rigidbody2D::Rigidbody2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Mass(kDefaultMass2D)
    , m_LinearDrag(0.0f)
    , m_AngularDrag(kDefaultAngularDrag2D)
    , m_GravityScale(kDefaultGravityScale2D)
    , m_FixedAngle(false)
    , m_IsKinematic(false)
    , m_Interpolate(kNoInterpolation2D)
    , m_SleepingMode(kStartAwake2D)
    , m_CollisionDetection(kDiscreteCollision2D)
    , m_Body(nullptr)
    , m_InterpolationInfo(nullptr)
{
}

// The body's user data points at this object, so the body must not outlive it. After a Deactivate
// the body is already gone and Cleanup returns at once.
Rigidbody2D::~Rigidbody2D()
{
    Cleanup();
}

// Handlers are registered for the class as a whole. The parameter type named here must match what
// the handler reads from the message: an integer mask for the first, a RootMotionData pointer for
// the second.
void Rigidbody2D::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kRigidbody2DClassID, kTransformChanged, &Rigidbody2DTransformChanged, kMessageParamInt);
    Korva::GameObject::RegisterMessageHandler(kRigidbody2DClassID, kAnimatorMoveBuiltin, &Rigidbody2DAnimatorMove, kMessageParamRootMotion);
}

void Rigidbody2D::CleanupClass()
{
}

// Changes the stored fields and leaves a live body alone. The body takes the values over in a
// later AwakeFromLoad through ApplyStoredValues, or when it is made again.
void Rigidbody2D::Reset()
{
    Super::Reset();
    m_Mass = kDefaultMass2D;
    m_LinearDrag = 0.0f;
    m_AngularDrag = kDefaultAngularDrag2D;
    m_GravityScale = kDefaultGravityScale2D;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = kNoInterpolation2D;
    m_SleepingMode = kStartAwake2D;
    m_CollisionDetection = kDiscreteCollision2D;
}

// Corrects silently, with the same ranges and fallbacks that CheckStoredValues reports to the log.
// Keep the two in step when a range changes.
void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Mass = ClampBodyValue(m_Mass, kMinimumMass2D, kMaximumBodyValue2D, kDefaultMass2D);
    m_LinearDrag = ClampBodyValue(m_LinearDrag, 0.0f, kMaximumBodyValue2D, 0.0f);
    m_AngularDrag = ClampBodyValue(m_AngularDrag, 0.0f, kMaximumBodyValue2D, kDefaultAngularDrag2D);
    m_GravityScale = ClampBodyValue(m_GravityScale, -kMaximumBodyValue2D, kMaximumBodyValue2D, kDefaultGravityScale2D);
    // The modes are unsigned bytes, so only the upper end needs a test. An unknown mode returns to
    // the default rather than to the nearest one: 3 becomes no interpolation, not extrapolation.
    if (m_Interpolate > kExtrapolate2D)
        m_Interpolate = kNoInterpolation2D;
    if (m_SleepingMode > kStartAsleep2D)
        m_SleepingMode = kStartAwake2D;
    if (m_CollisionDetection > kContinuousCollision2D)
        m_CollisionDetection = kDiscreteCollision2D;
}

// Runs for objects loaded from disk, ahead of Create, because Create copies the fields into the
// body definition without looking at them again.
void Rigidbody2D::CheckStoredValues()
{
    // Box2D asserts on every one of these before the body exists.
    CheckStoredFloat(*this, "m_Mass", m_Mass, kMinimumMass2D, kMaximumBodyValue2D, kDefaultMass2D);
    CheckStoredFloat(*this, "m_LinearDrag", m_LinearDrag, 0.0f, kMaximumBodyValue2D, 0.0f);
    CheckStoredFloat(*this, "m_AngularDrag", m_AngularDrag, 0.0f, kMaximumBodyValue2D, kDefaultAngularDrag2D);
    CheckStoredFloat(*this, "m_GravityScale", m_GravityScale, -kMaximumBodyValue2D, kMaximumBodyValue2D, kDefaultGravityScale2D);
    // Takes the field by reference so that it can replace it, but only after logging, since the
    // message has to show the bad number. A stored sleep mode of 7, for example, is reported as
    // past mode 2 and becomes kStartAwake2D.
    const auto checkMode = [this](const char* field, uint8_t& value, int maximum, uint8_t fallback) {
        if (value <= maximum)
            return;
        LogStoredFieldError(*this, field, Format("is %d, past the last mode %d", (int)value, maximum), Format("it is %d", (int)fallback));
        value = fallback;
    };
    checkMode("m_Interpolate", m_Interpolate, kExtrapolate2D, kNoInterpolation2D);
    checkMode("m_SleepingMode", m_SleepingMode, kStartAsleep2D, kStartAwake2D);
    checkMode("m_CollisionDetection", m_CollisionDetection, kContinuousCollision2D, kDiscreteCollision2D);
}

void Rigidbody2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The mode is a set of flags, hence the bit tests here and below; several can be set in one
    // call.
    if ((mode & kAwakeLoadedFromDisk) != 0)
        CheckStoredValues();
    Super::AwakeFromLoad(mode);
    Korva::GameObject* gameObject = GetGameObjectPtr();
    // An inactive game object gets no body. The null test keeps a repeated awake from asking for a
    // second one while the first lives.
    if (gameObject != nullptr && gameObject->IsActive() && m_Body == nullptr)
        Create();
    // Values written in place (by scripts, animation or an editor) reach the body; freshly
    // loaded or created bodies were made from them.
    if ((mode & (kAwakeLoadedFromDisk | kAwakeCreatedOrInstantiated)) == 0)
        ApplyStoredValues();
    // Comes after Create, so that colliders which are rebuilt find the new body in place.
    if ((mode & kAwakeCreatedOrInstantiated) != 0)
        InformCollidersOfNewBody();
}

// Goes through the setters, so the four floats are clamped once more and the body is reweighed for
// mass, type and rotation lock. SetIsKinematic also wakes the body and, when it is kinematic,
// clears its velocities.
void Rigidbody2D::ApplyStoredValues()
{
    SetMass(m_Mass);
    SetDrag(m_LinearDrag);
    SetAngularDrag(m_AngularDrag);
    SetGravityScale(m_GravityScale);
    SetIsKinematic(m_IsKinematic);
    SetFixedAngle(m_FixedAngle);
    SetCollisionDetectionMode(m_CollisionDetection);
    SetSleepMode(m_SleepingMode);
}

// The body goes first, while the component is still attached as before; the base class follows.
void Rigidbody2D::Deactivate(DeactivateOperation operation)
{
    Cleanup();
    Super::Deactivate(operation);
}

// Both outputs are written before anything can fail, so the caller may use them whatever the
// result. A missing Transform counts as success at the origin; only a NaN or an infinity returns
// false.
bool Rigidbody2D::FetchPoseFromTransform(Vector2f& position, float& angle) const
{
    position = Vector2f(0.0f, 0.0f);
    angle = 0.0f;
    const Transform* transform = TransformOfBody2D(*this);
    if (transform == nullptr)
        return true;
    Vector3f worldPosition;
    Quaternionf worldRotation;
    transform->GetPositionAndRotation(worldPosition, worldRotation);
    const Vector2f fetchedPosition(worldPosition.x, worldPosition.y);
    const float fetchedAngle = AngleAboutZ(worldRotation);
    // Box2D asserts on a pose that is not finite.
    if (!std::isfinite(fetchedPosition.x) || !std::isfinite(fetchedPosition.y) || !std::isfinite(fetchedAngle))
        return false;
    position = fetchedPosition;
    angle = fetchedAngle;
    return true;
}

// Does nothing when a body exists or there is no world, so a caller that needs the body has to
// test m_Body afterwards.
void Rigidbody2D::Create()
{
    b2World* world = GetPhysics2DWorld();
    if (m_Body != nullptr || world == nullptr)
        return;
    b2BodyDef definition;
    definition.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    // The way back from a Box2D body to its component; it must hold a Rigidbody2D pointer and
    // nothing else.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    definition.bullet = m_CollisionDetection == kContinuousCollision2D;
    definition.linearDamping = m_LinearDrag;
    definition.angularDamping = m_AngularDrag;
    definition.gravityScale = m_GravityScale;
    definition.fixedRotation = m_FixedAngle;
    // The sleep mode splits into two flags. Never-sleep gives not allowed and awake, start-awake
    // gives allowed and awake, start-asleep gives allowed and not awake. Only here does
    // start-asleep differ from start-awake.
    definition.allowSleep = m_SleepingMode != kNeverSleep2D;
    definition.awake = m_SleepingMode != kStartAsleep2D;
    definition.enabled = true;
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
    {
        // After a failure the position and definition.angle are both zero, so the definition stays
        // valid for Box2D and the body is still made.
        Vector2f position;
        if (!FetchPoseFromTransform(position, definition.angle))
            LogStoredFieldError(*this, "the Transform's position or rotation", "is not finite", "the body starts at the origin");
        definition.position.Set(position.x, position.y);
    }
    // Box2D copies what it needs from the definition, so a local one is enough.
    m_Body = world->CreateBody(&definition);
    // No fixture is attached yet, so the weighing takes its branch without fixtures: a mass of 1
    // comes with an inertia of 10.
    if (m_Body->GetType() == b2_dynamicBody)
        CalculateColliderBodyMass();
    UpdateInterpolationInfo();
}

// The order matters. DestroyBody frees every fixture and joint still on the body, so the colliders
// and joints must first let go of theirs or they would keep pointers to freed memory. Calling it
// twice is harmless, as the second call finds no body.
void Rigidbody2D::Cleanup()
{
    if (m_Body == nullptr)
        return;
    // A collider with several fixtures is listed once for each; its second clean-up finds
    // nothing left.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    // Gathered into an array first, because each clean-up removes fixtures from the very list
    // being walked.
    CollidersOnBody(*m_Body, colliders);
    for (size_t i = 0; i < colliders.size(); ++i)
        colliders[i]->Cleanup();
    dynamic_array<Joint2D*> joints(kMemTempAlloc);
    JointsOnBody(*m_Body, joints);
    for (size_t i = 0; i < joints.size(); ++i)
        joints[i]->Cleanup();
    // Without a world there is nothing left to destroy the body in, and the pointer is merely
    // dropped.
    if (b2World* world = GetPhysics2DWorld())
        world->DestroyBody(m_Body);
    ForgetBody();
}

// Drops the pointer without touching the body it named. The interpolation entry goes too, since
// UpdateInterpolationInfo wants none without a body.
void Rigidbody2D::ForgetBody()
{
    m_Body = nullptr;
    UpdateInterpolationInfo();
}

// Weighs the fixtures, then scales mass and inertia by one factor so that the total is m_Mass and
// the shape of the distribution stays. A disc of radius 0.5 and density 1 weighs about 0.785 with
// an inertia of about 0.098 round its centre; for a stored mass of 5 the factor is about 6.37 and
// the inertia becomes 0.625. Call it again whenever fixtures, type or rotation lock change.
void Rigidbody2D::CalculateColliderBodyMass()
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
        return;
    // The densities shape the distribution; the total is always the stored mass. Box2D's own
    // weighing aborts on shapes it cannot weigh in floats, so the fixtures are weighed here.
    const FixtureWeight2D weight = WeighFixtures2D(*m_Body);
    if (weight.mass > 0.0)
    {
        const double factor = (double)m_Mass / weight.mass;
        SetBodyMassData2D(*m_Body, m_Mass, b2Vec2((float)weight.centreX, (float)weight.centreY), weight.inertiaAboutCentre * factor);
    }
    else
    {
        // Fixtures that weigh nothing turn nothing, as Box2D has it.
        const double inertia = m_Body->GetFixtureList() != nullptr ? 0.0 : (double)m_Mass * kInertiaPerMassWithoutFixtures;
        SetBodyMassData2D(*m_Body, m_Mass, b2Vec2(0.0f, 0.0f), inertia);
    }
    // Springs work their stiffness out of the bodies' masses.
    dynamic_array<Joint2D*> joints(kMemTempAlloc);
    JointsOnBody(*m_Body, joints);
    for (size_t i = 0; i < joints.size(); ++i)
        joints[i]->BodyMassChanged();
}

// Climbs from the game object through its parents and returns the first body that is not excluded
// and whose game object is active. Null when the climb passes the root or the game object is null.
Rigidbody2D* Rigidbody2D::FindRigidbody(const Korva::GameObject* gameObject, const Rigidbody2D* excluded)
{
    if (gameObject == nullptr)
        return nullptr;
    Transform* transform = const_cast<Korva::GameObject*>(gameObject)->GetComponentT<Transform>();
    Korva::GameObject* current = const_cast<Korva::GameObject*>(gameObject);
    while (current != nullptr)
    {
        Rigidbody2D* rigidbody = static_cast<Rigidbody2D*>(current->QueryComponentImplementation(kRigidbody2DClassID));
        if (rigidbody != nullptr && rigidbody != excluded && current->IsActive())
            return rigidbody;
        // The climb needs a Transform at each level; a game object without one ends the search
        // after itself.
        transform = transform != nullptr ? transform->GetParent() : nullptr;
        current = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

// Compares what is wanted with what exists and acts only on a difference, so it may be called
// after any change to the body or the mode. An entry exists exactly while there is a body, a mode
// other than none, and a manager.
void Rigidbody2D::UpdateInterpolationInfo()
{
    Physics2DManager* manager = GetPhysics2DManager();
    const bool wanted = m_Body != nullptr && m_Interpolate != kNoInterpolation2D && manager != nullptr;
    if (wanted && m_InterpolationInfo == nullptr)
    {
        m_InterpolationInfo = KORVA_NEW(InterpolationInfo2D, kMemPhysics)(this);
        manager->GetInterpolatedBodies().push_back(m_InterpolationInfo->node);
    }
    else if (!wanted && m_InterpolationInfo != nullptr)
    {
        // Deleting the entry takes it out of the list.
        KORVA_DELETE(m_InterpolationInfo, kMemPhysics);
    }
}

// Rebuilds the enabled colliders on this game object and below it, so that they can attach to the
// body that has just appeared.
void Rigidbody2D::InformCollidersOfNewBody()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    dynamic_array<Korva::Component*> colliders(kMemTempAlloc);
    GetComponentsInChildren(*gameObject, false, kCollider2DClassID, colliders);
    for (size_t i = 0; i < colliders.size(); ++i)
    {
        Collider2D* collider = static_cast<Collider2D*>(colliders[i]);
        if (collider->GetEnabled())
            collider->RecreateCollider(nullptr);
    }
}

// The joints are copied out first, since recreating one takes it off the body's joint list and
// puts a new one on.
void Rigidbody2D::ReCreateInboundJoints()
{
    if (m_Body == nullptr)
        return;
    dynamic_array<Joint2D*> joints(kMemTempAlloc);
    JointsOnBody(*m_Body, joints);
    for (size_t i = 0; i < joints.size(); ++i)
        joints[i]->ReCreate();
}

// Handles moves made by anything but the physics step. While the manager writes poses back it
// turns these messages off; otherwise its own writes would return here as teleports.
void Rigidbody2D::TransformChanged(int changeMask)
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (m_Body == nullptr || manager == nullptr || !manager->IsTransformMessageEnabled())
        return;
    if ((changeMask & (kChangedPosition | kChangedRotation)) != 0)
    {
        Vector2f position;
        float angle;
        // On a bad pose the body keeps its last good one, and the zeroes left in the outputs are
        // not used.
        if (!FetchPoseFromTransform(position, angle))
        {
            ErrorStringObject(Format("The Transform of the 2D body on '%s' moved to a pose that is not finite; the body stays where it was.", GetName()), this);
            return;
        }
        // A jump, not a motion: the velocities are kept. The body is woken afterwards because
        // SetTransform does not do so, and a sleeping body would not react to its new
        // surroundings.
        m_Body->SetTransform(b2Vec2(position.x, position.y), angle);
        m_Body->SetAwake(true);
        // Blending from the pose before the move would drag the body back across the teleport.
        if (m_InterpolationInfo != nullptr)
            m_InterpolationInfo->skip = 1;
    }
    if ((changeMask & kChangedScale) != 0)
        ReCreateInboundJoints();
}

// Applies one frame of animator motion. The didApply flag lets a single receiver consume it, so
// two components on a game object cannot both add the same step. The target rotation is absolute
// and replaces the body's angle; the position is a step relative to the current one.
void Rigidbody2D::ApplyRootMotionBuiltin(RootMotionData& rootMotion)
{
    if (m_Body == nullptr || rootMotion.didApply)
        return;
    const float targetAngle = AngleAboutZ(rootMotion.targetRotation);
    // Kinematic bodies are placed directly: from (1, 1) a step of (1, 2) leads to (2, 3). The z
    // part is dropped.
    if (m_Body->GetType() == b2_kinematicBody)
    {
        const b2Vec2 origin = m_Body->GetPosition();
        m_Body->SetTransform(b2Vec2(origin.x + rootMotion.deltaPosition.x, origin.y + rootMotion.deltaPosition.y), targetAngle);
        m_Body->SetAwake(true);
        rootMotion.didApply = true;
        return;
    }

    // From here the motion becomes a velocity, so that collisions can still stop the body.
    const Transform* transform = TransformOfBody2D(*this);
    const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity;
    const b2Vec2 linear = m_Body->GetLinearVelocity();
    const Vector3f velocity(linear.x, linear.y, 0.0f);
    const TimeManager* time = GetTimeManagerPtr();
    // A step per frame times frames per second: 0.1 units in a frame of 0.02 s is 5 units per
    // second. Without a time manager the animated velocity is zero.
    const Vector3f animated = rootMotion.deltaPosition * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    const float weight = rootMotion.gravityWeight;
    if (m_GravityScale > 0.0f && m_Body->GetType() == b2_dynamicBody)
    {
        // Gravity is taken back in the share the animation carries the vertical motion.
        const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        const b2World* world = GetPhysics2DWorld();
        const b2Vec2 gravity = settings != nullptr ? b2Vec2(settings->GetGravity().x, settings->GetGravity().y) : (world != nullptr ? world->GetGravity() : b2Vec2(0.0f, 0.0f));
        m_Body->SetAwake(true);
        m_Body->ApplyForceToCenter(-(1.0f - weight) * gravity, true);
    }
    if (m_Body->GetType() != b2_staticBody)
    {
        // Blending happens in the Transform's own frame, where y is the character's up. Sideways
        // motion comes wholly from the animation; along y the gravity weight chooses between the
        // two. With a weight of 0.5, an animated 2 and a fall of -4 give -1.
        const Quaternionf toLocal = Inverse(rotation);
        const Vector3f localVelocity = RotateVectorByQuat(toLocal, velocity);
        const Vector3f localAnimated = RotateVectorByQuat(toLocal, animated);
        const Vector3f blended(localAnimated.x, localAnimated.y * (1.0f - weight) + localVelocity.y * weight, localAnimated.z);
        const Vector3f world = RotateVectorByQuat(rotation, blended);
        m_Body->SetLinearVelocity(b2Vec2(world.x, world.y));
    }
    // Turns the body where it stands; the velocity set above is unaffected.
    m_Body->SetTransform(m_Body->GetPosition(), targetAngle);
    m_Body->SetAwake(true);
    rootMotion.didApply = true;
}

void Rigidbody2D::SetMass(float mass)
{
    m_Mass = ClampBodyValue(mass, kMinimumMass2D, kMaximumBodyValue2D, kDefaultMass2D);
    CalculateColliderBodyMass();
}

void Rigidbody2D::SetDrag(float drag)
{
    m_LinearDrag = ClampBodyValue(drag, 0.0f, kMaximumBodyValue2D, 0.0f);
    if (m_Body != nullptr)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    m_AngularDrag = ClampBodyValue(drag, 0.0f, kMaximumBodyValue2D, kDefaultAngularDrag2D);
    if (m_Body != nullptr)
        m_Body->SetAngularDamping(m_AngularDrag);
}

// A sleeping body is not stepped and would hang in the air under its new gravity, so a scale other
// than 0 wakes it. A scale of 0 lets it sleep on.
void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = ClampBodyValue(scale, -kMaximumBodyValue2D, kMaximumBodyValue2D, kDefaultGravityScale2D);
    if (m_Body == nullptr)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    if (m_GravityScale != 0.0f)
        m_Body->SetAwake(true);
}

// SetFixedRotation makes Box2D weigh the body itself. The inner block ends the life of the hidden
// object before CalculateColliderBodyMass, which needs the fixtures' own densities, puts the
// stored mass back.
void Rigidbody2D::SetFixedAngle(bool fixedAngle)
{
    m_FixedAngle = fixedAngle;
    if (m_Body == nullptr)
        return;
    {
        HiddenFixtureDensities2D hidden(*m_Body);
        m_Body->SetFixedRotation(fixedAngle);
    }
    CalculateColliderBodyMass();
}

// SetType also has Box2D recompute the mass, hence the same inner block as in SetFixedAngle. A
// kinematic body would go on moving at its old velocity for ever, as no force slows it, so both
// velocities are cleared. Switching back to dynamic restores the stored mass in the last call.
void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Body == nullptr)
        return;
    {
        HiddenFixtureDensities2D hidden(*m_Body);
        m_Body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    }
    m_Body->SetAwake(true);
    if (kinematic)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        m_Body->SetAngularVelocity(0.0f);
    }
    CalculateColliderBodyMass();
}

void Rigidbody2D::SetInterpolation(int interpolation)
{
    m_Interpolate = (uint8_t)interpolation;
    UpdateInterpolationInfo();
}

void Rigidbody2D::SetSleepMode(int mode)
{
    m_SleepingMode = (uint8_t)mode;
    // Allowing sleep puts nobody to sleep; forbidding it wakes the body.
    if (m_Body != nullptr)
        m_Body->SetSleepingAllowed(mode != kNeverSleep2D);
}

// Continuous detection is Box2D's bullet flag, which also sweeps the body against other dynamic
// bodies.
void Rigidbody2D::SetCollisionDetectionMode(int mode)
{
    m_CollisionDetection = (uint8_t)mode;
    if (m_Body != nullptr)
        m_Body->SetBullet(mode == kContinuousCollision2D);
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f(0.0f, 0.0f);
    const b2Vec2 velocity = m_Body->GetLinearVelocity();
    return Vector2f(velocity.x, velocity.y);
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    // Box2D leaves static bodies alone and wakes the body for a non-zero velocity.
    if (m_Body != nullptr)
        m_Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

float Rigidbody2D::GetAngularVelocity() const
{
    return m_Body != nullptr ? m_Body->GetAngularVelocity() * kRadiansToDegrees2D : 0.0f;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    if (m_Body != nullptr)
        m_Body->SetAngularVelocity(degreesPerSecond * kDegreesToRadians2D);
}

bool Rigidbody2D::IsSleeping() const
{
    return m_Body != nullptr && !m_Body->IsAwake();
}

// Waking restores nothing that sleep cleared, so sleeping and waking at once works as a full stop.
void Rigidbody2D::SetSleeping(bool sleeping)
{
    // Box2D's sleep also clears the velocities and the accumulated force and torque.
    if (m_Body != nullptr)
        m_Body->SetAwake(!sleeping);
}

void Rigidbody2D::AddForce(const Vector2f& force)
{
    // Box2D pushes dynamic bodies only, waking them.
    if (m_Body != nullptr)
        m_Body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

void Rigidbody2D::AddTorque(float torque)
{
    if (m_Body != nullptr)
        m_Body->ApplyTorque(torque, true);
}

// The position is in world space. The lever arm from the centre of mass adds a torque: a force of
// (0, 1) at (2, 0) on a body centred on the origin gives a torque of 2.
void Rigidbody2D::AddForceAtPosition(const Vector2f& force, const Vector2f& position)
{
    if (m_Body != nullptr)
        m_Body->ApplyForce(b2Vec2(force.x, force.y), b2Vec2(position.x, position.y), true);
}

// The plane has no depth, so z comes from the Transform and a sprite keeps its layer when the pose
// is written back.
Vector3f Rigidbody2D::GetBodyPosition() const
{
    const b2Vec2 origin = m_Body->GetPosition();
    const Transform* transform = TransformOfBody2D(*this);
    return Vector3f(origin.x, origin.y, transform != nullptr ? transform->GetPosition().z : 0.0f);
}

// A turn by the angle a about z is the quaternion (0, 0, sin a/2, cos a/2); a quarter turn gives
// about (0, 0, 0.707, 0.707).
Quaternionf Rigidbody2D::GetBodyRotation() const
{
    const float halfAngle = m_Body->GetAngle() * 0.5f;
    return Quaternionf(0.0f, 0.0f, std::sin(halfAngle), std::cos(halfAngle));
}

IMPLEMENT_CLASS(Rigidbody2D)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody2D)

IMPLEMENT_REGISTER_CLASS(Rigidbody2D, &Rigidbody2D::InitializeClass, nullptr, &Rigidbody2D::CleanupClass)
