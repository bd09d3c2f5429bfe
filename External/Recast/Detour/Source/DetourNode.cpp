// The search node pool, the open-list heap and the cost-keyed queue of the nearest-wall search.
#include "External/Recast/Detour/Source/DetourNode.h"

#include <cstring>

#include "External/Recast/Detour/Source/DetourAlloc.h"

// Hands out search nodes by polygon reference and keeps the open ones in a heap by total.
// UpdateCost looks a reference up in the pool, then lowers the node's total or takes a new node
// and pushes it; Pop removes the cheapest and marks it closed. Heap entries point into the pool's
// node array, so both have to be cleared together before a new search.
dtNodePool::dtNodePool(int maxNodes, int hashSize)
    : m_nodes(nullptr), m_first(nullptr), m_next(nullptr), m_maxNodes(0), m_hashSize(0), m_nodeCount(0)
{
    // The chains hold 16-bit indices with 0xFFFF as their end; the hash masks with hashSize - 1.
    if (maxNodes <= 0 || maxNodes > kNodeNullIndex || hashSize <= 0 || (hashSize & (hashSize - 1)) != 0)
        return;
    m_nodes = (dtNode*)dtAlloc(sizeof(dtNode) * (size_t)maxNodes);
    m_next = (uint16_t*)dtAlloc(sizeof(uint16_t) * (size_t)maxNodes);
    m_first = (uint16_t*)dtAlloc(sizeof(uint16_t) * (size_t)hashSize);
    // When an allocation fails the sizes stay 0, which makes the lookups return before they touch
    // an array.
    if (!isValid())
        return;
    m_maxNodes = maxNodes;
    m_hashSize = hashSize;
    memset(m_first, 0xff, sizeof(uint16_t) * (size_t)hashSize);
    memset(m_next, 0xff, sizeof(uint16_t) * (size_t)maxNodes);
}

dtNodePool::~dtNodePool()
{
    dtFree(m_nodes);
    dtFree(m_next);
    dtFree(m_first);
}

void dtNodePool::clear()
{
    // Only the bucket heads need resetting: addNodeIdx rewrites a node's m_next entry before any
    // chain can reach it.
    if (m_first != nullptr)
        memset(m_first, 0xff, sizeof(uint16_t) * (size_t)m_hashSize);
    m_nodeCount = 0;
}

dtNode* dtNodePool::findNode(dtPolyRef id) const
{
    return getNodeAtIdx(findNodeIdx(id, getBucket(id)));
}

dtNode* dtNodePool::getNode(dtPolyRef id)
{
    const uint32_t bucket = getBucket(id);
    const uint32_t idx = findNodeIdx(id, bucket);
    return getNodeAtIdx(idx != 0 ? idx : addNodeIdx(id, bucket));
}

dtNodeQueue::dtNodeQueue(int capacity) : m_heap(nullptr), m_capacity(0), m_size(0)
{
    if (capacity <= 0)
        return;
    // Two entries more than the capacity: a push at capacity writes its slot before bubbling,
    // and the sentinel follows the last entry.
    m_heap = (Entry*)dtAlloc(sizeof(Entry) * ((size_t)capacity + 2));
    if (m_heap == nullptr)
        return;
    m_capacity = capacity;
    m_heap[0] = Sentinel();
}

dtNodeQueue::~dtNodeQueue()
{
    dtFree(m_heap);
}

void dtNodeQueue::bubbleUp(int i, dtNode* node)
{
    siftUp(i, Entry { node->total, node });
}

void dtNodeQueue::trickleDown(int i, dtNode* node)
{
    siftDown(i, Entry { node->total, node });
}

void dtNodeQueue::modify(dtNode* node)
{
    // The heap order says nothing about where a node sits, so this is a linear scan; a node not in
    // the heap changes nothing.
    for (int i = 0; i < m_size; ++i)
    {
        if (m_heap[i].node == node)
        {
            bubbleUp(i, node);
            return;
        }
    }
}

PolyQueue::PolyQueue(dtNodePool* pool, dtNodeQueue* openList) : m_Pool(pool), m_OpenList(openList)
{
}

int PolyQueue::GetEdge(const dtNode& node)
{
    int edge;
    // The edge's bits are stored in pos[0], so a node of this queue has no usable x position.
    memcpy(&edge, &node.pos[0], sizeof(edge));
    return edge;
}

void PolyQueue::SetEdge(dtNode& node, int edge)
{
    memcpy(&node.pos[0], &edge, sizeof(edge));
}

void PolyQueue::UpdateCost(dtPolyRef ref, dtNode* parent, int edge, float cost)
{
    dtNode* node = m_Pool->findNode(ref);
    if (node != nullptr)
    {
        // An equal cost keeps the first parent and edge: 4 against 4 returns, 3 against 4 goes on.
        // The negated test also turns away a NaN cost.
        if ((node->flags & kNodeClosed) != 0 || !(node->total > cost))
            return;
        // Must be set before modify, which copies the total into the heap entry.
        node->total = cost;
        node->pidx = m_Pool->getNodeIdx(parent);
        SetEdge(*node, edge);
        if ((node->flags & kNodeOpen) != 0)
            m_OpenList->modify(node);
        return;
    }
    node = m_Pool->getNode(ref);
    if (node == nullptr)
        return;
    node->total = cost;
    SetEdge(*node, edge);
    node->pidx = m_Pool->getNodeIdx(parent);
    node->flags = kNodeOpen;
    m_OpenList->push(node);
}

dtNode* PolyQueue::Pop()
{
    if (m_OpenList->empty())
        return nullptr;
    dtNode* node = m_OpenList->pop();
    node->flags = (node->flags & ~kNodeOpen) | kNodeClosed;
    return node;
}
