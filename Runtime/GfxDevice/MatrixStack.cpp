// The matrix stack of the script API's matrix push and pop.
#include "Runtime/GfxDevice/MatrixStack.h"

#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

// Pop refuses to go below the depth of 1 set here, which keeps the index m_Depth - 1 valid in the
// other methods.
void MatrixStack::Reset()
{
    m_Depth = 1;
    m_Matrices[0] = Matrix4x4f::identity;
}

void MatrixStack::Push()
{
    if (m_Depth >= kStackDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    ++m_Depth;
    m_Matrices[m_Depth - 1] = m_Matrices[m_Depth - 2];
}

// At depth 3 the matrix goes into slot 2, over the old top, and the depth becomes 4; the next Pop
// makes slot 2 the top again.
void MatrixStack::Push(const float* matrix)
{
    if (m_Depth >= kStackDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    memcpy(m_Matrices[m_Depth - 1].GetPtr(), matrix, sizeof(float) * 16);
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --m_Depth;
}

void MatrixStack::SetMatrix(const float* matrix)
{
    memcpy(m_Matrices[m_Depth - 1].GetPtr(), matrix, sizeof(float) * 16);
}

void MatrixStack::SetCurrentIdentity()
{
    m_Matrices[m_Depth - 1] = Matrix4x4f::identity;
}

void MatrixStack::MultMatrix(const float* matrix)
{
    Matrix4x4f right;
    memcpy(right.GetPtr(), matrix, sizeof(float) * 16);
    // The top is an operand, so the result is built apart from it and copied back afterwards.
    Matrix4x4f product;
    MultiplyMatrices4x4(&m_Matrices[m_Depth - 1], &right, &product);
    m_Matrices[m_Depth - 1] = product;
}
