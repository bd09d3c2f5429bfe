// Creating, filling and committing object batches; the commit runs on the calling thread.
#include "Runtime/Misc/BatchDeleteObjects.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
ProfilerInformation gBatchDeleteObjectsThread("BatchDeleteObjectsThread", kProfilerLoading);
// Registered for the profiler's list of samples; the commit uses the thread sample only.
ProfilerInformation gBatchDeleteObjects("BatchDeleteObjects", kProfilerLoading);

// The array is allocated in CreateBatchDelete and freed in CommitBatchDelete; both take the label
// from here so that the two match.
MemLabelId BatchLabel() { return MemLabelId(kMemGarbageCollectorId); }
}

BatchDelete CreateBatchDelete(uint64_t count)
{
    BatchDelete batch;
    batch.reservedCount = count;
    batch.objectCount = 0;
    // A count of 0 leaves the array null, so appends are refused and the commit has nothing to
    // free. The entries are not set here; only those below objectCount may be read.
    batch.objects = count != 0 ? static_cast<Object**>(KORVA_MALLOC_ALIGNED(BatchLabel(), (size_t)count * sizeof(Object*), 16)) : nullptr;
    return batch;
}

bool AppendToBatchDelete(BatchDelete& batch, Object* object)
{
    // A batch made for 4 objects takes indexes 0 to 3 and refuses the fifth, which stays with the
    // caller.
    if (batch.objectCount >= batch.reservedCount)
    {
        ErrorString(Format("A batch of objects to delete was made for %llu objects and cannot take more; the object is not deleted.",
            (unsigned long long)batch.reservedCount));
        return false;
    }
    batch.objects[batch.objectCount++] = object;
    return true;
}

void CommitBatchDelete(BatchDelete& batch)
{
    PROFILER_AUTO(gBatchDeleteObjectsThread, nullptr);
    // A caller that wrote past its count is cut back to the entries that exist.
    const uint64_t count = batch.objectCount < batch.reservedCount ? batch.objectCount : batch.reservedCount;
    LockObjectCreation();
    for (uint64_t i = 0; i < count; ++i)
    {
        Object* object = batch.objects[i];
        if (object == nullptr)
            continue;
        // Both steps finish for one object before the next is started, which keeps the frees in
        // batch order.
        delete_object_internal_step1(object);
        delete_object_internal_step2(object);
    }
    UnlockObjectCreation();
    if (batch.objects != nullptr)
        KORVA_FREE(BatchLabel(), batch.objects);
    // With the pointer null and both counts 0, a second commit frees nothing and an append is
    // refused.
    batch.objects = nullptr;
    batch.objectCount = 0;
    batch.reservedCount = 0;
}

void BatchDeleteObjectInternal(const int32_t* instanceIDs, int count)
{
    PROFILER_AUTO(gBatchDeleteObjectsThread, nullptr);
    // Negative counts must stop here, since the cast to an unsigned 64-bit count would turn -1
    // into a huge reservation.
    if (count <= 0 || instanceIDs == nullptr)
        return;
    BatchDelete batch = CreateBatchDelete((uint64_t)count);
    // The slots are written directly, one for each ID. An ID without an object in memory leaves a
    // null entry for the commit to skip.
    for (int i = 0; i < count; ++i)
        batch.objects[i] = Object::IDToPointerThreadSafe(instanceIDs[i]);
    batch.objectCount = (uint64_t)count;
    CommitBatchDelete(batch);
}

void InitializeBatchDelete()
{
}

void CleanupBatchDelete()
{
}

bool DoesClassRequireMainThreadDeallocation(int classID)
{
    // The match is on the exact ID; a class derived from a listed one is not recognised through
    // its base.
    switch (classID)
    {
    case 27: case 28: case 43: case 48: case 89: case 117: case 134:
        return true;
    default:
        return false;
    }
}
