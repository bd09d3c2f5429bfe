// Heightmap: the samples, the kit height field built from them through the physics service (rows
// along x, columns along z, each triangle carrying the low seven bits of the default material's
// kit index), reloaded in place or by block as they change, and the colliders that follow it.
#include "Runtime/Terrain/Heightmap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "External/PhysicsKit/NxHeightField.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Starts without samples or a kit field. The scale is 1, not 0, because positions are divided by
// it; the field is made later by CreateNx.
Heightmap::Heightmap(TerrainData& owner)
    : m_Owner(owner)
    , m_Width(0)
    , m_Height(0)
    , m_Levels(0)
    , m_Scale(1.0f, 1.0f, 1.0f)
    , m_NxHeightField(nullptr)
{
}

// The loop ends because Cleanup is relied on to take the collider off m_Colliders; a collider that
// stayed listed would keep it running for ever.
Heightmap::~Heightmap()
{
    // Colliders still on the field let it go first.
    while (!m_Colliders.empty())
        m_Colliders.front()->Cleanup();
    // Released after the colliders have let go, so no shape of theirs still needs it.
    CleanupNx();
}

// Takes the spacing between samples in x and z and the full height in y. Unlike SetSize it neither
// recomputes the patch errors nor tells the users of the terrain data.
void Heightmap::SetScale(const Vector3f& scale)
{
    m_Scale = scale;
    // The field is brought up to date before the shapes are made again, because the shapes are
    // built on it. The other setters keep this order too.
    UpdateNx();
    RecreateShapes();
}

// Takes samples row by row, x fastest, and stores them column by column, z fastest, which is the
// kit's order. In a grid 3 wide and 2 high, the sample at x 1, z 0 moves from index 1 to index 1 *
// 2 + 0 = 2.
void Heightmap::SetHeights(int width, int height, const std::vector<int16_t>& heights)
{
    m_Width = width;
    m_Height = height;
    m_Heights.assign(heights.size(), 0);
    if (width > 0 && height > 0 && heights.size() == (size_t)width * (size_t)height)
    {
        for (int z = 0; z < height; ++z)
            for (int x = 0; x < width; ++x)
                m_Heights[(size_t)x * height + z] = heights[(size_t)z * width + x];
    }
    else
    {
        // Samples that do not fit the grid are kept as given. HasSoundGrid then fails, so UpdateNx
        // releases an existing field and CreateNx refuses to make one.
        m_Heights = heights;
    }
    UpdateNx();
    RecreateShapes();
}

namespace
{
// Levels of a resolution: log2 of the power of two not below resolution / 17, at least 1.
int AdjustedLevels(int resolution)
{
    // Sizes snap to a grid that fits, up or down. For 100, 100 / 17 is 5 and the next power of two
    // is 8, so 3 levels and 129 samples; for 70 it is 4, so 2 levels and 65 samples.
    const int v = resolution / 17;
    int levels = 0;
    // The cap of 12 levels limits a side to 65537 samples.
    while ((1 << levels) < v && levels < 12)
        ++levels;
    return std::max(levels, 1);
}
}

int Heightmap::GetAdjustedSize(int resolution)
{
    return 16 * (1 << AdjustedLevels(resolution)) + 1;
}

// Makes a flat, square heightmap of the adjusted size and discards the old samples. The scale
// stays, so the world size changes with the number of samples; to keep a given size, call SetSize
// afterwards.
void Heightmap::SetResolution(int resolution)
{
    m_Levels = AdjustedLevels(resolution);
    m_Width = m_Height = 16 * (1 << m_Levels) + 1;
    m_Heights.assign((size_t)m_Width * m_Height, 0);
    // The patch arrays must match m_Levels exactly, or PrecomputeError and RecomputeInvalidPatches
    // return without doing anything. The min/max array holds two values for each patch.
    m_PrecomputedError.assign((size_t)GetTotalPatchCount(m_Levels), 0.0f);
    m_MinMaxPatchHeights.assign(2 * (size_t)GetTotalPatchCount(m_Levels), 0.0f);
    UpdateNx();
    RecreateShapes();
    // Users are told last, when samples, patches, field and shapes agree again.
    m_Owner.UpdateUsers(TerrainData::kHeightmapChanged);
}

// Turns a world size into a spacing by dividing by cells, not samples: 1024 over 129 samples gives
// 1024 / 128 = 8. The grid must therefore have at least two samples a side, so the resolution is
// set first.
void Heightmap::SetSize(const Vector3f& size)
{
    m_Scale = Vector3f(size.x / (float)(m_Width - 1), size.y, size.z / (float)(m_Height - 1));
    // Patch errors are world heights, so a new full height makes the old ones wrong.
    PrecomputeError(0, 0, m_Width, m_Height, false);
    UpdateNx();
    RecreateShapes();
    m_Owner.UpdateUsers(TerrainData::kHeightmapChanged);
}

// The levels lie one after another, finest first, each with a quarter of the patches of the one
// before. With 3 levels, patch (1, 2) of level 1 comes after the 64 patches of level 0, at 64 + 1
// + 2 * 4 = 73.
int Heightmap::GetPatchIndex(int px, int pz, int level) const
{
    int index = 0;
    for (int i = 0; i < level; ++i)
        index += 1 << (2 * (m_Levels - i));
    return index + px + pz * (1 << (m_Levels - level));
}

// Returns a world height; a sample of kMaxHeight is the full m_Scale.y. Clamping lets the
// interpolation and the normals ask for neighbours past the edge, where the edge sample repeats.
// There must be at least one sample, since clamping cannot give a valid index in an empty grid.
float Heightmap::GetHeight(int x, int z) const
{
    x = std::min(std::max(x, 0), m_Width - 1);
    z = std::min(std::max(z, 0), m_Height - 1);
    return (float)GetSample(x, z) * m_Scale.y / (float)kMaxHeight;
}

bool Heightmap::IsInsideGrid(int xBase, int zBase, int width, int height, const char* what) const
{
    // The sums are made in 64 bits so that a huge base plus width cannot wrap round and pass. The
    // sample count is checked as well, because a grid that does not match its samples would index
    // outside them. An empty rectangle inside the grid passes.
    if (xBase >= 0 && zBase >= 0 && width >= 0 && height >= 0 && (int64_t)xBase + width <= m_Width && (int64_t)zBase + height <= m_Height
        && m_Heights.size() == (size_t)m_Width * (size_t)m_Height)
        return true;
    ErrorStringObject(Format("%s heights of terrain data '%s': the rectangle at (%d, %d) of %d x %d samples leaves the %d x %d heightmap.",
                          what, m_Owner.GetName(), xBase, zBase, width, height, m_Width, m_Height),
        &m_Owner);
    return false;
}

// Writes fractions of the full height, row by row with x fastest, so out needs room for width *
// height floats. On failure out is left untouched.
bool Heightmap::GetHeights(int xBase, int zBase, int width, int height, float* out) const
{
    if (!IsInsideGrid(xBase, zBase, width, height, "Cannot read"))
        return false;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            out[(size_t)j * width + i] = (float)GetSample(xBase + i, zBase + j) / (float)kMaxHeight;
    return true;
}

// Splits a position from 0 to 1 into a cell and the fraction within it. On 33 samples, x 0.51 is
// 16.32: cell 16, fraction 0.32. At x 1 the cell is the last sample with fraction 0, so callers
// may ask for a sample past the edge and rely on GetHeight to clamp it.
Heightmap::CellPosition Heightmap::GetCellPosition(float x, float z) const
{
    // Outside the terrain the edge holds; NaN (a terrain of no size) reads the first sample.
    x = x >= 0.0f ? std::min(x, 1.0f) : 0.0f;
    z = z >= 0.0f ? std::min(z, 1.0f) : 0.0f;
    const float fx = (float)(m_Width - 1) * x;
    const float fz = (float)(m_Height - 1) * z;
    const int ix = (int)fx;
    const int iz = (int)fz;
    return CellPosition {ix, iz, fx - (float)ix, fz - (float)iz};
}

float Heightmap::GetInterpolatedHeight(float x, float z) const
{
    if (m_Heights.empty())
        return 0.0f;
    const auto [ix, iz, dx, dz] = GetCellPosition(x, z);
    const float h00 = GetHeight(ix, iz);
    const float h11 = GetHeight(ix + 1, iz + 1);
    // The cell is two triangles split from (x, z) to (x + 1, z + 1), as in the kit samples, so the
    // height agrees with the collision surface. With h00 0, h10 4, h11 6, dx 0.5 and dz 0.25, the
    // height is 0 + 4 * 0.5 + 2 * 0.25 = 2.5. On the diagonal both formulas give the same value.
    if (dx > dz)
    {
        const float h10 = GetHeight(ix + 1, iz);
        return h00 + (h10 - h00) * dx + (h11 - h10) * dz;
    }
    const float h01 = GetHeight(ix, iz + 1);
    return h00 + (h11 - h01) * dx + (h01 - h00) * dz;
}

namespace
{
// The Sobel normal of the heights around (x, z): the eight neighbours weighted 1, 2, 1 across
// each axis, over cells of spacing scaleX and scaleZ.
template<class HeightAt>
Vector3f SobelNormal(HeightAt height, int x, int z, float scaleX, float scaleZ)
{
    // The weights add up to 4 on each side and the sides are two cells apart, so dx and dz are 8
    // times the slope. At the border of a clamped heightmap the edge sample stands in for the
    // missing neighbour, which halves a steady slope there.
    const float dx = (height(x + 1, z - 1) + 2.0f * height(x + 1, z) + height(x + 1, z + 1)
                         - height(x - 1, z - 1) - 2.0f * height(x - 1, z) - height(x - 1, z + 1))
        / scaleX;
    const float dz = (height(x - 1, z + 1) + 2.0f * height(x, z + 1) + height(x + 1, z + 1)
                         - height(x - 1, z - 1) - 2.0f * height(x, z - 1) - height(x + 1, z - 1))
        / scaleZ;
    // The up component is 8 to match that factor, hence the 64. A slope of 1 along x gives (-8, 8,
    // 0) / sqrt(128), a 45 degree normal. The length is never below 8, so the divisions are
    // defined.
    const float length = std::sqrt(dx * dx + 64.0f + dz * dz);
    return Vector3f(-dx / length, 8.0f / length, -dz / length);
}
}

Vector3f Heightmap::CalculateNormalSobel(int x, int z) const
{
    return SobelNormal([this](int sx, int sz) { return GetHeight(sx, sz); }, x, z, m_Scale.x, m_Scale.z);
}

// The same normal, but samples come through GetHeightRespectingNeighbors, so that heights past the
// border need not be the clamped edge.
Vector3f Heightmap::CalculateNormalSobelRespectingNeighbors(int x, int z, const TerrainRenderer* renderer) const
{
    return SobelNormal([this, renderer](int sx, int sz) { return GetHeightRespectingNeighbors(sx, sz, renderer); }, x, z, m_Scale.x, m_Scale.z);
}

// Blends the normals at the four corners of the cell, first along x, then along z. Unlike the
// height it ignores the triangle split, so the normal changes smoothly across the diagonal.
Vector3f Heightmap::GetInterpolatedNormal(float x, float z) const
{
    if (m_Heights.empty())
        return Vector3f(0.0f, 1.0f, 0.0f);
    const auto [ix, iz, dx, dz] = GetCellPosition(x, z);
    const Vector3f a = CalculateNormalSobel(ix, iz);
    const Vector3f b = CalculateNormalSobel(ix + 1, iz);
    const Vector3f c = CalculateNormalSobel(ix, iz + 1);
    const Vector3f d = CalculateNormalSobel(ix + 1, iz + 1);
    const Vector3f n = (a * (1.0f - dx) + b * dx) * (1.0f - dz) + (c * (1.0f - dx) + d * dx) * dz;
    // A blend of unit vectors is shorter than 1 unless they agree, so it is normalized again; a
    // blend of length 0 becomes straight up.
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return length > 0.0f ? Vector3f(n.x / length, n.y / length, n.z / length) : Vector3f(0.0f, 1.0f, 0.0f);
}

float Heightmap::GetSteepness(float x, float z) const
{
    const Vector3f n = GetInterpolatedNormal(x, z);
    // The clamp is needed because rounding can push n.y just past 1, where acos gives NaN. The
    // factors turn radians into degrees: n.y 0.7071 gives 45.
    return std::acos(std::min(std::max(n.y, -1.0f), 1.0f)) * 0.5f / 3.14159265358979f * 360.0f;
}

namespace
{
// A kit sample: the height, then the material word (the index's low seven bits in both bytes,
// the tessellation bit set, so the cell splits from (x, z) to (x + 1, z + 1) as queries do).
NxHeightFieldSample KitSample(int16_t height, int materialIndex)
{
    NxHeightFieldSample sample = NxHeightFieldSample();
    sample.height = height;
    // The mask keeps the material out of the tessellation bit, so indices repeat after 127: 130 is
    // stored as 2.
    sample.materialIndex0 = (uint8_t)(materialIndex & 0x7F);
    sample.tessFlag = 1;
    sample.materialIndex1 = (uint8_t)(materialIndex & 0x7F);
    return sample;
}
}

bool Heightmap::SetHeights(int xBase, int zBase, int width, int height, const float* values, bool delayLOD)
{
    // The check comes before the first write, so a rejected rectangle changes nothing.
    if (!IsInsideGrid(xBase, zBase, width, height, "Cannot set"))
        return false;
    const int material = GetMaterialIndex();
    // The kit's block: x its rows, z its columns, z fastest.
    std::vector<NxHeightFieldSample> block(m_NxHeightField != nullptr ? (size_t)width * height : 0);
    for (int j = 0; j < height; ++j)
    {
        for (int i = 0; i < width; ++i)
        {
            const float f = values[(size_t)j * width + i] * (float)kMaxHeight + 0.5f;
            // Rounds to the nearest sample. A plain cast truncates towards zero, so negative
            // values are first moved down by almost 1 to get the floor.
            int sample = f >= 0.0f ? (int)f : (int)(f - 0.99999994f);
            // NaN is the one value not equal to itself; it is stored as height 0.
            if (!(f == f))
                sample = 0;
            // Values below 0 or above 1 end at the lowest or the full height.
            sample = std::min(std::max(sample, 0), kMaxHeight);
            m_Heights[(size_t)(xBase + i) * m_Height + (zBase + j)] = (int16_t)sample;
            if (!block.empty())
                block[(size_t)i * height + j] = KitSample((int16_t)sample, material);
        }
    }
    if (m_NxHeightField != nullptr)
    {
        // Changes just the edited block instead of reloading the field. The stride is one kit row,
        // which here is height samples long because rows run along x.
        m_NxHeightField->updateBlock((NxU32)xBase, (NxU32)zBase, (NxU32)width, (NxU32)height, (NxU32)height * sizeof(NxHeightFieldSample), block.data());
        RecreateShapes();
    }
    // Runs after the samples are stored, since the errors and ranges are read back from them.
    PrecomputeError(xBase, zBase, width, height, delayLOD);
    m_Owner.UpdateUsers(delayLOD ? TerrainData::kHeightmapChangedDelayed : TerrainData::kHeightmapChanged);
    return true;
}

void Heightmap::PrecomputeError(int xBase, int zBase, int width, int height, bool delayLOD)
{
    // Samples set without patch data to match have nothing to update, and indexing the arrays
    // would run past their end.
    if (m_PrecomputedError.size() != (size_t)GetTotalPatchCount(m_Levels) || m_MinMaxPatchHeights.size() != 2 * m_PrecomputedError.size())
        return;
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int patches = 1 << (m_Levels - level);
        const int step = 1 << level;
        for (int pz = 0; pz < patches; ++pz)
        {
            for (int px = 0; px < patches; ++px)
            {
                const int x0 = px * 16 * step;
                const int z0 = pz * 16 * step;
                // Skips patches that the rectangle does not reach, with one step of margin.
                // Neighbouring patches share their edge samples: an edit at x 16 on level 0 must
                // update patch 0, samples 0 to 16, as well as patch 1.
                if (x0 + 17 * step < xBase || x0 > xBase + width || z0 + 17 * step < zBase || z0 > zBase + height)
                    continue;
                const int index = GetPatchIndex(px, pz, level);
                // Computing the error is the costly part, so a delayed edit marks it infinite and
                // leaves it to RecomputeInvalidPatches. The height range is refreshed at once
                // either way, so the bounds follow the new heights.
                m_PrecomputedError[(size_t)index] = delayLOD ? std::numeric_limits<float>::infinity() : ComputeMaximumHeightError(px, pz, level);
                RecalculateMinMaxHeight(px, pz, level);
            }
        }
    }
}

// Returns the largest world height difference between the full samples and the patch's 17 x 17
// grid at this level, blended between its points. Level 0 uses the samples themselves and has no
// error. The work grows fast: a level 3 patch compares 129 x 129 samples.
float Heightmap::ComputeMaximumHeightError(int px, int pz, int level) const
{
    if (level == 0)
        return 0.0f;
    const int step = 1 << level;
    float coarse[17][17];
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j)
            coarse[i][j] = GetHeight((px * 16 + i) * step, (pz * 16 + j) * step);
    const int n = 16 * step;
    float largest = 0.0f;
    for (int a = 0; a <= n; ++a)
    {
        // The position in the coarse grid, a / step. At level 1, a 3 gives 51 / 34 = 1.5, halfway
        // between points 1 and 2.
        const float u = (float)(a * 17) / (float)(17 * step);
        const int i0 = (int)u;
        // At the far edge u is 16, and without the limit the next point would lie outside the 17
        // entries.
        const int i1 = std::min(i0 + 1, 16);
        const float fu = u - (float)i0;
        for (int b = 0; b <= n; ++b)
        {
            const float v = (float)(b * 17) / (float)(17 * step);
            const int j0 = (int)v;
            const int j1 = std::min(j0 + 1, 16);
            const float fv = v - (float)j0;
            const float fine = GetHeight(px * n + a, pz * n + b);
            const float interp = (coarse[i0][j0] * (1.0f - fu) + coarse[i1][j0] * fu) * (1.0f - fv)
                + (coarse[i0][j1] * (1.0f - fu) + coarse[i1][j1] * fu) * fv;
            largest = std::max(largest, std::fabs(fine - interp));
        }
    }
    return largest;
}

void Heightmap::RecalculateMinMaxHeight(int px, int pz, int level)
{
    const int step = 1 << level;
    float lowest = std::numeric_limits<float>::infinity();
    float highest = -std::numeric_limits<float>::infinity();
    for (int i = 0; i <= 16; ++i)
    {
        for (int j = 0; j <= 16; ++j)
        {
            const float h = GetHeight((px * 16 + i) * step, (pz * 16 + j) * step);
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
    }
    // A flat terrain of no height has no fractions: both are 0.
    const size_t index = (size_t)GetPatchIndex(px, pz, level);
    // Stored as fractions of the full height, so they stay valid when only the scale changes;
    // GetBounds multiplies them back.
    m_MinMaxPatchHeights[2 * index] = m_Scale.y != 0.0f ? lowest / m_Scale.y : 0.0f;
    m_MinMaxPatchHeights[2 * index + 1] = m_Scale.y != 0.0f ? highest / m_Scale.y : 0.0f;
}

// The box of a patch in the terrain's own space, passed as centre and half size. At level 1 a
// patch spans 32 cells, so with a spacing of 8 patch 1 runs from 256 to 512 along x.
AABB Heightmap::GetBounds(int px, int pz, int level) const
{
    const float cells = (float)(16 << level);
    const size_t index = (size_t)GetPatchIndex(px, pz, level);
    const float lowest = m_MinMaxPatchHeights[2 * index] * m_Scale.y;
    const float highest = m_MinMaxPatchHeights[2 * index + 1] * m_Scale.y;
    const Vector3f low((float)px * cells * m_Scale.x, lowest, (float)pz * cells * m_Scale.z);
    const Vector3f high((float)(px + 1) * cells * m_Scale.x, highest, (float)(pz + 1) * cells * m_Scale.z);
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

// Finishes what delayed edits put off and returns the indices of the patches it computed. The list
// is cleared first, so it is empty when nothing was waiting or the arrays do not match the levels.
void Heightmap::RecomputeInvalidPatches(std::vector<int>& out)
{
    out.clear();
    if (m_PrecomputedError.size() != (size_t)GetTotalPatchCount(m_Levels) || m_MinMaxPatchHeights.size() != 2 * m_PrecomputedError.size())
        return;
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int patches = 1 << (m_Levels - level);
        for (int pz = 0; pz < patches; ++pz)
        {
            for (int px = 0; px < patches; ++px)
            {
                const int index = GetPatchIndex(px, pz, level);
                // An infinite error marks a waiting patch. The new error replaces the mark, so the
                // patch is not computed again next time.
                if (m_PrecomputedError[(size_t)index] < std::numeric_limits<float>::infinity())
                    continue;
                m_PrecomputedError[(size_t)index] = ComputeMaximumHeightError(px, pz, level);
                RecalculateMinMaxHeight(px, pz, level);
                out.push_back(index);
            }
        }
    }
}

// The material index is part of the kit samples, so changing it means reloading the whole field.
void Heightmap::SetPhysicMaterial(PPtr<PhysicMaterial> material)
{
    m_DefaultPhysicMaterial = material;
    UpdateNx();
    RecreateShapes();
}

int Heightmap::GetTotalPatchCount(int levels)
{
    // Level counts are powers of four: for 3 levels, 1 + 4 + 16 + 64 = 85.
    int count = 0;
    for (int level = 0; level <= levels; ++level)
        count += 1 << (2 * level);
    return count;
}

namespace
{
// The levels of a side of 2^n * 16 + 1 samples (n), or -1 for any other side.
int LevelsOfSide(int side)
{
    // Unlike AdjustedLevels this accepts exact sides: 129 gives 3 and 17 gives 0, but 130 gives
    // -1.
    for (int levels = 0; levels <= 12; ++levels)
    {
        if (side == (16 << levels) + 1)
            return levels;
    }
    return -1;
}
}

// Returns true when something was replaced or recomputed. The grid must be square, with a side
// that fits its levels and arrays of matching length.
bool Heightmap::ResetIfMalformed()
{
    const int levels = LevelsOfSide(m_Width);
    const bool sound = levels >= 0 && m_Height == m_Width && m_Levels == levels
        && m_Heights.size() == (size_t)m_Width * (size_t)m_Height
        && m_PrecomputedError.size() == (size_t)GetTotalPatchCount(levels)
        && m_MinMaxPatchHeights.size() == 2 * (size_t)GetTotalPatchCount(levels);
    // The scale is repaired first because recomputing patches multiplies by it; a NaN there would
    // make the new errors NaN too.
    const bool scaleReset = ResetScaleIfNotFinite();
    // The patch check is on the left of the || so that it still runs when the scale was reset.
    if (sound)
        return RecomputePatchesIfNotFinite() || scaleReset;
    ResetToFlat();
    return true;
}

// The looser check: any grid of at least 2 x 2 whose samples match its sides is kept, and the
// patch arrays are not looked at.
bool Heightmap::ResetIfSamplesMismatch()
{
    const bool scaleReset = ResetScaleIfNotFinite();
    if (HasSoundGrid())
        return scaleReset;
    ResetToFlat();
    return true;
}

bool Heightmap::ResetScaleIfNotFinite()
{
    // Spacing and full height divide positions into samples.
    if (std::isfinite(m_Scale.x) && std::isfinite(m_Scale.y) && std::isfinite(m_Scale.z))
        return false;
    // Logged before the assignment, so the message shows the values that were stored.
    LogStoredFieldError(m_Owner, "m_Heightmap.m_Scale", Format("(%g, %g, %g) is not finite", m_Scale.x, m_Scale.y, m_Scale.z), "it is (1, 1, 1)");
    m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    return true;
}

bool Heightmap::RecomputePatchesIfNotFinite()
{
    // A NaN or -inf error never lets its patch change its level of detail, and a height range
    // that is not finite culls its patch; an error of +inf marks one still to be computed.
    const float infinity = std::numeric_limits<float>::infinity();
    // Holds the name of the first bad value and stays empty if there is none; it also ends both
    // loops.
    std::string field;
    for (size_t i = 0; i < m_PrecomputedError.size() && field.empty(); ++i)
    {
        if (!std::isfinite(m_PrecomputedError[i]) && m_PrecomputedError[i] != infinity)
            field = Format("m_Heightmap.m_PrecomputedError[%d]", (int)i);
    }
    for (size_t i = 0; i < m_MinMaxPatchHeights.size() && field.empty(); ++i)
    {
        if (!std::isfinite(m_MinMaxPatchHeights[i]))
            field = Format("m_Heightmap.m_MinMaxPatchHeights[%d]", (int)i);
    }
    if (field.empty())
        return false;
    LogStoredFieldError(m_Owner, field.c_str(), "is not finite", "every patch's error and height range are computed from the heights");
    // One bad value recomputes the whole set, including patches still marked infinite.
    PrecomputeError(0, 0, m_Width, m_Height, false);
    return true;
}

void Heightmap::ResetToFlat()
{
    ErrorStringObject(Format("%s: the heightmap of terrain data '%s' is malformed (%d x %d samples, %d levels, %d heights, %d errors, %d min/max heights); it is replaced by a flat 33 x 33 heightmap.",
                          StoredFileOf(m_Owner).c_str(), m_Owner.GetName(), m_Width, m_Height, m_Levels, (int)m_Heights.size(),
                          (int)m_PrecomputedError.size(), (int)m_MinMaxPatchHeights.size()),
        &m_Owner);
    // 33 a side with 1 level is the smallest grid SetResolution makes. The scale, the kit field
    // and the shapes are not touched here.
    m_Width = 33;
    m_Height = 33;
    m_Levels = 1;
    m_Heights.assign(33 * 33, 0);
    m_PrecomputedError.assign((size_t)GetTotalPatchCount(1), 0.0f);
    m_MinMaxPatchHeights.assign(2 * (size_t)GetTotalPatchCount(1), 0.0f);
}

int Heightmap::GetMaterialIndex() const
{
    PhysicMaterial* material = m_DefaultPhysicMaterial;
    return material != nullptr ? material->GetMaterialIndex() : 0;
}

Vector3f Heightmap::GetSize() const
{
    return Vector3f((float)(m_Width - 1) * m_Scale.x, m_Scale.y, (float)(m_Height - 1) * m_Scale.z);
}

// Two samples a side are the least that make a cell. The sides are tested before the product, so a
// negative one is never converted to a huge unsigned number.
bool Heightmap::HasSoundGrid() const
{
    return m_Width >= 2 && m_Height >= 2 && (size_t)m_Width * (size_t)m_Height == m_Heights.size();
}

// Builds the field on first use. The result can still be null, without a physics service or with
// samples that do not match the grid.
NxHeightField* Heightmap::GetNxHeightField()
{
    if (m_NxHeightField == nullptr)
        CreateNx();
    return m_NxHeightField;
}

// Needs a sound grid, as it reads width * height samples. The array it allocates belongs to the
// caller, who returns it with FreeDescSamples. Samples are already in the kit's order and are
// copied straight through, with negative ones raised to 0.
void Heightmap::BuildDesc(NxHeightFieldDesc& desc) const
{
    const int material = GetMaterialIndex();
    const size_t count = (size_t)m_Width * (size_t)m_Height;
    NxHeightFieldSample* samples = static_cast<NxHeightFieldSample*>(KORVA_MALLOC(kMemTerrain, count * sizeof(NxHeightFieldSample)));
    for (size_t i = 0; i < count; ++i)
        samples[i] = KitSample((int16_t)std::min<int>(std::max<int>(m_Heights[i], 0), kMaxHeight), material);
    desc.nbRows = (NxU32)m_Width;
    desc.nbColumns = (NxU32)m_Height;
    desc.samples = samples;
    desc.sampleStride = sizeof(NxHeightFieldSample);
    desc.convexEdgeThreshold = 4.0f;
}

void Heightmap::FreeDescSamples(NxHeightFieldDesc& desc)
{
    KORVA_FREE(kMemTerrain, const_cast<void*>(desc.samples));
    desc.samples = nullptr;
}

namespace
{
// The descriptor of the heightmap's field: 16-bit heights with the material word, no extent,
// no thickness, no flags.
void FillFieldDesc(const Heightmap& heightmap, NxHeightFieldDesc& desc)
{
    desc.format = NX_HF_S16_TM;
    desc.verticalExtent = 0.0f;
    desc.thickness = 0.0f;
    desc.flags = 0;
    heightmap.BuildDesc(desc);
}
}

void Heightmap::CreateNx()
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    if (m_NxHeightField != nullptr)
    {
        UpdateNx();
        return;
    }
    // The resolution comes from data: it must describe the samples stored.
    if (!HasSoundGrid())
    {
        ErrorStringObject(Format("The heightmap of terrain data '%s' has a resolution of %d x %d that does not match its %d height samples; it gets no collision.",
                              m_Owner.GetName(), m_Width, m_Height, (int)m_Heights.size()),
            &m_Owner);
        return;
    }
    NxHeightFieldDesc desc;
    FillFieldDesc(*this, desc);
    m_NxHeightField = physics->CreateNxHeightField(desc);
    // The samples are freed as soon as the call returns, so the kit must have taken its own copy
    // by then.
    FreeDescSamples(desc);
}

void Heightmap::UpdateNx()
{
    if (m_NxHeightField == nullptr)
        return;
    // Samples that no longer describe the grid get no field; asking again reports why.
    if (!HasSoundGrid())
    {
        CleanupNx();
        return;
    }
    NxHeightFieldDesc desc;
    FillFieldDesc(*this, desc);
    // Reloading in place keeps the same field object, so pointers to it stay valid.
    m_NxHeightField->loadFromDesc(desc);
    FreeDescSamples(desc);
}

void Heightmap::CleanupNx()
{
    if (m_NxHeightField == nullptr)
        return;
    // The kit frees a released field with the last shape on it.
    if (IPhysics* physics = GetIPhysics())
        physics->ReleaseHeightField(*m_NxHeightField);
    // Cleared even when there is no physics service left to release it, so the old pointer is not
    // used again.
    m_NxHeightField = nullptr;
}

void Heightmap::RecreateShapes()
{
    // Each collider leaves the list and joins again as it makes its shape: walk a copy.
    const std::vector<TerrainCollider*> colliders = m_Colliders;
    for (TerrainCollider* collider : colliders)
        collider->Create(nullptr);
}

// Makes the field, or reloads one that exists, and then the shapes of colliders that joined before
// the data was ready.
void Heightmap::AwakeFromLoad()
{
    CreateNx();
    RecreateShapes();
}

void Heightmap::AddCollider(TerrainCollider& collider)
{
    // Leaving the old heightmap first keeps a collider in one list at a time, and stops it from
    // being listed twice here.
    collider.LeaveHeightmap();
    m_Colliders.insert(m_Colliders.begin(), &collider);
    collider.SetLinkedHeightmap(this);
}

void Heightmap::RemoveCollider(TerrainCollider& collider)
{
    // A collider that is not listed is ignored. Its own link to the heightmap is not changed here.
    m_Colliders.erase(std::remove(m_Colliders.begin(), m_Colliders.end(), &collider), m_Colliders.end());
}
