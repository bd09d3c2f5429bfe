// The array of a file's dense local IDs and the map of the others.
#include "Runtime/Serialize/FileInstanceIDTable.h"

#include <algorithm>

namespace
{
// The first array: a small file's IDs need no growing.
const size_t kFirstDenseSize = 64;
}

FileInstanceIDTable::FileInstanceIDTable()
    : m_Dense(kMemSerialization)
{
}

int32_t FileInstanceIDTable::Find(int32_t localID) const
{
    // A local ID inside the array's range is never in the map, so an empty slot already means
    // there is no ID.
    if (localID >= 0 && (size_t)localID < m_Dense.size())
        return m_Dense[(size_t)localID];
    Sparse::const_iterator found = m_Sparse.find(localID);
    return found != m_Sparse.end() ? found->second : 0;
}

void FileInstanceIDTable::GrowDense(size_t size)
{
    const size_t oldSize = m_Dense.size();
    m_Dense.resize_initialized(size, 0);
    // Entries the array covers now leave the map.
    Sparse::iterator entry = m_Sparse.lower_bound((int32_t)oldSize);
    // The map is ordered, so the walk starts at the first ID the old array did not cover and stops
    // at the first one beyond the new size. Moving the entries keeps Size() unchanged.
    while (entry != m_Sparse.end() && (size_t)entry->first < size)
    {
        m_Dense[(size_t)entry->first] = entry->second;
        ++m_DenseCount;
        entry = m_Sparse.erase(entry);
    }
}

void FileInstanceIDTable::Insert(int32_t localID, int32_t instanceID)
{
    if (localID >= 0)
    {
        const size_t index = (size_t)localID;
        // The limit counts the entry being added: an empty table allows 66 slots, so local ID 65
        // goes to the array and 66 to the map.
        const size_t limit = DenseLimit(Size() + 1);
        // Doubling keeps repeated growth cheap. The cap never cuts off index, which is below
        // limit.
        if (index >= m_Dense.size() && index < limit)
            GrowDense(std::min(std::max({ index + 1, 2 * m_Dense.size(), kFirstDenseSize }), limit));
        if (index < m_Dense.size())
        {
            // Only filling an empty slot adds an entry; replacing an ID does not.
            if (m_Dense[index] == 0)
                ++m_DenseCount;
            m_Dense[index] = instanceID;
            return;
        }
    }
    m_Sparse[localID] = instanceID;
}

bool FileInstanceIDTable::Erase(int32_t localID)
{
    if (localID >= 0 && (size_t)localID < m_Dense.size())
    {
        if (m_Dense[(size_t)localID] == 0)
            return false;
        m_Dense[(size_t)localID] = 0;
        --m_DenseCount;
        return true;
    }
    return m_Sparse.erase(localID) != 0;
}

void FileInstanceIDTable::Clear()
{
    m_Dense.clear_dealloc();
    m_DenseCount = 0;
    m_Sparse.clear();
}
