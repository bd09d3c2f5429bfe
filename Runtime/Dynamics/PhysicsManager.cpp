// The physics manager: the process's kit objects and the class initialisation that makes them,
// the settings and their home in the kit, the layer collision matrix, the re-creation of an empty
// main scene after level unloads, and the player loop's physics work: the fixed step with the
// parent-first write-back of awake bodies, the interpolation and extrapolation between steps,
// the reset of interpolated Transforms and the zero-length refresh while time stands still.
#include "Runtime/Dynamics/PhysicsManager.h"

#include <algorithm>
#include <cmath>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxJoint.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxShape.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/ErrorStream.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/NovodexAllocator.h"
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Threads/JobScheduler.h"
#include "External/PhysicsKit/NxCloth.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Threads/ThreadHelper.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Profiler markers: FixedUpdate runs under the first, Update and
// ResetInterpolatedTransformPosition share the second, and both halves of the skinned cloth work
// use the third.
ProfilerInformation gPhysicsSimulateProfile("Physics.Simulate", kProfilerPhysics);
ProfilerInformation gPhysicsInterpolationProfile("Physics.Interpolation", kProfilerPhysics);
ProfilerInformation gPhysicsSkinnedClothProfile("Physics.UpdateSkinnedCloth", kProfilerPhysics);

const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);
// One bit for each layer, all set: a layer row with this value collides with everything.
const uint32_t kAllLayers = 0xFFFFFFFFu;
// The wake counter that WakeUpScene gives each dynamic actor.
const float kSceneWakeCounter = 0.4f;
const int kMaxClothingScenes = 32;
// Room the record lists keep from the start, so that the first busy steps do not regrow them.
const size_t kReservedTriggers = 64;
const size_t kReservedContacts = 256;
const size_t kReservedContactPoints = 1024;

// The kit objects belong to the process, not to a manager object. A null gSDK means that there is
// no physics, and a null gScene that there is no main scene; the methods below test them and then
// fall back to defaults or do nothing.
NovodexAllocator gNovodexAllocator;
ErrorStream gErrorStream;
NxPhysicsSDK* gSDK = nullptr;
NxScene* gScene = nullptr;
// Keeps the NULL actor out of the simulated scene. RecreateScene leaves it alone, so gNULLActor
// survives a new main scene.
NxScene* gInactiveScene = nullptr;
NxActor* gNULLActor = nullptr;
// A slot may be null: GetClothingScene fills it on demand, and UpdateSkinnedClothes empties it
// again when its scene has no cloth left.
dynamic_array<NxScene*> gClothingScenes(kMemPhysics);

// The joints, actors and shapes of a scene that goes away lose their kit objects first, so that
// their owners never reach a released one.
void ReleaseScene(NxScene*& scene)
{
    // The scene is taken by reference so that the caller's variable or pool slot becomes null too.
    // A null scene is let through, which lets the callers release every slot without a test.
    if (scene == nullptr)
        return;
    for (NxU32 i = 0; i < scene->getNbJoints(); ++i)
        if (Joint* joint = static_cast<Joint*>(scene->getJoints()[i]->userData))
            joint->ForgetJoint();
    // The userData of a shape, actor, joint or cloth is the component that owns it, or null. The
    // shapes are handled through their actors, before the actor's own body forgets it.
    for (NxU32 i = 0; i < scene->getNbActors(); ++i)
    {
        NxActor& actor = *scene->getActors()[i];
        for (NxU32 j = 0; j < actor.getNbShapes(); ++j)
            if (Collider* collider = static_cast<Collider*>(actor.getShapes()[j]->userData))
                collider->ForgetShape();
        if (Rigidbody* body = static_cast<Rigidbody*>(actor.userData))
            body->ForgetActor();
    }
    for (NxU32 i = 0; i < scene->getNbCloths(); ++i)
        if (Cloth* owner = static_cast<Cloth*>(scene->getCloths()[i]->userData))
            owner->ForgetKitCloth();
    // The NULL actor lives in the inactive scene and goes with it. Clearing the pointer makes
    // GetNULLActor create another one instead of returning a released actor.
    if (scene == gInactiveScene)
        gNULLActor = nullptr;
    gSDK->releaseScene(*scene);
    scene = nullptr;
}

// Every loaded material gives up its kit material; the materials and their kit descriptions
// are kept in the lists, in the same order.
void ReleaseMaterials(dynamic_array<PhysicMaterial*>& materials, dynamic_array<NxMaterialDesc>& descs)
{
    dynamic_array<Object*, alignof(Object*)> loaded(kMemTempAlloc);
    Object::FindObjectsOfType(kPhysicMaterialClassID, &loaded, false);
    for (size_t i = 0; i < loaded.size(); ++i)
    {
        PhysicMaterial& material = *static_cast<PhysicMaterial*>(loaded[i]);
        // One description is added for each material, even for one without a kit material, whose
        // entry keeps the defaults. Otherwise the two lists would get out of step, and
        // RecreateScene, which pairs them by index, would give materials the values of others.
        NxMaterialDesc& desc = descs.emplace_back();
        if (NxMaterial* kitMaterial = material.GetKitMaterial())
            kitMaterial->saveToDesc(desc);
        // Comes after saveToDesc: once the kit material is given up, its values can only be had
        // from the description.
        material.SetKitMaterial(nullptr);
        materials.push_back(&material);
    }
}

// The slots become null but the array keeps its size, so the pool can be filled again at once.
void ReleaseClothingScenes()
{
    for (size_t i = 0; i < gClothingScenes.size(); ++i)
        ReleaseScene(gClothingScenes[i]);
}

NxSceneDesc DefaultSceneDesc()
{
    NxSceneDesc desc;
    desc.gravity = kDefaultGravity;
    return desc;
}

void SetStandardTiming(NxScene& scene)
{
    // Each simulate advances exactly the time it is given, in one step.
    scene.setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
}

// Every cache line of size bytes at start, for loops whose objects are not in the caches.
inline void PrefetchBytes(const void* start, size_t size)
{
    // Rounds the start down to a 64-byte line, so that an object that begins inside a line is
    // covered whole. For start 100 and size 60, first is 64 and last is 159: the loop asks for the
    // lines at 64 and 128.
    const uintptr_t first = reinterpret_cast<uintptr_t>(start) & ~(uintptr_t)63;
    const uintptr_t last = reinterpret_cast<uintptr_t>(start) + size - 1;
    for (uintptr_t line = first; line <= last; line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

// The size is that of the static type T, so the fields that a derived class adds are not covered.
// PrefetchTransformListeners takes the size from the class information for that reason.
template <class T>
void PrefetchObject(const T* object)
{
    if (object != nullptr)
        PrefetchBytes(object, sizeof(T));
}

// How many bodies ahead of the one written the write-back asks for its objects, for what those
// lead to, and for the components that those list.
const size_t kWriteBackFarAhead = 16;
// The three distances form a chain: each stage follows pointers held in objects that the stage
// before it asked for. With body 0 being written, bodies 16, 8 and 4 are at the far, near and
// nearest stage.
const size_t kWriteBackNearAhead = 8;
const size_t kWriteBackNearestAhead = 4;

// The components besides the body that hear a write-back's change message (a renderer marking
// its bounds): each lies elsewhere in memory, and thousands do not stay in the caches.
void PrefetchTransformListeners(Korva::GameObject& gameObject, const MessageHandler& handler)
{
    const int messageID = kTransformChanged.messageID;
    // Passes over the body, which has its own prefetch, components that are not loaded, and
    // classes that have no enabled handler for the message. IsLoaded is asked before the entry is
    // turned into a pointer, so that a mere prefetch does not bring a component in.
    for (const Korva::GameObject::ComponentPair& entry : gameObject.GetComponentContainerInternal())
    {
        if (entry.first == kRigidbodyClassID || !entry.second.IsLoaded() || !handler.HasMessageCallback(messageID, entry.first))
            continue;
        const Object::RTTI* rtti = Object::ClassIDToRTTI(entry.first);
        const Korva::Component* component = entry.second;
        if (component == nullptr || rtti == nullptr)
            continue;
        PrefetchBytes(component, (size_t)rtti->size);
    }
}

// Whether the transform-change message of a write-back would reach no receiver but the awake
// dynamic body itself, which ignores it while the step writes: a Transform without children whose
// game object's other handlers of the message are switched off (the colliders') or absent.
bool HearsOnlyItsOwnBody(const Korva::GameObject& gameObject, const Transform& transform, const Rigidbody& body, const MessageHandler* handler)
{
    // False is the cautious answer: the caller then sends the full notification. Without a handler
    // it can't be told who listens, children must learn that their parent moved, and a kinematic
    // body is not covered by the shortcut.
    if (handler == nullptr || transform.GetChildrenCount() != 0 || body.GetIsKinematic())
        return false;
    const int messageID = kTransformChanged.messageID;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // One other component with an enabled handler is enough to need the message. The answer
        // for colliders depends on SetTransformMessageEnabled(false) having been called before, as
        // FixedUpdate does.
        const int classID = gameObject.GetComponentClassIDAtIndex(i);
        if (classID != kRigidbodyClassID && handler->HasMessageCallback(messageID, classID))
            return false;
    }
    return true;
}

// Falls back to 0.02 seconds, 50 steps a second, when there is no time manager.
float FixedDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

// The player loop takes plain functions, so each of these wrappers looks up the manager at the
// time of the call. A loop that runs without a manager does nothing here.
void FixedUpdateCallback()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->FixedUpdate();
}

void UpdateCallback()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->Update();
}

void RefreshWhenPausedCallback()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RefreshWhenPaused();
}

void SkinnedClothUpdateCallback()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SkinnedClothUpdate();
}

void ResetInterpolatedTransformPositionCallback()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->ResetInterpolatedTransformPosition();
}

void RecreateSceneCallback()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RecreateScene();
}

// The rotation of angular velocity w over the time: about w's axis by |w| × time.
Quaternionf ExtrapolatedRotation(const Vector3f& angularVelocity, float elapsed)
{
    // The vector part is the unit axis times sin(half), written as one factor to avoid normalising
    // first. For w = (0, 2, 0) and 0.5 s, speed is 2 and half is 0.5, which gives about (0, 0.479,
    // 0, 0.878). Speeds up to 1e-5 count as no turning, which also keeps the division away from
    // zero.
    const float speed = Magnitude(angularVelocity);
    if (speed <= 1e-5f)
        return Quaternionf::identity;
    const float half = speed * elapsed * 0.5f;
    const Vector3f axis = angularVelocity * (std::sin(half) / speed);
    Quaternionf rotation(axis.x, axis.y, axis.z, std::cos(half));
    const float length = Magnitude(rotation);
    if (length < 1e-5f)
        return Quaternionf::identity;
    return rotation / length;
}
}

// Null before InitializeClass, after CleanupClass, and when the kit could not be created.
NxPhysicsSDK* GetDynamicsSDK()
{
    return gSDK;
}

// The pointer must not be kept across level unloads: RecreateScene may replace the scene.
NxScene* GetDynamicsScene()
{
    return gScene;
}

NxScene* GetInactiveDynamicsScene()
{
    return gInactiveScene;
}

PhysicsManager& GetPhysicsManager()
{
    return static_cast<PhysicsManager&>(GetManagerFromContext(ManagerContext::kPhysicsManager));
}

PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerPtrFromContext(ManagerContext::kPhysicsManager));
}

// Gives the default gravity rather than failing when no manager exists.
Vector3f GetCurrentGravity()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetGravity() : kDefaultGravity;
}

// Four scenes for each processor, within the cap: 4 processors give 16, 8 give 32, and 12 would
// give 48 but are held at 32. With fewer than two processors one scene does, as the simulations
// could not run side by side.
int PhysicsManager::CalculateClothingScenePoolSize(int processorCount)
{
    if (processorCount < 2)
        return 1;
    return std::min(4 * processorCount, kMaxClothingScenes);
}

// Counts the slots, the null ones included, not the scenes that exist.
size_t PhysicsManager::GetClothingScenePoolSize()
{
    return gClothingScenes.size();
}

// Overwrites gScene without releasing what it held, so the previous scene must be gone by now:
// InitializeClass calls this right after making the kit, and RecreateScene calls it after
// ReleaseScene. On failure gScene stays null and neither the clothing pool nor the materials are
// set up.
void CreateDynamicsScene()
{
    if (gSDK == nullptr)
        return;
    const NxSceneDesc desc = DefaultSceneDesc();
    // The inactive scene is never simulated, so it is made once and kept.
    if (gInactiveScene == nullptr)
        gInactiveScene = gSDK->createScene(NxSceneDesc());
    gScene = gSDK->createScene(desc);
    if (gScene == nullptr)
    {
        ErrorString("Couldn't create the physics scene");
        return;
    }
    gScene->setGravity(kDefaultGravity);
    SetStandardTiming(*gScene);

    // The old scenes are released before the pool takes its new size. All slots start as null and
    // no cloth scene is made until a cloth asks for one.
    ReleaseClothingScenes();
    gClothingScenes.resize_initialized((size_t)PhysicsManager::CalculateClothingScenePoolSize(ThreadHelper::GetProcessProcessorCount()), nullptr);

    // Actor groups: 0 wants no contacts, 1 the start and end of touching, 2 also each touch.
    const NxU32 groupFlags[3] = { 0, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH };
    // The flags of both groups are joined, so one interested actor is enough: a pair of groups 0
    // and 2 reports start, end and each touch, while a pair of two 0 groups reports nothing.
    // GetContactReportGroup chooses the group.
    for (NxActorGroup i = 0; i < 3; ++i)
        for (NxActorGroup j = 0; j < 3; ++j)
            gScene->setActorGroupPairFlags(i, j, groupFlags[i] | groupFlags[j]);
    // Until the layer matrix is applied, shapes of group 3 pass through each other.
    gScene->setGroupCollisionFlag(3, 3, false);

    // These two are made before any PhysicMaterial gets its kit material, so they come in the same
    // order in each new scene. The first has the kit's default values, the second differs only in
    // its friction flag.
    NxMaterialDesc frictionless;
    gScene->createMaterial(frictionless);
    frictionless.flags = NX_MF_DISABLE_FRICTION;
    gScene->createMaterial(frictionless);
}

// One shared dynamic actor, made on first use with mass 1 and unit inertia. It stays null when
// there is no inactive scene, so callers must expect null.
NxActor* PhysicsManager::GetNULLActor()
{
    if (gNULLActor == nullptr && gInactiveScene != nullptr)
    {
        NxBodyDesc body;
        body.mass = 1.0f;
        body.massSpaceInertia = Vector3f(1.0f, 1.0f, 1.0f);
        NxActorDesc desc;
        desc.body = &body;
        gNULLActor = gInactiveScene->createActor(desc);
    }
    return gNULLActor;
}

// Stay is tested first because group 2 also reports the start and end of touching: an object that
// supports both kinds of message needs group 2, and group 1 would lose its stay messages.
int PhysicsManager::GetContactReportGroup(int supportedMessages)
{
    if (supportedMessages & Korva::kSupportsCollisionStay)
        return 2;
    if (supportedMessages & Korva::kSupportsCollisionEnterExit)
        return 1;
    return 0;
}

void PhysicsManager::InitializeClass()
{
    // Data stored with the field name m_BounceTreshold is still read into m_BounceThreshold.
    RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    PhysXRaycast::InitializeClass();
    InitializePhysicsModule();
    // The kit is made once for the process. A later start of the classes keeps the existing kit
    // and scenes and only sets the callbacks again.
    if (gSDK == nullptr)
    {
        gSDK = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &gNovodexAllocator, &gErrorStream, NxPhysicsSDKDesc());
        if (gSDK == nullptr)
            ErrorString("Couldn't load physics");
        else
        {
            // The order matters: the kit parameter is set before the first scene exists, and the
            // controller manager comes after the scene.
            gSDK->setParameter(NX_IMPROVED_SPRING_SOLVER, 0.0f);
            CreateDynamicsScene();
            CharacterController::CreateControllerManager();
        }
    }

    gPlayerLoopCallbacks.PhysicsFixedUpdate = &FixedUpdateCallback;
    gPlayerLoopCallbacks.PhysicsUpdate = &UpdateCallback;
    gPlayerLoopCallbacks.PhysicsRefreshWhenPaused = &RefreshWhenPausedCallback;
    gPlayerLoopCallbacks.PhysicsSkinnedClothUpdate = &SkinnedClothUpdateCallback;
    gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition = &ResetInterpolatedTransformPositionCallback;
    // The array keeps duplicates: one registration however often the classes start.
    GlobalCallbacks::Get().didUnloadScene.Unregister(&RecreateSceneCallback);
    GlobalCallbacks::Get().didUnloadScene.Register(&RecreateSceneCallback);
}

void PhysicsManager::CleanupClass()
{
    // Undoes InitializeClass. The callbacks are taken away first and on every path, even when
    // there is no kit, so that the player loop can't call into physics that is being torn down.
    PhysXRaycast::CleanupClass();
    CleanupPhysicsModule();
    GlobalCallbacks::Get().didUnloadScene.Unregister(&RecreateSceneCallback);
    gPlayerLoopCallbacks.PhysicsFixedUpdate = nullptr;
    gPlayerLoopCallbacks.PhysicsUpdate = nullptr;
    gPlayerLoopCallbacks.PhysicsRefreshWhenPaused = nullptr;
    gPlayerLoopCallbacks.PhysicsSkinnedClothUpdate = nullptr;
    gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition = nullptr;
    if (gSDK == nullptr)
        return;
    // From here on, users go before what they use: the controllers, materials and reports while
    // the scenes still exist, then the scenes, then the kit that made them.
    CharacterController::CleanupControllerManager();
    dynamic_array<PhysicMaterial*> materials(kMemTempAlloc);
    dynamic_array<NxMaterialDesc> descs(kMemTempAlloc);
    // The saved descriptions are dropped here, as no new scene follows. The call is needed so that
    // the loaded materials no longer hold kit materials.
    ReleaseMaterials(materials, descs);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->CleanupReports();
    ReleaseScene(gScene);
    ReleaseScene(gInactiveScene);
    ReleaseClothingScenes();
    // clear alone would keep the storage; shrink_to_fit gives the memory back as well.
    gClothingScenes.clear();
    gClothingScenes.shrink_to_fit();
    gSDK->release();
    gSDK = nullptr;
}

PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Gravity(kDefaultGravity)
    , m_PublishedGravity(kDefaultGravity)
    , m_RaycastsHitTriggers(true)
    , m_TransformMessageEnabled(true)
    , m_CachedDefaultMaterial(nullptr)
    , m_SolverIterationCount(kDefaultSolverIterationCount)
    , m_ColliderClassIDs(kMemPhysics)
    , m_SmoothedClothDeltaTime(0.0f)
    , m_ClothJobGroup(-1)
    , m_SkinnedClothRenderers(kMemPhysics)
    , m_WriteBackOrder(kMemPhysics)
    , m_WriteBackVersion(0)
    , m_WriteBackPass(0)
    , m_WriteBackOrderKnown(false)
    , m_LayerCollisionMatrix(kMemPhysics)
    , m_RecordedTriggers(kMemPhysics)
    , m_RecordedContacts(kMemPhysics)
    , m_RecordedContactPoints(kMemPhysics)
    , m_RecordedJointBreaks(kMemPhysics)
    , m_RaycastAllHits(kMemPhysics)
    , m_CapsuleCastAllHits(kMemPhysics)
    , m_OverlapColliders(kMemPhysics)
    , m_TriggerReport(nullptr)
    , m_ContactReport(nullptr)
    , m_UserNotify(nullptr)
{
    // Filled before the test for the kit, so that the layer matrix has a row for each layer even
    // when physics could not be loaded.
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayers);
    if (gSDK == nullptr)
        return;
    m_RecordedTriggers.reserve(kReservedTriggers);
    m_RecordedContacts.reserve(kReservedContacts);
    m_RecordedContactPoints.reserve(kReservedContactPoints);
    // These are parameters of the kit, shared by the whole process, so constructing a manager sets
    // them for all scenes.
    gSDK->setParameter(NX_SKIN_WIDTH, 0.01f);
    gSDK->setParameter(NX_CONTINUOUS_CD, 1.0f);
    gSDK->setParameter(NX_CCD_EPSILON, 0.01f);
    SetupDefaultMaterial();
    CreateReports();
    GatherColliderClasses();
}

PhysicsManager::~PhysicsManager()
{
    CleanupReports();
    // The bodies own their nodes; they only leave the lists.
    m_InterpolatedBodies.clear();
    for (int depth = 0; depth < kMaxSortedBodyDepth; ++depth)
        m_SortedBodies[depth].clear();
    // Tells that the lists have changed, so that no gathered write-back order with pointers to the
    // old entries is taken as current.
    SortedBodiesChanged();
}

// Collects the collider classes once, for SetTransformMessageEnabled, which would otherwise have
// to search the class hierarchy twice in each step.
void PhysicsManager::GatherColliderClasses()
{
    m_ColliderClassIDs.clear();
    dynamic_array<int, alignof(int)> classes(kMemTempAlloc);
    Object::FindAllDerivedClasses(kColliderClassID, classes, true);
    for (size_t i = 0; i < classes.size(); ++i)
        m_ColliderClassIDs.push_back(classes[i]);
}

void PhysicsManager::Reset()
{
    Super::Reset();
    if (gSDK == nullptr)
        return;
    m_Gravity = kDefaultGravity;
    // The published copy is stored along with m_Gravity here and in SetGravity; code that changes
    // one must keep the other equal.
    m_PublishedGravity.Store(m_Gravity);
    ResizeLayerCollisionMatrix();
    m_SolverIterationCount = kDefaultSolverIterationCount;
    gSDK->setParameter(NX_SKIN_WIDTH, 0.01f);
}

void PhysicsManager::ResizeLayerCollisionMatrix()
{
    // Loaded data may hold another number of rows. Extra rows are cut off and missing ones are
    // added as all ones, so layers that the data does not know collide with everything, and rows
    // that are there keep their values.
    if (m_LayerCollisionMatrix.size() > (size_t)kLayerCount)
        m_LayerCollisionMatrix.resize_uninitialized(kLayerCount);
    while (m_LayerCollisionMatrix.size() < (size_t)kLayerCount)
        m_LayerCollisionMatrix.push_back(kAllLayers);
}

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (gSDK == nullptr || gScene == nullptr)
        return;
    // The matrix must have its full size before ApplyLayerCollisionMatrix indexes all kLayerCount
    // rows.
    ResizeLayerCollisionMatrix();
    gScene->setGravity(m_Gravity);
    ApplyLayerCollisionMatrix();
    // Only the manager in the context may write the scene's default material; another manager
    // object that is being loaded leaves it alone.
    if (GetPhysicsManagerPtr() == this)
        SetupDefaultMaterial();
}

// The substitute for each gravity component is its default, while the other settings take the
// value that the kit is using now. The five floats are the caller's and are checked in place;
// nothing is given to the kit here.
void PhysicsManager::CheckStoredSettings(float& bounceThreshold, float& sleepVelocity, float& sleepAngularVelocity, float& maxAngularVelocity, float& minPenetrationForPenalty)
{
    // The kit takes whatever it is given: a NaN gravity makes NaN of every body it moves.
    CheckStoredFinite(*this, "m_Gravity.x", m_Gravity.x, kDefaultGravity.x);
    CheckStoredFinite(*this, "m_Gravity.y", m_Gravity.y, kDefaultGravity.y);
    CheckStoredFinite(*this, "m_Gravity.z", m_Gravity.z, kDefaultGravity.z);
    CheckStoredFinite(*this, "m_BounceThreshold", bounceThreshold, GetBounceThreshold());
    CheckStoredFinite(*this, "m_SleepVelocity", sleepVelocity, GetSleepVelocity());
    CheckStoredFinite(*this, "m_SleepAngularVelocity", sleepAngularVelocity, GetSleepAngularVelocity());
    CheckStoredFinite(*this, "m_MaxAngularVelocity", maxAngularVelocity, GetMaxAngularVelocity());
    CheckStoredFinite(*this, "m_MinPenetrationForPenalty", minPenetrationForPenalty, GetMinPenetrationForPenalty());
}

// Needs a scene and a full-size matrix, both of which AwakeFromLoad sees to. It writes every pair,
// so it also replaces the flag that CreateDynamicsScene set for group 3. If bit 5 of row 2 is
// clear, layers 2 and 5 pass through each other, whatever bit 2 of row 5 says.
void PhysicsManager::ApplyLayerCollisionMatrix()
{
    // Only the upper triangle is read: bit j of entry i decides the pair (i, j) for both.
    for (int i = 0; i < kLayerCount; ++i)
        for (int j = i; j < kLayerCount; ++j)
            gScene->setGroupCollisionFlag((NxCollisionGroup)i, (NxCollisionGroup)j, ((m_LayerCollisionMatrix[(size_t)i] >> j) & 1u) != 0);
}

void PhysicsManager::SetupDefaultMaterial()
{
    if (gScene == nullptr)
        return;
    // Loaded from its file when it is not loaded yet.
    m_CachedDefaultMaterial = m_DefaultMaterial;
    if (m_CachedDefaultMaterial != nullptr)
    {
        m_CachedDefaultMaterial->CopyMaterialToDefault();
        return;
    }
    // Without a material asset, material 0 of the scene gets fixed values: friction 0.6, no
    // bounce, and the average of both sides when two materials meet. It is changed in place, so
    // shapes that use it need no new material.
    NxMaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    desc.restitution = 0.0f;
    desc.frictionCombineMode = NX_CM_AVERAGE;
    desc.restitutionCombineMode = NX_CM_AVERAGE;
    gScene->getMaterialFromIndex(0)->loadFromDesc(desc);
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    // An equal value returns early, so that setting the same gravity each frame does not keep
    // waking every body.
    if (gravity.x == m_Gravity.x && gravity.y == m_Gravity.y && gravity.z == m_Gravity.z)
        return;
    m_Gravity = gravity;
    m_PublishedGravity.Store(gravity);
    if (gScene == nullptr)
        return;
    gScene->setGravity(gravity);
    // Sleeping bodies are not simulated and would stay where they are under the new gravity, for
    // example hang in place after it was turned round.
    WakeUpScene();
}

void PhysicsManager::WakeUpScene()
{
    if (gScene == nullptr)
        return;
    for (NxU32 i = 0; i < gScene->getNbActors(); ++i)
    {
        NxActor* actor = gScene->getActors()[i];
        if (actor->isDynamic())
            actor->wakeUp(kSceneWakeCounter);
    }
}

// The kit stores the threshold as a negative number, so the sign is turned in both directions: 2
// is stored as -2 and read back as 2.
float PhysicsManager::GetBounceThreshold() const
{
    return gSDK != nullptr ? -gSDK->getParameter(NX_BOUNCE_THRESHOLD) : 2.0f;
}

void PhysicsManager::SetBounceThreshold(float threshold)
{
    if (gSDK != nullptr)
        gSDK->setParameter(NX_BOUNCE_THRESHOLD, -threshold);
}

// The kit keeps the square: 0.15 is stored as 0.0225 and its root is read back. The sign is lost
// on the way, so -0.15 also reads back as 0.15. The angular pair below works the same way.
float PhysicsManager::GetSleepVelocity() const
{
    return gSDK != nullptr ? std::sqrt(gSDK->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED)) : 0.15f;
}

void PhysicsManager::SetSleepVelocity(float velocity)
{
    if (gSDK != nullptr)
        gSDK->setParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, velocity * velocity);
}

float PhysicsManager::GetSleepAngularVelocity() const
{
    return gSDK != nullptr ? std::sqrt(gSDK->getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED)) : 0.14f;
}

void PhysicsManager::SetSleepAngularVelocity(float velocity)
{
    if (gSDK != nullptr)
        gSDK->setParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED, velocity * velocity);
}

float PhysicsManager::GetMaxAngularVelocity() const
{
    return gSDK != nullptr ? gSDK->getParameter(NX_MAX_ANGULAR_VELOCITY) : 7.0f;
}

void PhysicsManager::SetMaxAngularVelocity(float velocity)
{
    if (gSDK != nullptr)
        gSDK->setParameter(NX_MAX_ANGULAR_VELOCITY, velocity);
}

// The setting is the kit's skin width under another name. It is global, and the constructor and
// Reset both put it to 0.01.
float PhysicsManager::GetMinPenetrationForPenalty() const
{
    return gSDK != nullptr ? gSDK->getParameter(NX_SKIN_WIDTH) : 1.0f;
}

void PhysicsManager::SetMinPenetrationForPenalty(float penetration)
{
    if (gSDK != nullptr)
        gSDK->setParameter(NX_SKIN_WIDTH, penetration);
}

// Kept in the manager, not in the kit, and held between 1 and 100: 0 becomes 1 and 250 becomes
// 100. Without the kit the call changes nothing.
void PhysicsManager::SetSolverIterationCount(int count)
{
    if (gSDK != nullptr)
        m_SolverIterationCount = std::clamp(count, 1, 100);
}

void PhysicsManager::IgnoreCollision(int layer1, int layer2, bool ignore)
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorString(Format("layer numbers must be between 0 and %d", (int)kLayerCount));
        return;
    }
    // The scene changes at once; the matrix below keeps the choice, so that AwakeFromLoad can
    // apply it to a re-created scene.
    if (gScene != nullptr)
        gScene->setGroupCollisionFlag((NxCollisionGroup)layer1, (NxCollisionGroup)layer2, !ignore);
    ResizeLayerCollisionMatrix();
    if (ignore)
    {
        // Both rows are written to keep the matrix symmetric, because GetLayerCollisionMask hands
        // out a single row. Ignoring layers 5 and 2 clears bit 2 of row 5 and bit 5 of row 2. When
        // both layers are the same, the two lines touch the same bit.
        m_LayerCollisionMatrix[(size_t)layer1] &= ~(1u << layer2);
        m_LayerCollisionMatrix[(size_t)layer2] &= ~(1u << layer1);
    }
    else
    {
        m_LayerCollisionMatrix[(size_t)layer1] |= 1u << layer2;
        m_LayerCollisionMatrix[(size_t)layer2] |= 1u << layer1;
    }
}

void PhysicsManager::IgnoreCollision(Collider& collider1, Collider& collider2, bool ignore)
{
    NxShape* shape1 = collider1.GetShape();
    NxShape* shape2 = collider2.GetShape();
    if (shape1 == nullptr || shape2 == nullptr || gScene == nullptr)
    {
        ErrorString("Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision");
        return;
    }
    // Only the ignore bit changes and the pair's other flags stay. The choice is held by the scene
    // for these two kit shapes, not by the colliders or the matrix.
    const NxU32 flags = gScene->getShapePairFlags(*shape1, *shape2);
    gScene->setShapePairFlags(*shape1, *shape2, ignore ? flags | NX_IGNORE_PAIR : flags & ~(NxU32)NX_IGNORE_PAIR);
}

bool PhysicsManager::GetIgnoreCollision(int layer1, int layer2) const
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorString(Format("layer numbers must be between 0 and %d", (int)kLayerCount));
        return false;
    }
    if (gScene == nullptr)
        return false;
    // Answers from the scene's flags, not from the matrix, and so says false when there is no
    // scene.
    return !gScene->getGroupCollisionFlag((NxCollisionGroup)layer1, (NxCollisionGroup)layer2);
}

uint32_t PhysicsManager::GetLayerCollisionMask(int layer) const
{
    // Tests the real size of the matrix instead of kLayerCount, as loaded data may be shorter
    // until it is resized. An unknown layer collides with everything.
    if (layer < 0 || (size_t)layer >= m_LayerCollisionMatrix.size())
        return kAllLayers;
    return m_LayerCollisionMatrix[(size_t)layer];
}

void PhysicsManager::GetPerformanceStats(PhysicsStats& stats) const
{
    // Clears the caller's values first, so that without a scene no old numbers remain.
    stats = PhysicsStats();
    if (gScene == nullptr)
        return;
    NxSceneStats sceneStats;
    gScene->getStats(sceneStats);
    stats.activeRigidbodies = (int)sceneStats.numDynamicActorsInAwakeGroups;
    // The kit counts all dynamic actors and the awake ones: 100 in total with 30 awake means 70
    // asleep. The contact number in the next line counts pairs, not points.
    stats.sleepingRigidbodies = (int)(sceneStats.numDynamicActors - sceneStats.numDynamicActorsInAwakeGroups);
    stats.numberOfContacts = (int)sceneStats.numPairs;
    stats.numberOfStaticColliders = (int)sceneStats.numStaticShapes;
    stats.numberOfDynamicColliders = (int)sceneStats.numDynamicShapes;
}

// Switches the message for whole collider classes, not for single objects, so each caller that
// turns it off must turn it on again, or no collider hears of moved Transforms any more. The flag
// is stored even when there is no message handler.
void PhysicsManager::SetTransformMessageEnabled(bool enabled)
{
    if (MessageHandler* handler = Korva::GameObject::GetMessageHandlerPtr())
        for (size_t i = 0; i < m_ColliderClassIDs.size(); ++i)
            handler->SetMessageEnabled(kTransformChanged.messageID, m_ColliderClassIDs[i], enabled);
    m_TransformMessageEnabled = enabled;
}

void PhysicsManager::RecreateScene()
{
    if (gSDK == nullptr || gScene == nullptr)
        return;
    // A scene that still holds an actor, a static shape or a joint is kept, for example when
    // objects outlive the unloaded level.
    if (gScene->getNbActors() != 0 || gScene->getNbStaticShapes() != 0 || gScene->getNbJoints() != 0)
        return;
    // The materials move into the new scene with their values.
    dynamic_array<PhysicMaterial*> materials(kMemTempAlloc);
    dynamic_array<NxMaterialDesc> descs(kMemTempAlloc);
    // Comes before ReleaseScene, while the kit materials can still be read; the reports are
    // cleaned up before their scene goes and made anew for the next one.
    ReleaseMaterials(materials, descs);
    CleanupReports();
    ReleaseClothingScenes();
    ReleaseScene(gScene);
    CreateDynamicsScene();
    CreateReports();
    for (size_t i = 0; i < materials.size(); ++i)
    {
        PhysicMaterial& material = *materials[i];
        // A missing scene and a description that the kit refuses end the same way: the material
        // falls back to the scene's default one, so no material is left pointing into the released
        // scene.
        NxMaterial* kitMaterial = gScene != nullptr ? gScene->createMaterial(descs[i]) : nullptr;
        if (kitMaterial == nullptr)
        {
            ErrorString(std::string("Invalid physics material ") + material.GetName());
            material.UseSceneDefaultMaterial();
        }
        else
        {
            material.SetKitMaterial(kitMaterial);
        }
        material.AwakeFromLoad(kAwakeDefault);
    }
    // Gravity, the layer matrix and the default material go into the new scene.
    AwakeFromLoad(kAwakeDefault);
}

void PhysicsManager::AddBody(int depth, ListNode<Rigidbody>& node)
{
    // Depths past the end share the last list, where parent and child are no longer kept apart,
    // hence the error, which also comes for a depth that just reaches that list. Negative depths
    // go into list 0.
    int index = std::clamp(depth, 0, kMaxSortedBodyDepth - 1);
    if (index == kMaxSortedBodyDepth - 1)
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
    m_SortedBodies[index].push_back(node);
    SortedBodiesChanged();
}

// Shared by all managers. Its value has no meaning of its own: it is only compared for equality,
// to see whether the sorted lists are still those that an order was gathered from.
uint32_t PhysicsManager::s_SortedBodiesVersion = 0;

// Flattens the lists by depth, 0 first, so that parents come before the bodies below them. The
// entries copy pointers for a quick walk, and hold only as long as the version stored at the end
// matches.
void PhysicsManager::GatherWriteBackOrder()
{
    m_WriteBackOrder.clear();
    for (int depth = 0; depth < kMaxSortedBodyDepth; ++depth)
        for (ListNode<Rigidbody>* node = m_SortedBodies[depth].begin(); node != m_SortedBodies[depth].end(); node = node->GetNext())
        {
            Rigidbody* body = node->GetData();
            m_WriteBackOrder.push_back(WriteBackEntry { body, body->GetActor(), body->GetSortedTransform(), body->GetGameObjectPtr() });
        }
    m_WriteBackVersion = s_SortedBodiesVersion;
    m_WriteBackOrderKnown = true;
}

void PhysicsManager::WriteBackPose(Rigidbody& body, const MessageHandler* handler)
{
    // Only bodies that the step moved are written: a sleeping one still has its last pose, and a
    // body whose Transform is driven gets its pose from elsewhere.
    NxActor* actor = body.GetActor();
    if (actor == nullptr || actor->isSleeping() || body.IsTransformDriven())
        return;
    Korva::GameObject* gameObject = body.GetGameObjectPtr();
    Transform* transform = body.GetSortedTransform();
    if (gameObject == nullptr || transform == nullptr)
        return;
    NxVec3 position;
    NxQuat rotation;
    actor->getGlobalPositionAndOrientation(position, rotation);
    if (HearsOnlyItsOwnBody(*gameObject, *transform, body, handler))
    {
        // The change message would reach only the body, which ignores it now: the same
        // Transform state without walking the receivers.
        transform->SetPositionAndRotationSafeWithoutNotification(position, rotation);
        // The version without notification leaves the cached state for the caller to mark.
        transform->SetCacheDirty();
    }
    else
        transform->SetPositionAndRotationSafe(position, rotation);
    if ((gameObject->GetSupportedMessages() & Korva::kSupportsVelocityChanged) != 0)
    {
        // The message carries a pointer to this local, so a receiver must copy the velocity and
        // not keep the pointer.
        Vector3f velocity = actor->getLinearVelocity();
        MessageData data = MessageData::Pointer(kMessageParamVector3, &velocity);
        gameObject->SendMessageAny(kDidVelocityChange, data);
    }
}

// The steps depend on each other: the old poses are kept, the scene is simulated, the results are
// fetched, the Transforms are written, and last the recorded reports are handled.
void PhysicsManager::FixedUpdate()
{
    PROFILER_AUTO(gPhysicsSimulateProfile, nullptr);
    if (gSDK == nullptr || gScene == nullptr)
        return;
    // Must run before simulate, as it keeps the pose at the start of the step, from which Update
    // blends to the pose at its end. Clearing disabled lets Update take up again a body that was
    // left out since the last step.
    for (ListNode<RigidbodyInterpolationInfo>* node = m_InterpolatedBodies.begin(); node != m_InterpolatedBodies.end(); node = node->GetNext())
    {
        RigidbodyInterpolationInfo& info = *node->GetData();
        info.disabled = 0;
        NxActor* actor = info.body->GetActor();
        if (info.body->GetInterpolation() == kInterpolate && actor != nullptr)
        {
            info.position = actor->getGlobalPosition();
            info.rotation = actor->getGlobalOrientationQuat();
        }
    }

    gInactiveScene->flushCaches();
    gScene->simulate(FixedDeltaTime());
    gScene->flushStream();
    // The last argument makes the call wait, so the poses read below belong to the finished step.
    gScene->fetchResults(NX_RIGID_BODY_FINISHED, true);

    // Parents first: setting a parent moves its children, whose own poses are set after it.
    SetTransformMessageEnabled(false);
    // The bodies' handler reads the flag of the manager in the context.
    const MessageHandler* handler = GetPhysicsManagerPtr() == this ? Korva::GameObject::GetMessageHandlerPtr() : nullptr;
    if (!m_WriteBackOrderKnown || m_WriteBackVersion != s_SortedBodiesVersion)
        GatherWriteBackOrder();
    // A new number for each step marks the bodies already written. This is what lets the loop
    // start again from the front without writing a body or sending its messages twice.
    const uint32_t pass = ++m_WriteBackPass;
    for (size_t i = 0; i < m_WriteBackOrder.size(); ++i)
    {
        // Thousands of bodies do not stay in the caches between steps. The objects a body's write
        // reads are on their way well before it: the body, its actor, Transform and game object
        // far ahead, and what those lead to (the library body, the component list) nearer. A body
        // leaves the lists before its actor changes, so the entries name live objects.
        const WriteBackEntry* const order = m_WriteBackOrder.data();
        // Read again in every turn, together with the data pointer, because GatherWriteBackOrder
        // may move or shrink the array during the loop.
        const size_t count = m_WriteBackOrder.size();
        if (i + kWriteBackFarAhead < count)
        {
            const WriteBackEntry& far = order[i + kWriteBackFarAhead];
            far.body->PrefetchWriteBackFields();
            PrefetchObject(far.transform);
            PrefetchObject(far.gameObject);
            if (far.actor != nullptr)
                far.actor->prefetchPoseFields();
        }
        if (i + kWriteBackNearAhead < count)
        {
            const WriteBackEntry& near = order[i + kWriteBackNearAhead];
            if (near.actor != nullptr)
                near.actor->prefetchBodyPose();
            if (near.gameObject != nullptr)
                __builtin_prefetch(near.gameObject->GetComponentContainerInternal().data());
        }
        if (handler != nullptr && i + kWriteBackNearestAhead < count && order[i + kWriteBackNearestAhead].gameObject != nullptr)
            PrefetchTransformListeners(*order[i + kWriteBackNearestAhead].gameObject, *handler);
        // The body must not be touched after WriteBackPose returns, since a message handler may
        // have destroyed it; only the version is looked at then.
        Rigidbody& body = *order[i].body;
        if (body.GetWriteBackPass() == pass)
            continue;
        body.SetWriteBackPass(pass);
        const uint32_t version = s_SortedBodiesVersion;
        WriteBackPose(body, handler);
        if (s_SortedBodiesVersion != version)
        {
            // A message handler took bodies out of the lists or put some in: those not written
            // yet go as the lists now say.
            GatherWriteBackOrder();
            // The ++i of the loop wraps this to 0. If the order is A, B, C and B's handler removes
            // C, the new order is A, B: both carry this pass number and are skipped. A body added
            // by the handler has another number and is written.
            i = (size_t)-1;
        }
    }
    // Switched on before the reports are handled, so that a Transform moved in answer to a report
    // reaches its colliders again.
    SetTransformMessageEnabled(true);
    ProcessRecordedReports();
}

void PhysicsManager::RefreshWhenPaused()
{
    if (gSDK == nullptr || gScene == nullptr)
        return;
    // A step of zero length moves no body forward, but lets the kit take in changes made while
    // time stands still. No pose is written back, as none has changed by simulation; the reports
    // are still handled.
    gScene->simulate(0.0f);
    gScene->flushCaches();
    gScene->flushStream();
    gScene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    ProcessRecordedReports();
}

void PhysicsManager::Update()
{
    PROFILER_AUTO(gPhysicsInterpolationProfile, nullptr);
    // With no interpolated body the messages need not be switched off and on at all.
    if (m_InterpolatedBodies.empty())
        return;
    MessageHandler* handler = Korva::GameObject::GetMessageHandlerPtr();
    SetTransformMessageEnabled(false);
    // The shown pose is only for display. The bodies' handler is switched off as well as the
    // colliders', so that it does not go back into the simulation as a move of the body.
    if (handler != nullptr)
        handler->SetMessageEnabled(kTransformChanged.messageID, kRigidbodyClassID, false);

    TimeManager* time = GetTimeManagerPtr();
    float elapsed = 0.0f;
    // Without a time manager t is 1 and elapsed 0, and both modes then show the actor's own pose.
    const float t = time != nullptr ? CalculateFixedStepInterpolation(time->GetCurTime(), time->GetFixedTime(), time->GetFixedDeltaTime(), elapsed) : 1.0f;

    for (ListNode<RigidbodyInterpolationInfo>* node = m_InterpolatedBodies.begin(); node != m_InterpolatedBodies.end(); node = node->GetNext())
    {
        RigidbodyInterpolationInfo& info = *node->GetData();
        Rigidbody& body = *info.body;
        NxActor* actor = body.GetActor();
        if (info.disabled != 0 || actor == nullptr || actor->isSleeping())
            continue;
        Transform* transform = body.GetGameObjectPtr() != nullptr ? body.GetGameObjectPtr()->GetComponentT<Transform>() : nullptr;
        if (transform == nullptr)
            continue;
        // The actor's pose is that at the end of the last step. Interpolation with t = 0.25
        // between a kept x of 1 and an actor x of 2 shows 1.25. Extrapolation goes on from the
        // actor: x = 10 at velocity 5 with 0.01 s elapsed shows 10.05.
        const Vector3f position = actor->getGlobalPosition();
        const Quaternionf rotation = actor->getGlobalOrientationQuat();
        if (body.GetInterpolation() == kInterpolate)
            transform->SetPositionAndRotationSafe(info.position * (1.0f - t) + position * t, Slerp(info.rotation, rotation, t));
        else if (body.GetInterpolation() == kExtrapolate)
            transform->SetPositionAndRotationSafe(position + actor->getLinearVelocity() * elapsed, ExtrapolatedRotation(actor->getAngularVelocity(), elapsed) * rotation);
    }

    // Both switches must be undone before the method ends, or later moves of Transforms would not
    // reach the bodies and colliders. That is why the loop above leaves a body out with continue
    // and never returns.
    if (handler != nullptr)
        handler->SetMessageEnabled(kTransformChanged.messageID, kRigidbodyClassID, true);
    SetTransformMessageEnabled(true);
}

// Takes back what Update showed: the Transforms get the simulated pose again, so that code run
// afterwards does not start from a blended one. Sleeping bodies are left out, as they are in
// Update.
void PhysicsManager::ResetInterpolatedTransformPosition()
{
    PROFILER_AUTO(gPhysicsInterpolationProfile, nullptr);
    for (ListNode<RigidbodyInterpolationInfo>* node = m_InterpolatedBodies.begin(); node != m_InterpolatedBodies.end(); node = node->GetNext())
    {
        Rigidbody& body = *node->GetData()->body;
        NxActor* actor = body.GetActor();
        if (actor == nullptr || actor->isSleeping() || body.GetGameObjectPtr() == nullptr)
            continue;
        if (Transform* transform = body.GetGameObjectPtr()->GetComponentT<Transform>())
        {
            // No message is sent, because the actor already has this pose and hearing of it would
            // count as a move.
            transform->SetPositionAndRotationSafeWithoutNotification(actor->getGlobalPosition(), actor->getGlobalOrientationQuat());
            transform->SetCacheDirty();
        }
    }
}

// Starts the jobs and waits for them in the same call, so no cloth job is running when it returns.
void PhysicsManager::SkinnedClothUpdate()
{
    UpdateSkinnedClothes();
    FinishUpdatingSkinnedClothes();
}

void PhysicsManager::UpdateSkinnedClothes()
{
    // The smoothed frame time that the cloth scenes step by.
    TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // The first frame time is taken as it is; after that each new one counts for one hundredth.
    // With 0.02 smoothed, a frame of 0.03 gives 0.0003 + 0.0198 = 0.0201, so a single slow frame
    // hardly changes the cloth's step.
    m_SmoothedClothDeltaTime = m_SmoothedClothDeltaTime == 0.0f ? delta : delta * 0.01f + m_SmoothedClothDeltaTime * 0.99f;
    if (gClothingScenes.empty())
        return;
    PROFILER_AUTO(gPhysicsSkinnedClothProfile, nullptr);
    // Runs before the scenes are simulated and collects the renderers whose results
    // FinishUpdatingSkinnedClothes uploads.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &m_SkinnedClothRenderers);
    JobScheduler* scheduler = GetJobScheduler();
    m_ClothJobGroup = scheduler != nullptr ? scheduler->BeginGroup((int)gClothingScenes.size()) : -1;
    for (size_t i = 0; i < gClothingScenes.size(); ++i)
    {
        // A reference to the slot, so that releasing an empty scene also clears the slot for
        // GetClothingScene to fill again.
        NxScene*& scene = gClothingScenes[i];
        if (scene == nullptr)
            continue;
        if (scene->getNbCloths() == 0)
        {
            ReleaseScene(scene);
            continue;
        }
        // Each job has a scene to itself, so the jobs do not share kit objects. Without a
        // scheduler the scene is simulated right here.
        if (scheduler != nullptr)
            scheduler->SubmitJob(m_ClothJobGroup, &PhysicsManager::SimulateClothingScene, scene, nullptr);
        else
            SimulateClothingScene(scene);
    }
}

void PhysicsManager::FinishUpdatingSkinnedClothes()
{
    PROFILER_AUTO(gPhysicsSkinnedClothProfile, nullptr);
    // -1 means that no group was started: there was no scheduler or no pool. The wait must come
    // before the upload, as the jobs are what reads back the buffers that the renderers need.
    if (m_ClothJobGroup != -1)
    {
        if (JobScheduler* scheduler = GetJobScheduler())
            scheduler->WaitForGroup(m_ClothJobGroup);
        m_ClothJobGroup = -1;
    }
    SkinnedMeshRenderer::UploadSkinnedClothes(m_SkinnedClothRenderers);
    m_SkinnedClothRenderers.clear_dealloc();
}

// Runs on a job thread when there is a scheduler. It reads the manager's gravity and smoothed
// time, which must not change until FinishUpdatingSkinnedClothes has waited.
void* PhysicsManager::SimulateClothingScene(void* userData)
{
    NxScene& scene = *static_cast<NxScene*>(userData);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const float ratio = manager != nullptr ? manager->GetClothTimeRatio() : 1.0f;
    const float step = manager != nullptr ? manager->GetSmoothedClothDeltaTime() : 0.0f;
    // Gravity is scaled by the fixed step over the smoothed frame time: with 0.02 and 0.01 the
    // ratio is 2, and -9.81 becomes -19.62. Each pool scene has its own gravity, so this does not
    // touch the main scene.
    scene.setGravity((manager != nullptr ? manager->GetGravity() : kDefaultGravity) * ratio);
    for (NxU32 i = 0; i < scene.getNbCloths(); ++i)
    {
        NxCloth& cloth = *scene.getCloths()[i];
        cloth.setExternalAcceleration(cloth.getExternalAcceleration() * ratio);
    }
    scene.simulate(step);
    scene.flushStream();
    scene.fetchResults(NX_RIGID_BODY_FINISHED, true);
    // The cast relies on the pool scenes holding only cloths of SkinnedCloth owners. Reading back
    // comes after fetchResults, when the new positions are there.
    for (NxU32 i = 0; i < scene.getNbCloths(); ++i)
        if (Cloth* owner = static_cast<Cloth*>(scene.getCloths()[i]->userData))
            static_cast<SkinnedCloth*>(owner)->ReadBackSkinnedBuffers();
    return nullptr;
}

// Spreads the cloths: a null slot is filled and its empty scene returned at once, so each cloth
// gets a scene of its own until the pool is used up. After that the scene with the fewest
// particles is chosen, which keeps the jobs about equally long.
NxScene* PhysicsManager::GetClothingScene()
{
    if (gSDK == nullptr || gClothingScenes.empty())
        return nullptr;
    size_t best = 0;
    int smallest = INT32_MAX;
    for (size_t i = 0; i < gClothingScenes.size(); ++i)
    {
        NxScene*& scene = gClothingScenes[i];
        if (scene == nullptr)
        {
            scene = gSDK->createScene(DefaultSceneDesc());
            if (scene == nullptr)
                continue;
            scene->setGravity(kDefaultGravity);
            SetStandardTiming(*scene);
        }
        if (scene->getNbCloths() == 0)
            return scene;
        int particles = 0;
        for (NxU32 c = 0; c < scene->getNbCloths(); ++c)
            particles += (int)scene->getCloths()[c]->getNumberOfParticles();
        // With 300, 120 and 200 particles, best ends at index 1. Equal counts keep the earlier
        // scene, because the comparison is strict.
        if (particles < smallest)
            best = i;
        if (particles == 0)
            break;
        smallest = std::min(smallest, particles);
    }
    return gClothingScenes[best];
}

float PhysicsManager::GetClothTimeRatio() const
{
    // No frame time yet: the cloth's accelerations are taken as they are.
    if (!(m_SmoothedClothDeltaTime > 0.0f))
        return 1.0f;
    // Above 1 when frames are shorter than the fixed step and below 1 when they are longer. The
    // test above is written so that a NaN time also ends in 1 and never reaches this division.
    return FixedDeltaTime() / m_SmoothedClothDeltaTime;
}

IMPLEMENT_CLASS(PhysicsManager)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

IMPLEMENT_REGISTER_CLASS(PhysicsManager, &PhysicsManager::InitializeClass, nullptr, &PhysicsManager::CleanupClass)
