// The hinge motor as scripts lay it out: ten bytes, with a 16-bit free-spin switch where the
// native JointMotor keeps 32 bits.
#pragma once

#include <cstdint>

#pragma pack(push, 2)
struct MonoJointMotor
{
    float targetVelocity;
    float force;
    int16_t freeSpin;
};
#pragma pack(pop)

static_assert(sizeof(MonoJointMotor) == 10, "scripts lay the hinge motor out in ten bytes");
