// Matrix3x4f: three rows by four columns of floats, kept column by column in memory like the
// other matrices but stored in files row by row ("e00", "e01" ... "e23"). The light probes keep
// their per-cell barycentric and sweep-polynomial rows in it.
#pragma once

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector3.h"

class Matrix3x4f
{
public:
    float m_Data[12];

    Matrix3x4f() = default;
    // The 3×3 part copied, the fourth column zero.
    explicit Matrix3x4f(const Matrix3x3f& other)
    {
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                Get(row, column) = other.Get(row, column);
        for (int row = 0; row < 3; ++row)
            Get(row, 3) = 0.0f;
    }

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }

    // Row r of the 3×3 part dotted with v.
    float DotRow3(int row, const Vector3f& v) const { return Get(row, 0) * v.x + Get(row, 1) * v.y + Get(row, 2) * v.z; }
    // Row r as an affine function of a point: the 3×3 part dotted with p, plus the fourth column.
    float EvaluateRowAffine(int row, const Vector3f& p) const { return DotRow3(row, p) + Get(row, 3); }

    static const char* GetTypeString() { return "Matrix3x4f"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[3][4] = {
            { "e00", "e01", "e02", "e03" },
            { "e10", "e11", "e12", "e13" },
            { "e20", "e21", "e22", "e23" },
        };
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(Get(row, column), kNames[row][column]);
    }
};
