// The instance IDs given to the local IDs of one data file. The local IDs a file's own object
// table uses run from 1 up with few gaps, so they live in a plain array indexed by local ID: a
// whole file's IDs are looked up in order with no search and no allocation per ID. Any other
// local ID (negative, or far past what the file holds so far, as a reference from data may name)
// goes to an ordered map, so that a huge ID costs one map entry and not an array up to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"

class FileInstanceIDTable
{
public:
    FileInstanceIDTable();

    // The instance ID of the local ID, 0 for none.
    int32_t Find(int32_t localID) const;
    // Gives the local ID, which has none yet, a nonzero instance ID.
    void Insert(int32_t localID, int32_t instanceID);
    // False when the local ID had no instance ID.
    bool Erase(int32_t localID);
    size_t Size() const { return m_DenseCount + m_Sparse.size(); }
    // Forgets every ID and gives back the room.
    void Clear();

    // Calls function(localID, instanceID) for every entry in ascending local ID.
    template<class Function>
    void ForEach(Function function) const
    {
        Sparse::const_iterator sparse = m_Sparse.begin();
        for (; sparse != m_Sparse.end() && sparse->first < 0; ++sparse)
            function(sparse->first, sparse->second);
        for (size_t localID = 0; localID < m_Dense.size(); ++localID)
            if (m_Dense[localID] != 0)
                function((int32_t)localID, m_Dense[localID]);
        for (; sparse != m_Sparse.end(); ++sparse)
            function(sparse->first, sparse->second);
    }

private:
    typedef std::map<int32_t, int32_t, std::less<int32_t>, stl_allocator<std::pair<const int32_t, int32_t>, kMemSerializationId> > Sparse;

    // The array covers local IDs up to this for a table of that many entries: at most a few
    // empty slots per ID held.
    static size_t DenseLimit(size_t entries) { return 2 * entries + 64; }
    void GrowDense(size_t size);

    // Instance ID by local ID, 0 for none; local IDs from 0 to size - 1.
    dynamic_array<int32_t> m_Dense;
    size_t m_DenseCount = 0;
    // Every local ID with an instance ID outside the array's range.
    Sparse m_Sparse;
};
