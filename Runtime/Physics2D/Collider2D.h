// Collider2D: the abstract engine class with class ID 53, derived from Behaviour, the base of the
// 2D colliders whose fixtures sit on a Rigidbody2D's body or on the world's shared static body.
#pragma once

#include "Runtime/GameCode/Behaviour.h"

class Rigidbody2D;

class Collider2D : public Behaviour
{
    REGISTER_DERIVED_CLASS(Collider2D, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Collider2D(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Builds the fixtures again on the body the collider joins, never on the ignored rigid body's.
    void RecreateCollider(const Rigidbody2D* ignoreRigidbody);
    // Destroys the collider's fixtures; a second call finds nothing left to do.
    void Cleanup();
};

template<class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
