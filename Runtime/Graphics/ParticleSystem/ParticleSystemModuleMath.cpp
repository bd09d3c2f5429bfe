// The particle modules' shared space matrices and range map.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModuleMath.h"

#include "Runtime/Math/Matrix4x4.h"

bool GetTransformationMatrix(Matrix4x4f& matrix, bool simulationInWorld, bool valuesInWorld, const Matrix4x4f& localToWorld)
{
    if (simulationInWorld == valuesInWorld)
    {
        matrix = Matrix4x4f::identity;
        return false;
    }
    if (simulationInWorld)
        matrix = localToWorld;
    else
        InvertMatrix4x4_General3D(localToWorld.m_Data, matrix.m_Data);
    return true;
}

bool GetTransformationMatrices(Matrix4x4f& toSimulation, Matrix4x4f& fromSimulation, bool simulationInWorld, bool valuesInWorld, const Matrix4x4f& localToWorld)
{
    if (simulationInWorld == valuesInWorld)
    {
        toSimulation = Matrix4x4f::identity;
        fromSimulation = Matrix4x4f::identity;
        return false;
    }
    Matrix4x4f worldToLocal;
    InvertMatrix4x4_General3D(localToWorld.m_Data, worldToLocal.m_Data);
    toSimulation = simulationInWorld ? localToWorld : worldToLocal;
    fromSimulation = simulationInWorld ? worldToLocal : localToWorld;
    return true;
}

Vector2f CalculateInverseLerpOffsetScale(const Vector2f& range)
{
    const float scale = 1.0f / (range.y - range.x);
    return Vector2f(scale, -range.x * scale);
}
