// NavMeshObstacle: the engine class with class ID 208, derived from Behaviour. Either a moving
// cylinder in the crowd that agents steer around, or, with m_Carve set, a box the carving system
// cuts out of the navigation mesh so that paths go around it; never both at once.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

class dtCrowd;
class Matrix4x4f;
class Transform;
struct NavMeshCarveData;

class NavMeshObstacle : public Behaviour
{
    REGISTER_DERIVED_CLASS(NavMeshObstacle, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Carve status bits.
    enum { kCarveMoved = 1, kCarveForceRebuild = 2 };

    NavMeshObstacle(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshObstacle() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    int CalculateSupportedMessages() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void SetVelocity(const Vector3f& velocity);
    bool GetCarving() const { return m_Carve; }
    void SetCarving(bool carve);
    float GetMoveThreshold() const { return m_MoveThreshold; }
    void SetMoveThreshold(float threshold) { m_MoveThreshold = threshold; }

    // The crowd cylinder: radius by the larger horizontal scale, height by the vertical one.
    void GetScaledDimensions(float& radius, float& height) const;
    // The carve box: the local-to-world matrix and the half extents in local space.
    void CalculateTransformAndSize(Matrix4x4f& transform, Vector3f& size) const;

    // The carving system's calls.
    bool NeedsRebuild() const;
    void WillRebuildNavmesh(NavMeshCarveData& carveData);
    int GetCarveHandle() const { return m_CarveHandle; }
    void SetCarveHandle(int handle) { m_CarveHandle = handle; }
    int GetCarveStatus() const { return m_Status; }

    // The navigation manager's and the messages' calls.
    void OnNavMeshChanged();
    void OnNavMeshCleanup();
    void OnTransformChanged(int mask);
    void OnVelocityChanged(const Vector3f& velocity) { SetVelocity(velocity); }
    int GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }
    // The crowd obstacle's handle index, -1 while not a crowd obstacle.
    int GetCrowdHandle() const { return m_ObstacleHandle; }
    dtCrowd* GetCrowdSystem() const;

private:
    void AddToCrowdSystem();
    void RemoveFromCrowdSystem();
    void AddOrRemoveObstacle();
    void UpdateCrowdDimensions();
    void UpdateCrowdPosition();
    bool IsCrowdObstacle() const { return m_ObstacleHandle != -1; }
    Transform* GetTransformPtr() const;
    Vector3f GetWorldPosition() const;

    float m_Radius;
    float m_Height;
    Vector3f m_Velocity;
    float m_MoveThreshold;
    Vector3f m_LastCarvePosition;
    int m_Status;
    // Position in the navigation manager's list, -1 while not registered.
    int m_ManagerIndex;
    int m_ObstacleHandle;
    int m_CarveHandle;
    bool m_Carve;
};

template<class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    // The last field: nothing follows, so no alignment.
    transfer.Transfer(m_Carve, "m_Carve");
}
