// delayed_set: an ordered set whose insertions and erasures are queued and applied together
// later, so that code walking the set may add and remove entries without disturbing the walk.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "Runtime/Containers/stl_allocator.h"

template<class T, MemLabelIdentifier LabelIdentifier, class Compare = std::less<T> >
class delayed_set
{
public:
    typedef std::set<T, Compare, stl_allocator<T, LabelIdentifier> > set_type;
    typedef typename set_type::const_iterator const_iterator;
    // (add flag, value), in the order queued.
    typedef std::pair<bool, T> change;

    void add_delayed(const T& value) { m_Pending.push_back(change(true, value)); }
    void remove_delayed(const T& value) { m_Pending.push_back(change(false, value)); }

    // Adds what is not there and erases what is, change by change in queued order.
    void apply_delayed()
    {
        for (const change& pending : m_Pending)
        {
            if (pending.first)
                m_Set.insert(pending.second);
            else
                m_Set.erase(pending.second);
        }
        m_Pending.clear();
    }

    const_iterator begin() const { return m_Set.begin(); }
    const_iterator end() const { return m_Set.end(); }
    size_t size() const { return m_Set.size(); }
    bool empty() const { return m_Set.empty(); }
    size_t pending_count() const { return m_Pending.size(); }

private:
    set_type m_Set;
    std::vector<change, stl_allocator<change, LabelIdentifier> > m_Pending;
};
