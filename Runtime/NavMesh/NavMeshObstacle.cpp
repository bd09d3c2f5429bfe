// NavMeshObstacle: its registration and stored settings, its two roles (crowd cylinder or carving
// box) and the moves between them, and what its Transform and the physics step tell it.
#include "Runtime/NavMesh/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/ObjectBounds.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/NavMesh/NavMeshCarving.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavigationCylinder.h"

namespace
{
// Lets an obstacle act either as a cylinder in the crowd or as a shape carved out of the mesh, as
// m_Carve selects. AddToManager registers it and picks the role, AddOrRemoveObstacle moves it
// between the two, and a handle of -1 means it is not in that system. Transform messages pass
// position and size on to the crowd and also mark m_Status. The carving side reads that mark
// through NeedsRebuild, and WillRebuildNavmesh clears it once the current shape has been handed
// over.
const float kMinimumObstacleSize = 0.00001f;

// Comparisons are false for NaN, so a NaN ends as the lower bound too.
float AtLeastMinimumSize(float value)
{
    // 0.5 passes through, while 0 and -2 both become 0.00001, so a size set this way is never zero
    // or negative.
    return value > kMinimumObstacleSize ? value : kMinimumObstacleSize;
}

// Obstacles store only the index, and the crowd wants a handle. Callers check IsCrowdObstacle
// first, so -1 is not wrapped.
dtCrowdHandle CrowdObstacleHandle(int index)
{
    dtCrowdHandle handle;
    handle.index = index;
    return handle;
}

// The message's integer is the mask of changed parts that OnTransformChanged tests bit by bit.
void NavMeshObstacleTransformChanged(void* receiver, int, MessageData& data)
{
    Korva::MessageReceiver<NavMeshObstacle>(receiver).OnTransformChanged((int)data.data);
}

void NavMeshObstacleVelocityChanged(void* receiver, int, MessageData& data)
{
    Korva::MessageReceiver<NavMeshObstacle>(receiver).OnVelocityChanged(*data.GetPointer<Vector3f>());
}
}

// Starts in neither system and with the force flag set, so the first NeedsRebuild answers true
// whatever the distance moved.
NavMeshObstacle::NavMeshObstacle(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Radius(0.5f)
    , m_Height(2.0f)
    , m_Velocity(Vector3f::zero)
    , m_MoveThreshold(0.0f)
    , m_LastCarvePosition(Vector3f::zero)
    , m_Status(kCarveForceRebuild)
    , m_ManagerIndex(-1)
    , m_ObstacleHandle(-1)
    , m_CarveHandle(-1)
    , m_Carve(false)
{
}

NavMeshObstacle::~NavMeshObstacle()
{
}

void NavMeshObstacle::InitializeClass()
{
    // The parameter kinds must match what the handlers read: an integer mask here, a pointer to a
    // Vector3f for the velocity below.
    Korva::GameObject::RegisterMessageHandler(kNavMeshObstacleClassID, kTransformChanged, &NavMeshObstacleTransformChanged, kMessageParamInt);
    Korva::GameObject::RegisterMessageHandler(kNavMeshObstacleClassID, kDidVelocityChange, &NavMeshObstacleVelocityChanged, kMessageParamVector3);
}

void NavMeshObstacle::CleanupClass()
{
}

int NavMeshObstacle::CalculateSupportedMessages()
{
    // Asks the physics step for the rigid body's velocity after each simulation step.
    return Korva::kSupportsVelocityChanged;
}

void NavMeshObstacle::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // With no index the obstacle is not registered yet, and AddToManager will choose its role
    // later.
    if (m_ManagerIndex != -1)
        AddOrRemoveObstacle();
    // Loading writes the fields directly and bypasses the setters, so the crowd's copy of position
    // and size is refreshed here.
    if (IsCrowdObstacle() && GetCrowdSystem() != nullptr)
    {
        UpdateCrowdPosition();
        UpdateCrowdDimensions();
    }
}

void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = AtLeastMinimumSize(m_Radius);
    m_Height = AtLeastMinimumSize(m_Height);
    // Written as a negated comparison so that NaN, for which every comparison is false, also
    // becomes 0; a plain "less than 0" would let it through.
    if (!(m_MoveThreshold >= 0.0f))
        m_MoveThreshold = 0.0f;
}

// Sets the fields only. The role follows m_Carve when AddOrRemoveObstacle next runs, as it does
// from AwakeFromLoad for a registered obstacle.
void NavMeshObstacle::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_MoveThreshold = 0.0f;
    m_Carve = false;
}

void NavMeshObstacle::SmartReset()
{
    Super::SmartReset();
    const NavigationCylinder cylinder = FitNavigationCylinder(GetGameObjectPtr());
    m_Radius = cylinder.radius;
    UpdateCrowdDimensions();
    m_Height = cylinder.height;
    UpdateCrowdDimensions();
}

void NavMeshObstacle::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr)
        return;
    manager->RegisterObstacle(*this, m_ManagerIndex);
    // A carving obstacle joins the crowd here as well; the next call takes it out again when it
    // hands it to the carving system.
    AddToCrowdSystem();
    AddOrRemoveObstacle();
}

void NavMeshObstacle::RemoveFromManager()
{
    // Goes through the manager to find the crowd, so it does its work only while the manager
    // exists; without one it just forgets the handle.
    RemoveFromCrowdSystem();
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr)
    {
        // The manager took its lists and the carving system with it, so there is nothing to leave
        // and only the stored indices are reset.
        m_ManagerIndex = -1;
        m_CarveHandle = -1;
        return;
    }
    if (m_ManagerIndex != -1)
        manager->UnregisterObstacle(m_ManagerIndex);
    if (m_CarveHandle != -1 && manager->GetCarvingSystem() != nullptr)
        manager->GetCarvingSystem()->RemoveObstacle(m_CarveHandle);
}

// Looked up on each use and not cached, because unbinding a mesh destroys the crowd and a later
// bind makes another.
dtCrowd* NavMeshObstacle::GetCrowdSystem() const
{
    const NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetCrowdSystem() : nullptr;
}

Transform* NavMeshObstacle::GetTransformPtr() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

Vector3f NavMeshObstacle::GetWorldPosition() const
{
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

void NavMeshObstacle::GetScaledDimensions(float& radius, float& height) const
{
    const Transform* transform = GetTransformPtr();
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f::one;
    // The cylinder is round, so the larger horizontal scale wins, and the absolute values keep a
    // mirrored object positive. Scale (2, -3, 1) with radius 0.5 and height 2 gives radius 1 and
    // height 6.
    radius = std::max(std::fabs(scale.z), std::fabs(scale.x)) * m_Radius;
    height = std::fabs(scale.y) * m_Height;
}

// The size is left unscaled, unlike in GetScaledDimensions, because the matrix already carries the
// scale. The object's local bounds are preferred; radius and height serve only when there are
// none.
void NavMeshObstacle::CalculateTransformAndSize(Matrix4x4f& transform, Vector3f& size) const
{
    const Transform* own = GetTransformPtr();
    transform = own != nullptr ? own->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    AABB bounds;
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateLocalAABB(*gameObject, &bounds))
        size = bounds.m_Extent;
    else
        size = Vector3f(m_Radius, m_Height, m_Radius);
}

void NavMeshObstacle::UpdateCrowdDimensions()
{
    dtCrowd* crowd = GetCrowdSystem();
    if (!IsCrowdObstacle() || crowd == nullptr)
        return;
    // The crowd takes the pair as radius, then height.
    float dimensions[2];
    GetScaledDimensions(dimensions[0], dimensions[1]);
    crowd->SetObstacleDimensions(CrowdObstacleHandle(m_ObstacleHandle), dimensions);
}

void NavMeshObstacle::UpdateCrowdPosition()
{
    dtCrowd* crowd = GetCrowdSystem();
    if (!IsCrowdObstacle() || crowd == nullptr)
        return;
    const Vector3f position = GetWorldPosition();
    crowd->SetObstaclePosition(CrowdObstacleHandle(m_ObstacleHandle), &position.x);
}

void NavMeshObstacle::SetRadius(float radius)
{
    m_Radius = AtLeastMinimumSize(radius);
    UpdateCrowdDimensions();
}

void NavMeshObstacle::SetHeight(float height)
{
    m_Height = AtLeastMinimumSize(height);
    UpdateCrowdDimensions();
}

void NavMeshObstacle::SetVelocity(const Vector3f& velocity)
{
    m_Velocity = velocity;
    dtCrowd* crowd = GetCrowdSystem();
    if (IsCrowdObstacle() && crowd != nullptr)
        crowd->SetObstacleVelocity(CrowdObstacleHandle(m_ObstacleHandle), &m_Velocity.x);
}

void NavMeshObstacle::SetCarving(bool carve)
{
    // Setting the same value again must stop here, since AddOrRemoveObstacle would otherwise force
    // a rebuild for no change.
    if (carve == m_Carve)
        return;
    m_Carve = carve;
    AddOrRemoveObstacle();
}

bool NavMeshObstacle::NeedsRebuild() const
{
    if (m_Status == 0)
        return false;
    if ((m_Status & kCarveForceRebuild) != 0)
        return true;
    // Only the moved flag is left here. Squares are compared to avoid a root: with threshold 0.5,
    // a move of 0.3 gives 0.09 against 0.25 and does not count, while 0.6 gives 0.36 and does. The
    // distance runs from the last carve, so small steps add up.
    return SqrMagnitude(GetWorldPosition() - m_LastCarvePosition) > m_MoveThreshold * m_MoveThreshold;
}

void NavMeshObstacle::WillRebuildNavmesh(NavMeshCarveData& carveData)
{
    CalculateTransformAndSize(carveData.transform, carveData.size);
    // Becomes the reference point for the threshold. With the status cleared as well, NeedsRebuild
    // stays false until the next change.
    m_LastCarvePosition = GetWorldPosition();
    m_Status = 0;
}

void NavMeshObstacle::OnTransformChanged(int mask)
{
    // A rotation does not show in the distance test, so it forces the rebuild. Other changes only
    // add the moved flag, which keeps a force flag that is already pending.
    if ((mask & kChangedRotation) != 0)
        m_Status = kCarveForceRebuild;
    else
        m_Status |= kCarveMoved;
    if ((mask & kChangedPosition) != 0)
        UpdateCrowdPosition();
    if ((mask & kChangedScale) != 0)
        UpdateCrowdDimensions();
}

void NavMeshObstacle::AddToCrowdSystem()
{
    // Obstacles join the crowd only while the world is playing; carving has no such condition
    // here.
    if (!IsWorldPlaying())
        return;
    const NavMeshManager* manager = GetNavMeshManagerPtr();
    dtCrowd* crowd = manager != nullptr ? manager->GetCrowdSystem() : nullptr;
    if (crowd == nullptr || crowd->getNavMeshQuery() == nullptr)
        return;
    dtCrowdHandle handle;
    // On failure the handle stays -1 and the obstacle is simply not in the crowd; OnNavMeshChanged
    // tries again.
    if (!crowd->AddObstacle(handle))
        return;
    // Must be stored before the two updates, which return at once for an obstacle without a crowd
    // handle.
    m_ObstacleHandle = handle.index;
    UpdateCrowdPosition();
    UpdateCrowdDimensions();
}

void NavMeshObstacle::RemoveFromCrowdSystem()
{
    if (!IsCrowdObstacle())
        return;
    if (dtCrowd* crowd = GetCrowdSystem())
    {
        dtCrowdHandle handle = CrowdObstacleHandle(m_ObstacleHandle);
        crowd->RemoveObstacle(handle);
    }
    // Reset even when the crowd is already gone, so that the obstacle can join a later one.
    m_ObstacleHandle = -1;
}

void NavMeshObstacle::OnNavMeshChanged()
{
    // A carving obstacle stays out of the crowd; one that came before the carving system (made
    // with the first mesh) joins it now.
    if (m_Carve)
        AddOrRemoveObstacle();
    else if (!IsCrowdObstacle())
        AddToCrowdSystem();
    // The obstacle may not have moved, but the changed mesh does not have its shape cut out yet,
    // so distance must not decide.
    m_Status |= kCarveForceRebuild;
}

// Leaves the carving handle alone: the manager destroys the crowd on unbinding but keeps the
// carving system.
void NavMeshObstacle::OnNavMeshCleanup()
{
    RemoveFromCrowdSystem();
}

void NavMeshObstacle::AddOrRemoveObstacle()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    NavMeshCarving* carving = manager != nullptr ? manager->GetCarvingSystem() : nullptr;
    if (carving == nullptr)
        return;
    // Acts only when the flag and the handle disagree, so repeated calls neither add nor remove
    // twice.
    if (m_Carve && m_CarveHandle == -1)
    {
        carving->AddObstacle(*this, m_CarveHandle);
        RemoveFromCrowdSystem();
    }
    else if (!m_Carve && m_CarveHandle != -1)
    {
        carving->RemoveObstacle(m_CarveHandle);
        AddToCrowdSystem();
    }
    // Also reached when the role did not change, so a reload of an obstacle that already carves
    // still forces a new carve with its current values.
    m_Status |= kCarveForceRebuild;
}

IMPLEMENT_CLASS(NavMeshObstacle)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshObstacle)

IMPLEMENT_REGISTER_CLASS(NavMeshObstacle, &NavMeshObstacle::InitializeClass, nullptr, &NavMeshObstacle::CleanupClass)
