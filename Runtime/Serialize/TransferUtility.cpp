// Serializing objects to memory and back, copies through the stored form, type-tree generation,
// dependency collection and type-tree path lookup.
#include "Runtime/Serialize/TransferUtility.h"

#include <cstring>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>* data, int32_t flags)
{
    data->clear_dealloc();
    MemoryCacheWriter sink(*data);
    StreamedBinaryWrite<false> write;
    write.Init(flags, BuildTargetSelection::NoTarget());
    write.GetCache().InitWrite(sink);
    object.VirtualRedirectTransfer(write);
    const size_t position = write.GetCache().GetPosition();
    if (!write.GetCache().CompleteWriting() || position != data->size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromVector(Object* object, dynamic_array<uint8_t>& data, int32_t flags)
{
    MemoryCacheReader source(data);
    StreamedBinaryRead<false> read;
    read.Init(flags);
    read.GetCache().InitRead(source, 0, data.size());
    object->VirtualRedirectTransfer(read);
    if (read.GetCache().End() > data.size() || read.DidReadFail())
        ErrorString("Error while reading serialized data.");
}

void CompletedReadObjectFromVector(Object& object)
{
    object.CheckConsistency();
    object.AwakeFromLoad(kAwakeDefault);
}

void CopySerialized(Object& source, Object& destination)
{
    if (source.GetClassID() != destination.GetClassID())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    if (source.GetNeedsPerObjectTypeTree())
    {
        TypeTree sourceTree;
        TypeTree destinationTree;
        GenerateTypeTree(source, &sourceTree, kTransferSkipComponentLinks);
        GenerateTypeTree(destination, &destinationTree, kTransferSkipComponentLinks);
        if (!IsStreamedBinaryCompatbile(sourceTree, destinationTree))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    dynamic_array<uint8_t> bytes(kMemSerialization);
    WriteObjectToVector(source, &bytes, kTransferSkipComponentLinks);
    ReadObjectFromVector(&destination, bytes, kTransferSkipComponentLinks);
    destination.AwakeFromLoad(kAwakeCreatedOrInstantiated);
}

void GenerateTypeTree(Object& object, TypeTree* tree, int32_t flags)
{
    *tree = TypeTree();
    const Object::RTTI* rtti = Object::ClassIDToRTTI(object.GetClassID());
    const int size = rtti != nullptr ? rtti->size : 0;
    ProxyTransfer proxy(*tree, flags, &object, size);
    object.VirtualRedirectTransfer(proxy);
}

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags)
{
    if ((metaFlags & kMetaStrongReference) == 0 || oldInstanceID == 0)
        return oldInstanceID;
    if (m_IDs->find(oldInstanceID) != m_IDs->end())
        return oldInstanceID;
    Object* object = Object::IDToPointer(oldInstanceID);
    if (object == nullptr)
        return oldInstanceID;
    m_IDs->insert(oldInstanceID);
    // Visited from CollectPending rather than recursively, so that long chains of references
    // cannot exhaust the stack.
    m_Pending.push_back(object);
    return oldInstanceID;
}

void IDCollectorFunctor::CollectPending()
{
    while (!m_Pending.empty())
    {
        Object* object = m_Pending.back();
        m_Pending.pop_back();
        RemapPPtrTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(this);
        object->VirtualRedirectTransfer(transfer);
    }
}

void CollectPPtrs(Object& object, InstanceIDSet* ids)
{
    IDCollectorFunctor collector(ids);
    collector.GenerateInstanceID(object.GetInstanceID(), kMetaStrongReference);
    collector.CollectPending();
}

void CollectPPtrs(Object& object, std::vector<Object*>* objects)
{
    InstanceIDSet ids;
    CollectPPtrs(object, &ids);
    for (InstanceIDSet::const_iterator i = ids.begin(); i != ids.end(); ++i)
    {
        Object* found = dynamic_instanceID_cast<Object*>(*i);
        if (found != nullptr)
            objects->push_back(found);
    }
}

int FindTypeTreeSeperator(const char* text)
{
    const char* separator = strchr(text, '.');
    return separator != nullptr ? (int)(separator - text) : (int)strlen(text);
}

const TypeTree* FindAttributeInTypeTreeNoArrays(const TypeTree& tree, const char* path)
{
    const TypeTree* node = &tree;
    const char* name = path;
    while (true)
    {
        const int length = FindTypeTreeSeperator(name);
        const TypeTree* match = nullptr;
        for (TypeTree::const_iterator i = node->m_Children.begin(); i != node->m_Children.end(); ++i)
        {
            if (i->m_Name.size() == (size_t)length && memcmp(i->m_Name.data(), name, (size_t)length) == 0)
            {
                match = &*i;
                break;
            }
        }
        if (match == nullptr)
            return nullptr;
        node = match;
        if (name[length] == 0)
            return node;
        name += length + 1;
    }
}
