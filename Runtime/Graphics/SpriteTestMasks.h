// Test support of the sprite outline tests: alpha masks built from filled and cleared
// rectangles, and the geometry checks the outlines and triangles are held to (winding number,
// signed area, crossing edges).
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

namespace SpriteTest
{
struct AlphaMask
{
    int width = 0;
    int height = 0;
    std::vector<ColorRGBA32> pixels;

    AlphaMask(int w, int h) : width(w), height(h), pixels((size_t)w * h, ColorRGBA32(40, 80, 120, 0)) {}

    // Pixels x0 <= x < x1, y0 <= y < y1 (row 0 is the bottom row).
    AlphaMask& Fill(int x0, int y0, int x1, int y1, uint8_t alpha = 255)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                pixels[(size_t)y * width + x].a = alpha;
        return *this;
    }
    AlphaMask& Clear(int x0, int y0, int x1, int y1) { return Fill(x0, y0, x1, y1, 0); }
    AlphaMask& Disc(float cx, float cy, float radius)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= radius * radius)
                    pixels[(size_t)y * width + x].a = 255;
        return *this;
    }
    bool Opaque(int x, int y, uint8_t tolerance = 0) const { return pixels[(size_t)y * width + x].a > tolerance; }
};

template<class Points>
double SignedArea(const Points& points)
{
    double twice = 0;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f& a = points[i];
        const Vector2f& b = points[(i + 1) % n];
        twice += (double)a.x * b.y - (double)a.y * b.x;
    }
    return twice * 0.5;
}

// How many times the closed path winds around the point (counter-clockwise positive).
template<class Points>
int WindingNumber(const Points& points, const Vector2f& p)
{
    int winding = 0;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f& a = points[i];
        const Vector2f& b = points[(i + 1) % n];
        const double side = ((double)b.x - a.x) * ((double)p.y - a.y) - ((double)p.x - a.x) * ((double)b.y - a.y);
        if (a.y <= p.y)
        {
            if (b.y > p.y && side > 0)
                ++winding;
        }
        else if (b.y <= p.y && side < 0)
            --winding;
    }
    return winding;
}

// Whether segments ab and cd cross at a point inside both (touching ends do not count).
inline bool SegmentsCross(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector2f& d)
{
    auto orient = [](const Vector2f& p, const Vector2f& q, const Vector2f& r) {
        const double value = ((double)q.x - p.x) * ((double)r.y - p.y) - ((double)q.y - p.y) * ((double)r.x - p.x);
        return value > 0 ? 1 : (value < 0 ? -1 : 0);
    };
    const int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
    return o1 * o2 < 0 && o3 * o4 < 0;
}

// The first pair of non-neighbouring edges that cross, as "i/j", or "" when none does.
template<class Points>
std::string FindSelfCrossing(const Points& points)
{
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j)
        {
            if (i == 0 && j == n - 1)
                continue;
            if (SegmentsCross(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n]))
                return std::to_string(i) + "/" + std::to_string(j);
        }
    return "";
}
}
