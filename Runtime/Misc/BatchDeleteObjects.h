// Batch deletion: many objects (a destroyed hierarchy, unloaded assets) are collected into one
// batch and freed together under a single hold of the object-creation lock.
#pragma once

#include <cstdint>

class Object;

struct BatchDelete
{
    uint64_t reservedCount;
    uint64_t objectCount;
    // Null entries are skipped.
    Object** objects;
};

BatchDelete CreateBatchDelete(uint64_t count);
// Appends one object; refuses (logging an error) once the batch holds as many as it was made for.
bool AppendToBatchDelete(BatchDelete& batch, Object* object);
// Frees the filled entries in order and the array; the batch is empty afterwards.
void CommitBatchDelete(BatchDelete& batch);
// Frees the objects of the IDs that are in memory; nothing is loaded.
void BatchDeleteObjectInternal(const int32_t* instanceIDs, int count);
void InitializeBatchDelete();
void CleanupBatchDelete();
bool DoesClassRequireMainThreadDeallocation(int classID);
