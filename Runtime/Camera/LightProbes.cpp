// The light-probe asset: checking stored probes on load, the cell walk, the barycentric
// weights of inner and outer cells with the outer cells' sweep polynomials, and blending.
#include "Runtime/Camera/LightProbes.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Below this a quadratic's leading or linear coefficient counts as zero.
const float kSweepEpsilon = 1e-5f;

// Twice the signed area of a triangle in the plane of the two coordinates u and v.
float SignedArea(const Vector3f& a, const Vector3f& b, const Vector3f& c, int u, int v)
{
    return (b[u] - a[u]) * (c[v] - a[v]) - (c[u] - a[u]) * (b[v] - a[v]);
}

bool IsProbeIndex(int index, size_t count)
{
    return index >= 0 && (size_t)index < count;
}
}

LightProbeData::LightProbeData(MemLabelId label)
    : positions(label)
    , coefficients(label)
    , tetrahedra(label)
    , hullRays(label)
{
}

bool LightProbeData::Validate(KorvaStr& cause) const
{
    const size_t probeCount = positions.size();
    if (coefficients.size() != probeCount)
    {
        cause = Format("%u coefficient sets for %u probes", (unsigned)coefficients.size(), (unsigned)probeCount).c_str();
        return false;
    }
    for (size_t i = 0; i < tetrahedra.size(); ++i)
    {
        const Tetrahedron& tet = tetrahedra[i];
        const bool outer = tet.indices[3] < 0;
        for (int corner = 0; corner < (outer ? 3 : 4); ++corner)
        {
            if (!IsProbeIndex(tet.indices[corner], probeCount))
            {
                cause = Format("cell %u names probe %d of %u", (unsigned)i, tet.indices[corner], (unsigned)probeCount).c_str();
                return false;
            }
            if (outer && (size_t)tet.indices[corner] >= hullRays.size())
            {
                cause = Format("outer cell %u names probe %d, which has no hull ray (%u rays)", (unsigned)i, tet.indices[corner], (unsigned)hullRays.size()).c_str();
                return false;
            }
        }
    }
    return true;
}

void LightProbeData::Clear()
{
    positions.clear_dealloc();
    coefficients.clear_dealloc();
    tetrahedra.clear_dealloc();
    hullRays.clear_dealloc();
}

LightProbes::LightProbes(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Data(kMemRenderer)
{
}

void LightProbes::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    KorvaStr cause;
    if (m_Data.Validate(cause))
        return;
    const KorvaStr path = IsPersistent() ? GetPersistentManager().GetPathName(GetInstanceID()) : KorvaStr();
    ErrorStringObject(Format("Light probes '%s' in '%s' are damaged (%s); the scene is not lit by them.", GetName(), path.c_str(), cause.c_str()), this);
    m_Data.Clear();
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* coefficients, int& tetIndex, Vector4f& weights, float& t) const
{
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        coefficients[i] = 0.0f;
    const int cellCount = (int)m_Data.tetrahedra.size();
    if (cellCount == 0)
    {
        tetIndex = -1;
        weights = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    if ((tetIndex < 0 || tetIndex >= cellCount) && renderer != nullptr)
        tetIndex = renderer->GetLastLightProbeTetIndex();
    int steps = 0;
    GetLightProbeInterpolationWeights(m_Data, position, tetIndex, weights, t, steps);
    if (tetIndex < 0 || tetIndex >= cellCount)
        return;
    if (renderer != nullptr)
        renderer->SetLastLightProbeTetIndex(tetIndex);
    InterpolateLightProbeCoefficients(m_Data.coefficients, m_Data.tetrahedra[(size_t)tetIndex], weights, coefficients);
}

void LightProbes::SetCoefficients(const float* data, int floatCount)
{
    const size_t probeCount = m_Data.positions.size();
    if (data == nullptr || floatCount < 0 || (size_t)floatCount != probeCount * kLightProbeCoefficientCount)
    {
        ErrorString(Format("Number of coefficient sets (%i) has to be equal to current light probe count (%i).", floatCount / kLightProbeCoefficientCount, (int)probeCount));
        return;
    }
    m_Data.coefficients.resize_uninitialized(probeCount);
    if (probeCount != 0)
        memcpy(m_Data.coefficients.data(), data, probeCount * sizeof(LightProbeCoefficients));
}

LightProbes* GetLightProbes()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

void GetLightProbeInterpolationWeights(const LightProbeData& data, const Vector3f& position, int& tetIndex, Vector4f& weights, float& t, int& steps)
{
    const int cellCount = (int)data.tetrahedra.size();
    steps = 0;
    if (cellCount == 0)
    {
        tetIndex = -1;
        weights = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    int current = tetIndex >= 0 && tetIndex < cellCount ? tetIndex : 0;
    int previous = -1;
    int beforePrevious = -1;
    for (;;)
    {
        GetBarycentricCoordinates(data.positions, data.hullRays, position, data.tetrahedra[(size_t)current], weights, t);
        // A point on a face (a weight of 0) is inside.
        if (weights.x >= 0.0f && weights.y >= 0.0f && weights.z >= 0.0f && weights.w >= 0.0f)
            break;
        // Oscillating between two cells: either holds the point as well as the walk can tell.
        if (current == beforePrevious)
            break;
        // The weights above belong to this cell: the step limit ends the walk here, never on a
        // cell whose weights were not computed.
        if (steps >= cellCount)
            break;
        int face = 3;
        if (weights.x < weights.y && weights.x < weights.z && weights.x < weights.w)
            face = 0;
        else if (weights.y < weights.z && weights.y < weights.w)
            face = 1;
        else if (weights.z < weights.w)
            face = 2;
        const int next = data.tetrahedra[(size_t)current].neighbors[face];
        ++steps;
        beforePrevious = previous;
        previous = current;
        current = next;
        // A neighbour outside the cells (damaged data) ends the walk on that index.
        if (next < 0 || next >= cellCount)
            break;
    }
    tetIndex = current;
}

void GetBarycentricCoordinates(const dynamic_array<Vector3f>& positions, const dynamic_array<Vector3f>& hullRays, const Vector3f& position, const Tetrahedron& tet, Vector4f& weights, float& t)
{
    if (tet.indices[3] < 0)
    {
        GetBarycentricCoordinatesForOuterCell(positions, hullRays, position, tet, weights, t);
        return;
    }
    const Vector3f offset = position - positions[(size_t)tet.indices[3]];
    weights.x = tet.matrix.DotRow3(0, offset);
    weights.y = tet.matrix.DotRow3(1, offset);
    weights.z = tet.matrix.DotRow3(2, offset);
    weights.w = 1.0f - weights.x - weights.y - weights.z;
}

void GetBarycentricCoordinatesForOuterCell(const dynamic_array<Vector3f>& positions, const dynamic_array<Vector3f>& hullRays, const Vector3f& position, const Tetrahedron& tet, Vector4f& weights, float& t)
{
    const Vector3f& p0 = positions[(size_t)tet.indices[0]];
    const Vector3f& p1 = positions[(size_t)tet.indices[1]];
    const Vector3f& p2 = positions[(size_t)tet.indices[2]];

    // The hull triangle's normal points inwards: a point behind it belongs to the inner cell
    // across face 3.
    const float side = Dot(position - p0, Cross(p2 - p0, p1 - p0));
    t = side;
    if (side < 0.0f)
    {
        weights = Vector4f(0.0f, 0.0f, 0.0f, -1.0f);
        return;
    }

    const float a = tet.matrix.EvaluateRowAffine(0, position);
    const float b = tet.matrix.EvaluateRowAffine(1, position);
    const float c = tet.matrix.EvaluateRowAffine(2, position);
    t = tet.indices[3] == -1 ? SolveOuterCellCubic(a, b, c) : SolveOuterCellQuadratic(a, b, c);

    // The hull triangle swept out to the point's plane.
    const Vector3f q0 = p0 + t * hullRays[(size_t)tet.indices[0]];
    const Vector3f q1 = p1 + t * hullRays[(size_t)tet.indices[1]];
    const Vector3f q2 = p2 + t * hullRays[(size_t)tet.indices[2]];
    const Vector3f normal = Cross(q1 - q0, q2 - q0);
    const float nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
    int u = 0, v = 1;
    if (nx >= ny && nx >= nz)
    {
        u = 1;
        v = 2;
    }
    else if (nx <= ny && ny >= nz)
    {
        u = 0;
        v = 2;
    }
    const float area = SignedArea(q0, q1, q2, u, v);
    if (area == 0.0f || !std::isfinite(area))
    {
        // A swept triangle with no area: its corners share the point evenly.
        weights = Vector4f(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f, 0.0f);
        return;
    }
    weights.x = SignedArea(position, q1, q2, u, v) / area;
    weights.y = SignedArea(position, q2, q0, u, v) / area;
    weights.z = 1.0f - weights.x - weights.y;
    weights.w = 0.0f;
}

float SolveOuterCellCubic(float a, float b, float c)
{
    // t = y - a/3 turns t³ + at² + bt + c into the depressed y³ + 3By + 2A.
    const double w = (double)a / 3.0;
    const double A = (double)c / 2.0 + w * w * w - w * (double)b / 2.0;
    const double B = (double)b / 3.0 - w * w;
    const double D = A * A + B * B * B;
    double y;
    if (D >= 0.0)
    {
        // One real root. The cube root is taken of the term that adds magnitudes, so that the
        // other term, -B/u, never divides by a cancelled or zero value: u is 0 only for A = 0
        // and D = 0, which is the triple root y = 0.
        const double sum = A >= 0.0 ? A + std::sqrt(D) : A - std::sqrt(D);
        const double u = std::cbrt(-sum);
        y = u != 0.0 ? u - B / u : 0.0;
    }
    else
    {
        // Three real roots (B < 0): the largest.
        const double R = std::sqrt(-B * B * B);
        double cosine = -A / R;
        cosine = cosine < -1.0 ? -1.0 : (cosine > 1.0 ? 1.0 : cosine);
        const double phi = std::acos(cosine);
        const double cubeRootR = std::cbrt(R);
        y = (cubeRootR - B / cubeRootR) * std::cos(phi / 3.0);
    }
    return (float)(y - w);
}

float SolveOuterCellQuadratic(float a, float b, float c)
{
    if (std::fabs(a) < kSweepEpsilon)
    {
        // Linear; a constant has no root and the hull triangle itself stands in.
        return std::fabs(b) > kSweepEpsilon ? -c / b : 0.0f;
    }
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f)
    {
        // No real root: the parameter nearest to one, where the polynomial's magnitude is least.
        return -b / (2.0f * a);
    }
    // The root (sqrt(discriminant) - b) / 2a, written so that no cancellation occurs.
    const float root = std::sqrt(discriminant);
    if (b >= 0.0f)
    {
        const float q = -0.5f * (b + root);
        return q != 0.0f ? c / q : 0.0f;
    }
    return 0.5f * (root - b) / a;
}

void InterpolateLightProbeCoefficients(const dynamic_array<LightProbeCoefficients>& coefficients, const Tetrahedron& tet, const Vector4f& weights, float* output)
{
    const int corners = tet.indices[3] < 0 ? 3 : 4;
    for (int corner = 0; corner < corners; ++corner)
    {
        const float weight = weights[corner];
        const float* sh = coefficients[(size_t)tet.indices[corner]].sh;
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            output[i] += weight * sh[i];
    }
}

void LightProbes::InitializeClass()
{
}

void LightProbes::CleanupClass()
{
}

IMPLEMENT_CLASS(LightProbes)
IMPLEMENT_OBJECT_SERIALIZE(LightProbes)

IMPLEMENT_REGISTER_CLASS(LightProbes, &LightProbes::InitializeClass, nullptr, &LightProbes::CleanupClass)
