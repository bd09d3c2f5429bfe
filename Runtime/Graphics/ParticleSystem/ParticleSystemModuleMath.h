// Small functions the particle modules share: the matrices between a module's space (local or
// world) and the system's simulation space, and the map of a speed range onto 0 to 1.
#pragma once

#include "Runtime/Math/Vector2.h"

class Matrix4x4f;

// The matrix that takes a module's values into simulation space; false (and the identity) when
// both spaces are the same.
bool GetTransformationMatrix(Matrix4x4f& matrix, bool simulationInWorld, bool valuesInWorld, const Matrix4x4f& localToWorld);
// That matrix and the one back from simulation space.
bool GetTransformationMatrices(Matrix4x4f& toSimulation, Matrix4x4f& fromSimulation, bool simulationInWorld, bool valuesInWorld, const Matrix4x4f& localToWorld);
// (scale, offset) with x × scale + offset mapping range.x to 0 and range.y to 1.
Vector2f CalculateInverseLerpOffsetScale(const Vector2f& range);
