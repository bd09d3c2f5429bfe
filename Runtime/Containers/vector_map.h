// vector_map: a map kept as one sorted array of (key, value) pairs, for small tables that are
// filled once and then searched by bisection. Keys are unique; of two inserts with the same key
// the first wins.
#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "Runtime/Containers/stl_allocator.h"

// Every lookup bisects m_Data, which insert keeps sorted by Compare without duplicates. Iterators
// give write access to the key as well as the value, but changing a key in place would break the
// order the bisection relies on. An insert may shift or reallocate the entries, so iterators and
// references taken earlier must not be used after it.
template<class Key, class Value, class Compare = std::less<Key>, class Allocator = stl_allocator<std::pair<Key, Value>, kMemSTLId> >
class vector_map
{
public:
    typedef Key key_type;
    typedef Value mapped_type;
    typedef std::pair<Key, Value> value_type;
    typedef std::vector<value_type, Allocator> container_type;
    typedef typename container_type::iterator iterator;
    typedef typename container_type::const_iterator const_iterator;
    typedef typename container_type::size_type size_type;

    iterator begin() { return m_Data.begin(); }
    iterator end() { return m_Data.end(); }
    const_iterator begin() const { return m_Data.begin(); }
    const_iterator end() const { return m_Data.end(); }
    size_type size() const { return m_Data.size(); }
    bool empty() const { return m_Data.empty(); }
    void clear() { m_Data.clear(); }
    void reserve(size_type count) { m_Data.reserve(count); }

    iterator lower_bound(const Key& key)
    {
        return std::lower_bound(m_Data.begin(), m_Data.end(), key, KeyLess());
    }
    const_iterator lower_bound(const Key& key) const
    {
        return std::lower_bound(m_Data.begin(), m_Data.end(), key, KeyLess());
    }
    iterator find(const Key& key)
    {
        iterator found = lower_bound(key);
        // lower_bound stops at the first key not less than the one sought, so one more comparison
        // settles equality. With keys 1, 3, 5, a search for 4 stops at 5, and as 4 is less than 5
        // the answer is end().
        return found != end() && !Compare()(key, found->first) ? found : end();
    }
    const_iterator find(const Key& key) const
    {
        const_iterator found = lower_bound(key);
        return found != end() && !Compare()(key, found->first) ? found : end();
    }

    // Appending in key order costs no search.
    std::pair<iterator, bool> insert(const value_type& entry)
    {
        // Strictly greater than the last key: an equal one goes on to the search, which finds the
        // existing entry.
        if (m_Data.empty() || Compare()(m_Data.back().first, entry.first))
        {
            m_Data.push_back(entry);
            return std::make_pair(m_Data.end() - 1, true);
        }
        iterator at = lower_bound(entry.first);
        if (at != end() && !Compare()(entry.first, at->first))
            return std::make_pair(at, false);
        at = m_Data.insert(at, entry);
        return std::make_pair(at, true);
    }

    Value& operator[](const Key& key)
    {
        // A missing key is added with a default value. For a present key insert returns the
        // existing entry, and the default built here is discarded.
        return insert(value_type(key, Value())).first->second;
    }

private:
    struct KeyLess
    {
        bool operator()(const value_type& entry, const Key& key) const { return Compare()(entry.first, key); }
    };

    container_type m_Data;
};
