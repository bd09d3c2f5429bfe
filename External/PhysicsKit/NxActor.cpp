// Actors over the library's rigid bodies. The body sits at the actor's centre of mass, so the
// actor's frame is the body's transform times the inverse of the centre-of-mass pose; the body's
// collision shape is a compound of the actor's shapes (an empty shape while it has none). Frozen
// axes are the body's linear and angular factors, gravity off is a zero gravity of the body's own,
// and kinematic bodies carry no mass for the solver and reach their move target in the next step.
#include "External/PhysicsKit/NxActor.h"

#include <algorithm>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxCCDSkeleton.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxWheelShape.h"

namespace
{
// Below this a mass would make the library's inverse mass infinite.
const float kMinimumMass = 1e-7f;

// Gives the actor mass.
bool IsSolid(const NxShape& shape)
{
    // A solid shape of no volume still joins the body's collision shape; it is only left out of
    // the mass, where shares are worked out by volume.
    return shape.isSolid() && shape.getVolume() > 0.0f;
}

// Compares exactly, without a tolerance. A pose that differs only by rounding counts as different,
// which costs the callers the longer path but never a wrong pose.
bool SamePose(const NxMat34& a, const NxMat34& b)
{
    for (int i = 0; i < 9; ++i)
        if (a.M[i] != b.M[i])
            return false;
    return a.t.x == b.t.x && a.t.y == b.t.y && a.t.z == b.t.z;
}

bool IsIdentity(const btTransform& transform)
{
    const float kTolerance = 1e-6f;
    // length2 is the squared length, so the tolerance is squared as well and no square root is
    // needed.
    if (transform.getOrigin().length2() > kTolerance * kTolerance)
        return false;
    const btMatrix3x3& basis = transform.getBasis();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (std::fabs(basis[row][column] - (row == column ? 1.0f : 0.0f)) > kTolerance)
                return false;
    return true;
}

// Zero and negative masses also come out as the minimum, so a dynamic actor always hands the
// library a mass above zero unless it is kinematic.
float ClampToUsableMass(float mass)
{
    return mass > kMinimumMass ? mass : kMinimumMass;
}
}

bool NxBodyDesc::isValid() const
{
    // A mass of zero passes here, as the actor's descriptor decides whether shapes can supply one.
    // The spin limit and the sleep velocities may be negative, which selects the SDK's defaults,
    // and a wake-up counter of zero or less starts the body asleep.
    return IsFiniteValue(massLocalPose) && IsFiniteValue(massSpaceInertia) && massSpaceInertia.x >= 0.0f && massSpaceInertia.y >= 0.0f
        && massSpaceInertia.z >= 0.0f && IsFiniteValue(mass) && mass >= 0.0f && IsFiniteValue(linearVelocity) && IsFiniteValue(angularVelocity)
        && IsFiniteValue(wakeUpCounter) && IsFiniteValue(linearDamping) && linearDamping >= 0.0f && IsFiniteValue(angularDamping)
        && angularDamping >= 0.0f && IsFiniteValue(maxAngularVelocity) && IsFiniteValue(sleepLinearVelocity) && IsFiniteValue(sleepAngularVelocity)
        && solverIterationCount >= 1;
}

bool NxActorDesc::isValid() const
{
    if (!IsFiniteValue(globalPose) || !IsFiniteValue(density))
        return false;
    for (const NxShapeDesc* shape : shapes)
    {
        if (shape == nullptr || !shape->isValid())
            return false;
        // Planes and height fields are only ever static.
        if (body != nullptr && (shape->type == NX_SHAPE_PLANE || shape->type == NX_SHAPE_HEIGHTFIELD))
            return false;
    }
    if (body == nullptr)
        return true;
    if (!body->isValid())
        return false;
    // A body needs a mass of its own or the means to derive one: mass 0 with density 2 and one
    // shape passes, mass 0 with density 2 and no shapes does not.
    return body->mass > 0.0f || (density > 0.0f && !shapes.empty());
}

// The descriptor must have passed isValid, as its shape pointers are used unchecked. The order of
// the steps matters: the shapes exist before the mass is derived from them, the mass is on the
// body before rebuildCollisionShape puts it in the world, and the pose follows once the body's
// offset is settled. Sleep comes last, because the steps before it may wake the body.
NxActor::NxActor(NxScene& scene, const NxActorDesc& desc, NxU32 creationIndex)
    : userData(desc.userData)
    , m_Scene(scene)
    , m_CreationIndex(creationIndex)
    , m_JoinedAtStep(0)
    , m_Body(nullptr)
    , m_Dynamic(desc.body != nullptr)
    , m_BodyAtActorFrame(SamePose(desc.body != nullptr ? desc.body->massLocalPose : NxMat34(), NxMat34()))
    , m_HasMoveTarget(false)
    , m_HasAccumulated(false)
    , m_BodyFlags(desc.body != nullptr ? desc.body->flags : 0)
    , m_MaxAngularVelocity(desc.body != nullptr ? desc.body->maxAngularVelocity : -1.0f)
    , m_SleepLinearVelocity(desc.body != nullptr ? desc.body->sleepLinearVelocity : -1.0f)
    , m_SleepAngularVelocity(desc.body != nullptr ? desc.body->sleepAngularVelocity : -1.0f)
    , m_SolverIterationCount(desc.body != nullptr ? desc.body->solverIterationCount : 4)
    , m_VelocityBeforeSolve(0.0f, 0.0f, 0.0f)
    , m_Group(desc.group)
    , m_BodyShapeIsCompound(false)
    , m_BodyShape(nullptr)
    , m_Compound(new btCompoundShape(true, (int)desc.shapes.size()))
    , m_EmptyShape(new btEmptyShape())
    , m_ActorFlags(desc.flags)
    , m_Mass(desc.body != nullptr ? desc.body->mass : 0.0f)
    , m_Inertia(desc.body != nullptr ? desc.body->massSpaceInertia : NxVec3(0.0f, 0.0f, 0.0f))
    , m_MassLocalPose(desc.body != nullptr ? desc.body->massLocalPose : NxMat34())
    , m_BodyOffset(m_MassLocalPose)
    , m_LinearDamping(desc.body != nullptr ? desc.body->linearDamping : 0.0f)
    , m_AngularDamping(desc.body != nullptr ? desc.body->angularDamping : 0.0f)
    , m_Force(0.0f, 0.0f, 0.0f)
    , m_Torque(0.0f, 0.0f, 0.0f)
    , m_Impulse(0.0f, 0.0f, 0.0f)
    , m_AngularImpulse(0.0f, 0.0f, 0.0f)
    , m_SmoothImpulse(0.0f, 0.0f, 0.0f)
    , m_SmoothAngularImpulse(0.0f, 0.0f, 0.0f)
{
    for (const NxShapeDesc* shapeDesc : desc.shapes)
        m_Shapes.push_back(makeShape(*shapeDesc));

    // The body starts without mass and with the empty shape. Both are placeholders until
    // applyMassProperties and rebuildCollisionShape have run.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, m_EmptyShape, btVector3(0.0f, 0.0f, 0.0f));
    // The kit's friction and bounciness come from the shapes' materials, per contact.
    info.m_friction = 0.5f;
    info.m_restitution = 0.0f;
    m_Body = m_Scene.getBodyPool().make<btRigidBody>(info);
    m_Body->setUserPointer(this);
    // The contact records key pairs by it without reading the actors.
    m_Body->setUserIndex((int)creationIndex);
    m_Body->setUserIndex2((int)m_Group);
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);

    if (m_Dynamic)
    {
        m_Mass = ClampToUsableMass(m_Mass);
        const bool inertiaGiven = m_Inertia.x > 0.0f || m_Inertia.y > 0.0f || m_Inertia.z > 0.0f;
        // Three cases. Without a mass, the mass, inertia and centre of mass all come from the
        // density. With a mass but no inertia, the mass is spread over the shapes by volume, or
        // the inertia is set to 1 on each axis if they have no volume. With both, the descriptor's
        // values and its massLocalPose are kept.
        if (desc.body->mass <= 0.0f)
            updateMassFromShapes(desc.density, 0.0f);
        else if (!inertiaGiven && !updateMassFromShapes(0.0f, desc.body->mass))
            m_Inertia = NxVec3(1.0f, 1.0f, 1.0f);
        m_Body->setDamping(m_LinearDamping, m_AngularDamping);
        m_Body->setLinearVelocity(ToBullet(desc.body->linearVelocity));
        m_Body->setAngularVelocity(ToBullet(desc.body->angularVelocity));
        // Before the body joins the world, which takes a body without mass for a static one.
        applyMassProperties();
    }
    rebuildCollisionShape();
    setBodyPose(desc.globalPose, true);
    applyBodyFlags();
    if (m_ActorFlags & NX_AF_DISABLE_RESPONSE)
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (m_Dynamic && (m_BodyFlags & NX_BF_KINEMATIC) == 0)
    {
        // putToSleep also clears the velocities set above, so a descriptor with a counter of zero
        // starts at rest whatever velocities it carries.
        if (desc.body->wakeUpCounter <= 0.0f)
            putToSleep();
        else
            wakeUp(desc.body->wakeUpCounter);
    }
}

NxActor::~NxActor()
{
    // The body leaves the world while its collision shape still exists, since the removal cleans
    // up its pairs. The compound and the empty shape are deleted after the body, which may point
    // at either of them until then.
    m_Scene.getWorld()->removeRigidBody(m_Body);
    // Each shape takes its trigger volume out of the world as it goes.
    for (NxShape* shape : m_Shapes)
        destroyShape(shape);
    m_Shapes.clear();
    m_Scene.getBodyPool().destroy(m_Body);
    delete m_Compound;
    delete m_EmptyShape;
}

NxShape* NxActor::makeShape(const NxShapeDesc& desc)
{
    // The type alone decides the downcast, so a descriptor of type NX_SHAPE_WHEEL has to be an
    // NxWheelShapeDesc. destroyShape must make the same choice as this method, or a shape would go
    // back to an allocator it did not come from.
    if (desc.type == NX_SHAPE_WHEEL)
        return NxKitNew<NxWheelShape>(*this, static_cast<const NxWheelShapeDesc&>(desc), NxCreateCollisionShape(desc, m_Scene.getSmallShapePool()), m_Scene.takeShapeIndex());
    return m_Scene.getShapePool().make<NxShape>(*this, desc, NxCreateCollisionShape(desc, m_Scene.getSmallShapePool()), m_Scene.takeShapeIndex());
}

void NxActor::destroyShape(NxShape* shape)
{
    // Wheels are made apart from the pool of plain shapes.
    if (shape->getType() == NX_SHAPE_WHEEL)
        NxKitDelete(shape);
    else
        m_Scene.getShapePool().destroy(shape);
}

// The new shape changes what the actor collides with but not its mass, inertia or centre of mass.
// A caller who wants those to follow calls updateMassFromShapes afterwards.
NxShape* NxActor::createShape(const NxShapeDesc& desc)
{
    if (!desc.isValid() || (m_Dynamic && (desc.type == NX_SHAPE_PLANE || desc.type == NX_SHAPE_HEIGHTFIELD)))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::createShape: the shape descriptor is not valid");
        return nullptr;
    }
    NxShape* shape = makeShape(desc);
    m_Shapes.push_back(shape);
    rebuildCollisionShape();
    return shape;
}

// A shape of another actor is reported and left alone. The mass stays as it was, even when the
// last solid shape goes and the body falls back to the empty shape.
void NxActor::releaseShape(NxShape& shape)
{
    NxKitArray<NxShape*>::iterator found = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    if (found == m_Shapes.end())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::releaseShape: the shape is not one of this actor's");
        return;
    }
    // The body, its compound and the world's contact caches let go of the library's shape before
    // it is freed with the kit's.
    m_Shapes.erase(found);
    rebuildCollisionShape();
    destroyShape(&shape);
    // What rested on the shape, and the actor that lost it, move again.
    m_Scene.wakeTouchingAtNextStep(*this);
    wakeUp();
}

// Brings the body in line with m_Shapes and m_MassLocalPose: picks the body's offset, gives each
// shape its pose relative to the body, chooses the collision shape (none, the only solid one, or
// the compound) and renews the world's knowledge of the body. Every change to the shapes or to the
// centre of mass has to end here. The actor's own pose stays the same throughout.
void NxActor::rebuildCollisionShape()
{
    btSoftRigidDynamicsWorld* world = m_Scene.getWorld();
    // A body that joined since the last step is being built (a body and its colliders made in
    // one frame): its pairs hold no contact algorithm for the old shape yet, so it stays in the
    // world and its pairs are looked at again. Leaving and joining again costs a pass over every
    // pair and body of the scene, once per shape of every object spawned into a big scene.
    const bool inWorld = m_Body->getBroadphaseHandle() != nullptr;
    const bool stays = inWorld && m_JoinedAtStep == m_Scene.getStepCount();
    if (inWorld && !stays)
        world->removeRigidBody(m_Body);
    // Read before m_BodyOffset changes, because getGlobalPose undoes the offset that the body was
    // placed with.
    const NxMat34 actorPose = getGlobalPose();

    const NxShape* onlySolid = nullptr;
    int solids = 0;
    for (const NxShape* shape : m_Shapes)
    {
        if (!shape->isSolid())
            continue;
        onlySolid = shape;
        ++solids;
    }
    // A static body is free to sit anywhere, so with one solid shape it sits at that shape: a box
    // at (0, 1, 0) makes the offset (0, 1, 0), its relative pose becomes the identity and no
    // compound is needed. A dynamic body must stay at the centre of mass and gets the same
    // shortcut only if its shape is there too.
    const NxMat34 offset = m_Dynamic ? m_MassLocalPose : (solids == 1 ? onlySolid->getLocalPose() : NxMat34());

    // The compound is refilled from scratch, since a new offset changes the relative pose of every
    // child. Removing a child only detaches it; the shapes stay with their NxShape.
    while (m_Compound->getNumChildShapes() > 0)
        m_Compound->removeChildShapeByIndex(m_Compound->getNumChildShapes() - 1);
    // Takes poses from the actor's frame to the body's: with an offset of (0, 1, 0), a shape at
    // (0, 3, 0) lands at (0, 2, 0).
    const btTransform offsetInverse = ToBullet(offset).inverse();
    // One shape where the body sits needs no compound around it: the library's collision of two
    // plain shapes is much cheaper than that of two compounds. Its compound stays empty, so that
    // making thousands of such actors makes no compound children between their bodies.
    bool onlyShapeAtBody = false;
    // Shapes that are not solid get their relative pose too, although they never enter the
    // compound.
    for (NxShape* shape : m_Shapes)
    {
        const btTransform relative = offsetInverse * ToBullet(shape->getLocalPose());
        shape->setBodyRelativePose(FromBullet(relative));
        if (solids == 1 && shape->isSolid())
            onlyShapeAtBody = IsIdentity(relative);
    }
    if (!onlyShapeAtBody)
        for (NxShape* shape : m_Shapes)
            if (shape->isSolid())
                m_Compound->addChildShape(offsetInverse * ToBullet(shape->getLocalPose()), shape->getCollisionShape());
    btCollisionShape* wanted = solids == 0 ? m_EmptyShape : static_cast<btCollisionShape*>(m_Compound);
    if (onlyShapeAtBody)
        wanted = onlySolid->getCollisionShape();
    m_Body->setCollisionShape(wanted);
    m_BodyShapeIsCompound = wanted == m_Compound;
    // Names the kit's shape only while the body uses that shape's collision shape directly. With
    // the compound or the empty shape it is null, as the body then stands for several shapes or
    // for none.
    m_BodyShape = onlyShapeAtBody ? const_cast<NxShape*>(onlySolid) : nullptr;
    // The body has to move when its offset does, or the actor would appear to jump by the
    // difference. The new offset is stored first because setBodyPose places the body with it.
    if (!SamePose(offset, m_BodyOffset))
    {
        m_BodyOffset = offset;
        m_BodyAtActorFrame = SamePose(m_BodyOffset, NxMat34());
        setBodyPose(actorPose, true);
        m_Scene.actorBodyMoved(*this);
    }

    if (stays)
    {
        m_Scene.refreshPairsOf(*this);
    }
    else
    {
        // Back into the world, so that the broad phase and the contact caches see the new shape.
        world->addRigidBody(m_Body);
        // Marks the body as new in the world, so further shapes added before the next step take
        // the cheaper path above.
        m_JoinedAtStep = m_Scene.getStepCount();
    }
    for (NxShape* shape : m_Shapes)
        shape->updateTriggerVolume();
    updateContinuousCollision();
}

// Uses the smallest inner radius among the solid shapes with a skeleton: radii of 0.5 and 0.2 give
// 0.2. With none, or with the SDK's parameter at zero, the radius is 0, which turns the library's
// sweep off for this body. The parameter is read only when this runs, so a later change reaches
// the actor at its next rebuild.
void NxActor::updateContinuousCollision()
{
    if (!m_Dynamic)
        return;
    float radius = 0.0f;
    if (m_Scene.getPhysicsSDK().getParameter(NX_CONTINUOUS_CD) != 0.0f)
    {
        for (const NxShape* shape : m_Shapes)
        {
            const NxCCDSkeleton* skeleton = shape->getCCDSkeleton();
            if (skeleton == nullptr || !shape->isSolid() || skeleton->getInnerRadius() <= 0.0f)
                continue;
            radius = radius > 0.0f ? std::min(radius, skeleton->getInnerRadius()) : skeleton->getInnerRadius();
        }
    }
    // The library sweeps a body that moves further than this in a step, as a sphere of the radius.
    m_Body->setCcdMotionThreshold(radius);
    m_Body->setCcdSweptSphereRadius(radius);
}

// The broad phase's pairs are looked at again only when a flag changes: that is a pass over
// every pair of the scene.
void NxActor::raiseActorFlag(NxActorFlag flag)
{
    if ((m_ActorFlags & (NxU32)flag) == (NxU32)flag)
        return;
    m_ActorFlags |= (NxU32)flag;
    if (flag == NX_AF_DISABLE_RESPONSE)
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    m_Scene.markFiltersChanged();
}

void NxActor::clearActorFlag(NxActorFlag flag)
{
    // Goes on if at least one of the given bits is set, whereas raising stops only when all of
    // them are set already.
    if ((m_ActorFlags & (NxU32)flag) == 0)
        return;
    m_ActorFlags &= ~(NxU32)flag;
    if (flag == NX_AF_DISABLE_RESPONSE)
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    m_Scene.markFiltersChanged();
}

// Places the body so that the actor's frame lands on the given pose. A teleport also moves the
// broad phase's boxes and the trigger volumes at once; otherwise only the body's transform
// changes.
void NxActor::setBodyPose(const NxMat34& actorPose, bool teleport)
{
    btTransform actor = ToBullet(actorPose);
    // The basis goes through a quaternion and back, so scale or drift in the caller's matrix does
    // not reach the body, whose basis the library expects to be a pure rotation.
    actor.getBasis() = btMatrix3x3(actor.getRotation());
    const btTransform body = actor * ToBullet(m_BodyOffset);
    if (!teleport)
    {
        // The library still holds the previous pose as the body's interpolation transform and
        // compares the two for the kinematic velocity, which is what prepareStep needs.
        m_Body->setWorldTransform(body);
        return;
    }
    m_Body->setCenterOfMassTransform(body);
    // Queries between steps find the actor where it is now: the broad phase's boxes of the body
    // and of its trigger volumes move with it.
    btSoftRigidDynamicsWorld* world = m_Scene.getWorld();
    // A body without a broad phase handle is not in the world and has no box to update.
    if (m_Body->getBroadphaseHandle() != nullptr)
        world->updateSingleAabb(m_Body);
    for (NxShape* shape : m_Shapes)
    {
        if (btCollisionObject* volume = shape->getTriggerVolume())
        {
            volume->setWorldTransform(ToBullet(shape->getGlobalPose()));
            if (volume->getBroadphaseHandle() != nullptr)
                world->updateSingleAabb(volume);
        }
    }
}

NxMat34 NxActor::bodyPoseToActorPose(const NxMat34& bodyPose) const
{
    // With an unrotated offset of (0, 1, 0), a body at (0, 5, 0) belongs to an actor at (0, 4, 0).
    // The offset used is the current one, so a body pose recorded before a rebuild may not convert
    // correctly.
    return FromBullet(ToBullet(bodyPose) * ToBullet(m_BodyOffset).inverse());
}

void NxActor::setGlobalPose(const NxMat34& pose)
{
    if (!IsFiniteValue(pose))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::setGlobalPose: the pose must be finite");
        return;
    }
    // A teleport cancels a pending move, which would otherwise carry a kinematic body away again
    // in the next step.
    m_HasMoveTarget = false;
    setBodyPose(pose, true);
}

void NxActor::setGlobalPosition(const NxVec3& position)
{
    if (!IsFiniteValue(position))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::setGlobalPosition: the position must be finite");
        return;
    }
    // The rotation is kept, and setGlobalPose does the rest, including dropping a pending move.
    NxMat34 pose = getGlobalPose();
    pose.t = position;
    setGlobalPose(pose);
}

void NxActor::setGlobalOrientationQuat(const NxQuat& orientation)
{
    if (!IsUsableRotation(orientation))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::setGlobalOrientationQuat: the rotation must be finite and not zero");
        return;
    }
    // The rotation may come in at any usable length: (0, 0, 0, 2) is taken as (0, 0, 0, 1).
    setGlobalPose(NxMat34(FromBullet(ToBullet(orientation).normalized()), getGlobalPosition()));
}

NxMat34 NxActor::getGlobalPose() const
{
    return FromBullet(m_Body->getWorldTransform() * ToBullet(m_BodyOffset).inverse());
}

NxVec3 NxActor::getGlobalPosition() const
{
    return FromBullet((m_Body->getWorldTransform() * ToBullet(m_BodyOffset).inverse()).getOrigin());
}

NxQuat NxActor::getGlobalOrientationQuat() const
{
    return FromBullet((m_Body->getWorldTransform() * ToBullet(m_BodyOffset).inverse()).getRotation());
}

void NxActor::setGroup(NxActorGroup group)
{
    m_Group = group;
    // The body carries a copy of the group, which has to change together with m_Group.
    m_Body->setUserIndex2((int)group);
}

void NxActor::prefetchBodyPose() const
{
    const char* pose = reinterpret_cast<const char*>(&m_Body->getWorldTransform());
    __builtin_prefetch(pose);
    // The transform can straddle two cache lines, so its last byte is prefetched as well as its
    // first.
    __builtin_prefetch(pose + sizeof(btTransform) - 1);
    __builtin_prefetch(ActivationStateOf(*m_Body));
}

void NxActor::getGlobalPositionAndOrientation(NxVec3& position, NxQuat& orientation) const
{
    // With an identity offset the body's pose is the actor's, which saves an inverse and a
    // product. This holds only while m_BodyAtActorFrame is updated wherever m_BodyOffset is, as
    // rebuildCollisionShape does.
    if (m_BodyAtActorFrame)
    {
        const btTransform& pose = m_Body->getWorldTransform();
        position = FromBullet(pose.getOrigin());
        orientation = FromBullet(pose.getRotation());
        return;
    }
    const btTransform pose = m_Body->getWorldTransform() * ToBullet(m_BodyOffset).inverse();
    position = FromBullet(pose.getOrigin());
    orientation = FromBullet(pose.getRotation());
}

// Only stores the target; prepareStep moves the body there and clears it. Of several calls before
// a step the last one wins.
void NxActor::moveGlobalPose(const NxMat34& pose)
{
    if (!m_Dynamic || (m_BodyFlags & NX_BF_KINEMATIC) == 0)
    {
        NX_KIT_REPORT(NXE_INVALID_OPERATION, "NxActor::moveGlobalPose: the actor is not kinematic");
        return;
    }
    if (!IsFiniteValue(pose))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::moveGlobalPose: the pose must be finite");
        return;
    }
    m_MoveTarget = pose;
    m_HasMoveTarget = true;
}

void NxActor::moveGlobalPosition(const NxVec3& position)
{
    // Builds on a pending target if there is one, so that a position and an orientation given
    // before the same step are both reached. Starting from the current pose would drop the earlier
    // orientation.
    NxMat34 target = m_HasMoveTarget ? m_MoveTarget : getGlobalPose();
    target.t = position;
    moveGlobalPose(target);
}

void NxActor::moveGlobalOrientationQuat(const NxQuat& orientation)
{
    if (!IsUsableRotation(orientation))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::moveGlobalOrientationQuat: the rotation must be finite and not zero");
        return;
    }
    // The counterpart of moveGlobalPosition: a position that is already waiting is kept.
    const NxVec3 position = m_HasMoveTarget ? m_MoveTarget.t : getGlobalPosition();
    moveGlobalPose(NxMat34(FromBullet(ToBullet(orientation).normalized()), position));
}

void NxActor::setGlobalOrientation(const NxMat33& orientation)
{
    NxQuat rotation;
    // Converted without a check here; setGlobalOrientationQuat refuses a result that is not finite
    // or has almost no length.
    MatrixToQuaternion(orientation, rotation);
    setGlobalOrientationQuat(rotation);
}

void NxActor::moveGlobalOrientation(const NxMat33& orientation)
{
    NxQuat rotation;
    MatrixToQuaternion(orientation, rotation);
    moveGlobalOrientationQuat(rotation);
}

void NxActor::raiseBodyFlag(NxBodyFlag flag)
{
    if (!m_Dynamic)
        return;
    m_BodyFlags |= (NxU32)flag;
    applyBodyFlags();
}

void NxActor::clearBodyFlag(NxBodyFlag flag)
{
    if (!m_Dynamic)
        return;
    m_BodyFlags &= ~(NxU32)flag;
    applyBodyFlags();
}

// Sets the library's state from the whole of m_BodyFlags, so raising and clearing a flag share it
// and repeating it is harmless. Only a change of the kinematic flag takes the body out of the
// world and back. Static actors have no body flags to apply.
void NxActor::applyBodyFlags()
{
    if (!m_Dynamic)
    {
        applyMassProperties();
        return;
    }
    const bool kinematic = (m_BodyFlags & NX_BF_KINEMATIC) != 0;
    // Read before the flags are written: the body still holds the state applied last, while
    // m_BodyFlags already holds the wanted one.
    const bool wasKinematic = m_Body->isKinematicObject();
    int collisionFlags = m_Body->getCollisionFlags();
    if (kinematic)
        collisionFlags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
        collisionFlags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    m_Body->setCollisionFlags(collisionFlags);
    // setMassProps changes the collision flags itself, so it has to run after the flags read above
    // are written back, or its change would be lost.
    applyMassProperties();

    if (m_BodyFlags & NX_BF_DISABLE_GRAVITY)
    {
        // The flag keeps the world from giving the body its gravity again when it is added, which
        // also happens in rebuildCollisionShape. The zero gravity alone would last only until
        // then.
        m_Body->setFlags(m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
    else
    {
        m_Body->setFlags(m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // The body keeps gravity as a force for its mass too, so this comes after
        // applyMassProperties.
        m_Body->setGravity(m_Scene.getWorld()->getGravity());
    }
    // A factor of 0 cancels what forces and the solver would add along that axis: a frozen Y
    // position gives (1, 0, 1). Velocity the body already has is removed in prepareStep.
    m_Body->setLinearFactor(btVector3((m_BodyFlags & NX_BF_FROZEN_POS_X) ? 0.0f : 1.0f, (m_BodyFlags & NX_BF_FROZEN_POS_Y) ? 0.0f : 1.0f,
        (m_BodyFlags & NX_BF_FROZEN_POS_Z) ? 0.0f : 1.0f));
    m_Body->setAngularFactor(btVector3((m_BodyFlags & NX_BF_FROZEN_ROT_X) ? 0.0f : 1.0f, (m_BodyFlags & NX_BF_FROZEN_ROT_Y) ? 0.0f : 1.0f,
        (m_BodyFlags & NX_BF_FROZEN_ROT_Z) ? 0.0f : 1.0f));

    if (kinematic != wasKinematic)
    {
        // Whether the world moves a body by its velocity or by its pose is settled when it joins.
        m_Scene.getWorld()->removeRigidBody(m_Body);
        m_Scene.getWorld()->addRigidBody(m_Body);
        m_JoinedAtStep = m_Scene.getStepCount();
        if (kinematic)
        {
            m_Body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
            m_Body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
            // A kinematic body must not fall asleep, as it could then miss its moves. wakeUp and
            // putToSleep leave such bodies alone, which preserves this state.
            m_Body->forceActivationState(DISABLE_DEACTIVATION);
        }
        else
        {
            // A target left over would otherwise wait and be carried out if the actor became
            // kinematic again much later.
            m_HasMoveTarget = false;
            // Forced, because the library's plain setter refuses to leave DISABLE_DEACTIVATION.
            m_Body->forceActivationState(ACTIVE_TAG);
            wakeUp();
        }
    }
}

// Copies m_Mass and m_Inertia to the body. While the actor is kinematic the body gets zeros but
// the members keep their values, so clearing the flag brings the mass back.
void NxActor::applyMassProperties()
{
    if (!m_Dynamic)
        return;
    const bool kinematic = (m_BodyFlags & NX_BF_KINEMATIC) != 0;
    if (kinematic)
    {
        // The solver pushes a body with mass; a kinematic body only pushes. No mass would make
        // the library take it for a static one, which it must not.
        m_Body->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    }
    else
    {
        // An inertia of zero on an axis becomes an inverse of zero in the library, so torques do
        // not turn the body about that axis.
        m_Body->setMassProps(m_Mass, ToBullet(m_Inertia));
    }
    // The solver uses the inverse inertia in the world's frame, which is computed from the local
    // one and the rotation and would otherwise stay that of the old mass.
    m_Body->updateInertiaTensor();
}

void NxActor::setMass(float mass)
{
    if (!m_Dynamic)
        return;
    if (!IsFiniteValue(mass))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::setMass: the mass must be finite");
        return;
    }
    // The inertia is not scaled with the mass. updateMassFromShapes sets both together.
    m_Mass = ClampToUsableMass(mass);
    applyMassProperties();
}

void NxActor::setMassSpaceInertiaTensor(const NxVec3& inertia)
{
    if (!m_Dynamic)
        return;
    if (!IsFiniteValue(inertia) || inertia.x < 0.0f || inertia.y < 0.0f || inertia.z < 0.0f)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::setMassSpaceInertiaTensor: the inertia must be finite and not negative");
        return;
    }
    m_Inertia = inertia;
    applyMassProperties();
}

void NxActor::setCMassOffsetLocalPosition(const NxVec3& position)
{
    if (!m_Dynamic)
        return;
    if (!IsFiniteValue(position))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::setCMassOffsetLocalPosition: the position must be finite");
        return;
    }
    // The actor stays in place while its body moves to the new centre of mass.
    // rebuildCollisionShape takes the new offset from m_MassLocalPose, so that has to be set
    // before the call and the actor's pose read before it.
    const NxMat34 actorPose = getGlobalPose();
    m_MassLocalPose.t = position;
    rebuildCollisionShape();
    setBodyPose(actorPose, true);
}

void NxActor::setCMassOffsetLocalOrientation(const NxMat33& orientation)
{
    if (!m_Dynamic)
        return;
    for (int i = 0; i < 9; ++i)
    {
        if (!IsFiniteValue(orientation[i]))
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::setCMassOffsetLocalOrientation: the orientation must be finite");
            return;
        }
    }
    const NxMat34 actorPose = getGlobalPose();
    // m_Inertia is left as it is, so its three values now apply to the new axes.
    m_MassLocalPose.M = orientation;
    rebuildCollisionShape();
    setBodyPose(actorPose, true);
}

// The body's origin is the centre of mass only for a dynamic actor. For a static one this is where
// the body was put: at its only solid shape, or at the actor's own position.
NxVec3 NxActor::getCMassGlobalPosition() const
{
    return FromBullet(m_Body->getCenterOfMassPosition());
}

// Derives mass, inertia and centre of mass from the solid shapes, by the total mass if that is
// positive and by the density otherwise. On false nothing has changed.
bool NxActor::updateMassFromShapes(float density, float totalMass)
{
    if (!m_Dynamic)
        return false;
    if (!IsFiniteValue(density) || !IsFiniteValue(totalMass) || density < 0.0f || totalMass < 0.0f)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::updateMassFromShapes: density and mass must be finite and not negative");
        return false;
    }
    float volume = 0.0f;
    for (const NxShape* shape : m_Shapes)
        if (IsSolid(*shape))
            volume += shape->getVolume();
    // Beyond this point there is at least one solid shape with volume, which the division by
    // volume and the access to masses[0] below depend on.
    if (volume <= 0.0f || (totalMass <= 0.0f && density <= 0.0f))
        return false;

    // The principal axes of the solid shapes, each weighted by its share of the mass, in the
    // actor's frame.
    btCompoundShape solids(false);
    btAlignedObjectArray<btScalar> masses;
    float mass = 0.0f;
    for (const NxShape* shape : m_Shapes)
    {
        if (!IsSolid(*shape))
            continue;
        // For volumes 1 and 3, a total mass of 8 gives shares of 2 and 6, while a density of 10
        // gives 10 and 30.
        const float shapeMass = totalMass > 0.0f ? totalMass * shape->getVolume() / volume : density * shape->getVolume();
        // The temporary compound only refers to the shapes and frees none of them when it goes out
        // of scope.
        solids.addChildShape(ToBullet(shape->getLocalPose()), shape->getCollisionShape());
        masses.push_back(shapeMass);
        mass += shapeMass;
    }
    btTransform principal;
    btVector3 inertia;
    // Yields the centre of mass as the origin of principal, the principal axes as its basis and
    // the moments about them as inertia. They belong together, so m_Inertia and m_MassLocalPose
    // are both replaced below.
    solids.calculatePrincipalAxisTransform(&masses[0], principal, inertia);

    const NxMat34 actorPose = getGlobalPose();
    m_Mass = ClampToUsableMass(mass);
    m_Inertia = FromBullet(inertia);
    m_MassLocalPose = FromBullet(principal);
    // The mass goes to the body before the rebuild, which in the constructor's case is what first
    // puts it in the world; without a mass it would join as a static body.
    applyMassProperties();
    rebuildCollisionShape();
    setBodyPose(actorPose, true);
    return true;
}

void NxActor::setLinearVelocity(const NxVec3& velocity)
{
    if (!m_Dynamic)
        return;
    if (!IsFiniteValue(velocity))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::setLinearVelocity: the velocity must be finite");
        return;
    }
    m_Body->setLinearVelocity(ToBullet(velocity));
    // A sleeping body is not moved by the library, so without this the new velocity would have no
    // effect until something else woke it.
    wakeUp();
}

void NxActor::setAngularVelocity(const NxVec3& velocity)
{
    if (!m_Dynamic)
        return;
    if (!IsFiniteValue(velocity))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::setAngularVelocity: the velocity must be finite");
        return;
    }
    m_Body->setAngularVelocity(ToBullet(velocity));
    wakeUp();
}

NxVec3 NxActor::getLinearVelocity() const
{
    return FromBullet(m_Body->getLinearVelocity());
}

NxVec3 NxActor::getLinearVelocityBeforeSolve() const
{
    // A kinematic body's velocity comes from its move and no solver changes it.
    if (m_Dynamic && (m_BodyFlags & NX_BF_KINEMATIC) != 0)
        return getLinearVelocity();
    // The value of the last recordVelocityBeforeSolve. It is zero until the first one and stays
    // zero for a static actor.
    return m_VelocityBeforeSolve;
}

void NxActor::recordVelocityBeforeSolve(float subStep)
{
    if (!m_Dynamic || m_Body->isKinematicObject())
        return;
    // The body's total force was already scaled by the linear factor when it was applied, so only
    // gravity is multiplied by it below. A sleeping body's velocity is recorded as it stands.
    btVector3 velocity = m_Body->getLinearVelocity();
    // The library adds the forces and gravity to the velocity of an awake body before it solves.
    if (m_Body->isActive() && subStep > 0.0f)
        velocity += (m_Body->getTotalForce() * m_Body->getInvMass() + m_Body->getGravity() * m_Body->getLinearFactor()) * subStep;
    m_VelocityBeforeSolve = FromBullet(velocity);
}

NxVec3 NxActor::getAngularVelocity() const
{
    return FromBullet(m_Body->getAngularVelocity());
}

// Adds to the sums that applyAccumulatedForces hands to the body in the next prepareStep, so
// several calls before a step combine. Forces and torques are in the world's frame. Static actors
// report an error, while kinematic ones ignore the call without a message.
void NxActor::accumulate(const NxVec3& force, const NxVec3& torque, NxForceMode mode, bool wake, const char* operation)
{
    if (!m_Dynamic)
    {
        NX_KIT_REPORT(NXE_INVALID_OPERATION, "NxActor::%s: a static actor takes no forces", operation);
        return;
    }
    // The switch below has no default case, so a mode outside the range is turned away here rather
    // than being dropped while the body is still woken.
    if ((int)mode < (int)NX_FORCE || (int)mode > (int)NX_ACCELERATION || !IsFiniteValue(force) || !IsFiniteValue(torque))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::%s: the force must be finite and the mode one of the kit's", operation);
        return;
    }
    // Kinematic bodies go where they are moved.
    if (m_Body->isKinematicObject())
        return;
    // Accelerations and velocity changes are forces and impulses for the body's mass and
    // inertia (in the world's frame) as they are now.
    const btMatrix3x3 basis = m_Body->getWorldTransform().getBasis();
    // Turned into the body's frame, multiplied by the inertia per axis and turned back. With
    // inertia (2, 4, 8) and a body turned 90 degrees about Z, the world's Y is the body's X, so
    // (0, 1, 0) becomes (0, 2, 0).
    const btVector3 angular = basis * (basis.transpose() * ToBullet(torque) * ToBullet(m_Inertia));
    const NxVec3 massTorque = FromBullet(angular);
    switch (mode)
    {
    case NX_FORCE:
        m_Force += force;
        m_Torque += torque;
        break;
    case NX_ACCELERATION:
        m_Force += force * m_Mass;
        m_Torque += massTorque;
        break;
    case NX_IMPULSE:
        m_Impulse += force;
        m_AngularImpulse += torque;
        break;
    case NX_VELOCITY_CHANGE:
        // A velocity change of (3, 0, 0) on a mass of 2 is an impulse of (6, 0, 0).
        m_Impulse += force * m_Mass;
        m_AngularImpulse += massTorque;
        break;
    // Kept apart from m_Impulse, because it is applied as a force over the next step and not as a
    // sudden change of velocity.
    case NX_SMOOTH_IMPULSE:
        m_SmoothImpulse += force;
        m_SmoothAngularImpulse += torque;
        break;
    case NX_SMOOTH_VELOCITY_CHANGE:
        m_SmoothImpulse += force * m_Mass;
        m_SmoothAngularImpulse += massTorque;
        break;
    }
    m_HasAccumulated = true;
    if (wake)
        wakeUp();
}

void NxActor::applyAccumulatedForces(float timeStep)
{
    // Written so that a step that is zero, negative or not a number also returns. The sums are
    // then kept for the next usable step, and nothing is divided by zero.
    if (!m_HasAccumulated || !(timeStep > 0.0f))
        return;
    // A smooth impulse of 6 over a step of 0.02 becomes a force of 300, which adds up to 6 again
    // by the end of the step.
    m_Body->applyCentralForce(ToBullet(m_Force + m_SmoothImpulse / timeStep));
    m_Body->applyTorque(ToBullet(m_Torque + m_SmoothAngularImpulse / timeStep));
    m_Body->applyCentralImpulse(ToBullet(m_Impulse));
    m_Body->applyTorqueImpulse(ToBullet(m_AngularImpulse));
    // Each sum is used once; what remained here would push the body again in every later step.
    m_Force = m_Torque = m_Impulse = m_AngularImpulse = m_SmoothImpulse = m_SmoothAngularImpulse = NxVec3(0.0f, 0.0f, 0.0f);
    m_HasAccumulated = false;
}

void NxActor::addForce(const NxVec3& force, NxForceMode mode, bool wake)
{
    accumulate(force, NxVec3(0.0f, 0.0f, 0.0f), mode, wake, "addForce");
}

void NxActor::addLocalForce(const NxVec3& force, NxForceMode mode, bool wake)
{
    // Turned by the actor's rotation, not by that of the centre-of-mass pose. It acts at the
    // centre of mass and causes no torque.
    accumulate(getGlobalPose().M.MultiplyVector3(force), NxVec3(0.0f, 0.0f, 0.0f), mode, wake, "addLocalForce");
}

void NxActor::addTorque(const NxVec3& torque, NxForceMode mode, bool wake)
{
    accumulate(NxVec3(0.0f, 0.0f, 0.0f), torque, mode, wake, "addTorque");
}

void NxActor::addLocalTorque(const NxVec3& torque, NxForceMode mode, bool wake)
{
    accumulate(NxVec3(0.0f, 0.0f, 0.0f), getGlobalPose().M.MultiplyVector3(torque), mode, wake, "addLocalTorque");
}

// The position is in the world's frame. A force of (0, 10, 0) applied one unit along X from the
// centre of mass adds a torque of (0, 0, 10).
void NxActor::addForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode, bool wake)
{
    if (!IsFiniteValue(position))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::addForceAtPos: the position must be finite");
        return;
    }
    // Off the centre of mass a force also turns the body.
    accumulate(force, Cross(position - getCMassGlobalPosition(), force), mode, wake, "addForceAtPos");
}

NxVec3 NxActor::getPointVelocity(const NxVec3& point) const
{
    if (!m_Dynamic)
        return NxVec3(0.0f, 0.0f, 0.0f);
    // The spin adds its share around the centre of mass: turning at (0, 0, 2), a point one unit
    // along X from it gains (0, 2, 0).
    return getLinearVelocity() + Cross(getAngularVelocity(), point - getCMassGlobalPosition());
}

// The point is in the actor's frame, but the velocity returned is in the world's.
NxVec3 NxActor::getLocalPointVelocity(const NxVec3& point) const
{
    const NxMat34 pose = getGlobalPose();
    return getPointVelocity(pose.M.MultiplyVector3(point) + pose.t);
}

void NxActor::setLinearDamping(float damping)
{
    // A static actor ignores the call without a message; only a bad value for a dynamic one is
    // reported.
    if (!m_Dynamic || !IsFiniteValue(damping) || damping < 0.0f)
    {
        if (m_Dynamic)
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::setLinearDamping: the damping must be finite and not negative");
        return;
    }
    m_LinearDamping = damping;
    // The library takes both dampings in one call, so the stored angular one goes along unchanged.
    m_Body->setDamping(m_LinearDamping, m_AngularDamping);
}

void NxActor::setAngularDamping(float damping)
{
    if (!m_Dynamic || !IsFiniteValue(damping) || damping < 0.0f)
    {
        if (m_Dynamic)
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxActor::setAngularDamping: the damping must be finite and not negative");
        return;
    }
    m_AngularDamping = damping;
    m_Body->setDamping(m_LinearDamping, m_AngularDamping);
}

// A negative value is accepted and makes the actor follow the SDK's parameter again. A value that
// is not finite is ignored.
void NxActor::setMaxAngularVelocity(float velocity)
{
    if (IsFiniteValue(velocity))
        m_MaxAngularVelocity = velocity;
}

float NxActor::getMaxAngularVelocity() const
{
    return m_MaxAngularVelocity >= 0.0f ? m_MaxAngularVelocity : m_Scene.getPhysicsSDK().getParameter(NX_MAX_ANGULAR_VELOCITY);
}

void NxActor::setSolverIterationCount(NxU32 count)
{
    // A count of 0 becomes 1 and a count of 1000 becomes 255.
    m_SolverIterationCount = std::clamp<NxU32>(count, 1, 255);
}

// With the library's limit at 2 seconds, a counter of 0.4 starts the rest time at 1.6, so a body
// at rest may sleep 0.4 seconds later. A counter above the limit gives the full limit and no more.
// Kinematic bodies are skipped, as they never sleep.
void NxActor::wakeUp(float wakeCounter)
{
    if (!m_Dynamic || !IsFiniteValue(wakeCounter) || m_Body->isKinematicObject())
        return;
    m_Body->forceActivationState(ACTIVE_TAG);
    // The library puts a body to sleep once its time at rest passes the global limit; starting
    // the time short of that limit leaves the body the wake counter's time.
    m_Body->setDeactivationTime(std::max(0.0f, gDeactivationTime - wakeCounter));
}

void NxActor::putToSleep()
{
    if (!m_Dynamic || m_Body->isKinematicObject())
        return;
    // The velocities are cleared so that the body does not carry on with its old motion when
    // something wakes it.
    m_Body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    m_Body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    m_Body->forceActivationState(ISLAND_SLEEPING);
}

bool NxActor::isSleeping() const
{
    if (!m_Dynamic)
        return false;
    // A body that the library merely wants to put to sleep still counts as awake.
    const int state = m_Body->getActivationState();
    return state == ISLAND_SLEEPING || state == DISABLE_SIMULATION;
}

void NxActor::setSleepLinearVelocity(float threshold)
{
    if (IsFiniteValue(threshold))
        m_SleepLinearVelocity = threshold;
}

void NxActor::setSleepAngularVelocity(float threshold)
{
    if (IsFiniteValue(threshold))
        m_SleepAngularVelocity = threshold;
}

float NxActor::getSleepLinearVelocity() const
{
    // The SDK keeps its default squared, unlike the actor's own value: a parameter of 0.0225 gives
    // 0.15.
    return m_SleepLinearVelocity >= 0.0f ? m_SleepLinearVelocity : std::sqrt(m_Scene.getPhysicsSDK().getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED));
}

float NxActor::getSleepAngularVelocity() const
{
    return m_SleepAngularVelocity >= 0.0f ? m_SleepAngularVelocity : std::sqrt(m_Scene.getPhysicsSDK().getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED));
}

// Fills a descriptor from which an equal body can be made. For a static actor it returns false and
// leaves the descriptor untouched.
bool NxActor::saveBodyToDesc(NxBodyDesc& desc) const
{
    if (!m_Dynamic)
        return false;
    desc.massLocalPose = m_MassLocalPose;
    desc.massSpaceInertia = m_Inertia;
    // The actor's mass and not the body's, which is zero while the actor is kinematic.
    desc.mass = m_Mass;
    desc.linearVelocity = getLinearVelocity();
    desc.angularVelocity = getAngularVelocity();
    // An awake body is given at least 0.001, because the constructor takes a counter of zero for a
    // body that starts asleep.
    desc.wakeUpCounter = isSleeping() ? 0.0f : std::max(gDeactivationTime - m_Body->getDeactivationTime(), 1e-3f);
    desc.linearDamping = m_LinearDamping;
    desc.angularDamping = m_AngularDamping;
    // The stored value is saved and not the effective one, so a negative limit stays negative and
    // the new actor follows the SDK's defaults too. The sleep velocities below are treated the
    // same way.
    desc.maxAngularVelocity = m_MaxAngularVelocity;
    desc.flags = m_BodyFlags;
    desc.sleepLinearVelocity = m_SleepLinearVelocity;
    desc.sleepAngularVelocity = m_SleepAngularVelocity;
    desc.solverIterationCount = m_SolverIterationCount;
    return true;
}

// Has to run before the world's step. Forces go in first, then frozen axes lose their velocity,
// then the spin is limited, so that the later steps also cover what the impulses have just added.
void NxActor::prepareStep(float timeStep, const StepDefaults& defaults)
{
    if (!m_Dynamic)
        return;
    if (m_Body->isKinematicObject())
    {
        // The world takes the kinematic velocity from the move between the last pose and this.
        if (m_HasMoveTarget && timeStep > 0.0f)
        {
            setBodyPose(m_MoveTarget, false);
            // Each target is used for one step, after which the body stays where it is until the
            // next move.
            m_HasMoveTarget = false;
        }
        return;
    }
    // Negative thresholds take the caller's defaults, which saves reading the SDK's parameters and
    // taking square roots for every actor.
    m_Body->setSleepingThresholds(m_SleepLinearVelocity >= 0.0f ? m_SleepLinearVelocity : defaults.sleepLinearVelocity,
        m_SleepAngularVelocity >= 0.0f ? m_SleepAngularVelocity : defaults.sleepAngularVelocity);
    applyAccumulatedForces(timeStep);
    // Frozen axes keep no velocity of their own.
    if ((m_BodyFlags & (NX_BF_FROZEN_POS | NX_BF_FROZEN_ROT)) != 0)
    {
        // The product is taken per axis: with Y frozen, (3, 5, 1) becomes (3, 0, 1). The factors
        // alone would not remove a velocity set through setLinearVelocity.
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() * m_Body->getLinearFactor());
        m_Body->setAngularVelocity(m_Body->getAngularVelocity() * m_Body->getAngularFactor());
    }
    finishStep(defaults);
}

void NxActor::finishStep(const StepDefaults& defaults)
{
    if (!m_Dynamic || m_Body->isKinematicObject())
        return;
    // If the default is negative as well, there is no limit and the method returns below.
    const float maximum = m_MaxAngularVelocity >= 0.0f ? m_MaxAngularVelocity : defaults.maxAngularVelocity;
    const btVector3 angular = m_Body->getAngularVelocity();
    // Most bodies turn slower than the limit: the square root only for those that do not.
    if (maximum < 0.0f || !(angular.length2() > maximum * maximum))
        return;
    const float speed = angular.length();
    // Shortens the velocity and keeps its axis: with a limit of 7, (0, 14, 0) is halved to (0, 7,
    // 0).
    if (speed > maximum)
        m_Body->setAngularVelocity(angular * (maximum / speed));
}

void NxActor::prefetchBodyStepFields() const
{
    // The step reads most of the body: its flags and state, velocities, factors and forces.
    const char* body = reinterpret_cast<const char*>(m_Body);
    // Steps by 64 bytes, the usual size of a cache line, so that each line of the body is asked
    // for once.
    for (size_t offset = 0; offset < sizeof(btRigidBody); offset += 64)
        __builtin_prefetch(body + offset);
}

void NxActor::prefetchBodyVelocity() const
{
    __builtin_prefetch(ActivationStateOf(*m_Body));
    // The getter returns a reference into the body, so this is the address of the field itself;
    // only the address is taken and the velocity is not read.
    __builtin_prefetch(&m_Body->getAngularVelocity());
}
