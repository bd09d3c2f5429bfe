// BoxCollider2D's registration and factory.
#include "Runtime/Physics2D/BoxCollider2D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

BoxCollider2D::BoxCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(BoxCollider2D)
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider2D)

IMPLEMENT_REGISTER_CLASS(BoxCollider2D, nullptr, nullptr, nullptr)
