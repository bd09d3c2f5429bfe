// Physics2DSettings (class ID 19, manager slot 16): the project's 2D physics settings: gravity,
// the default material, the solver iteration counts, whether queries see triggers and the layer
// collision matrix that the world's contact filter, ContactFilter2D, consults. Its class
// initialisation and clean-up make and destroy the 2D world.
#pragma once

#include <box2d/b2_world_callbacks.h>

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

class Physics2DSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(Physics2DSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum { kLayerCount = 32, kDefaultVelocityIterations = 8, kDefaultPositionIterations = 3 };
    // The most solver iterations of either kind: the solver settles far below this, and every
    // iteration runs over every contact in each fixed step.
    enum { kMaxSolverIterations = 128 };
    // The largest gravity component that is kept, in units per second squared.
    static constexpr float kMaxGravity = 1000000.0f;

    Physics2DSettings(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    static void InitializeClass();
    static void CleanupClass();

    const Vector2f& GetGravity() const { return m_Gravity; }
    // Stores the gravity, gives it to the world and wakes the bodies it pulls (any value but 0, 0).
    void SetGravity(const Vector2f& gravity);
    int GetVelocityIterations() const { return m_VelocityIterations; }
    void SetVelocityIterations(int iterations);
    int GetPositionIterations() const { return m_PositionIterations; }
    void SetPositionIterations(int iterations);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool hit) { m_RaycastsHitTriggers = hit; }
    // Loaded from its file when it is not loaded yet; null when the project names none.
    PhysicsMaterial2D* GetDefaultPhysicsMaterial() const;

    // Layers 0..31; the matrix keeps both bits of a pair.
    void IgnoreCollision(int layerA, int layerB, bool ignore);
    bool GetIgnoreCollision(int layerA, int layerB) const;
    // Always 32 entries: entry i, bit j set when layers i and j collide.
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

private:
    void ApplyGravityToWorld();
    // A stored matrix of another length is brought to 32 entries (missing layers collide with
    // every layer); the length it had is kept until waking logs it.
    void ResizeLayerCollisionMatrix();

    Vector2f m_Gravity;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    int32_t m_VelocityIterations;
    int32_t m_PositionIterations;
    bool m_RaycastsHitTriggers;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    // The entry count of a stored matrix that was not 32 entries long, -1 otherwise.
    int32_t m_StoredMatrixLength;
};

Physics2DSettings& GetPhysics2DSettings();
Physics2DSettings* GetPhysics2DSettingsPtr();

// The world's contact filter: two fixtures collide when both colliders are enabled and the layer
// collision matrix lets their game objects' layers collide. Box2D's own category, mask and group
// filtering is not used.
class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

template<class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    if (transfer.IsReading())
        ResizeLayerCollisionMatrix();
}
