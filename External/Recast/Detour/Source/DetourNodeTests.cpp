// Tests of the search node pool, the open-list heap and the cost-keyed queue.
#include "External/Recast/Detour/Source/DetourNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

TEST(DetourNode, FullPoolStillFindsItsNodes)
{
    dtNodePool pool(4, 2);
    ASSERT_TRUE(pool.isValid());
    std::vector<dtNode*> nodes;
    for (dtPolyRef ref = 10; ref < 14; ++ref)
    {
        dtNode* node = pool.getNode(ref);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->id, ref);
        EXPECT_EQ(node->flags, 0u);
        EXPECT_EQ(node->pidx, 0u);
        nodes.push_back(node);
    }
    EXPECT_EQ(pool.getNode(14), nullptr);
    EXPECT_EQ(pool.findNode(14), nullptr);
    for (dtPolyRef ref = 10; ref < 14; ++ref)
    {
        EXPECT_EQ(pool.findNode(ref), nodes[ref - 10]);
        EXPECT_EQ(pool.getNode(ref), nodes[ref - 10]);
    }
    EXPECT_EQ(pool.getNodeAtIdx(pool.getNodeIdx(nodes[2])), nodes[2]);
    EXPECT_EQ(pool.getNodeIdx(nullptr), 0u);

    pool.clear();
    EXPECT_EQ(pool.getNodeCount(), 0);
    EXPECT_EQ(pool.findNode(11), nullptr);
    EXPECT_EQ(pool.getNode(13), nodes[0]);
}

TEST(DetourNode, PoolRefusesSizesItCannotIndex)
{
    EXPECT_FALSE(dtNodePool(0, 4).isValid());
    EXPECT_FALSE(dtNodePool(16, 3).isValid());
    EXPECT_FALSE(dtNodePool(65536, 16).isValid());
    dtNodePool invalid(16, 3);
    EXPECT_EQ(invalid.getNode(1), nullptr);
    EXPECT_EQ(invalid.findNode(1), nullptr);
}

TEST(DetourNode, HashSpreadsConsecutiveReferences)
{
    // The mixing steps of the pool's hash, in 32-bit unsigned arithmetic, then the bucket mask.
    uint32_t a = 1;
    a += ~(a << 15);
    a ^= a >> 10;
    a += a << 3;
    a ^= a >> 6;
    a += ~(a << 11);
    a ^= a >> 16;
    EXPECT_EQ(dtHashRef(1, 8), a & 7);
    std::vector<int> used(64, 0);
    for (dtPolyRef ref = 0; ref < 256; ++ref)
        used[dtHashRef(ref, 64)]++;
    for (int bucket = 0; bucket < 64; ++bucket)
        EXPECT_GT(used[bucket], 0) << bucket;
}

TEST(DetourNode, HeapPopsInOrderOfTotal)
{
    dtNodePool pool(32, 8);
    dtNodeQueue heap(32);
    ASSERT_TRUE(heap.isValid());
    const float totals[] = { 5, 3, 9, 1, 7, 3, 8, 2, 6, 4 };
    std::vector<dtNode*> nodes;
    for (int i = 0; i < 10; ++i)
    {
        dtNode* node = pool.getNode((dtPolyRef)i + 1);
        node->total = totals[i];
        heap.push(node);
        nodes.push_back(node);
    }
    // Lowering an open node's total moves it up.
    nodes[2]->total = 0.5f;
    heap.modify(nodes[2]);
    std::vector<float> popped;
    while (!heap.empty())
        popped.push_back(heap.pop()->total);
    EXPECT_EQ(popped, (std::vector<float>{ 0.5f, 1, 2, 3, 3, 4, 5, 6, 7, 8 }));
}

TEST(DetourNode, HeapPopsEqualTotalsInTheOrderItsSiftRulesGive)
{
    // Which of two equal totals pops first decides which node reaches a polygon first, and so
    // where the search places it: a heap that only keeps the least total on top can differ. The
    // rules, on a plain array: up while the parent's total is strictly greater; down by the right
    // child when the left one's total is strictly greater, all the way to a leaf, then up; a pop
    // trickles the last entry down from the root; a lowered node is found by a scan and moved up.
    struct Reference
    {
        std::vector<dtNode*> heap;
        void Up(size_t i, dtNode* node)
        {
            while (i > 0 && heap[(i - 1) / 2]->total > node->total)
            {
                heap[i] = heap[(i - 1) / 2];
                i = (i - 1) / 2;
            }
            heap[i] = node;
        }
        void Push(dtNode* node)
        {
            heap.push_back(node);
            Up(heap.size() - 1, node);
        }
        dtNode* Pop()
        {
            dtNode* top = heap[0];
            dtNode* last = heap.back();
            heap.pop_back();
            if (heap.empty())
                return top;
            size_t i = 0;
            for (size_t child = 1; child < heap.size(); child = i * 2 + 1)
            {
                if (child + 1 < heap.size() && heap[child]->total > heap[child + 1]->total)
                    child++;
                heap[i] = heap[child];
                i = child;
            }
            Up(i, last);
            return top;
        }
        void Lowered(dtNode* node)
        {
            for (size_t i = 0; i < heap.size(); ++i)
                if (heap[i] == node)
                    return Up(i, node);
        }
    };

    const int kNodes = 400;
    dtNodePool pool(kNodes, 128);
    dtNodeQueue queue(kNodes);
    ASSERT_TRUE(queue.isValid());
    Reference reference;
    std::mt19937 random(5);
    std::vector<dtNode*> open;
    int entered = 0, popped = 0;
    while (entered < kNodes || !open.empty())
    {
        const int action = (int)(random() % 8);
        if (entered < kNodes && (action < 4 || open.empty()))
        {
            // Few distinct totals, so that most comparisons meet a tie.
            dtNode* node = pool.getNode((dtPolyRef)++entered);
            node->total = (float)(random() % 6);
            queue.push(node);
            reference.Push(node);
            open.push_back(node);
        }
        else if (action < 6 && !open.empty())
        {
            dtNode* node = open[random() % open.size()];
            if (node->total >= 1.0f)
                node->total -= 1.0f;
            queue.modify(node);
            reference.Lowered(node);
        }
        else if (!open.empty())
        {
            dtNode* expected = reference.Pop();
            ASSERT_EQ(queue.pop(), expected) << "pop " << popped;
            open.erase(std::find(open.begin(), open.end(), expected));
            popped++;
        }
    }
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.pop(), nullptr);
    EXPECT_EQ(popped, kNodes);
}

TEST(DetourNode, PolyQueueKeepsTheLowestCost)
{
    dtNodePool pool(3, 4);
    dtNodeQueue heap(3);
    PolyQueue queue(&pool, &heap);
    queue.UpdateCost(1, nullptr, 0, 5.0f);
    dtNode* first = pool.findNode(1);
    ASSERT_NE(first, nullptr);
    queue.UpdateCost(2, first, 3, 4.0f);
    queue.UpdateCost(2, nullptr, 1, 6.0f);
    dtNode* second = pool.findNode(2);
    EXPECT_EQ(second->total, 4.0f);
    EXPECT_EQ(PolyQueue::GetEdge(*second), 3);
    EXPECT_EQ(pool.getNodeAtIdx(second->pidx), first);
    queue.UpdateCost(1, second, 2, 1.0f);
    EXPECT_EQ(first->total, 1.0f);
    EXPECT_EQ(PolyQueue::GetEdge(*first), 2);
    EXPECT_EQ(first->flags, (uint32_t)kNodeOpen);

    EXPECT_EQ(queue.Pop(), first);
    EXPECT_EQ(first->flags, (uint32_t)kNodeClosed);
    // A closed node is left alone; a full pool takes no new node.
    queue.UpdateCost(1, nullptr, 5, 0.0f);
    EXPECT_EQ(first->total, 1.0f);
    queue.UpdateCost(3, nullptr, 0, 2.0f);
    queue.UpdateCost(4, nullptr, 0, 0.5f);
    EXPECT_EQ(pool.findNode(4), nullptr);
    EXPECT_EQ(queue.Pop()->id, 3u);
    EXPECT_EQ(queue.Pop()->id, 2u);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.Pop(), nullptr);
}
