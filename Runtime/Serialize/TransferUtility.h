// Operations built on the transfer functions: an object to bytes and back, copying one object's
// stored state into another, generating an object's type tree, collecting every object reachable
// through strong references, and finding a field of a type tree by its dotted path.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

class Object;
class TypeTree;

typedef std::set<int32_t, std::less<int32_t>, stl_allocator<int32_t, kMemSerializationId> > InstanceIDSet;

// Writes with the plain streamed writer (no build target) through a MemoryCacheWriter; the array
// then holds exactly the object's bytes.
void WriteObjectToVector(Object& object, dynamic_array<uint8_t>* data, int32_t flags = 0);
// Reads with the plain streamed reader; the object is not awoken.
void ReadObjectFromVector(Object* object, dynamic_array<uint8_t>& data, int32_t flags = 0);
void CompletedReadObjectFromVector(Object& object);

// Copies the source's stored state into a destination of the same class and wakes it as an
// instantiated object; a mismatch is logged and leaves the destination untouched.
void CopySerialized(Object& source, Object& destination);

void GenerateTypeTree(Object& object, TypeTree* tree, int32_t flags = 0);

// Follows references flagged kMetaStrongReference from the object; cycles end.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(InstanceIDSet* ids) : m_IDs(ids) {}

    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) override;
    // Visits the objects found so far until none is left.
    void CollectPending();

private:
    InstanceIDSet* m_IDs;
    std::vector<Object*, stl_allocator<Object*, kMemTempAllocId> > m_Pending;
};

void CollectPPtrs(Object& object, InstanceIDSet* ids);
// The collected objects in ascending instance ID order.
void CollectPPtrs(Object& object, std::vector<Object*>* objects);

// Field names separated by "."; each selects the first child of exactly that name.
const TypeTree* FindAttributeInTypeTreeNoArrays(const TypeTree& tree, const char* path);
// The index of the first "." in the text, or of its terminating zero.
int FindTypeTreeSeperator(const char* text);
