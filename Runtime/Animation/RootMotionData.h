// RootMotionData: the root motion an animator hands, with "OnAnimatorMoveBuiltin", to the
// components of its game object; the first component that applies it marks it applied, so that
// later ones leave it alone.
#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct RootMotionData
{
    Vector3f deltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    // Normalised.
    Quaternionf targetRotation = Quaternionf::identity;
    // 1 lets gravity act as it would, 0 leaves the vertical motion to the animation.
    float gravityWeight = 0.0f;
    bool didApply = false;
};
