// Shared by the writers of the built-in resources file's rows: the row an object is written at,
// and the reset object a writer fills.
#pragma once

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/BuiltinResourceManager.h"

// The (name, class) row of the built-in table, or null when the table has none.
const BuiltinResourceManager::Resource* FindBuiltinResourceRow(const char* name, int classID);
// The path ID of the (name, class) row, also for a writer that runs without the engine's table
// filled (filling it would let the objects being written look up built-in objects that do not
// exist there); 0 when the table has no such row.
int BuiltinResourceRowPathID(const char* name, int classID);

// A new object of the class, reset; the writer destroys it once it is added.
template<class T>
T* ProduceBuiltinResource(int classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    object->Reset();
    return object;
}
