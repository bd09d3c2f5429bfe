// Test helper: an allocator that hands out engine blocks until its budget of allocations is
// spent and tracks what is live, so that a test can check that a failed Create gives back
// everything it took.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "Runtime/kinetra/memory/kinetraallocator.h"

class BudgetAllocator : public kinetra::memory::Allocator
{
public:
    explicit BudgetAllocator(int budget) : m_Budget(budget), m_Engine(kMemAnimation) {}
    ~BudgetAllocator()
    {
        for (void* p : m_Live)
            m_Engine.Deallocate(p);
    }
    BudgetAllocator(const BudgetAllocator&) = delete;
    BudgetAllocator& operator=(const BudgetAllocator&) = delete;

    void* Allocate(size_t size, size_t align) override
    {
        if (m_Budget-- <= 0)
            return nullptr;
        void* p = m_Engine.Allocate(size, align);
        m_Live.insert(p);
        return p;
    }
    void Deallocate(void* p) override
    {
        if (p == nullptr)
            return;
        EXPECT_EQ(m_Live.erase(p), 1u) << "gave back a block it did not hand out";
        m_Engine.Deallocate(p);
    }
    size_t LiveCount() const { return m_Live.size(); }

private:
    int m_Budget;
    kinetra::memory::KinetraAllocator m_Engine;
    std::set<void*> m_Live;
};

// Runs create with budgets of 0, 1, 2 ... allocations until it succeeds, checking that each
// failed attempt gave back everything it took; the number of allocations it needed, or −1 when
// it did not succeed within maxBudget.
inline int ExpectCreateGivesBackOnFailure(const std::function<bool(kinetra::memory::Allocator&)>& create, int maxBudget)
{
    for (int budget = 0; budget <= maxBudget; ++budget)
    {
        SCOPED_TRACE(testing::Message() << "allocations allowed: " << budget);
        BudgetAllocator allocator(budget);
        if (create(allocator))
            return budget;
        EXPECT_EQ(allocator.LiveCount(), 0u);
    }
    ADD_FAILURE() << "never succeeded within " << maxBudget << " allocations";
    return -1;
}
