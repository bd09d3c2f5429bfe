// PolygonColliderBase2D's registration and factory.
#include "Runtime/Physics2D/PolygonColliderBase2D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

PolygonColliderBase2D::PolygonColliderBase2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void PolygonColliderBase2D::Create(const Rigidbody2D*)
{
    Cleanup();
}

IMPLEMENT_ABSTRACT_CLASS(PolygonColliderBase2D)
IMPLEMENT_OBJECT_SERIALIZE(PolygonColliderBase2D)

IMPLEMENT_REGISTER_CLASS(PolygonColliderBase2D, nullptr, nullptr, nullptr)
