// The face contacts: after the library's algorithm has found its points for the step, a manifold
// that holds fewer corners than a face has gets the corners of the face lying on the other shape's
// face (a plane, a box's side or a triangle) within the manifold's contact distance. A corner a
// hair above the face is a point the solver keeps from sinking in, rather than one it finds only
// once the body has tipped onto it.
#include "External/PhysicsKit/NxFaceContacts.h"

#include <BulletCollision/CollisionDispatch/btBoxBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexPlaneCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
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

bool HasCorners(const btCollisionShape& shape)
{
    return shape.getShapeType() == BOX_SHAPE_PROXYTYPE || shape.getShapeType() == CONVEX_POINT_CLOUD_SHAPE_PROXYTYPE;
}

bool HasFace(const btCollisionShape& shape)
{
    const int type = shape.getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == STATIC_PLANE_PROXYTYPE || type == TRIANGLE_SHAPE_PROXYTYPE;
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
                // Inside every edge, the normal facing the other shape or away from it.
                if (edge.cross(onPlane - corners[i]).dot(normal) < -kEdgeTolerance * edge.length())
                    return false;
            }
            return true;
        }
        return false;
    }
};

// The face of the shape that the other touches along the normal (from this shape towards the
// other); false when no face of it is turned that way.
bool FaceTowards(const btCollisionObjectWrapper& wrapper, const btVector3& normal, const btVector3& otherCentre, Face& face)
{
    const btTransform& pose = wrapper.getWorldTransform();
    const btCollisionShape& shape = *wrapper.getCollisionShape();
    switch (shape.getShapeType())
    {
    case STATIC_PLANE_PROXYTYPE:
    {
        const btStaticPlaneShape& plane = static_cast<const btStaticPlaneShape&>(shape);
        face.kind = Face::kUnbounded;
        face.normal = pose.getBasis() * plane.getPlaneNormal();
        face.point = pose * (plane.getPlaneNormal() * plane.getPlaneConstant());
        break;
    }
    case BOX_SHAPE_PROXYTYPE:
    {
        const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        const btVector3 local = pose.getBasis().transpose() * normal;
        const int axis = local.closestAxis();
        const btScalar side = local[axis] < 0.0f ? -1.0f : 1.0f;
        face.kind = Face::kRectangle;
        face.normal = pose.getBasis().getColumn(axis) * side;
        face.point = pose.getOrigin() + face.normal * half[axis];
        face.axisU = pose.getBasis().getColumn((axis + 1) % 3);
        face.axisW = pose.getBasis().getColumn((axis + 2) % 3);
        face.halfU = half[(axis + 1) % 3];
        face.halfW = half[(axis + 2) % 3];
        break;
    }
    case TRIANGLE_SHAPE_PROXYTYPE:
    {
        const btTriangleShape& triangle = static_cast<const btTriangleShape&>(shape);
        for (int i = 0; i < 3; ++i)
            face.corners[i] = pose * triangle.m_vertices1[i];
        btVector3 across = (face.corners[1] - face.corners[0]).cross(face.corners[2] - face.corners[0]);
        if (across.length2() < SIMD_EPSILON)
            return false;
        across.normalize();
        // A mesh's triangles face either way: the side the other shape is on.
        face.kind = Face::kTriangle;
        face.normal = across.dot(otherCentre - face.corners[0]) < 0.0f ? -across : across;
        face.point = face.corners[0];
        break;
    }
    default:
        return false;
    }
    return face.normal.dot(normal) >= kFaceAlignment;
}

// Adds the corners of the shape with corners that lie on the face of the other within the
// manifold's contact distance, not deeper than its deepest point by more than that.
void AddCornersOnFace(const btCollisionObjectWrapper& cornered, const btCollisionObjectWrapper& faced, btManifoldResult& result)
{
    const btPersistentManifold& manifold = *result.getPersistentManifold();
    int deepest = 0;
    for (int i = 1; i < manifold.getNumContacts(); ++i)
        if (manifold.getContactPoint(i).getDistance() < manifold.getContactPoint(deepest).getDistance())
            deepest = i;
    const btManifoldPoint& point = manifold.getContactPoint(deepest);
    // The point's normal leads from the manifold's second body to its first.
    const bool corneredFirst = manifold.getBody0() == cornered.getCollisionObject();
    const btVector3 towardsCornered = corneredFirst ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
    const btTransform& pose = cornered.getWorldTransform();
    Face face;
    if (!FaceTowards(faced, towardsCornered, pose.getOrigin(), face))
        return;
    const btScalar reach = manifold.getContactBreakingThreshold();
    const btScalar deepestDistance = point.getDistance();
    const btPolyhedralConvexShape& shape = static_cast<const btPolyhedralConvexShape&>(*cornered.getCollisionShape());
    int added = 0;
    for (int i = 0; i < shape.getNumVertices() && added < 2 * kFaceCorners; ++i)
    {
        btVector3 corner;
        shape.getVertex(i, corner);
        corner = pose * corner;
        const btScalar distance = (corner - face.point).dot(face.normal);
        if (distance > reach || distance < deepestDistance - reach)
            continue;
        const btVector3 onFace = corner - face.normal * distance;
        if (!face.Holds(onFace))
            continue;
        // The point given is on the manifold's second body, the normal towards its first.
        if (corneredFirst)
            result.addContactPoint(face.normal, onFace, distance);
        else
            result.addContactPoint(-face.normal, corner, distance);
        ++added;
    }
}

// After the library's points: a box or hull touching a face with fewer points than its face has
// corners gets the others, either shape being the one with corners.
void AddFaceCorners(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap, btManifoldResult* result)
{
    if (result == nullptr || result->getPersistentManifold() == nullptr)
        return;
    const btCollisionShape& shape0 = *body0Wrap->getCollisionShape();
    const btCollisionShape& shape1 = *body1Wrap->getCollisionShape();
    // A mesh's triangles share their mesh's manifold, which is brought up to date only after the
    // last of them: the corners a slide left behind go first.
    if (shape0.getShapeType() == TRIANGLE_SHAPE_PROXYTYPE || shape1.getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
        result->refreshContactPoints();
    const btPersistentManifold& manifold = *result->getPersistentManifold();
    if (manifold.getNumContacts() == 0 || manifold.getNumContacts() >= kFaceCorners)
        return;
    if (HasCorners(shape0) && HasFace(shape1))
        AddCornersOnFace(*body0Wrap, *body1Wrap, *result);
    if (HasCorners(shape1) && HasFace(shape0) && manifold.getNumContacts() < kFaceCorners)
        AddCornersOnFace(*body1Wrap, *body0Wrap, *result);
}

// The library's algorithm, and the face's corners after it. Made in the dispatcher's pool, whose
// blocks fit the library's algorithms: it adds no member.
template<class LibraryAlgorithm>
class WithFaceCorners : public LibraryAlgorithm
{
public:
    using LibraryAlgorithm::LibraryAlgorithm;
    void processCollision(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap, const btDispatcherInfo& info, btManifoldResult* result) override
    {
        LibraryAlgorithm::processCollision(body0Wrap, body1Wrap, info, result);
        AddFaceCorners(body0Wrap, body1Wrap, result);
    }
};
typedef WithFaceCorners<btBoxBoxCollisionAlgorithm> BoxBoxFaceContacts;
typedef WithFaceCorners<btConvexPlaneCollisionAlgorithm> ConvexPlaneFaceContacts;
typedef WithFaceCorners<btConvexConvexAlgorithm> ConvexConvexFaceContacts;
static_assert(sizeof(BoxBoxFaceContacts) == sizeof(btBoxBoxCollisionAlgorithm), "made in the library's blocks");
static_assert(sizeof(ConvexPlaneFaceContacts) == sizeof(btConvexPlaneCollisionAlgorithm), "made in the library's blocks");
static_assert(sizeof(ConvexConvexFaceContacts) == sizeof(btConvexConvexAlgorithm), "made in the library's blocks");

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
}

NxFaceContacts::NxFaceContacts(btCollisionDispatcher& dispatcher)
    : m_BoxBox(NxKitNew<BoxBoxCreate>())
    , m_ConvexPlane(NxKitNew<ConvexPlaneCreate>(false))
    , m_PlaneConvex(NxKitNew<ConvexPlaneCreate>(true))
    , m_ConvexConvex(NxKitNew<ConvexConvexCreate>())
{
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, m_BoxBox);
    const int cornered[] = { BOX_SHAPE_PROXYTYPE, CONVEX_POINT_CLOUD_SHAPE_PROXYTYPE };
    for (int type : cornered)
    {
        dispatcher.registerCollisionCreateFunc(type, STATIC_PLANE_PROXYTYPE, m_ConvexPlane);
        dispatcher.registerCollisionCreateFunc(STATIC_PLANE_PROXYTYPE, type, m_PlaneConvex);
        // The triangles of meshes and height fields.
        dispatcher.registerCollisionCreateFunc(type, TRIANGLE_SHAPE_PROXYTYPE, m_ConvexConvex);
        dispatcher.registerCollisionCreateFunc(TRIANGLE_SHAPE_PROXYTYPE, type, m_ConvexConvex);
    }
    // A hull's corners on a box's side; a box's corners find no face of a hull here.
    dispatcher.registerCollisionCreateFunc(CONVEX_POINT_CLOUD_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, m_ConvexConvex);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CONVEX_POINT_CLOUD_SHAPE_PROXYTYPE, m_ConvexConvex);
}

NxFaceContacts::~NxFaceContacts()
{
    NxKitDelete(static_cast<BoxBoxCreate*>(m_BoxBox));
    NxKitDelete(static_cast<ConvexPlaneCreate*>(m_ConvexPlane));
    NxKitDelete(static_cast<ConvexPlaneCreate*>(m_PlaneConvex));
    NxKitDelete(static_cast<ConvexConvexCreate*>(m_ConvexConvex));
}
