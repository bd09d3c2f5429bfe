// CollisionListener2D: the 2D world's contact listener. During a step it folds Box2D's contacts
// into one Collision2D record per pair of colliders; once the step has returned it sends the
// collision and trigger messages to both colliders' game objects.
#pragma once

#include <box2d/b2_world_callbacks.h>

#include <sparsehash/dense_hash_map>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Physics2D/Collision2D.h"

class CollisionListener2D : public b2ContactListener
{
public:
    // The collider with the smaller instance ID first, so both orders of a pair meet one record.
    struct ColliderKey
    {
        Collider2D* first;
        Collider2D* second;
        bool operator==(const ColliderKey& other) const { return first == other.first && second == other.second; }
    };

    // Mixes the two pointers: hashing never reads a collider, so a record may outlive its
    // colliders until the report that drops it.
    struct ColliderKeyHashFunctor
    {
        size_t operator()(const ColliderKey& key) const;
    };

    typedef google::dense_hash_map<ColliderKey, Collision2D, ColliderKeyHashFunctor, std::equal_to<ColliderKey>,
        stl_allocator<std::pair<const ColliderKey, Collision2D>, kMemSTLId, 16> > PairMap;

    CollisionListener2D();

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    // Sends the recorded contacts' messages, first collider then second for each pair; touching
    // pairs go on to report stay, ended and invalidated ones are dropped.
    void ReportCollisions();
    // The collider's fixtures were destroyed: its pairs are dropped at the next report without a
    // message.
    void InvalidateColliderCollisions(Collider2D* collider);
    // The collider goes away: its pairs are dropped at once (during a report, when it ends).
    void DestroyColliderCollisions(Collider2D* collider);
    // The world went away with every fixture in it.
    void Clear();

    const PairMap& GetPairs() const { return m_Pairs; }
    // The pair's record, or null.
    const Collision2D* FindPair(const Collider2D* colliderA, const Collider2D* colliderB) const;

private:
    static ColliderKey MakeKey(Collider2D* colliderA, Collider2D* colliderB);
    // The record of the contact's two colliders, or the end.
    PairMap::iterator FindContactPair(b2Contact* contact);
    // State 1 or 3 becomes 3 (the pair touches on); state 0 or 2 is erased. A pair whose last
    // contact ended while handlers ran ends now, and reports exit at the next report.
    void SettleAfterReport();

    PairMap m_Pairs;
    bool m_Reporting;
    // Records changed by handlers during a report, settled once the walk is over.
    bool m_ChangedWhileReporting;
    // Some record may be waiting for its first pre-solve; the solver's calls skip the lookup
    // otherwise.
    bool m_HasEnteringPairs;
};
