// The sprite outline generator: the corner-lattice masks with their dilation, the boundary
// tracer that consumes the working mask, the polygon fit, the least-cost simplification with its
// self-intersection and bounds clipping, and the triangulation through the tessellator.
#include "Runtime/Graphics/SpriteMeshGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "External/Tessellator/Tessellator.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"

// Turns pixel alpha into closed outlines and, on request, triangles. MakeShape is the entry point:
// it builds the masks, then calls contour until the working mask yields no further boundary, and
// each boundary it keeps becomes a path that is fitted and given bounds. Only after all boundaries
// are traced does it settle the level of detail, simplify each path and round it to whole pixels.
// The finished paths stay in m_Paths, which Decompose and FindBounds read, so both depend on an
// earlier MakeShape. Within a path, points are cyclic and the winding tells solid from hole, a
// convention that the normals, the convexity signs, the removal costs and the nonzero fill all
// rely on.
static_assert(sizeof(SpriteMeshGenerator::vertex) == 32, "the tessellator reads positions 32 bytes apart");

namespace
{
ProfilerInformation gSpriteTraceShapeProfile("SpriteMeshGenerator.TraceShape", kProfilerRender);
ProfilerInformation gSpriteSimplifyProfile("SpriteMeshGenerator.Simplify", kProfilerRender);
ProfilerInformation gSpriteDecomposeProfile("SpriteMeshGenerator.Decompose", kProfilerRender);

// The eight lattice neighbours counter-clockwise, starting west.
const int kOutlineStep[8][2] = { { -1, 0 }, { -1, -1 }, { 0, -1 }, { 1, -1 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { -1, 1 } };

// The neighbour number of the offset a - b (its step index plus one, modulo 8), from the signs
// of its components; -1 when a equals b.
int OutlineDirection(const Vector2f& a, const Vector2f& b)
{
    // Indexed [sy][sx], where 0, 1 and 2 stand for a negative, zero and positive component. An
    // offset of (-1, 0) gives 1, one past step 0, and (-1, 1) gives 0, since step 7 wraps round.
    // The result is thus already the index of the next step counter-clockwise, which is where
    // trace begins its search.
    static const int kBySigns[3][3] = { { 2, 3, 4 }, { 1, -1, 5 }, { 0, 7, 6 } };
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const int sx = dx < 0 ? 0 : (dx > 0 ? 2 : 1);
    const int sy = dy < 0 ? 0 : (dy > 0 ? 2 : 1);
    return kBySigns[sy][sx];
}

inline Vector2f Add(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x + b.x, a.y + b.y); }
inline Vector2f Sub(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x - b.x, a.y - b.y); }
inline Vector2f Scale(const Vector2f& a, float s) { return Vector2f(a.x * s, a.y * s); }
inline float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
// Positive when b is counter-clockwise of a with y up: (1, 0) and (0, 1) give 1. It is also twice
// the signed area of the triangle the two vectors span, so the removal costs below are doubled
// areas.
inline float Cross(const Vector2f& a, const Vector2f& b) { return a.x * b.y - a.y * b.x; }
inline float Length(const Vector2f& a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// A unit vector, or (0, 0) for one too short to have a direction.
Vector2f NormalizeOutline(const Vector2f& a)
{
    const float length = Length(a);
    return length > Vector2f::epsilon ? Scale(a, 1.0f / length) : Vector2f(0, 0);
}

// Whether the non-negative value lies within ten units in the last place of target.
bool NearlyEqualUlps(float value, float target)
{
    // Neighbouring floats of the same sign have neighbouring bit patterns, so subtracting the
    // patterns as integers counts the representable steps between them. The subtraction is done in
    // 64 bits because two 32-bit patterns can differ by more than an int holds.
    int32_t a, b;
    memcpy(&a, &value, sizeof(a));
    memcpy(&b, &target, sizeof(b));
    const int64_t difference = (int64_t)a - (int64_t)b;
    return difference >= -10 && difference <= 10;
}

inline float RoundToPixel(float value)
{
    // Halves go up on both sides of zero: 2.5 becomes 3 and -0.5 becomes 0.
    return std::floor(value + 0.5f);
}
}

// ---- masks -----------------------------------------------------------------------------------

bool SpriteMeshGenerator::mask::mdist(uint32_t* distances, const dynamic_bitset& pixelBits, int pixelWidth, int pixelHeight)
{
    if (distances == nullptr)
        return false;
    // More than any distance inside the block, whose largest is width + height - 2. A pixel keeps
    // this value when no pixel at all is set.
    const uint32_t far = (uint32_t)pixelWidth + (uint32_t)pixelHeight;
    // The first pass carries distances from lower rows and from the left, the second from higher
    // rows and from the right; together they cover all four directions. For a 4 x 1 block with
    // just pixel 1 set, the first pass leaves 5, 0, 1, 2 and the second 1, 0, 1, 2.
    for (int y = 0; y < pixelHeight; ++y)
    {
        uint32_t* row = distances + (size_t)y * pixelWidth;
        for (int x = 0; x < pixelWidth; ++x)
        {
            uint32_t d = pixelBits.test((size_t)x + (size_t)y * pixelWidth) ? 0 : far;
            if (y > 0)
                d = std::min(d, row[x - pixelWidth] + 1);
            if (x > 0)
                d = std::min(d, row[x - 1] + 1);
            row[x] = d;
        }
    }
    for (int y = pixelHeight - 1; y >= 0; --y)
    {
        uint32_t* row = distances + (size_t)y * pixelWidth;
        for (int x = pixelWidth - 1; x >= 0; --x)
        {
            uint32_t d = row[x];
            if (y + 1 < pixelHeight)
                d = std::min(d, row[x + pixelWidth] + 1);
            if (x + 1 < pixelWidth)
                d = std::min(d, row[x + 1] + 1);
            row[x] = d;
        }
    }
    return true;
}

void SpriteMeshGenerator::mask::dilate(unsigned int dilation, dynamic_bitset& pixelBits, int pixelWidth, int pixelHeight)
{
    dynamic_array<uint32_t> distances((size_t)pixelWidth * pixelHeight, kMemTempAlloc);
    if (!mdist(distances.data(), pixelBits, pixelWidth, pixelHeight))
        return;
    for (size_t i = 0; i < distances.size(); ++i)
    {
        // The distances were measured before any bit changes, so a pixel set here does not spread
        // the growth further.
        if (distances[i] <= dilation)
            pixelBits.set(i);
    }
}

SpriteMeshGenerator::mask::mask(const ColorRGBA32* pixels, int pixelWidth, int pixelHeight, uint8_t alphaTolerance, unsigned int dilation)
{
    // Leaves an empty 0 x 0 mask, in which contour finds no boundary, so MakeShape ends without
    // paths.
    if (pixels == nullptr || pixelWidth <= 0 || pixelHeight <= 0)
        return;
    dynamic_bitset opaque(kMemTempAlloc);
    opaque.resize((size_t)pixelWidth * pixelHeight);
    for (size_t i = 0; i < opaque.size(); ++i)
    {
        // Strictly greater: a tolerance of 0 makes alpha 1 opaque, and a tolerance of 255 leaves
        // nothing opaque.
        if (pixels[i].a > alphaTolerance)
            opaque.set(i);
    }
    // Dilation works on pixels, so it has to come before the pixels are spread to their corners.
    if (dilation != 0)
        dilate(dilation, opaque, pixelWidth, pixelHeight);

    // One more point than pixels in each direction, because the outline runs through pixel
    // corners. A single opaque pixel sets four points and so already has an extent, while
    // neighbouring pixels share corners and join up.
    width = pixelWidth + 1;
    height = pixelHeight + 1;
    bits.resize((size_t)width * height);
    for (int y = 0; y < pixelHeight; ++y)
    {
        for (int x = 0; x < pixelWidth; ++x)
        {
            if (!opaque.test((size_t)x + (size_t)y * pixelWidth))
                continue;
            set(x, y);
            set(x + 1, y);
            set(x, y + 1);
            set(x + 1, y + 1);
        }
    }
}

void SpriteMeshGenerator::BuildMasks(const ColorRGBA32* pixels, int width, int height, uint8_t alphaTolerance, unsigned int dilation)
{
    m_Reference = mask(pixels, width, height, alphaTolerance, dilation);
    // Tracing eats the working copy. The reference stays as built, because contour looks up there
    // whether a start point was solid or clear.
    m_Working = m_Reference;
    m_ScanWord = 0;
}

// ---- tracing ---------------------------------------------------------------------------------

bool SpriteMeshGenerator::trace(const Vector2f& prev, const Vector2f& cur, Vector2f& next) const
{
    // The direction is that of prev as seen from cur, and the search starts one step
    // counter-clockwise of it. Arriving from the west, the order is south-west, south, south-east,
    // east and so on, which keeps the walk on the outer side of the set points.
    const int k = OutlineDirection(prev, cur);
    if (k >= 0)
    {
        // The eighth candidate is prev itself, so at the tip of a one-point-wide spur the walk
        // turns back. The search fails for a point with no set neighbour.
        for (int i = 0; i < 8; ++i)
        {
            const int* step = kOutlineStep[(k + i) % 8];
            const int x = (int)cur.x + step[0];
            const int y = (int)cur.y + step[1];
            // The range check must come first: an x equal to width would otherwise address the
            // first point of the next row.
            if (m_Working.inside(x, y) && m_Working.test(x, y))
            {
                next = Vector2f((float)x, (float)y);
                return true;
            }
        }
    }
    next = Vector2f(-1, -1);
    return false;
}

// Inverts the working mask inside a traced boundary and then clears the boundary itself. Solid
// points inside vanish, while the clear points of a hole become set and are found by a later scan;
// inverting that hole in turn brings back any island in it. The points must be in the order they
// were walked, not reversed.
void SpriteMeshGenerator::invmask(const dynamic_array<Vector2f>& points)
{
    const size_t n = points.size();
    if (n == 0)
        return;
    // Each boundary crossing toggles its row between this fixed column and the crossing. Where two
    // crossings overlap the toggles cancel, leaving the span between them inverted: with x0 = 0
    // and crossings at 2 and 6, columns 2 to 5 change.
    const int x0 = (int)points[0].x;
    float prevY = points[n - 1].y;
    size_t i = 0;
    while (i < n)
    {
        Vector2f e = points[i++];
        while (i < n && points[i].y == e.y)
        {
            const Vector2f& h = points[i];
            // A stretch of points along one row counts as one crossing. The rightmost point stands
            // for it when the walk came from below, the leftmost when it came from above.
            if ((h.x > e.x && e.y > prevY) || (h.x < e.x && e.y < prevY))
                e = h;
            ++i;
        }
        const int ex = (int)e.x;
        const int ey = (int)e.y;
        const int from = std::min(x0, ex);
        const int to = std::max(x0, ex);
        // A walk that enters a row and goes back to the row it came from touches that row without
        // crossing it. Toggling twice leaves the row as it was.
        const int toggles = (i < n && e.y != prevY && points[i].y == prevY && from < to) ? 2 : 1;
        for (int pass = 0; pass < toggles; ++pass)
        {
            for (int x = from; x < to; ++x)
            {
                if (m_Working.inside(x, ey))
                    m_Working.toggle(x, ey);
            }
        }
        prevY = e.y;
    }
    // The spans leave out their right end and may include boundary points, so the boundary is
    // cleared separately. This also makes sure that the start point is gone and cannot be found
    // again.
    for (const Vector2f& point : points)
    {
        if (m_Working.inside((int)point.x, (int)point.y))
            m_Working.clear((int)point.x, (int)point.y);
    }
}

bool SpriteMeshGenerator::contour(dynamic_array<Vector2f>& points, int& sign, float& area)
{
    const dynamic_bitset& bits = m_Working.bits;
    // A boundary visits each lattice point a few times at most; a walk past this never closes.
    const size_t maxPoints = 4 * bits.size() + 8;
    for (;;)
    {
        points.clear();
        size_t start = bits.size();
        // The index is not advanced on a hit, since the same word can hold the start of the next
        // boundary.
        for (; m_ScanWord < bits.num_blocks(); ++m_ScanWord)
        {
            const uint64_t word = bits.blocks()[m_ScanWord];
            if (word != 0)
            {
                // The word is known to be nonzero here, which the count of trailing zeros
                // requires.
                start = m_ScanWord * 64 + (size_t)__builtin_ctzll(word);
                break;
            }
        }
        if (start >= bits.size())
            return false;
        const int x = (int)(start % (size_t)m_Working.width);
        const int y = (int)(start / (size_t)m_Working.width);
        // Set in the working mask but clear in the reference means the point was turned on by
        // inverting an enclosing outline, so the boundary is that of a hole.
        sign = m_Reference.test(x, y) ? '+' : '-';

        const Vector2f first((float)x, (float)y);
        // The start is the lowest set point, and the leftmost in its row, so its western neighbour
        // is known to be clear and serves as the point the walk came from.
        Vector2f prev((float)(x - 1), (float)y);
        Vector2f cur = first;
        int64_t doubledArea = 0;
        bool closed = false;
        for (;;)
        {
            points.push_back(cur);
            Vector2f next;
            if (!trace(prev, cur, next))
            {
                // A point without neighbours counts as a closed boundary of zero area: it is taken
                // out of the mask below and then dropped for its size.
                closed = true;
                break;
            }
            // The shoelace sum, added before the test for the end so that the closing edge is
            // included. Lattice coordinates are whole, which keeps it exact in integers.
            doubledArea += (int64_t)cur.x * (int64_t)next.y - (int64_t)cur.y * (int64_t)next.x;
            if (next == first)
            {
                closed = true;
                break;
            }
            if (points.size() >= maxPoints)
                break;
            prev = cur;
            cur = next;
        }
        if (!closed)
        {
            ErrorString(Format("Sprite outline tracing did not close a boundary starting at (%d, %d); it is left out", x, y));
            // Without a closed boundary there is no inside to invert. Clearing the visited points,
            // the start among them, is enough for the next scan to move on.
            for (const Vector2f& point : points)
                m_Working.clear((int)point.x, (int)point.y);
            continue;
        }
        // Comes before the size test and before the reversal: a boundary skipped while still in
        // the mask would be found again without end, and invmask needs the walked order.
        invmask(points);
        // Less than two square pixels enclosed.
        if (doubledArea > -4 && doubledArea < 4)
            continue;
        // Outer boundaries leave here counter-clockwise and holes clockwise. The opaque side is
        // then on the left of the direction of travel for both.
        if ((sign == '+' && doubledArea < 0) || (sign == '-' && doubledArea > 0))
            std::reverse(points.begin(), points.end());
        area = (float)(doubledArea < 0 ? -doubledArea : doubledArea);
        return true;
    }
}

// ---- polygon fit -----------------------------------------------------------------------------

void SpriteMeshGenerator::path::fit(dynamic_array<int>& result, int a, int b) const
{
    // The chord splits recurse in order; an explicit stack keeps long runs off the call stack.
    dynamic_array<std::pair<int, int> > pending(kMemTempAlloc);
    pending.push_back(std::make_pair(a, b));
    const int n = size();
    while (!pending.empty())
    {
        const std::pair<int, int> chord = pending.back();
        pending.pop_back();
        const int from = chord.first;
        const int to = chord.second;
        // Appends chord ends but not starts. A run's start is the end of the run before it, so no
        // point comes out twice when opt joins the runs.
        if (to == wrap(from + 1) || to == from)
        {
            result.push_back(to);
            continue;
        }
        const Vector2f& A = points[from].position;
        const Vector2f& B = points[to].position;
        const float dy = A.y - B.y;
        const float dx = B.x - A.x;
        float worstDeviation = -1.0f;
        int worst = from;
        for (int i = from;; i = (i + 1) % n)
        {
            const Vector2f& P = points[i].position;
            // Twice the area of triangle A, B, P, which is the distance from the chord times the
            // chord's length.
            const float deviation = std::fabs(P.x * dy + P.y * dx - A.x * dy - A.y * dx);
            if (deviation > worstDeviation)
            {
                worstDeviation = deviation;
                worst = i;
            }
            if (i == to)
                break;
        }
        // Allows half a pixel of offset, measured along the chord's shorter axis. For a chord from
        // (0, 0) to (4, 2), point (1, 0) has deviation 2 against a tolerance of 2 and is dropped;
        // for (0, 0) to (4, 0), point (2, 1) has 4 against 2 and splits the chord.
        const float tolerance = std::max(std::fabs(dx), std::fabs(dy)) * 0.5f;
        if (worstDeviation > tolerance)
        {
            // Left part first: it is taken from the stack first.
            pending.push_back(std::make_pair(worst, to));
            pending.push_back(std::make_pair(from, worst));
        }
        else
            result.push_back(to);
    }
}

void SpriteMeshGenerator::path::dec(int i)
{
    if (size() < 3)
        return;
    const Vector2f& previous = at(i - 1).position;
    const Vector2f& current = at(i).position;
    const Vector2f& next = at(i + 1).position;
    // The sum points against the direction of travel, and the quarter turn below makes it point to
    // the right of travel, away from the opaque side. Travelling east through both edges gives s =
    // (-2, 0) and the normal (0, -1). Where the path folds back on itself the two terms cancel and
    // the normal is (0, 0).
    const Vector2f s = Add(NormalizeOutline(Sub(previous, current)), NormalizeOutline(Sub(current, next)));
    const float length = Length(s);
    at(i).normal = length > Vector2f::epsilon ? Vector2f(-s.y / length, s.x / length) : Vector2f(0, 0);
}

bool SpriteMeshGenerator::path::opt()
{
    const int n = size();
    if (n < 3)
        return false;

    // Corners: where a run of steps turns beyond its first direction's neighbours or has used
    // three directions.
    dynamic_array<int> corners(kMemTempAlloc);
    corners.push_back(0);
    int runDirection = -1;
    unsigned int seen = 0;
    for (int i = 0; i < n; ++i)
    {
        const int s = OutlineDirection(at(i + 1).position, points[i].position);
        if (s < 0)
            continue;
        seen |= 1u << s;
        if (runDirection < 0)
        {
            runDirection = s;
            continue;
        }
        const bool adjacent = s == runDirection || s == (runDirection + 1) % 8 || s == (runDirection + 7) % 8;
        // Steps east, east, north have directions 5, 5, 7; 7 is not next to 5, so the third step
        // starts at a corner. East, north-east, south-east (5, 6, 4) stay adjacent but use three
        // directions, which ends the run as well.
        if (!adjacent || __builtin_popcount(seen) >= 3)
        {
            corners.push_back(i);
            seen = 0;
            runDirection = -1;
        }
    }

    dynamic_array<int> kept(kMemTempAlloc);
    // The last corner is paired with the first, closing the loop; index 0 therefore comes at the
    // end of the kept list.
    for (size_t j = 0; j < corners.size(); ++j)
        fit(kept, corners[j], corners[(j + 1) % corners.size()]);

    vertices fittedPoints(kMemSprites);
    fittedPoints.reserve(kept.size());
    for (int index : kept)
        fittedPoints.push_back(points[index]);
    points = fittedPoints;

    // All normals are computed before any point moves, as each depends on the positions of both
    // neighbours. Merging the two loops would mix moved and unmoved points.
    for (int i = 0; i < size(); ++i)
        dec(i);
    for (vertex& point : points)
        point.position = Add(point.position, point.normal);
    return true;
}

void SpriteMeshGenerator::path::bbox()
{
    minX = FLT_MAX;
    minY = FLT_MAX;
    maxX = FLT_MIN;
    maxY = FLT_MIN;
    for (const vertex& point : points)
    {
        minX = std::min(minX, point.position.x);
        minY = std::min(minY, point.position.y);
        maxX = std::max(maxX, point.position.x);
        maxY = std::max(maxY, point.position.y);
    }
    // The outward push can carry points past the edge of the block. These limits are what clip
    // cuts outer outlines to, so clamping them keeps those outlines inside the block.
    minX = std::clamp(minX, 0.0f, (float)width);
    maxX = std::clamp(maxX, 0.0f, (float)width);
    minY = std::clamp(minY, 0.0f, (float)height);
    maxY = std::clamp(maxY, 0.0f, (float)height);
}

// ---- simplification --------------------------------------------------------------------------

void SpriteMeshGenerator::path::inf(int i)
{
    if (size() < 3)
        return;
    const Vector2f& previous = at(i - 1).position;
    const Vector2f& next = at(i + 1).position;
    // The corner against the line from previous to next. For (0, 0), (2, 0), (2, 2) walked
    // counter-clockwise this is -4: the corner lies to the right, so it is convex. Three points in
    // a line give 0 and are classed by direction of travel: 1 when heading up or due west, else
    // -1.
    const float s = Cross(Sub(next, previous), Sub(at(i).position, previous));
    int convexity;
    if (s > 0)
        convexity = 1;
    else if (s < 0)
        convexity = -1;
    else
        convexity = (previous.y == next.y ? next.x < previous.x : previous.y < next.y) ? 1 : -1;
    at(i).convexity = convexity;
}

void SpriteMeshGenerator::path::cve_cost(int i)
{
    if (size() < 3)
        return;
    const Vector2f& previous = at(i - 1).position;
    // Dropping a concave corner fills the triangle it forms with its neighbours, and the cost is
    // twice that area: (0, 0), (2, 1), (4, 0) gives 4. The neighbours stay put, hence the zero
    // push.
    const float cost = Cross(Sub(at(i + 1).position, previous), Sub(at(i).position, previous));
    vertex& v = at(i);
    v.cost = cost >= 0 ? cost : -1.0f;
    v.push = 0;
}

// Prices the removal of a convex corner. Cutting it off would lose opaque area, so both neighbours
// slide out along their normals until the edge between them passes through the corner. Reads the
// neighbours' normals, so dec must have run for them first.
void SpriteMeshGenerator::path::cvx_cost(int i)
{
    // Uses the two vertices on either side, which are distinct from each other only with at least
    // five points.
    if (size() < 5)
        return;
    vertex& v = at(i);
    v.cost = -1.0f;
    v.push = 0;
    const Vector2f& C = v.position;
    const Vector2f& P = at(i - 1).position;
    const Vector2f& N = at(i + 1).position;
    const Vector2f& a = at(i - 1).normal;
    const Vector2f& b = at(i + 1).normal;
    const float ab = Dot(a, b);
    // Normals more than 90 degrees apart, perpendicular or parallel give no push.
    if (ab < 0 || NearlyEqualUlps(ab, 0.0f) || NearlyEqualUlps(ab, 1.0f))
        return;

    // K solves F K^2 - G K + J = 0: the edge from P + K a to N + K b passes through C.
    const float F = Cross(b, a);
    const float G = Cross(Sub(b, a), Sub(C, P)) + Cross(Sub(P, N), a);
    const float J = Cross(Sub(P, N), Sub(C, P));
    float K;
    // With F near zero the equation is linear. The negated comparisons here and below also turn
    // away NaN.
    if (std::fabs(F) < 1e-5f)
    {
        if (!(std::fabs(G) > 1e-5f))
            return;
        K = std::max(J / G, -1.0f);
    }
    else
    {
        const float discriminant = G * G - 4.0f * F * J;
        if (!(discriminant >= 0))
            return;
        const float root = std::sqrt(discriminant);
        const float K1 = (G + root) * (0.5f / F);
        const float K2 = (G - root) * (0.5f / F);
        // The smallest outward push wins; with one positive root, that one is taken. For P (0, 0),
        // C (2, -1), N (4, 0) and normals (-0.6, -0.8) and (0.6, -0.8), F = -0.96, G = 2 and J = 4
        // give roots -3.33 and 1.25, so K is 1.25 and both neighbours land on y = -1.
        K = (K1 > 0 && K2 > 0) ? std::min(K1, K2) : std::max(K1, K2);
    }
    if (!(K >= 0))
        return;

    const Vector2f& PP = at(i - 2).position;
    const Vector2f& NN = at(i + 2).position;
    const Vector2f Pp = Add(P, Scale(a, K));
    const Vector2f Np = Add(N, Scale(b, K));
    // Twice the area gained, as four triangles between the old edges and the new ones: one beside
    // each outer edge and one on either side of the removed corner.
    v.cost = Cross(Sub(Pp, PP), Sub(P, PP)) + Cross(Sub(C, Pp), Sub(P, Pp)) + Cross(Sub(Np, C), Sub(N, C)) + Cross(Sub(NN, Np), Sub(N, Np));
    v.push = K;
}

bool SpriteMeshGenerator::path::self_intersect(const Vector2f& a, const Vector2f& b, int ignoredCorner) const
{
    const int n = size();
    // Edge j runs from point j to j + 1, so the edges that meet at a corner are the corner's own
    // and the one before it.
    const int ignoredBefore = ignoredCorner >= 0 ? wrap(ignoredCorner - 1) : -1;
    for (int j = 0; j < n; ++j)
    {
        if (ignoredCorner >= 0 && (j == ignoredCorner || j == ignoredBefore))
            continue;
        const Vector2f& q0 = points[j].position;
        const Vector2f& q1 = points[(j + 1) % n].position;
        // Edges sharing an end with the segment always touch it there, which the inclusive range
        // test below would report as a crossing.
        if (q0 == a || q1 == b || q0 == b || q1 == a)
            continue;
        const double ua = ((double)q1.x - q0.x) * ((double)a.y - q0.y) - ((double)q1.y - q0.y) * ((double)a.x - q0.x);
        const double ub = ((double)b.x - a.x) * ((double)a.y - q0.y) - ((double)b.y - a.y) * ((double)a.x - q0.x);
        const double den = ((double)b.x - a.x) * ((double)q1.y - q0.y) - ((double)b.y - a.y) * ((double)q1.x - q0.x);
        if (std::fabs(den) < Vector2f::epsilon)
            continue; // parallel or coincident
        const double ta = ua / den;
        const double tb = ub / den;
        if (ta >= 0 && ta <= 1 && tb >= 0 && tb <= 1)
            return true;
    }
    return false;
}

int SpriteMeshGenerator::path::min_cost() const
{
    int best = -1;
    float bestCost = 0;
    for (int i = 0; i < size(); ++i)
    {
        const vertex& v = points[i];
        if (!(v.cost >= 0))
            continue;
        // The inherited cost counts towards the ranking, while select passes on only the vertex's
        // own cost. Equal sums go to the lowest index.
        const float cost = v.cost + v.accumulatedCost;
        if (best < 0 || cost < bestCost)
        {
            best = i;
            bestCost = cost;
        }
    }
    return best;
}

// Removes the cheapest vertex whose removal causes no crossing and records in dirty which vertices
// need new values. Returns false when four points or fewer remain or no candidate is left.
bool SpriteMeshGenerator::path::select()
{
    const int n = size();
    if (n <= 4)
        return false;
    for (;;)
    {
        const int i = min_cost();
        if (i < 0)
            return false;
        vertex& candidate = points[i];
        const float cost = candidate.cost;
        const Vector2f P = at(i - 1).position;
        const Vector2f N = at(i + 1).position;
        int dirtyIndices[4];
        int dirtyCount = 0;
        bool removable;
        if (candidate.convexity > 0)
        {
            // A concave corner is bridged by the straight edge from P to N, so that one edge is
            // all there is to test.
            removable = !self_intersect(P, N);
            if (removable)
            {
                dirtyIndices[dirtyCount++] = wrap(i - 1);
                dirtyIndices[dirtyCount++] = wrap(i + 1);
            }
        }
        else
        {
            const Vector2f Pp = Add(P, Scale(at(i - 1).normal, candidate.push));
            const Vector2f Np = Add(N, Scale(at(i + 1).normal, candidate.push));
            // The new middle edge passes through the removed corner by construction, so the
            // two edges that meet there are not counted as crossing it.
            removable = !self_intersect(at(i - 2).position, Pp) && !self_intersect(Pp, Np, i) && !self_intersect(Np, at(i + 2).position);
            if (removable)
            {
                at(i - 1).position = Pp;
                at(i + 1).position = Np;
                dirtyIndices[dirtyCount++] = wrap(i - 2);
                dirtyIndices[dirtyCount++] = wrap(i - 1);
                dirtyIndices[dirtyCount++] = wrap(i + 1);
                dirtyIndices[dirtyCount++] = wrap(i + 2);
            }
        }
        if (!removable)
        {
            // Takes the vertex out of the running until its cost is computed again, so each failed
            // try leaves one candidate fewer and the loop ends.
            candidate.cost = -1.0f;
            continue;
        }
        // Vertices beside a removal become dearer, which spreads removals along the outline. After
        // a removal costing 3, a neighbour with its own cost of 2 ranks at 5.
        at(i - 1).accumulatedCost += cost;
        at(i + 1).accumulatedCost += cost;
        points.erase(points.begin() + i);
        // The indices were taken before the erase, so those behind the removed vertex move down by
        // one: removing 3 turns 1, 2, 4, 5 into 1, 2, 3, 4.
        for (int d = 0; d < dirtyCount; ++d)
            dirty.push_back(dirtyIndices[d] > i ? dirtyIndices[d] - 1 : dirtyIndices[d]);
        return true;
    }
}

bool SpriteMeshGenerator::path::clip_test(const Vector2f& point, int side, float bound)
{
    switch (side)
    {
    case 0: return point.x >= bound;
    case 1: return point.x <= bound;
    case 2: return point.y >= bound;
    default: return point.y <= bound;
    }
}

Vector2f SpriteMeshGenerator::path::clip_isec(const Vector2f& cur, const Vector2f& next, bool entering, int side, float bound)
{
    // The two points lie on different sides of the bound, so for a vertical bound their x values
    // differ. For a horizontal bound the edge may be vertical, which makes the slope infinite and
    // is handled below.
    const float m = (cur.y - next.y) / (cur.x - next.x);
    // Measured from the end that is inside. From (-2, 0) to (2, 4) entering at x = 0, the slope is
    // 1 and the base (2, 4), which gives (0, 2).
    const Vector2f& base = entering ? next : cur;
    if (side < 2)
        return Vector2f(bound, base.y + (bound - base.x) * m);
    const float x = (std::isinf(m) || std::isnan(m)) ? base.x : base.x + (bound - base.y) / m;
    return Vector2f(x, bound);
}

// Cuts the path against one bound. Each edge contributes its crossing point, if any, and its end
// point when that is inside; its start was handled by the edge before. The new vertices carry
// positions only, so normals and costs are gone, which is why clipping comes after the last
// removal.
void SpriteMeshGenerator::path::clip_edge(int side)
{
    const float bounds[4] = { minX, maxX, minY, maxY };
    const float bound = bounds[side];
    const int n = size();
    vertices clipped(kMemSprites);
    clipped.reserve((size_t)n + 4);
    for (int j = 0; j < n; ++j)
    {
        const Vector2f& cur = points[j].position;
        const Vector2f& next = points[(j + 1) % n].position;
        const bool curInside = clip_test(cur, side, bound);
        if (clip_test(next, side, bound))
        {
            if (!curInside)
                clipped.push_back(vertex(clip_isec(cur, next, true, side, bound)));
            clipped.push_back(vertex(next));
        }
        else if (curInside)
            clipped.push_back(vertex(clip_isec(cur, next, false, side, bound)));
    }
    points = clipped;
}

void SpriteMeshGenerator::path::clip()
{
    for (int side = 0; side < 4; ++side)
        clip_edge(side);
}

void SpriteMeshGenerator::path::simplify(float detail)
{
    // Also resets the costs inherited during an earlier simplification, as the fitted points were
    // saved before any removal.
    points = fitted;
    const int n = size();
    const float t = std::clamp(detail, 0.0f, 1.0f);
    if (n >= 5)
    {
        // 20 points at a detail of 0.25 give a target of 15.
        const int target = (int)((float)n * (1.0f - t));
        const int minCount = std::max(target, 5);
        dirty.clear();
        for (int i = 0; i < n; ++i)
            dirty.push_back(i);
        for (;;)
        {
            const int count = size();
            // Normals and convexity are refreshed for the whole dirty set before any cost, because
            // a cost depends on the neighbours' normals and on which of the two formulas applies.
            for (int index : dirty)
            {
                dec(index);
                inf(index);
            }
            for (int index : dirty)
            {
                if (at(index).convexity <= 0)
                    cvx_cost(index);
                else
                    cve_cost(index);
            }
            // Has to be emptied before select, which appends the vertices around its own removal
            // for the next pass.
            dirty.clear();
            if (!select())
                break;
            if (count <= minCount)
                break;
        }
        dirty.clear();
    }
    if (sign == '+')
        clip();
}

// ---- the pipeline ----------------------------------------------------------------------------

float SpriteMeshGenerator::evaluateLOD(float totalArea, float scale) const
{
    int count = 0;
    // An estimate of the triangle count: a simple polygon of n points splits into n - 2 triangles,
    // and a hole is counted as a flat 2. A 12-point outline with one hole gives 12.
    for (const path& p : m_Paths)
        count += p.sign == '-' ? 2 : p.size() - 2;
    if (count <= 0)
        return 0.0f;
    // More area per triangle means less removal: with scale * totalArea = 3 and a count of 12 the
    // detail is 0.75, with 6 it is 0.5.
    return std::clamp(1.0f - scale * totalArea / (float)count, 0.0f, 1.0f);
}

void SpriteMeshGenerator::MakeShape(const ColorRGBA32* pixels, int width, int height, float detail, uint8_t alphaTolerance, bool holeDetection, unsigned int dilation)
{
    m_Paths.clear();
    float totalArea = 0;
    PROFILER_BEGIN(gSpriteTraceShapeProfile, nullptr);
    BuildMasks(pixels, width, height, alphaTolerance, dilation);
    // Compared with the doubled area of a hole: in a 64 x 64 block the threshold is 1024, which is
    // 512 square pixels. It matters just for automatic detail.
    const float areaThreshold = (float)width * (float)height * 0.25f;
    dynamic_array<Vector2f> traced(kMemTempAlloc);
    int sign;
    float area;
    while (contour(traced, sign, area))
    {
        // A skipped boundary has been taken out of the working mask all the same.
        if (sign == '-' && (!holeDetection || (detail < 0 && area < areaThreshold)))
            continue;
        m_Paths.push_back(path());
        path& p = m_Paths.back();
        p.points.reserve(traced.size());
        for (const Vector2f& point : traced)
            p.points.push_back(vertex(point));
        p.width = width;
        p.height = height;
        p.sign = sign;
        p.area = area;
        p.opt();
        p.bbox();
        // Saved after the fit and the outward push but before rounding, so simplify works on the
        // exact positions.
        p.fitted = p.points;
        totalArea += sign == '+' ? area : -area;
    }
    PROFILER_END;

    PROFILER_AUTO(gSpriteSimplifyProfile, nullptr);
    // Needs the point counts of all paths as fitted, so it must run after the tracing loop and
    // before the first simplify.
    if (detail < 0)
        detail = evaluateLOD(totalArea, 1.0f / 2457.6f);
    for (path& p : m_Paths)
    {
        p.simplify(detail);
        for (vertex& point : p.points)
            point.position = Vector2f(RoundToPixel(point.position.x), RoundToPixel(point.position.y));
    }
}

void SpriteMeshGenerator::Decompose(dynamic_array<Vector2f>& points, dynamic_array<int>& indices) const
{
    if (m_Paths.empty())
        return;
    points.clear();
    indices.clear();
    PROFILER_AUTO(gSpriteDecomposeProfile, nullptr);

    TESStesselator* tess = tessNewTess(nullptr);
    for (const path& p : m_Paths)
    {
        // The stride steps from one position to the next across the other vertex fields. Holes
        // wind the opposite way to outer outlines, so under the nonzero rule their winding cancels
        // to 0 and they stay open.
        if (!p.points.empty())
            tessAddContour(tess, 2, &p.points[0].position, (int)sizeof(vertex), p.size());
    }
    if (!tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr))
        ErrorString("The sprite's outlines could not be triangulated");
    const int elementCount = tessGetElementCount(tess);
    const TESSindex* elements = tessGetElements(tess);
    const TESSreal* tessVertices = tessGetVertices(tess);
    const int vertexCount = tessGetVertexCount(tess);

    // Points are whole pixels, so "within 1e-5" is equality and a map finds the same first
    // point a search of the list would.
    std::unordered_map<uint64_t, int, std::hash<uint64_t>, std::equal_to<uint64_t>, stl_allocator<std::pair<const uint64_t, int>, kMemSpritesId> > pointIndex;
    for (int element = 0; element < elementCount; ++element)
    {
        for (int corner = 0; corner < 3; ++corner)
        {
            const TESSindex source = elements[element * 3 + corner];
            // The tessellator marks an unused corner of an element with an undefined index, which
            // must not be used to read a vertex.
            if (source < 0 || source >= vertexCount)
                continue;
            // The tessellator adds vertices of its own where outlines cross, and those can fall
            // between pixels; rounding brings them back to the grid and may merge them with
            // existing points.
            const Vector2f point(RoundToPixel(tessVertices[source * 2]), RoundToPixel(tessVertices[source * 2 + 1]));
            uint32_t xBits, yBits;
            memcpy(&xBits, &point.x, sizeof(xBits));
            memcpy(&yBits, &point.y, sizeof(yBits));
            // -0 and +0 are one point.
            if (point.x == 0)
                xBits = 0;
            if (point.y == 0)
                yBits = 0;
            const uint64_t key = (uint64_t)xBits << 32 | yBits;
            const auto found = pointIndex.find(key);
            if (found != pointIndex.end())
            {
                indices.push_back(found->second);
                continue;
            }
            const int index = (int)points.size();
            points.push_back(point);
            pointIndex.emplace(key, index);
            indices.push_back(index);
        }
    }
    // Frees the element and vertex arrays read above, so it has to stay after the loop.
    tessDeleteTess(tess);
}

bool SpriteMeshGenerator::FindBounds(Rectf& rect) const
{
    if (m_Paths.empty())
        return false;
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const path& p : m_Paths)
    {
        // These are the bounds of the fitted outlines, taken before simplification, so the result
        // does not depend on the detail.
        minX = std::min(minX, p.minX);
        minY = std::min(minY, p.minY);
        maxX = std::max(maxX, p.maxX);
        maxY = std::max(maxY, p.maxY);
    }
    rect = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}
