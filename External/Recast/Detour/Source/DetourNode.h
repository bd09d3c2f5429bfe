// Search nodes of the path and local searches: the node pool that hands out one node per polygon
// reference through a small hash, the binary min-heap of open nodes ordered by total cost, and
// the cost-keyed queue of the nearest-wall search. All storage is taken at construction.
#pragma once

#include <cstdint>

typedef uint32_t dtPolyRef;

enum dtNodeFlags
{
    kNodeOpen = 0x01,
    kNodeClosed = 0x02
};

// An empty bucket, or the end of a bucket's chain.
const uint16_t kNodeNullIndex = 0xffff;

struct dtNode
{
    float pos[3];
    // Cost from the start, and cost plus heuristic.
    float cost;
    float total;
    // The parent's pool index + 1 (0 for none), and the open and closed flags.
    uint32_t pidx : 30;
    uint32_t flags : 2;
    dtPolyRef id;
};
static_assert(sizeof(dtNode) == 28, "a node is seven words");

class dtNodePool
{
public:
    // Buckets must be a power of two; at most 65535 nodes, as the chains hold 16-bit indices.
    dtNodePool(int maxNodes, int hashSize);
    ~dtNodePool();
    dtNodePool(const dtNodePool&) = delete;
    dtNodePool& operator=(const dtNodePool&) = delete;

    // False when the pool could not take its storage.
    bool isValid() const { return m_nodes != nullptr && m_first != nullptr && m_next != nullptr; }

    void clear();
    // Finds the node of the reference, or hands out a new one; null when the pool is full.
    dtNode* getNode(dtPolyRef id);
    dtNode* findNode(dtPolyRef id) const;
    // The same two steps apart, for a caller that decides between them: the bucket is worked
    // out once, findNodeIdx looks in it, and addNodeIdx hands out a new node (the reference must
    // not have one yet). Both answer pool index + 1, 0 for none or when the pool is full.
    uint32_t getBucket(dtPolyRef id) const;
    uint32_t findNodeIdx(dtPolyRef id, uint32_t bucket) const;
    uint32_t addNodeIdx(dtPolyRef id, uint32_t bucket);

    // Pool index + 1 of the node (0 for null), the form a node stores its parent in.
    uint32_t getNodeIdx(const dtNode* node) const
    {
        return node != nullptr ? (uint32_t)(node - m_nodes) + 1 : 0;
    }
    dtNode* getNodeAtIdx(uint32_t idx) const
    {
        return idx != 0 ? &m_nodes[idx - 1] : nullptr;
    }

    int getMaxNodes() const { return m_maxNodes; }
    int getHashSize() const { return m_hashSize; }
    int getNodeCount() const { return m_nodeCount; }

private:
    dtNode* m_nodes;
    uint16_t* m_first;
    uint16_t* m_next;
    int m_maxNodes;
    int m_hashSize;
    int m_nodeCount;
};

// The bucket of a reference in a pool of the given (power of two) bucket count.
inline uint32_t dtHashRef(dtPolyRef ref, int hashSize)
{
    uint32_t a = ref;
    a += ~(a << 15);
    a ^= (a >> 10);
    a += (a << 3);
    a ^= (a >> 6);
    a += ~(a << 11);
    a ^= (a >> 16);
    return a & (uint32_t)(hashSize - 1);
}

// Inline: the path search looks up every neighbour of every node it closes. A pool without
// storage has no buckets: its bucket 0 holds nothing.
inline uint32_t dtNodePool::getBucket(dtPolyRef id) const
{
    return m_hashSize != 0 ? dtHashRef(id, m_hashSize) : 0;
}

inline uint32_t dtNodePool::findNodeIdx(dtPolyRef id, uint32_t bucket) const
{
    if (m_hashSize == 0)
        return 0;
    for (uint16_t i = m_first[bucket]; i != kNodeNullIndex; i = m_next[i])
    {
        if (m_nodes[i].id == id)
            return (uint32_t)i + 1;
    }
    return 0;
}

inline uint32_t dtNodePool::addNodeIdx(dtPolyRef id, uint32_t bucket)
{
    if (m_hashSize == 0 || m_nodeCount >= m_maxNodes)
        return 0;
    const uint16_t i = (uint16_t)m_nodeCount++;
    dtNode& node = m_nodes[i];
    node.pidx = 0;
    node.cost = 0;
    node.total = 0;
    node.id = id;
    node.flags = 0;
    m_next[i] = m_first[bucket];
    m_first[bucket] = i;
    return (uint32_t)i + 1;
}

class dtNodeQueue
{
public:
    explicit dtNodeQueue(int capacity);
    ~dtNodeQueue();
    dtNodeQueue(const dtNodeQueue&) = delete;
    dtNodeQueue& operator=(const dtNodeQueue&) = delete;

    bool isValid() const { return m_heap != nullptr; }

    void clear();
    dtNode* top() const { return m_heap[0].node; }
    // Null when empty.
    dtNode* pop();
    void push(dtNode* node);
    // The node's total went down: finds it in the heap and moves it up.
    void modify(dtNode* node);
    bool empty() const { return m_size == 0; }
    int getCapacity() const { return m_capacity; }

    void bubbleUp(int i, dtNode* node);
    void trickleDown(int i, dtNode* node);

private:
    // Each entry keeps its node's total beside the node, so that the heap's comparisons read
    // the heap alone; modify brings an entry's copy up to date.
    struct Entry
    {
        float total;
        dtNode* node;
    };
    void siftUp(int i, Entry entry);
    void siftDown(int i, Entry entry);

    // The entry after the last holds a total of +infinity, which no total is greater than: a
    // last left child is then taken without testing that it has a right one.
    static Entry Sentinel();

    Entry* m_heap;
    int m_capacity;
    int m_size;
};

// Inline: the path search pushes and pops every node it enters and closes.
inline dtNodeQueue::Entry dtNodeQueue::Sentinel()
{
    return Entry { __builtin_inff(), nullptr };
}

inline void dtNodeQueue::clear()
{
    m_size = 0;
    if (m_heap != nullptr)
        m_heap[0] = Sentinel();
}

inline void dtNodeQueue::siftUp(int i, Entry entry)
{
    while (i > 0)
    {
        const int parent = (i - 1) / 2;
        if (!(m_heap[parent].total > entry.total))
            break;
        m_heap[i] = m_heap[parent];
        i = parent;
    }
    m_heap[i] = entry;
}

inline void dtNodeQueue::siftDown(int i, Entry entry)
{
    int child = i * 2 + 1;
    while (child < m_size)
    {
        child += m_heap[child].total > m_heap[child + 1].total ? 1 : 0;
        m_heap[i] = m_heap[child];
        i = child;
        child = i * 2 + 1;
    }
    siftUp(i, entry);
}

inline dtNode* dtNodeQueue::pop()
{
    if (m_size <= 0)
        return nullptr;
    dtNode* result = m_heap[0].node;
    m_size--;
    const Entry last = m_heap[m_size];
    m_heap[m_size] = Sentinel();
    if (m_size > 0)
        siftDown(0, last);
    return result;
}

inline void dtNodeQueue::push(dtNode* node)
{
    // A heap at capacity takes no more: the pool never hands out more nodes than it holds.
    if (m_heap == nullptr || m_size > m_capacity)
        return;
    m_size++;
    m_heap[m_size] = Sentinel();
    siftUp(m_size - 1, Entry { node->total, node });
}

// The open list of the nearest-wall search: nodes keyed by the cost given, each remembering the
// edge of its parent it was entered through. Works on a pool and heap the query owns.
class PolyQueue
{
public:
    PolyQueue(dtNodePool* pool, dtNodeQueue* openList);

    // Enters the reference with the cost, or lowers the cost of an open node; a closed node,
    // one already as cheap, or a full pool leaves things as they are.
    void UpdateCost(dtPolyRef ref, dtNode* parent, int edge, float cost);
    // Takes the cheapest open node and closes it; null when none is open.
    dtNode* Pop();
    bool IsEmpty() const { return m_OpenList->empty(); }

    static int GetEdge(const dtNode& node);
    static void SetEdge(dtNode& node, int edge);

private:
    dtNodePool* m_Pool;
    dtNodeQueue* m_OpenList;
};
