// CircleCollider2D's registration and factory.
#include "Runtime/Physics2D/CircleCollider2D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

CircleCollider2D::CircleCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(CircleCollider2D)
IMPLEMENT_OBJECT_SERIALIZE(CircleCollider2D)

IMPLEMENT_REGISTER_CLASS(CircleCollider2D, nullptr, nullptr, nullptr)
