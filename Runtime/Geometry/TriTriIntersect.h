// Triangle-triangle test by interval overlap on the line where the two planes meet, with the
// segment of intersection for triangles that are not coplanar.
#pragma once

// 1 when the triangles (v0, v1, v2) and (u0, u1, u2) intersect. coplanar is written only once
// both planes have been found to cut the other triangle; the segment only when not coplanar.
int tri_tri_intersect_with_isectline(const float v0[3], const float v1[3], const float v2[3], const float u0[3], const float u1[3],
    const float u2[3], int* coplanar, float isectpt1[3], float isectpt2[3]);

// One triangle's interval on the line (vv: corner projections, d: distances to the other plane,
// d0d1 and d0d2 their products). Returns 1 when all distances are zero: the triangles are coplanar.
int compute_intervals_isectline(const float vert0[3], const float vert1[3], const float vert2[3], float vv0, float vv1, float vv2,
    float d0, float d1, float d2, float d0d1, float d0d2, float* isect0, float* isect1, float isectpoint0[3], float isectpoint1[3]);
