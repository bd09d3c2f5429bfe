// PerlinNoise: the improved gradient noise in two dimensions (the z lattice coordinate fixed at
// 0), about -0.69 to 0.79 in range and 0 at every integer point. Pure: any thread may call.
#pragma once

class PerlinNoise
{
public:
    // Negative coordinates are mirrored, so (x, y) and (-x, -y) give the same value.
    static float Noise(float x, float y);
};
