// PhysicsManager: the global manager of 3D physics (class ID 55, manager slot 9). Its class owns
// the process's physics kit objects (the SDK, the main scene where active bodies simulate, the
// inactive scene that parks the actors of inactive game objects, the pool of cloth scenes); the
// manager stores the project's physics settings, the layer collision matrix, and runs the fixed
// step, the pose write-back and the interpolation of rigid bodies from the player loop.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Threads/SequencedValue.h"
#include "Runtime/Utilities/LinkedList.h"

class NxPhysicsSDK;
class NxScene;
class NxActor;
class NxUserTriggerReport;
class NxUserContactReport;
class NxUserNotify;
class Collider;
class PhysicMaterial;
class Ray;
class Rigidbody;
class MessageHandler;
class SkinnedMeshRenderer;
class Transform;
namespace Korva
{
class GameObject;
}
struct PhysicsStats;

// A rigid body between fixed steps: its pose before the last step, and whether it is left alone
// until the next step (it was just made or teleported).
struct RigidbodyInterpolationInfo
{
    explicit RigidbodyInterpolationInfo(Rigidbody* owner) : node(this), position(0.0f, 0.0f, 0.0f), rotation(Quaternionf::identity), body(owner), disabled(1) {}

    ListNode<RigidbodyInterpolationInfo> node;
    Vector3f position;
    Quaternionf rotation;
    Rigidbody* body;
    int32_t disabled;
};

class PhysicsManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(PhysicsManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef List<RigidbodyInterpolationInfo> InterpolatedBodies;
    typedef List<Rigidbody> SortedBodies;

    // What the kit reported during a step, kept until the dispatch at the end of the same call.
    struct RecordedTrigger
    {
        // NX_TRIGGER_ON_ENTER (1), NX_TRIGGER_ON_LEAVE (2) or NX_TRIGGER_ON_STAY (4).
        int32_t status;
        Collider* trigger;
        Collider* other;
    };
    struct RecordedJointBreak
    {
        float breakForce;
        // The Joint component that owned the kit joint, 0 for none.
        int32_t jointInstanceID;
    };
    typedef dynamic_array<RecordedTrigger> RecordedTriggers;
    typedef dynamic_array<Collision> RecordedContacts;
    typedef dynamic_array<ContactPoint> RecordedContactPoints;
    typedef dynamic_array<RecordedJointBreak> RecordedJointBreaks;
    typedef dynamic_array<RaycastHit> RaycastHits;
    typedef dynamic_array<Collider*> OverlapColliders;
    enum { kMaxSortedBodyDepth = 64, kLayerCount = 32, kDefaultSolverIterationCount = 6 };
    // The most hits a sweep for all hits gathers.
    enum { kMaxSweepHits = 128 };

    PhysicsManager(MemLabelId label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // Makes what is absent (SDK, scenes, services), fills the player-loop slots and registers
    // the scene re-creation after level unloads; running it again adds nothing.
    static void InitializeClass();
    static void CleanupClass();

    // Settings. Those that live in the kit do nothing, and read their defaults, without an SDK.
    // Gravity may be read on any thread (particles on job workers) while the main thread sets it.
    Vector3f GetGravity() const { return m_PublishedGravity.Load(); }
    void SetGravity(const Vector3f& gravity);
    float GetBounceThreshold() const;
    void SetBounceThreshold(float threshold);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float velocity);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float velocity);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float velocity);
    float GetMinPenetrationForPenalty() const;
    void SetMinPenetrationForPenalty(float penetration);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    void SetSolverIterationCount(int count);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool hit) { m_RaycastsHitTriggers = hit; }
    void WakeUpScene();

    // Layers 0..31; the matrix keeps both bits of a pair.
    void IgnoreCollision(int layer1, int layer2, bool ignore);
    // The two colliders' shapes stop (or start again) touching each other; both need a shape.
    void IgnoreCollision(Collider& collider1, Collider& collider2, bool ignore);
    bool GetIgnoreCollision(int layer1, int layer2) const;
    uint32_t GetLayerCollisionMask(int layer) const;
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    void GetPerformanceStats(PhysicsStats& stats) const;
    // Turns the colliders' transform-change handling off while the physics writes poses.
    void SetTransformMessageEnabled(bool enabled);
    bool IsTransformMessageEnabled() const { return m_TransformMessageEnabled; }
    void SetupDefaultMaterial();
    // The resolved default material, null when the project names none.
    PhysicMaterial* GetDefaultMaterialPtr() const { return m_CachedDefaultMaterial; }
    // After a level unload: a new main scene when the old one holds nothing.
    void RecreateScene();

    // The report callbacks on the main scene, bound to this manager's record lists.
    void CreateReports();
    void CleanupReports();
    // Sends the recorded triggers, contacts and joint breaks to their game objects and empties
    // the lists; objects destroyed by the handlers go only after the whole dispatch.
    void ProcessRecordedReports();
    RecordedTriggers& GetRecordedTriggers() { return m_RecordedTriggers; }
    RecordedContacts& GetRecordedContacts() { return m_RecordedContacts; }
    RecordedContactPoints& GetRecordedContactPoints() { return m_RecordedContactPoints; }
    RecordedJointBreaks& GetRecordedJointBreaks() { return m_RecordedJointBreaks; }

    // Scene queries on the main scene; a layer mask selects layer n with bit n, and nothing is
    // hit without a main scene. A hit record is left alone when nothing is hit. Rays go to the
    // kit as given, an infinite distance as the largest float; sweeps move along the direction
    // normalised (a zero one hits nothing), an infinite distance as 1000000. Each list-answering
    // query fills a list of its own, which its next call overwrites.
    bool Raycast(const Ray& ray, float distance, RaycastHit& hit, int layerMask);
    bool RaycastTest(const Ray& ray, float distance, int layerMask);
    const RaycastHits& RaycastAll(const Ray& ray, float distance, int layerMask);
    bool CapsuleCast(const Vector3f& start, const Vector3f& end, float radius, const Vector3f& direction, float distance, RaycastHit& hit, int layerMask);
    const RaycastHits& CapsuleCastAll(const Vector3f& start, const Vector3f& end, float radius, const Vector3f& direction, float distance, int layerMask);
    bool CapsuleTest(const Vector3f& start, const Vector3f& end, float radius, int layerMask);
    bool SphereTest(const Vector3f& centre, float radius, int layerMask);
    // Every collider whose shape overlaps the sphere, once per overlapping shape.
    const OverlapColliders& OverlapSphere(const Vector3f& centre, float radius, int layerMask);

    // The player loop's slots.
    void FixedUpdate();
    void Update();
    void RefreshWhenPaused();
    void SkinnedClothUpdate();
    // The two halves of the cloth update: the clothing scenes' jobs, and the wait for them with
    // the upload of the renderers' simulated vertices.
    void UpdateSkinnedClothes();
    void FinishUpdatingSkinnedClothes();
    // A job: one clothing scene stepped by the smoothed frame time, its cloths read back.
    static void* SimulateClothingScene(void* scene);
    // The least-loaded clothing scene, made on demand; null without an SDK.
    static NxScene* GetClothingScene();
    void ResetInterpolatedTransformPosition();
    // Cloth scenes step once per rendered frame by the smoothed frame time; their gravity and
    // accelerations are scaled by the fixed step over that time.
    float GetSmoothedClothDeltaTime() const { return m_SmoothedClothDeltaTime; }
    float GetClothTimeRatio() const;

    // Bodies written back parent first, by the depth of their Transform (deeper ones share the
    // last list).
    void AddBody(int depth, ListNode<Rigidbody>& node);
    const SortedBodies& GetSortedBodies(int depth) const { return m_SortedBodies[depth]; }
    // Called for every change of any manager's depth lists (main thread): the write-back's copy
    // of their order is made again after one.
    static void SortedBodiesChanged() { ++s_SortedBodiesVersion; }
    InterpolatedBodies& GetInterpolatedBodies() { return m_InterpolatedBodies; }

    // The cloth scene pool's size on a machine with that many processors.
    static int CalculateClothingScenePoolSize(int processorCount);
    static size_t GetClothingScenePoolSize();
    // A dynamic actor of mass 1 in the inactive scene, made on first use.
    static NxActor* GetNULLActor();
    // The actor group for a game object's supported messages: 2 when a script handles
    // "OnCollisionStay", else 1 when one handles "OnCollisionEnter" or "OnCollisionExit", else 0.
    static int GetContactReportGroup(int supportedMessages);

private:
    // The stored matrix as 32 entries: extra ones cut, missing ones colliding with every layer.
    void ResizeLayerCollisionMatrix();
    void ApplyLayerCollisionMatrix();
    // Stored settings that are not finite: the gravity's default, the kit's own value for the
    // others; each with its line.
    void CheckStoredSettings(float& bounceThreshold, float& sleepVelocity, float& sleepAngularVelocity, float& maxAngularVelocity, float& minPenetrationForPenalty);
    void GatherColliderClasses();
    // The bodies of the depth lists side by side in the lists' order: thousands of bodies are
    // read from the array, not by following each list link into the next body.
    void GatherWriteBackOrder();
    void WriteBackPose(Rigidbody& body, const MessageHandler* handler);

    // The stored gravity (main thread) and the copy every thread reads.
    Vector3f m_Gravity;
    SequencedValue<Vector3f> m_PublishedGravity;
    bool m_RaycastsHitTriggers;
    bool m_TransformMessageEnabled;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_CachedDefaultMaterial;
    int32_t m_SolverIterationCount;
    dynamic_array<int> m_ColliderClassIDs;
    InterpolatedBodies m_InterpolatedBodies;
    float m_SmoothedClothDeltaTime;
    int m_ClothJobGroup;
    dynamic_array<SkinnedMeshRenderer*> m_SkinnedClothRenderers;
    SortedBodies m_SortedBodies[kMaxSortedBodyDepth];
    // A body of the write-back and the objects its write reads, which are fetched ahead of it.
    struct WriteBackEntry
    {
        Rigidbody* body;
        NxActor* actor;
        Transform* transform;
        Korva::GameObject* gameObject;
    };
    dynamic_array<WriteBackEntry> m_WriteBackOrder;
    uint32_t m_WriteBackVersion;
    // Counts the write-backs; each body keeps the one it was last written in.
    uint32_t m_WriteBackPass;
    bool m_WriteBackOrderKnown;
    static uint32_t s_SortedBodiesVersion;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    RecordedTriggers m_RecordedTriggers;
    RecordedContacts m_RecordedContacts;
    // The points of every recorded contact, each record naming its range.
    RecordedContactPoints m_RecordedContactPoints;
    RecordedJointBreaks m_RecordedJointBreaks;
    RaycastHits m_RaycastAllHits;
    RaycastHits m_CapsuleCastAllHits;
    OverlapColliders m_OverlapColliders;
    // This manager's report callbacks, installed on the main scene by CreateReports.
    NxUserTriggerReport* m_TriggerReport;
    NxUserContactReport* m_ContactReport;
    NxUserNotify* m_UserNotify;
};

PhysicsManager& GetPhysicsManager();
PhysicsManager* GetPhysicsManagerPtr();
// The manager's gravity; without a manager the default (0, -9.81, 0).
Vector3f GetCurrentGravity();

// The process's kit objects; null while physics could not start (or before it did).
NxPhysicsSDK* GetDynamicsSDK();
NxScene* GetDynamicsScene();
NxScene* GetInactiveDynamicsScene();
// Makes the inactive scene once and a new main scene.
void CreateDynamicsScene();

// The motion of a sweep along a direction: the unit direction times the distance (1000000 for
// an infinite one); false for a zero or unusable direction or a distance not above 0.
bool SweepMotion(const Vector3f& direction, float distance, Vector3f& motion, float& sweepDistance);

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    // These live in the kit: read from it to be written, handed to it when read.
    float bounceThreshold = GetBounceThreshold();
    float sleepVelocity = GetSleepVelocity();
    float sleepAngularVelocity = GetSleepAngularVelocity();
    float maxAngularVelocity = GetMaxAngularVelocity();
    float minPenetrationForPenalty = GetMinPenetrationForPenalty();
    int32_t solverIterationCount = m_SolverIterationCount;
    transfer.Transfer(bounceThreshold, "m_BounceThreshold");
    transfer.Transfer(sleepVelocity, "m_SleepVelocity");
    transfer.Transfer(sleepAngularVelocity, "m_SleepAngularVelocity");
    transfer.Transfer(maxAngularVelocity, "m_MaxAngularVelocity");
    transfer.Transfer(minPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(solverIterationCount, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    if (transfer.IsReading())
    {
        CheckStoredSettings(bounceThreshold, sleepVelocity, sleepAngularVelocity, maxAngularVelocity, minPenetrationForPenalty);
        SetBounceThreshold(bounceThreshold);
        SetSleepVelocity(sleepVelocity);
        SetSleepAngularVelocity(sleepAngularVelocity);
        SetMaxAngularVelocity(maxAngularVelocity);
        SetMinPenetrationForPenalty(minPenetrationForPenalty);
        SetSolverIterationCount(solverIterationCount);
        ResizeLayerCollisionMatrix();
        m_PublishedGravity.Store(m_Gravity);
    }
}
