// MatrixStack: sixteen matrices with the top at depth - 1, behind the script API's matrix push
// and pop of the view, world and projection matrices.
#pragma once

#include "Runtime/Math/Matrix4x4.h"

class MatrixStack
{
public:
    enum { kStackDepth = 16 };

    MatrixStack() { Reset(); }

    // Depth 1 with the identity on top.
    void Reset();
    // A copy of the top becomes the new top.
    void Push();
    // Stores the matrix in the top slot, then grows: the next Pop and GetMatrix give it back.
    void Push(const float* matrix);
    void Pop();
    const Matrix4x4f& GetMatrix() const { return m_Matrices[m_Depth - 1]; }
    Matrix4x4f& GetMatrix4x4f(int index) { return m_Matrices[index]; }
    void SetMatrix(const float* matrix);
    void SetCurrentIdentity();
    // top = top · matrix.
    void MultMatrix(const float* matrix);
    int GetCurrentDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kStackDepth];
    int m_Depth;
};
