// Scenes over the library's soft-and-rigid dynamics world with a dynamic-tree broad phase. The
// layer filters pairs twice: the broad phase asks whether any shapes of two actors may touch, and
// the compound collision asks it of each pair of shapes, so that the group flags, ignored pairs
// and triggers hold shape by shape. Contact materials are combined per contact point from the two
// shapes' materials, with the friction directions of an anisotropic one; a box or hull on a face
// touches it with every corner that rests on it (NxFaceContacts). After a step the touching actor
// pairs and the shapes overlapping each trigger volume, compared with those of the step before,
// become the events that fetchResults hands to the reports.
#include "External/PhysicsKit/NxScene.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxCloth.h"
#include "External/PhysicsKit/NxClothMesh.h"
#include "External/PhysicsKit/NxFaceContacts.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxWheelShape.h"

namespace
{
// Contact points this far apart or closer count as touching; the library keeps points a little
// further apart than that until they break.
const float kTouchDistance = 0.01f;
const int kContactPoolSize = 4096;
// Actors and their library bodies are made in blocks of this many.
const size_t kPooledActorsPerBlock = 128;
// How many actors ahead of the one a pass works on it asks for the actor, and for its body.
const size_t kActorsFarAhead = 16;
const size_t kActorsNearAhead = 8;
// How many contacts ahead of the one reported the report's objects are asked for, and what
// those lead to.
const size_t kContactsFarAhead = 8;
const size_t kContactsNearAhead = 4;

const NxShape* ShapeOf(const btCollisionShape* shape)
{
    return shape != nullptr ? static_cast<const NxShape*>(shape->getUserPointer()) : nullptr;
}

// The shape of an actor's compound child that a contact point names.
NxShape* ChildShapeOf(const NxActor& actor, int childIndex)
{
    const btCollisionShape* shape = actor.getRigidBody()->getCollisionShape();
    if (!shape->isCompound())
        return const_cast<NxShape*>(ShapeOf(shape));
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
        return nullptr;
    return const_cast<NxShape*>(ShapeOf(compound->getChildShape(childIndex)));
}

bool ChildShapesMayTouch(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    const NxShape* first = ShapeOf(shape0);
    const NxShape* second = ShapeOf(shape1);
    if (first == nullptr || second == nullptr)
        return true;
    const NxScene& scene = first->getActor().getScene();
    if (first->isTrigger())
        return scene.triggerMayOverlap(*first, *second);
    if (second->isTrigger())
        return scene.triggerMayOverlap(*second, *first);
    return scene.shapesMayTouch(*first, *second);
}

float Combine(float a, float b, NxCombineMode mode)
{
    switch (mode)
    {
    case NX_CM_MIN:
        return std::min(a, b);
    case NX_CM_MULTIPLY:
        return a * b;
    case NX_CM_MAX:
        return std::max(a, b);
    case NX_CM_AVERAGE:
        break;
    }
    return (a + b) * 0.5f;
}

const NxMaterial& MaterialOf(const NxScene& scene, NxMaterialIndex index)
{
    const NxMaterial* material = scene.getMaterialFromIndex(index);
    return material != nullptr ? *material : *scene.getMaterialFromIndex(0);
}

// The scene whose step runs on this thread (cloth scenes step on workers): the material callback
// takes its materials from it and the shapes' material indices from the library's shapes, so
// that a contact point reads nothing of the kit's shapes and actors.
thread_local const NxScene* tSteppingScene = nullptr;

class SteppingScene
{
public:
    explicit SteppingScene(const NxScene& scene) : m_Previous(tSteppingScene) { tSteppingScene = &scene; }
    ~SteppingScene() { tSteppingScene = m_Previous; }
    SteppingScene(const SteppingScene&) = delete;
    SteppingScene& operator=(const SteppingScene&) = delete;

private:
    const NxScene* m_Previous;
};

bool IsAnisotropic(const NxMaterial& material)
{
    return (material.getFlags() & NX_MF_ANISOTROPIC) != 0;
}

// An anisotropic surface rubs with its second friction along its direction of anisotropy (in the
// shape's frame, laid into the contact plane) and with its first friction across it. The library
// bounds both directions' impulses by one friction: each direction is scaled by its share of the
// larger, which scales the force it can take.
void SetAnisotropicFriction(btManifoldPoint& point, const NxShape& surface, const NxMaterial& surfaceMaterial, const NxMaterial& other, NxCombineMode mode)
{
    const btVector3 normal = point.m_normalWorldOnB;
    btVector3 along = ToBullet(surface.getGlobalPose().M) * ToBullet(surfaceMaterial.getDirOfAnisotropy());
    along -= normal * normal.dot(along);
    if (along.length2() < 1e-8f)
        return;
    along.normalize();
    const float alongFriction = Combine(surfaceMaterial.getDynamicFrictionV(), IsAnisotropic(other) ? other.getDynamicFrictionV() : other.getDynamicFriction(), mode);
    const float acrossFriction = Combine(surfaceMaterial.getDynamicFriction(), other.getDynamicFriction(), mode);
    const float larger = std::max(alongFriction, acrossFriction);
    if (!(larger > 0.0f))
        return;
    // A direction of no friction keeps a little, so that the solver's direction keeps a length.
    const float kSmallestShare = 1e-3f;
    point.m_combinedFriction = larger;
    point.m_lateralFrictionDir1 = along * std::max(alongFriction / larger, kSmallestShare);
    point.m_lateralFrictionDir2 = normal.cross(along) * std::max(acrossFriction / larger, kSmallestShare);
    point.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
}

// The wrapper of the kit shape a side of a contact belongs to: a triangle of a mesh shape comes
// wrapped inside the mesh shape's own wrapper.
const btCollisionObjectWrapper* ShapeWrapperOf(const btCollisionObjectWrapper* wrapper)
{
    while (wrapper != nullptr && ShapeOf(wrapper->getCollisionShape()) == nullptr)
        wrapper = wrapper->m_parent;
    return wrapper;
}

bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int, const btCollisionObjectWrapper* wrapper1, int, int)
{
    const btCollisionObjectWrapper* side0 = ShapeWrapperOf(wrapper0);
    const btCollisionObjectWrapper* side1 = ShapeWrapperOf(wrapper1);
    if (side0 == nullptr || side1 == nullptr)
        return false;
    const btCollisionShape* collision0 = side0->getCollisionShape();
    const btCollisionShape* collision1 = side1->getCollisionShape();
    // The library numbers a mesh's points by triangle; the reports find the shape by its place
    // among its actor's children, which its own wrapper holds.
    point.m_index0 = side0->m_index;
    point.m_index1 = side1->m_index;
    const NxScene& scene = tSteppingScene != nullptr ? *tSteppingScene : ShapeOf(collision0)->getActor().getScene();
    const NxMaterial& material0 = MaterialOf(scene, (NxMaterialIndex)collision0->getUserIndex());
    const NxMaterial& material1 = MaterialOf(scene, (NxMaterialIndex)collision1->getUserIndex());
    const bool noFriction = ((material0.getFlags() | material1.getFlags()) & NX_MF_DISABLE_FRICTION) != 0;
    const NxCombineMode frictionMode = std::max(material0.getFrictionCombineMode(), material1.getFrictionCombineMode());
    const NxCombineMode restitutionMode = std::max(material0.getRestitutionCombineMode(), material1.getRestitutionCombineMode());
    point.m_combinedFriction = noFriction ? 0.0f : Combine(material0.getDynamicFriction(), material1.getDynamicFriction(), frictionMode);
    point.m_combinedRestitution = Combine(material0.getRestitution(), material1.getRestitution(), restitutionMode);
    point.m_contactPointFlags &= ~BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
    if (!noFriction)
    {
        if (IsAnisotropic(material0))
            SetAnisotropicFriction(point, *ShapeOf(collision0), material0, material1, frictionMode);
        else if (IsAnisotropic(material1))
            SetAnisotropicFriction(point, *ShapeOf(collision1), material1, material0, frictionMode);
    }
    return true;
}

// The broad phase's question, answered by the scene of the two actors.
struct ActorPairFilter : public btOverlapFilterCallback
{
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const btCollisionObject* object0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const btCollisionObject* object1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        const NxActor* actor0 = ActorOfObject(object0);
        const NxActor* actor1 = ActorOfObject(object1);
        if (actor0 != nullptr && actor1 != nullptr)
            return actor0->getScene().actorsMayTouch(*actor0, *actor1);
        const NxShape* trigger0 = TriggerShapeOfObject(object0);
        const NxShape* trigger1 = TriggerShapeOfObject(object1);
        if (trigger0 != nullptr && actor1 != nullptr)
            return actor1->getScene().triggerMayOverlapActor(*trigger0, *actor1);
        if (trigger1 != nullptr && actor0 != nullptr)
            return actor0->getScene().triggerMayOverlapActor(*trigger1, *actor0);
        if (trigger0 != nullptr || trigger1 != nullptr)
            return false;
        return (proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) != 0 && (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) != 0;
    }
};

// A pair the broad phase made while an actor was being built may have been made for shapes it
// no longer has: the filters are asked once more before the pair's contact algorithm is made.
void FilteredNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    if (pair.m_algorithm == nullptr && !ActorPairFilter().needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Adds the pairs of one proxy with the others its box meets that the filters now pass; pairs
// that already exist stay as they are.
class PairsOfProxy : public btBroadphaseAabbCallback
{
public:
    PairsOfProxy(btBroadphaseProxy& proxy, btOverlappingPairCache& pairs) : m_Proxy(proxy), m_Pairs(pairs) {}
    bool process(const btBroadphaseProxy* other) override
    {
        if (other != &m_Proxy)
            m_Pairs.addOverlappingPair(&m_Proxy, const_cast<btBroadphaseProxy*>(other));
        return true;
    }

private:
    btBroadphaseProxy& m_Proxy;
    btOverlappingPairCache& m_Pairs;
};

// The library's solver, except that a contact that bounces pushes its bodies apart by its
// restitution alone: the step's overlap or gap folded into the bounce would move a body by more
// than its speed carries it, so that a ball of full bounciness rose higher at every bounce.
class BouncePreservingSolver : public btSequentialImpulseConstraintSolver
{
public:
    // Without a bouncy material no contact bounces, and the contacts need no second look.
    void setAnyBounce(bool anyBounce) { m_AnyBounce = anyBounce; }

protected:
    void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override
    {
        btSequentialImpulseConstraintSolver::convertContacts(manifolds, count, info);
        if (!m_AnyBounce)
            return;
        const btScalar invTimeStep = info.m_timeStep > 0.0f ? 1.0f / info.m_timeStep : 0.0f;
        for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i)
        {
            btSolverConstraint& contact = m_tmpSolverContactConstraintPool[i];
            const btManifoldPoint* point = static_cast<const btManifoldPoint*>(contact.m_originalContactPoint);
            if (point == nullptr || !(point->m_combinedRestitution > 0.0f))
                continue;
            // The approach speed along the normal, as the library judges whether the contact bounces.
            const btScalar approach = point->m_normalWorldOnB.dot(PointVelocity(contact.m_solverBodyIdA, point->getPositionWorldOnA()) -
                                                                   PointVelocity(contact.m_solverBodyIdB, point->getPositionWorldOnB()));
            if (approach >= 0.0f || -approach < info.m_restitutionVelocityThreshold)
                continue;
            // The library closes a gap within the step and pushes an overlap out, by a separate
            // position pass when it is deep and through the velocity when it is shallow.
            const btScalar penetration = point->getDistance() + info.m_linearSlop;
            const bool folded = !info.m_splitImpulse || penetration > info.m_splitImpulsePenetrationThreshold;
            if (penetration > 0.0f)
                contact.m_rhs += penetration * invTimeStep * contact.m_jacDiagABInv;
            else if (folded)
                contact.m_rhs -= -penetration * info.m_erp * invTimeStep * contact.m_jacDiagABInv;
            contact.m_rhsPenetration = 0.0f;
        }
    }

private:
    btVector3 PointVelocity(int solverBody, const btVector3& point) const
    {
        const btRigidBody* body = solverBody >= 0 && solverBody < m_tmpSolverBodyPool.size() ? m_tmpSolverBodyPool[solverBody].m_originalBody : nullptr;
        return body != nullptr ? body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition()) : btVector3(0.0f, 0.0f, 0.0f);
    }

    bool m_AnyBounce = true;
};

// The library's warnings (an object that left the world's range, ...) reach the output stream.
class LibraryMessages : public btIDebugDraw
{
public:
    void drawLine(const btVector3&, const btVector3&, const btVector3&) override {}
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char* warning) override { NX_KIT_REPORT(NXE_INTERNAL_ERROR, "%s", warning); }
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int) override {}
    int getDebugMode() const override { return DBG_NoDebug; }
};

// Each step of the library, also each of several that one simulate runs, plans the joints first
// and judges their breaking after.
void JointsBeforeStep(btDynamicsWorld* world, btScalar timeStep)
{
    NxScene* scene = static_cast<NxScene*>(world->getWorldUserInfo());
    scene->prepareWheels(timeStep);
    scene->prepareJoints(timeStep);
}

void JointsAfterStep(btDynamicsWorld* world, btScalar timeStep)
{
    static_cast<NxScene*>(world->getWorldUserInfo())->finishJoints(timeStep);
}

// Asks for the lines of a manifold that a look at its touch reads: its first point (or all its
// points, for a look that gathers them), its count and its bodies. Thousands of manifolds do not
// stay in the caches between the library's step and the records.
void PrefetchManifold(const btPersistentManifold* manifold, bool allPoints)
{
    const char* firstPoint = reinterpret_cast<const char*>(&manifold->getContactPoint(0));
    const size_t pointBytes = allPoints ? MANIFOLD_CACHE_SIZE * sizeof(btManifoldPoint) : 128;
    for (size_t offset = 0; offset < pointBytes; offset += 64)
        __builtin_prefetch(firstPoint + offset);
    __builtin_prefetch(reinterpret_cast<const char*>(manifold) + sizeof(btPersistentManifold) - 64);
}

// Calls visit(manifold, actor0, actor1) for every contact manifold between two kit actors; with
// gathering, the visit reads every point and what the actors say of their shapes.
template <class Visit>
void ForEachActorManifold(btCollisionDispatcher& dispatcher, bool gathering, Visit visit)
{
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i)
    {
        if (i + 8 < manifolds)
            PrefetchManifold(dispatcher.getManifoldByIndexInternal(i + 8), gathering);
        if (i + 4 < manifolds)
        {
            // Their bodies' kinds and user data, once the manifold that names them is in.
            const btPersistentManifold* ahead = dispatcher.getManifoldByIndexInternal(i + 4);
            PrefetchKitObjectOf(*ahead->getBody0());
            PrefetchKitObjectOf(*ahead->getBody1());
        }
        if (gathering && i + 2 < manifolds)
        {
            // And their actors, once the bodies are in.
            const btPersistentManifold* ahead = dispatcher.getManifoldByIndexInternal(i + 2);
            for (int side = 0; side < 2; ++side)
                if (const NxActor* actor = ActorOfObject(side == 0 ? ahead->getBody0() : ahead->getBody1()))
                    actor->prefetchBodyShapeFields();
        }
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        NxActor* actor0 = ActorOfObject(manifold->getBody0());
        NxActor* actor1 = ActorOfObject(manifold->getBody1());
        if (actor0 != nullptr && actor1 != nullptr)
            visit(*manifold, actor0, actor1);
    }
}
}

NxScene::NxScene(NxPhysicsSDK& sdk, const NxSceneDesc& desc)
    : userData(desc.userData)
    , m_SDK(sdk)
    , m_Gravity(desc.gravity)
    , m_MaxTimestep(desc.maxTimestep)
    , m_MaxIter(desc.maxIter)
    , m_TimeStepMethod(desc.timeStepMethod)
    , m_FiltersChanged(false)
    , m_StepCount(0)
    , m_NextActorIndex(0)
    , m_NextShapeIndex(0)
    , m_ActorPool(sizeof(NxActor), kPooledActorsPerBlock)
    , m_BodyPool(sizeof(btRigidBody), kPooledActorsPerBlock)
    , m_SmallShapePool(NxSmallShapeSize(), kPooledActorsPerBlock)
    , m_ShapePool(sizeof(NxShape), kPooledActorsPerBlock)
    , m_ContactReport(desc.userContactReport)
    , m_TriggerReport(nullptr)
    , m_UserNotify(nullptr)
{
    btDefaultCollisionConstructionInfo construction;
    construction.m_defaultMaxPersistentManifoldPoolSize = kContactPoolSize;
    construction.m_defaultMaxCollisionAlgorithmPoolSize = kContactPoolSize;
    m_Configuration = new btSoftBodyRigidBodyCollisionConfiguration(construction);
    m_Dispatcher = new btCollisionDispatcher(m_Configuration);
    m_Dispatcher->setNearCallback(&FilteredNearCallback);
    m_FaceContacts = NxKitNew<NxFaceContacts>(*m_Dispatcher);
    m_Broadphase = new btDbvtBroadphase();
    m_Solver = new BouncePreservingSolver();
    m_World = new btSoftRigidDynamicsWorld(m_Dispatcher, m_Broadphase, m_Solver, m_Configuration);
    m_World->setGravity(ToBullet(m_Gravity));
    // Cloth collides with shapes through the world's distance fields, and falls by its gravity.
    m_World->getWorldInfo().m_sparsesdf.Initialize();
    m_World->getWorldInfo().m_gravity = ToBullet(m_Gravity);
    m_Filter = NxKitNew<ActorPairFilter>();
    m_World->getPairCache()->setOverlapFilterCallback(m_Filter);
    m_Messages = NxKitNew<LibraryMessages>();
    m_World->setDebugDrawer(m_Messages);
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
    gCompoundChildShapePairCallback = &ChildShapesMayTouch;
    gContactAddedCallback = &CombineMaterials;
    m_WorldBody = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, nullptr));
    m_World->setInternalTickCallback(&JointsBeforeStep, this, true);
    m_World->setInternalTickCallback(&JointsAfterStep, this, false);

    for (int i = 0; i < 32; ++i)
        m_GroupCollision[i] = 0xFFFFFFFFu;
    m_Materials.push_back(NxKitNew<NxMaterial>(*this, (NxMaterialIndex)0, NxMaterialDesc()));
}

NxScene::~NxScene()
{
    m_PendingContacts.clear();
    m_Touching.clear();
    m_ShapesReleasedFrom.clear();
    m_PendingTriggers.clear();
    m_Overlapping.clear();
    // Cloths go first: their attachments hold actors' bodies.
    while (!m_Cloths.empty())
        releaseCloth(*m_Cloths.back());
    m_PendingBreaks.clear();
    while (!m_Joints.empty())
        releaseJoint(*m_Joints.back());
    delete m_WorldBody;
    while (!m_Actors.empty())
        releaseActor(*m_Actors.back());
    for (NxMaterial* material : m_Materials)
        NxKitDelete(material);
    m_Materials.clear();
    delete m_World;
    delete m_Solver;
    delete m_Broadphase;
    delete m_Dispatcher;
    NxKitDelete(m_FaceContacts);
    delete m_Configuration;
    NxKitDelete(static_cast<ActorPairFilter*>(m_Filter));
    NxKitDelete(static_cast<LibraryMessages*>(m_Messages));
}

void NxScene::setGravity(const NxVec3& gravity)
{
    if (!IsFiniteValue(gravity))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxScene::setGravity: the gravity must be finite");
        return;
    }
    m_Gravity = gravity;
    // Bodies whose gravity is off keep their zero gravity.
    m_World->setGravity(ToBullet(gravity));
    m_World->getWorldInfo().m_gravity = ToBullet(gravity);
}

void NxScene::setTiming(float maxTimestep, NxU32 maxIter, NxTimeStepMethod method)
{
    if (!IsFiniteValue(maxTimestep) || maxTimestep <= 0.0f || maxIter == 0)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxScene::setTiming: the step must be above 0 and the iteration count at least 1");
        return;
    }
    m_MaxTimestep = maxTimestep;
    m_MaxIter = maxIter;
    m_TimeStepMethod = method;
}

void NxScene::getTiming(float& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method) const
{
    maxTimestep = m_MaxTimestep;
    maxIter = m_MaxIter;
    method = m_TimeStepMethod;
}

void NxScene::simulate(float elapsedTime)
{
    if (!IsFiniteValue(elapsedTime) || elapsedTime < 0.0f)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxScene::simulate: the time must be finite and not negative");
        return;
    }
    if (m_FiltersChanged)
        refilterPairs();
    wakeTouchingActorsThatLostShapes();
    ++m_StepCount;

    // The library iterates the whole scene alike: the most any body awake before its forces
    // asks for. One pass over the actors reads both.
    NxU32 iterations = 0;
    const float firstSubStep = m_TimeStepMethod == NX_TIMESTEP_VARIABLE ? elapsedTime : std::min(elapsedTime, m_MaxTimestep);
    const NxActor::StepDefaults defaults { std::sqrt(m_SDK.getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED)),
        std::sqrt(m_SDK.getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED)), m_SDK.getParameter(NX_MAX_ANGULAR_VELOCITY) };
    const size_t actorCount = m_Actors.size();
    for (size_t i = 0; i < actorCount; ++i)
    {
        // Thousands of actors do not stay in the caches between steps: the actors well ahead
        // and then their library bodies are fetched while this one is prepared.
        if (i + kActorsFarAhead < actorCount)
            m_Actors[i + kActorsFarAhead]->prefetchStepFields();
        if (i + kActorsNearAhead < actorCount)
            m_Actors[i + kActorsNearAhead]->prefetchBodyStepFields();
        NxActor* actor = m_Actors[i];
        if (actor->isDynamic() && !actor->isSleeping())
            iterations = std::max(iterations, actor->getSolverIterationCount());
        actor->prepareStep(elapsedTime, defaults);
        actor->recordVelocityBeforeSolve(firstSubStep);
    }
    btContactSolverInfo& solver = m_World->getSolverInfo();
    solver.m_numIterations = iterations > 0 ? (int)iterations : 4;
    solver.m_restitutionVelocityThreshold = std::max(0.0f, -m_SDK.getParameter(NX_BOUNCE_THRESHOLD));
    updateSolverMode();
    for (NxCloth* cloth : m_Cloths)
        cloth->prepareStep(elapsedTime);
    placeTriggerVolumes();
    const SteppingScene stepping(*this);
    if (elapsedTime <= 0.0f)
        m_World->performDiscreteCollisionDetection();
    else if (m_TimeStepMethod == NX_TIMESTEP_VARIABLE)
        m_World->stepSimulation(elapsedTime, 0, elapsedTime);
    else
        m_World->stepSimulation(elapsedTime, (int)m_MaxIter, m_MaxTimestep);
    for (size_t i = 0; i < m_Actors.size(); ++i)
    {
        // As before the step, for what the angular limit reads.
        if (i + kActorsFarAhead < m_Actors.size())
            m_Actors[i + kActorsFarAhead]->prefetchStepFields();
        if (i + kActorsNearAhead < m_Actors.size())
            m_Actors[i + kActorsNearAhead]->prefetchBodyVelocity();
        m_Actors[i]->finishStep(defaults);
    }
    for (NxCloth* cloth : m_Cloths)
        cloth->finishStep(elapsedTime);
    recordContacts(elapsedTime);
    recordTriggers();
}

void NxScene::updateSolverMode()
{
    // Anisotropic friction names both friction directions of its contact points; the library
    // only reads them in this mode, which costs a second friction row on every contact.
    bool anisotropic = false;
    bool bouncy = false;
    for (const NxMaterial* material : m_Materials)
    {
        anisotropic = anisotropic || (material != nullptr && IsAnisotropic(*material));
        // Every way of combining two restitutions of 0 gives 0.
        bouncy = bouncy || (material != nullptr && material->getRestitution() != 0.0f);
    }
    static_cast<BouncePreservingSolver*>(m_Solver)->setAnyBounce(bouncy);
    const int modes = SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
    btContactSolverInfo& solver = m_World->getSolverInfo();
    solver.m_solverMode = anisotropic ? (solver.m_solverMode | modes) : (solver.m_solverMode & ~modes);
}

void NxScene::placeTriggerVolumes()
{
    // Where their actors are as the step begins, as the bodies' own collision is.
    for (NxShape* shape : m_TriggerShapes)
        shape->getTriggerVolume()->setWorldTransform(ToBullet(shape->getGlobalPose()));
}

bool NxScene::fetchResults(NxSimulationStatus, bool, NxU32* errorState)
{
    if (errorState != nullptr)
        *errorState = 0;
    for (NxCloth* cloth : m_Cloths)
        cloth->writeResults();
    // The reports may release shapes and actors: the events still to come that name them are
    // struck out (a released shape's contact points name no shape) rather than removed, so that
    // the lists stay as they are while they are handed out.
    for (size_t i = 0; i < m_PendingTriggers.size(); ++i)
    {
        const PendingTrigger trigger = m_PendingTriggers[i];
        if (m_TriggerReport != nullptr && trigger.trigger != nullptr && trigger.other != nullptr)
            m_TriggerReport->onTrigger(*trigger.trigger, *trigger.other, trigger.status);
    }
    m_PendingTriggers.clear();
    for (size_t i = 0; i < m_PendingContacts.size(); ++i)
    {
        // The report reads the pair's actors, points and what the points' shapes point to:
        // the actors and points of the pairs well ahead are fetched while this one is reported,
        // and the shapes those points name nearer.
        if (i + kContactsFarAhead < m_PendingContacts.size())
        {
            const PendingContact& ahead = m_PendingContacts[i + kContactsFarAhead];
            for (int side = 0; side < 2; ++side)
                if (ahead.pair.actors[side] != nullptr)
                    ahead.pair.actors[side]->prefetchStepFields();
            __builtin_prefetch(m_ContactPoints.data() + ahead.firstPoint);
        }
        if (i + kContactsNearAhead < m_PendingContacts.size())
        {
            const PendingContact& ahead = m_PendingContacts[i + kContactsNearAhead];
            if (ahead.pointCount != 0)
                for (int side = 0; side < 2; ++side)
                    if (const NxShape* shape = m_ContactPoints[ahead.firstPoint].shapes[side])
                        __builtin_prefetch(&shape->userData);
        }
        PendingContact& contact = m_PendingContacts[i];
        // The points stay where the step put them until the next step, whatever the reports do.
        contact.pair.points = NxContactPoints(m_ContactPoints.data() + contact.firstPoint, contact.pointCount);
        if (m_ContactReport != nullptr && contact.pair.actors[0] != nullptr && contact.pair.actors[1] != nullptr)
            m_ContactReport->onContactNotify(contact.pair, contact.events);
    }
    clearPendingContacts();
    reportJointBreaks();
    return true;
}

NxActor* NxScene::createActor(const NxActorDesc& desc)
{
    if (!desc.isValid())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxScene::createActor: the actor descriptor is not valid");
        return nullptr;
    }
    NxActor* actor = m_ActorPool.make<NxActor>(*this, desc, m_NextActorIndex++);
    m_Actors.push_back(actor);
    return actor;
}

NxCloth* NxScene::createCloth(const NxClothDesc& desc)
{
    if (!desc.isValid())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxScene::createCloth: the cloth description is not valid");
        return nullptr;
    }
    NxCloth* cloth = NxKitNew<NxCloth>(*this, desc);
    m_Cloths.push_back(cloth);
    return cloth;
}

void NxScene::releaseCloth(NxCloth& cloth)
{
    NxKitArray<NxCloth*>::iterator found = std::find(m_Cloths.begin(), m_Cloths.end(), &cloth);
    if (found == m_Cloths.end())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxScene::releaseCloth: the cloth is not one of this scene's");
        return;
    }
    m_Cloths.erase(found);
    NxClothMesh* mesh = cloth.getClothMesh();
    NxKitDelete(&cloth);
    if (mesh->releaseReference())
        m_SDK.destroyClothMesh(*mesh);
}

void NxScene::releaseActor(NxActor& actor)
{
    NxKitArray<NxActor*>::iterator found = std::find(m_Actors.begin(), m_Actors.end(), &actor);
    if (found == m_Actors.end())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxScene::releaseActor: the actor is not one of this scene's");
        return;
    }
    m_Actors.erase(found);
    detachJoints(actor);
    m_ShapesReleasedFrom.erase(std::remove(m_ShapesReleasedFrom.begin(), m_ShapesReleasedFrom.end(), &actor), m_ShapesReleasedFrom.end());
    // The actor's pairs go, and the actors on their other side wake: what rested on it would
    // otherwise sleep on in the air. An actor that touched nothing costs one look at each pair.
    const auto touches = [&actor](const ActorPair& pair) { return pair.first == &actor || pair.second == &actor; };
    ActorPair* const begin = m_Touching.data();
    ActorPair* const end = begin + m_Touching.size();
    ActorPair* kept = std::find_if(begin, end, touches);
    for (const ActorPair* pair = kept; pair != end; ++pair)
    {
        if (touches(*pair))
            const_cast<NxActor*>(pair->first == &actor ? pair->second : pair->first)->wakeUp();
        else
            *kept++ = *pair;
    }
    m_Touching.resize((size_t)(kept - begin));
    for (PendingContact& contact : m_PendingContacts)
        if (contact.pair.actors[0] == &actor || contact.pair.actors[1] == &actor)
            contact.pair.actors[0] = contact.pair.actors[1] = nullptr;
    m_ActorPool.destroy(&actor);
}

void NxScene::wakeTouchingAtNextStep(const NxActor& actor)
{
    if (std::find(m_ShapesReleasedFrom.begin(), m_ShapesReleasedFrom.end(), &actor) == m_ShapesReleasedFrom.end())
        m_ShapesReleasedFrom.push_back(&actor);
}

void NxScene::wakeTouchingActorsThatLostShapes()
{
    // One pass over the pairs for every shape released since the last step: a body and its
    // colliders taken down together cost no pass each.
    if (m_ShapesReleasedFrom.empty())
        return;
    std::sort(m_ShapesReleasedFrom.begin(), m_ShapesReleasedFrom.end());
    const auto lost = [this](const NxActor* actor) { return std::binary_search(m_ShapesReleasedFrom.begin(), m_ShapesReleasedFrom.end(), actor); };
    for (const ActorPair& pair : m_Touching)
    {
        if (lost(pair.first))
            const_cast<NxActor*>(pair.second)->wakeUp();
        if (lost(pair.second))
            const_cast<NxActor*>(pair.first)->wakeUp();
    }
    m_ShapesReleasedFrom.clear();
}

NxU32 NxScene::getNbStaticShapes() const
{
    NxU32 count = 0;
    for (const NxActor* actor : m_Actors)
        if (!actor->isDynamic())
            count += actor->getNbShapes();
    return count;
}

NxU32 NxScene::getNbDynamicShapes() const
{
    NxU32 count = 0;
    for (const NxActor* actor : m_Actors)
        if (actor->isDynamic())
            count += actor->getNbShapes();
    return count;
}

void NxScene::setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable)
{
    if (group1 >= 32 || group2 >= 32)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxScene::setGroupCollisionFlag: groups must be below 32");
        return;
    }
    if (getGroupCollisionFlag(group1, group2) == enable)
        return;
    if (enable)
    {
        m_GroupCollision[group1] |= 1u << group2;
        m_GroupCollision[group2] |= 1u << group1;
    }
    else
    {
        m_GroupCollision[group1] &= ~(1u << group2);
        m_GroupCollision[group2] &= ~(1u << group1);
    }
    markFiltersChanged();
}

bool NxScene::getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const
{
    if (group1 >= 32 || group2 >= 32)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxScene::getGroupCollisionFlag: groups must be below 32");
        return false;
    }
    return (m_GroupCollision[group1] >> group2 & 1u) != 0;
}

void NxScene::setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags)
{
    const GroupPair key(std::min(group1, group2), std::max(group1, group2));
    m_FlagsKnown = false;
    if (flags == 0)
        m_ActorGroupPairFlags.erase(key);
    else
        m_ActorGroupPairFlags[key] = flags;
}

NxU32 NxScene::getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const
{
    const auto found = m_ActorGroupPairFlags.find(GroupPair(std::min(group1, group2), std::max(group1, group2)));
    return found != m_ActorGroupPairFlags.end() ? found->second : 0;
}

void NxScene::setShapePairFlags(NxShape& shape1, NxShape& shape2, NxU32 flags)
{
    const ShapePair key(std::min<const NxShape*>(&shape1, &shape2), std::max<const NxShape*>(&shape1, &shape2));
    const bool changed = (flags & NX_IGNORE_PAIR) ? m_IgnoredShapePairs.insert(key).second : m_IgnoredShapePairs.erase(key) != 0;
    if (changed)
        markFiltersChanged();
}

NxU32 NxScene::getShapePairFlags(NxShape& shape1, NxShape& shape2) const
{
    const ShapePair key(std::min<const NxShape*>(&shape1, &shape2), std::max<const NxShape*>(&shape1, &shape2));
    return m_IgnoredShapePairs.count(key) != 0 ? (NxU32)NX_IGNORE_PAIR : 0u;
}

void NxScene::forgetShape(const NxShape& shape)
{
    for (NxWheelShape* wheel : m_WheelShapes)
        wheel->forgetGround(shape);
    for (NxCloth* cloth : m_Cloths)
        cloth->forgetShape(shape);
    if (shape.getCollisionShape() != nullptr)
        m_World->getWorldInfo().m_sparsesdf.RemoveReferences(shape.getCollisionShape());
    for (auto pair = m_IgnoredShapePairs.begin(); pair != m_IgnoredShapePairs.end();)
        pair = (pair->first == &shape || pair->second == &shape) ? m_IgnoredShapePairs.erase(pair) : std::next(pair);
    // A shape that goes leaves its trigger pairs without an event: there is nothing left to name.
    m_Overlapping.erase(std::remove_if(m_Overlapping.begin(), m_Overlapping.end(),
                            [&shape](const TriggerPair& pair) { return pair.first == &shape || pair.second == &shape; }),
        m_Overlapping.end());
    for (PendingTrigger& event : m_PendingTriggers)
        if (event.trigger == &shape || event.other == &shape)
            event.trigger = event.other = nullptr;
    for (NxContactPoint& point : m_ContactPoints)
        for (int side = 0; side < 2; ++side)
            if (point.shapes[side] == &shape)
            {
                point.shapes[side] = nullptr;
                point.isDeletedShape[side] = true;
            }
}

void NxScene::addTriggerShape(NxShape& shape)
{
    if (std::find(m_TriggerShapes.begin(), m_TriggerShapes.end(), &shape) == m_TriggerShapes.end())
        m_TriggerShapes.push_back(&shape);
}

void NxScene::addWheelShape(NxWheelShape& wheel)
{
    m_WheelShapes.push_back(&wheel);
}

void NxScene::removeWheelShape(NxWheelShape& wheel)
{
    m_WheelShapes.erase(std::remove(m_WheelShapes.begin(), m_WheelShapes.end(), &wheel), m_WheelShapes.end());
}

void NxScene::prepareWheels(float timeStep)
{
    for (NxWheelShape* wheel : m_WheelShapes)
        wheel->sense(timeStep);
    for (NxWheelShape* wheel : m_WheelShapes)
    {
        if (!wheel->isGrounded())
            continue;
        int grounded = 0;
        for (const NxWheelShape* other : m_WheelShapes)
            grounded += other->isGrounded() && &other->getActor() == &wheel->getActor() ? 1 : 0;
        wheel->push(timeStep, grounded);
    }
}

void NxScene::removeTriggerShape(NxShape& shape)
{
    m_TriggerShapes.erase(std::remove(m_TriggerShapes.begin(), m_TriggerShapes.end(), &shape), m_TriggerShapes.end());
    forgetShape(shape);
}

bool NxScene::shapesMayTouch(const NxShape& shape1, const NxShape& shape2) const
{
    const NxU32 excluded = NX_TRIGGER_ENABLE | NX_SF_DISABLE_COLLISION;
    if ((shape1.getFlags() & excluded) != 0 || (shape2.getFlags() & excluded) != 0)
        return false;
    if ((m_GroupCollision[shape1.getGroup() & 31] >> (shape2.getGroup() & 31) & 1u) == 0)
        return false;
    const ShapePair key(std::min(&shape1, &shape2), std::max(&shape1, &shape2));
    return m_IgnoredShapePairs.count(key) == 0;
}

namespace
{
bool Moves(const NxActor& actor)
{
    return actor.isDynamic() && !actor.readBodyFlag(NX_BF_KINEMATIC);
}
}

bool NxScene::actorsMayTouch(const NxActor& actor1, const NxActor& actor2) const
{
    if (&actor1 == &actor2)
        return false;
    if (!Moves(actor1) && !Moves(actor2))
        return false;
    if (actor1.readActorFlag(NX_AF_DISABLE_COLLISION) || actor2.readActorFlag(NX_AF_DISABLE_COLLISION))
        return false;
    for (NxU32 i = 0; i < actor1.getNbShapes(); ++i)
        for (NxU32 j = 0; j < actor2.getNbShapes(); ++j)
            if (shapesMayTouch(*actor1.getShapes()[i], *actor2.getShapes()[j]))
                return true;
    return false;
}

bool NxScene::triggerMayOverlap(const NxShape& trigger, const NxShape& other) const
{
    if (other.isTrigger() || (other.getFlags() & NX_SF_DISABLE_COLLISION) != 0 || (trigger.getFlags() & NX_SF_DISABLE_COLLISION) != 0)
        return false;
    if ((m_GroupCollision[trigger.getGroup() & 31] >> (other.getGroup() & 31) & 1u) == 0)
        return false;
    const ShapePair key(std::min(&trigger, &other), std::max(&trigger, &other));
    return m_IgnoredShapePairs.count(key) == 0;
}

bool NxScene::triggerMayOverlapActor(const NxShape& trigger, const NxActor& actor) const
{
    // A pair reports when either side has a body, kinematic ones (character controllers among
    // them) included: a kinematic player walking into a static checkpoint is the common case.
    const NxActor& owner = trigger.getActor();
    if (&owner == &actor || (!owner.isDynamic() && !actor.isDynamic()))
        return false;
    if (owner.readActorFlag(NX_AF_DISABLE_COLLISION) || actor.readActorFlag(NX_AF_DISABLE_COLLISION))
        return false;
    for (NxU32 i = 0; i < actor.getNbShapes(); ++i)
        if (triggerMayOverlap(trigger, *actor.getShapes()[i]))
            return true;
    return false;
}

void NxScene::refreshPairsOf(NxActor& actor)
{
    btRigidBody* body = actor.getRigidBody();
    btBroadphaseProxy* proxy = body->getBroadphaseHandle();
    if (proxy == nullptr)
        return;
    // Moving the box adds the pairs it now meets; a box that stays within its broad-phase margin
    // adds none, so the boxes it meets are asked again.
    m_World->updateSingleAabb(body);
    PairsOfProxy pairs(*proxy, *m_World->getPairCache());
    m_Broadphase->aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, pairs);
}

void NxScene::refilterPairs()
{
    // The broad phase keeps the pairs it made and asks again only when boxes start to overlap:
    // every body joins again, so that the pairs are those the filters give now.
    m_FiltersChanged = false;
    for (NxActor* actor : m_Actors)
    {
        m_World->removeRigidBody(actor->getRigidBody());
        m_World->addRigidBody(actor->getRigidBody());
    }
    for (NxShape* shape : m_TriggerShapes)
    {
        m_World->removeCollisionObject(shape->getTriggerVolume());
        m_World->addCollisionObject(shape->getTriggerVolume());
    }
}

NxMaterial* NxScene::createMaterial(const NxMaterialDesc& desc)
{
    if (!desc.isValid())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxScene::createMaterial: the material descriptor is not valid");
        return nullptr;
    }
    size_t index = 1;
    while (index < m_Materials.size() && m_Materials[index] != nullptr)
        ++index;
    if (index > 0xFFFF)
    {
        NX_KIT_REPORT(NXE_OUT_OF_MEMORY, "NxScene::createMaterial: every material index is in use");
        return nullptr;
    }
    NxMaterial* material = NxKitNew<NxMaterial>(*this, (NxMaterialIndex)index, desc);
    if (index == m_Materials.size())
        m_Materials.push_back(material);
    else
        m_Materials[index] = material;
    return material;
}

void NxScene::releaseMaterial(NxMaterial& material)
{
    const NxMaterialIndex index = material.getMaterialIndex();
    if (index == 0 || index >= m_Materials.size() || m_Materials[index] != &material)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxScene::releaseMaterial: the default material stays; others must be this scene's");
        return;
    }
    // The index is free for the next material made; its shapes must not rub with that one.
    for (NxActor* actor : m_Actors)
        for (NxU32 i = 0; i < actor->getNbShapes(); ++i)
            if (actor->getShapes()[i]->getMaterial() == index)
                actor->getShapes()[i]->setMaterial(0);
    m_Materials[index] = nullptr;
    NxKitDelete(&material);
}

NxMaterial* NxScene::getMaterialFromIndex(NxMaterialIndex index) const
{
    return index < m_Materials.size() ? m_Materials[index] : nullptr;
}

NxU32 NxScene::getNbMaterials() const
{
    NxU32 count = 0;
    for (const NxMaterial* material : m_Materials)
        if (material != nullptr)
            ++count;
    return count;
}

void NxScene::getStats(NxSceneStats& stats) const
{
    stats = NxSceneStats();
    stats.numActors = (NxU32)m_Actors.size();
    for (const NxActor* actor : m_Actors)
    {
        if (!actor->isDynamic())
            continue;
        ++stats.numDynamicActors;
        if (!actor->isSleeping())
            ++stats.numDynamicActorsInAwakeGroups;
    }
    stats.numPairs = (NxU32)m_Touching.size();
    stats.numStaticShapes = getNbStaticShapes();
    stats.numDynamicShapes = getNbDynamicShapes();
    stats.numJoints = getNbJoints();
}

bool NxScene::InShapeCreationOrder(const TriggerPair& a, const TriggerPair& b)
{
    if (a.first->getCreationIndex() != b.first->getCreationIndex())
        return a.first->getCreationIndex() < b.first->getCreationIndex();
    return a.second->getCreationIndex() < b.second->getCreationIndex();
}

NxScene::ActorPair::ActorPair(const NxActor* actor0, NxU32 index0, const NxActor* actor1, NxU32 index1)
{
    const bool inOrder = index0 < index1;
    first = inOrder ? actor0 : actor1;
    second = inOrder ? actor1 : actor0;
    order = inOrder ? ((uint64_t)index0 << 32) | (uint64_t)index1 : ((uint64_t)index1 << 32) | (uint64_t)index0;
}

bool NxScene::InCreationOrder(const ActorPair& a, const ActorPair& b)
{
    return a.order < b.order;
}

void NxScene::clearPendingContacts()
{
    m_PendingContacts.clear();
    m_ContactPoints.clear();
}

NxU32 NxScene::flagsOfGroups(NxActorGroup group0, NxActorGroup group1)
{
    if (!m_FlagsKnown || group0 != m_FlagsGroups[0] || group1 != m_FlagsGroups[1])
    {
        m_FlagsGroups[0] = group0;
        m_FlagsGroups[1] = group1;
        m_FlagsOfGroups = getActorGroupPairFlags(group0, group1);
        m_FlagsKnown = true;
    }
    return m_FlagsOfGroups;
}

void NxScene::recordContacts(float elapsedTime)
{
    // Which actor pairs touch, from the library's contact manifolds; contact points are only
    // gathered for pairs whose groups ask to be told. Where they ask to hear of every step's
    // touch, the look at a manifold's touch gathers its points too.
    clearPendingContacts();
    m_TouchingNow.clear();
    m_TouchingManifolds.clear();
    m_GatheredManifolds.clear();
    m_FlagsKnown = false;
    const bool reporting = m_ContactReport != nullptr && !m_ActorGroupPairFlags.empty();
    int listIndex = 0;
    size_t gatheredCount = 0;
    // Whole manifolds are fetched ahead where the last step gathered most of its points.
    const bool gatheringMost = reporting && m_GatheredMostManifolds;
    ForEachActorManifold(*m_Dispatcher, gatheringMost, [this, reporting, elapsedTime, &listIndex, &gatheredCount](const btPersistentManifold& manifold, NxActor* actor0, NxActor* actor1) {
        // The bodies carry their actors' creation indices and groups, which the step has just read.
        const btCollisionObject* body0 = manifold.getBody0();
        const btCollisionObject* body1 = manifold.getBody1();
        const NxU32 index0 = (NxU32)body0->getUserIndex(), index1 = (NxU32)body1->getUserIndex();
        const NxU32 flags = flagsOfGroups((NxActorGroup)body0->getUserIndex2(), (NxActorGroup)body1->getUserIndex2());
        const ActorPair actors(actor0, index0, actor1, index1);
        if (reporting && (flags & NX_NOTIFY_ON_TOUCH) != 0)
        {
            GatheredManifold run { (NxU32)m_ContactPoints.size(), 0, NxVec3(0.0f, 0.0f, 0.0f), NxVec3(0.0f, 0.0f, 0.0f), true };
            if (!m_TouchingManifolds.empty() && m_TouchingManifolds.back().actors == actors)
            {
                run.normalSum = m_GatheredManifolds.back().normalSum;
                run.frictionSum = m_GatheredManifolds.back().frictionSum;
            }
            bool touches = false;
            run.pointCount = appendTouchingPoints(manifold, *actor0, *actor1, actors.first == actor0, elapsedTime, run.normalSum, run.frictionSum, &touches);
            if (!touches)
                m_ContactPoints.resize(run.firstPoint);
            else
            {
                // The runs are kept by list index from the first one on; the touching manifolds
                // before it gathered nothing.
                m_GatheredManifolds.resize((size_t)listIndex, GatheredManifold::NotGathered());
                m_TouchingManifolds.push_back(TouchingManifold { actors, &manifold, listIndex++, flags });
                m_GatheredManifolds.push_back(run);
                ++gatheredCount;
            }
            return;
        }
        bool touches = false;
        for (int p = 0; p < manifold.getNumContacts() && !touches; ++p)
            touches = manifold.getContactPoint(p).getDistance() <= kTouchDistance;
        if (touches)
            m_TouchingManifolds.push_back(TouchingManifold { actors, &manifold, listIndex++, flags });
    });
    m_GatheredMostManifolds = gatheredCount * 2 > (size_t)listIndex;
    if (!m_GatheredManifolds.empty())
        m_GatheredManifolds.resize((size_t)listIndex, GatheredManifold::NotGathered());
    // The library keeps its manifolds in the order it made them, which is mostly the pairs'
    // order already: one look tells whether the sort has anything to do.
    const auto inPairOrder = [](const TouchingManifold& a, const TouchingManifold& b) {
        return a.actors.order != b.actors.order ? a.actors.order < b.actors.order : a.listIndex < b.listIndex;
    };
    if (!std::is_sorted(m_TouchingManifolds.begin(), m_TouchingManifolds.end(), inPairOrder))
        std::sort(m_TouchingManifolds.begin(), m_TouchingManifolds.end(), inPairOrder);
    for (const TouchingManifold& touching : m_TouchingManifolds)
        if (m_TouchingNow.empty() || !(m_TouchingNow.back() == touching.actors))
            m_TouchingNow.push_back(touching.actors);

    if (reporting)
    {
        // Both lists are in creation order: one walk along each finds what began and what ended.
        const ActorPair* before = m_Touching.data();
        const ActorPair* const beforeEnd = before + m_Touching.size();
        size_t manifold = 0;
        for (const ActorPair& key : m_TouchingNow)
        {
            const size_t firstManifold = manifold;
            while (manifold < m_TouchingManifolds.size() && m_TouchingManifolds[manifold].actors == key)
                ++manifold;
            const NxU32 flags = m_TouchingManifolds[firstManifold].flags;
            if (flags == 0)
                continue;
            while (before != beforeEnd && before->order < key.order)
                ++before;
            NxU32 events = NX_NOTIFY_ON_TOUCH;
            if (before == beforeEnd || before->order != key.order)
                events |= NX_NOTIFY_ON_START_TOUCH;
            events &= flags;
            if (events == 0)
                continue;
            addPendingContact(key, events);
            PendingContact& contact = m_PendingContacts.back();
            contact.firstManifold = firstManifold;
            contact.manifoldCount = manifold - firstManifold;
            // The walk gathered the pair's points as one run when its manifolds followed each
            // other there; the last one's sums are the pair's.
            const int firstIndex = m_TouchingManifolds[firstManifold].listIndex;
            const int lastIndex = m_TouchingManifolds[manifold - 1].listIndex;
            const GatheredManifold* first = m_GatheredManifolds.empty() ? nullptr : &m_GatheredManifolds[(size_t)firstIndex];
            if (first != nullptr && first->gathered && lastIndex - firstIndex == (int)contact.manifoldCount - 1)
            {
                const GatheredManifold& last = m_GatheredManifolds[(size_t)lastIndex];
                contact.firstPoint = first->firstPoint;
                contact.pointCount = last.firstPoint + last.pointCount - first->firstPoint;
                contact.pair.sumNormalForce = last.normalSum;
                contact.pair.sumFrictionForce = last.frictionSum;
            }
            else
                gatherContactPoints(m_PendingContacts.size() - 1, elapsedTime);
        }
        // The pairs touching now come first, in creation order; those that stopped touching
        // follow and take no points.
        const ActorPair* now = m_TouchingNow.data();
        const ActorPair* const nowEnd = now + m_TouchingNow.size();
        for (const ActorPair& key : m_Touching)
        {
            while (now != nowEnd && now->order < key.order)
                ++now;
            if (now != nowEnd && now->order == key.order)
                continue;
            if ((pairFlagsOf(key) & NX_NOTIFY_ON_END_TOUCH) != 0)
                addPendingContact(key, NX_NOTIFY_ON_END_TOUCH);
        }
    }
    m_Touching.swap(m_TouchingNow);
}

void NxScene::recordTriggers()
{
    // The solid shapes that each trigger volume's contact points reach, without touching them.
    m_PendingTriggers.clear();
    m_OverlappingNow.clear();
    if (!m_TriggerShapes.empty())
    {
        const int manifolds = m_Dispatcher->getNumManifolds();
        for (int i = 0; i < manifolds; ++i)
        {
            const btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(i);
            NxShape* trigger0 = TriggerShapeOfObject(manifold->getBody0());
            NxShape* trigger1 = TriggerShapeOfObject(manifold->getBody1());
            if ((trigger0 == nullptr) == (trigger1 == nullptr))
                continue;
            NxShape* trigger = trigger0 != nullptr ? trigger0 : trigger1;
            const NxActor* other = ActorOfObject(trigger0 != nullptr ? manifold->getBody1() : manifold->getBody0());
            if (other == nullptr)
                continue;
            for (int p = 0; p < manifold->getNumContacts(); ++p)
            {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                if (point.getDistance() > kTouchDistance)
                    continue;
                NxShape* otherShape = ChildShapeOf(*other, trigger0 != nullptr ? point.m_index1 : point.m_index0);
                if (otherShape != nullptr && triggerMayOverlap(*trigger, *otherShape))
                    m_OverlappingNow.push_back(TriggerPair(trigger, otherShape));
            }
        }
        std::sort(m_OverlappingNow.begin(), m_OverlappingNow.end(), InShapeCreationOrder);
        m_OverlappingNow.erase(std::unique(m_OverlappingNow.begin(), m_OverlappingNow.end()), m_OverlappingNow.end());
    }

    if (m_TriggerReport != nullptr)
    {
        for (const TriggerPair& pair : m_OverlappingNow)
        {
            const bool before = std::binary_search(m_Overlapping.begin(), m_Overlapping.end(), pair, InShapeCreationOrder);
            const NxTriggerFlag status = before ? NX_TRIGGER_ON_STAY : NX_TRIGGER_ON_ENTER;
            if (pair.first->getFlag(status))
                m_PendingTriggers.push_back(PendingTrigger { pair.first, pair.second, status });
        }
        for (const TriggerPair& pair : m_Overlapping)
            if (!std::binary_search(m_OverlappingNow.begin(), m_OverlappingNow.end(), pair, InShapeCreationOrder) && pair.first->getFlag(NX_TRIGGER_ON_LEAVE))
                m_PendingTriggers.push_back(PendingTrigger { pair.first, pair.second, NX_TRIGGER_ON_LEAVE });
    }
    m_Overlapping.swap(m_OverlappingNow);
}

void NxScene::addPendingContact(const ActorPair& actors, NxU32 events)
{
    PendingContact contact;
    contact.pair.actors[0] = const_cast<NxActor*>(actors.first);
    contact.pair.actors[1] = const_cast<NxActor*>(actors.second);
    contact.pair.sumNormalForce = NxVec3(0.0f, 0.0f, 0.0f);
    contact.pair.sumFrictionForce = NxVec3(0.0f, 0.0f, 0.0f);
    contact.events = events;
    contact.order = actors.order;
    contact.firstManifold = 0;
    contact.manifoldCount = 0;
    contact.firstPoint = 0;
    contact.pointCount = 0;
    m_PendingContacts.push_back(contact);
}

NxU32 NxScene::appendTouchingPoints(const btPersistentManifold& manifold, const NxActor& actor0, const NxActor& actor1, bool sameOrder, float elapsedTime, NxVec3& normalSum,
    NxVec3& frictionSum, bool* touches)
{
    // A body of one shape names it for every point; only a compound's points name a child.
    const bool compound0 = actor0.bodyShapeIsCompound();
    const bool compound1 = actor1.bodyShapeIsCompound();
    NxShape* const onlyShape0 = compound0 ? nullptr : actor0.getBodyShape();
    NxShape* const onlyShape1 = compound1 ? nullptr : actor1.getBodyShape();
    NxU32 appended = 0;
    for (int p = 0; p < manifold.getNumContacts(); ++p)
    {
        const btManifoldPoint& point = manifold.getContactPoint(p);
        if (point.getDistance() > kTouchDistance)
            continue;
        // A distance that is not a number is gathered with the others but makes no touch.
        if (touches != nullptr && point.getDistance() <= kTouchDistance)
            *touches = true;
        // Points in the order of the pair's actors, the normal towards the first.
        NxContactPoint& contactPoint = m_ContactPoints.emplace_back();
        contactPoint.point = FromBullet(sameOrder ? point.getPositionWorldOnA() : point.getPositionWorldOnB());
        contactPoint.normal = FromBullet(sameOrder ? point.m_normalWorldOnB : -point.m_normalWorldOnB);
        contactPoint.separation = point.getDistance();
        NxShape* shape0 = compound0 ? ChildShapeOf(actor0, point.m_index0) : onlyShape0;
        NxShape* shape1 = compound1 ? ChildShapeOf(actor1, point.m_index1) : onlyShape1;
        contactPoint.shapes[0] = sameOrder ? shape0 : shape1;
        contactPoint.shapes[1] = sameOrder ? shape1 : shape0;
        contactPoint.isDeletedShape[0] = false;
        contactPoint.isDeletedShape[1] = false;
        ++appended;
        if (elapsedTime > 0.0f)
        {
            // The solver's impulses act on the manifold's first body along the normal and the
            // friction directions; on the pair's first actor they keep or turn sign.
            const btVector3 friction = point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 + point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
            normalSum = normalSum + contactPoint.normal * (point.getAppliedImpulse() / elapsedTime);
            frictionSum = frictionSum + FromBullet(sameOrder ? friction : -friction) * (1.0f / elapsedTime);
        }
    }
    return appended;
}

void NxScene::gatherContactPoints(size_t contactIndex, float elapsedTime)
{
    PendingContact& contact = m_PendingContacts[contactIndex];
    NxContactPair& pair = contact.pair;
    contact.firstPoint = (NxU32)m_ContactPoints.size();
    contact.pointCount = 0;
    for (size_t m = contact.firstManifold; m < contact.firstManifold + contact.manifoldCount; ++m)
    {
        const btPersistentManifold& manifold = *m_TouchingManifolds[m].manifold;
        const NxActor* actor0 = ActorOfObject(manifold.getBody0());
        const NxActor* actor1 = ActorOfObject(manifold.getBody1());
        contact.pointCount += appendTouchingPoints(manifold, *actor0, *actor1, pair.actors[0] == actor0, elapsedTime, pair.sumNormalForce, pair.sumFrictionForce);
    }
}
