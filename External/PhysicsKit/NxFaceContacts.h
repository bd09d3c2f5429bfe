// Inside the physics kit layer only: the contact algorithms a scene's dispatcher uses between a box
// or hull and a plane, a box, a mesh or a height field. The library's own find one corner a step
// (the deepest, or those already inside), and a sliding body leaves the corners of the step before
// behind; these then add every corner of the face that rests on the other, so that a box slides
// on its whole face instead of rocking from corner to corner.
#pragma once

class btCollisionDispatcher;
struct btCollisionAlgorithmCreateFunc;

class NxFaceContacts
{
public:
    // Registers the algorithms on the dispatcher in place of the library's for those pairs of
    // shape types; the object must outlive the dispatcher's use of them.
    explicit NxFaceContacts(btCollisionDispatcher& dispatcher);
    ~NxFaceContacts();
    NxFaceContacts(const NxFaceContacts&) = delete;
    NxFaceContacts& operator=(const NxFaceContacts&) = delete;

private:
    btCollisionAlgorithmCreateFunc* m_BoxBox;
    btCollisionAlgorithmCreateFunc* m_ConvexPlane;
    btCollisionAlgorithmCreateFunc* m_PlaneConvex;
    btCollisionAlgorithmCreateFunc* m_ConvexConvex;
    btCollisionAlgorithmCreateFunc* m_ConvexMesh;
    btCollisionAlgorithmCreateFunc* m_MeshConvex;
};
