// A continuous-collision skeleton: a small closed triangle mesh inside a shape that the kit
// sweeps between steps so that a fast body does not pass through thin geometry. The SDK makes
// skeletons from a simple triangle mesh and releases them; a shape carries at most one.
#pragma once

#include "External/PhysicsKit/NxFoundation.h"
#include "External/PhysicsKit/NxKitAllocator.h"
#include "External/PhysicsKit/NxSimpleTriangleMesh.h"

class NxCCDSkeleton
{
public:
    explicit NxCCDSkeleton(const NxSimpleTriangleMesh& mesh);

    NxU32 getNbPoints() const { return (NxU32)m_Points.size(); }
    const NxVec3* getPoints() const { return m_Points.data(); }
    NxU32 getNbTriangles() const { return (NxU32)m_Triangles.size() / 3; }
    const NxU32* getTriangles() const { return m_Triangles.data(); }
    // Half the smallest side of the box around the points: the body's sweep stands for the
    // skeleton by a sphere of this radius.
    float getInnerRadius() const { return m_InnerRadius; }

private:
    NxKitArray<NxVec3> m_Points;
    NxKitArray<NxU32> m_Triangles;
    float m_InnerRadius;
};
