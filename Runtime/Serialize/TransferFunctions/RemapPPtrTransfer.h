// RemapPPtrTransfer: visits every object reference an object holds and hands each to a functor
// that answers with an instance ID. In reporting mode the answers are ignored; in rewriting mode
// every reference is replaced by its answer. Values other than references are not visited.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

template<class T> class ImmediatePtr;

class GenerateIDFunctor
{
public:
    virtual int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

// Whether a value of type T can hold a reference: basic values and plain data cannot (a string
// is an array of char, so it is skipped through its elements).
template<class T>
constexpr bool RemapVisits()
{
    return !SerializeTraits<T>::IsBasicType() && !SerializeTraits<T>::AllowTransferOptimization();
}

class RemapPPtrTransfer : public TransferBase
{
public:
    // readPPtrs: rewriting mode, every reference takes the functor's answer.
    RemapPPtrTransfer(int32_t flags, bool readPPtrs);

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_GenerateIDFunctor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_GenerateIDFunctor; }

    bool IsReadingPPtr() const { return m_ReadPPtrs; }
    bool IsWritingPPtr() const { return true; }
    bool IsRemapPPtrTransfer() const { return true; }

    // Nested references inherit the flags of every enclosing field.
    void PushMetaFlag(TransferMetaFlags flags);
    void PopMetaFlag();
    void AddMetaFlag(TransferMetaFlags flags);
    TransferMetaFlags GetMetaFlags() const { return m_CachedMetaFlags; }

    // The functor's answer for one reference; stored back only in rewriting mode.
    void RemapInstanceID(int32_t& instanceID)
    {
        const int32_t answer = m_GenerateIDFunctor->GenerateInstanceID(instanceID, m_CachedMetaFlags);
        if (m_ReadPPtrs)
            instanceID = answer;
    }

    template<class T>
    void Transfer(T& data, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        if constexpr (RemapVisits<T>())
        {
            if (metaFlags != kNoTransferFlags)
            {
                PushMetaFlag(metaFlags);
                SerializeTraits<T>::Transfer(data, *this);
                PopMetaFlag();
            }
            else
                SerializeTraits<T>::Transfer(data, *this);
        }
    }

    template<class T>
    void Transfer(ImmediatePtr<T>& data, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        if (metaFlags != kNoTransferFlags)
            PushMetaFlag(metaFlags);
        TransferImmediatePtr(data);
        if (metaFlags != kNoTransferFlags)
            PopMetaFlag();
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T>
    void TransferBasicData(T&) {}

    template<class Container>
    void TransferSTLStyleArray(Container& data, TransferMetaFlags = kNoTransferFlags)
    {
        typedef ContainerElement<Container> Element;
        if constexpr (RemapVisits<Element>())
        {
            for (typename Container::iterator i = data.begin(); i != data.end(); ++i)
                Transfer(*i, "data");
        }
    }

    template<class Container>
    void TransferSTLStyleMap(Container& data, TransferMetaFlags = kNoTransferFlags);

    void TransferTypeless(uint32_t* byteSize, const char*, TransferMetaFlags = kNoTransferFlags) { *byteSize = 0; }
    void TransferTypelessData(uint32_t, void*, TransferMetaFlags = kNoTransferFlags) {}
    void Align() {}

private:
    template<class Key, class Value>
    void TransferMapEntry(std::pair<const Key, Value>& entry)
    {
        Transfer(const_cast<Key&>(entry.first), "first");
        Transfer(entry.second, "second");
    }
    template<class Key>
    void TransferMapEntry(const Key& entry)
    {
        Transfer(const_cast<Key&>(entry), "data");
    }
    template<class Container>
    static constexpr bool MapKeyCanHoldReferences(const Container&)
    {
        return RemapVisits<std::remove_const_t<typename Container::key_type> >();
    }

    // A resolved ImmediatePtr reports its object's ID; a rewritten one holds the answer as an
    // unresolved ID, resolved on next use. The referenced object is not loaded.
    template<class T>
    void TransferImmediatePtr(ImmediatePtr<T>& data)
    {
        int32_t instanceID = data.GetInstanceID();
        RemapInstanceID(instanceID);
        if (m_ReadPPtrs)
            data.AssignInstanceID(instanceID);
    }

    std::vector<TransferMetaFlags, stl_allocator<TransferMetaFlags, kMemSerializationId> > m_MetaFlags;
    TransferMetaFlags m_CachedMetaFlags = kNoTransferFlags;
    GenerateIDFunctor* m_GenerateIDFunctor = nullptr;
    bool m_ReadPPtrs;
};

// References stored through TransferPPtr (PPtr and every class built like it) reach the functor.
inline void TransferPPtr(int32_t& instanceID, RemapPPtrTransfer& transfer)
{
    transfer.RemapInstanceID(instanceID);
}

template<class Container>
void RemapPPtrTransfer::TransferSTLStyleMap(Container& data, TransferMetaFlags)
{
    typedef ContainerElement<Container> Element;
    if constexpr (RemapVisits<Element>())
    {
        if (!m_ReadPPtrs || !MapKeyCanHoldReferences(data))
        {
            // Keys are only reported, never changed, so visiting them in place keeps the order.
            for (typename Container::iterator i = data.begin(); i != data.end(); ++i)
                TransferMapEntry(*i);
            return;
        }
        // Rewritten keys may change their order: the entries are rewritten outside the container
        // and inserted again.
        typedef std::vector<Element, stl_allocator<Element, kMemTempAllocId> > Entries;
        Entries entries(data.begin(), data.end());
        for (typename Entries::iterator i = entries.begin(); i != entries.end(); ++i)
            Transfer(*i, "data");
        data.clear();
        for (typename Entries::iterator i = entries.begin(); i != entries.end(); ++i)
            data.insert(std::move(*i));
    }
}
