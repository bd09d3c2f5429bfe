// Shadows: what the device must offer before any light can cast shadows, and the per-cascade
// record of a directional light's shadow map; shadow maps are rendered by the render loops
// through what this file grows into.
#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

// One cascade of a directional light's shadow map, made per shadow map.
struct ShadowCascadeInfo
{
    // The cascade has a camera and is drawn.
    bool enabled = false;
    // Light-to-world of the cascade camera.
    Matrix4x4f lightMatrix = Matrix4x4f::identity;
    // The inverse of lightMatrix with its third axis negated.
    Matrix4x4f viewMatrix = Matrix4x4f::identity;
    Matrix4x4f projectionMatrix = Matrix4x4f::identity;
    Matrix4x4f viewProjMatrix = Matrix4x4f::identity;
    // Texture scale-and-bias × viewProjMatrix; identity when disabled.
    Matrix4x4f shadowMatrix = Matrix4x4f::identity;
    // The slice's bounding sphere with stable fit; (0, 0, 0) and -1e9 otherwise.
    Vector3f sphereCenter = Vector3f::zero;
    float sphereRadius = -1e9f;
    // The view distances the cascade covers.
    float minViewDistance = 0.0f;
    float maxViewDistance = 0.0f;
    // Depth range of projectionMatrix.
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};

// The device renders into textures, runs shader level 20 or above, has the depth render-texture
// format, renders into cube maps and has non-power-of-two textures in some form.
bool CheckPlatformSupportsShadows();
