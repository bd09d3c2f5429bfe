// What the SDK's triangle and convex meshes share: the count of shapes that hold a mesh, and the
// SDK's release of it, which waits for the last of them.
#pragma once

#include "External/PhysicsKit/NxFoundation.h"

class NxSharedMesh
{
public:
    NxU32 getReferenceCount() const { return m_References; }
    void addReference() { ++m_References; }
    // The SDK's release: true when no shape holds the mesh, which may then go at once.
    bool requestRelease()
    {
        m_ReleaseRequested = true;
        return m_References == 0;
    }

protected:
    // A shape let the mesh go: true when it was the last one of a released mesh.
    bool dropReference()
    {
        if (m_References > 0)
            --m_References;
        return m_References == 0 && m_ReleaseRequested;
    }

private:
    NxU32 m_References = 0;
    bool m_ReleaseRequested = false;
};
