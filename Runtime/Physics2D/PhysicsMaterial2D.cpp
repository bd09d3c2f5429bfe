// PhysicsMaterial2D: its defaults and the ranges its two values are kept in.
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

namespace
{
// A NaN, which clamping lets through, becomes the default: Box2D mixes it into every contact.
float ClampMaterialValue(float value, float maximum, float nanValue)
{
    if (std::isnan(value))
        return nanValue;
    // Infinities end at the bounds too. With a maximum of 100000, a friction of 200000 gives
    // 100000 and -1 gives 0.
    return value < 0.0f ? 0.0f : (value > maximum ? maximum : value);
}
}

// Starts with the same values as Reset, so a material that is never reset still holds values in
// range.
PhysicsMaterial2D::PhysicsMaterial2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Friction(kDefaultFriction)
    , m_Bounciness(kDefaultBounciness)
{
}

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    m_Friction = kDefaultFriction;
    m_Bounciness = kDefaultBounciness;
}

// Transfer reads both floats straight into the fields, past the setters, so loaded values are
// brought into range only here: a stored friction of 250000 stays so until this runs, then becomes
// 100000.
void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Friction = ClampMaterialValue(m_Friction, kMaximumFriction, kDefaultFriction);
    m_Bounciness = ClampMaterialValue(m_Bounciness, 1.0f, kDefaultBounciness);
}

void PhysicsMaterial2D::SetFriction(float friction)
{
    m_Friction = ClampMaterialValue(friction, kMaximumFriction, kDefaultFriction);
}

void PhysicsMaterial2D::SetBounciness(float bounciness)
{
    // 1.5 is kept as 1, and a NaN as 0.
    m_Bounciness = ClampMaterialValue(bounciness, 1.0f, kDefaultBounciness);
}

IMPLEMENT_CLASS(PhysicsMaterial2D)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsMaterial2D)

IMPLEMENT_REGISTER_CLASS(PhysicsMaterial2D, nullptr, nullptr, nullptr)
