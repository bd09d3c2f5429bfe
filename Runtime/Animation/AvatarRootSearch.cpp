// The avatar root search: child lookup by path hash, the two scores and the pruned walk over
// the candidates.
#include "Runtime/Animation/AvatarRootSearch.h"

#include "Runtime/Animation/HierarchyPathHash.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

namespace
{
// A stored skeleton lists parents before children; a node that breaks that would make the
// path scoring revisit itself without end.
bool IsSkeletonNodeAfterItsParent(const kinetra::skeleton::Skeleton& skeleton, uint32_t node)
{
    // Node 0 is exempt because it has no parent to come after. A node that is its own parent
    // fails, as its index is not below itself.
    return node == 0 || skeleton.m_Node[node].m_ParentId < (int32_t)node;
}
}

Transform* FindChildWithID(Transform& parent, const kinetra::crc32& parentState, uint32_t wantedID, kinetra::crc32& childState, int32_t start)
{
    const int32_t count = parent.GetChildrenCount();
    // Returning here also keeps the modulo below from dividing by zero.
    if (count <= 0)
        return nullptr;
    // A negative start from a caller still lands on a child.
    const int32_t first = ((start % count) + count) % count;
    for (int32_t i = 0; i < count; ++i)
    {
        Transform* child = parent.GetChild((first + i) % count);
        // Continuing the parent's register hashes the child's whole path without building the path
        // string.
        const kinetra::crc32 state = AppendPathToHash(parentState, child->GetName());
        if (state.Checksum() == wantedID)
        {
            childState = state;
            return child;
        }
    }
    return nullptr;
}

int32_t HiearchyMatches(Transform& candidate, const kinetra::skeleton::Skeleton& skeleton, int32_t node, const kinetra::crc32& state)
{
    if (node < 0 || (uint32_t)node >= skeleton.m_Count)
        return 0;
    int32_t found = 0;
    int32_t sum = 0;
    // Starting at node is enough, because a valid child comes after its parent in the list.
    for (uint32_t j = (uint32_t)node; j < skeleton.m_Count; ++j)
    {
        if (skeleton.m_Node[j].m_ParentId != node || !IsSkeletonNodeAfterItsParent(skeleton, j))
            continue;
        kinetra::crc32 childState;
        // Passing found as the start is a shortcut: when the transforms are in skeleton order, the
        // next child is tried first. A stray or reordered child only costs more steps, since the
        // search wraps around all children.
        Transform* child = FindChildWithID(candidate, state, skeleton.m_ID[j], childState, found);
        if (child == nullptr)
            continue;
        // One for the child itself plus whatever was found below it. A node without a matching
        // child is passed over along with its whole branch.
        sum += HiearchyMatches(*child, skeleton, (int32_t)j, childState) + 1;
        ++found;
    }
    return sum;
}

int32_t HiearchyMatchesOpt(Transform& candidate, const kinetra::skeleton::Skeleton& skeleton, const uint32_t* nameIDs)
{
    const int32_t childCount = candidate.GetChildrenCount();
    if (childCount == 0 || nameIDs == nullptr)
        return 0;
    int32_t matches = 0;
    for (int32_t c = 0; c < childCount; ++c)
    {
        const uint32_t nameID = kinetra::processCRC32(candidate.GetChild(c)->GetName());
        // There is no break, so one child scores once for every node of its name: a single "Hand"
        // child against two "Hand" nodes counts 2. nameIDs needs an entry for each skeleton node.
        for (uint32_t i = 0; i < skeleton.m_Count; ++i)
            if (nameIDs[i] == nameID)
                ++matches;
    }
    return matches;
}

void BuildTransformList(Transform& root, dynamic_array<Transform*>& list)
{
    list.push_back(&root);
    const int32_t childCount = root.GetChildrenCount();
    for (int32_t c = 0; c < childCount; ++c)
        BuildTransformList(*root.GetChild(c), list);
}

Transform* FindAvatarRoot(const kinetra::skeleton::Skeleton& skeleton, const uint32_t* nameIDs, Transform& transform, bool matchPaths, const char* ownerName)
{
    // Reports only the first misplaced node and then carries on, as the path scoring skips such
    // nodes by itself. Bare-name scoring does not look at parents and needs no check.
    if (matchPaths)
        for (uint32_t j = 1; j < skeleton.m_Count; ++j)
            if (!IsSkeletonNodeAfterItsParent(skeleton, j))
            {
                ErrorString(Format("Avatar '%s': skeleton node %u has parent %d, which does not come before it; the node is skipped", ownerName, j,
                    skeleton.m_Node[j].m_ParentId));
                break;
            }

    dynamic_array<Transform*> list(kMemTempAlloc);
    list.reserve((size_t)skeleton.m_Count * 2);
    BuildTransformList(transform, list);

    Transform* best = nullptr;
    // With a start of 0 and a strict comparison below, a candidate that finds nothing is never
    // chosen, and an equal score leaves the earlier one in place.
    int32_t bestScore = 0;
    const size_t candidateCount = list.size();
    for (size_t i = 0; i < candidateCount; ++i)
    {
        Transform& candidate = *list[i];
        // The all-ones register stands for the empty path, so the candidate's own name is not part
        // of any hash and the avatar root may have any name.
        const int32_t score = matchPaths ? HiearchyMatches(candidate, skeleton, 0, kinetra::crc32(0xFFFFFFFFu)) : HiearchyMatchesOpt(candidate, skeleton, nameIDs);
        if (score > bestScore)
        {
            best = &candidate;
            bestScore = score;
        }
        // Pruned once the best score reaches the number of candidates still to visit: the
        // avatar root usually sits near the top of the list.
        if ((size_t)bestScore >= candidateCount - i - 1)
            break;
    }
    return best;
}
