// A physics kit scene: the actors, joints and materials that simulate together, with gravity,
// timing, the 32 × 32 collision flags of shape groups, ignored shape pairs and the contact-report
// flags of actor groups. simulate advances the scene; fetchResults hands the trigger events, the
// contacts and the joints broken in that step to the reports and the user notify before it returns.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxFoundation.h"
#include "External/PhysicsKit/NxKitAllocator.h"
#include "External/PhysicsKit/NxKitSlotPool.h"
#include "External/PhysicsKit/NxMaterial.h"
#include "External/PhysicsKit/NxQueries.h"

class NxPhysicsSDK;
class NxJoint;
class NxCloth;
struct NxClothDesc;
class NxJointDesc;
class btSoftRigidDynamicsWorld;
class btRigidBody;
class btDbvtBroadphase;
class btCollisionDispatcher;
class btSequentialImpulseConstraintSolver;
class btSoftBodyRigidBodyCollisionConfiguration;
struct btOverlapFilterCallback;
class btIDebugDraw;
class NxFaceContacts;
class btConvexShape;
class btTransform;
class btPersistentManifold;
struct NxGroupsMask;

enum NxTimeStepMethod
{
    // simulate is cut into steps of the maximum time step, at most the iteration count of them.
    NX_TIMESTEP_FIXED = 0,
    // simulate is one step of exactly the time given.
    NX_TIMESTEP_VARIABLE = 1
};

enum NxSimulationStatus
{
    NX_RIGID_BODY_FINISHED = 1 << 0,
    NX_ALL_FINISHED = 0xFFFFFFFF
};

enum NxContactPairFlag
{
    NX_IGNORE_PAIR = 1 << 0,
    NX_NOTIFY_ON_START_TOUCH = 1 << 1,
    NX_NOTIFY_ON_END_TOUCH = 1 << 2,
    NX_NOTIFY_ON_TOUCH = 1 << 3,
    NX_NOTIFY_ALL = NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH
};

struct NxContactPoint
{
    NxVec3 point;
    // From the second actor towards the first.
    NxVec3 normal;
    float separation;
    // A shape released between the step and the report is null here and flagged as deleted.
    NxShape* shapes[2];
    bool isDeletedShape[2];
};

// A run of contact points side by side, held by whoever made them: a pair's points in a report
// are the scene's, valid while the report is handed out (they name no shape released meanwhile).
class NxContactPoints
{
public:
    NxContactPoints() = default;
    NxContactPoints(NxContactPoint* first, NxU32 count) : m_First(first), m_Count(count) {}
    NxContactPoint* data() const { return m_First; }
    NxU32 size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    NxContactPoint& operator[](NxU32 index) const { return m_First[index]; }
    NxContactPoint* begin() const { return m_First; }
    NxContactPoint* end() const { return m_First + m_Count; }

private:
    NxContactPoint* m_First = nullptr;
    NxU32 m_Count = 0;
};

// Two actors that touched in the step, in the order of the report's actors, with the forces on
// the first actor summed over the step's contact points.
struct NxContactPair
{
    NxActor* actors[2];
    NxVec3 sumNormalForce;
    NxVec3 sumFrictionForce;
    NxContactPoints points;
};

class NxUserContactReport
{
public:
    virtual ~NxUserContactReport() = default;
    // events: the NX_NOTIFY_ bits of what happened to the pair in the step.
    virtual void onContactNotify(NxContactPair& pair, NxU32 events) = 0;
};

class NxUserTriggerReport
{
public:
    virtual ~NxUserTriggerReport() = default;
    // status: the event, one of the shape's trigger flags.
    virtual void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxTriggerFlag status) = 0;
};

class NxUserNotify
{
public:
    virtual ~NxUserNotify() = default;
    // Answering true lets the kit release the joint.
    virtual bool onJointBreak(float breakingImpulse, NxJoint& brokenJoint) = 0;
    virtual void onWake(NxActor** actors, NxU32 count) = 0;
    virtual void onSleep(NxActor** actors, NxU32 count) = 0;
};

struct NxSceneDesc
{
    NxVec3 gravity = NxVec3(0.0f, 0.0f, 0.0f);
    float maxTimestep = 1.0f / 60.0f;
    NxU32 maxIter = 8;
    NxTimeStepMethod timeStepMethod = NX_TIMESTEP_FIXED;
    NxUserContactReport* userContactReport = nullptr;
    void* userData = nullptr;
};

struct NxSceneStats
{
    NxU32 numActors;
    NxU32 numDynamicActors;
    NxU32 numDynamicActorsInAwakeGroups;
    // Pairs of actors in contact.
    NxU32 numPairs;
    NxU32 numStaticShapes;
    NxU32 numDynamicShapes;
    NxU32 numJoints;
};

class NxScene
{
public:
    NxScene(NxPhysicsSDK& sdk, const NxSceneDesc& desc);
    ~NxScene();
    NxScene(const NxScene&) = delete;
    NxScene& operator=(const NxScene&) = delete;

    NxPhysicsSDK& getPhysicsSDK() const { return m_SDK; }
    // Where the scene's actors make their library bodies, side by side.
    NxKitSlotPool& getBodyPool() { return m_BodyPool; }
    // Where the scene's shapes make their library spheres, boxes and capsules.
    NxKitSlotPool& getSmallShapePool() { return m_SmallShapePool; }
    // Where the scene's actors make their kit shapes other than wheels.
    NxKitSlotPool& getShapePool() { return m_ShapePool; }

    void setGravity(const NxVec3& gravity);
    void getGravity(NxVec3& gravity) const { gravity = m_Gravity; }
    void setTiming(float maxTimestep, NxU32 maxIter, NxTimeStepMethod method);
    void getTiming(float& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method) const;

    // Advances the scene; a time of 0 finds the contacts of the current poses without moving
    // anything. A negative or non-finite time is refused.
    void simulate(float elapsedTime);
    void flushStream() {}
    void flushCaches() {}
    // Runs the trigger report, the contact report and then the user notify of each joint broken
    // in the last step (a joint it answers true for is released), then answers true.
    bool fetchResults(NxSimulationStatus status, bool block = false, NxU32* errorState = nullptr);

    // Null (reported) for a descriptor that is not valid.
    NxActor* createActor(const NxActorDesc& desc);
    // The actors that touched it after the last step wake, as they do when a shape of it goes.
    void releaseActor(NxActor& actor);
    // An actor gave up a shape: the actors that touched it after the last step wake as the next
    // step begins (or at once, should the actor be released before).
    void wakeTouchingAtNextStep(const NxActor& actor);
    NxU32 getNbActors() const { return (NxU32)m_Actors.size(); }
    NxActor** getActors() { return m_Actors.data(); }
    NxU32 getNbStaticShapes() const;
    NxU32 getNbDynamicShapes() const;
    NxU32 getNbJoints() const { return (NxU32)m_Joints.size(); }
    NxJoint** getJoints() { return m_Joints.data(); }
    // Null (reported) for a descriptor that is not valid or names another scene's actor. A joint
    // whose actor is released is left broken.
    NxJoint* createJoint(const NxJointDesc& desc);
    void releaseJoint(NxJoint& joint);

    // Null (reported) for a descriptor that is not valid. A cloth holds its mesh until released.
    NxCloth* createCloth(const NxClothDesc& desc);
    void releaseCloth(NxCloth& cloth);
    NxU32 getNbCloths() const { return (NxU32)m_Cloths.size(); }
    NxCloth** getCloths() { return m_Cloths.data(); }

    // Groups 0..31; outside that the call is reported and changes nothing (false when asked).
    void setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable);
    bool getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const;
    void setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags);
    NxU32 getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const;
    // NX_IGNORE_PAIR keeps the two shapes from touching; the flag goes with either shape.
    void setShapePairFlags(NxShape& shape1, NxShape& shape2, NxU32 flags);
    NxU32 getShapePairFlags(NxShape& shape1, NxShape& shape2) const;

    // Materials by index; index 0 always exists and cannot be released. Shapes of a released
    // material take the default, not the next material made at that index.
    NxMaterial* createMaterial(const NxMaterialDesc& desc);
    void releaseMaterial(NxMaterial& material);
    NxMaterial* getMaterialFromIndex(NxMaterialIndex index) const;
    NxU32 getNbMaterials() const;

    void getStats(NxSceneStats& stats) const;
    void setUserContactReport(NxUserContactReport* report) { m_ContactReport = report; }
    NxUserContactReport* getUserContactReport() const { return m_ContactReport; }
    void setUserTriggerReport(NxUserTriggerReport* report) { m_TriggerReport = report; }
    NxUserTriggerReport* getUserTriggerReport() const { return m_TriggerReport; }
    void setUserNotify(NxUserNotify* notify) { m_UserNotify = notify; }
    NxUserNotify* getUserNotify() const { return m_UserNotify; }

    // What the layer's filters ask. A trigger shape touches nothing; it overlaps the solid shapes
    // of other actors that may touch it, one of the two actors moving.
    bool shapesMayTouch(const NxShape& shape1, const NxShape& shape2) const;
    bool actorsMayTouch(const NxActor& actor1, const NxActor& actor2) const;
    bool triggerMayOverlap(const NxShape& trigger, const NxShape& other) const;
    bool triggerMayOverlapActor(const NxShape& trigger, const NxActor& actor) const;
    // Pairs the broad phase made before a filter changed are looked at again in the next step;
    // actors made later are filtered as they join.
    void markFiltersChanged()
    {
        if (!m_Actors.empty() || !m_TriggerShapes.empty())
            m_FiltersChanged = true;
    }
    // How many times simulate has run: the library makes contact algorithms for pairs only then.
    NxU32 getStepCount() const { return m_StepCount; }
    // An actor whose shapes changed while it stayed in the world: its broad-phase box follows
    // them, and the pairs the filters refused before are asked again.
    void refreshPairsOf(NxActor& actor);
    void forgetShape(const NxShape& shape);
    NxU32 takeShapeIndex() { return m_NextShapeIndex++; }
    void addTriggerShape(NxShape& shape);
    void removeTriggerShape(NxShape& shape);
    btSoftRigidDynamicsWorld* getWorld() const { return m_World; }
    // The still body at the world's origin that joints without a second actor hold to; never in
    // the world itself.
    btRigidBody* getWorldBody() const { return m_WorldBody; }
    // An actor's library body moved within it: the joints on it follow.
    void actorBodyMoved(const NxActor& actor);
    // What each step of the library runs before and after it for the joints.
    void prepareJoints(float timeStep);
    // The wheels run before the solver in each library step.
    void addWheelShape(NxWheelShape& wheel);
    void removeWheelShape(NxWheelShape& wheel);
    void prepareWheels(float timeStep);
    void finishJoints(float timeStep);

    // Scene queries against the shapes of the types asked for whose group's bit is set in the
    // active groups. Rays and sweeps pass over shapes that disable raycasting; overlaps see
    // every shape, triggers included. Groups masks are not used. Rays answer the first entry
    // into each shape from outside; sweeps start their volume where it is and report the first
    // touch along the motion. The queries only read the scene: they may run on several threads
    // at once, but not while anything changes it.
    NxShape* raycastClosestShape(const NxRay& worldRay, NxShapesType shapesType, NxRaycastHit& hit, NxU32 activeGroups = 0xFFFFFFFFu, float maxDistance = NX_MAX_F32,
        NxU32 hintFlags = 0xFFFFFFFFu, const NxGroupsMask* groupsMask = nullptr, NxShape** cache = nullptr) const;
    // The nearest shape that collides (no trigger, collision on) of the groups, the actor's own
    // passed over: the ground under a wheel.
    NxShape* raycastClosestSolidShape(const NxRay& worldRay, NxU32 activeGroups, float maxDistance, const NxActor& ignoredActor, NxRaycastHit& hit) const;
    bool raycastAnyShape(const NxRay& worldRay, NxShapesType shapesType, NxU32 activeGroups = 0xFFFFFFFFu, float maxDistance = NX_MAX_F32,
        const NxGroupsMask* groupsMask = nullptr, NxShape** cache = nullptr) const;
    // Every hit, in the order the broad phase finds the shapes; the number reported.
    NxU32 raycastAllShapes(const NxRay& worldRay, NxUserRaycastReport& report, NxShapesType shapesType, NxU32 activeGroups = 0xFFFFFFFFu,
        float maxDistance = NX_MAX_F32, NxU32 hintFlags = 0xFFFFFFFFu, const NxGroupsMask* groupsMask = nullptr) const;
    // Hits go into the buffer (at most its size) or, without one, to the callback in batches.
    // Without NX_SF_ALL_HITS only the nearest hit counts. The number of hits found.
    NxU32 linearCapsuleSweep(const NxCapsule& worldCapsule, const NxVec3& motion, NxU32 flags, void* userData, NxU32 maxHits, NxSweepQueryHit* hits,
        NxUserEntityReport<NxSweepQueryHit>* callback, NxU32 activeGroups = 0xFFFFFFFFu, const NxGroupsMask* groupsMask = nullptr) const;
    NxU32 linearSphereSweep(const NxSphere& worldSphere, const NxVec3& motion, NxU32 flags, void* userData, NxU32 maxHits, NxSweepQueryHit* hits,
        NxUserEntityReport<NxSweepQueryHit>* callback, NxU32 activeGroups = 0xFFFFFFFFu, const NxGroupsMask* groupsMask = nullptr) const;
    bool checkOverlapSphere(const NxSphere& worldSphere, NxShapesType shapesType = NX_ALL_SHAPES, NxU32 activeGroups = 0xFFFFFFFFu,
        const NxGroupsMask* groupsMask = nullptr) const;
    bool checkOverlapCapsule(const NxCapsule& worldCapsule, NxShapesType shapesType = NX_ALL_SHAPES, NxU32 activeGroups = 0xFFFFFFFFu,
        const NxGroupsMask* groupsMask = nullptr) const;
    // The shapes whose bounds meet the sphere (whose exact shape does, when accurate); into the
    // buffer (at most its size) or, without one, to the callback in batches. The number found.
    NxU32 overlapSphereShapes(const NxSphere& worldSphere, NxShapesType shapesType, NxU32 maxShapes, NxShape** shapes, NxUserEntityReport<NxShape*>* callback,
        NxU32 activeGroups = 0xFFFFFFFFu, const NxGroupsMask* groupsMask = nullptr, bool accurateCollision = false) const;
    // The shapes whose bounds meet the box, in the broad phase's order; the same rules.
    NxU32 overlapAABBShapes(const NxBounds3& worldBounds, NxShapesType shapesType, NxU32 maxShapes, NxShape** shapes, NxUserEntityReport<NxShape*>* callback,
        NxU32 activeGroups = 0xFFFFFFFFu, const NxGroupsMask* groupsMask = nullptr, bool accurateCollision = false) const;

    // What the queries above, an actor's sweep and the character controllers share: a convex
    // volume of the library swept from its pose by the motion against the shapes that pass,
    // each shape's first touch handed to the report by itself (an answer of false ends it).
    struct SweepTarget
    {
        NxU32 shapesType;
        NxU32 activeGroups;
        // Shapes of this actor are never hit.
        const NxActor* ignoredActor;
        // Trigger shapes and shapes or actors that do not collide are never hit either.
        bool solidOnly;
    };
    void sweepVolume(const btConvexShape& volume, const btTransform& pose, const NxVec3& motion, const SweepTarget& target, NxUserEntityReport<NxSweepQueryHit>& report) const;

    void* userData = nullptr;

private:
    typedef std::pair<const NxShape*, const NxShape*> ShapePair;
    // Two actors in creation order, with their creation indices in one key, so that sorting and
    // searching the pairs of thousands of actors reads only the list.
    struct ActorPair
    {
        ActorPair() = default;
        ActorPair(const NxActor* actor0, const NxActor* actor1) : ActorPair(actor0, actor0->getCreationIndex(), actor1, actor1->getCreationIndex()) {}
        ActorPair(const NxActor* actor0, NxU32 index0, const NxActor* actor1, NxU32 index1);
        uint64_t order;
        const NxActor* first;
        const NxActor* second;
        bool operator==(const ActorPair& other) const { return order == other.order; }
    };
    // A trigger shape and the other shape it overlaps.
    typedef std::pair<NxShape*, NxShape*> TriggerPair;

    static bool InCreationOrder(const ActorPair& a, const ActorPair& b);
    static bool InShapeCreationOrder(const TriggerPair& a, const TriggerPair& b);
    void refilterPairs();
    void placeTriggerVolumes();
    void updateSolverMode();
    void recordContacts(float elapsedTime);
    void recordTriggers();
    void addPendingContact(const ActorPair& actors, NxU32 events);
    // Appends the touching points of the manifold between the two actors (of its first and its
    // second body) to the step's points, in the order of the pair's actors (sameOrder: the first
    // body's actor is the pair's first), and adds their impulses over the step to the sums; the
    // number appended. touches, when given, is set when a point is close enough to make the
    // manifold touch.
    NxU32 appendTouchingPoints(const btPersistentManifold& manifold, const NxActor& actor0, const NxActor& actor1, bool sameOrder, float elapsedTime, NxVec3& normalSum,
        NxVec3& frictionSum, bool* touches = nullptr);
    // A pending contact's points and force sums from its run of the touching manifolds, where
    // the walk over the manifolds did not gather them as one run.
    void gatherContactPoints(size_t contact, float elapsedTime);
    // The report flags of two actor groups, the last answer kept: the pairs of a step mostly
    // share their groups.
    NxU32 pairFlagsOf(const ActorPair& pair) { return flagsOfGroups(pair.first->getGroup(), pair.second->getGroup()); }
    NxU32 flagsOfGroups(NxActorGroup group0, NxActorGroup group1);
    void detachJoints(const NxActor& actor);
    void wakeTouchingActorsThatLostShapes();
    void reportJointBreaks();

    NxPhysicsSDK& m_SDK;
    btSoftBodyRigidBodyCollisionConfiguration* m_Configuration;
    btCollisionDispatcher* m_Dispatcher;
    NxFaceContacts* m_FaceContacts;
    btDbvtBroadphase* m_Broadphase;
    btSequentialImpulseConstraintSolver* m_Solver;
    btSoftRigidDynamicsWorld* m_World;
    btOverlapFilterCallback* m_Filter;
    btIDebugDraw* m_Messages;

    NxVec3 m_Gravity;
    float m_MaxTimestep;
    NxU32 m_MaxIter;
    NxTimeStepMethod m_TimeStepMethod;
    NxU32 m_GroupCollision[32];
    typedef std::pair<NxActorGroup, NxActorGroup> GroupPair;
    std::map<GroupPair, NxU32, std::less<GroupPair>, NxKitStlAllocator<std::pair<const GroupPair, NxU32> > > m_ActorGroupPairFlags;
    std::set<ShapePair, std::less<ShapePair>, NxKitStlAllocator<ShapePair> > m_IgnoredShapePairs;
    bool m_FiltersChanged;
    NxU32 m_StepCount;
    NxU32 m_NextActorIndex;
    NxU32 m_NextShapeIndex;

    // Declared before the actors and bodies made in them, so that they outlive them.
    NxKitSlotPool m_ActorPool;
    NxKitSlotPool m_BodyPool;
    NxKitSlotPool m_SmallShapePool;
    NxKitSlotPool m_ShapePool;
    NxKitArray<NxActor*> m_Actors;
    NxKitArray<NxCloth*> m_Cloths;
    NxKitArray<NxMaterial*> m_Materials;

    NxUserContactReport* m_ContactReport;
    NxUserTriggerReport* m_TriggerReport;
    NxUserNotify* m_UserNotify;
    // Actor pairs touching after the last step (each pair and the list in creation order), the
    // step's own list while it is built, and the events waiting for fetchResults.
    NxKitArray<ActorPair> m_Touching;
    NxKitArray<ActorPair> m_TouchingNow;
    // The actors that gave up a shape since the last step.
    NxKitArray<const NxActor*> m_ShapesReleasedFrom;
    // The step's touching manifolds between actors, by their pair's key and then in the
    // library's order, so that a pair's points come in the order its manifolds are listed.
    struct TouchingManifold
    {
        ActorPair actors;
        const btPersistentManifold* manifold;
        int listIndex;
        // The report flags of the actors' groups, which their library bodies carry.
        NxU32 flags;
    };
    NxKitArray<TouchingManifold> m_TouchingManifolds;
    // The points of a touching manifold (by its list index) that the walk over the manifolds
    // gathered, with the force sums of its pair up to and including it: a pair's manifolds that
    // follow each other in the walk continue one run of points and one sum. Empty for a step
    // that gathered none; whether the last step gathered most, so that the walk fetches whole
    // manifolds ahead only then.
    struct GatheredManifold
    {
        NxU32 firstPoint;
        NxU32 pointCount;
        NxVec3 normalSum;
        NxVec3 frictionSum;
        bool gathered;

        // A touching manifold whose points the walk left to the later gathering.
        static GatheredManifold NotGathered() { return GatheredManifold { 0, 0, NxVec3(0.0f, 0.0f, 0.0f), NxVec3(0.0f, 0.0f, 0.0f), false }; }
    };
    NxKitArray<GatheredManifold> m_GatheredManifolds;
    bool m_GatheredMostManifolds = false;
    struct PendingContact
    {
        NxContactPair pair;
        NxU32 events;
        uint64_t order;
        // The pair's run of the touching manifolds; none for a pair that stopped touching.
        size_t firstManifold;
        size_t manifoldCount;
        // The pair's run of the step's points.
        NxU32 firstPoint;
        NxU32 pointCount;
    };
    NxActorGroup m_FlagsGroups[2] = { 0, 0 };
    NxU32 m_FlagsOfGroups = 0;
    bool m_FlagsKnown = false;
    NxKitArray<PendingContact> m_PendingContacts;
    // The points of every pending contact, each contact naming its run: the walk over the
    // manifolds writes them once, mostly in the pairs' order, and the reports read them there.
    NxKitArray<NxContactPoint> m_ContactPoints;
    void clearPendingContacts();

    // Trigger shapes; the pairs overlapping after the last step (in shape creation order), the
    // step's own list while it is built, and the events waiting for fetchResults.
    NxKitArray<NxShape*> m_TriggerShapes;
    NxKitArray<NxWheelShape*> m_WheelShapes;
    NxKitArray<TriggerPair> m_Overlapping;
    NxKitArray<TriggerPair> m_OverlappingNow;
    struct PendingTrigger
    {
        NxShape* trigger;
        NxShape* other;
        NxTriggerFlag status;
    };
    NxKitArray<PendingTrigger> m_PendingTriggers;

    btRigidBody* m_WorldBody;
    NxKitArray<NxJoint*> m_Joints;
    // The joints broken in the last step and the force each bore, waiting for fetchResults; a
    // joint released meanwhile is struck out.
    struct PendingBreak
    {
        NxJoint* joint;
        float force;
    };
    NxKitArray<PendingBreak> m_PendingBreaks;
};
