// The search for the transform that plays an avatar's root inside an animated hierarchy: every
// candidate of the hierarchy is scored by how many skeleton nodes it finds below itself, by path
// hash (full hierarchy) or by bare name among its direct children (flattened hierarchy).
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/kinetra/generic/crc32.h"

class Transform;

namespace kinetra
{
namespace skeleton
{
struct Skeleton;
}
}

// The child of parent whose path, continued from parentState, hashes to wantedID; the search
// starts at child start (modulo the child count) and wraps, so the first duplicate met going
// forward wins. childState receives the child's register; it is left alone when none matches.
Transform* FindChildWithID(Transform& parent, const kinetra::crc32& parentState, uint32_t wantedID, kinetra::crc32& childState, int32_t start);

// How many skeleton nodes below node were found under candidate, each as a child of the
// transform found for its parent; state is the register of node's path. Nodes whose parent
// index is not below their own are never visited.
int32_t HiearchyMatches(Transform& candidate, const kinetra::skeleton::Skeleton& skeleton, int32_t node, const kinetra::crc32& state);

// The name matches between candidate's direct children and the skeleton's name IDs, one per
// (child, node) pair.
int32_t HiearchyMatchesOpt(Transform& candidate, const kinetra::skeleton::Skeleton& skeleton, const uint32_t* nameIDs);

// Appends root and its whole subtree, depth first, parent before children in child order.
void BuildTransformList(Transform& root, dynamic_array<Transform*>& list);

// The transform of transform's subtree that best plays the avatar root, the earlier one on a tie;
// null when no candidate found a node. ownerName names the avatar in the error about a skeleton
// whose parent indices are out of order.
Transform* FindAvatarRoot(const kinetra::skeleton::Skeleton& skeleton, const uint32_t* nameIDs, Transform& transform, bool matchPaths,
    const char* ownerName = "");
