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
    // out once, findNode looks in it, and addNode hands out a new node (the reference must not
    // have one yet) or null when the pool is full.
    uint32_t getBucket(dtPolyRef id) const;
    dtNode* findNode(dtPolyRef id, uint32_t bucket) const;
    dtNode* addNode(dtPolyRef id, uint32_t bucket);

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

inline dtNode* dtNodePool::findNode(dtPolyRef id, uint32_t bucket) const
{
    if (m_hashSize == 0)
        return nullptr;
    for (uint16_t i = m_first[bucket]; i != kNodeNullIndex; i = m_next[i])
    {
        if (m_nodes[i].id == id)
            return &m_nodes[i];
    }
    return nullptr;
}

class dtNodeQueue
{
public:
    explicit dtNodeQueue(int capacity);
    ~dtNodeQueue();
    dtNodeQueue(const dtNodeQueue&) = delete;
    dtNodeQueue& operator=(const dtNodeQueue&) = delete;

    bool isValid() const { return m_heap != nullptr; }

    void clear() { m_size = 0; }
    dtNode* top() const { return m_heap[0].node; }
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

    Entry* m_heap;
    int m_capacity;
    int m_size;
};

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
