// NavMeshAgent: its registration and stored settings, its place in the navigation manager and the
// crowd, destinations, stops and repathing, off-mesh links, layer costs and the per-frame
// write-back of the crowd agent into the Transform.
#include "Runtime/NavMesh/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/ObjectBounds.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/NavigationCylinder.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Also the floor for scaled sizes: FillAgentParams clamps after applying the Transform's scale, so
// a game object scaled to zero still gives the crowd a positive radius and height.
const float kMinimumAgentSize = 0.00001f;
// Finite and small enough to square: UpdateRotation adds the squares of two velocity components,
// and 1e30 + 1e30 still fits in a float.
const float kMaximumAgentSpeed = 1e15f;
// The largest radius, height and offset: the crowd's proximity grid holds cells of 16-bit
// coordinates, and its cells grow with the agents.
const float kMaximumAgentSize = 100000.0f;
const int kMaximumAvoidancePriority = 99;
// The length of the cost table handed to the crowd, so SetLayerCost and GetLayerCost accept layers
// 0 to 31.
const unsigned int kLayerCount = 32;
// Below this squared horizontal speed the heading is kept: the direction of so slow a motion is
// noise.
const float kMinimumTurningSpeedSquared = 0.001f;
const float kPi = 3.14159265358979f;
const float kTwoPi = 2.0f * kPi;
// Doubles as a marker: an infinite m_Yaw means the heading has to be read from the Transform
// again, and an infinite distance or destination means that none is known.
const float kInfinity = std::numeric_limits<float>::infinity();

// Comparisons are false for NaN, so a NaN ends as the lower bound.
float AtLeast(float value, float minimum)
{
    return value >= minimum ? value : minimum;
}

// Infinity becomes kMaximumAgentSize, while zero, negative values and NaN become
// kMinimumAgentSize.
float ClampSize(float value)
{
    return value >= kMinimumAgentSize ? (value <= kMaximumAgentSize ? value : kMaximumAgentSize) : kMinimumAgentSize;
}

// Negative values and NaN become 0, which holds the agent still, and infinity becomes
// kMaximumAgentSpeed.
float ClampSpeed(float value)
{
    return value >= 0.0f ? (value <= kMaximumAgentSpeed ? value : kMaximumAgentSpeed) : 0.0f;
}

int ClampInt(int value, int minimum, int maximum)
{
    return value < minimum ? minimum : (value > maximum ? maximum : value);
}

dtCrowdHandle MakeHandle(int32_t index)
{
    dtCrowdHandle handle;
    handle.index = index;
    return handle;
}

Vector3f ToVector(const float* values)
{
    return Vector3f(values[0], values[1], values[2]);
}

float EulerYaw(const Transform& transform)
{
    return QuaternionToEuler(transform.GetRotation()).y;
}

// Entry point for the message system, which passes an untyped receiver. The integer it carries is
// the mask of kChanged bits that OnTransformChanged tests.
void NavMeshAgentTransformChanged(void* receiver, int, MessageData& data)
{
    Korva::MessageReceiver<NavMeshAgent>(receiver).OnTransformChanged((int)data.data);
}

void LogNotPlaced(const char* operation)
{
    ErrorString(Format("\"%s\" can only be called on an active agent that has been placed on a NavMesh.", operation));
}
}

// An index of -1 means not in the crowd (m_AgentHandle) or not in the manager's list
// (m_ManagerIndex). The update flags start at 1, so a new agent drives both position and rotation
// of its Transform.
NavMeshAgent::NavMeshAgent(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_AgentHandle(-1)
    , m_ManagerIndex(-1)
    , m_TargetPolyRef(kNoTargetPoly)
    , m_Destination(kInfinity, kInfinity, kInfinity)
    , m_RequestedDestination(kInfinity, kInfinity, kInfinity)
    , m_Yaw(kInfinity)
    , m_DeactivatedLinkInstanceID(0)
    , m_UpdatePosition(1)
    , m_UpdateRotation(1)
    , m_StopDistanceReached(0)
    , m_StopExplicit(0)
    , m_StopUpdates(0)
    , m_HasRequestedDestination(0)
{
    SetDefaultSettings();
}

void NavMeshAgent::SetDefaultSettings()
{
    // Reset restores these same values. The defaults passed in CheckStoredValues repeat several of
    // them, so change both together.
    m_Radius = 0.5f;
    m_Speed = 3.5f;
    m_Acceleration = 8.0f;
    m_AvoidancePriority = 50;
    // Degrees per second; UpdateRotation converts it to radians.
    m_AngularSpeed = 120.0f;
    m_StoppingDistance = 0.0f;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_WalkableMask = 0xFFFFFFFFu;
    m_ObstacleAvoidanceType = kHighQualityObstacleAvoidance;
}

void NavMeshAgent::InitializeClass()
{
    // Registered per class, not per agent. UpdateTransform relies on this when it switches the
    // message off for the whole class around its own write.
    Korva::GameObject::RegisterMessageHandler(kNavMeshAgentClassID, kTransformChanged, &NavMeshAgentTransformChanged, kMessageParamInt);
}

void NavMeshAgent::CleanupClass()
{
}

void NavMeshAgent::CheckStoredValues()
{
    // Before the agent joins the crowd, which Super's wake-up does.
    CheckStoredFloat(*this, "m_Radius", m_Radius, kMinimumAgentSize, kMaximumAgentSize, 0.5f);
    CheckStoredFloat(*this, "m_Height", m_Height, kMinimumAgentSize, kMaximumAgentSize, 2.0f);
    CheckStoredFloat(*this, "m_BaseOffset", m_BaseOffset, -kMaximumAgentSize, kMaximumAgentSize, 0.0f);
    CheckStoredFloat(*this, "m_Speed", m_Speed, 0.0f, kMaximumAgentSpeed, 3.5f);
    CheckStoredFloat(*this, "m_Acceleration", m_Acceleration, 0.0f, kMaximumAgentSpeed, 8.0f);
    CheckStoredFloat(*this, "m_AngularSpeed", m_AngularSpeed, 0.0f, kMaximumAgentSpeed, 120.0f);
    CheckStoredFloat(*this, "m_StoppingDistance", m_StoppingDistance, 0.0f, kMaximumAgentSpeed, 0.0f);
    CheckStoredInt(*this, "avoidancePriority", m_AvoidancePriority, 0, kMaximumAvoidancePriority);
    CheckStoredInt(*this, "m_ObstacleAvoidanceType", m_ObstacleAvoidanceType, kNoObstacleAvoidance, kHighQualityObstacleAvoidance);
}

void NavMeshAgent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Only data read from disk goes through the stored-value checks. Other wake-ups rely on the
    // clamping in CheckConsistency, which UpdateActiveAgentParameters runs below.
    if ((mode & kAwakeLoadedFromDisk) != 0)
        CheckStoredValues();
    // Adds the agent to the manager and the crowd, so the stored values must have been checked by
    // now. The call after it clamps the settings and sends them to an agent that is already
    // placed.
    Super::AwakeFromLoad(mode);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    m_AvoidancePriority = ClampInt(m_AvoidancePriority, 0, kMaximumAvoidancePriority);
    // A NaN speed would reach the crowd and spread NaN positions into Transforms.
    m_Speed = ClampSpeed(m_Speed);
    // These three have a lower bound only. NaN and negative values become 0.
    m_StoppingDistance = AtLeast(m_StoppingDistance, 0.0f);
    m_Acceleration = AtLeast(m_Acceleration, 0.0f);
    m_AngularSpeed = AtLeast(m_AngularSpeed, 0.0f);
    m_Height = ClampSize(m_Height);
    m_Radius = ClampSize(m_Radius);
    // Written as a negated comparison so that NaN takes this branch too. An offset out of range is
    // dropped to 0, not cut to the limit: 150000 becomes 0.
    if (!(std::fabs(m_BaseOffset) <= kMaximumAgentSize))
        m_BaseOffset = 0.0f;
    // The crowd has five avoidance sets.
    m_ObstacleAvoidanceType = ClampInt(m_ObstacleAvoidanceType, kNoObstacleAvoidance, kHighQualityObstacleAvoidance);
}

void NavMeshAgent::Reset()
{
    Super::Reset();
    SetDefaultSettings();
    m_UpdatePosition = 1;
    m_UpdateRotation = 1;
    m_StopUpdates = 0;
    m_DeactivatedLinkInstanceID = 0;
}

// Fits radius, height and base offset to the game object's bounds. The offset goes through its
// setter because, for a placed agent that drives its position, the Transform has to move with it.
void NavMeshAgent::SmartReset()
{
    Super::SmartReset();
    const NavigationCylinder cylinder = FitNavigationCylinder(GetGameObjectPtr());
    m_Radius = cylinder.radius;
    UpdateActiveAgentParameters();
    m_Height = cylinder.height;
    UpdateActiveAgentParameters();
    SetBaseOffset(cylinder.top);
}

// Registration hands the manager a reference to m_ManagerIndex, which RemoveFromManager later uses
// to unregister. An agent that cannot join the crowd stays registered with the manager all the
// same.
void NavMeshAgent::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->RegisterAgent(*this, m_ManagerIndex);
    AddToCrowdSystem();
}

// Undoes AddToManager in reverse: out of the crowd first, then out of the manager's list. The
// manager can already be gone, in which case there is nothing to unregister from.
void NavMeshAgent::RemoveFromManager()
{
    RemoveFromCrowdSystem();
    if (m_ManagerIndex != -1)
        if (NavMeshManager* manager = GetNavMeshManagerPtr())
            manager->UnregisterAgent(m_ManagerIndex);
}

// A handle that is not -1 is not enough, because the crowd it came from may have dropped the
// agent; the crowd is asked as well. A true result also means that GetCrowdSystem is not null, and
// the other methods use the crowd unchecked on that basis.
bool NavMeshAgent::IsPlaced() const
{
    const dtCrowd* crowd = GetCrowdSystem();
    return m_AgentHandle != -1 && crowd != nullptr && crowd->IsValidAgentHandle(MakeHandle(m_AgentHandle));
}

// For calls that need a placed agent and should report misuse, with the operation's name in the
// message. Methods that may run on an unplaced agent use the silent IsPlaced.
bool NavMeshAgent::CheckPlaced(const char* operation) const
{
    if (IsPlaced())
        return true;
    LogNotPlaced(operation);
    return false;
}

dtCrowdHandle NavMeshAgent::GetCrowdHandle() const
{
    return MakeHandle(m_AgentHandle);
}

dtCrowd* NavMeshAgent::GetCrowdSystem() const
{
    const NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetCrowdSystem() : nullptr;
}

dtNavMeshQuery* NavMeshAgent::GetInternalNavMeshQuery() const
{
    const NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetInternalNavMeshQuery() : nullptr;
}

const dtCrowdAgent* NavMeshAgent::GetInternalAgent() const
{
    const dtCrowd* crowd = GetCrowdSystem();
    return crowd != nullptr && m_AgentHandle != -1 ? crowd->getAgent(MakeHandle(m_AgentHandle)) : nullptr;
}

// Null unless the agent is placed, so callers check that first. The crowd keeps filters by slot,
// not by handle.
const dtQueryFilter* NavMeshAgent::GetFilter() const
{
    dtCrowd* crowd = GetCrowdSystem();
    if (!IsPlaced())
        return nullptr;
    return crowd->getAgentFilter(dtCrowdHandleSlot(MakeHandle(m_AgentHandle)));
}

Transform* NavMeshAgent::GetTransformPtr() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

// The point under the agent, where it touches the mesh: the base offset taken down the Transform's
// local Y axis, so rotation and scale count. With offset 1 and an upright, unscaled Transform at
// height 3 the point is at height 2; with a Y scale of 2 it is at height 1.
Vector3f NavMeshAgent::MeshPointFromTransform(const Transform& transform) const
{
    return transform.TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

// The inverse of MeshPointFromTransform: where the Transform's origin must be for its mesh point
// to fall on the given one. Both must use the same offset, or the agent would drift each time a
// position goes to the crowd and back.
Vector3f NavMeshAgent::OriginFromMeshPoint(const Transform& transform, const float* meshPoint) const
{
    return transform.TransformPointWithLocalOffset(ToVector(meshPoint), Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

void NavMeshAgent::FillAgentParams(dtCrowdAgentParams& params) const
{
    Vector3f scale(1.0f, 1.0f, 1.0f);
    if (const Transform* transform = GetTransformPtr())
        scale = transform->GetWorldScaleLossy();
    // The crowd's agent is an upright cylinder with one radius, so the larger horizontal scale is
    // used to cover the object. Radius 0.5 under a scale of (2, 1, 3) gives 1.5. The absolute
    // values allow for mirrored objects.
    const float horizontal = std::max(std::fabs(scale.x), std::fabs(scale.z));
    const float vertical = std::fabs(scale.y);
    params.radius = ClampSize(m_Radius * horizontal);
    params.height = ClampSize(m_Height * vertical);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    // A lower designer priority weighs more in the crowd.
    params.priority = kMaximumAvoidancePriority - ClampInt(m_AvoidancePriority, 0, kMaximumAvoidancePriority);
    params.updateFlags = 0;
    if (m_ObstacleAvoidanceType != kNoObstacleAvoidance)
        params.updateFlags |= kDtCrowdObstacleAvoidance;
    if (m_AutoTraverseOffMeshLink)
        params.updateFlags |= kDtCrowdAutoTraverseOffMesh;
    if (m_AutoBraking)
        params.updateFlags |= kDtCrowdAutoBraking;
    params.obstacleAvoidanceType = (uint8_t)m_ObstacleAvoidanceType;
    params.walkableMask = m_WalkableMask;
}

void NavMeshAgent::AddToCrowdSystem()
{
    // Agents join the crowd only while the world is playing; otherwise they stay unplaced, without
    // a warning.
    if (!IsWorldPlaying())
        return;
    dtCrowd* crowd = GetCrowdSystem();
    if (GetInternalNavMeshQuery() == nullptr || crowd == nullptr)
    {
        WarningString("Failed to create agent because there is no valid NavMesh");
        return;
    }
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    dtCrowdAgentParams params;
    FillAgentParams(params);
    const Vector3f start = MeshPointFromTransform(*transform);
    dtCrowdHandle handle;
    // Fails when the mesh point is too far from the mesh. The handle member is assigned only after
    // success, so a failed attempt leaves no handle behind.
    if (!crowd->addAgent(handle, &start.x, &params))
    {
        WarningStringObject("Failed to create agent because it is not close enough to the NavMesh", this);
        return;
    }
    m_AgentHandle = handle.index;
    const dtCrowdAgent* agent = crowd->getAgent(handle);
    // The agent starts with its own polygon and position as its target. A first SetDestination
    // within that polygon can therefore move the path's end without a search, while one in another
    // polygon requests a path.
    m_TargetPolyRef = agent->corridor.getFirstPoly();
    m_Destination = ToVector(agent->corridor.getPos());
    m_RequestedDestination = m_Destination;
    // The Transform may have been turned while the agent was out of the crowd, so the heading is
    // read again at the next rotation update.
    m_Yaw = kInfinity;

    float costs[kLayerCount];
    const NavMeshLayers* layers = GetNavMeshLayersPtr();
    // The filter starts from the project-wide layer costs, or 1 for each layer when there are
    // none. Joining the crowd again, as Warp does, therefore replaces costs set with SetLayerCost.
    for (unsigned int layer = 0; layer < kLayerCount; ++layer)
        costs[layer] = layers != nullptr ? layers->GetLayerCost(layer) : 1.0f;
    crowd->initializeAgentFilter(handle, costs, (int)kLayerCount);
}

void NavMeshAgent::RemoveFromCrowdSystem()
{
    // Also reached with a handle the crowd no longer knows. It is cleared so that it cannot later
    // be taken for a valid one.
    if (!IsPlaced())
    {
        m_AgentHandle = -1;
        return;
    }
    dtCrowdHandle handle = MakeHandle(m_AgentHandle);
    GetCrowdSystem()->removeAgent(handle);
    m_AgentHandle = -1;
    m_TargetPolyRef = kNoTargetPoly;
}

void NavMeshAgent::OnNavMeshChanged()
{
    if (IsPlaced())
        ReinstateInCrowdSystem();
    else
    {
        // Any handle left here is not valid in the present crowd, so it is cleared before the
        // agent tries to join. This gives agents that found no mesh earlier another chance on the
        // new one.
        m_AgentHandle = -1;
        AddToCrowdSystem();
    }
}

void NavMeshAgent::ReinstateInCrowdSystem()
{
    dtCrowd* crowd = GetCrowdSystem();
    // The old reference belongs to the mesh before the change. Clearing it makes SetDestination
    // below request a full path instead of adjusting the end of the old one.
    m_TargetPolyRef = kNoTargetPoly;
    // Keeps the agent in the crowd if the start of its path can be found on the changed mesh. If
    // not, the agent leaves the crowd and reads as unplaced.
    if (!crowd->remapAgentPathStart(MakeHandle(m_AgentHandle)))
    {
        RemoveFromCrowdSystem();
        return;
    }
    if (m_AutoRepath && m_HasRequestedDestination)
    {
        // SetDestination ends an explicit stop and turns position updates on. Both are saved and
        // put back so that a mesh change does not set a stopped agent walking.
        const bool stopExplicit = m_StopExplicit != 0;
        const bool updatePosition = m_UpdatePosition != 0;
        SetDestination(m_RequestedDestination);
        m_StopExplicit = stopExplicit ? 1 : 0;
        SetUpdatePosition(updatePosition);
    }
}

void NavMeshAgent::UpdateActiveAgentParameters()
{
    // Clamps the settings even when the agent is not placed. The setters below that store their
    // argument unclamped depend on this call to bring it into range.
    CheckConsistency();
    if (!IsPlaced())
        return;
    dtCrowdAgentParams params;
    // All parameters are rebuilt and sent together, since the crowd takes the whole set and the
    // Transform's scale may have changed too.
    FillAgentParams(params);
    GetCrowdSystem()->updateAgentParameters(MakeHandle(m_AgentHandle), &params);
}

void NavMeshAgent::SetRadius(float radius)
{
    m_Radius = ClampSize(radius);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetHeight(float height)
{
    m_Height = ClampSize(height);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetSpeed(float speed)
{
    m_Speed = ClampSpeed(speed);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAcceleration(float acceleration)
{
    // Stored as given; the update below cuts a negative value or NaN to 0 before the crowd sees
    // it.
    m_Acceleration = acceleration;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAngularSpeed(float angularSpeed)
{
    m_AngularSpeed = angularSpeed;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAvoidancePriority(int priority)
{
    m_AvoidancePriority = priority;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetObstacleAvoidanceType(int type)
{
    m_ObstacleAvoidanceType = type;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAutoBraking(bool autoBraking)
{
    m_AutoBraking = autoBraking;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAutoTraverseOffMeshLink(bool autoTraverse)
{
    m_AutoTraverseOffMeshLink = autoTraverse;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetWalkableMask(uint32_t mask)
{
    if (mask == m_WalkableMask)
        return;
    m_WalkableMask = mask;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetBaseOffset(float baseOffset)
{
    // The crowd agent stays where it is on the mesh and the Transform is shifted to match. When
    // position updates are off, the Transform is left alone.
    m_BaseOffset = baseOffset;
    if (!IsPlaced() || !m_UpdatePosition)
        return;
    if (Transform* transform = GetTransformPtr())
        transform->SetPositionWithLocalOffset(ToVector(GetInternalAgent()->position), Vector3f(0.0f, -baseOffset, 0.0f));
}

void NavMeshAgent::SetUpdatePosition(bool updatePosition)
{
    // Without this return, a repeated true would push the Transform's point into the crowd and
    // could displace a walking agent.
    if ((m_UpdatePosition != 0) == updatePosition)
        return;
    m_UpdatePosition = updatePosition ? 1 : 0;
    if (!updatePosition || !IsPlaced())
        return;
    // The simulation continues from wherever the Transform was moved meanwhile.
    if (const Transform* transform = GetTransformPtr())
    {
        const Vector3f point = MeshPointFromTransform(*transform);
        GetCrowdSystem()->updateAgentPosition(MakeHandle(m_AgentHandle), &point.x);
    }
}

void NavMeshAgent::SetUpdateRotation(bool updateRotation)
{
    m_UpdateRotation = updateRotation ? 1 : 0;
    if (!updateRotation)
        return;
    // The agent turns on from the way the object faces now, not from the heading held when
    // rotation updates were turned off.
    if (const Transform* transform = GetTransformPtr())
        m_Yaw = EulerYaw(*transform);
}

bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    if (!CheckPlaced("SetDestination"))
        return false;
    // Stored before anything can fail, as given and not moved onto the mesh. Automatic repathing
    // and ReinstateInCrowdSystem can then try the same target again, even after a call that
    // returned false.
    m_RequestedDestination = target;
    m_HasRequestedDestination = 1;

    dtCrowd* crowd = GetCrowdSystem();
    const dtCrowdHandle handle = MakeHandle(m_AgentHandle);
    dtPolyRef ref = 0;
    float nearest[3];
    // Searches a box of the crowd's query extents around the target, for polygons this agent's
    // filter admits. The reference stays 0 when there is none.
    crowd->getNavMeshQuery()->findNearestPoly(&target.x, crowd->getQueryExtents(), GetFilter(), &ref, nearest);
    if (ref == 0)
        return false;

    // A new path is requested when there is no target, the target polygon differs or the current
    // path is stale. The reference is updated only on acceptance, so a refused request cannot make
    // the next call adjust a path that was never set.
    bool accepted;
    if (m_TargetPolyRef == kNoTargetPoly || m_TargetPolyRef != ref || IsPathStale())
    {
        accepted = crowd->requestMoveTarget(handle, ref, nearest);
        if (accepted)
            m_TargetPolyRef = ref;
    }
    else
    {
        // Same polygon, fresh path: move the end without a new search.
        accepted = crowd->adjustMoveTarget(handle, m_TargetPolyRef, nearest);
    }
    if (!accepted)
        return false;
    // The point on the mesh, which can differ from the requested target.
    m_Destination = ToVector(nearest);
    // An accepted destination ends an explicit Stop and lets the crowd move the Transform again. A
    // refused one leaves the agent stopped.
    if (m_StopExplicit)
    {
        m_StopExplicit = 0;
        SetUpdatePosition(true);
    }
    return true;
}

void NavMeshAgent::ResetPath()
{
    if (!CheckPlaced("ResetPath"))
        return;
    GetCrowdSystem()->resetAgentPath(MakeHandle(m_AgentHandle));
    m_StopDistanceReached = 0;
    m_StopExplicit = 0;
    // Without this, UpdateState could repath to the destination just dropped.
    m_HasRequestedDestination = 0;
    m_TargetPolyRef = kNoTargetPoly;
}

// Teleports by leaving the crowd, moving the Transform and joining again at the new place. The
// current path is lost. When no mesh is near enough the result is false, but the Transform has
// still been moved.
bool NavMeshAgent::Warp(const Vector3f& position)
{
    if (IsPlaced())
        RemoveFromCrowdSystem();
    if (Transform* transform = GetTransformPtr())
        transform->SetPosition(position);
    AddToCrowdSystem();
    return IsPlaced();
}

void NavMeshAgent::Move(const Vector3f& offset)
{
    if (!CheckPlaced("Move"))
        return;
    dtCrowd* crowd = GetCrowdSystem();
    const dtCrowdHandle handle = MakeHandle(m_AgentHandle);
    // The offset is applied to the agent's position on the mesh, not to the Transform's origin.
    // The position is read again after the move because the crowd decides where the agent ends up.
    const Vector3f target = ToVector(crowd->getAgent(handle)->position) + offset;
    crowd->moveAgent(handle, &target.x);
    if (m_UpdatePosition)
        if (Transform* transform = GetTransformPtr())
            transform->SetPositionWithLocalOffset(ToVector(crowd->getAgent(handle)->position), Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

void NavMeshAgent::Stop(bool stopUpdates)
{
    if (!CheckPlaced("Stop"))
        return;
    // Only a flag here; the next UpdateState passes the stop on to the crowd. Until Resume,
    // ResetPath or an accepted destination clears it, each update stops the agent again.
    m_StopExplicit = 1;
    if (stopUpdates)
    {
        // The full stop: the velocity goes to zero at once and both position and rotation writes
        // to the Transform are suspended. Without stopUpdates the agent keeps writing its
        // Transform while it is stopped.
        const float still[3] = { 0.0f, 0.0f, 0.0f };
        GetCrowdSystem()->updateAgentVelocity(MakeHandle(m_AgentHandle), still);
        SetUpdatePosition(false);
        m_StopUpdates = 1;
    }
}

void NavMeshAgent::Resume()
{
    if (!CheckPlaced("Resume"))
        return;
    m_StopExplicit = 0;
    // When position updates were off, this also sends the Transform's present point to the crowd.
    // Rotation follows at the next UpdateState, which clears m_StopUpdates.
    SetUpdatePosition(true);
}

void NavMeshAgent::SetVelocity(const Vector3f& velocity)
{
    if (IsPlaced())
        GetCrowdSystem()->updateAgentVelocity(MakeHandle(m_AgentHandle), &velocity.x);
}

void NavMeshAgent::SetInternalAgentPosition(const Vector3f& position)
{
    if (!IsPlaced())
        return;
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    // Takes an origin and gives its mesh point, hence the positive offset where
    // OriginFromMeshPoint uses a negative one.
    const Vector3f point = transform->TransformPointWithLocalOffset(position, Vector3f(0.0f, m_BaseOffset, 0.0f));
    GetCrowdSystem()->moveAgent(MakeHandle(m_AgentHandle), &point.x);
}

bool NavMeshAgent::HasPath() const
{
    if (!IsPlaced() || m_TargetPolyRef == kNoTargetPoly)
        return false;
    const dtCrowdAgent* agent = GetInternalAgent();
    // A walking agent counts as having a path only while it has corners to steer to. On a link, or
    // waiting at one, it counts without them.
    return (agent->state == kDtCrowdAgentWalking && agent->cornerCount > 0) || agent->state == kDtCrowdAgentOffMesh || agent->state == kDtCrowdAgentWaitingAtLink;
}

bool NavMeshAgent::PathPending() const
{
    return IsPlaced() && GetInternalAgent()->hasMoveRequest;
}

bool NavMeshAgent::IsPathStale() const
{
    return IsPlaced() && GetInternalAgent()->corridor.isPathStale();
}

bool NavMeshAgent::IsPathPartial() const
{
    return IsPlaced() && GetInternalAgent()->corridor.isPathPartial();
}

bool NavMeshAgent::IsPathValid() const
{
    return IsPlaced() && GetInternalAgent()->corridor.isPathValid();
}

int NavMeshAgent::GetPathStatus() const
{
    // The values are 0 for complete, 1 for partial and 2 for invalid. An agent that is not placed
    // has no valid path, so it gives 2.
    if (!IsPathValid())
        return 2;
    return IsPathPartial() ? 1 : 0;
}

float NavMeshAgent::GetRemainingDistance() const
{
    if (!CheckPlaced("GetRemainingDistance"))
        return kInfinity;
    return GetCrowdSystem()->CalculateRemainingPath(MakeHandle(m_AgentHandle));
}

Vector3f NavMeshAgent::GetDestination() const
{
    // The corridor's target is used only when a path is in place and no request is pending.
    // Otherwise the answer is the last accepted destination, which is infinite for an agent that
    // has never been placed.
    if (IsPlaced() && m_TargetPolyRef != kNoTargetPoly && HasPath() && !PathPending())
        return ToVector(GetInternalAgent()->corridor.getTarget());
    return m_Destination;
}

Vector3f NavMeshAgent::GetEndPositionOfCurrentPath() const
{
    if (IsPlaced())
        return ToVector(GetInternalAgent()->corridor.getTarget());
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f NavMeshAgent::GetNextPosition() const
{
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    // Off the mesh, the Transform's own position stands in. On it, the crowd position is converted
    // to an origin, so the result shows where the Transform would go even while position updates
    // are off.
    if (!IsPlaced())
        return transform->GetPosition();
    return OriginFromMeshPoint(*transform, GetInternalAgent()->position);
}

Vector3f NavMeshAgent::GetNextCorner() const
{
    if (!IsPlaced())
    {
        const Transform* transform = GetTransformPtr();
        return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    }
    float target[3];
    GetCrowdSystem()->getSteerTarget(target, GetInternalAgent());
    return ToVector(target);
}

Vector3f NavMeshAgent::GetVelocity() const
{
    return IsPlaced() ? ToVector(GetInternalAgent()->actualVelocity) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f NavMeshAgent::GetDesiredVelocity() const
{
    return IsPlaced() ? ToVector(GetInternalAgent()->desiredVelocity) : Vector3f(0.0f, 0.0f, 0.0f);
}

void NavMeshAgent::UpdateState()
{
    if (!IsPlaced())
        return;
    // Measured once and shared by both steps, so stopping and repathing judge by the same
    // distance.
    const float remaining = GetCrowdSystem()->CalculateRemainingPath(MakeHandle(m_AgentHandle));
    StopOrResume(remaining);
    if (m_AutoRepath && m_HasRequestedDestination)
        RepathIfStuck(remaining);
}

// Sets the stop state afresh on each update. With stopping distance 2 and 1.5 left, the agent
// stops; if the target then moves off to 5, it resumes by itself. HasPath is required so that an
// agent without a path is not taken for one that has arrived.
void NavMeshAgent::StopOrResume(float remaining)
{
    // Strictly below: an agent exactly at its stopping distance still walks.
    m_StopDistanceReached = (m_StoppingDistance > remaining && HasPath()) ? 1 : 0;
    // Once the explicit stop has been lifted, by whichever call, rotation updates may run again.
    if (!m_StopExplicit)
        m_StopUpdates = 0;
    dtCrowd* crowd = GetCrowdSystem();
    if (m_StopExplicit || m_StopDistanceReached)
        crowd->stopAgent(MakeHandle(m_AgentHandle));
    else
        crowd->resumeAgent(MakeHandle(m_AgentHandle));
}

void NavMeshAgent::RepathIfStuck(float remaining)
{
    const dtCrowdAgent* agent = GetInternalAgent();
    const bool valid = agent->corridor.isPathValid();
    const bool partial = agent->corridor.isPathPartial();
    const bool offMesh = agent->state == kDtCrowdAgentOffMesh;
    const bool stale = agent->corridor.isPathStale();
    // Repaths in two cases: the path is invalid, or it is partial and stale and the agent has come
    // within its own radius of the end, for example radius 0.5 with 0.4 left. An agent crossing a
    // link is spared the second case.
    if (!valid || (!offMesh && partial && stale && agent->params.radius >= remaining))
    {
        // The target usually lies in the same polygon as before. Clearing the reference forces a
        // new search where SetDestination might only move the end of the existing path.
        m_TargetPolyRef = kNoTargetPoly;
        SetDestination(m_RequestedDestination);
    }
}

void NavMeshAgent::UpdateTransform(float deltaTime)
{
    if (!IsPlaced())
        return;
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    int mask = 0;
    if (m_UpdatePosition)
    {
        // Written without notification, as is the rotation, so that one message at the end covers
        // both changes.
        transform->SetPositionWithoutNotification(OriginFromMeshPoint(*transform, GetInternalAgent()->position));
        mask |= kChangedPosition;
    }
    if (m_UpdateRotation && !m_StopUpdates)
    {
        UpdateRotation(*transform, deltaTime);
        mask |= kChangedRotation;
    }
    if (mask == 0)
        return;
    // The agent's own write must not come back to it, nor reach agents on child game objects,
    // which would take their parent's move as their own.
    MessageHandler* handler = Korva::GameObject::GetMessageHandlerPtr();
    if (handler != nullptr)
        handler->SetMessageEnabled(kTransformChanged.messageID, kNavMeshAgentClassID, false);
    // Sent while the message is off for agents, so other component types still hear of the move.
    // It must be switched on again right after, or no agent would notice outside moves of its
    // Transform.
    transform->SendTransformChanged(mask);
    if (handler != nullptr)
        handler->SetMessageEnabled(kTransformChanged.messageID, kNavMeshAgentClassID, true);
}

// Turns the object about the vertical axis toward its direction of travel, at a limited rate.
// m_Yaw is in radians and is kept between frames, so the heading need not be recovered from the
// quaternion each time.
void NavMeshAgent::UpdateRotation(Transform& transform, float deltaTime)
{
    if (m_Yaw == kInfinity)
        m_Yaw = EulerYaw(transform);
    const float* velocity = GetInternalAgent()->velocity;
    const float vx = velocity[0], vz = velocity[2];
    const float speedSquared = vx * vx + vz * vz;
    if (speedSquared > kMinimumTurningSpeedSquared)
    {
        // The arguments are x then z, so yaw 0 faces along +Z and a quarter turn faces +X.
        const float target = std::atan2(vx, vz);
        float turn = target - m_Yaw;
        // Brings the turn into 0 to two pi, then into minus pi to pi, so the agent turns the short
        // way. From yaw 3.0 to target -3.0 the raw turn is -6.0; adding two pi gives 0.283, a
        // small turn forward across the seam. It also copes with m_Yaw growing past a full circle.
        turn -= kTwoPi * std::floor(turn / kTwoPi);
        if (turn > kPi)
            turn -= kTwoPi;
        const float size = std::fabs(turn);
        // The lower of two rates: the angular speed, and one proportional to the remaining angle
        // that eases the turn out. At 120 degrees per second the limit is 2.09 radians per second;
        // at speed 3.5 with 0.283 to go, the second is 4.5 * 0.283 = 1.27 and wins.
        const float rate = std::min(m_AngularSpeed / 360.0f * kTwoPi, (std::sqrt(speedSquared) + 1.0f) * size);
        // Never more than the angle left, so a long frame cannot swing past the target.
        const float step = std::min(rate * deltaTime, size);
        m_Yaw += turn < 0.0f ? -step : step;
    }
    // A quaternion for a turn about Y takes half the angle. Since it is built from yaw alone, any
    // pitch or roll of the Transform is replaced.
    const float half = 0.5f * m_Yaw;
    transform.SetRotationWithoutNotification(Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half)));
}

// Handles changes made by others, since UpdateTransform mutes the message for its own. A move
// carries the crowd agent along, and a turn marks m_Yaw to be read again.
void NavMeshAgent::OnTransformChanged(int mask)
{
    if (!IsPlaced())
        return;
    if ((mask & kChangedPosition) != 0)
        if (const Transform* transform = GetTransformPtr())
        {
            const Vector3f point = MeshPointFromTransform(*transform);
            GetCrowdSystem()->updateAgentPosition(MakeHandle(m_AgentHandle), &point.x);
        }
    if ((mask & kChangedRotation) != 0)
        m_Yaw = kInfinity;
    // Radius and height are sent to the crowd multiplied by the world scale, so they must be
    // worked out again.
    if ((mask & kChangedScale) != 0)
        UpdateActiveAgentParameters();
}

bool NavMeshAgent::IsOnOffMeshLink() const
{
    return IsPlaced() && GetInternalAgent()->state == kDtCrowdAgentOffMesh;
}

// Fills the flags and identity of a link but not its end points, which the callers add. When the
// polygon is not a link, data is left untouched, and the search in GetNextOffMeshLinkData relies
// on that.
bool NavMeshAgent::SetOffMeshLinkDataFlags(OffMeshLinkData& data, uint32_t polyRef) const
{
    const NavMeshManager* manager = GetNavMeshManagerPtr();
    const dtNavMesh* mesh = manager != nullptr ? manager->GetInternalNavMesh() : nullptr;
    int instanceID = 0;
    uint16_t linkType = 0;
    bool activated = false;
    if (mesh == nullptr || !mesh->GetOffMeshLinkData(polyRef, &instanceID, &linkType, &activated))
        return false;
    data.valid = 1;
    data.activated = activated ? 1 : 0;
    data.instanceID = instanceID;
    data.linkType = linkType;
    return true;
}

bool NavMeshAgent::GetCurrentOffMeshLinkData(OffMeshLinkData& data) const
{
    // Cleared first, so that a false result leaves a record whose valid field is 0.
    std::memset(&data, 0, sizeof(data));
    if (!IsOnOffMeshLink())
        return false;
    const dtCrowdAgentAnimation* animation = GetCrowdSystem()->getAgentAnimation(MakeHandle(m_AgentHandle));
    if (animation == nullptr || !SetOffMeshLinkDataFlags(data, animation->linkRef))
        return false;
    data.startPos = ToVector(animation->linkStart);
    data.endPos = ToVector(animation->linkEnd);
    return true;
}

bool NavMeshAgent::GetNextOffMeshLinkData(OffMeshLinkData& data) const
{
    std::memset(&data, 0, sizeof(data));
    if (!IsPlaced())
        return false;
    const dtPathCorridor& corridor = GetInternalAgent()->corridor;
    if (!corridor.isPathValid())
        return false;
    const dtPolyRef* path = corridor.getPath();
    // Starts at 1 because the end points are asked for with the polygon before the link, path[i -
    // 1], which tells from which side it is entered. In a path of polygons A, B, link, C the link
    // is found at i = 2 with B before it. Only the first link ahead is reported.
    for (int i = 1; i < corridor.getPathCount(); ++i)
    {
        if (!SetOffMeshLinkDataFlags(data, path[i]))
            continue;
        float start[3], end[3];
        if (GetInternalNavMeshQuery()->getAttachedNavMesh()->getOffMeshConnectionPolyEndPoints(path[i - 1], path[i], start, end) != kDtSuccess)
        {
            // The flags were already filled in, so the record is cleared again; otherwise it would
            // claim to be valid without end points.
            std::memset(&data, 0, sizeof(data));
            return false;
        }
        data.startPos = ToVector(start);
        data.endPos = ToVector(end);
        return true;
    }
    return false;
}

void NavMeshAgent::ActivateCurrentOffMeshLink(bool activated)
{
    if (!IsOnOffMeshLink())
        return;
    const dtPolyRef linkRef = GetCrowdSystem()->getAgentAnimation(MakeHandle(m_AgentHandle))->linkRef;
    int instanceID = 0;
    if (activated)
    {
        // Re-activates the link this agent switched off, wherever it stands now.
        instanceID = m_DeactivatedLinkInstanceID;
        // Forgotten once used, so a second activation does not touch that link again but acts on
        // the polygon of the current one.
        m_DeactivatedLinkInstanceID = 0;
    }
    else
    {
        const dtNavMesh* mesh = GetInternalNavMeshQuery()->getAttachedNavMesh();
        if (!dtStatusSucceed(mesh->getOffMeshLinkInstanceIDByRef(linkRef, &instanceID)))
            instanceID = 0;
        // Remembered because the agent may be on a different link by the time it asks for
        // activation. An ID of 0 means the link has no known object.
        m_DeactivatedLinkInstanceID = instanceID;
    }
    // A link that belongs to an OffMeshLink component is switched through it. For an ID of 0, or
    // one that no longer leads to such a component, access to the link polygon itself is changed
    // below.
    if (OffMeshLink* link = instanceID != 0 ? dynamic_instanceID_cast<OffMeshLink*>(instanceID) : nullptr)
    {
        link->SetActivated(activated);
        return;
    }
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
        settings->SetOffMeshPolyAccess(linkRef, activated);
}

void NavMeshAgent::CompleteOffMeshLink()
{
    if (!CheckPlaced("CompleteOffMeshLink"))
        return;
    GetCrowdSystem()->completeOffMeshLink(dtCrowdHandleSlot(MakeHandle(m_AgentHandle)));
}

void NavMeshAgent::SetLayerCost(unsigned int layer, float cost)
{
    if (!CheckPlaced("SetLayerCost"))
        return;
    if (layer >= kLayerCount)
    {
        ErrorString("Index out of bounds");
        return;
    }
    // Changes the cost for this agent alone, in its own filter; the costs in NavMeshLayers stay as
    // they are.
    GetCrowdSystem()->updateAgentFilterCost(dtCrowdHandleSlot(MakeHandle(m_AgentHandle)), (int)layer, cost);
}

float NavMeshAgent::GetLayerCost(unsigned int layer) const
{
    // Must come before the filter is used, since GetFilter returns null for an agent that is not
    // placed. The 0 returned here and for a bad layer comes with a logged error.
    if (!CheckPlaced("GetLayerCost"))
        return 0.0f;
    if (layer >= kLayerCount)
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return GetFilter()->getAreaCost((int)layer);
}

IMPLEMENT_CLASS(NavMeshAgent)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshAgent)

IMPLEMENT_REGISTER_CLASS(NavMeshAgent, &NavMeshAgent::InitializeClass, nullptr, &NavMeshAgent::CleanupClass)
