// CharacterController: the engine class with class ID 143, derived from Collider; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Dynamics/Collider.h"

class CharacterController : public Collider
{
    REGISTER_DERIVED_CLASS(CharacterController, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    CharacterController(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Its kit shape comes with the rest of its class; until then it has none.
    void Create(const Rigidbody*) override {}
    void ScaleChanged() override {}
};

template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    // A controller stores none of the collider's own fields.
    Korva::Component::Transfer(transfer);
}
