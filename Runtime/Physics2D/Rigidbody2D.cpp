// Rigidbody2D's registration and factory.
#include "Runtime/Physics2D/Rigidbody2D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Rigidbody2D::Rigidbody2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Rigidbody2D::InitializeClass()
{
}

void Rigidbody2D::CleanupClass()
{
}

IMPLEMENT_CLASS(Rigidbody2D)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody2D)

IMPLEMENT_REGISTER_CLASS(Rigidbody2D, &Rigidbody2D::InitializeClass, nullptr, &Rigidbody2D::CleanupClass)
