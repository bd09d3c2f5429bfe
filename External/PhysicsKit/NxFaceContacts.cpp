// The face contacts: after the library's algorithm has found its points for the step, the manifold
// of a box or hull sliding over a face (a plane, a box's side, the triangles of a mesh or height
// field) that holds fewer corners than a face has gets the corners lying on that face within the
// manifold's contact distance. A corner a hair above the face is a point the solver keeps from
// sinking in, rather than one it finds only once the body has tipped onto it. Contacts at rest keep
// the points the library gathered over the steps before, as they are.
#include "External/PhysicsKit/NxFaceContacts.h"

#include <BulletCollision/CollisionDispatch/btBoxBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexPlaneCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxKitAllocator.h"

namespace
{
// A face turned further than this from the contact's normal (cos 10 degrees) is not the face the
// other shape rests on: the contact is on an edge or a corner, and the library's points stand.
const btScalar kFaceAlignment = 0.985f;
// A corner this far outside a face's edges still stands on it.
const btScalar kEdgeTolerance = 1e-3f;
// A face has at most this many corners on another; the manifold keeps four points.
const int kFaceCorners = 4;
// The library drops a point once the shapes slid past each other by its contact distance: a
// contact that slides half that in a step has lost the step before's corners.
const btScalar kSlideShare = 0.5f;

bool HasCorners(const btCollisionShape& shape)
{
    return shape.getShapeType() == BOX_SHAPE_PROXYTYPE || shape.getShapeType() == CONVEX_POINT_CLOUD_SHAPE_PROXYTYPE;
}

// The face of a plane, of a box's side or of a triangle, in the world, facing the other shape.
struct Face
{
    enum Kind
    {
        kUnbounded,
        kRectangle,
        kTriangle
    };
    Kind kind = kUnbounded;
    btVector3 normal;
    btVector3 point;
    // A rectangle's axes and half lengths about its centre (point).
    btVector3 axisU, axisW;
    btScalar halfU = 0.0f, halfW = 0.0f;
    btVector3 corners[3];

    bool Holds(const btVector3& onPlane) const
    {
        switch (kind)
        {
        case kUnbounded:
            return true;
        case kRectangle:
        {
            const btVector3 offset = onPlane - point;
            return btFabs(offset.dot(axisU)) <= halfU + kEdgeTolerance && btFabs(offset.dot(axisW)) <= halfW + kEdgeTolerance;
        }
        case kTriangle:
            for (int i = 0; i < 3; ++i)
            {
                const btVector3 edge = corners[(i + 1) % 3] - corners[i];
                if (edge.cross(onPlane - corners[i]).dot(normal) < -kEdgeTolerance * edge.length())
                    return false;
            }
            return true;
        }
        return false;
    }
};

// The plane's face or the box's side that the other shape touches along the normal (from this
// shape towards the other); false for a shape of another kind.
bool FaceOfShape(const btCollisionObjectWrapper& wrapper, const btVector3& normal, Face& face)
{
    const btTransform& pose = wrapper.getWorldTransform();
    const btCollisionShape& shape = *wrapper.getCollisionShape();
    if (shape.getShapeType() == STATIC_PLANE_PROXYTYPE)
    {
        const btStaticPlaneShape& plane = static_cast<const btStaticPlaneShape&>(shape);
        face.kind = Face::kUnbounded;
        face.normal = pose.getBasis() * plane.getPlaneNormal();
        face.point = pose * (plane.getPlaneNormal() * plane.getPlaneConstant());
        return true;
    }
    if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE)
        return false;
    const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
    const btVector3 local = pose.getBasis().transpose() * normal;
    const int axis = local.closestAxis();
    face.kind = Face::kRectangle;
    face.normal = pose.getBasis().getColumn(axis) * (local[axis] < 0.0f ? -1.0f : 1.0f);
    face.point = pose.getOrigin() + face.normal * half[axis];
    face.axisU = pose.getBasis().getColumn((axis + 1) % 3);
    face.axisW = pose.getBasis().getColumn((axis + 2) % 3);
    face.halfU = half[(axis + 1) % 3];
    face.halfW = half[(axis + 2) % 3];
    return true;
}

btVector3 VelocityAt(const btCollisionObject& object, const btVector3& point)
{
    // Floors, walls and a mesh's triangles stand still.
    if (object.isStaticObject())
        return btVector3(0.0f, 0.0f, 0.0f);
    const btRigidBody* body = btRigidBody::upcast(&object);
    return body != nullptr ? body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition()) : btVector3(0.0f, 0.0f, 0.0f);
}

// The shape with corners against the other, as the manifold's deepest point sees them.
class CornerContact
{
public:
    CornerContact(const btCollisionObjectWrapper& cornered, btManifoldResult& result) : m_Cornered(cornered), m_Result(result)
    {
        const btPersistentManifold& manifold = *result.getPersistentManifold();
        int deepest = 0;
        for (int i = 1; i < manifold.getNumContacts(); ++i)
            if (manifold.getContactPoint(i).getDistance() < manifold.getContactPoint(deepest).getDistance())
                deepest = i;
        const btManifoldPoint& point = manifold.getContactPoint(deepest);
        // The point's normal leads from the manifold's second body to its first.
        m_CorneredFirst = manifold.getBody0() == cornered.getCollisionObject();
        m_TowardsCornered = m_CorneredFirst ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        m_Reach = manifold.getContactBreakingThreshold();
        m_DeepestDistance = point.getDistance();
        m_DeepestPoint = point.getPositionWorldOnB();
    }

    const btVector3& TowardsCornered() const { return m_TowardsCornered; }

    // Whether the shapes slide past each other at the deepest point by more than the library
    // keeps its points through in a step.
    bool Slides(const btCollisionObject& other, btScalar timeStep) const
    {
        btVector3 relative = VelocityAt(*m_Cornered.getCollisionObject(), m_DeepestPoint) - VelocityAt(other, m_DeepestPoint);
        relative -= m_TowardsCornered * relative.dot(m_TowardsCornered);
        const btScalar slide = kSlideShare * m_Reach;
        return relative.length2() * timeStep * timeStep > slide * slide;
    }

    // Adds the corners that lie on the face within the contact distance, not deeper than the
    // deepest point by more than that.
    void AddCornersOn(const Face& face) const
    {
        if (face.normal.dot(m_TowardsCornered) < kFaceAlignment)
            return;
        const btTransform& pose = m_Cornered.getWorldTransform();
        const btPolyhedralConvexShape& shape = static_cast<const btPolyhedralConvexShape&>(*m_Cornered.getCollisionShape());
        int added = 0;
        for (int i = 0; i < shape.getNumVertices() && added < 2 * kFaceCorners; ++i)
        {
            btVector3 corner;
            shape.getVertex(i, corner);
            corner = pose * corner;
            const btScalar distance = (corner - face.point).dot(face.normal);
            if (distance > m_Reach || distance < m_DeepestDistance - m_Reach)
                continue;
            const btVector3 onFace = corner - face.normal * distance;
            if (!face.Holds(onFace))
                continue;
            // The point given is on the manifold's second body, the normal towards its first.
            if (m_CorneredFirst)
                m_Result.addContactPoint(face.normal, onFace, distance);
            else
                m_Result.addContactPoint(-face.normal, corner, distance);
            ++added;
        }
    }

private:
    const btCollisionObjectWrapper& m_Cornered;
    btManifoldResult& m_Result;
    bool m_CorneredFirst;
    btVector3 m_TowardsCornered;
    btScalar m_Reach;
    btScalar m_DeepestDistance;
    btVector3 m_DeepestPoint;
};

// Whether the manifold the algorithm just filled is one that lost corners: touching, short of a
// face's corners.
bool LacksCorners(const btManifoldResult* result)
{
    const btPersistentManifold* manifold = result != nullptr ? result->getPersistentManifold() : nullptr;
    return manifold != nullptr && manifold->getNumContacts() > 0 && manifold->getNumContacts() < kFaceCorners;
}

// Whether the two may slide past each other at all: their whole relative speed at a point of the
// manifold bounds the speed along the contact. Most contacts of a scene rest, and this tells them
// apart before anything else is looked at.
bool MaySlide(const btCollisionObject& object0, const btCollisionObject& object1, const btPersistentManifold& manifold, btScalar timeStep)
{
    const btVector3& point = manifold.getContactPoint(0).getPositionWorldOnB();
    const btScalar slide = kSlideShare * manifold.getContactBreakingThreshold();
    return (VelocityAt(object0, point) - VelocityAt(object1, point)).length2() * timeStep * timeStep > slide * slide;
}

// A box or hull on a plane or a box's side, either shape being the one with corners.
void AddCornersOnShapes(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap, const btDispatcherInfo& info, btManifoldResult* result)
{
    if (!LacksCorners(result) || !MaySlide(*body0Wrap->getCollisionObject(), *body1Wrap->getCollisionObject(), *result->getPersistentManifold(), info.m_timeStep))
        return;
    for (int side = 0; side < 2; ++side)
    {
        const btCollisionObjectWrapper& cornered = side == 0 ? *body0Wrap : *body1Wrap;
        const btCollisionObjectWrapper& faced = side == 0 ? *body1Wrap : *body0Wrap;
        if (!HasCorners(*cornered.getCollisionShape()) || !LacksCorners(result))
            continue;
        const CornerContact contact(cornered, *result);
        Face face;
        if (FaceOfShape(faced, contact.TowardsCornered(), face) && contact.Slides(*faced.getCollisionObject(), info.m_timeStep))
            contact.AddCornersOn(face);
    }
}

// The triangles of a mesh or height field under a box or hull, each a face for its corners.
class TriangleFaces : public btTriangleCallback
{
public:
    TriangleFaces(const CornerContact& contact, const btTransform& meshPose, const btVector3& corneredCentre)
        : m_Contact(contact), m_MeshPose(meshPose), m_CorneredCentre(corneredCentre)
    {
    }

    void processTriangle(btVector3* triangle, int, int) override
    {
        Face face;
        for (int i = 0; i < 3; ++i)
            face.corners[i] = m_MeshPose * triangle[i];
        btVector3 across = (face.corners[1] - face.corners[0]).cross(face.corners[2] - face.corners[0]);
        if (across.length2() < SIMD_EPSILON)
            return;
        across.normalize();
        // A mesh's triangles face either way: the side the corners are on.
        face.kind = Face::kTriangle;
        face.normal = across.dot(m_CorneredCentre - face.corners[0]) < 0.0f ? -across : across;
        face.point = face.corners[0];
        m_Contact.AddCornersOn(face);
    }

private:
    const CornerContact& m_Contact;
    const btTransform& m_MeshPose;
    btVector3 m_CorneredCentre;
};

// A box or hull on a mesh or height field: the library has brought the mesh's one manifold up to
// date after its last triangle; the triangles under the corners are asked for again.
void AddCornersOnMesh(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap, const btDispatcherInfo& info, btManifoldResult* result)
{
    if (!LacksCorners(result) || !MaySlide(*body0Wrap->getCollisionObject(), *body1Wrap->getCollisionObject(), *result->getPersistentManifold(), info.m_timeStep))
        return;
    const bool corneredFirst = !body0Wrap->getCollisionShape()->isConcave();
    const btCollisionObjectWrapper& cornered = corneredFirst ? *body0Wrap : *body1Wrap;
    const btCollisionObjectWrapper& mesh = corneredFirst ? *body1Wrap : *body0Wrap;
    if (!HasCorners(*cornered.getCollisionShape()))
        return;
    const CornerContact contact(cornered, *result);
    if (!contact.Slides(*mesh.getCollisionObject(), info.m_timeStep))
        return;
    const btTransform& meshPose = mesh.getWorldTransform();
    btVector3 low, high;
    cornered.getCollisionShape()->getAabb(meshPose.inverse() * cornered.getWorldTransform(), low, high);
    const btScalar reach = result->getPersistentManifold()->getContactBreakingThreshold();
    low -= btVector3(reach, reach, reach);
    high += btVector3(reach, reach, reach);
    TriangleFaces faces(contact, meshPose, cornered.getWorldTransform().getOrigin());
    static_cast<const btConcaveShape*>(mesh.getCollisionShape())->processAllTriangles(&faces, low, high);
}

// The library's algorithm, and the face's corners after it. Made in the dispatcher's pool, whose
// blocks fit the library's algorithms: it adds no member.
template<class LibraryAlgorithm, void (*AddCorners)(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*, const btDispatcherInfo&, btManifoldResult*)>
class WithFaceCorners : public LibraryAlgorithm
{
public:
    using LibraryAlgorithm::LibraryAlgorithm;
    void processCollision(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap, const btDispatcherInfo& info, btManifoldResult* result) override
    {
        LibraryAlgorithm::processCollision(body0Wrap, body1Wrap, info, result);
        AddCorners(body0Wrap, body1Wrap, info, result);
    }
};
typedef WithFaceCorners<btBoxBoxCollisionAlgorithm, &AddCornersOnShapes> BoxBoxFaceContacts;
typedef WithFaceCorners<btConvexPlaneCollisionAlgorithm, &AddCornersOnShapes> ConvexPlaneFaceContacts;
typedef WithFaceCorners<btConvexConvexAlgorithm, &AddCornersOnShapes> ConvexConvexFaceContacts;
typedef WithFaceCorners<btConvexConcaveCollisionAlgorithm, &AddCornersOnMesh> ConvexMeshFaceContacts;
static_assert(sizeof(BoxBoxFaceContacts) == sizeof(btBoxBoxCollisionAlgorithm), "made in the library's blocks");
static_assert(sizeof(ConvexPlaneFaceContacts) == sizeof(btConvexPlaneCollisionAlgorithm), "made in the library's blocks");
static_assert(sizeof(ConvexConvexFaceContacts) == sizeof(btConvexConvexAlgorithm), "made in the library's blocks");
static_assert(sizeof(ConvexMeshFaceContacts) == sizeof(btConvexConcaveCollisionAlgorithm), "made in the library's blocks");

struct BoxBoxCreate : public btCollisionAlgorithmCreateFunc
{
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap) override
    {
        void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxBoxFaceContacts));
        return new (memory) BoxBoxFaceContacts(nullptr, info, body0Wrap, body1Wrap);
    }
};

struct ConvexPlaneCreate : public btCollisionAlgorithmCreateFunc
{
    explicit ConvexPlaneCreate(bool planeFirst) { m_swapped = planeFirst; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap) override
    {
        void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ConvexPlaneFaceContacts));
        // One point a step, as the library's default: the corners come from the face.
        return new (memory) ConvexPlaneFaceContacts(nullptr, info, body0Wrap, body1Wrap, m_swapped, 1, 0);
    }
};

struct ConvexConvexCreate : public btCollisionAlgorithmCreateFunc
{
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap) override
    {
        void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ConvexConvexFaceContacts));
        // The library's defaults for convex pairs: no perturbed passes.
        return new (memory) ConvexConvexFaceContacts(info.m_manifold, info, body0Wrap, body1Wrap, &m_DepthSolver, 0, 3);
    }

    btGjkEpaPenetrationDepthSolver m_DepthSolver;
};

struct ConvexMeshCreate : public btCollisionAlgorithmCreateFunc
{
    explicit ConvexMeshCreate(bool meshFirst) { m_swapped = meshFirst; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap) override
    {
        void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ConvexMeshFaceContacts));
        return new (memory) ConvexMeshFaceContacts(info, body0Wrap, body1Wrap, m_swapped);
    }
};
}

NxFaceContacts::NxFaceContacts(btCollisionDispatcher& dispatcher)
    : m_BoxBox(NxKitNew<BoxBoxCreate>())
    , m_ConvexPlane(NxKitNew<ConvexPlaneCreate>(false))
    , m_PlaneConvex(NxKitNew<ConvexPlaneCreate>(true))
    , m_ConvexConvex(NxKitNew<ConvexConvexCreate>())
    , m_ConvexMesh(NxKitNew<ConvexMeshCreate>(false))
    , m_MeshConvex(NxKitNew<ConvexMeshCreate>(true))
{
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, m_BoxBox);
    // A hull's corners on a box's side; a box's corners find no face of a hull here.
    dispatcher.registerCollisionCreateFunc(CONVEX_POINT_CLOUD_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, m_ConvexConvex);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CONVEX_POINT_CLOUD_SHAPE_PROXYTYPE, m_ConvexConvex);
    const int cornered[] = { BOX_SHAPE_PROXYTYPE, CONVEX_POINT_CLOUD_SHAPE_PROXYTYPE };
    // Meshes and height fields.
    const int meshes[] = { TRIANGLE_MESH_SHAPE_PROXYTYPE, SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE, TERRAIN_SHAPE_PROXYTYPE };
    for (int type : cornered)
    {
        dispatcher.registerCollisionCreateFunc(type, STATIC_PLANE_PROXYTYPE, m_ConvexPlane);
        dispatcher.registerCollisionCreateFunc(STATIC_PLANE_PROXYTYPE, type, m_PlaneConvex);
        for (int mesh : meshes)
        {
            dispatcher.registerCollisionCreateFunc(type, mesh, m_ConvexMesh);
            dispatcher.registerCollisionCreateFunc(mesh, type, m_MeshConvex);
        }
    }
}

NxFaceContacts::~NxFaceContacts()
{
    NxKitDelete(static_cast<BoxBoxCreate*>(m_BoxBox));
    NxKitDelete(static_cast<ConvexPlaneCreate*>(m_ConvexPlane));
    NxKitDelete(static_cast<ConvexPlaneCreate*>(m_PlaneConvex));
    NxKitDelete(static_cast<ConvexConvexCreate*>(m_ConvexConvex));
    NxKitDelete(static_cast<ConvexMeshCreate*>(m_ConvexMesh));
    NxKitDelete(static_cast<ConvexMeshCreate*>(m_MeshConvex));
}
