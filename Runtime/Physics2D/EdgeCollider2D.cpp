// EdgeCollider2D's registration and factory.
#include "Runtime/Physics2D/EdgeCollider2D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

EdgeCollider2D::EdgeCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void EdgeCollider2D::Create(const Rigidbody2D*)
{
    Cleanup();
}

IMPLEMENT_CLASS(EdgeCollider2D)
IMPLEMENT_OBJECT_SERIALIZE(EdgeCollider2D)

IMPLEMENT_REGISTER_CLASS(EdgeCollider2D, nullptr, nullptr, nullptr)
