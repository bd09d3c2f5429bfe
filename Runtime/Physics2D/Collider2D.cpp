// Collider2D: the choice of body and the matrix into its frame, the completion and creation of
// the fixtures (material, density, trigger, the rigid body's mass), their destruction, the
// rebuild rules of enabling, waking, trigger changes and Transform changes, and the point test.
#include "Runtime/Physics2D/Collider2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Physics2D/BodyMass2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gColliderCleanupProfile2D("Physics2D.ColliderCleanup", kProfilerPhysics);
ProfilerInformation gColliderShapeGenerationProfile2D("Physics2D.ColliderShapeGeneration", kProfilerPhysics);
ProfilerInformation gColliderTransformChangedProfile2D("Physics2D.ColliderTransformChanged", kProfilerPhysics);
ProfilerInformation gColliderParentChangedProfile2D("Physics2D.ColliderTransformParentChanged", kProfilerPhysics);
ProfilerInformation gColliderScaleChangedProfile2D("Physics2D.ColliderTransformScaleChanged", kProfilerPhysics);
ProfilerInformation gColliderPositionRotationChangedProfile2D("Physics2D.ColliderTransformPositionRotationChanged", kProfilerPhysics);

Transform* TransformOfCollider(const Collider2D& collider)
{
    Korva::GameObject* gameObject = collider.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

// A rigid body's Box2D body carries it as user data; the shared static body carries none.
Rigidbody2D* RigidbodyOfBody(b2Body* body)
{
    return body != nullptr ? reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer) : nullptr;
}

Rigidbody2D* RigidbodyOfGameObject(Korva::GameObject& gameObject)
{
    return static_cast<Rigidbody2D*>(gameObject.QueryComponentImplementation(kRigidbody2DClassID));
}

bool IsUsableRigidbody(const Rigidbody2D* rigidbody, const Rigidbody2D* ignoreRigidbody)
{
    if (rigidbody == nullptr || rigidbody == ignoreRigidbody || rigidbody->GetBody() == nullptr)
        return false;
    const Korva::GameObject* gameObject = rigidbody->GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

// Without any material: Box2D's friction of a plain surface and no bounce.
const float kFallbackFriction2D = 0.4f;
const float kFallbackBounciness2D = 0.0f;
const float kColliderDensity2D = 1.0f;

void Collider2DTransformChanged(void* receiver, int, MessageData& data)
{
    Korva::MessageReceiver<Collider2D>(receiver).TransformChanged((int)data.data);
}
}

Collider2D::Collider2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_IsTrigger(false)
    , m_UsesGroundBody(false)
    , m_Fixtures(kMemPhysics)
    , m_CachedLocalPosition(0.0f, 0.0f, 0.0f)
    , m_CachedLocalRotation(0.0f, 0.0f, 0.0f, 0.0f)
    , m_CachedLocalTransformValid(false)
{
}

Collider2D::~Collider2D()
{
    // Records naming a freed collider would hand its rigid bodies to the next report.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->DestroyColliderCollisions(this);
    Cleanup();
}

void Collider2D::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kCollider2DClassID, kTransformChanged, &Collider2DTransformChanged, kMessageParamInt);
}

void Collider2D::CleanupClass()
{
}

bool Collider2D::HasActiveGameObject() const
{
    const Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

bool Collider2D::IsActiveAndEnabled() const
{
    return HasActiveGameObject() && GetEnabled();
}

Vector2f Collider2D::GetScale2D() const
{
    const Transform* transform = TransformOfCollider(*this);
    if (transform == nullptr)
        return Vector2f(1.0f, 1.0f);
    const Vector3f scale = transform->GetWorldScaleLossy();
    return Vector2f(scale.x, scale.y);
}

Vector2f Collider2D::ToBodyFrame(const Matrix4x4f& matrix, const Vector2f& scale, const Vector2f& point)
{
    const Vector3f carried = matrix.MultiplyPoint3(Vector3f(point.x * scale.x, point.y * scale.y, 0.0f));
    return Vector2f(carried.x, carried.y);
}

void Collider2D::Reset()
{
    Super::Reset();
    m_Material = PPtr<PhysicsMaterial2D>();
    m_IsTrigger = false;
}

void Collider2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The behaviour's own step may already have built; a wake-up builds again whatever its mode,
    // since stored fields may have been written in place.
    Super::AwakeFromLoad(mode);
    if (HasActiveGameObject())
        Rebuild();
}

void Collider2D::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup();
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->DestroyColliderCollisions(this);
}

void Collider2D::AddToManager()
{
    if (m_Fixtures.empty())
        Rebuild();
}

void Collider2D::RemoveFromManager()
{
    Cleanup();
}

void Collider2D::RecreateCollider(const Rigidbody2D* ignoreRigidbody)
{
    if (IsActiveAndEnabled())
        Create(ignoreRigidbody);
    else
        Cleanup();
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (m_IsTrigger == trigger)
        return;
    m_IsTrigger = trigger;
    if (IsActiveAndEnabled())
        Rebuild();
}

Rigidbody2D* Collider2D::GetRigidbody() const
{
    if (m_UsesGroundBody || m_Fixtures.empty())
        return nullptr;
    return RigidbodyOfBody(m_Fixtures[0]->GetBody());
}

// Box2D's polygons contain a NaN point (every comparison with it is false): none is inside.
bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (!HasActiveGameObject() || !IsFinite2D(point))
        return false;
    const b2Vec2 worldPoint(point.x, point.y);
    for (size_t i = 0; i < m_Fixtures.size(); ++i)
        if (m_Fixtures[i]->TestPoint(worldPoint))
            return true;
    return false;
}

void Collider2D::CalculateColliderTransformation(const Rigidbody2D* ignoreRigidbody, b2Body** body, Matrix4x4f* matrix)
{
    Transform* transform = TransformOfCollider(*this);
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && transform != nullptr)
    {
        Rigidbody2D* own = RigidbodyOfGameObject(*gameObject);
        if (IsUsableRigidbody(own, ignoreRigidbody))
        {
            *body = own->GetBody();
            matrix->SetIdentity();
            m_UsesGroundBody = false;
            return;
        }
        for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
        {
            Korva::GameObject* parentObject = parent->GetGameObjectPtr();
            if (parentObject == nullptr)
                continue;
            Rigidbody2D* rigidbody = RigidbodyOfGameObject(*parentObject);
            if (!IsUsableRigidbody(rigidbody, ignoreRigidbody))
                continue;
            // The collider's unscaled pose in the frame of the rigid body's Transform.
            Vector3f position;
            Quaternionf rotation;
            transform->GetPositionAndRotation(position, rotation);
            Matrix4x4f colliderToWorld;
            colliderToWorld.SetTR(position, rotation);
            const Matrix4x4f worldToBody = parent->GetWorldToLocalMatrixNoScale();
            MultiplyMatrices4x4(&worldToBody, &colliderToWorld, matrix);
            *body = rigidbody->GetBody();
            m_UsesGroundBody = false;
            return;
        }
    }
    // The shared static body sits at the world origin with angle 0: world coordinates.
    *body = GetPhysicsGroundBody();
    if (transform != nullptr)
        transform->GetLocalToWorldMatrixNoScale(*matrix);
    else
        matrix->SetIdentity();
    m_UsesGroundBody = true;
}

bool Collider2D::BeginCreate(const Rigidbody2D* ignoreRigidbody, b2Body*& body, Matrix4x4f& matrix)
{
    Cleanup();
    if (!HasActiveGameObject())
        return false;
    CalculateColliderTransformation(ignoreRigidbody, &body, &matrix);
    return true;
}

void Collider2D::FinalizeCreate(const b2Shape& shape, b2Body* body)
{
    b2FixtureDef definition;
    definition.shape = &shape;
    FinalizeCreate(definition, body);
}

void Collider2D::FinalizeCreate(b2FixtureDef& definition, b2Body* body, const dynamic_array<b2Shape*>* shapes)
{
    PROFILER_AUTO(gColliderShapeGenerationProfile2D, this);
    if (body == nullptr || !IsActiveAndEnabled())
    {
        m_UsesGroundBody = false;
        return;
    }
    // A reference that no longer resolves falls back as if there were none.
    PhysicsMaterial2D* material = m_Material;
    if (material == nullptr)
    {
        const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        material = settings != nullptr ? settings->GetDefaultPhysicsMaterial() : nullptr;
    }
    // A stored material is not clamped as it loads; Box2D mixes a NaN or negative value into
    // every contact of the fixture.
    const auto usable = [](float value, float fallback) { return std::isfinite(value) && value >= 0.0f ? value : fallback; };
    definition.friction = material != nullptr ? usable(material->GetFriction(), kFallbackFriction2D) : kFallbackFriction2D;
    definition.restitution = material != nullptr ? usable(material->GetBounciness(), kFallbackBounciness2D) : kFallbackBounciness2D;
    definition.density = kColliderDensity2D;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    definition.isSensor = m_IsTrigger;
    Rigidbody2D* rigidbody = RigidbodyOfBody(body);

    // Created weightless and given their density afterwards: Box2D would weigh the body with
    // every new fixture, and the mass policy weighs it once at the end.
    b2FixtureDef weightless = definition;
    weightless.density = 0.0f;
    const size_t count = shapes != nullptr ? shapes->size() : 1;
    m_Fixtures.reserve(m_Fixtures.size() + count);
    for (size_t i = 0; i < count; ++i)
    {
        if (shapes != nullptr)
            weightless.shape = (*shapes)[i];
        b2Fixture* fixture = body->CreateFixture(&weightless);
        if (fixture == nullptr)
            continue;
        fixture->SetDensity(definition.density);
        m_Fixtures.push_back(fixture);
    }
    if (rigidbody != nullptr)
        rigidbody->CalculateColliderBodyMass();
    UpdateLocalTransform();
}

void Collider2D::Cleanup()
{
    PROFILER_AUTO(gColliderCleanupProfile2D, this);
    if (!m_Fixtures.empty())
    {
        // Every fixture through its own body, so that none is left behind pointing here even
        // when a body or its rigid body is no longer the one the first fixture names.
        dynamic_array<Rigidbody2D*> reweighed(kMemTempAlloc);
        {
            HiddenFixtureDensities2D hidden;
            for (size_t i = 0; i < m_Fixtures.size(); ++i)
            {
                b2Fixture* fixture = m_Fixtures[i];
                b2Body* body = fixture->GetBody();
                if (body->GetType() == b2_dynamicBody && hidden.GetBody() != body)
                    hidden.Hide(*body);
                Rigidbody2D* rigidbody = RigidbodyOfBody(body);
                if (rigidbody != nullptr && std::find(reweighed.begin(), reweighed.end(), rigidbody) == reweighed.end())
                    reweighed.push_back(rigidbody);
                body->DestroyFixture(fixture);
            }
        }
        m_Fixtures.clear_dealloc();
        for (size_t i = 0; i < reweighed.size(); ++i)
            reweighed[i]->CalculateColliderBodyMass();
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->InvalidateColliderCollisions(this);
    }
    m_UsesGroundBody = false;
}

void Collider2D::ForgetFixtures()
{
    m_Fixtures.clear_dealloc();
    m_UsesGroundBody = false;
}

void Collider2D::UpdateLocalTransform()
{
    const Transform* transform = TransformOfCollider(*this);
    if (transform == nullptr)
        return;
    m_CachedLocalPosition = transform->GetLocalPosition();
    m_CachedLocalRotation = transform->GetLocalRotation();
    m_CachedLocalTransformValid = true;
}

bool Collider2D::HasLocalTransformChanged() const
{
    const Transform* transform = TransformOfCollider(*this);
    if (!m_CachedLocalTransformValid || transform == nullptr)
        return true;
    // Written as equalities so that a NaN counts as a change.
    const Vector3f& position = transform->GetLocalPosition();
    const Quaternionf& rotation = transform->GetLocalRotation();
    const bool same = position.x == m_CachedLocalPosition.x && position.y == m_CachedLocalPosition.y && position.z == m_CachedLocalPosition.z
        && rotation.x == m_CachedLocalRotation.x && rotation.y == m_CachedLocalRotation.y && rotation.z == m_CachedLocalRotation.z
        && rotation.w == m_CachedLocalRotation.w;
    return !same;
}

void Collider2D::TransformChanged(int changeMask)
{
    PROFILER_AUTO(gColliderTransformChangedProfile2D, this);
    const Physics2DManager* manager = GetPhysics2DManager();
    if (manager == nullptr || !manager->IsTransformMessageEnabled())
        return;
    if ((changeMask & kChangedParent) != 0)
    {
        PROFILER_AUTO(gColliderParentChangedProfile2D, this);
        const Rigidbody2D* current = m_UsesGroundBody || m_Fixtures.empty() ? nullptr : RigidbodyOfBody(m_Fixtures[0]->GetBody());
        if (current != Rigidbody2D::FindRigidbody(GetGameObjectPtr(), nullptr))
        {
            Rebuild();
            return;
        }
    }
    if ((changeMask & kChangedScale) != 0)
    {
        PROFILER_AUTO(gColliderScaleChangedProfile2D, this);
        Rebuild();
        return;
    }
    if ((changeMask & (kChangedPosition | kChangedRotation)) != 0)
    {
        PROFILER_AUTO(gColliderPositionRotationChangedProfile2D, this);
        // A body carries the fixtures of its own game object, and those of children that have not
        // moved against it; static scenery is built in world coordinates.
        Korva::GameObject* gameObject = GetGameObjectPtr();
        if (m_UsesGroundBody)
            Rebuild();
        else if (gameObject != nullptr && RigidbodyOfGameObject(*gameObject) != nullptr)
            return;
        else if (HasLocalTransformChanged())
            Rebuild();
    }
}

IMPLEMENT_ABSTRACT_CLASS(Collider2D)
IMPLEMENT_OBJECT_SERIALIZE(Collider2D)

IMPLEMENT_REGISTER_CLASS(Collider2D, &Collider2D::InitializeClass, nullptr, &Collider2D::CleanupClass)
