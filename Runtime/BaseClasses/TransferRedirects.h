// The per-class VirtualRedirectTransfer overrides, included by the .cpp of every class that
// declares DECLARE_OBJECT_SERIALIZE. Each runs the class's Transfer template with its transfer
// function; the readers make the object the current allocation root so that what it allocates
// while reading is charged to it, and the type-tree generator and the tolerant reader wrap the
// fields in "Base".
#pragma once

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

// The object is the current allocation root for the scope; nothing is pushed when it already is.
class ObjectAllocationRootScope
{
public:
    explicit ObjectAllocationRootScope(const void* object) : m_Pushed(push_allocation_root(object, false)) {}
    ~ObjectAllocationRootScope()
    {
        if (m_Pushed)
            pop_allocation_root();
    }
    ObjectAllocationRootScope(const ObjectAllocationRootScope&) = delete;
    ObjectAllocationRootScope& operator=(const ObjectAllocationRootScope&) = delete;

private:
    bool m_Pushed;
};

#define IMPLEMENT_OBJECT_SERIALIZE(Class) \
    void Class::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) { Transfer(transfer); } \
    void Class::VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer) { Transfer(transfer); } \
    void Class::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) \
    { \
        ObjectAllocationRootScope root(this); \
        Transfer(transfer); \
    } \
    void Class::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) \
    { \
        ObjectAllocationRootScope root(this); \
        Transfer(transfer); \
    } \
    void Class::VirtualRedirectTransfer(ProxyTransfer& transfer) \
    { \
        transfer.BeginTransfer("Base", Class::GetClassStringStatic(), nullptr, kNoTransferFlags); \
        Transfer(transfer); \
        transfer.EndTransfer(); \
    } \
    void Class::VirtualRedirectTransfer(SafeBinaryRead& transfer) { TransferObjectWithSafeBinaryRead(*this, transfer, Class::GetClassStringStatic()); } \
    void Class::VirtualRedirectTransfer(RemapPPtrTransfer& transfer) { Transfer(transfer); }
