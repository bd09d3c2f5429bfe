// Test-side allocator of the animation runtime's tests: hands out engine blocks until its budget
// of allocations is spent and tracks what is live, so that a test can fail every allocation of a
// Create in turn and check that nothing is left behind.
#pragma once

#include <gtest/gtest.h>

#include <set>

#include "Runtime/kinetra/memory/kinetraallocator.h"

namespace kinetra_test
{
class BudgetAllocator : public kinetra::memory::Allocator
{
public:
    explicit BudgetAllocator(int budget) : m_Budget(budget), m_Engine(kMemAnimation) {}
    ~BudgetAllocator()
    {
        for (void* p : m_Live)
            m_Engine.Deallocate(p);
    }
    void* Allocate(size_t size, size_t align) override
    {
        ++m_Requests;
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
    // Every Allocate call so far, served or not.
    size_t RequestCount() const { return m_Requests; }

private:
    int m_Budget;
    size_t m_Requests = 0;
    kinetra::memory::KinetraAllocator m_Engine;
    std::set<void*> m_Live;
};
}
