// PolygonCollider2D: its default pentagon, the regular polygons it can be made into, and the
// outline it takes when added: the traced outline of its game object's sprite, else a pentagon
// sized by the game object's local bounds.
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/ObjectBounds.h"
#include "Runtime/Filters/SpriteRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Sprite.h"

namespace
{
const int kDefaultPolygonSides2D = 5;
// How the outline is traced from a sprite: detail, alpha tolerance, holes.
const float kSpriteOutlineDetail2D = 0.25f;
const uint8_t kSpriteOutlineAlphaTolerance2D = 200;
}

PolygonCollider2D::PolygonCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void PolygonCollider2D::CreateNgon(int sides, const Vector2f& scale, const Vector2f& offset, Polygon2D& polygon)
{
    Polygon2D::TPath points(kMemTempAlloc);
    if (sides > 0)
    {
        // The angle accumulates in single precision, step by step.
        const float step = 6.2831855f / (float)sides;
        float angle = 0.0f;
        points.reserve((size_t)sides);
        for (int i = 0; i < sides; ++i, angle += step)
            points.push_back(Vector2f(std::sin(angle) * scale.x + offset.x, std::cos(angle) * scale.y + offset.y));
    }
    polygon.SetPathCount(1);
    polygon.SetPath(0, points);
}

void PolygonCollider2D::CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset)
{
    CreateNgon(sides, scale, offset, m_Poly);
    RefreshPoly();
}

void PolygonCollider2D::Reset()
{
    Super::Reset();
    CreateNgon(kDefaultPolygonSides2D, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), m_Poly);
}

void PolygonCollider2D::SmartReset()
{
    Super::SmartReset();
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        CreateNgon(kDefaultPolygonSides2D, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), m_Poly);
        return;
    }
    const SpriteRenderer* renderer = static_cast<const SpriteRenderer*>(gameObject->QueryComponentExactTypeImplementation(kSpriteRendererClassID));
    Sprite* sprite = renderer != nullptr ? (Sprite*)renderer->GetSprite() : nullptr;
    if (sprite != nullptr)
    {
        m_Poly.GenerateFrom(*sprite, Vector2f(0.0f, 0.0f), kSpriteOutlineDetail2D, kSpriteOutlineAlphaTolerance2D, true);
        if (m_Poly.GetPathCount() > 0)
            return;
    }
    AABB bounds;
    if (CalculateLocalAABB(*gameObject, &bounds))
    {
        float size = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
        if (!(size > 0.0f))
            size = 1.0f;
        CreateNgon(kDefaultPolygonSides2D, Vector2f(size, size), Vector2f(bounds.m_Center.x, bounds.m_Center.y), m_Poly);
        return;
    }
    CreateNgon(kDefaultPolygonSides2D, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), m_Poly);
}

IMPLEMENT_CLASS(PolygonCollider2D)
IMPLEMENT_OBJECT_SERIALIZE(PolygonCollider2D)

IMPLEMENT_REGISTER_CLASS(PolygonCollider2D, nullptr, nullptr, nullptr)
