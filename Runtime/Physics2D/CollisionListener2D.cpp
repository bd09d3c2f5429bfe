// CollisionListener2D: Box2D's begin, pre-solve and end calls folded into one record per pair of
// colliders, the report after the step that sends each pair's collision or trigger message to
// both game objects, and the forgetting of pairs whose colliders lose their fixtures.
#include "Runtime/Physics2D/CollisionListener2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "External/MurmurHash/MurmurHash3.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gContactBeginProfile2D("Physics2D.ContactBeginAcquire", kProfilerPhysics);
ProfilerInformation gContactPreSolveProfile2D("Physics2D.ContactPreSolveAcquire", kProfilerPhysics);
ProfilerInformation gContactEndProfile2D("Physics2D.ContactEndAcquire", kProfilerPhysics);
ProfilerInformation gContactReportingProfile2D("Physics2D.ContactReporting", kProfilerPhysics);
ProfilerInformation gContactReportTriggersProfile2D("Physics2D.ContactReportTriggers", kProfilerPhysics);
ProfilerInformation gContactReportCollisionsProfile2D("Physics2D.ContactReportCollisions", kProfilerPhysics);

// The fixture's user data holds the collider's address as an integer. It is null for a fixture
// made without a collider, so callers test the result before using it.
Collider2D* ColliderOfFixture(b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

// Decides how a pair without contacts ends: with an exit message if both colliders pass, silently
// if either fails. A collider without a game object fails.
bool TakesPartInContacts(const Collider2D& collider)
{
    const Korva::GameObject* gameObject = collider.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && collider.GetEnabled();
}

// State 0 would fall through to the stay message, so the caller has to sort out dropped records
// first.
const MessageIdentifier& MessageForState(int32_t state, bool trigger)
{
    if (state == kCollision2DEnter)
        return trigger ? kTriggerEnter2D : kCollisionEnter2D;
    if (state == kCollision2DExit)
        return trigger ? kTriggerExit2D : kCollisionExit2D;
    return trigger ? kTriggerStay2D : kCollisionStay2D;
}

void SendToCollider(Collider2D& receiver, const MessageIdentifier& message, MessageData data)
{
    if (receiver.GetGameObjectPtr() != nullptr)
        receiver.SendMessageAny(message, data);
}

bool Names(const Collision2D& record, const Collider2D* collider)
{
    return record.collider == collider || record.otherCollider == collider;
}
}

size_t CollisionListener2D::ColliderKeyHashFunctor::operator()(const ColliderKey& key) const
{
    // The order of the two pointers matters to the result: (a, b) and (b, a) hash differently, so
    // a key has to come from MakeKey to be found again.
    return (size_t)MurmurHash3_FinalMix64((uint64_t)(uintptr_t)key.first * 31u + MurmurHash3_FinalMix64((uint64_t)(uintptr_t)key.second));
}

CollisionListener2D::CollisionListener2D()
    : m_Reporting(false)
    , m_ChangedWhileReporting(false)
    , m_HasEnteringPairs(false)
{
    // dense_hash_map needs its empty key before the first insert and its deleted key before the
    // first erase. Neither may equal a key in use, and no pair of real colliders has these
    // addresses.
    m_Pairs.set_empty_key(ColliderKey { nullptr, nullptr });
    m_Pairs.set_deleted_key(ColliderKey { reinterpret_cast<Collider2D*>(~(uintptr_t)0), reinterpret_cast<Collider2D*>(~(uintptr_t)0) });
}

CollisionListener2D::ColliderKey CollisionListener2D::MakeKey(Collider2D* colliderA, Collider2D* colliderB)
{
    // Reads both instance IDs, so both colliders must still exist, unlike for hashing or comparing
    // a finished key. With IDs 12 and 7 the key is (7, 12) whichever collider is passed first.
    if (colliderB->GetInstanceID() < colliderA->GetInstanceID())
        return ColliderKey { colliderB, colliderA };
    return ColliderKey { colliderA, colliderB };
}

const Collision2D* CollisionListener2D::FindPair(const Collider2D* colliderA, const Collider2D* colliderB) const
{
    if (colliderA == nullptr || colliderB == nullptr)
        return nullptr;
    PairMap::const_iterator found = m_Pairs.find(MakeKey(const_cast<Collider2D*>(colliderA), const_cast<Collider2D*>(colliderB)));
    // The pointer leads into the table itself: it holds until the pair is erased or an insert
    // makes the table grow.
    return found != m_Pairs.end() ? &found->second : nullptr;
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    PROFILER_AUTO(gContactBeginProfile2D, nullptr);
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    Collider2D* colliderA = ColliderOfFixture(fixtureA);
    Collider2D* colliderB = ColliderOfFixture(fixtureB);
    if (colliderA == nullptr || colliderB == nullptr)
        return;
    const ColliderKey key = MakeKey(colliderA, colliderB);
    PairMap::iterator found = m_Pairs.find(key);
    // A record in state 0 was dropped when a collider lost its fixtures: its bodies, order and
    // trigger flag belong to fixtures that are gone, so the pair starts again.
    if (found != m_Pairs.end() && found->second.state != kCollision2DNone)
    {
        Collision2D& record = found->second;
        ++record.contactCount;
        // An exit not yet reported turns into stay, since the pair parted and met again between
        // two reports. Otherwise the pair enters, even one that was staying: state 3 with one
        // contact becomes state 1 with two.
        record.state = record.state == kCollision2DExit ? kCollision2DStay : kCollision2DEnter;
        m_HasEnteringPairs = m_HasEnteringPairs || record.state == kCollision2DEnter;
        return;
    }
    Collision2D record {};
    record.rigidbody = colliderA->GetRigidbody();
    record.otherRigidbody = colliderB->GetRigidbody();
    // The record keeps the order of this contact's fixtures, which may differ from the key's order
    // by instance ID. Messages, normal and velocity follow the record's order.
    record.collider = colliderA;
    record.otherCollider = colliderB;
    record.pointCount = 0;
    record.contactCount = 1;
    record.relativeVelocity = Vector2f(0.0f, 0.0f);
    record.state = kCollision2DEnter;
    record.swapped = false;
    // One sensor is enough to make the pair a trigger pair. Box2D calls no pre-solve for sensors,
    // so such a record keeps its zero points and zero velocity.
    record.trigger = fixtureA->IsSensor() || fixtureB->IsSensor();
    // A dropped record still occupies its key, and insert would leave it unchanged, so it is
    // overwritten in place.
    if (found != m_Pairs.end())
        found->second = record;
    else
        m_Pairs.insert(PairMap::value_type(key, record));
    m_HasEnteringPairs = true;
}

CollisionListener2D::PairMap::iterator CollisionListener2D::FindContactPair(b2Contact* contact)
{
    Collider2D* colliderA = ColliderOfFixture(contact->GetFixtureA());
    Collider2D* colliderB = ColliderOfFixture(contact->GetFixtureB());
    if (colliderA == nullptr || colliderB == nullptr)
        return m_Pairs.end();
    return m_Pairs.find(MakeKey(colliderA, colliderB));
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    if (!m_HasEnteringPairs)
        return;
    PROFILER_AUTO(gContactPreSolveProfile2D, nullptr);
    PairMap::iterator found = FindContactPair(contact);
    // Only an entering pair takes new values, so a staying pair keeps those of its impact. If
    // several contacts of an entering pair are pre-solved before the report, the last one's values
    // remain.
    if (found == m_Pairs.end() || found->second.state != kCollision2DEnter)
        return;
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    Collision2D& record = found->second;
    const b2Manifold* manifold = contact->GetManifold();
    const b2Body* bodyA = fixtureA->GetBody();
    const b2Body* bodyB = fixtureB->GetBody();
    record.pointCount = manifold->pointCount;
    record.worldManifold.Initialize(manifold, bodyA->GetTransform(), fixtureA->GetShape()->m_radius, bodyB->GetTransform(), fixtureB->GetShape()->m_radius);
    // A later contact of the pair may have its fixtures the other way round; the record keeps
    // the normal from its first collider toward its second.
    const bool reversed = ColliderOfFixture(fixtureA) != record.collider;
    // Box2D's normal runs from fixture A to fixture B. Only the normal depends on that order; the
    // world points stay as they are.
    if (reversed)
        record.worldManifold.normal = -record.worldManifold.normal;
    const b2Body* first = reversed ? bodyB : bodyA;
    const b2Body* second = reversed ? bodyA : bodyB;
    // Box2D pre-solves touching contacts only, so there is at least one point to read.
    const b2Vec2 point = record.worldManifold.points[0];
    // Velocities at the point include each body's spin and are read before this contact is solved.
    // A box falling at -10 onto static ground gives 0 - (-10) = 10 if the box is first, and -10 if
    // it is second.
    const b2Vec2 relative = second->GetLinearVelocityFromWorldPoint(point) - first->GetLinearVelocityFromWorldPoint(point);
    record.relativeVelocity = Vector2f(relative.x, relative.y);
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    PROFILER_AUTO(gContactEndProfile2D, nullptr);
    PairMap::iterator found = FindContactPair(contact);
    // A record in state 0 is finished already; ending its old contacts must not turn it into an
    // exit.
    if (found == m_Pairs.end() || found->second.state == kCollision2DNone)
        return;
    Collision2D& record = found->second;
    if (record.contactCount > 0)
        --record.contactCount;
    // Handlers change colliders and bodies while the report walks the records: the count is kept
    // (a body made kinematic there loses its contacts for good) but the record ends only once
    // the walk is over.
    if (m_Reporting)
    {
        m_ChangedWhileReporting = true;
        return;
    }
    // With two contacts the first end leaves one and the state stands. At zero the pair exits,
    // even from enter, so a pair that met and parted between two reports sends exit alone.
    if (record.contactCount == 0)
        record.state = TakesPartInContacts(*record.collider) && TakesPartInContacts(*record.otherCollider) ? kCollision2DExit : kCollision2DNone;
}

void CollisionListener2D::ReportCollisions()
{
    PROFILER_AUTO(gContactReportingProfile2D, nullptr);
    m_Reporting = true;
    m_ChangedWhileReporting = false;
    for (PairMap::iterator it = m_Pairs.begin(); it != m_Pairs.end(); ++it)
    {
        // Handlers' changes to the state show through this reference. It relies on no insert
        // happening during the walk, as growth of the table would move the records; BeginContact,
        // which inserts, runs inside Box2D's step.
        Collision2D& record = it->second;
        if (record.state != kCollision2DNone)
        {
            // A handler may deactivate either collider (state 0): the pair is then not reported
            // any further.
            const MessageIdentifier& message = MessageForState(record.state, record.trigger);
            if (record.trigger)
            {
                PROFILER_AUTO(gContactReportTriggersProfile2D, nullptr);
                SendToCollider(*record.collider, message, MessageData::Pointer(kCollider2DClassID, record.otherCollider));
                if (record.state != kCollision2DNone)
                    SendToCollider(*record.otherCollider, message, MessageData::Pointer(kCollider2DClassID, record.collider));
            }
            else
            {
                PROFILER_AUTO(gContactReportCollisionsProfile2D, nullptr);
                // Both sides get the address of the same record, so the flag is changed between
                // the two messages. A receiver that wants to keep its view has to copy the record.
                record.swapped = true;
                SendToCollider(*record.collider, message, MessageData::Pointer(kMessageParamCollision2D, &record));
                record.swapped = false;
                if (record.state != kCollision2DNone)
                    SendToCollider(*record.otherCollider, message, MessageData::Pointer(kMessageParamCollision2D, &record));
            }
        }
        // Erasing marks the slot; the walk goes on past it.
        if (record.state == kCollision2DEnter || record.state == kCollision2DStay)
            record.state = kCollision2DStay;
        else
            m_Pairs.erase(it);
    }
    m_Reporting = false;
    // The walk has turned each entering record into a staying one or erased it, so pre-solve has
    // nothing to fill in until the next BeginContact.
    m_HasEnteringPairs = false;
    if (m_ChangedWhileReporting)
        SettleAfterReport();
}

void CollisionListener2D::SettleAfterReport()
{
    m_ChangedWhileReporting = false;
    for (PairMap::iterator it = m_Pairs.begin(); it != m_Pairs.end(); ++it)
    {
        // State 0 here means that a handler dropped the pair after the walk had passed it. It is
        // tested first, so the colliders of such a record, which may be on their way out, are not
        // read.
        Collision2D& record = it->second;
        if (record.state == kCollision2DNone)
            m_Pairs.erase(it);
        else if (record.contactCount == 0)
            record.state = TakesPartInContacts(*record.collider) && TakesPartInContacts(*record.otherCollider) ? kCollision2DExit : kCollision2DNone;
    }
}

void CollisionListener2D::InvalidateColliderCollisions(Collider2D* collider)
{
    // The contact count is left alone: EndContact skips records in state 0, and BeginContact
    // starts them again with a count of 1.
    for (PairMap::iterator it = m_Pairs.begin(); it != m_Pairs.end(); ++it)
        if (Names(it->second, collider))
            it->second.state = kCollision2DNone;
    // During a report the walk may already be past some of these records, so SettleAfterReport has
    // to erase them.
    m_ChangedWhileReporting = m_ChangedWhileReporting || m_Reporting;
}

void CollisionListener2D::DestroyColliderCollisions(Collider2D* collider)
{
    // The walk of a report must not lose the slots under it: there the records only end.
    if (m_Reporting)
    {
        InvalidateColliderCollisions(collider);
        return;
    }
    for (PairMap::iterator it = m_Pairs.begin(); it != m_Pairs.end(); ++it)
        if (Names(it->second, collider))
            m_Pairs.erase(it);
}

void CollisionListener2D::Clear()
{
    m_Pairs.clear();
    // Left set, this flag would make EndContact hold back exits as if a report were still running.
    m_Reporting = false;
    m_ChangedWhileReporting = false;
    m_HasEnteringPairs = false;
}
