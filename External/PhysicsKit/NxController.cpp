// Character controllers: the collide-and-slide of a move in its up, side and down passes, the
// per-shape reports, the kinematic actor that stands for the capsule in the scene, and the
// manager that makes and releases controllers.
#include "External/PhysicsKit/NxController.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxShape.h"
#include "External/PhysicsKit/NxUserAllocator.h"

namespace
{
// A controller stops this far short of what it touches, so that its next sweep starts clear of
// it (the library counts a millimetre as touching).
const float kContactOffset = 0.01f;
// The slides of one pass before it gives up the rest of its motion.
const int kMaxSlides = 8;
const float kSmallestMotion = 1e-6f;

NxVec3 ToVec3(const NxExtendedVec3& v)
{
    return NxVec3((float)v.x, (float)v.y, (float)v.z);
}

bool IsFiniteExtended(const NxExtendedVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The ground a downward sweep landed on: the surface itself, not the blend of normals at a box's
// edge or corner, where it is the most level of the faces there (a step's top, not its front).
NxVec3 GroundNormal(const NxShape& shape, const NxVec3& point, const NxVec3& touchNormal)
{
    if (shape.getType() != NX_SHAPE_BOX)
        return touchNormal;
    const btTransform pose = ToBullet(shape.getGlobalPose());
    const btVector3 local = pose.invXform(ToBullet(point));
    const NxVec3& halfSize = shape.getDimensions();
    const float kOnFace = 1e-2f;
    bool found = false;
    btVector3 ground(0.0f, 0.0f, 0.0f);
    for (int axis = 0; axis < 3; ++axis)
    {
        if (std::fabs(local[axis]) < halfSize[axis] - kOnFace)
            continue;
        btVector3 face(0.0f, 0.0f, 0.0f);
        face[axis] = local[axis] > 0.0f ? 1.0f : -1.0f;
        face = pose.getBasis() * face;
        if (!found || face.y() > ground.y())
            ground = face;
        found = true;
    }
    return found ? FromBullet(ground) : touchNormal;
}

// The nearest hit that the motion runs into (a surface it only grazes does not stop it), and
// whether another controller stands in the way by its interaction flag.
class BlockingHit : public NxUserEntityReport<NxSweepQueryHit>
{
public:
    BlockingHit(const NxControllerManager& manager, const NxVec3& direction) : m_Manager(manager), m_Direction(direction) {}

    bool onEvent(NxU32, NxSweepQueryHit* hit) override
    {
        if (Dot(hit->normal, m_Direction) > -1e-4f)
            return true;
        if (const NxController* other = m_Manager.findControllerOfActor(hit->hitShape->getActor()))
            if (other->getInteraction() == NXIF_INTERACTION_EXCLUDE)
                return true;
        if (!found || hit->t < nearest.t)
            nearest = *hit;
        found = true;
        return true;
    }

    bool found = false;
    NxSweepQueryHit nearest;

private:
    const NxControllerManager& m_Manager;
    NxVec3 m_Direction;
};
}

bool NxCapsuleControllerDesc::isValid() const
{
    return IsFiniteExtended(position) && upDirection == NX_Y && IsFiniteValue(slopeLimit) && slopeLimit >= 0.0f && slopeLimit <= 1.0f && IsFiniteValue(skinWidth)
        && skinWidth >= 0.0f && IsFiniteValue(stepOffset) && stepOffset >= 0.0f && IsFiniteValue(radius) && radius > 0.0f && IsFiniteValue(height) && height >= 0.0f;
}

NxController::NxController(NxControllerManager& manager, NxScene& scene, NxActor& actor, const NxCapsuleControllerDesc& desc)
    : userData(desc.userData)
    , m_Manager(manager)
    , m_Scene(scene)
    , m_Actor(&actor)
    , m_Position(desc.position)
    , m_Radius(desc.radius)
    , m_Height(desc.height)
    , m_SkinWidth(desc.skinWidth)
    , m_StepOffset(desc.stepOffset)
    , m_SlopeLimit(desc.slopeLimit)
    , m_Callback(desc.callback)
    , m_Interaction(desc.interactionFlag)
    , m_ReportedCount(0)
{
}

void NxController::placeActor()
{
    // Where queries and the next step find the capsule: there at once, and not moving.
    const NxVec3 position = ToVec3(m_Position);
    m_Actor->setGlobalPosition(position);
    m_Actor->moveGlobalPosition(position);
}

bool NxController::setPosition(const NxExtendedVec3& position)
{
    if (!IsFiniteExtended(position))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxController::setPosition: the position must be finite");
        return false;
    }
    m_Position = position;
    placeActor();
    return true;
}

void NxController::setStepOffset(float offset)
{
    if (!IsFiniteValue(offset) || offset < 0.0f)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxController::setStepOffset: the step offset must be finite and not negative");
        return;
    }
    m_StepOffset = offset;
}

void NxController::setCollision(bool enabled)
{
    if (enabled)
        m_Actor->clearActorFlag(NX_AF_DISABLE_COLLISION);
    else
        m_Actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
}

void NxController::report(const NxShape& shape, const NxVec3& point, const NxVec3& normal, const NxVec3& direction, float length)
{
    if (m_Callback == nullptr)
        return;
    for (NxU32 i = 0; i < m_ReportedCount; ++i)
        if (m_Reported[i] == &shape)
            return;
    if (m_ReportedCount < (NxU32)kReportedShapes)
        m_Reported[m_ReportedCount++] = &shape;
    if (NxController* other = m_Manager.findControllerOfActor(shape.getActor()))
    {
        const NxControllersHit hit { this, other };
        m_Callback->onControllerHit(hit);
        return;
    }
    NxControllerShapeHit hit;
    hit.controller = this;
    hit.shape = const_cast<NxShape*>(&shape);
    hit.worldPos = NxExtendedVec3(point.x, point.y, point.z);
    hit.worldNormal = normal;
    hit.id = 0;
    hit.dir = direction;
    hit.length = length;
    m_Callback->onShapeHit(hit);
}

float NxController::sweep(const NxVec3& motion, NxU32 activeGroups, float minDistance, bool slide, NxU32 flag, NxU32& collisionFlags, NxVec3* groundNormal)
{
    // The capsule grown by the skin, so that the capsule itself keeps the skin width away.
    btCapsuleShape capsule(m_Radius + m_SkinWidth, m_Height);
    const NxScene::SweepTarget target { NX_ALL_SHAPES, activeGroups, m_Actor, true };
    NxVec3 remaining = motion;
    float moved = 0.0f;
    for (int slides = 0; slides < kMaxSlides; ++slides)
    {
        const float length = Magnitude(remaining);
        if (length <= kSmallestMotion || length < minDistance)
            break;
        const NxVec3 direction = remaining / length;
        // Swept a contact offset further than it moves: what lies within the offset after the
        // motion is touched too.
        const float reach = length + kContactOffset;
        BlockingHit blocking(m_Manager, direction);
        m_Scene.sweepVolume(capsule, btTransform(btQuaternion::getIdentity(), ToBullet(ToVec3(m_Position))), direction * reach, target, blocking);
        if (!blocking.found)
        {
            m_Position = NxExtendedVec3(m_Position.x + remaining.x, m_Position.y + remaining.y, m_Position.z + remaining.z);
            moved += length;
            break;
        }
        const NxSweepQueryHit& hit = blocking.nearest;
        const float travel = std::clamp(hit.t * reach - kContactOffset, 0.0f, length);
        m_Position = NxExtendedVec3(m_Position.x + direction.x * travel, m_Position.y + direction.y * travel, m_Position.z + direction.z * travel);
        moved += travel;
        collisionFlags |= flag;
        if (groundNormal != nullptr)
            *groundNormal = GroundNormal(*hit.hitShape, hit.point, hit.normal);
        report(*hit.hitShape, hit.point, hit.normal, direction, length);
        if (!slide)
            break;
        // Slides along what it met; a slope too steep to walk is a wall, so that sliding along
        // it never climbs it.
        NxVec3 normal = hit.normal;
        if (m_SlopeLimit > 0.0f && normal.y > 0.0f && normal.y < m_SlopeLimit)
        {
            normal.y = 0.0f;
            const float across = Magnitude(normal);
            if (across < 1e-6f)
                break;
            normal = normal / across;
        }
        remaining = direction * (length - travel);
        remaining = remaining - normal * Dot(remaining, normal);
    }
    return moved;
}

void NxController::move(const NxVec3& displacement, NxU32 activeGroups, float minDistance, NxU32& collisionFlags, float, const NxGroupsMask*)
{
    collisionFlags = 0;
    m_ReportedCount = 0;
    if (!IsFiniteValue(displacement) || !IsFiniteValue(minDistance))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxController::move: the displacement must be finite");
        return;
    }
    const NxVec3 side(displacement.x, 0.0f, displacement.z);
    const float vertical = displacement.y;
    const bool sideways = Magnitude(side) > kSmallestMotion;
    const NxExtendedVec3 start = m_Position;
    // Moving sideways, the controller first rises by the step offset and comes down again after.
    float stepUp = sideways ? m_StepOffset : 0.0f;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        NxU32 flags = 0;
        const float up = std::max(vertical, 0.0f) + stepUp;
        if (up > 0.0f)
        {
            const float climbed = sweep(NxVec3(0.0f, up, 0.0f), activeGroups, minDistance, false, NXCC_COLLISION_UP, flags, nullptr);
            // Under a ceiling: the way down undoes no more than the way up did.
            if ((flags & NXCC_COLLISION_UP) != 0)
                stepUp = std::min(stepUp, climbed);
        }
        if (sideways)
            sweep(side, activeGroups, minDistance, true, NXCC_COLLISION_SIDES, flags, nullptr);
        const float down = std::max(-vertical, 0.0f) + stepUp;
        NxVec3 ground(0.0f, 1.0f, 0.0f);
        if (down > 0.0f)
            sweep(NxVec3(0.0f, -down, 0.0f), activeGroups, minDistance, false, NXCC_COLLISION_DOWN, flags, &ground);
        collisionFlags = flags;
        // A step that led onto ground too steep to stand on: the move again, without stepping.
        const bool steepLanding = (flags & NXCC_COLLISION_DOWN) != 0 && m_SlopeLimit > 0.0f && ground.y < m_SlopeLimit;
        if (attempt > 0 || stepUp <= 0.0f || !steepLanding)
            break;
        m_Position = start;
        stepUp = 0.0f;
    }
    placeActor();
}

bool NxCapsuleController::setRadius(float radius)
{
    if (!IsFiniteValue(radius) || radius <= 0.0f)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCapsuleController::setRadius: the radius must be finite and above 0");
        return false;
    }
    m_Radius = radius;
    if (m_Actor->getNbShapes() != 0)
        m_Actor->getShapes()[0]->setRadius(radius);
    return true;
}

bool NxCapsuleController::setHeight(float height)
{
    if (!IsFiniteValue(height) || height < 0.0f)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCapsuleController::setHeight: the height must be finite and not negative");
        return false;
    }
    m_Height = height;
    if (m_Actor->getNbShapes() != 0)
        m_Actor->getShapes()[0]->setHeight(height);
    return true;
}

NxControllerManager::~NxControllerManager()
{
    purgeControllers();
}

NxController* NxControllerManager::createController(NxScene* scene, const NxCapsuleControllerDesc& desc)
{
    if (scene == nullptr || !desc.isValid())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxControllerManager::createController: the controller descriptor is not valid");
        return nullptr;
    }
    // A kinematic body with the capsule: bodies collide with it, it is moved only by the controller.
    NxCapsuleShapeDesc capsule;
    capsule.radius = desc.radius;
    capsule.height = desc.height;
    NxBodyDesc body;
    body.mass = 1.0f;
    body.massSpaceInertia = NxVec3(1.0f, 1.0f, 1.0f);
    body.flags = NX_BF_KINEMATIC | NX_BF_DISABLE_GRAVITY;
    NxActorDesc actorDesc;
    actorDesc.shapes.push_back(&capsule);
    actorDesc.body = &body;
    actorDesc.globalPose.t = ToVec3(desc.position);
    NxActor* actor = scene->createActor(actorDesc);
    if (actor == nullptr)
        return nullptr;
    void* memory = m_Allocator.malloc(sizeof(NxCapsuleController));
    if (memory == nullptr)
    {
        scene->releaseActor(*actor);
        return nullptr;
    }
    NxCapsuleController* controller = new (memory) NxCapsuleController(*this, *scene, *actor, desc);
    m_Controllers.push_back(controller);
    return controller;
}

void NxControllerManager::releaseController(NxController& controller)
{
    NxKitArray<NxController*>::iterator found = std::find(m_Controllers.begin(), m_Controllers.end(), &controller);
    if (found == m_Controllers.end())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxControllerManager::releaseController: the controller is not one of this manager's");
        return;
    }
    m_Controllers.erase(found);
    controller.getScene().releaseActor(*controller.getActor());
    controller.~NxController();
    m_Allocator.free(&controller);
}

NxController* NxControllerManager::findControllerOfActor(const NxActor& actor) const
{
    for (NxController* controller : m_Controllers)
        if (controller->getActor() == &actor)
            return controller;
    return nullptr;
}

void NxControllerManager::purgeControllers()
{
    while (!m_Controllers.empty())
        releaseController(*m_Controllers.back());
}

NxControllerManager* NxCreateControllerManager(NxUserAllocator* allocator)
{
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->malloc(sizeof(NxControllerManager));
    return memory != nullptr ? new (memory) NxControllerManager(*allocator) : nullptr;
}

void NxReleaseControllerManager(NxControllerManager* manager)
{
    if (manager == nullptr)
        return;
    NxUserAllocator& allocator = manager->m_Allocator;
    manager->~NxControllerManager();
    allocator.free(manager);
}
