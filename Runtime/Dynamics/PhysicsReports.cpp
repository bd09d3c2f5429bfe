// The report callbacks that record what the kit tells during a step, and the manager's dispatch
// of those records to game objects after the step: triggers to both colliders and their bodies,
// contacts to each side in turn, broken joints to their owners, which are then destroyed.
#include "Runtime/Dynamics/PhysicsReports.h"

#include "External/PhysicsKit/NxJoint.h"
#include "External/PhysicsKit/NxShape.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
Collider* ColliderOf(const NxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

Collider* FirstColliderOf(const NxActor* actor)
{
    return actor != nullptr && actor->getNbShapes() != 0 ? ColliderOf(actor->getShapes()[0]) : nullptr;
}

// The same for a side of a pair: an actor of one shape has it named by the pair's points, which
// the records read anyway, so that the actor's shape list stays unread.
Collider* FirstColliderOf(const NxContactPair& pair, int side)
{
    const NxActor* actor = pair.actors[side];
    if (actor != nullptr && actor->getNbShapes() == 1 && !pair.points.empty() && !pair.points[0].isDeletedShape[side] && pair.points[0].shapes[side] != nullptr)
        return ColliderOf(pair.points[0].shapes[side]);
    return FirstColliderOf(actor);
}

// As the step's solve found it: after the solve, a bounce or a stop would hide the impact.
Vector3f VelocityOf(const NxActor* actor)
{
    return actor != nullptr && actor->isDynamic() ? actor->getLinearVelocityBeforeSolve() : Vector3f(0.0f, 0.0f, 0.0f);
}

Korva::GameObject* GameObjectOf(Object* object)
{
    return object != nullptr ? static_cast<Korva::Component*>(object)->GetGameObjectPtr() : nullptr;
}

void Send(Korva::GameObject* gameObject, const MessageIdentifier& message, MessageData data)
{
    if (gameObject != nullptr)
        gameObject->SendMessageAny(message, data);
}

// A side of a contact hears it through its body, or its collider where it has none.
Object* ContactTarget(const Collision& record, int side)
{
    return record.owner[side] != nullptr ? record.owner[side] : static_cast<Object*>(record.collider[side]);
}

const MessageIdentifier& TriggerMessageFor(int32_t status)
{
    if (status == NX_TRIGGER_ON_ENTER)
        return kEnterTrigger;
    if (status == NX_TRIGGER_ON_LEAVE)
        return kExitTrigger;
    return kStayTrigger;
}

// A collider's body when it has one, else the collider itself.
Object* BodyOrCollider(Collider& collider)
{
    Rigidbody* body = collider.GetRigidbody();
    return body != nullptr ? static_cast<Object*>(body) : static_cast<Object*>(&collider);
}

// Forbids immediate destruction while it lives, restoring what was there before.
class ImmediateDestructionForbidden
{
public:
    ImmediateDestructionForbidden() : m_Previous(GetDisableImmediateDestruction()) { SetDisableImmediateDestruction(true); }
    ~ImmediateDestructionForbidden() { SetDisableImmediateDestruction(m_Previous); }

private:
    bool m_Previous;
};
}

void TriggerMessage::onTrigger(NxShape& triggerShape, NxShape& otherShape, NxTriggerFlag status)
{
    m_Records.push_back(PhysicsManager::RecordedTrigger { (int32_t)status, ColliderOf(&triggerShape), ColliderOf(&otherShape) });
}

void ContactMessage::onContactNotify(NxContactPair& pair, NxU32 events)
{
    // Every field is set below: the record is not cleared first.
    m_Records.resize_uninitialized(m_Records.size() + 1);
    Collision& record = m_Records.back();
    record.status = events;
    record.flipped = false;
    for (int side = 0; side < 2; ++side)
    {
        record.owner[side] = pair.actors[side] != nullptr ? static_cast<Object*>(pair.actors[side]->userData) : nullptr;
        record.collider[side] = FirstColliderOf(pair, side);
    }
    record.totalNormalForce = pair.sumNormalForce;
    record.totalFrictionForce = pair.sumFrictionForce;
    record.relativeVelocity = VelocityOf(pair.actors[0]) - VelocityOf(pair.actors[1]);
    record.points = nullptr;
    const size_t firstPoint = m_Points.size();
    record.firstPoint = (uint32_t)firstPoint;
    record.pointCount = (uint32_t)pair.points.size();
    m_Points.resize_uninitialized(firstPoint + pair.points.size());
    ContactPoint* const points = m_Points.data() + firstPoint;
    // A pair's points mostly name the same two shapes: each shape's collider is looked up once.
    const NxShape* lastShape[2] = { nullptr, nullptr };
    Collider* lastCollider[2] = { nullptr, nullptr };
    for (NxU32 i = 0; i < pair.points.size(); ++i)
    {
        const NxContactPoint& kitPoint = pair.points[i];
        ContactPoint& point = points[i];
        for (int side = 0; side < 2; ++side)
        {
            const NxShape* shape = kitPoint.isDeletedShape[side] ? nullptr : kitPoint.shapes[side];
            if (shape != lastShape[side])
            {
                lastShape[side] = shape;
                lastCollider[side] = ColliderOf(shape);
            }
            point.collider[side] = lastCollider[side];
        }
        point.point = kitPoint.point;
        point.normal = kitPoint.normal;
    }
}

bool BrokenJointMessage::onJointBreak(float breakingImpulse, NxJoint& brokenJoint)
{
    int32_t ownerID = 0;
    if (Joint* owner = static_cast<Joint*>(brokenJoint.userData))
    {
        owner->ForgetJoint();
        ownerID = owner->GetInstanceID();
    }
    m_Records.push_back(PhysicsManager::RecordedJointBreak { breakingImpulse, ownerID });
    return true;
}

void PhysicsManager::CreateReports()
{
    CleanupReports();
    m_TriggerReport = KORVA_NEW(TriggerMessage, kMemPhysics)(m_RecordedTriggers);
    m_ContactReport = KORVA_NEW(ContactMessage, kMemPhysics)(m_RecordedContacts, m_RecordedContactPoints);
    m_UserNotify = KORVA_NEW(BrokenJointMessage, kMemPhysics)(m_RecordedJointBreaks);
    if (NxScene* scene = GetDynamicsScene())
    {
        scene->setUserTriggerReport(m_TriggerReport);
        scene->setUserContactReport(m_ContactReport);
        scene->setUserNotify(m_UserNotify);
    }
}

void PhysicsManager::CleanupReports()
{
    // The scene may hold another manager's reports, which stay.
    if (NxScene* scene = GetDynamicsScene())
    {
        if (scene->getUserTriggerReport() == m_TriggerReport)
            scene->setUserTriggerReport(nullptr);
        if (scene->getUserContactReport() == m_ContactReport)
            scene->setUserContactReport(nullptr);
        if (scene->getUserNotify() == m_UserNotify)
            scene->setUserNotify(nullptr);
    }
    KORVA_DELETE(m_TriggerReport, kMemPhysics);
    KORVA_DELETE(m_ContactReport, kMemPhysics);
    KORVA_DELETE(m_UserNotify, kMemPhysics);
}

void PhysicsManager::ProcessRecordedReports()
{
    ImmediateDestructionForbidden forbidden;

    // A handler may make the kit report more; the size is read again for every record.
    for (size_t i = 0; i < m_RecordedTriggers.size(); ++i)
    {
        const RecordedTrigger record = m_RecordedTriggers[i];
        if (record.trigger == nullptr || record.other == nullptr)
            continue;
        const MessageIdentifier& message = TriggerMessageFor(record.status);
        Collider& trigger = *record.trigger;
        Collider& other = *record.other;
        Korva::GameObject* triggerObject = trigger.GetGameObjectPtr();
        Korva::GameObject* otherObject = other.GetGameObjectPtr();
        Korva::GameObject* otherBodyObject = GameObjectOf(BodyOrCollider(other));
        Korva::GameObject* triggerBodyObject = GameObjectOf(BodyOrCollider(trigger));
        const MessageData triggerArgument = MessageData::Pointer(kColliderClassID, &trigger);
        const MessageData otherArgument = MessageData::Pointer(kColliderClassID, &other);
        Send(triggerObject, message, otherArgument);
        Send(otherBodyObject, message, triggerArgument);
        if (otherBodyObject != otherObject && other.GetIsTrigger())
            Send(otherObject, message, triggerArgument);
        if (triggerBodyObject != triggerObject)
            Send(triggerBodyObject, message, otherArgument);
    }
    m_RecordedTriggers.clear();

    static const struct
    {
        uint32_t event;
        const MessageIdentifier* message;
    } kContactMessages[] = {
        { NX_NOTIFY_ON_START_TOUCH, &kEnterContact },
        { NX_NOTIFY_ON_END_TOUCH, &kExitContact },
        { NX_NOTIFY_ON_TOUCH, &kStayContact },
    };
    for (size_t i = 0; i < m_RecordedContacts.size(); ++i)
    {
        // A busy step's receivers are not in the caches: the next records' are fetched while
        // this one is sent, their targets eight records ahead, the targets' game objects four
        // ahead and the game objects' component lists two ahead.
        if (i + 8 < m_RecordedContacts.size())
            for (int side = 0; side < 2; ++side)
                __builtin_prefetch(ContactTarget(m_RecordedContacts[i + 8], side));
        if (i + 4 < m_RecordedContacts.size())
            for (int side = 0; side < 2; ++side)
                if (Korva::GameObject* gameObject = GameObjectOf(ContactTarget(m_RecordedContacts[i + 4], side)))
                {
                    __builtin_prefetch(gameObject);
                    __builtin_prefetch(&gameObject->GetComponentContainerInternal());
                }
        if (i + 2 < m_RecordedContacts.size())
            for (int side = 0; side < 2; ++side)
                if (Korva::GameObject* gameObject = GameObjectOf(ContactTarget(m_RecordedContacts[i + 2], side)))
                    __builtin_prefetch(gameObject->GetComponentContainerInternal().data());
        for (const auto& contactMessage : kContactMessages)
        {
            if ((m_RecordedContacts[i].status & contactMessage.event) == 0)
                continue;
            for (int side = 0; side < 2; ++side)
            {
                // Set before every send: the record's list grows by value and receivers see it
                // through a pointer.
                Collision& record = m_RecordedContacts[i];
                record.points = m_RecordedContactPoints.data() + record.firstPoint;
                record.flipped = side == 1;
                Send(GameObjectOf(ContactTarget(record, side)), *contactMessage.message, MessageData::Pointer(kMessageParamCollision, &record));
            }
        }
    }
    m_RecordedContacts.clear();
    m_RecordedContactPoints.clear();

    for (size_t i = 0; i < m_RecordedJointBreaks.size(); ++i)
    {
        const RecordedJointBreak record = m_RecordedJointBreaks[i];
        if (record.jointInstanceID == 0)
            continue;
        // Loaded from its file when it is persistent and not loaded.
        Joint* joint = PPtr<Joint>(record.jointInstanceID);
        Korva::GameObject* gameObject = joint != nullptr ? joint->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        if (gameObject->IsActive())
            Send(gameObject, kJointBreak, MessageData::Float(record.breakForce));
        // The handler may have destroyed it already.
        joint = PPtr<Joint>(record.jointInstanceID);
        if (joint == nullptr || joint->GetGameObjectPtr() == nullptr)
            continue;
        SetDisableImmediateDestruction(false);
        DestroyObjectHighLevel(joint);
        SetDisableImmediateDestruction(true);
    }
    m_RecordedJointBreaks.clear();
}
