// LightProbes: the baked light-probe asset (class ID 197): probe positions with their spherical
// harmonics coefficients and a tetrahedral subdivision of space over them, closed beyond the
// probes' convex hull by outer cells that sweep each hull triangle outwards. Interpolation walks
// from a starting cell (usually the renderer's last one) to the cell holding a position and
// blends the coefficients of its corners by the position's barycentric weights.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Matrix3x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Renderer;

enum
{
    // Nine second-order SH coefficients, each a red, green and blue triple.
    kLightProbeCoefficientCount = 27
};

struct LightProbeCoefficients
{
    // Float 3k + c is coefficient k, channel c.
    float sh[kLightProbeCoefficientCount];

    // Stored files name the element type of the coefficient array "LightmapData".
    static const char* GetTypeString() { return "LightmapData"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kLightProbeCoefficientCount] = {
            "sh[0]", "sh[1]", "sh[2]", "sh[3]", "sh[4]", "sh[5]", "sh[6]", "sh[7]", "sh[8]",
            "sh[9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]",
        };
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            transfer.Transfer(sh[i], kNames[i]);
    }
};

// One cell. Inner cells (indices[3] >= 0): the 3×3 part of matrix maps P - p3 to the weights
// of corners 0 to 2. Outer cells (indices[3] < 0): corners 0 to 2 are a hull triangle, and each
// row of matrix gives one coefficient of the sweep polynomial as an affine function of P: the
// monic cubic t³ + at² + bt + c when indices[3] is -1, else the quadratic at² + bt + c.
// neighbors[i] is the cell across the face opposite corner i.
struct Tetrahedron
{
    int indices[4];
    int neighbors[4];
    Matrix3x4f matrix;

    static const char* GetTypeString() { return "Tetrahedron"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kIndexNames[4] = { "indices[0]", "indices[1]", "indices[2]", "indices[3]" };
        static const char* const kNeighborNames[4] = { "neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]" };
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(indices[i], kIndexNames[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(neighbors[i], kNeighborNames[i]);
        transfer.Transfer(matrix, "matrix");
    }
};

struct LightProbeData
{
    dynamic_array<Vector3f> positions;
    dynamic_array<LightProbeCoefficients> coefficients;
    dynamic_array<Tetrahedron> tetrahedra;
    // By probe index; only the rays of probes on the hull are used.
    dynamic_array<Vector3f> hullRays;

    explicit LightProbeData(MemLabelId label);

    // Whether every cell names probes that have a position and coefficients (and hull probes a
    // ray); the cause otherwise. Neighbours are checked by the walk itself.
    bool Validate(KorvaStr& cause) const;
    void Clear();

    // The stored arrays, in the asset's stored order after its name.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(positions, "bakedPositions", kMetaHiddenField);
        transfer.Transfer(coefficients, "bakedCoefficients");
        transfer.Transfer(tetrahedra, "tetrahedra", kMetaHiddenField);
        transfer.Transfer(hullRays, "hullRays", kMetaHiddenField);
    }
};

class LightProbes : public NamedObject
{
    REGISTER_DERIVED_CLASS(LightProbes, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    LightProbes(MemLabelId label, ObjectCreationMode mode);

    // Stored data whose cells name missing probes is refused with an error: the asset then
    // holds no probes, and everything is unlit by probes.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The blended coefficients at the position (27 floats, zero when no cell is found). The walk
    // starts at tetIndex, else at the renderer's cached cell; tetIndex and the renderer's cache
    // end on the cell found. t is the outer cell's sweep parameter or side test.
    void GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* coefficients, int& tetIndex, Vector4f& weights, float& t) const;
    // Replaces every probe's coefficients; refused (with an error) unless there are 27 floats
    // per probe.
    void SetCoefficients(const float* data, int floatCount);

    const LightProbeData& GetData() const { return m_Data; }
    int GetProbeCount() const { return (int)m_Data.positions.size(); }
    int GetTetrahedraCount() const { return (int)m_Data.tetrahedra.size(); }

    static void InitializeClass();
    static void CleanupClass();

private:
    LightProbeData m_Data;
};

// The scene's light probes (its lightmap settings'), or null.
LightProbes* GetLightProbes();

// The cell walk over N cells: at most N moves from tetIndex (0 when out of range). On return
// tetIndex is the cell reached and weights (and t) are that cell's; a neighbour index outside
// the cells stops the walk on that index. steps counts the moves.
void GetLightProbeInterpolationWeights(const LightProbeData& data, const Vector3f& position, int& tetIndex, Vector4f& weights, float& t, int& steps);
void GetBarycentricCoordinates(const dynamic_array<Vector3f>& positions, const dynamic_array<Vector3f>& hullRays, const Vector3f& position, const Tetrahedron& tet, Vector4f& weights, float& t);
void GetBarycentricCoordinatesForOuterCell(const dynamic_array<Vector3f>& positions, const dynamic_array<Vector3f>& hullRays, const Vector3f& position, const Tetrahedron& tet, Vector4f& weights, float& t);
// Adds weight i times corner i's coefficients to the 27 outputs (three corners in an outer cell).
void InterpolateLightProbeCoefficients(const dynamic_array<LightProbeCoefficients>& coefficients, const Tetrahedron& tet, const Vector4f& weights, float* output);

// The sweep parameter of an outer cell: a real root of t³ + at² + bt + c (Cardano, in double
// precision), and a root of at² + bt + c, or a finite stand-in where that has none.
float SolveOuterCellCubic(float a, float b, float c);
float SolveOuterCellQuadratic(float a, float b, float c);

template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    m_Data.Transfer(transfer);
}
