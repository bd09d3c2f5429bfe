// ProxyTransfer: the type-tree generator. Instead of moving data it records every field a class's
// Transfer visits as one TypeTree node: name, type, byte size, version, meta flags, array mark and
// the field's offset in the described object.
#pragma once

#include <cstdint>

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

class ProxyTransfer : public TransferBase
{
public:
    // The object address and size are optional and serve only the nodes' byte offsets.
    ProxyTransfer(TypeTree& typeTree, int32_t flags, void* objectPtr, int objectSize);

    void BeginTransfer(const char* name, const char* typeString, char* data, TransferMetaFlags metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeString, int32_t& size, TransferMetaFlags metaFlags);
    void EndArrayTransfer();

    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        BeginTransfer(name, SerializeTraits<T>::GetTypeString(&data), reinterpret_cast<char*>(&data), metaFlags | SerializeTraits<T>::GetTypeMetaFlags());
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeString, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        BeginTransfer(name, typeString, reinterpret_cast<char*>(&data), metaFlags | SerializeTraits<T>::GetTypeMetaFlags());
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template<class T>
    void TransferBasicData(T&) { m_ActiveFather->m_ByteSize = (int32_t)sizeof(T); }

    // One default-constructed element describes every element of the container.
    template<class Container>
    void TransferSTLStyleArray(Container&, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        int32_t size = 0;
        BeginArrayTransfer("Array", "Array", size, metaFlags);
        ContainerElement<Container> element {};
        Transfer(element, "data");
        EndArrayTransfer();
    }

    template<class Container>
    void TransferSTLStyleMap(Container& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        TransferSTLStyleArray(data, metaFlags);
    }

    void TransferTypeless(uint32_t* byteSize, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    void TransferTypelessData(uint32_t, const void*, TransferMetaFlags = kNoTransferFlags) {}

    // Marks the last visited field as aligned after, and the current node as holding one.
    void Align();
    void SetVersion(int version);

private:
    TypeTree& m_TypeTree;
    TypeTree* m_ActiveFather = nullptr;
    char* m_ObjectPtr;
    int m_ObjectSize;
    int32_t m_Index = 0;
};
