// NavMeshAgent: the engine class with class ID 195, derived from Behaviour. It places one crowd
// agent on the level's navigation mesh below its Transform, turns destinations into the crowd's
// move requests, and each frame reads the crowd agent back: it holds still within its stopping
// distance, asks for a new path when the old one went bad, and moves and turns its Transform.
#pragma once

#include <cstdint>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

class dtCrowd;
class dtNavMeshQuery;
class NavMeshPath;
class dtQueryFilter;
class Transform;
struct dtCrowdAgent;
struct dtCrowdHandle;
struct NavMeshHit;
struct dtCrowdAgentParams;

// An off-mesh link as scripts see it; all zero when it describes none.
struct OffMeshLinkData
{
    int32_t valid;
    int32_t activated;
    int32_t instanceID;
    int32_t linkType;
    Vector3f startPos;
    Vector3f endPos;
};

enum ObstacleAvoidanceType
{
    kNoObstacleAvoidance = 0,
    kLowQualityObstacleAvoidance = 1,
    kMedQualityObstacleAvoidance = 2,
    kGoodQualityObstacleAvoidance = 3,
    kHighQualityObstacleAvoidance = 4
};

class NavMeshAgent : public Behaviour
{
    REGISTER_DERIVED_CLASS(NavMeshAgent, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The target polygon while there is no move target.
    static const uint32_t kNoTargetPoly = 0xFFFFFFFFu;

    NavMeshAgent(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // Stored values out of range are logged and replaced before the agent joins the crowd.
    void CheckStoredValues();
    void Reset() override;
    void SmartReset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The navigation manager's calls.
    void RemoveFromCrowdSystem();
    void OnNavMeshChanged();
    void UpdateState();
    void UpdateTransform(float deltaTime);
    void OnTransformChanged(int mask);
    int GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }

    // Settings. Those that reach the crowd are sent at once to a placed agent.
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed);
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float acceleration);
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float angularSpeed);
    int GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int priority);
    int GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int type);
    bool GetAutoBraking() const { return m_AutoBraking; }
    void SetAutoBraking(bool autoBraking);
    bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
    void SetAutoTraverseOffMeshLink(bool autoTraverse);
    uint32_t GetWalkableMask() const { return m_WalkableMask; }
    void SetWalkableMask(uint32_t mask);
    bool GetAutoRepath() const { return m_AutoRepath; }
    void SetAutoRepath(bool autoRepath) { m_AutoRepath = autoRepath; }
    float GetStoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float distance) { m_StoppingDistance = distance; }
    float GetBaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float baseOffset);
    bool GetUpdatePosition() const { return m_UpdatePosition != 0; }
    void SetUpdatePosition(bool updatePosition);
    bool GetUpdateRotation() const { return m_UpdateRotation != 0; }
    void SetUpdateRotation(bool updateRotation);

    // Paths and movement.
    bool SetDestination(const Vector3f& target);
    void ResetPath();
    bool Warp(const Vector3f& position);
    void Move(const Vector3f& offset);
    void Stop(bool stopUpdates);
    void Resume();
    void SetVelocity(const Vector3f& velocity);
    void SetInternalAgentPosition(const Vector3f& position);

    bool HasPath() const;
    bool PathPending() const;
    bool IsPathStale() const;
    bool IsPathPartial() const;
    bool IsPathValid() const;
    // 0 complete, 1 partial, 2 invalid.
    int GetPathStatus() const;
    float GetRemainingDistance() const;
    Vector3f GetDestination() const;
    Vector3f GetEndPositionOfCurrentPath() const;
    Vector3f GetNextPosition() const;
    Vector3f GetNextCorner() const;
    Vector3f GetVelocity() const;
    Vector3f GetDesiredVelocity() const;
    bool IsStopped() const { return m_StopExplicit != 0 || m_StopDistanceReached != 0; }

    // Off-mesh links.
    bool IsOnOffMeshLink() const;
    bool GetCurrentOffMeshLinkData(OffMeshLinkData& data) const;
    bool GetNextOffMeshLinkData(OffMeshLinkData& data) const;
    bool SetOffMeshLinkDataFlags(OffMeshLinkData& data, uint32_t polyRef) const;
    void ActivateCurrentOffMeshLink(bool activated);
    void CompleteOffMeshLink();

    // Queries of the level's mesh from the agent's corridor position with its own filter; each
    // logs and answers false or 0 while the agent is not placed.
    bool Raycast(const Vector3f& target, NavMeshHit& hit);
    bool DistanceToEdge(NavMeshHit& hit);
    // A path to the target that leaves the agent's own path alone.
    int CalculatePolygonPath(const Vector3f& target, NavMeshPath& path);
    // Walks the agent's known corners up to maxDistance or the first polygon outside areaMask.
    bool SamplePathPosition(uint32_t areaMask, float maxDistance, NavMeshHit& hit);
    // Adopts the path in place of the agent's own; false when it is invalid or does not lead from
    // where the agent stands.
    bool SetPath(const NavMeshPath& path);
    void CopyPath(NavMeshPath& path) const;
    // The flags of the polygon (or off-mesh link) the agent is on.
    uint32_t GetCurrentPolygonMask() const;

    // This agent's own layer costs; they last until it next joins a crowd.
    void SetLayerCost(unsigned int layer, float cost);
    float GetLayerCost(unsigned int layer) const;

    bool IsPlaced() const;
    dtCrowd* GetCrowdSystem() const;
    dtNavMeshQuery* GetInternalNavMeshQuery() const;
    const dtCrowdAgent* GetInternalAgent() const;
    const dtQueryFilter* GetFilter() const;
    // The crowd handle's index, -1 while not placed.
    int32_t GetAgentHandle() const { return m_AgentHandle; }
    // The crowd parameters this agent sends, from its settings and its Transform's scale.
    void FillAgentParams(dtCrowdAgentParams& params) const;

private:
    // The stored fields' defaults.
    void SetDefaultSettings();
    void AddToCrowdSystem();
    void ReinstateInCrowdSystem();
    void UpdateActiveAgentParameters();
    void StopOrResume(float remaining);
    void RepathIfStuck(float remaining);
    void UpdateRotation(Transform& transform, float deltaTime);
    Transform* GetTransformPtr() const;
    // The agent's point on the mesh for its Transform, and the Transform origin for a mesh point.
    Vector3f MeshPointFromTransform(const Transform& transform) const;
    Vector3f OriginFromMeshPoint(const Transform& transform, const float* meshPoint) const;
    bool CheckPlaced(const char* operation) const;
    dtCrowdHandle GetCrowdHandle() const;

    float m_Radius;
    float m_Speed;
    float m_Acceleration;
    int32_t m_AvoidancePriority;
    float m_AngularSpeed;
    float m_StoppingDistance;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    float m_Height;
    float m_BaseOffset;
    uint32_t m_WalkableMask;
    int32_t m_ObstacleAvoidanceType;

    // A dtCrowdHandle's index.
    int32_t m_AgentHandle;
    int m_ManagerIndex;
    uint32_t m_TargetPolyRef;
    Vector3f m_Destination;
    Vector3f m_RequestedDestination;
    // Radians about world up; +infinity until read from the Transform.
    float m_Yaw;
    int32_t m_DeactivatedLinkInstanceID;
    uint8_t m_UpdatePosition : 1;
    uint8_t m_UpdateRotation : 1;
    uint8_t m_StopDistanceReached : 1;
    uint8_t m_StopExplicit : 1;
    uint8_t m_StopUpdates : 1;
    uint8_t m_HasRequestedDestination : 1;
};

template<class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Radius);
    TRANSFER(m_Speed);
    TRANSFER(m_Acceleration);
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    TRANSFER(m_AngularSpeed);
    TRANSFER(m_StoppingDistance);
    TRANSFER(m_AutoTraverseOffMeshLink);
    TRANSFER(m_AutoBraking);
    TRANSFER(m_AutoRepath);
    transfer.Align();
    TRANSFER(m_Height);
    TRANSFER(m_BaseOffset);
    TRANSFER(m_WalkableMask);
    TRANSFER(m_ObstacleAvoidanceType);
}
