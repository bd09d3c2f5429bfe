// PolygonCollider2D's registration and factory.
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

PolygonCollider2D::PolygonCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(PolygonCollider2D)
IMPLEMENT_OBJECT_SERIALIZE(PolygonCollider2D)

IMPLEMENT_REGISTER_CLASS(PolygonCollider2D, nullptr, nullptr, nullptr)
