// Collider2D's registration and factory, and the fixture life its rigid body drives. No collider
// builds fixtures yet, so rebuilding and clean-up have nothing to do.
#include "Runtime/Physics2D/Collider2D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Collider2D::Collider2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Collider2D::InitializeClass()
{
}

void Collider2D::CleanupClass()
{
}

void Collider2D::RecreateCollider(const Rigidbody2D*)
{
}

void Collider2D::Cleanup()
{
}

IMPLEMENT_ABSTRACT_CLASS(Collider2D)
IMPLEMENT_OBJECT_SERIALIZE(Collider2D)

IMPLEMENT_REGISTER_CLASS(Collider2D, &Collider2D::InitializeClass, nullptr, &Collider2D::CleanupClass)
