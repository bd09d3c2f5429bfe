// The physics kit's character controllers: upright capsules that never simulate and move only
// when told to, by collide-and-slide sweeps through their scene in an up pass (the step
// offset), a side pass that slides along walls and treats slopes steeper than the limit as
// walls, and a down pass back to the ground. Each controller carries a kinematic actor with its
// capsule, so that bodies collide with it and queries find it. The manager makes and releases
// them.
#pragma once

#include "External/PhysicsKit/NxFoundation.h"
#include "External/PhysicsKit/NxKitAllocator.h"

class NxActor;
class NxController;
class NxControllerManager;
class NxScene;
class NxShape;
class NxUserAllocator;
struct NxGroupsMask;

// Positions of controllers are kept in double precision.
struct NxExtendedVec3
{
    NxExtendedVec3() : x(0.0), y(0.0), z(0.0) {}
    NxExtendedVec3(double valueX, double valueY, double valueZ) : x(valueX), y(valueY), z(valueZ) {}

    double x;
    double y;
    double z;
};

enum NxHeightFieldAxis
{
    NX_X = 0,
    NX_Y = 1,
    NX_Z = 2
};

// Whether another controller blocks this one: always, never, or when its group is active.
enum NxCCTInteractionFlag
{
    NXIF_INTERACTION_INCLUDE = 0,
    NXIF_INTERACTION_EXCLUDE = 1,
    NXIF_INTERACTION_USE_FILTER = 2
};

enum NxCapsuleClimbingMode
{
    CLIMB_EASY = 0,
    CLIMB_CONSTRAINED = 1
};

enum NxControllerFlag
{
    NXCC_COLLISION_SIDES = 1 << 0,
    NXCC_COLLISION_UP = 1 << 1,
    NXCC_COLLISION_DOWN = 1 << 2
};

enum NxControllerAction
{
    NX_ACTION_NONE = 0,
    NX_ACTION_PUSH = 1
};

// A shape the moving controller touched, reported once per shape and move.
struct NxControllerShapeHit
{
    NxController* controller;
    NxShape* shape;
    NxExtendedVec3 worldPos;
    NxVec3 worldNormal;
    NxU32 id;
    // The direction and length of the pass that touched it.
    NxVec3 dir;
    float length;
};

struct NxControllersHit
{
    NxController* controller;
    NxController* other;
};

class NxUserControllerHitReport
{
public:
    virtual NxControllerAction onShapeHit(const NxControllerShapeHit& hit) = 0;
    virtual NxControllerAction onControllerHit(const NxControllersHit& hit) = 0;
    virtual ~NxUserControllerHitReport() = default;
};

struct NxCapsuleControllerDesc
{
    // Finite values, radius above 0, height, skin width and step offset not below 0, the slope
    // limit (a cosine) between 0 and 1, Y up.
    bool isValid() const;

    NxExtendedVec3 position;
    NxHeightFieldAxis upDirection = NX_Y;
    // The cosine of the steepest walkable slope; 0 walks any slope.
    float slopeLimit = 0.707f;
    // Kept between the capsule and what it touches.
    float skinWidth = 0.1f;
    float stepOffset = 0.5f;
    NxUserControllerHitReport* callback = nullptr;
    NxCCTInteractionFlag interactionFlag = NXIF_INTERACTION_INCLUDE;
    void* userData = nullptr;
    float radius = 0.5f;
    // Between the centres of the two caps.
    float height = 1.0f;
    NxCapsuleClimbingMode climbingMode = CLIMB_EASY;
};

class NxController
{
public:
    NxController(NxControllerManager& manager, NxScene& scene, NxActor& actor, const NxCapsuleControllerDesc& desc);
    NxController(const NxController&) = delete;
    NxController& operator=(const NxController&) = delete;

    // Moves by the displacement against the shapes whose group is active, reporting each shape
    // touched to the callback during the move; collisionFlags receives the NXCC_ bits. A pass
    // shorter than the minimum distance is not made. Sharpness and groups masks are not used.
    void move(const NxVec3& displacement, NxU32 activeGroups, float minDistance, NxU32& collisionFlags, float sharpness = 1.0f,
        const NxGroupsMask* groupsMask = nullptr);
    // Teleports, without sweeping.
    bool setPosition(const NxExtendedVec3& position);
    const NxExtendedVec3& getPosition() const { return m_Position; }
    // The kit keeps no smoothing: the filtered and unfiltered positions are the position.
    const NxExtendedVec3& getFilteredPosition() const { return m_Position; }
    const NxExtendedVec3& getDebugPosition() const { return m_Position; }
    NxActor* getActor() const { return m_Actor; }
    NxScene& getScene() const { return m_Scene; }
    void setStepOffset(float offset);
    float getStepOffset() const { return m_StepOffset; }
    float getSlopeLimit() const { return m_SlopeLimit; }
    // Off: other actors pass through the controller's actor (the controller still collides).
    void setCollision(bool enabled);
    // The kit caches nothing of the scene.
    void reportSceneChanged() {}
    NxCCTInteractionFlag getInteraction() const { return m_Interaction; }

    void* userData = nullptr;

protected:
    // Sweeps the capsule (grown by the skin) from where it is by the motion, sliding along what
    // it meets when asked; adds the flag when something is touched. The distance moved.
    float sweep(const NxVec3& motion, NxU32 activeGroups, float minDistance, bool slide, NxU32 flag, NxU32& collisionFlags, NxVec3* groundNormal);
    void report(const NxShape& shape, const NxVec3& point, const NxVec3& normal, const NxVec3& direction, float length);
    void placeActor();

    NxControllerManager& m_Manager;
    NxScene& m_Scene;
    NxActor* m_Actor;
    NxExtendedVec3 m_Position;
    float m_Radius;
    float m_Height;
    float m_SkinWidth;
    float m_StepOffset;
    float m_SlopeLimit;
    NxUserControllerHitReport* m_Callback;
    NxCCTInteractionFlag m_Interaction;
    // The shapes reported during the current move.
    enum { kReportedShapes = 32 };
    const NxShape* m_Reported[kReportedShapes];
    NxU32 m_ReportedCount;
};

class NxCapsuleController : public NxController
{
public:
    NxCapsuleController(NxControllerManager& manager, NxScene& scene, NxActor& actor, const NxCapsuleControllerDesc& desc)
        : NxController(manager, scene, actor, desc)
    {
    }

    // Sizes above 0 (a height of 0 is a sphere); other values are reported and change nothing.
    bool setRadius(float radius);
    bool setHeight(float height);
    float getRadius() const { return m_Radius; }
    float getHeight() const { return m_Height; }
};

class NxControllerManager
{
public:
    explicit NxControllerManager(NxUserAllocator& allocator) : m_Allocator(allocator) {}
    ~NxControllerManager();
    NxControllerManager(const NxControllerManager&) = delete;
    NxControllerManager& operator=(const NxControllerManager&) = delete;

    // Null (reported) for a descriptor that is not valid.
    NxController* createController(NxScene* scene, const NxCapsuleControllerDesc& desc);
    void releaseController(NxController& controller);
    NxU32 getNbControllers() const { return (NxU32)m_Controllers.size(); }
    NxController* getController(NxU32 index) const { return index < m_Controllers.size() ? m_Controllers[index] : nullptr; }
    // The controller whose actor this is, if any.
    NxController* findControllerOfActor(const NxActor& actor) const;
    // Releases every controller.
    void purgeControllers();

private:
    friend void NxReleaseControllerManager(NxControllerManager* manager);

    NxUserAllocator& m_Allocator;
    NxKitArray<NxController*> m_Controllers;
};

// The manager's controllers and the manager itself take their memory from the allocator.
NxControllerManager* NxCreateControllerManager(NxUserAllocator* allocator);
void NxReleaseControllerManager(NxControllerManager* manager);
