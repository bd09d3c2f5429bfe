// NavMeshCarving: cuts the moving obstacles that carve out of the navigation mesh. Until carving
// exists nothing is ever cut, so the mesh never changes through it.
#pragma once

class NavMeshCarving
{
public:
    // True when carving changed the mesh this frame.
    bool Carve();
};
