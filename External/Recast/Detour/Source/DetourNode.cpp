// The search node pool, the open-list heap and the cost-keyed queue of the nearest-wall search.
#include "External/Recast/Detour/Source/DetourNode.h"

#include <cstring>

#include "External/Recast/Detour/Source/DetourAlloc.h"

dtNodePool::dtNodePool(int maxNodes, int hashSize)
    : m_nodes(nullptr), m_first(nullptr), m_next(nullptr), m_maxNodes(0), m_hashSize(0), m_nodeCount(0)
{
    // The chains hold 16-bit indices with 0xFFFF as their end; the hash masks with hashSize - 1.
    if (maxNodes <= 0 || maxNodes > kNodeNullIndex || hashSize <= 0 || (hashSize & (hashSize - 1)) != 0)
        return;
    m_nodes = (dtNode*)dtAlloc(sizeof(dtNode) * (size_t)maxNodes);
    m_next = (uint16_t*)dtAlloc(sizeof(uint16_t) * (size_t)maxNodes);
    m_first = (uint16_t*)dtAlloc(sizeof(uint16_t) * (size_t)hashSize);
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
    if (m_first != nullptr)
        memset(m_first, 0xff, sizeof(uint16_t) * (size_t)m_hashSize);
    m_nodeCount = 0;
}

dtNode* dtNodePool::findNode(dtPolyRef id) const
{
    return findNode(id, getBucket(id));
}

dtNode* dtNodePool::getNode(dtPolyRef id)
{
    const uint32_t bucket = getBucket(id);
    dtNode* node = findNode(id, bucket);
    return node != nullptr ? node : addNode(id, bucket);
}

dtNode* dtNodePool::addNode(dtPolyRef id, uint32_t bucket)
{
    if (m_hashSize == 0 || m_nodeCount >= m_maxNodes)
        return nullptr;
    const uint16_t i = (uint16_t)m_nodeCount++;
    dtNode* node = &m_nodes[i];
    node->pidx = 0;
    node->cost = 0;
    node->total = 0;
    node->id = id;
    node->flags = 0;
    m_next[i] = m_first[bucket];
    m_first[bucket] = i;
    return node;
}

dtNodeQueue::dtNodeQueue(int capacity) : m_heap(nullptr), m_capacity(0), m_size(0)
{
    if (capacity <= 0)
        return;
    // One entry more than the capacity: a push at capacity writes its slot before bubbling.
    m_heap = (Entry*)dtAlloc(sizeof(Entry) * ((size_t)capacity + 1));
    if (m_heap != nullptr)
        m_capacity = capacity;
}

dtNodeQueue::~dtNodeQueue()
{
    dtFree(m_heap);
}

void dtNodeQueue::siftUp(int i, Entry entry)
{
    int parent = (i - 1) / 2;
    while (i > 0 && m_heap[parent].total > entry.total)
    {
        m_heap[i] = m_heap[parent];
        i = parent;
        parent = (i - 1) / 2;
    }
    m_heap[i] = entry;
}

void dtNodeQueue::siftDown(int i, Entry entry)
{
    int child = i * 2 + 1;
    while (child < m_size)
    {
        if (child + 1 < m_size && m_heap[child].total > m_heap[child + 1].total)
            child++;
        m_heap[i] = m_heap[child];
        i = child;
        child = i * 2 + 1;
    }
    siftUp(i, entry);
}

void dtNodeQueue::bubbleUp(int i, dtNode* node)
{
    siftUp(i, Entry { node->total, node });
}

void dtNodeQueue::trickleDown(int i, dtNode* node)
{
    siftDown(i, Entry { node->total, node });
}

dtNode* dtNodeQueue::pop()
{
    dtNode* result = m_heap[0].node;
    m_size--;
    siftDown(0, m_heap[m_size]);
    return result;
}

void dtNodeQueue::push(dtNode* node)
{
    // A heap at capacity takes no more: the pool never hands out more nodes than it holds.
    if (m_heap == nullptr || m_size > m_capacity)
        return;
    m_size++;
    bubbleUp(m_size - 1, node);
}

void dtNodeQueue::modify(dtNode* node)
{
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
        if ((node->flags & kNodeClosed) != 0 || !(node->total > cost))
            return;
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
