// The physics manager's report callbacks. The kit calls them from inside fetchResults, where no
// script may run; they only append to the manager's record lists, which the manager dispatches
// to game objects once the step is over.
#pragma once

#include "External/PhysicsKit/NxScene.h"
#include "Runtime/Dynamics/PhysicsManager.h"

class TriggerMessage : public NxUserTriggerReport
{
public:
    explicit TriggerMessage(PhysicsManager::RecordedTriggers& records) : m_Records(records) {}
    void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxTriggerFlag status) override;

private:
    PhysicsManager::RecordedTriggers& m_Records;
};

class ContactMessage : public NxUserContactReport
{
public:
    ContactMessage(PhysicsManager::RecordedContacts& records, PhysicsManager::RecordedContactPoints& points) : m_Records(records), m_Points(points) {}
    void onContactNotify(NxContactPair& pair, NxU32 events) override;

private:
    PhysicsManager::RecordedContacts& m_Records;
    PhysicsManager::RecordedContactPoints& m_Points;
};

class BrokenJointMessage : public NxUserNotify
{
public:
    explicit BrokenJointMessage(PhysicsManager::RecordedJointBreaks& records) : m_Records(records) {}
    // The owner forgets the kit joint, which the kit then releases.
    bool onJointBreak(float breakingImpulse, NxJoint& brokenJoint) override;
    void onWake(NxActor**, NxU32) override {}
    void onSleep(NxActor**, NxU32) override {}

private:
    PhysicsManager::RecordedJointBreaks& m_Records;
};
