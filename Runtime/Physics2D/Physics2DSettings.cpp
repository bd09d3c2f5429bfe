// Physics2DSettings: the settings and their defaults, gravity pushed into the world with the
// bodies it pulls woken, the iteration counts, the layer collision matrix (kept 32 entries long
// whatever was stored) and the contact filter that reads it.
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const Vector2f kDefault2DGravity(0.0f, -9.81f);
const uint32_t kAllLayerBits = 0xFFFFFFFFu;

// The lower test also keeps a negative number from turning into a huge index in the size_t casts
// below. The upper one keeps shifts such as 1u << layer below the 32 bits of an entry: 31 passes,
// 32 does not.
bool IsLayer2D(int layer)
{
    return layer >= 0 && layer < Physics2DSettings::kLayerCount;
}

void LogLayerRange()
{
    ErrorString(Format("layer numbers must be between 0 and %d", (int)Physics2DSettings::kLayerCount));
}
}

Physics2DSettings& GetPhysics2DSettings()
{
    return static_cast<Physics2DSettings&>(GetManagerFromContext(ManagerContext::kPhysics2DSettings));
}

// The pointer form suits callers that must cope with there being no settings object, as
// ContactFilter2D::ShouldCollide does.
Physics2DSettings* GetPhysics2DSettingsPtr()
{
    return static_cast<Physics2DSettings*>(GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings));
}

Physics2DSettings::Physics2DSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Gravity(kDefault2DGravity)
    , m_VelocityIterations(kDefaultVelocityIterations)
    , m_PositionIterations(kDefaultPositionIterations)
    , m_RaycastsHitTriggers(true)
    , m_LayerCollisionMatrix(kMemDynamicArray)
    , m_StoredMatrixLength(-1)
{
    // Growing from empty gives every entry all 32 bits, so at first every layer pair collides.
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayerBits);
}

void Physics2DSettings::InitializeClass()
{
    InitializePhysics2DManager();
}

void Physics2DSettings::CleanupClass()
{
    CleanupPhysics2DManager();
}

void Physics2DSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Any length from 0 up means the last read found a matrix that was not 32 long. A stored
    // length of 0 counts too, which is why -1 is the mark for nothing to report.
    if (m_StoredMatrixLength >= 0)
    {
        PersistentManager* persistentManager = GetPersistentManagerPtr();
        const KorvaStr file = persistentManager != nullptr ? persistentManager->GetPathName(GetInstanceID()) : KorvaStr();
        const char* source = file.empty() ? "the stored 2D physics settings" : file.c_str();
        WarningStringObject(Format("The 2D layer collision matrix in %s has %d entries instead of %d; entries past the last layer are dropped and missing layers collide with every layer.",
            source, (int)m_StoredMatrixLength, (int)kLayerCount), this);
        // Cleared once logged, so waking the same object again does not repeat the warning.
        m_StoredMatrixLength = -1;
    }
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        CheckStoredInt(*this, "m_VelocityIterations", m_VelocityIterations, 1, kMaxSolverIterations);
        CheckStoredInt(*this, "m_PositionIterations", m_PositionIterations, 1, kMaxSolverIterations);
        CheckStoredFloat(*this, "m_Gravity.x", m_Gravity.x, -kMaxGravity, kMaxGravity, kDefault2DGravity.x);
        CheckStoredFloat(*this, "m_Gravity.y", m_Gravity.y, -kMaxGravity, kMaxGravity, kDefault2DGravity.y);
    }
    // Comes after the checks, so the world gets whatever gravity they leave in m_Gravity.
    ApplyGravityToWorld();
}

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // The type is spelled out because std::clamp needs one type for all its arguments and the
    // limit is an enumerator. A count of 0 becomes 1 and 500 becomes 128.
    m_VelocityIterations = std::clamp<int32_t>(m_VelocityIterations, 1, kMaxSolverIterations);
    m_PositionIterations = std::clamp<int32_t>(m_PositionIterations, 1, kMaxSolverIterations);
}

void Physics2DSettings::Reset()
{
    // The default material and the trigger switch keep their values.
    Super::Reset();
    m_VelocityIterations = kDefaultVelocityIterations;
    m_PositionIterations = kDefaultPositionIterations;
    m_Gravity = kDefault2DGravity;
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayerBits);
    // The resize above fills just the entries it adds, so on a matrix already 32 long it changes
    // nothing. This fill is what brings ignored pairs back to colliding.
    std::fill(m_LayerCollisionMatrix.begin(), m_LayerCollisionMatrix.end(), kAllLayerBits);
}

// Called by Transfer after reading. With 5 stored entries, rows 0 to 4 are kept and rows 5 to 31
// get all bits; with 40, rows 32 to 39 are dropped. Until this has run, indexing by layer could go
// past the end.
void Physics2DSettings::ResizeLayerCollisionMatrix()
{
    const size_t stored = m_LayerCollisionMatrix.size();
    if (stored == (size_t)kLayerCount)
        return;
    // The cap keeps a very large size from turning negative in the cast, which AwakeFromLoad would
    // take for nothing to report. The length is noted before the resize overwrites it.
    m_StoredMatrixLength = (int32_t)std::min<size_t>(stored, 0x7FFFFFFF);
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayerBits);
}

void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    m_Gravity = gravity;
    ApplyGravityToWorld();
}

// Shared by SetGravity and AwakeFromLoad. Without a world the value simply stays in m_Gravity.
void Physics2DSettings::ApplyGravityToWorld()
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    // Zero gravity pulls on nothing, so sleeping bodies are left asleep.
    if (m_Gravity.x == 0.0f && m_Gravity.y == 0.0f)
        return;
    // Box2D does not integrate sleeping bodies, so one at rest would ignore the new gravity until
    // something else woke it. Static and kinematic bodies and those with a gravity scale of 0 do
    // not respond to gravity and are skipped. Bodies already awake are skipped too, since
    // SetAwake(true) would restart their sleep timer.
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f && !body->IsAwake())
            body->SetAwake(true);
}

void Physics2DSettings::SetVelocityIterations(int iterations)
{
    // The comparison uses the value as passed, before clamping, so passing the current value
    // leaves it untouched even if it was loaded out of range.
    if (iterations != m_VelocityIterations)
        m_VelocityIterations = std::clamp(iterations, 1, (int)kMaxSolverIterations);
}

void Physics2DSettings::SetPositionIterations(int iterations)
{
    if (iterations != m_PositionIterations)
        m_PositionIterations = std::clamp(iterations, 1, (int)kMaxSolverIterations);
}

PhysicsMaterial2D* Physics2DSettings::GetDefaultPhysicsMaterial() const
{
    return m_DefaultMaterial;
}

void Physics2DSettings::IgnoreCollision(int layerA, int layerB, bool ignore)
{
    if (!IsLayer2D(layerA) || !IsLayer2D(layerB))
    {
        LogLayerRange();
        return;
    }
    if (ignore)
    {
        // Both rows are written so that the pair reads the same from either side. Ignoring 3 and 5
        // clears bit 5 of entry 3, giving 0xFFFFFFDF, and bit 3 of entry 5, giving 0xFFFFFFF7. For
        // a layer paired with itself both lines touch the same bit.
        m_LayerCollisionMatrix[(size_t)layerA] &= ~(1u << layerB);
        m_LayerCollisionMatrix[(size_t)layerB] &= ~(1u << layerA);
    }
    else
    {
        m_LayerCollisionMatrix[(size_t)layerA] |= 1u << layerB;
        m_LayerCollisionMatrix[(size_t)layerB] |= 1u << layerA;
    }
}

bool Physics2DSettings::GetIgnoreCollision(int layerA, int layerB) const
{
    if (!IsLayer2D(layerA) || !IsLayer2D(layerB))
    {
        LogLayerRange();
        // A refused query answers "not ignored", so the caller sees the pair as colliding.
        return false;
    }
    // Reads the row of layerA alone. With entry 3 at 0xFFFFFFDF, shifting right by 5 leaves bit 0
    // clear, so the pair 3, 5 is ignored.
    return ((m_LayerCollisionMatrix[(size_t)layerA] >> layerB) & 1u) == 0;
}

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const Collider2D* colliderA = reinterpret_cast<const Collider2D*>(fixtureA->GetUserData().pointer);
    const Collider2D* colliderB = reinterpret_cast<const Collider2D*>(fixtureB->GetUserData().pointer);
    // Every fixture the engine makes belongs to a collider; one made straight on a body has no
    // layer to be kept apart by.
    if (colliderA == nullptr || colliderB == nullptr)
        return true;
    if (!colliderA->GetEnabled() || !colliderB->GetEnabled())
        return false;
    const Korva::GameObject* gameObjectA = colliderA->GetGameObjectPtr();
    const Korva::GameObject* gameObjectB = colliderB->GetGameObjectPtr();
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // Without game objects or settings there are no layers to compare, so the pair collides.
    if (gameObjectA == nullptr || gameObjectB == nullptr || settings == nullptr)
        return true;
    const int layerA = gameObjectA->GetLayer();
    const int layerB = gameObjectB->GetLayer();
    // Tested here, without logging, because the matrix is indexed directly below and not through
    // GetIgnoreCollision.
    if (!IsLayer2D(layerA) || !IsLayer2D(layerB))
        return true;
    // The opposite sense of GetIgnoreCollision: a set bit lets the pair collide.
    return ((settings->GetLayerCollisionMatrix()[(size_t)layerA] >> layerB) & 1u) != 0;
}

IMPLEMENT_CLASS(Physics2DSettings)
IMPLEMENT_OBJECT_SERIALIZE(Physics2DSettings)

IMPLEMENT_REGISTER_CLASS(Physics2DSettings, &Physics2DSettings::InitializeClass, nullptr, &Physics2DSettings::CleanupClass)
