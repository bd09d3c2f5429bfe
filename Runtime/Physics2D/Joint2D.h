// Joint2D: the abstract engine class with class ID 230, derived from Behaviour, the base of the 2D
// joints between a Rigidbody2D's body and a connected body or the world's shared static body.
#pragma once

#include "Runtime/GameCode/Behaviour.h"

class Joint2D : public Behaviour
{
    REGISTER_DERIVED_CLASS(Joint2D, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Joint2D(MemLabelId label, ObjectCreationMode mode);

    // Destroys the Box2D joint, if any.
    void Cleanup();
    // Destroys and builds the Box2D joint again, so that it follows its bodies' new state.
    void ReCreate();
};

template<class TransferFunction>
void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
